#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TAlbumMatcher;
class TAlbumViewDataModule;
class TSqlConnection;
struct TAddTempItem;

// One album of the pictures page with the picture file it will get.
struct TAlbumPictureRow {
    bool Changed = false; // the in-place editor changed the picture
    QString PictureFile;  // full name; empty for none
    QString Artist;
    QString Album;
    qint32 VolumeId = -1;   // the album's picture id where the rows are keyed by it
    QString AlbumGuid;      // tblPictures.id_guid
    bool CloseCall = false; // matched with a score just above the threshold
    bool NoMatch = false;   // the matcher found nothing

    // Sorting: 0 without a match, 1 a close call, 2 any other row.
    int Status() const { return NoMatch ? 0 : CloseCall ? 1 : 2; }
    // A picture the user chose (empty to clear): the matcher's verdicts go.
    void SetPicture(const QString &file)
    {
        PictureFile = file;
        CloseCall = false;
        NoMatch = false;
    }
};

// How the rows find their albums' folders: the pictures page of the wizard by the
// album's name on the volume of the run, the add-pictures dialog by the album's
// picture id, which its rows hold in VolumeId.
enum class TAlbumRowKey { AlbumAndVolume, PictureId };

// The path itself when no file has it; else "Copy (n) Of name.ext" in the same
// folder with the smallest n from 1 that names no file.
QString UniqueCopyName(const QString &path);

// The index of the first candidate (full name) that lies in the folder (stored
// form, without a trailing separator) or below it, or in a folder above it; -1
// for none. Folders compare exactly and whole: "/m/a" neither takes pictures of
// "/m/ab" nor of "/m/A".
int FindPictureInFolder(const QStringList &candidates, const QString &folder);

// The alphabetically first folder of the album's files, or none when it has no
// file. Throws EDatabaseError when the query fails.
std::optional<QString> FirstAlbumFolder(TSqlConnection &db, const TAlbumPictureRow &row, TAlbumRowKey key);

// The GUIDs of the albums whose files lie in the folder (stored form), upper case.
// Throws EDatabaseError when the query fails.
QStringList AlbumsInFolder(TSqlConnection &db, const QString &folder);

// Whose a candidate picture is: one that lies beside the files of other albums only
// belongs to those albums and is proposed to no other. A picture in a folder without
// audio files (a cover above the album folders, a scans folder) or beside this
// album's own files may go to it.
class TPictureOwners {
public:
    // Looks up the folder of every candidate once; albumsInFolder may throw, which
    // ends the look-up. Forgets what an earlier load found.
    void Load(const QStringList &candidates,
              const std::function<QStringList(const QString &folder)> &albumsInFolder);
    // Nothing loaded: every candidate may go to every album.
    bool MayGoTo(const QString &candidate, const QString &albumGuid) const;

private:
    QHash<QString, QStringList> m_albumsByFolder;
};

// The rows of the pictures page and the steps that propose, sort and store their
// pictures. The page runs the steps in order and shows the summary between them.
// Every proposing step offers a row only the candidates Owners lets it have.
class TAlbumPictureList {
public:
    QList<TAlbumPictureRow> Rows;
    TPictureOwners Owners;

    // Nothing for an entry without album name.
    void AddAlbum(const TAddTempItem &entry, int volumeId);
    int CountWithoutPicture() const;

    // One row and one candidate: the row gets the candidate unless it has a
    // picture, without any scoring. False (and nothing done) for any other count.
    bool ProposeSinglePair(const QStringList &candidates);
    // Each row without a picture gets the first candidate near its files' folder.
    // A candidate may go to several rows. Errors of firstFolder end the phase.
    void ProposeByFolder(const QStringList &candidates,
                         const std::function<std::optional<QString>(const TAlbumPictureRow &)> &firstFolder);
    // Each row still without a picture is matched by name against the candidates a
    // matched row has not taken yet (a candidate of the folder phase stays
    // offered). progress is called with 1, 2, ... before each row. A row whose
    // match fails stays as it is.
    void ProposeByMatcher(const QStringList &candidates, TAlbumMatcher &matcher,
                          const std::function<void(int)> &progress);
    // Rows without a problem first, close calls next, rows without a match last;
    // rows of one kind keep their order.
    void SortByStatus();

    struct TStoreOptions {
        bool CopyCovers = false; // "Tools\Add DB Pics\Copy Covers"
        QString CoversFolder;    // "Tools\Add DB Pics\Copy Covers To Folder"
    };
    // Stores every row's picture as its album's 64 x 64 thumbnail, in row order,
    // first copying the file into the covers folder when asked (never over a file:
    // the copy gets a free name). A copy that fails shows "Could not copy file"
    // and the picture is stored from where it is. The thumbnails are made on
    // worker threads ahead of the rows; the rows are written here. progress is
    // called with each row's index, processEvents at row 0 and every eighth row.
    // A row whose picture cannot be stored is skipped.
    void StorePictures(TAlbumViewDataModule &view, const TStoreOptions &options,
                       const std::function<void(int)> &progress, const std::function<void()> &processEvents);

    static const QString CopyFailedText; // "Could not copy file"

private:
    static QString copyCover(const QString &picture, const QString &folder);
};
