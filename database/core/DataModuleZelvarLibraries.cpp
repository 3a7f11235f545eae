// Libraries, volumes and their folders, and the counts of the welcome page.
#include "DataModuleZelvar.h"
#include "VolumePaths.h"

#include <QSqlQuery>

namespace {

// A name as stored: an empty one is '', never NULL.
QVariant textValue(const QString &text)
{
    // Qt binds a null QString as SQL NULL, and a comparison with NULL matches no row. With '' in
    // its place, a lookup for an unnamed row still finds it.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

void appendFirstColumn(QSqlQuery &q, QStringList &list)
{
    // A fresh query stands before its first row, so next() has to come before value(). What the
    // list held already stays in front of the new names.
    while (q.next())
        list << q.value(0).toString();
}

} // namespace

// ---------------------------------------------------------------- libraries

void TZelvarDataModule::GetLibraryName(int libraryId, QString &name)
{
    // An id without a row gives an empty name, the same answer as for a library whose stored name
    // is empty.
    name =
        scalar(QStringLiteral("SELECT DisplayName FROM tblCollections WHERE collection_id = ?"), {libraryId})
            .toString();
}

// Appends to names without clearing it, unlike GetLibraryNamesOfType; a caller that wants just
// these names passes an empty list.
void TZelvarDataModule::GetLibraryNames(QStringList &names)
{
    QSqlQuery q = run(QStringLiteral("SELECT DisplayName FROM tblCollections ORDER BY collection_id"));
    appendFirstColumn(q, names);
}

void TZelvarDataModule::GetLibraryNamesOfType(int libraryType, QStringList &names)
{
    names.clear();
    QSqlQuery q = run(QStringLiteral("SELECT DisplayName FROM tblCollections WHERE CollectionType = ? "
                                     "ORDER BY collection_id"),
                      {libraryType});
    appendFirstColumn(q, names);
}

// When several libraries share the name, the lowest id wins. No match gives 0, because an empty
// result converts to 0.
int TZelvarDataModule::GetLibraryId(const QString &name)
{
    return scalar(QStringLiteral("SELECT collection_id FROM tblCollections WHERE DisplayName = ? "
                                 "ORDER BY collection_id"),
                  {textValue(name)})
        .toInt();
}

// Same lookup as GetLibraryId, narrowed to rows with CollectionType 0. A name held just by
// libraries of other types therefore gives 0 here although GetLibraryId finds it.
int TZelvarDataModule::GetDefaultLibraryId(const QString &name)
{
    return scalar(QStringLiteral("SELECT collection_id FROM tblCollections WHERE DisplayName = ? "
                                 "AND CollectionType = 0 ORDER BY collection_id"),
                  {textValue(name)})
        .toInt();
}

bool TZelvarDataModule::DeleteLibrary(int libraryId)
{
    // Its volumes, their folders and their file rows go with it (cascades).
    run(QStringLiteral("DELETE FROM tblCollections WHERE collection_id = ?"), {libraryId});
    // Picked up later by TakeLibraryChangedFlag. It is set even when the id matched no row, and
    // the result does not tell the two cases apart.
    m_libraryChanged = true;
    return true;
}

// A file row names its volume and the volume row names its library, so the count has to go through
// tblAliases. Files whose alias_id has no volume row are left out.
int TZelvarDataModule::CountLibraryFiles(int libraryId)
{
    return scalar(QStringLiteral(
                      "SELECT count(tblDetail.id) FROM tblDetail INNER JOIN tblAliases "
                      "ON tblDetail.alias_id = tblAliases.alias_id WHERE tblAliases.collection_id = ?"),
                  {libraryId})
        .toInt();
}

// Inserts nothing itself: it takes the name the dialog hands back and looks up the row that goes
// with it. The result is -1 when no dialog is set or the name comes back empty, and 0 when the
// name is not found at all.
int TZelvarDataModule::CreateLibraryWithDialog()
{
    const QString name = m_services.NewLibraryDialog ? m_services.NewLibraryDialog() : QString();
    if (name.isEmpty())
        return -1;
    m_libraryChanged = true;
    // The newest row of exactly that name: a dialog may tell names apart by letter case.
    const QVariant exact = scalar(QStringLiteral("SELECT collection_id FROM tblCollections WHERE DisplayName = ? "
                                                 "COLLATE BINARY ORDER BY collection_id DESC"),
                                  {textValue(name)});
    // With "Jazz" as 3 and "jazz" as 7, the name "Jazz" gives 3, since the binary comparison
    // passes over 7. If no row matches letter for letter, GetLibraryId answers by the column's own
    // comparison and takes the lowest id.
    return exact.isValid() ? exact.toInt() : GetLibraryId(name);
}

// Reading the flag also clears it: after one deletion the first call gives true and the next gives
// false. Two callers polling it would take the change away from each other.
bool TZelvarDataModule::TakeLibraryChangedFlag()
{
    const bool changed = m_libraryChanged;
    m_libraryChanged = false;
    return changed;
}

// ---------------------------------------------------------------- volumes

void TZelvarDataModule::GetVolumeName(int volumeId, QString &name)
{
    name = scalar(QStringLiteral("SELECT DisplayName FROM tblAliases WHERE alias_id = ?"), {volumeId})
               .toString();
}

// Both ids have to fit together: a volume that belongs to another library gives an empty name,
// where GetVolumeName would still find it.
void TZelvarDataModule::GetVolumeNameOfLibrary(int libraryId, int volumeId, QString &name)
{
    name = scalar(QStringLiteral("SELECT tblAliases.DisplayName FROM tblCollections INNER JOIN tblAliases "
                                 "ON tblCollections.collection_id = tblAliases.collection_id "
                                 "WHERE tblCollections.collection_id = ? AND tblAliases.alias_id = ?"),
                  {libraryId, volumeId})
               .toString();
}

// With clearFirst false the names are added behind those already there, so the volumes of several
// libraries can be collected in one list by repeated calls.
void TZelvarDataModule::GetVolumeNames(int libraryId, QStringList &names, bool clearFirst)
{
    if (clearFirst)
        names.clear();
    QSqlQuery q =
        run(QStringLiteral("SELECT DisplayName FROM tblAliases WHERE collection_id = ? ORDER BY alias_id"),
            {libraryId});
    appendFirstColumn(q, names);
}

// The name is looked up within one library, so equal names in different libraries do not disturb
// each other. Within the library the lowest id wins, and 0 means no match.
int TZelvarDataModule::GetVolumeId(int libraryId, const QString &name)
{
    return scalar(
               QStringLiteral("SELECT alias_id FROM tblAliases WHERE collection_id = ? AND DisplayName = ? "
                              "ORDER BY alias_id"),
               {libraryId, textValue(name)})
        .toInt();
}

// A missing volume throws here instead of giving 0, because 0 could also be a stored icon index.
int TZelvarDataModule::GetVolumeIcon(int volumeId)
{
    QSqlQuery q = run(QStringLiteral("SELECT IconIndex FROM tblAliases WHERE alias_id = ?"), {volumeId});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("There is no volume %1.").arg(volumeId));
    return q.value(0).toInt();
}

void TZelvarDataModule::AddVolume(int libraryId, const QString &name, int iconIndex)
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    // Both are stored as packed decimal numbers: 9 March 2024 becomes 20240309, 14:05:07 becomes
    // 140507, and 00:05:07 becomes 507 without leading zeros.
    const QDateTime at = now();
    const QDate date = at.date();
    const QTime time = at.time();
    run(QStringLiteral(
            "INSERT INTO tblAliases (collection_id, DisplayName, IconIndex, CreateDate, CreateTime) "
            "VALUES (?, ?, ?, ?, ?)"),
        {libraryId, textValue(name), iconIndex, date.year() * 10000 + date.month() * 100 + date.day(),
         time.hour() * 10000 + time.minute() * 100 + time.second()});
}

bool TZelvarDataModule::DeleteVolume(int volumeId)
{
    // Its folders and its file rows go with it (cascades).
    run(QStringLiteral("DELETE FROM tblAliases WHERE alias_id = ?"), {volumeId});
    m_libraryChanged = true;
    return true;
}

// An id that belongs to no volume also counts as empty, since the query looks at the file rows
// alone.
bool TZelvarDataModule::IsVolumeEmpty(int volumeId)
{
    return scalar(QStringLiteral("SELECT count(id) FROM tblDetail WHERE alias_id = ?"), {volumeId}).toInt() ==
           0;
}

// Works like CreateLibraryWithDialog: -1 without a dialog or a name, otherwise the id found by
// name in this library. If the library holds that name twice, GetVolumeId returns the older, lower
// id.
int TZelvarDataModule::CreateVolumeWithDialog(int libraryId)
{
    const QString name = m_services.NewVolumeDialog ? m_services.NewVolumeDialog(libraryId) : QString();
    if (name.isEmpty())
        return -1;
    m_libraryChanged = true;
    return GetVolumeId(libraryId, name);
}

void TZelvarDataModule::GetVolumePaths(int volumeId, QStringList &folders)
{
    VolumePaths::Read(m_connection, volumeId, folders);
}

void TZelvarDataModule::AddVolumePath(int volumeId, const QString &folder)
{
    // The single folder is wrapped in a list because Add takes several at once.
    VolumePaths::Add(m_connection, volumeId, {folder});
}

void TZelvarDataModule::ClearVolumePaths(int volumeId, const QStringList &folders)
{
    // The folders given are passed on to Replace as the volume's new list.
    VolumePaths::Replace(m_connection, volumeId, folders);
}

// ---------------------------------------------------------------- counts

int TZelvarDataModule::countRows(const QString &sql)
{
    // The statement is pasted in as text, so it must be one complete SELECT without a closing
    // semicolon or placeholders, and must not be built from user input. Counting the rows of a
    // DISTINCT also counts NULL as one value, which count(DISTINCT column) would leave out.
    return scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(sql)).toInt();
}

int TZelvarDataModule::CountAlbums()
{
    return countRows(QStringLiteral("SELECT DISTINCT album FROM tblDetail"));
}

int TZelvarDataModule::CountArtists()
{
    return countRows(QStringLiteral("SELECT DISTINCT artist FROM tblDetail"));
}

int TZelvarDataModule::CountGenres()
{
    return countRows(QStringLiteral("SELECT DISTINCT genre FROM tblDetail"));
}

int TZelvarDataModule::CountTitles()
{
    return countRows(QStringLiteral("SELECT DISTINCT title FROM tblDetail"));
}

int TZelvarDataModule::CountFilesWithSubtracks()
{
    // A file has one row in tblDetail_mix for each entry, so DISTINCT is needed: a file with five
    // rows there counts once.
    return countRows(QStringLiteral("SELECT DISTINCT detail_id FROM tblDetail_mix"));
}

int TZelvarDataModule::CountLibraries()
{
    return scalar(QStringLiteral("SELECT count(collection_id) FROM tblCollections")).toInt();
}

int TZelvarDataModule::CountVolumes()
{
    return scalar(QStringLiteral("SELECT count(alias_id) FROM tblAliases")).toInt();
}

int TZelvarDataModule::GetFileCount()
{
    return scalar(QStringLiteral("SELECT count(id) FROM tblDetail")).toInt();
}

int TZelvarDataModule::GetNewestRecordingYear()
{
    // max() and min() pass over NULL years. With no year stored at all they give NULL, which
    // arrives here as 0.
    return scalar(QStringLiteral("SELECT max(recyear) FROM tblDetail")).toInt();
}

int TZelvarDataModule::GetOldestRecordingYear()
{
    return scalar(QStringLiteral("SELECT min(recyear) FROM tblDetail")).toInt();
}
