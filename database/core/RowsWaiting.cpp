/*
 * Keeps a JSON file whose top-level keys are library file names, each holding a "rows" and an
 * "albums" array of entries with a file name and a row id. Keep looks up the ids while the library
 * is open; Take and Waiting turn them back into the names the rows have by then. Changes read the
 * whole file, alter one library's part and write everything back, so the other libraries' entries
 * are carried along.
 */
#include "RowsWaiting.h"

#include "ManagementDataModule.h"
#include "SqlConnection.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RowsWaiting {

namespace {

const QString kRows = QStringLiteral("rows");
const QString kAlbums = QStringLiteral("albums");

// A file that does not exist is the normal case of nothing waiting and is not logged. One that
// cannot be opened or holds no JSON object is logged and also gives an empty object.
QJsonObject readAll()
{
    QFile file(FileName());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Log(QStringLiteral("%1 cannot be read: %2").arg(FileName(), file.errorString()), LogLevel::Error);
        return {};
    }
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    if (!document.isObject())
        Log(QStringLiteral("%1 cannot be read: %2").arg(FileName(), parsed.errorString()), LogLevel::Error);
    return document.object();
}

bool writeAll(const QJsonObject &all, QString *error)
{
    const QString name = FileName();
    if (!AppFolders::ensureFolder(QFileInfo(name).absolutePath())) {
        if (error)
            *error = QStringLiteral("the folder %1 could not be made").arg(QFileInfo(name).absolutePath());
        return false;
    }
    CheckedSaveFile file(name);
    const QByteArray bytes = QJsonDocument(all).toJson();
    // A short write counts as a failure. The permissions are set before the commit, so when they
    // cannot be set the new contents are not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

// Gives -1 both when the query fails and when the library has no such row; fileNow then goes by
// the name alone.
qint64 rowIdOf(TSqlConnection &db, const QString &file)
{
    QString folder;
    QString name;
    TManagementDataModule::SplitFileName(file, folder, name);
    bool ok = false;
    const QVariant id =
        db.Scalar(QStringLiteral("SELECT id FROM tblDetail WHERE path = ? AND filename = ?"), {folder, name}, &ok);
    return ok && id.isValid() ? id.toLongLong() : -1;
}

// Where the row of the entry says its file is now; empty when it has no row.
QString fileNow(TSqlConnection &db, const QJsonObject &entry)
{
    // An entry without an id, or with -1, keeps its stored name. An id that finds no row gives an
    // empty name, which waitingIn leaves out.
    const qint64 id = entry.value(QStringLiteral("id")).toInteger(-1);
    if (id < 0)
        return entry.value(QStringLiteral("file")).toString();
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, QStringLiteral("SELECT path, filename FROM tblDetail WHERE id = ?"), {id}) || !query.next())
        return QString();
    return query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
}

// Appends without looking for duplicates; waitingIn drops them when the entries are read.
QJsonArray entriesOf(TSqlConnection &db, QJsonArray entries, const QStringList &files)
{
    for (const QString &file : files)
        entries.append(QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("id"), rowIdOf(db, file)}});
    return entries;
}

// The files kept for one library, each where its row says it is now.
TWaiting waitingIn(TSqlConnection &db, const QJsonObject &library)
{
    // Two entries can lead to the same file, after a second Keep or a move, so a name is listed
    // once, at its first place.
    const auto files = [&db, &library](const QString &key) {
        QStringList names;
        for (const QJsonValue &entry : library.value(key).toArray()) {
            const QString file = fileNow(db, entry.toObject());
            if (!file.isEmpty() && !names.contains(file))
                names << file;
        }
        return names;
    };
    TWaiting waiting;
    waiting.Rows = files(kRows);
    waiting.Albums = files(kAlbums);
    return waiting;
}

} // namespace

QString FileName()
{
    return QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absolutePath() +
           QStringLiteral("/rows-waiting.json");
}

bool Keep(TSqlConnection &db, const TWaiting &waiting, QString *error)
{
    if (waiting.IsEmpty())
        return true;
    QJsonObject all = readAll();
    // A library not yet in the file gives an empty object here, so its first Keep needs no case of
    // its own.
    QJsonObject library = all.value(db.FileName()).toObject();
    library.insert(kRows, entriesOf(db, library.value(kRows).toArray(), waiting.Rows));
    library.insert(kAlbums, entriesOf(db, library.value(kAlbums).toArray(), waiting.Albums));
    all.insert(db.FileName(), library);
    return writeAll(all, error);
}

TWaiting Take(TSqlConnection &db)
{
    QJsonObject all = readAll();
    if (!all.contains(db.FileName()))
        return {};
    // take removes the library's part from all and hands it over, so what is written next no
    // longer holds it.
    const TWaiting waiting = waitingIn(db, all.take(db.FileName()).toObject());
    // When the write fails the files are still returned, and since they also stay in the file, a
    // later Take gives them again.
    QString error;
    if (!writeAll(all, &error))
        Log(QStringLiteral("What waited for the library is still kept: ") + error, LogLevel::Error);
    return waiting;
}

TWaiting Waiting(TSqlConnection &db)
{
    return waitingIn(db, readAll().value(db.FileName()).toObject());
}

} // namespace RowsWaiting
