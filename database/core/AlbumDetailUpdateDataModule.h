#pragma once

#include "AlbumHandling.h"
#include "DatabaseHost.h"

#include "foundation/core/IntegerList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ITagUpdateManager;
class TManagementDataModule;
class TSqlConnection;

// How a pass over the albums of some files went.
struct TAlbumDetailsOutcome {
    enum TResult {
        Done,    // the albums are in line with the files
        KeptOut, // another program's write kept the pass out: nothing is shown, and the pass
                 // is made again once the library is free (UpdatePendingAlbumDetails)
        Failed,  // the pass failed otherwise: its error box was shown
    };
    TResult Result = Done;
    // The files of the pass.
    QStringList Files;

    bool IsKeptOut() const { return Result == KeptOut; }
};

// What the album-detail module reaches beyond the library.
struct TAlbumDetailServices {
    // The error box of a failed pass.
    TDatabaseHost Host = TDatabaseHost::Default();
    // The questions to the user; none answers without asking.
    IAlbumHandlingUi *Ui = nullptr;
    // The tags of moved files; none is the program's TagUpdateManager().
    ITagUpdateManager *TagWriter = nullptr;
    // "Album Split Mode": 0 automatic, 1 ask, others leave the albums alone; unset is 0.
    std::function<int()> AlbumSplitMode;
};

// Brings the album rows back in line with their files after the files' tags were
// written and their rows read again: an album whose files now carry other album
// texts is renamed, split, or has its files moved into existing or new albums
// (the setting "Album Split Mode" decides, asking the user in mode 1); moved files
// get their new album id in their tags; every album touched is recounted and the
// views hear event 24. Values travel as bound parameters, id lists in slices.
//
// The library follows the tags: without a tag writer a step that would write tags
// changes nothing and says "<caption>: not available yet."; a file whose tags could
// not be written keeps its row as it was and is named to the user.
class TAlbumDetailUpdateDataModule : public QObject {
    Q_OBJECT
public:
    TAlbumDetailUpdateDataModule(TSqlConnection &db, TManagementDataModule &management,
                                 TAlbumDetailServices services = TAlbumDetailServices(),
                                 QObject *parent = nullptr);
    ~TAlbumDetailUpdateDataModule() override;

    // The whole pass over the albums of the files (full names). A failure ends it; what
    // was done until then stays. When another program's write kept it out, nothing is
    // shown: the caller says so with the rest of its command, and the files' albums are
    // brought in line by a later pass (UpdatePendingAlbumDetails). Any other failure is
    // shown in an error box.
    TAlbumDetailsOutcome UpdateAlbumDetails(const QStringList &files);
    // The files whose pass another program's write kept out, oldest first.
    const QStringList &PendingFiles() const { return m_pending; }
    // Another library is opened: the pending files were kept for this one (RowsWaiting).
    void ForgetPendingFiles() { m_pending.clear(); }
    // The pass over the pending files; they stay pending while the library is still busy.
    TAlbumDetailsOutcome UpdatePendingAlbumDetails();
    // What the user is told of files whose albums another program's write kept from being
    // brought in line: after a message that named their rows as following once the
    // library is free, a sentence; otherwise the library and the files.
    QString KeptOutText(const QStringList &files, bool afterRows) const;

    // The pass's steps; each throws EDatabaseError when a statement fails.
    void MoveFilesToNewAlbum(int sourceId, const QString &album);
    // pickFirst: into the first album of that name; otherwise the user chooses.
    void MoveFilesToAlbum(int sourceId, const QString &album, bool pickFirst);
    // The source album's files of that album text go to destId; their tags get the
    // destination's album id (the album text too when the album stays).
    void MoveAndRetagFiles(const QString &album, int destId, const QString &destGuid, int sourceId);
    void ApplySplitActions(int sourceId);
    void RenameToChoice(const TAlbumResult &result);
    // The albums of that name, other than pictureId, that have files.
    int CountOtherAlbumsWithFiles(const QString &album, int pictureId);

    // ---- the last pass's lists
    const QStringList &FileList() const { return m_files; }
    const TIntegerList &FileIdList() const { return m_fileIds; }
    const TIntegerList &AlbumIdList() const { return m_albumIds; }
    TSplitStorageList &SplitList() { return m_splitList; }

private:
    struct AlbumCount {
        int pictureId;
        int texts;
    };

    void runPass(const QStringList &files);
    QList<AlbumCount> countAlbumTexts();
    void alignSingleText(int pictureId, int splitMode);
    void divideAlbum(int pictureId, int splitMode);
    // Into a new album, the first of the name, or one the user picks, by how many exist.
    void moveByCount(int sourceId, const QString &album);
    IAlbumHandlingUi &ui();
    // MoveAndRetagFiles, its messages under that step's caption.
    void moveAndRetag(const QString &album, int destId, const QString &destGuid, int sourceId,
                      int captionNumber);
    ITagUpdateManager &tagWriter();
    // Whether a tag writer is there; when not, the step's caption says so (once a pass).
    bool tagWriterAvailable(int captionNumber);
    QString caption(int number) const;
    // The files whose tags were not written.
    QStringList writeTags(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                          bool refreshRows);
    QStringList filesOfAlbum(int pictureId);
    void commitPending();

    TSqlConnection &m_db;
    TManagementDataModule &m_management;
    TAlbumDetailServices m_services;
    std::unique_ptr<THeadlessAlbumHandling> m_headless;
    QStringList m_files;
    TIntegerList m_fileIds;
    TIntegerList m_albumIds;
    TSplitStorageList m_splitList;
    bool m_notAvailableShown = false;
    QStringList m_pending;
};
