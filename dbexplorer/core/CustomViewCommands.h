#pragma once

#include "database/core/SqlStatement.h"
#include "foundation/core/FileOps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ITagUpdateManager;
class TAlbumViewDataModule;
class TManagementDataModule;
class TSqlConnection;
class TZelvarDataModule;

// The work behind the custom view's commands on folders, libraries and dropped
// list rows, without widgets: the view asks, shows and broadcasts; these do what
// lands on disk and in the library. Folders are full paths with "/" and without a
// trailing "/"; stored paths compare exactly.
namespace CustomViewCommands {

// Node kinds of the browse tree the commands and drops look at.
enum TNodeKind : int {
    ArtistNode = 2,
    AlbumNode = 4,
    GenreNode = 6,
    FolderNode = 10,
    RatingNode = 12,
    LibrariesRoot = 13,
    LibraryNode = 14,
    VolumeNode = 15,
    ArtistOfAlbumsNode = 17,
    AlbumOfArtistNode = 18,
    ReleaseTypeNode = 33,
    AlbumOfReleaseTypeNode = 34,
};


// What a command came to; Error says why it did nothing.
struct TOutcome {
    bool Ok = false;
    QString Error;
    QString NewPath; // a renamed or moved folder's new path
    int RowsChanged = 0;
    // Done, but with something the user should know (a source left behind).
    QString Warning;

    static TOutcome Failure(const QString &error)
    {
        TOutcome outcome;
        outcome.Error = error;
        return outcome;
    }
};

// ---- folders

// Renames the folder on disk to newName (a bare name: no "/", not "." or "..",
// not empty). An existing target is never replaced. Its stored paths follow from the
// record of file changes (LibraryRowsFollow::FollowRecord), as every move's do.
TOutcome RenameFolder(const QString &oldPath, const QString &newName);
// Moves the folder into destinationFolder under its own name; its stored paths follow
// as RenameFolder's do. A destination inside the folder itself, or one that already
// holds that name, is refused. A move across file systems that could not remove all
// of the source says so in Warning.
TOutcome MoveFolder(const QString &oldPath, const QString &destinationFolder);

// The files stored exactly at the folder (not those of its subfolders).
struct TStoredFile {
    qint64 Id = -1;
    QString FileName; // folder + "/" + name
    int PictureId = -1;
};
int CountFolderFiles(TSqlConnection &db, const QString &folder);
QList<TStoredFile> FolderFiles(TSqlConnection &db, const QString &folder);

// Rows first, then the files, so no row is left naming a file in the trash:
// deleteRows(files, true) removes every row inside one transaction (false or a
// throw: nothing changes, nothing is trashed); unless databaseOnly the files that
// exist then go to the trash. When some cannot be trashed the transaction is
// undone and deleteRows(others, false) removes only the rows of the rest, so a
// file still on the disk keeps its row. The outcome counts the rows removed and
// Error lists the files that could not be trashed; removed gets their files.
// trash is FileOps::Trash unless given.
using TDeleteRows = std::function<bool(const QList<TStoredFile> &files, bool all)>;
using TTrash = std::function<FileOps::TResults(const QStringList &files)>;
TOutcome DeleteRowsThenFiles(TSqlConnection &db, const QList<TStoredFile> &files, bool databaseOnly,
                             const TDeleteRows &deleteRows, QList<TStoredFile> *removed = nullptr,
                             const TTrash &trash = {});

// Removes the rows stored exactly at the folder and, unless databaseOnly, their
// files (DeleteRowsThenFiles). Then the albums of the removed rows are recounted
// and subtracks no longer used are removed (when a management module is given).
TOutcome DeleteFolderFiles(TZelvarDataModule &library, TManagementDataModule *management,
                           const QString &folder, bool databaseOnly);

// The album leaves the library (its rows and its picture record) and, unless
// databaseOnly, its files go to the trash, in that order (DeleteRowsThenFiles).
// When a file cannot be trashed the album stays with the rows of the files still
// there, recounted (when a management module is given).
TOutcome DeleteAlbumAndFiles(TZelvarDataModule &library, TAlbumViewDataModule &albums,
                             TManagementDataModule *management, int pictureId, bool databaseOnly);

// ---- statements of the "list everything below" commands (the standard record query)
// The files of the folder and of every folder below it, not those of a sibling
// folder whose name merely starts the same.
TSqlStatement RecurseFolderStatement(const QString &folder);
// Every file of the library; every file of all libraries for -1.
TSqlStatement RecurseLibraryStatement(int libraryId);

// ---- dropping rows of the database list on a node

// Whether rows dragged while sourceKind is the selected node may land on a node of
// targetKind; sameNode when the target is the selected node itself. With a folder
// selected only another folder takes them; otherwise artists, albums, genres,
// ratings, volumes and release types do.
bool AcceptsDrop(int sourceKind, int targetKind, bool sameNode);

// The rows of the ids in the order of the ids; ids without a row are left out.
// Musepack files (".mpc", ".mp+") are left out when skipMusepack.
QList<TStoredFile> FilesOfIds(TSqlConnection &db, const QList<qint64> &ids, bool skipMusepack);

// Each file below sourceFolder is moved on disk to the same place below
// targetFolder (the target's folder must exist; an existing target is refused); its
// row follows from the record of file changes. A file outside sourceFolder fails
// alone; the others are still handled.
FileOps::TResults DropOnFolder(const QList<TStoredFile> &files, const QString &sourceFolder,
                               const QString &targetFolder);

// The rows move to the volume, all or none.
TOutcome DropOnVolume(TSqlConnection &db, const QList<TStoredFile> &files, int volumeId);

// "<caption>: not available yet.", shown while no batch tag update is installed.
QString TagUpdateUnavailableText(const QString &caption);
// The failure of a tag write, naming the files whose rows stay as they were.
QString TagsNotWrittenText(const QStringList &files);
// The caption of the drop on a node of that kind ("Set Artist", ...).
QString DropCaption(int targetKind);

// A value dropped on an artist, genre, rating or release type: written into the
// tags through the writer (null: the batch tag update is not available, nothing
// changes), then stored in the rows. An artist or genre caption equal to
// "[Untitled Album]" is written as empty.
TOutcome DropValue(TSqlConnection &db, ITagUpdateManager *writer, const QList<TStoredFile> &files,
                   int targetKind, const QString &caption, int value);
// The files join the album of the picture id: the album name into the tags (with
// the album's identifier), album and picture id into the rows, then the totals of
// that album and of the albums the files left are recounted.
TOutcome DropOnAlbum(TSqlConnection &db, TManagementDataModule &management, ITagUpdateManager *writer,
                     const QList<TStoredFile> &files, const QString &albumName, int pictureId);

} // namespace CustomViewCommands
