/*
 * Runs the SQL behind the library and volume dialogs, one statement per operation, with its values
 * bound. Each operation goes through run, which turns a failed statement into an exception, and
 * the single-number reads reach it through scalarInt. Names pass through nameValue both when they
 * are stored and when they are compared, so that a null QString meets the '' in the table. No
 * transaction is opened here, so a caller that needs several operations to succeed together must
 * provide one.
 */
#include "LibraryDialogQueries.h"

#include "DatabaseError.h"
#include "SqlConnection.h"

#include <QSqlQuery>

namespace {

QSqlQuery run(TSqlConnection &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, sql, values))
        throw EDatabaseError(db.LastError());
    return query;
}

int scalarInt(TSqlConnection &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(db, sql, values);
    // No row and a NULL value both give 0, so a caller cannot tell them from a real 0.
    return query.next() ? query.value(0).toInt() : 0;
}

// An empty name is stored as '', never NULL.
QVariant nameValue(const QString &name)
{
    // Qt binds a null QString as SQL NULL, and "= NULL" matches no row, so without this a search
    // for an empty name would find nothing.
    return name.isNull() ? QVariant(QStringLiteral("")) : QVariant(name);
}

} // namespace

namespace LibraryDialogQueries {

QList<TLibraryEntry> Libraries(TSqlConnection &db)
{
    QList<TLibraryEntry> out;
    QSqlQuery q =
        run(db, QStringLiteral(
                    "SELECT DISTINCT DisplayName, collection_id FROM tblCollections ORDER BY collection_id"));
    // The select gives the name first and the id second, while the entry takes the id first.
    while (q.next())
        out.append({q.value(1).toInt(), q.value(0).toString()});
    return out;
}

QList<TVolumeEntry> Volumes(TSqlConnection &db, int libraryId)
{
    QList<TVolumeEntry> out;
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT DISTINCT DisplayName, alias_id, IconIndex FROM tblAliases "
                                     "WHERE collection_id = ? ORDER BY alias_id"),
                      {libraryId});
    while (q.next())
        out.append({q.value(1).toInt(), q.value(0).toString(), q.value(2).toInt()});
    return out;
}

bool LibraryExists(TSqlConnection &db, const QString &name, int libraryType)
{
    // The type is part of the match: the same name under another CollectionType does not count as
    // existing.
    return scalarInt(db,
                     QStringLiteral(
                         "SELECT count(*) FROM tblCollections WHERE DisplayName = ? AND CollectionType = ?"),
                     {nameValue(name), libraryType}) > 0;
}

int InsertLibrary(TSqlConnection &db, const QString &name, int libraryType)
{
    QSqlQuery q =
        run(db, QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES (?, ?)"),
            {nameValue(name), libraryType});
    return q.lastInsertId().toInt();
}

void RenameLibrary(TSqlConnection &db, int libraryId, const QString &name)
{
    // An id that matches no row changes nothing and raises no error.
    run(db, QStringLiteral("UPDATE tblCollections SET DisplayName = ? WHERE collection_id = ?"),
        {nameValue(name), libraryId});
}

int CountVolumes(TSqlConnection &db, int libraryId)
{
    return scalarInt(db, QStringLiteral("SELECT count(alias_id) FROM tblAliases WHERE collection_id = ?"),
                     {libraryId});
}

int CountRecords(TSqlConnection &db, int libraryId)
{
    // Volumes without files drop out of the inner join: three volumes with 3, 0 and 5 rows give 8.
    return scalarInt(
        db,
        QStringLiteral("SELECT count(tblDetail.id) FROM tblAliases INNER JOIN tblDetail "
                       "ON tblAliases.alias_id = tblDetail.alias_id WHERE tblAliases.collection_id = ?"),
        {libraryId});
}

TVolumeStatistics VolumeStatistics(TSqlConnection &db, int volumeId)
{
    // Counted apart from the volume's row, so a volume without files still has its dates.
    QSqlQuery q =
        run(db,
            QStringLiteral("SELECT (SELECT count(id) FROM tblDetail WHERE alias_id = a.alias_id), "
                           "CreateDate, CreateTime, sync_timestamp FROM tblAliases a WHERE alias_id = ?"),
            {volumeId});
    TVolumeStatistics s;
    if (q.next()) {
        s.Items = q.value(0).toInt();
        s.CreateDate = q.value(1).toInt();
        s.CreateTime = q.value(2).toInt();
        s.SyncTimestamp = q.value(3).toInt();
    }
    return s;
}

void UpdateVolume(TSqlConnection &db, int volumeId, const QString &name, int iconIndex)
{
    run(db, QStringLiteral("UPDATE tblAliases SET DisplayName = ?, IconIndex = ? WHERE alias_id = ?"),
        {nameValue(name), iconIndex, volumeId});
}

int NewestVolumeId(TSqlConnection &db, int libraryId, const QString &name)
{
    // max over no rows still returns one row, holding NULL, which scalarInt reads as 0. Of two
    // volumes with the same name and ids 4 and 9, the answer is 9.
    return scalarInt(
        db,
        QStringLiteral("SELECT max(alias_id) FROM tblAliases WHERE collection_id = ? AND DisplayName = ?"),
        {libraryId, nameValue(name)});
}

} // namespace LibraryDialogQueries
