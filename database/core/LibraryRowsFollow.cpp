#include "LibraryRowsFollow.h"

#include "ManagementDataModule.h"
#include "SqlConnection.h"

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
        if (!db.Run(query,
                    QStringLiteral("SELECT DISTINCT PictureID FROM tblDetail WHERE path = ? AND filename = ? "
                                   "AND PictureID IS NOT NULL"),
                    {folder, name}))
            return failed();
        while (query.next())
            counted.insert(query.value(0).toInt());
        if (!db.Exec(QStringLiteral("DELETE FROM tblDetail WHERE path = ? AND filename = ?"), {folder, name}))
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
