/*
 * Carries out folder renames and moves, deletions, and drops of files on tree nodes, changing the
 * disk, the tags and the rows of tblDetail. Renames and moves change only the disk here. Both
 * deletions pass through DeleteRowsThenFiles, which keeps the row removal uncommitted until the
 * outcome of the trashing is known. Drops that set a tag write the files' tags first and the rows
 * only after that succeeded. Refusals come back as a failed TOutcome or result entry, while a
 * failed read of a file list or count throws EDatabaseError.
 */
#include "CustomViewCommands.h"

#include "CustomViewStatements.h"

#include "database/core/AlbumSql.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/LibraryBusy.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace CustomViewCommands {

namespace {

// The ids in slices, each as " WHERE id IN (?,...)" with its values; false as
// soon as run(where, values) is.
bool forEachIdSlice(const QList<qint64> &ids,
                    const std::function<bool(const QString &, const QVariantList &)> &run)
{
    // Each slice is a statement of its own, so a failure in a later slice comes after the earlier
    // ones have run. Code that writes through this helper needs a transaction around the whole
    // call.
    for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(ids))
        if (!run(QStringLiteral(" WHERE id IN (") + slice.Marks + QLatin1Char(')'), slice.Values))
            return false;
    return true;
}

QString joinedPath(const QString &folder, const QString &name)
{
    // An empty name gives the folder with its trailing "/", which DropOnFolder uses as a prefix.
    return PathHelpers::WithTrailingSlash(folder) + name;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/music/Rock" gives "/music"; "/music", where the slash is at position 0, gives "/" rather
    // than an empty string.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString &path)
{
    // Without a slash, lastIndexOf gives -1 and the whole string is the name. A path ending in "/"
    // would give an empty name, so the trailing slash has to be removed beforehand.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Columns are read by position: id, path, filename, PictureID. Every SELECT whose rows come here
// must keep that order. A null PictureID becomes -1, so the later tests for PictureId > 0 skip
// files without an album.
TStoredFile storedFileOf(const QSqlQuery &query)
{
    TStoredFile file;
    file.Id = query.value(0).toLongLong();
    file.FileName = joinedPath(query.value(1).toString(), query.value(2).toString());
    file.PictureId = query.value(3).isNull() ? -1 : query.value(3).toInt();
    return file;
}

QList<qint64> idsOf(const QList<TStoredFile> &files)
{
    QList<qint64> ids;
    ids.reserve(files.size());
    for (const TStoredFile &file : files)
        ids << file.Id;
    return ids;
}

QStringList namesOf(const QList<TStoredFile> &files)
{
    QStringList names;
    names.reserve(files.size());
    for (const TStoredFile &file : files)
        names << file.FileName;
    return names;
}

// Sets one column of the files' rows, all or none; the column is one of the
// callers' fixed names.
bool setColumnOfFiles(TSqlConnection &db, const QString &assignments, const QVariantList &values,
                      const QList<TStoredFile> &files, QString &error)
{
    // One transaction spans all the slices, so a large list of files is not left half updated when
    // a later slice fails.
    TSqlAtomic atomic(db);
    QSqlQuery query = db.NewQuery();
    const auto update = [&](const QString &where, const QVariantList &ids) {
        // Placeholders are filled by position, so the assigned values come before the ids:
        // "alias_id = ?" with two files binds the volume and then the two ids. The assignments may
        // name several columns, as DropOnAlbum's do, with their values in the same order. They
        // become SQL text as they stand, so the data itself belongs in the values.
        return db.Run(query, QStringLiteral("UPDATE tblDetail SET ") + assignments + where, values + ids);
    };
    if (!atomic.Started() || !forEachIdSlice(idsOf(files), update) || !atomic.Commit()) {
        error = db.LastError();
        return false;
    }
    return true;
}

bool isMusepack(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".mpc"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".mp+"), Qt::CaseInsensitive);
}

// The result list entry of a file that was not moved.
FileOps::TItemResult failedItem(const QString &source, const QString &error)
{
    FileOps::TItemResult result;
    result.Source = source;
    result.Kind = FileOps::TResultKind::Failed;
    result.Error = error;
    return result;
}

// A removal the library refused, as the user is told of it: another program's write is
// named as such.
QString refusal(TSqlConnection &db)
{
    // Describes the connection's latest error, so it has to be called before another statement
    // runs on db.
    return IsLibraryBusy(db.LastErrorCode()) ? LibraryBusyText(db.FileName()) + QStringLiteral(" Nothing was removed.")
                                             : db.LastError();
}

// The folder is at its new place; its rows follow from the record of file changes.
TOutcome movedTo(const QString &newPath, const QString &warning = QString())
{
    // RowsChanged stays 0, because no row is written by the rename or move itself.
    TOutcome outcome;
    outcome.Ok = true;
    outcome.NewPath = newPath;
    outcome.Warning = warning;
    return outcome;
}

} // namespace

TOutcome RenameFolder(const QString &oldPath, const QString &newName)
{
    // With a trailing "/" left on, parentOf would return the folder itself and the new name would
    // land inside it.
    const QString from = PathHelpers::WithoutTrailingSlash(oldPath);
    if (from.isEmpty() || from == QLatin1String("/") || !QFileInfo(from).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(from));
    if (!FileOps::IsValidName(newName))
        return TOutcome::Failure(QStringLiteral("\"%1\" is not a valid folder name.").arg(newName));
    const QString to = joinedPath(parentOf(from), newName);
    // An unchanged name counts as success without touching the disk. This has to come before the
    // test for an existing target, which would find the folder itself and refuse.
    if (to == from) {
        TOutcome same;
        same.Ok = true;
        same.NewPath = to;
        return same;
    }
    // exists() follows symbolic links and is false for one whose target is gone, so isSymLink() is
    // asked as well to keep such a link from being taken for a free name.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return TOutcome::Failure(QStringLiteral("%1 already exists.").arg(to));
    const FileOps::TItemResult renamed = FileOps::Rename(from, newName);
    if (!renamed.Succeeded())
        return TOutcome::Failure(QStringLiteral("%1: %2").arg(from, renamed.Error));
    return movedTo(to);
}

TOutcome MoveFolder(const QString &oldPath, const QString &destinationFolder)
{
    const QString from = PathHelpers::WithoutTrailingSlash(oldPath);
    const QString destination = PathHelpers::WithoutTrailingSlash(destinationFolder);
    if (from.isEmpty() || from == QLatin1String("/") || !QFileInfo(from).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(from));
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(destination));
    // Moving /music/Rock into /archive gives /archive/Rock.
    const QString to = joinedPath(destination, nameOf(from));
    // The folder was moved to the parent it already has: success with nothing to do, decided
    // before the test for an existing target would refuse it.
    if (to == from) {
        TOutcome same;
        same.Ok = true;
        same.NewPath = to;
        return same;
    }
    // The added "/" limits the test to real subfolders: /music/Rock cannot go into
    // /music/Rock/Live, but it can go into /music/Rocky.
    if (destination == from || destination.startsWith(from + QLatin1Char('/')))
        return TOutcome::Failure(QStringLiteral("A folder cannot be moved into itself."));
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return TOutcome::Failure(QStringLiteral("%1 already exists.").arg(to));
    // The collision mode asks for a refusal as well, in case the target appears between the test
    // above and the move.
    const FileOps::TItemResult moved = FileOps::CopyOrMoveTo(from, to, true, FileOps::TCollision::Fail);
    if (!moved.Succeeded())
        return TOutcome::Failure(QStringLiteral("%1: %2").arg(from, moved.Error));
    // A copy across file systems that left part of the source behind: the folder
    // is at its new place, and the user learns what stayed.
    return movedTo(to, moved.Error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(from, moved.Error));
}

int CountFolderFiles(TSqlConnection &db, const QString &folder)
{
    const TSqlStatement count =
        CustomViewStatements::FolderFileCount(PathHelpers::WithoutTrailingSlash(folder));
    // The flag tells a failed query from a folder without files; both could otherwise read as 0.
    bool ok = false;
    const QVariant value = db.Scalar(count.Text(), count.Values(), &ok);
    if (!ok)
        throw EDatabaseError(db.LastError());
    return value.toInt();
}

QList<TStoredFile> FolderFiles(TSqlConnection &db, const QString &folder)
{
    const TSqlStatement rows =
        CustomViewStatements::FolderFileRows(PathHelpers::WithoutTrailingSlash(folder));
    QSqlQuery query = db.NewQuery();
    // A failed read throws instead of returning an empty list, which DeleteFolderFiles would take
    // for a folder with nothing to remove.
    if (!db.Run(query, rows.Text(), rows.Values()))
        throw EDatabaseError(db.LastError());
    QList<TStoredFile> files;
    while (query.next())
        files << storedFileOf(query);
    return files;
}

// Takes one or two passes. With three files of which one cannot be trashed, deleteRows first gets
// all three, the rollback restores their rows, and deleteRows then gets the two that went. The
// outcome is Ok with RowsChanged 2 and an Error naming the third, so callers should look at Error
// even on success.
TOutcome DeleteRowsThenFiles(TSqlConnection &db, const QList<TStoredFile> &files, bool databaseOnly,
                             const TDeleteRows &deleteRows, QList<TStoredFile> *removed, const TTrash &trash)
{
    QList<TStoredFile> gone = files;
    TOutcome outcome;
    {
        // The block ends this transaction's scope before a second one is opened below.
        TSqlAtomic atomic(db);
        // The rows go first because a refusal by the library, such as another program's write, can
        // then stop the command while every file is still in its place.
        if (!atomic.Started() || !deleteRows(files, true))
            return TOutcome::Failure(refusal(db));
        QSet<QString> kept;
        if (!databaseOnly) {
            QStringList present;
            // Files already missing from the disk are not handed to the trash. They cannot end up
            // in kept on their own account, so their rows are removed like those of trashed files.
            for (const TStoredFile &file : files)
                if (QFileInfo::exists(file.FileName))
                    present << file.FileName;
            const FileOps::TResults trashed = trash ? trash(present) : FileOps::Trash(present);
            for (const FileOps::TItemResult &result : trashed)
                if (!result.Succeeded())
                    kept.insert(result.Source);
            outcome.Error = FileOps::FailureText(trashed);
        }
        if (kept.isEmpty()) {
            if (!atomic.Commit())
                return TOutcome::Failure(db.LastError() + QLatin1Char('\n') + outcome.Error);
        } else {
            // The files still on the disk keep their rows: all rows come back, and
            // only those of the files that went are removed again.
            if (!atomic.Rollback())
                return TOutcome::Failure(db.LastError() + QLatin1Char('\n') + outcome.Error);
            gone.erase(
                std::remove_if(gone.begin(), gone.end(),
                               [&kept](const TStoredFile &file) { return kept.contains(file.FileName); }),
                gone.end());
        }
    }
    // gone shrinks only after a rollback, so a different size means the rows are back and a
    // second, smaller removal is needed. When no file could be trashed, gone is empty and
    // deleteRows must cope with an empty list.
    if (gone.size() != files.size()) {
        TSqlAtomic again(db);
        if (!again.Started() || !deleteRows(gone, false) || !again.Commit()) {
            Log(QStringLiteral("Rows of trashed files not removed: ") + db.LastError(), LogLevel::Error);
            return TOutcome::Failure(db.LastError() + QLatin1Char('\n') + outcome.Error);
        }
    }
    outcome.Ok = true;
    // Counts the entries handed over for removal, not the rows the database reports as affected.
    outcome.RowsChanged = int(gone.size());
    if (removed)
        *removed = gone;
    return outcome;
}

TOutcome DeleteFolderFiles(TZelvarDataModule &library, TManagementDataModule *management,
                           const QString &folder, bool databaseOnly)
{
    QList<TStoredFile> removed;
    // The callback ignores its flag, since removing rows by id serves both the full pass and the
    // reduced one.
    TOutcome outcome = DeleteRowsThenFiles(
        library.DBEConnection(), FolderFiles(library.DBEConnection(), folder), databaseOnly,
        [&library](const QList<TStoredFile> &files, bool) { return library.DeleteFileRecords(idsOf(files)); },
        &removed);
    if (!outcome.Ok)
        return outcome;
    // Runs after the removal is committed and looks only at the files really removed, so an album
    // whose files all stayed is not recounted. The set keeps an album with many removed files from
    // being recounted once per file.
    if (management) {
        QSet<int> albums;
        for (const TStoredFile &file : std::as_const(removed))
            if (file.PictureId > 0 && !albums.contains(file.PictureId)) {
                albums.insert(file.PictureId);
                management->UpdateAlbumTotals(file.PictureId);
            }
        management->DeleteOrphanMixes();
    }
    return outcome;
}

TOutcome DeleteAlbumAndFiles(TZelvarDataModule &library, TAlbumViewDataModule &albums,
                             TManagementDataModule *management, int pictureId, bool databaseOnly)
{
    TSqlConnection &db = library.DBEConnection();
    QSqlQuery query = db.NewQuery();
    // The files are listed before anything is deleted, because their names and ids come from the
    // rows that DeleteAlbum is about to remove.
    if (!db.Run(query,
                QStringLiteral("SELECT id, path, filename, PictureID FROM tblDetail WHERE PictureID = ?"),
                {pictureId}))
        throw EDatabaseError(db.LastError());
    QList<TStoredFile> files;
    while (query.next())
        files << storedFileOf(query);
    // Ends the read and releases its result before the removal opens its transaction.
    query.finish();
    return DeleteRowsThenFiles(db, files, databaseOnly, [&](const QList<TStoredFile> &gone, bool all) {
        // DeleteAlbum's outcome is not returned as a flag here: the pass counts as done unless it
        // throws, and a throw leaves DeleteRowsThenFiles before any file is trashed.
        if (all) {
            albums.DeleteAlbum(pictureId);
            return true;
        }
        // In the second pass the rollback has restored the album, so only the rows of the files
        // that went are removed and the album record remains.
        if (!library.DeleteFileRecords(idsOf(gone)))
            return false;
        // Being inside the callback, this recount belongs to the same transaction as the row
        // removal, unlike the one in DeleteFolderFiles.
        if (management)
            management->UpdateAlbumTotals(pictureId);
        return true;
    });
}

TSqlStatement RecurseFolderStatement(const QString &folder)
{
    return CustomViewStatements::FilesUnder(PathHelpers::WithoutTrailingSlash(folder));
}

TSqlStatement RecurseLibraryStatement(int libraryId)
{
    // Any negative id selects all libraries, not just -1.
    return libraryId < 0 ? CustomViewStatements::AllFiles() : CustomViewStatements::LibraryFiles(libraryId);
}

bool AcceptsDrop(int sourceKind, int targetKind, bool sameNode)
{
    // Folders pair only with folders, because DropOnFolder needs a source folder to work out each
    // file's relative place. A folder target under any other source falls to the default below and
    // is refused. sameNode matters only in this case.
    if (sourceKind == FolderNode)
        return targetKind == FolderNode && !sameNode;
    switch (targetKind) {
    case ArtistNode:
    case AlbumNode:
    case GenreNode:
    case RatingNode:
    case VolumeNode:
    case ArtistOfAlbumsNode:
    case AlbumOfArtistNode:
    case ReleaseTypeNode:
    case AlbumOfReleaseTypeNode:
        return true;
    default:
        return false;
    }
}

QList<TStoredFile> FilesOfIds(TSqlConnection &db, const QList<qint64> &ids, bool skipMusepack)
{
    // An IN list promises no order, so the rows are first collected by id and then picked in the
    // order of ids.
    QHash<qint64, TStoredFile> found;
    QSqlQuery query = db.NewQuery();
    const bool read = forEachIdSlice(ids, [&](const QString &where, const QVariantList &values) {
        if (!db.Run(query, QStringLiteral("SELECT id, path, filename, PictureID FROM tblDetail") + where,
                    values))
            return false;
        while (query.next()) {
            const TStoredFile file = storedFileOf(query);
            found.insert(file.Id, file);
        }
        return true;
    });
    if (!read)
        throw EDatabaseError(db.LastError());
    QList<TStoredFile> files;
    QSet<qint64> seen;
    for (const qint64 id : ids) {
        const auto it = found.constFind(id);
        // The test for the end must stay first, as the last test dereferences the iterator. An id
        // given twice is taken once: 7, 3, 7 yields the files 7 and 3.
        if (it == found.constEnd() || seen.contains(id) || (skipMusepack && isMusepack(it->FileName)))
            continue;
        seen.insert(id);
        files << *it;
    }
    return files;
}

FileOps::TResults DropOnFolder(const QList<TStoredFile> &files, const QString &sourceFolder,
                               const QString &targetFolder)
{
    const QString source = PathHelpers::WithoutTrailingSlash(sourceFolder);
    const QString target = PathHelpers::WithoutTrailingSlash(targetFolder);
    // The prefix ends in "/", so a source of /in/Rock does not match files in /in/Rocky.
    const QString sourcePrefix = joinedPath(source, QString());
    FileOps::TResults results;
    // The library's rows follow the whole drop in one pass.
    const FileOps::TChangeBatch batch;
    for (const TStoredFile &file : files) {
        if (!file.FileName.startsWith(sourcePrefix)) {
            results << failedItem(file.FileName, QStringLiteral("it is not in the folder %1").arg(source));
            continue;
        }
        // The part below the source folder is kept: /in/Rock/Live/a.mp3 dropped from /in/Rock on
        // /out becomes /out/Live/a.mp3.
        const QString newName = joinedPath(target, file.FileName.mid(sourcePrefix.size()));
        // A failed move does not end the loop, so the results have one entry per file, in the
        // order of files.
        results << FileOps::CopyOrMoveTo(file.FileName, newName, true, FileOps::TCollision::Fail);
    }
    return results;
}

TOutcome DropOnVolume(TSqlConnection &db, const QList<TStoredFile> &files, int volumeId)
{
    // Checking the volume first keeps rows from being pointed at one that was removed meanwhile;
    // ok separates that case from a failed query.
    bool ok = false;
    const QVariant exists =
        db.Scalar(QStringLiteral("SELECT count(*) FROM tblAliases WHERE alias_id = ?"), {volumeId}, &ok);
    if (!ok || exists.toInt() == 0)
        return TOutcome::Failure(ok ? QStringLiteral("The volume no longer exists.") : db.LastError());
    QString error;
    if (!setColumnOfFiles(db, QStringLiteral("alias_id = ?"), {volumeId}, files, error))
        return TOutcome::Failure(error);
    TOutcome outcome;
    outcome.Ok = true;
    outcome.RowsChanged = int(files.size());
    return outcome;
}

QString TagUpdateUnavailableText(const QString &caption)
{
    QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                            QStringLiteral("%s: not available yet."));
    // The template comes from the translation and may lack "%s"; it is then shown without the
    // caption. Only the first "%s" is replaced.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, caption);
    return text;
}

QString TagsNotWrittenText(const QStringList &files)
{
    return QStringLiteral("The tags of these files could not be written; the library keeps their rows as "
                          "they were:\n") +
           files.join(QLatin1Char('\n'));
}

QString DropCaption(int targetKind)
{
    switch (targetKind) {
    case ArtistNode:
    case ArtistOfAlbumsNode:
        return QStringLiteral("Set Artist");
    case GenreNode:
        return QStringLiteral("Set Genre");
    case RatingNode:
        return QStringLiteral("Set Rating");
    case ReleaseTypeNode:
        return QStringLiteral("Set Release Type");
    case AlbumNode:
    case AlbumOfArtistNode:
    case AlbumOfReleaseTypeNode:
        return QStringLiteral("Add to Album");
    default:
        // An empty caption stands for kinds whose drop sets no tag, such as a volume.
        return QString();
    }
}

TOutcome DropValue(TSqlConnection &db, ITagUpdateManager *writer, const QList<TStoredFile> &files,
                   int targetKind, const QString &caption, int value)
{
    // The switch picks the tag field, the column and the value together, so tags and rows receive
    // the same tagValue. Artist and genre take it from caption, rating and release type from
    // value. Album kinds end in the default, since they need DropOnAlbum.
    int field = -1;
    QString assignment;
    QVariant tagValue;
    switch (targetKind) {
    case ArtistNode:
    case ArtistOfAlbumsNode:
    case GenreNode:
        field = targetKind == GenreNode ? ITagUpdateManager::Genre : ITagUpdateManager::Artist;
        assignment = targetKind == GenreNode ? QStringLiteral("genre = ?") : QStringLiteral("artist = ?");
        tagValue = caption == TManagementDataModule::UntitledAlbum ? QStringLiteral("") : caption;
        break;
    case RatingNode:
        field = ITagUpdateManager::Rating;
        assignment = QStringLiteral("rating = ?");
        tagValue = value;
        break;
    case ReleaseTypeNode:
        field = ITagUpdateManager::ReleaseType;
        assignment = QStringLiteral("releasetype = ?");
        tagValue = value;
        break;
    default:
        return TOutcome::Failure(QStringLiteral("Files cannot be dropped there."));
    }
    if (!writer)
        return TOutcome::Failure(TagUpdateUnavailableText(DropCaption(targetKind)));
    // Nothing to do counts as success. The braces fill TOutcome in the order its fields are
    // declared, so reordering those fields would break this line and the similar returns.
    if (files.isEmpty())
        return TOutcome{true, {}, {}, 0, {}};
    // The tags come first: when they cannot be written, the rows still hold the old value.
    if (!writer->UpdateFiles(namesOf(files), tagValue, QString(), field, true))
        return TOutcome::Failure(TagsNotWrittenText(namesOf(files)));
    QString error;
    if (!setColumnOfFiles(db, assignment, {tagValue}, files, error))
        return TOutcome::Failure(error);
    return TOutcome{true, {}, {}, int(files.size()), {}};
}

TOutcome DropOnAlbum(TSqlConnection &db, TManagementDataModule &management, ITagUpdateManager *writer,
                     const QList<TStoredFile> &files, const QString &albumName, int pictureId)
{
    if (!writer)
        return TOutcome::Failure(TagUpdateUnavailableText(DropCaption(AlbumNode)));
    // The identifier serves twice: an empty one shows that the album is gone, before any file is
    // changed, and otherwise it goes into the tags with the name.
    QString guid;
    management.GetAlbumGuid(pictureId, guid);
    if (guid.isEmpty())
        return TOutcome::Failure(QStringLiteral("The album no longer exists."));
    if (files.isEmpty())
        return TOutcome{true, {}, {}, 0, {}};
    if (!writer->UpdateFiles(namesOf(files), albumName, guid, ITagUpdateManager::Album, true))
        return TOutcome::Failure(TagsNotWrittenText(namesOf(files)));
    const QString stored = albumName == TManagementDataModule::UntitledAlbum ? QStringLiteral("") : albumName;
    QString error;
    // Both columns are set in one statement, so a row does not get the new album name with the old
    // picture id.
    if (!setColumnOfFiles(db, QStringLiteral("album = ?, PictureID = ?"), {stored, pictureId}, files, error))
        return TOutcome::Failure(error);
    // The album the files joined and every album they left.
    QList<int> albums{pictureId};
    // The files still carry the picture ids read before the update, which is how the albums they
    // left are known. Joining album 5 with files from 5, 8, 8 and no album gives the list 5, 8.
    for (const TStoredFile &file : files)
        if (file.PictureId > 0 && !albums.contains(file.PictureId))
            albums << file.PictureId;
    // The recount has to follow the row update, or it would count the files where they were. Each
    // album's own identifier is fetched, as guid belongs only to the one joined.
    for (const int album : std::as_const(albums)) {
        QString albumGuid;
        management.GetAlbumGuid(album, albumGuid);
        management.UpdateAlbumTotalsForGuid(albumGuid, album);
    }
    return TOutcome{true, {}, {}, int(files.size()), {}};
}

} // namespace CustomViewCommands
