#include "LibraryRowsFollow.h"

#include "LibraryBusy.h"
#include "ManagementDataModule.h"
#include "SqlCondition.h"
#include "SqlConnection.h"
#include "UpgradeDataModuleUnit.h"
#include "VersionSteps.h"

#include "foundation/core/FileChangeRecord.h"
#include "foundation/core/PathHelpers.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <exception>
#include <memory>

namespace LibraryRowsFollow {

namespace {

// The albums the rows were counted in are counted again (with albums; an album left without
// files counts none).
bool recountAlbums(TSqlConnection &db, TManagementDataModule *albums, const QSet<int> &pictureIds)
{
    for (const int pictureId : pictureIds) {
        if (albums) {
            try {
                albums->UpdateAlbumTotals(pictureId);
            } catch (const std::exception &) {
                return false;
            }
        }
        // The album keeps its picture and name; it just has no files now.
        if (!db.Exec(QStringLiteral("UPDATE tblPictures SET NumFiles = 0, TotalSize = 0, TotalLength = 0 "
                                    "WHERE Pic_ID = ? AND NOT EXISTS "
                                    "(SELECT 1 FROM tblDetail WHERE PictureID = ?)"),
                     {pictureId, pictureId}))
            return false;
    }
    return true;
}

// The rows the query finds (id, album) go, and their albums are counted again: rows of files
// that are gone from a place another row now moves onto. One row per place.
bool forgetRowsFound(TSqlConnection &db, TManagementDataModule *albums, const QString &sql,
                     const QVariantList &values)
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, sql, values))
        return false;
    QList<qint64> ids;
    QSet<int> pictureIds;
    while (query.next()) {
        ids << query.value(0).toLongLong();
        if (!query.value(1).isNull())
            pictureIds.insert(query.value(1).toInt());
    }
    if (ids.isEmpty())
        return true;
    const TSqlCondition rows = TSqlCondition::IdList("id", ids);
    return db.Exec(QStringLiteral("DELETE FROM tblDetail") + rows.Where(), rows.Values()) &&
           recountAlbums(db, albums, pictureIds);
}

} // namespace

QStringList FollowMovedFiles(TSqlConnection &db, const QList<TMovedFile> &moved,
                             TManagementDataModule *albums)
{
    QStringList left;
    for (const TMovedFile &file : moved)
        left << file.From;
    if (moved.isEmpty() || !db.IsOpen())
        return moved.isEmpty() ? QStringList() : left;
    TSqlAtomic command(db);
    if (!command.Started()) {
        Log(QStringLiteral("Rows of moved files: ") + db.LastError(), LogLevel::Error);
        return left;
    }
    QStringList notStored;
    for (const TMovedFile &file : moved) {
        QString oldFolder, oldName, newFolder, newName;
        TManagementDataModule::SplitFileName(file.From, oldFolder, oldName);
        TManagementDataModule::SplitFileName(file.To, newFolder, newName);
        TSqlAtomic one(db);
        // A row left at the new place by a file that went without the program (its row grey)
        // makes way for the row that comes: one row per place.
        const bool stored =
            one.Started() &&
            (file.From == file.To ||
             forgetRowsFound(
                 db, albums,
                 QStringLiteral("SELECT id, PictureID FROM tblDetail WHERE path = ? AND filename = ? "
                                "AND EXISTS (SELECT 1 FROM tblDetail WHERE path = ? AND filename = ?)"),
                 {newFolder, newName, oldFolder, oldName})) &&
            db.Exec(QStringLiteral("UPDATE tblDetail SET path = ?, filename = ? "
                                   "WHERE path = ? AND filename = ?"),
                    {newFolder, newName, oldFolder, oldName}) &&
            // An album picture taken from the file names it where it is now.
            db.Exec(QStringLiteral("UPDATE tblPictures SET OriginalLocation = ? "
                                   "WHERE OriginalLocation = ?"),
                    {file.To, file.From}) &&
            one.Commit();
        if (!stored) {
            Log(QStringLiteral("Row of moved file %1: %2").arg(file.From, db.LastError()), LogLevel::Error);
            notStored << file.From;
        }
    }
    if (!command.Commit()) {
        Log(QStringLiteral("Rows of moved files: ") + db.LastError(), LogLevel::Error);
        return left;
    }
    return notStored;
}

int FollowMovedFolder(TSqlConnection &db, const QString &from, const QString &to, QString &error,
                      TManagementDataModule *albums)
{
    const QString source = PathHelpers::WithoutTrailingSlash(from);
    const QString target = PathHelpers::WithoutTrailingSlash(to);
    if (source.isEmpty() || source == QLatin1String("/") || target.isEmpty()) {
        error = QStringLiteral("not a folder");
        return -1;
    }
    // substr and length count characters alike, whatever the folder holds.
    const auto rewrite = [&](const QString &table, const QString &column, int *rows) {
        const TSqlCondition below = TSqlCondition::PathUnder(column, source);
        QSqlQuery query = db.NewQuery();
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 = ? || substr(%2, length(?) + 1)").arg(table, column);
        if (!db.Run(query, sql + below.Where(), QVariantList{target, source} + below.Values()))
            return false;
        if (rows)
            *rows = query.numRowsAffected();
        return true;
    };
    // Rows left below the new place by files that went without the program make way for the
    // rows that come to their places: one row per place.
    const TSqlCondition moving = TSqlCondition::PathUnder(QStringLiteral("s.path"), source);
    const QString collisions =
        QStringLiteral("SELECT DISTINCT t.id, t.PictureID FROM tblDetail t JOIN tblDetail s "
                       "ON s.filename = t.filename AND t.path = ? || substr(s.path, length(?) + 1)") +
        moving.Where() + QStringLiteral(" AND t.id <> s.id");
    int rows = 0;
    TSqlAtomic atomic(db);
    if (!atomic.Started() ||
        !forgetRowsFound(db, albums, collisions, QVariantList{target, source} + moving.Values()) ||
        !rewrite(QStringLiteral("tblDetail"), QStringLiteral("path"), &rows) ||
        !rewrite(QStringLiteral("tblVolumePaths"), QStringLiteral("path"), nullptr) ||
        !rewrite(QStringLiteral("tblPictures"), QStringLiteral("OriginalLocation"), nullptr) ||
        !atomic.Commit()) {
        error = db.LastError();
        return -1;
    }
    return rows;
}

QStringList ForgetRemovedFiles(TSqlConnection &db, TManagementDataModule *albums, const QStringList &files)
{
    if (files.isEmpty())
        return {};
    if (!db.IsOpen())
        return files;
    const auto failed = [&db, &files] {
        Log(QStringLiteral("Rows of removed files: ") + db.LastError(), LogLevel::Error);
        return files;
    };
    TSqlAtomic command(db);
    if (!command.Started())
        return failed();
    QSet<int> counted;
    QSqlQuery query = db.NewQuery();
    for (const QString &file : files) {
        QString folder, name;
        TManagementDataModule::SplitFileName(file, folder, name);
        // A removed folder takes the rows of everything below it along.
        TSqlCondition at("path = ? AND filename = ?", {folder, name});
        if (PathHelpers::WithoutTrailingSlash(file) != QLatin1String("/"))
            at = at.Or(TSqlCondition::PathUnder(QStringLiteral("path"), file));
        if (!db.Run(query,
                    QStringLiteral("SELECT DISTINCT PictureID FROM tblDetail") + at.Where() +
                        QStringLiteral(" AND PictureID IS NOT NULL"),
                    at.Values()))
            return failed();
        while (query.next())
            counted.insert(query.value(0).toInt());
        if (!db.Exec(QStringLiteral("DELETE FROM tblDetail") + at.Where(), at.Values()))
            return failed();
    }
    if (!recountAlbums(db, albums, counted) || !command.Commit())
        return failed();
    return {};
}

namespace {

// The album module a follow makes for itself where the program has none at hand; it only
// counts albums again.
class TFollowSettings : public IManagementSettings {
public:
    bool GetDetectTags() override { return false; }
    QString GetFN2TTemplatePath() override { return QString(); }
    bool GetDBECopyRecToRel() override { return false; }
    int GetAddDBPicsAPICType() override { return 3; }
    QString GetTempFolder() override { return QDir::tempPath() + QLatin1Char('/'); }
};

// A failure every later change would meet as well: the changes wait for another time
// rather than being given up one by one.
bool mustWait(int code)
{
    return IsLibraryBusy(code) || TSqlConnection::IsStorageFailure(code);
}

bool followOne(TSqlConnection &db, TManagementDataModule *albums, const FileOps::TFileChange &change,
               QString &error)
{
    bool done = false;
    if (change.Kind == FileOps::TFileChange::Moved && change.Folder)
        done = FollowMovedFolder(db, change.Path, change.Target, error, albums) >= 0;
    else if (change.Kind == FileOps::TFileChange::Moved)
        done = FollowMovedFiles(db, {{change.Path, change.Target}}, albums).isEmpty();
    else if (change.Kind == FileOps::TFileChange::Removed)
        done = ForgetRemovedFiles(db, albums, {change.Path}).isEmpty();
    else
        return true;
    if (!done && error.isEmpty())
        error = db.LastError();
    return done;
}

// The album module of the call, or one made for it where the program has none at hand.
class TFollowAlbums {
public:
    TFollowAlbums(TSqlConnection &db, TManagementDataModule *albums, const TDatabaseHost &host)
        : m_albums(albums)
    {
        if (m_albums)
            return;
        TManagementHost albumsHost;
        albumsHost.Base = host;
        m_own = std::make_unique<TManagementDataModule>(db, m_settings, albumsHost);
        m_albums = m_own.get();
    }
    TManagementDataModule *get() const { return m_albums; }

private:
    TFollowSettings m_settings;
    std::unique_ptr<TManagementDataModule> m_own;
    TManagementDataModule *m_albums;
};

} // namespace

TRecordFollowed FollowRecord(TSqlConnection &db, TManagementDataModule *albums, const TDatabaseHost &host)
{
    TRecordFollowed outcome;
    const FileChangeRecord::TContents record = FileChangeRecord::Read();
    outcome.RecordProblem = record.Problem;
    if (record.Unavailable) {
        // Another program's lock: what it holds waits, and is read again later. Unreadable, it
        // holds nothing this program can follow.
        if (record.Locked) {
            outcome.Result = TRecordFollowed::Failed;
            outcome.Reason = record.Problem;
        }
        return outcome;
    }
    // The changes made for this library (and those that name none); the others wait in the
    // record for theirs.
    const QString library = FileChangeRecord::LibraryName(db.FileName());
    QList<FileChangeRecord::TEntry> entries;
    for (const FileChangeRecord::TEntry &entry : record.Entries)
        if (entry.Library.isEmpty() || entry.Library == library)
            entries << entry;
    if (entries.isEmpty())
        return outcome;
    outcome.RecordId = record.Id;
    const auto waiting = [&entries](qint64 after) {
        QList<FileChangeRecord::TEntry> left;
        for (const FileChangeRecord::TEntry &entry : entries)
            if (entry.Serial > after)
                left << entry;
        return left;
    };
    const auto stop = [&](TRecordFollowed::TResult result, qint64 after) {
        outcome.Result = result;
        outcome.Count = 0;
        outcome.NotFollowed.clear();
        outcome.Waiting = waiting(after);
        if (result != TRecordFollowed::Deferred) {
            outcome.Reason = db.LastError();
            outcome.Code = db.LastErrorCode();
        }
        return outcome;
    };
    if (!db.IsOpen()) {
        outcome = stop(TRecordFollowed::Failed, 0);
        outcome.Reason = QStringLiteral("The library is not open.");
        return outcome;
    }
    // Its own changes and these must go in together or not at all, and no record entry may
    // be taken as followed before that.
    if (db.InTransaction())
        return stop(TRecordFollowed::Deferred, 0);
    const auto failed = [&](qint64 after) {
        return stop(IsLibraryBusy(db.LastErrorCode()) ? TRecordFollowed::KeptOut : TRecordFollowed::Failed,
                    after);
    };
    const auto followedSerial = [&db, &record](qint64 &serial) {
        bool ok = false;
        const QVariant stored = db.Scalar(
            QStringLiteral("SELECT serial FROM tblFollowedChanges WHERE record = ?"), {record.Id}, &ok);
        serial = stored.isValid() ? stored.toLongLong() : 0;
        return ok;
    };
    const auto prune = [&record, &library](qint64 upTo) {
        // What this library has followed leaves the record, also changes another program
        // followed before; a record that cannot be written keeps them, and the serial
        // keeps them from being followed again.
        QString error;
        if (!FileChangeRecord::Prune(record.Id, library, upTo, &error))
            Log(QStringLiteral("The record of file changes keeps what was followed: ") + error,
                LogLevel::Error);
    };
    // Changes another program followed already need no write, nor a wait for one.
    qint64 before = 0;
    if (!followedSerial(before))
        return failed(0);
    if (before >= entries.constLast().Serial) {
        prune(before);
        return outcome;
    }
    TSqlAtomic transaction(db);
    if (!transaction.Started())
        return failed(before);
    if (!followedSerial(before))
        return failed(before);
    const TFollowAlbums followAlbums(db, albums, host);
    qint64 last = before;
    for (const FileChangeRecord::TEntry &entry : std::as_const(entries)) {
        if (entry.Serial <= before)
            continue;
        QString error;
        if (followOne(db, followAlbums.get(), entry.Change, error)) {
            ++outcome.Count;
        } else {
            if (mustWait(db.LastErrorCode()))
                return failed(before);
            Log(QStringLiteral("The library's rows do not follow %1: %2")
                    .arg(FileChangeRecord::ShownName(entry.Change), error),
                LogLevel::Error);
            outcome.NotFollowed.append({entry.Change, error});
        }
        last = entry.Serial;
    }
    if (last > before) {
        if (!db.Exec(
                QStringLiteral("INSERT OR REPLACE INTO tblFollowedChanges (record, serial) VALUES (?, ?)"),
                {record.Id, last}) ||
            !transaction.Commit())
            return failed(before);
        outcome.Result = TRecordFollowed::Followed;
    }
    prune(last);
    return outcome;
}

bool FollowChange(TSqlConnection &db, const FileOps::TFileChange &change, QString &error, int &code,
                  TManagementDataModule *albums, const TDatabaseHost &host)
{
    error.clear();
    code = 0;
    if (!db.IsOpen()) {
        error = QStringLiteral("The library is not open.");
        return false;
    }
    const TFollowAlbums followAlbums(db, albums, host);
    TSqlAtomic transaction(db);
    if (transaction.Started() && followOne(db, followAlbums.get(), change, error) && transaction.Commit())
        return true;
    if (error.isEmpty())
        error = db.LastError();
    code = db.LastErrorCode();
    return false;
}

TRecordFollowed FollowRecordInLibrary(const QString &libraryFile, int busyTimeoutMs,
                                      QList<FileOps::TFileChange> *notRecorded)
{
    TRecordFollowed outcome;
    const FileChangeRecord::TContents record = FileChangeRecord::Read();
    if (record.Unavailable && record.Locked) {
        // Another program's lock on the record: tried again as for the library's.
        outcome.Result = TRecordFollowed::KeptOut;
        outcome.Reason = record.Problem;
        outcome.RecordProblem = record.Problem;
        return outcome;
    }
    const bool extra = notRecorded && !notRecorded->isEmpty();
    if (record.Entries.isEmpty() && !extra) {
        outcome.RecordProblem = record.Problem;
        return outcome;
    }
    const auto fail = [&outcome](const QString &why, int code = 0) {
        outcome.Result = IsLibraryBusy(code) ? TRecordFollowed::KeptOut : TRecordFollowed::Failed;
        outcome.Reason = why;
        outcome.Code = code;
        outcome.Waiting = FileChangeRecord::Read().Entries;
        return outcome;
    };
    if (libraryFile.isEmpty() || !QFileInfo(libraryFile).isFile())
        return fail(QStringLiteral("There is no library \"%1\".").arg(libraryFile));
    static std::atomic<int> connections{0};
    TSqlConnection db(QStringLiteral("FollowRecord%1").arg(++connections));
    if (!db.Open(libraryFile, TSqlConnection::TContent::Tables, TSqlConnection::TUse::Write))
        return fail(db.LastError(), db.LastErrorCode());
    if (!db.Exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, busyTimeoutMs))))
        return fail(db.LastError(), db.LastErrorCode());
    const std::optional<QString> version = ReadVersionTable(db);
    if (!version)
        return fail(db.LastError(), db.LastErrorCode());
    if (*version != TUpgradeDataModule::CurrentVersion ||
        !db.TableExists(QStringLiteral("tblFollowedChanges")))
        return fail(QStringLiteral("The library \"%1\" is at version \"%2\"; the changes wait for a program "
                                   "that can bring it up to date.")
                        .arg(QDir::toNativeSeparators(libraryFile), *version));
    outcome = FollowRecord(db);
    if (outcome.Waits() || !extra)
        return outcome;
    // Then the changes that are not in the record, in their order.
    while (!notRecorded->isEmpty()) {
        const FileOps::TFileChange change = notRecorded->constFirst();
        QString error;
        int code = 0;
        if (FollowChange(db, change, error, code)) {
            ++outcome.Count;
        } else if (mustWait(code)) {
            outcome.Result = IsLibraryBusy(code) ? TRecordFollowed::KeptOut : TRecordFollowed::Failed;
            outcome.Reason = error;
            outcome.Code = code;
            return outcome;
        } else {
            outcome.NotFollowed.append({change, error});
        }
        notRecorded->removeFirst();
        if (outcome.Result == TRecordFollowed::Nothing)
            outcome.Result = TRecordFollowed::Followed;
    }
    return outcome;
}

QString UsersLibraryFile()
{
    RegistryKey settings(RegistryHive::CurrentUser, true);
    if (!settings.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths")))
        return QString();
    return settings.readString(QStringLiteral("Recent Database"));
}

} // namespace LibraryRowsFollow
