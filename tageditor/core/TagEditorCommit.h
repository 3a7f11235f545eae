#pragma once

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ManagementDataModule.h"

#include <QList>
#include <QString>

#include <functional>

class IJobProgress;
class TCacheHandler;
class TToolFileList;

// A file the tag editor's Finish left unwritten, and why.
struct TTagEditorUnwrittenFile {
    QString FileName;
    QString Reason;
};

// The tag editor's Finish: the side files of every processed file go into the
// audio file (Vorbis comments for Ogg files, the safe writer for the others, the
// Lyrics3 block only after the ID3 tags went in), then the file's library row is
// refreshed, from the file when it was written, from its ID3v2 side file when it
// was not or cannot be (missing files, WMA files, database mode). Afterwards the
// album details of all listed files are recounted. The tag model's own message
// boxes are held back during the run: what went wrong for each file is collected
// instead, for one message at the end. A file whose tags went in is never named as
// unwritten: when its row could not follow, the message says so apart, and rows and
// albums that another program's write kept out follow once the library is free.
class TTagEditorCommitter {
public:
    // Modules may be null (no library): then no row is refreshed.
    TManagementDataModule *Management = nullptr;
    TAlbumDetailUpdateDataModule *AlbumDetails = nullptr;
    // The shared progress window; none shows nothing.
    IJobProgress *Progress = nullptr;
    // Lets pending events through after each file.
    std::function<void()> ProcessEvents;
    // Writes an Ogg file's Vorbis comments from its ID3v2 side file; false with the
    // reason when it could not. The tag model's writer unless replaced.
    std::function<bool(const QString &fileName, const QString &id32Side, const QString &oggSide,
                       QString &reason)>
        CommitOgg;
    // Called on every cache handler before use (tests set its probes).
    std::function<void(TCacheHandler &)> PrepareCacheHandler;

    // Commits the processed files of the list, in list order. The list's cache
    // folder must be set.
    void Commit(TToolFileList &files, bool databaseMode);

    bool Aborted() const { return m_aborted; }
    int WrittenCount() const { return m_written; }
    const QList<TTagEditorUnwrittenFile> &Unwritten() const { return m_unwritten; }
    // Files whose tags went in but whose rows did not follow.
    const QList<TRowRefresh> &RowsNotUpdated() const { return m_rowsNotUpdated; }
    const TAlbumDetailsOutcome &Albums() const { return m_albums; }
    // The closing message: the files not written (a heading and one line per file),
    // then the rows and albums that did not follow; empty when all went in.
    QString UnwrittenReport() const;

private:
    void commitFile(TToolFileList &files, int index, bool databaseMode);
    bool commitOgg(const QString &fileName, const QString &id32Side, const QString &oggSide, QString &reason);
    // written: the file holds the edit, whatever becomes of its row.
    void refreshFromFile(const QString &fileName, bool written);
    void refreshFromSideFile(const QString &fileName, const QString &idText, const QString &id32Side);
    void unwritten(const QString &fileName, const QString &reason);

    QList<TTagEditorUnwrittenFile> m_unwritten;
    QList<TRowRefresh> m_rowsNotUpdated;
    TAlbumDetailsOutcome m_albums;
    QStringList *m_messages = nullptr;
    int m_written = 0;
    bool m_aborted = false;
};
