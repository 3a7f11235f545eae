#include "DatabaseFiles.h"

#include "SqlConnection.h"
#include "UpgradeDataModuleUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DatabaseFiles {

const QString Extension = QStringLiteral(".zdf");

namespace {

constexpr QFile::Permissions kOwnerCopy =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

bool isFree(const QDir &folder, const QString &fileName)
{
    // A dangling link is not free either: the copy would follow it.
    const QFileInfo info(folder.filePath(fileName));
    return !info.exists() && !info.isSymLink();
}

enum class TCopyResult { Done, NotADatabase, Failed };

// A consistent copy of an SQLite file, with the transactions its write-ahead journal
// still holds: a plain file copy would leave them behind. The source is opened
// read-only, so the user's file keeps its journal mode, and one this user may not
// write gets no journal file beside it.
TCopyResult copyDatabase(const QString &source, const QString &target)
{
    static int serial = 0;
    TSqlConnection db(QStringLiteral("DatabaseFilesImport%1").arg(++serial));
    if (!db.Open(source, TSqlConnection::TContent::Any, TSqlConnection::TUse::ReadOnly))
        return TCopyResult::NotADatabase;
    return db.Exec(QStringLiteral("VACUUM INTO ?"), {target}) ? TCopyResult::Done : TCopyResult::Failed;
}

} // namespace

QStringList List(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    if (!dir.exists())
        return names;
    const QFileInfoList entries = dir.entryInfoList(
        {QStringLiteral("*") + Extension}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        if (entry.fileName().endsWith(Extension, Qt::CaseSensitive))
            names << entry.fileName();
    return names;
}

bool IsValidName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString FileNameFor(const QString &name)
{
    return name.endsWith(Extension, Qt::CaseSensitive) ? name : name + Extension;
}

bool IsLibraryDatabase(const QString &file)
{
    return CheckLibraryFile(file).Verdict == TLibraryCheck::Whole;
}

TResult CreateFromTemplate(const QString &folder, const QString &name, const QString &templateFile,
                           QString *created)
{
    if (!IsValidName(name))
        return TResult::InvalidName;
    const QDir dir(folder);
    const QString fileName = FileNameFor(name);
    if (!isFree(dir, fileName))
        return TResult::Exists;
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return TResult::CopyFailed;
    const QString target = dir.filePath(fileName);
    if (!QFile::copy(templateFile, target))
        return TResult::CopyFailed;
    // The template may lie in a read-only installed folder; the copy is the user's.
    QFile::setPermissions(target, kOwnerCopy);
    if (created)
        *created = fileName;
    return TResult::Done;
}

TResult Import(const QString &folder, const QString &source, QString *imported)
{
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return TResult::CopyFailed;
    const QString base = QFileInfo(source).fileName().endsWith(Extension, Qt::CaseSensitive)
                             ? QFileInfo(source).fileName().chopped(Extension.size())
                             : QFileInfo(source).fileName();
    QString fileName = FileNameFor(base);
    for (int n = 2; !isFree(dir, fileName); ++n)
        fileName = base + QStringLiteral(" (%1)").arg(n) + Extension;

    const QString target = dir.filePath(fileName);
    switch (copyDatabase(source, target)) {
    case TCopyResult::Done:
        break;
    case TCopyResult::NotADatabase:
        Delete(target);
        return TResult::NotALibrary;
    case TCopyResult::Failed:
        Delete(target);
        return TResult::CopyFailed;
    }
    QFile::setPermissions(target, kOwnerCopy);
    if (!IsLibraryDatabase(target)) {
        Delete(target);
        return TResult::NotALibrary;
    }
    if (imported)
        *imported = fileName;
    return TResult::Done;
}

bool Delete(const QString &file)
{
    if (!QFile::remove(file))
        return false;
    // A journal left behind would be replayed into a later database of the same name.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    return true;
}

} // namespace DatabaseFiles
