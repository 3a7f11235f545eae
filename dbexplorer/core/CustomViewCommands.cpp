#include "CustomViewCommands.h"

#include "DBEStatements.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/SqlConnection.h"
#include "platform/LoggerUnit.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace CustomViewCommands {

namespace {

// Bound values per statement, far below SQLite's limit.
constexpr qsizetype kIdsPerStatement = 500;

QString placeholders(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}

QString joinedPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Runs "sqlBefore (?,?,...)" over the ids in slices; leading values go first.
bool runOverIds(TSqlConnection &db, const QString &sqlBefore, const QVariantList &leading,
                const QList<qint64> &ids)
{
    QSqlQuery query = db.NewQuery();
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        const qsizetype count = std::min(kIdsPerStatement, ids.size() - start);
        QVariantList values = leading;
        for (qsizetype i = start; i < start + count; ++i)
            values << ids.at(i);
        if (!db.Run(query, sqlBefore + QLatin1Char('(') + placeholders(count) + QLatin1Char(')'), values))
            return false;
    }
    return true;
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
    TSqlAtomic atomic(db);
    if (!atomic.Started() ||
        !runOverIds(db,
                    QStringLiteral("UPDATE tblDetail SET ") + assignments + QStringLiteral(" WHERE id IN "),
                    values, idsOf(files)) ||
        !atomic.Commit()) {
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

// The rewrite after the folder moved on disk; on failure the folder goes back.
TOutcome rewriteOrMoveBack(TSqlConnection &db, const QString &oldPath, const QString &newPath)
{
    QString error;
    const int rows = RewriteStoredPaths(db, oldPath, newPath, error);
    if (rows >= 0) {
        TOutcome outcome;
        outcome.Ok = true;
        outcome.NewPath = newPath;
        outcome.RowsChanged = rows;
        return outcome;
    }
    Log(QStringLiteral("Folder paths not rewritten: ") + error, LogLevel::Error);
    const FileOps::TItemResult back =
        FileOps::CopyOrMoveTo(newPath, oldPath, true, FileOps::TCollision::Fail);
    if (!back.Succeeded())
        return TOutcome::Failure(
            QStringLiteral("The library could not store the new place of the folder (%1), "
                           "and the folder could not be moved back to %2 (%3).")
                .arg(error, oldPath, back.Error));
    return TOutcome::Failure(
        QStringLiteral("The library could not store the new place of the folder, so it was moved back: %1")
            .arg(error));
}

} // namespace

QString WithoutTrailingSlash(const QString &folder)
{
    QString result = folder;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

int RewriteStoredPaths(TSqlConnection &db, const QString &oldPath, const QString &newPath, QString &error)
{
    const QString from = WithoutTrailingSlash(oldPath);
    const QString to = WithoutTrailingSlash(newPath);
    if (from.isEmpty() || from == QLatin1String("/") || to.isEmpty()) {
        error = QStringLiteral("not a folder");
        return -1;
    }
    const TSqlCondition below = TSqlCondition::PathUnder(QStringLiteral("path"), from);
    QVariantList values{to, from};
    values += below.Values();
    TSqlAtomic atomic(db);
    QSqlQuery query = db.NewQuery();
    // substr and length count characters alike, whatever the folder holds.
    if (!atomic.Started() ||
        !db.Run(query,
                QStringLiteral("UPDATE tblDetail SET path = ? || substr(path, length(?) + 1)") +
                    below.Where(),
                values)) {
        error = db.LastError();
        return -1;
    }
    const int rows = query.numRowsAffected();
    if (!atomic.Commit()) {
        error = db.LastError();
        return -1;
    }
    return rows;
}

TOutcome RenameFolder(TSqlConnection &db, const QString &oldPath, const QString &newName)
{
    const QString from = WithoutTrailingSlash(oldPath);
    if (from.isEmpty() || from == QLatin1String("/") || !QFileInfo(from).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(from));
    if (!FileOps::IsValidName(newName))
        return TOutcome::Failure(QStringLiteral("\"%1\" is not a valid folder name.").arg(newName));
    const QString to = joinedPath(parentOf(from), newName);
    if (to == from) {
        TOutcome same;
        same.Ok = true;
        same.NewPath = to;
        return same;
    }
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return TOutcome::Failure(QStringLiteral("%1 already exists.").arg(to));
    const FileOps::TItemResult renamed = FileOps::Rename(from, newName);
    if (!renamed.Succeeded())
        return TOutcome::Failure(QStringLiteral("%1: %2").arg(from, renamed.Error));
    return rewriteOrMoveBack(db, from, to);
}

TOutcome MoveFolder(TSqlConnection &db, const QString &oldPath, const QString &destinationFolder)
{
    const QString from = WithoutTrailingSlash(oldPath);
    const QString destination = WithoutTrailingSlash(destinationFolder);
    if (from.isEmpty() || from == QLatin1String("/") || !QFileInfo(from).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(from));
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        return TOutcome::Failure(QStringLiteral("The folder %1 does not exist.").arg(destination));
    const QString to = joinedPath(destination, nameOf(from));
    if (to == from) {
        TOutcome same;
        same.Ok = true;
        same.NewPath = to;
        return same;
    }
    if (destination == from || destination.startsWith(from + QLatin1Char('/')))
        return TOutcome::Failure(QStringLiteral("A folder cannot be moved into itself."));
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return TOutcome::Failure(QStringLiteral("%1 already exists.").arg(to));
    const FileOps::TItemResult moved = FileOps::CopyOrMoveTo(from, to, true, FileOps::TCollision::Fail);
    if (!moved.Succeeded())
        return TOutcome::Failure(QStringLiteral("%1: %2").arg(from, moved.Error));
    return rewriteOrMoveBack(db, from, to);
}

int CountFolderFiles(TSqlConnection &db, const QString &folder)
{
    bool ok = false;
    const QVariant count = db.Scalar(QStringLiteral("SELECT count(id) FROM tblDetail WHERE path = ?"),
                                     {WithoutTrailingSlash(folder)}, &ok);
    if (!ok)
        throw EDatabaseError(db.LastError());
    return count.toInt();
}

QList<TStoredFile> FolderFiles(TSqlConnection &db, const QString &folder)
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, QStringLiteral("SELECT id, path, filename, PictureID FROM tblDetail WHERE path = ?"),
                {WithoutTrailingSlash(folder)}))
        throw EDatabaseError(db.LastError());
    QList<TStoredFile> files;
    while (query.next()) {
        TStoredFile file;
        file.Id = query.value(0).toLongLong();
        file.FileName = joinedPath(query.value(1).toString(), query.value(2).toString());
        file.PictureId = query.value(3).isNull() ? -1 : query.value(3).toInt();
        files << file;
    }
    return files;
}

TOutcome DeleteFolderFiles(TZelvarDataModule &library, TManagementDataModule *management,
                           const QString &folder, bool databaseOnly)
{
    QList<TStoredFile> files = FolderFiles(library.DBEConnection(), folder);
    TOutcome outcome;
    if (!databaseOnly) {
        QStringList present;
        for (const TStoredFile &file : std::as_const(files))
            if (QFileInfo::exists(file.FileName))
                present << file.FileName;
        const FileOps::TResults trashed = FileOps::Trash(present);
        QSet<QString> kept;
        for (const FileOps::TItemResult &result : trashed)
            if (!result.Succeeded())
                kept.insert(result.Source);
        // A file still on the disk keeps its row.
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&kept](const TStoredFile &file) { return kept.contains(file.FileName); }),
                    files.end());
        outcome.Error = FileOps::FailureText(trashed);
    }
    if (!library.DeleteFileRecords(idsOf(files)))
        return TOutcome::Failure(library.DBEConnection().LastError());
    outcome.Ok = true;
    outcome.RowsChanged = int(files.size());
    if (management) {
        QSet<int> albums;
        for (const TStoredFile &file : std::as_const(files))
            if (file.PictureId > 0 && !albums.contains(file.PictureId)) {
                albums.insert(file.PictureId);
                management->UpdateAlbumTotals(file.PictureId);
            }
        management->DeleteOrphanMixes();
    }
    return outcome;
}

TSqlStatement RecurseFolderStatement(const QString &folder)
{
    return DBEStatements::StandardRecords().And(
        TSqlCondition::PathUnder(QStringLiteral("tblDetail.path"), WithoutTrailingSlash(folder)));
}

TSqlStatement RecurseLibraryStatement(int libraryId)
{
    if (libraryId < 0)
        return DBEStatements::StandardRecords();
    return DBEStatements::StandardRecords().And(
        TSqlCondition("tblCollections.collection_id = ?", {libraryId}));
}

bool AcceptsDrop(int sourceKind, int targetKind, bool sameNode)
{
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
    QHash<qint64, TStoredFile> found;
    QSqlQuery query = db.NewQuery();
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        const qsizetype count = std::min(kIdsPerStatement, ids.size() - start);
        QVariantList values;
        for (qsizetype i = start; i < start + count; ++i)
            values << ids.at(i);
        if (!db.Run(query,
                    QStringLiteral("SELECT id, path, filename, PictureID FROM tblDetail WHERE id IN (") +
                        placeholders(count) + QLatin1Char(')'),
                    values))
            throw EDatabaseError(db.LastError());
        while (query.next()) {
            TStoredFile file;
            file.Id = query.value(0).toLongLong();
            file.FileName = joinedPath(query.value(1).toString(), query.value(2).toString());
            file.PictureId = query.value(3).isNull() ? -1 : query.value(3).toInt();
            found.insert(file.Id, file);
        }
    }
    QList<TStoredFile> files;
    QSet<qint64> seen;
    for (const qint64 id : ids) {
        const auto it = found.constFind(id);
        if (it == found.constEnd() || seen.contains(id) || (skipMusepack && isMusepack(it->FileName)))
            continue;
        seen.insert(id);
        files << *it;
    }
    return files;
}

FileOps::TResults DropOnFolder(TZelvarDataModule &library, const QList<TStoredFile> &files,
                               const QString &sourceFolder, const QString &targetFolder)
{
    const QString source = WithoutTrailingSlash(sourceFolder);
    const QString target = WithoutTrailingSlash(targetFolder);
    const QString sourcePrefix = joinedPath(source, QString());
    FileOps::TResults results;
    for (const TStoredFile &file : files) {
        if (!file.FileName.startsWith(sourcePrefix)) {
            results << failedItem(file.FileName, QStringLiteral("it is not in the folder %1").arg(source));
            continue;
        }
        const QString newName = joinedPath(target, file.FileName.mid(sourcePrefix.size()));
        FileOps::TItemResult moved =
            FileOps::CopyOrMoveTo(file.FileName, newName, true, FileOps::TCollision::Fail);
        if (moved.Succeeded() && !library.SetFileLocation(file.Id, newName)) {
            const QString error = library.DBEConnection().LastError();
            const FileOps::TItemResult back =
                FileOps::CopyOrMoveTo(newName, file.FileName, true, FileOps::TCollision::Fail);
            moved = failedItem(file.FileName,
                               back.Succeeded()
                                   ? QStringLiteral("the library could not store its new place (%1); it was "
                                                    "moved back")
                                         .arg(error)
                                   : QStringLiteral("the library could not store its new place %1 (%2)")
                                         .arg(newName, error));
        }
        results << moved;
    }
    return results;
}

TOutcome DropOnVolume(TSqlConnection &db, const QList<TStoredFile> &files, int volumeId)
{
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

QString TagUpdateUnavailableText()
{
    return QStringLiteral("The batch tag update is not available yet.");
}

TOutcome DropValue(TSqlConnection &db, ITagUpdateManager *writer, const QList<TStoredFile> &files,
                   int targetKind, const QString &caption, int value)
{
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
        field = RatingField;
        assignment = QStringLiteral("rating = ?");
        tagValue = value;
        break;
    case ReleaseTypeNode:
        field = ReleaseTypeField;
        assignment = QStringLiteral("releasetype = ?");
        tagValue = value;
        break;
    default:
        return TOutcome::Failure(QStringLiteral("Files cannot be dropped there."));
    }
    if (!writer)
        return TOutcome::Failure(TagUpdateUnavailableText());
    if (files.isEmpty())
        return TOutcome{true, {}, {}, 0};
    if (!writer->UpdateFiles(namesOf(files), tagValue, QString(), field, true))
        return TOutcome::Failure(QStringLiteral("The tags could not be written."));
    QString error;
    if (!setColumnOfFiles(db, assignment, {tagValue}, files, error))
        return TOutcome::Failure(error);
    return TOutcome{true, {}, {}, int(files.size())};
}

TOutcome DropOnAlbum(TSqlConnection &db, TManagementDataModule &management, ITagUpdateManager *writer,
                     const QList<TStoredFile> &files, const QString &albumName, int pictureId)
{
    if (!writer)
        return TOutcome::Failure(TagUpdateUnavailableText());
    QString guid;
    management.GetAlbumGuid(pictureId, guid);
    if (guid.isEmpty())
        return TOutcome::Failure(QStringLiteral("The album no longer exists."));
    if (files.isEmpty())
        return TOutcome{true, {}, {}, 0};
    if (!writer->UpdateFiles(namesOf(files), albumName, guid, ITagUpdateManager::Album, true))
        return TOutcome::Failure(QStringLiteral("The tags could not be written."));
    const QString stored = albumName == TManagementDataModule::UntitledAlbum ? QStringLiteral("") : albumName;
    QString error;
    if (!setColumnOfFiles(db, QStringLiteral("album = ?, PictureID = ?"), {stored, pictureId}, files, error))
        return TOutcome::Failure(error);
    // The album the files joined and every album they left.
    QList<int> albums{pictureId};
    for (const TStoredFile &file : files)
        if (file.PictureId > 0 && !albums.contains(file.PictureId))
            albums << file.PictureId;
    for (const int album : std::as_const(albums)) {
        QString albumGuid;
        management.GetAlbumGuid(album, albumGuid);
        management.UpdateAlbumTotalsForGuid(albumGuid, album);
    }
    return TOutcome{true, {}, {}, int(files.size())};
}

} // namespace CustomViewCommands
