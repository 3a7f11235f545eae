/*
 * Keeps a volume's folder rows in tblVolumePaths. Replace deletes the rows and calls Add; Add
 * calls Read to learn what is stored and inserts what is absent. Each statement goes through one
 * helper that turns a failed run into EDatabaseError.
 */
#include "VolumePaths.h"

#include "DatabaseError.h"
#include "ManagementDataModule.h"
#include "SqlConnection.h"

#include <QSqlQuery>

namespace {

void run(TSqlConnection &db, QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!db.Run(query, sql, values))
        throw EDatabaseError(db.LastError());
}

} // namespace

void VolumePaths::Read(TSqlConnection &db, int volumeId, QStringList &list)
{
    QSqlQuery q = db.NewQuery();
    run(db, q, QStringLiteral("SELECT path FROM tblVolumePaths WHERE alias_id = ? ORDER BY vp_id"),
        {volumeId});
    while (q.next()) {
        const QString path = q.value(0).toString();
        if (!list.contains(path))
            list << path;
    }
}

void VolumePaths::Add(TSqlConnection &db, int volumeId, const QStringList &folders)
{
    QStringList stored;
    Read(db, volumeId, stored);
    QSqlQuery insert = db.NewQuery();
    for (const QString &folder : folders) {
        // Brought to the stored form before the comparison, since the rows read back have that
        // form.
        const QString path = TManagementDataModule::StoredFolder(folder);
        if (stored.contains(path))
            continue;
        run(db, insert, QStringLiteral("INSERT INTO tblVolumePaths (alias_id, path) VALUES (?, ?)"),
            {volumeId, path});
        // Noted at once, so a folder given twice in one call is inserted once.
        stored << path;
    }
}

void VolumePaths::Replace(TSqlConnection &db, int volumeId, const QStringList &folders)
{
    // Delete and inserts share this scope; an exception from either skips Commit.
    TSqlAtomic atomic(db);
    if (!atomic.Started())
        throw EDatabaseError(db.LastError());
    QSqlQuery clear = db.NewQuery();
    run(db, clear, QStringLiteral("DELETE FROM tblVolumePaths WHERE alias_id = ?"), {volumeId});
    Add(db, volumeId, folders);
    if (!atomic.Commit())
        throw EDatabaseError(db.LastError());
}
