#include "LibraryRowsFollow.h"

#include "ManagementDataModule.h"
#include "SqlCondition.h"
#include "SqlConnection.h"

#include "foundation/core/PathHelpers.h"
#include "platform/LoggerUnit.h"

#include <QSet>
#include <QSqlQuery>

#include <exception>

namespace LibraryRowsFollow {

QStringList FollowMovedFiles(TSqlConnection &db, const QList<TMovedFile> &moved)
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
        const bool stored = one.Started() &&
                            db.Exec(QStringLiteral("UPDATE tblDetail SET path = ?, filename = ? "
                                                   "WHERE path = ? AND filename = ?"),
                                    {newFolder, newName, oldFolder, oldName}) &&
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

int FollowMovedFolder(TSqlConnection &db, const QString &from, const QString &to, QString &error)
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
    int rows = 0;
    TSqlAtomic atomic(db);
    if (!atomic.Started() || !rewrite(QStringLiteral("tblDetail"), QStringLiteral("path"), &rows) ||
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
    for (const int pictureId : std::as_const(counted)) {
        if (albums) {
            try {
                albums->UpdateAlbumTotals(pictureId);
            } catch (const std::exception &) {
                return failed();
            }
        }
        // The album keeps its picture and name; it just has no files now.
        if (!db.Exec(QStringLiteral("UPDATE tblPictures SET NumFiles = 0, TotalSize = 0, TotalLength = 0 "
                                    "WHERE Pic_ID = ? AND NOT EXISTS "
                                    "(SELECT 1 FROM tblDetail WHERE PictureID = ?)"),
                     {pictureId, pictureId}))
            return failed();
    }
    if (!command.Commit())
        return failed();
    return {};
}

} // namespace LibraryRowsFollow
