#pragma once

#include <QString>
#include <QtGlobal>

// A playlist being written: the entries a list hands over, before the format's
// writer (M3U, PLS, BPL) saves them to a file.
class TPlaylistIOClass {
public:
    virtual ~TPlaylistIOClass() = default;
    virtual void ClearEntries() = 0;
    // fileName: folder and name; seconds: the play length.
    virtual void AddEntry(const QString &fileName, const QString &title, qint32 seconds) = 0;
};
