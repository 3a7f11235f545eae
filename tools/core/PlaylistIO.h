#pragma once

#include "PlaylistIOClass.h"

#include <memory>
#include <stdexcept>

// A playlist file that cannot be read or written; the text names the file and the reason.
class EPlaylistIOError : public std::runtime_error {
public:
    explicit EPlaylistIOError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Plain M3U, or extended (information lines, picture header) with ExtendedInfo.
class TM3UClass : public IPlaylistWriter {
public:
    void LoadFromFile(const QString &fileName) override;
    void SaveToFile(const QString &fileName) override;
};

// PLS version 1 (files only), or version 2 (titles and lengths) with ExtendedInfo.
class TPLSClass : public IPlaylistWriter {
public:
    void LoadFromFile(const QString &fileName) override;
    void SaveToFile(const QString &fileName) override;
};

// The XML playlist: always full paths, titles and lengths. A file that does not
// load shows "Error loading BPL playlist" and gives no entries.
class TBPLClass : public IPlaylistWriter {
public:
    void LoadFromFile(const QString &fileName) override;
    void SaveToFile(const QString &fileName) override;
};

namespace PlaylistIO {
// The class for a playlist file by its extension (".m3u", ".pls", ".bpl", any
// case); null for any other file.
std::unique_ptr<IPlaylistWriter> CreateForFile(const QString &fileName);
// The BPL form of a file name or title.
QString EscapeBPLText(const QString &text);
} // namespace PlaylistIO
