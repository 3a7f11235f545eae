// File rows: deleting, moving and the column updates of files that are not reachable.
#include "AlbumSql.h"
#include "DataModuleZelvar.h"
#include "ManagementDataModule.h"

#include "foundation/core/ToolFileList.h"
#include "platform/LoggerUnit.h"

#include <QFileInfo>

#include <algorithm>

// Deletes, relocates and edits rows of tblDetail, and reports database errors in two ways: some
// methods log the error and return false, others throw EDatabaseError. Changes to a list of ids
// run through one shared helper that puts them in a single transaction, so they succeed or fail as
// a whole. The column setters share another helper, which writes just the rows of files not found
// on disk. Rows are addressed either by id or by folder and file name, and full names are split by
// TManagementDataModule before they are compared or stored.
bool TZelvarDataModule::journalFailure(const QString &what)
{
    // LastError belongs to the most recent failure, so this must be called before the connection
    // is used again. In updateIds the text is read before the transaction scope ends and rolls
    // back.
    Log(what + QStringLiteral(": ") + m_connection.LastError(), LogLevel::Error);
    return false;
}

// The statement is completed with a bracketed list of marks, so sqlBefore must end with "IN ". The
// leading values are bound first and so must belong to the placeholders in front of that list: for
// ids 4 and 7, SetPathOfIds binds the folder, then 4, then 7.
bool TZelvarDataModule::updateIds(const QString &what, const QString &sqlBefore, const QVariantList &leading,
                                  const QList<qint64> &ids)
{
    // An empty list is a success and opens no transaction.
    if (ids.isEmpty())
        return true;
    TSqlAtomic atomic(m_connection);
    if (!atomic.Started())
        return journalFailure(what);
    QSqlQuery query = m_connection.NewQuery();
    for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(ids)) {
        if (!m_connection.Run(query, sqlBefore + QLatin1Char('(') + slice.Marks + QLatin1Char(')'),
                              leading + slice.Values))
            return journalFailure(what); // the scope undoes the slices before
    }
    // Until this succeeds nothing is kept, so a failed commit is reported like a failed slice.
    if (!atomic.Commit())
        return journalFailure(what);
    return true;
}

// An id without a row is not an error: the statement runs, deletes nothing, and the result is
// true.
bool TZelvarDataModule::DeleteFileRecord(qint64 id)
{
    if (!m_connection.Exec(QStringLiteral("DELETE FROM tblDetail WHERE id = ?"), {id}))
        return journalFailure(QStringLiteral("DeleteFileRecord"));
    return true;
}

bool TZelvarDataModule::DeleteFileRecords(const QList<qint64> &ids)
{
    return updateIds(QStringLiteral("DeleteFileRecords"),
                     QStringLiteral("DELETE FROM tblDetail WHERE id IN "), {}, ids);
}

// Moves all the rows to one folder and leaves their file names alone. The folder is brought into
// its stored form first, so that later lookups by path can match it.
bool TZelvarDataModule::SetPathOfIds(const QList<qint64> &ids, const QString &folder)
{
    return updateIds(QStringLiteral("SetPathOfIds"),
                     QStringLiteral("UPDATE tblDetail SET path = ? WHERE id IN "),
                     {TManagementDataModule::StoredFolder(folder)}, ids);
}

// Folder and name come from one split and are written in one statement, so a row cannot end up
// with the new folder and the old name.
bool TZelvarDataModule::SetFileLocation(qint64 id, const QString &fileName)
{
    QString folder;
    QString name;
    TManagementDataModule::SplitFileName(fileName, folder, name);
    if (!m_connection.Exec(QStringLiteral("UPDATE tblDetail SET path = ?, filename = ? WHERE id = ?"),
                           {folder, name, id}))
        return journalFailure(QStringLiteral("SetFileLocation"));
    return true;
}

void TZelvarDataModule::SetFileVolume(qint64 fileId, int volumeId)
{
    run(QStringLiteral("UPDATE tblDetail SET alias_id = ? WHERE id = ?"), {volumeId, fileId});
}

void TZelvarDataModule::MoveFileRecords(const TToolFileList &list)
{
    // Each row on its own: the files are moved on disk already, so every row set
    // right before a failure stays right.
    QSqlQuery update = m_connection.NewQuery();
    for (int i = 0; i < list.Count(); ++i) {
        const TFileListItemEx &item = list.Item(i);
        // Items that were not processed keep their row, and without an old name there is nothing
        // to find the row by.
        if (!item.Processed || item.OldFileName.isEmpty())
            continue;
        QString oldFolder;
        QString oldName;
        QString newFolder;
        QString newName;
        TManagementDataModule::SplitFileName(item.OldFileName, oldFolder, oldName);
        TManagementDataModule::SplitFileName(item.FileName, newFolder, newName);
        // The row is found by its old folder and name, as the list carries no ids here. For
        // /a/x.mp3 moved to /b/y.mp3, the row with /a and x.mp3 gets /b and y.mp3. A file the
        // library does not know matches no row and is passed over silently. An error ends the
        // loop, leaving the later items as they were.
        if (!m_connection.Run(update,
                              QStringLiteral("UPDATE tblDetail SET path = ?, filename = ? "
                                             "WHERE path = ? AND filename = ?"),
                              {newFolder, newName, oldFolder, oldName}))
            throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
    }
}

// Takes just the folder from newName; the filename column keeps its value even when the two names
// differ.
void TZelvarDataModule::SetPathOfFile(const QString &oldName, const QString &newName)
{
    QString oldFolder;
    QString oldFile;
    QString newFolder;
    QString newFile;
    TManagementDataModule::SplitFileName(oldName, oldFolder, oldFile);
    TManagementDataModule::SplitFileName(newName, newFolder, newFile);
    run(QStringLiteral("UPDATE tblDetail SET path = ? WHERE path = ? AND filename = ?"),
        {newFolder, oldFolder, oldFile});
}

int TZelvarDataModule::GetFilePictureId(qint64 fileId)
{
    const QVariant id = scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE id = ?"), {fileId});
    // Both a missing row and a NULL picture give -1, while a stored 0 is returned as 0.
    return id.isNull() ? -1 : id.toInt();
}

void TZelvarDataModule::setOfMissingFiles(const QStringList &files, TDetailField field, const QVariant &value)
{
    TDetailRow row;
    row.Set(field, value);
    const QVariant stored = row.Stored(field); // '' for an empty text
    // A column name cannot be bound as a value, so it is put into the text from the DetailColumns
    // table. The value, folder and name stay placeholders.
    const QString sql = QStringLiteral("UPDATE tblDetail SET %1 = ? WHERE path = ? AND filename = ?")
                            .arg(QLatin1String(DetailColumns::Of(field).Name));
    // The disk is asked before the transaction opens, so a slow drive does not hold up other
    // writers. Files on a drive that is not mounted count as missing too, and files that exist are
    // left out.
    QStringList missing;
    for (const QString &file : files)
        if (!QFileInfo::exists(file))
            missing << file;
    // Nothing to write: no transaction either, which would wait for another program's write.
    if (missing.isEmpty())
        return;
    TSqlAtomic atomic(m_connection);
    if (!atomic.Started())
        throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
    QSqlQuery update = m_connection.NewQuery();
    for (const QString &file : std::as_const(missing)) {
        QString folder;
        QString name;
        TManagementDataModule::SplitFileName(file, folder, name);
        // Throwing leaves the scope without a commit, so the files updated before this one are
        // undone as well.
        if (!m_connection.Run(update, sql, {stored, folder, name}))
            throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
    }
    if (!atomic.Commit())
        throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
}

void TZelvarDataModule::SetRatingOfFiles(const QStringList &files, int rating)
{
    setOfMissingFiles(files, TDetailField::Rating, rating);
}

void TZelvarDataModule::SetReleaseTypeOfFiles(const QStringList &files, quint8 releaseType)
{
    // Widened to int so that the variant holds a number and not a character type.
    setOfMissingFiles(files, TDetailField::ReleaseType, int(releaseType));
}

void TZelvarDataModule::SetQualityOfFiles(const QStringList &files, quint8 quality)
{
    setOfMissingFiles(files, TDetailField::Quality, int(quality));
}

void TZelvarDataModule::SetArtistOfFiles(const QStringList &files, const QString &artist)
{
    // An empty artist is not skipped: it clears the column to ''.
    setOfMissingFiles(files, TDetailField::Artist, artist);
}

void TZelvarDataModule::SetGenreOfFiles(const QStringList &files, const QString &genre)
{
    setOfMissingFiles(files, TDetailField::Genre, genre);
}

void TZelvarDataModule::SetRecordingYearOfFiles(const QStringList &files, int year)
{
    setOfMissingFiles(files, TDetailField::RecYear, year);
}
