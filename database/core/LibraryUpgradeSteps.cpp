// The bodies of the library database's version steps. Jet statements that SQLite
// lacks are done its way: a changed column type, nullability or default, and a
// dropped constraint, rebuild the table; BYTE and COUNTER columns are INTEGER.
#include "UpgradeDataModuleUnit.h"

#include "DetailColumns.h"
#include "Megabytes.h"
#include "SqlConnection.h"
#include "TableRebuild.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString kUntitledAlbum = QStringLiteral("[Untitled Album]");
const QString kUntitledArtist = QStringLiteral("[Untitled Artist]");
const QString kVariousArtists = QStringLiteral("Various Artists");
// Bound as an empty text; a null QString would bind NULL.
const QString kEmptyText = QStringLiteral("");

// tblPictures as each step leaves it.
const QString kPictures12 =
    QStringLiteral("Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                   "  Alias_ID INTEGER NOT NULL,\n"
                   "  Album TEXT(48) NOT NULL COLLATE NOCASE,\n"
                   "  OriginalLocation TEXT(255) NOT NULL,\n"
                   "  Picture BLOB,\n"
                   "  CONSTRAINT FK_tblPictures FOREIGN KEY (Alias_ID)\n"
                   "    REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE");

// Differs from the 1.2 layout in three places: OriginalLocation may be NULL, artist is part of the
// definition, and id_guid is new. The 38 characters are the length of a GUID with its hyphens and
// braces, as newGuid gives it.
const QString kPictures122 =
    QStringLiteral("Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                   "  Alias_ID INTEGER NOT NULL,\n"
                   "  Album TEXT(48) NOT NULL COLLATE NOCASE,\n"
                   "  OriginalLocation TEXT(255),\n"
                   "  Picture BLOB,\n"
                   "  artist TEXT(48) COLLATE NOCASE,\n"
                   "  id_guid TEXT(38) COLLATE NOCASE,\n"
                   "  CONSTRAINT FK_tblPictures FOREIGN KEY (Alias_ID)\n"
                   "    REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE");

// Album rows stop following their volume from here on.
const QString kPictures161 = QStringLiteral("Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                            "  Alias_ID INTEGER NOT NULL,\n"
                                            "  Album TEXT(160) COLLATE NOCASE,\n"
                                            "  OriginalLocation TEXT(255),\n"
                                            "  Picture BLOB,\n"
                                            "  artist TEXT(160) COLLATE NOCASE,\n"
                                            "  id_guid TEXT(40) COLLATE NOCASE,\n"
                                            "  NumFiles INTEGER,\n"
                                            "  TotalLength INTEGER,\n"
                                            "  TotalSize INTEGER");

// Only Alias_ID changes against the 1.6.1 layout: it may be NULL now and defaults to 0 instead of
// being required.
const QString kPictures17 = QStringLiteral("Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                           "  Alias_ID INTEGER DEFAULT 0,\n"
                                           "  Album TEXT(160) COLLATE NOCASE,\n"
                                           "  OriginalLocation TEXT(255),\n"
                                           "  Picture BLOB,\n"
                                           "  artist TEXT(160) COLLATE NOCASE,\n"
                                           "  id_guid TEXT(40) COLLATE NOCASE,\n"
                                           "  NumFiles INTEGER,\n"
                                           "  TotalLength INTEGER,\n"
                                           "  TotalSize INTEGER");

// A random GUID in upper case with braces, 38 characters long. Each album row needs a call of its
// own, so the value cannot be set for many rows by one bound UPDATE.
QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// "<album><id, three digits at least>.jpg" without the characters that no file
// name may hold.
QString pictureFileName(const QString &album, qint64 id)
{
    // The album is joined on rather than passed through arg, so a "%1" within a title stays plain
    // text. Id 7 gives "007" and id 1234 stays "1234", as the width is a minimum.
    QString name = album + QStringLiteral("%1.jpg").arg(id, 3, 10, QLatin1Char('0'));
    // Runs over the whole name, so a slash in a title cannot turn into a folder: "AC/DC: Live"
    // with id 7 becomes "AC_DC_ Live007.jpg".
    for (const QChar c :
         {QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char('?'),
          QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')})
        name.replace(c, QLatin1Char('_'));
    return name;
}

// Writes one picture as a new file of the folder; an existing file is never
// overwritten, so two albums whose names collide keep their own picture.
bool writePicture(const QString &folder, const QString &name, const QByteArray &data, QString &error)
{
    // absoluteFilePath gives an absolute name back unchanged, without the folder in front. The
    // test below therefore compares the folder of the resulting path with the wanted one and
    // refuses a name that leads elsewhere, as well as one holding a NUL character.
    const QString path = QDir(folder).absoluteFilePath(name);
    if (name.contains(QChar(0)) || QFileInfo(path).absolutePath() != QDir(folder).absolutePath()) {
        error = QStringLiteral("\"%1\" is no file name.").arg(name);
        return false;
    }
    QFile file(path);
    // NewOnly makes opening fail when the file exists. Album "X1" with id 234 and album "X" with
    // id 1234 both come to "X1234.jpg"; the second is refused here, before the remove below could
    // touch the first one's file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = file.errorString();
        return false;
    }
    // The flush is asked for explicitly because close ignores errors of its own flush, and a full
    // disk may show only when the buffer is written out. A file that did not get all its bytes is
    // removed, so the caller can take true to mean that the whole picture was handed to the
    // system.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        error = file.errorString();
        file.remove();
        return false;
    }
    return true;
}

} // namespace

// Runs one statement with values bound to its ? marks in order. On failure the connection's
// message is copied into error at once, before another statement can replace it; on success error
// keeps what it held.
bool TUpgradeDataModule::exec(const QString &sql, QString &error, const QVariantList &values)
{
    if (m_connection.Exec(sql, values))
        return true;
    error = m_connection.LastError();
    return false;
}

// Stops at the first statement that fails, with its message in error. It opens no transaction and
// undoes nothing itself, so the statements that ran before the failure are left to whatever
// transaction the caller holds.
bool TUpgradeDataModule::execAll(const QStringList &statements, QString &error)
{
    for (const QString &statement : statements) {
        if (!exec(statement, error))
            return false;
    }
    return true;
}

// The CREATE statements have no IF NOT EXISTS, so the step fails on a library that already has
// tblVersion, tblMix or tblDetail_mix. SQLite gives the rows already in tblDetail the default of
// an added column, so mixmaster reads 0 for them even before the UPDATE.
bool TUpgradeDataModule::upgradeTo12(QString &error)
{
    // Left-overs of versions before 1.2 may or may not be there.
    return execAll({QStringLiteral("DROP TABLE IF EXISTS tblPictures"),
                    QStringLiteral("DROP TABLE IF EXISTS tblAlbumPictures"),
                    QStringLiteral("CREATE TABLE tblVersion (version TEXT(8))"),
                    QStringLiteral("CREATE TABLE tblPictures (%1)").arg(kPictures12),
                    QStringLiteral("CREATE TABLE tblMix (\n"
                                   "  mix_id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                   "  artist TEXT(64) COLLATE NOCASE,\n"
                                   "  title TEXT(64) COLLATE NOCASE,\n"
                                   "  remix TEXT(64) COLLATE NOCASE,\n"
                                   "  featured_artist TEXT(64) COLLATE NOCASE,\n"
                                   "  subtitle TEXT(48) COLLATE NOCASE,\n"
                                   "  cd TEXT(5) COLLATE NOCASE,\n"
                                   "  rel_year INTEGER DEFAULT 0,\n"
                                   "  bpm TEXT(6) COLLATE NOCASE,\n"
                                   "  songlength INTEGER,\n"
                                   "  genre TEXT(64) COLLATE NOCASE,\n"
                                   "  mood TEXT(64) COLLATE NOCASE,\n"
                                   "  preference TEXT(64) COLLATE NOCASE,\n"
                                   "  situation TEXT(64) COLLATE NOCASE,\n"
                                   "  tempo TEXT(64) COLLATE NOCASE,\n"
                                   "  lyricist TEXT(64) COLLATE NOCASE,\n"
                                   "  composer TEXT(64) COLLATE NOCASE,\n"
                                   "  band_orch TEXT(64) COLLATE NOCASE,\n"
                                   "  conductor TEXT(64) COLLATE NOCASE,\n"
                                   "  track TEXT(5) COLLATE NOCASE)"),
                    QStringLiteral("CREATE TABLE tblDetail_mix (\n"
                                   "  detail_mix_id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                   "  detail_id INTEGER NOT NULL\n"
                                   "    REFERENCES tblDetail (id) ON UPDATE CASCADE ON DELETE CASCADE,\n"
                                   "  mix_id INTEGER NOT NULL\n"
                                   "    REFERENCES tblMix (mix_id) ON UPDATE CASCADE ON DELETE CASCADE)"),
                    QStringLiteral("ALTER TABLE tblDetail ADD COLUMN mixmaster INTEGER DEFAULT 0"),
                    QStringLiteral("UPDATE tblDetail SET mixmaster=0 WHERE mixmaster IS NULL")},
                   error);
}

// Fills exported with the ids of the rows that may be deleted afterwards: those whose picture was
// written and those that had none. A picture that cannot be written is logged and its id left out,
// without failing the step; false comes only from a failed query. The loop also runs when the
// folder could not be made, so rows without a picture are still listed and each picture that stays
// is logged.
bool TUpgradeDataModule::exportPictures(QList<qint64> &exported, QString &error)
{
    const QString folder = PictureExportFolder();
    const bool folderReady = AppFolders::ensureFolder(folder);
    if (!folderReady)
        Log(QStringLiteral("Could not create \"%1\"").arg(folder), LogLevel::Error);
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT Pic_ID, Album, Picture FROM tblPictures ORDER BY Pic_ID"))) {
        error = m_connection.LastError();
        return false;
    }
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        const QByteArray data = query.value(2).toByteArray();
        // A NULL or empty picture leaves nothing to save, so its row counts as exported and
        // upgradeTo12MR1 deletes it with the others.
        if (data.isEmpty()) {
            exported << id;
            continue;
        }
        // This first text is logged only when the folder is missing: the && then skips
        // writePicture, which otherwise replaces it with its own reason on failure.
        QString why = QStringLiteral("the folder is missing");
        if (folderReady && writePicture(folder, pictureFileName(query.value(1).toString(), id), data, why))
            exported << id;
        else
            Log(QStringLiteral("The picture of album row %1 stays in the database: %2").arg(id).arg(why),
                LogLevel::Error);
    }
    return true;
}

// The export comes before the deletion, and only ids that exportPictures reported are deleted.
// Turning the two round, or deleting all rows, would lose pictures that exist nowhere but in the
// database.
bool TUpgradeDataModule::upgradeTo12MR1(QString &error)
{
    // The version row gets a key; the table is empty afterwards and the step's
    // version becomes its one row.
    if (!execAll({QStringLiteral("DROP TABLE tblVersion"),
                  QStringLiteral(
                      "CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT(8))")},
                 error))
        return false;

    QList<qint64> exported;
    if (!exportPictures(exported, error))
        return false;
    const QString folder = QDir::toNativeSeparators(PictureExportFolder());
    // The single arg fills both %1 marks with the folder, since arg replaces every occurrence of
    // the lowest numbered mark. The message appears whether or not there was a picture to export.
    m_host.ShowInformation(
        QStringLiteral("Database maintenance has been made.\r\rAny previously attached pictures has\r"
                       "been exported to:\r\r%1\r\rand the contents of the attached pictures\r\r"
                       "has been cleared, due to problems that might\rhave occured in v1.2.\r\r"
                       "We are sorry for this, but you should be able\rto re-attach the pictures "
                       "again from the folder:\r\r%1")
            .arg(folder));
    // Only what now lies in the folder is removed; a picture that could not be
    // written stays with its album.
    for (const qint64 id : exported) {
        if (!exec(QStringLiteral("DELETE FROM tblPictures WHERE Pic_ID=?"), error, {id}))
            return false;
    }
    return exec(QStringLiteral("ALTER TABLE tblPictures ADD COLUMN artist TEXT(48) COLLATE NOCASE"), error);
}

// The rebuild must come first, because it brings the id_guid column that the loop below fills. The
// ids are collected into a list before any UPDATE, so no row is changed while a SELECT still walks
// over the same table.
bool TUpgradeDataModule::upgradeTo122(QString &error)
{
    // OriginalLocation becomes nullable in place, so every location stays as it was.
    if (!TableRebuild::Rebuild(m_connection, QStringLiteral("tblPictures"), kPictures122, error))
        return false;
    QList<qint64> ids;
    {
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(query, QStringLiteral("SELECT Pic_ID FROM tblPictures"))) {
            error = m_connection.LastError();
            return false;
        }
        while (query.next())
            ids << query.value(0).toLongLong();
    }
    for (const qint64 id : ids) {
        if (!exec(QStringLiteral("UPDATE tblPictures SET id_guid=? WHERE Pic_ID=?"), error, {newGuid(), id}))
            return false;
    }
    return true;
}

// NumFiles -1 marks an album whose files have not been counted. The column is added without a
// default, so all present rows hold NULL and receive the mark; recountUncountedAlbums in step
// 1.6.1 looks for exactly this value.
bool TUpgradeDataModule::upgradeTo13(QString &error)
{
    // The artist column is restated at 48 characters, which it already has.
    return execAll(
        {QStringLiteral("ALTER TABLE tblPictures ADD COLUMN NumFiles INTEGER"),
         QStringLiteral("ALTER TABLE tblPictures ADD COLUMN TotalLength INTEGER"),
         QStringLiteral("ALTER TABLE tblPictures ADD COLUMN TotalSize INTEGER"),
         QStringLiteral("UPDATE tblPictures SET NumFiles=-1 WHERE NumFiles IS NULL"),
         QStringLiteral("CREATE TABLE tblVolumePaths (\n"
                        "  vp_id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                        "  alias_id INTEGER NOT NULL\n"
                        "    REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE,\n"
                        "  path TEXT(255))")},
        error);
}

bool TUpgradeDataModule::upgradeTo16(QString &error)
{
    return exec(QStringLiteral("ALTER TABLE tblMix ADD COLUMN Rating INTEGER"), error);
}

// Ids of an AUTOINCREMENT key only grow, so MAX(Pic_ID) is the newest row. With rows 4 and 9 both
// on volume 2 for "Blue", a file there with album "BLUE" gets 9. Without a matching row the
// subselect gives NULL and the file stays unlinked. An empty album text must have been replaced by
// kUntitledAlbum beforehand, or such files do not meet the album row named for them.
bool TUpgradeDataModule::linkFilesToAlbums(QString &error)
{
    // The newest album row of the file's volume and album text; files that already
    // belong to an album keep it. The look-up index lives only for this statement.
    return execAll(
        {QStringLiteral("CREATE INDEX IF NOT EXISTS zv_upgrade_album_link "
                        "ON tblPictures (Alias_ID, Album COLLATE NOCASE)"),
         QStringLiteral("UPDATE tblDetail SET PictureID = (SELECT MAX(p.Pic_ID) FROM tblPictures p "
                        "WHERE p.Alias_ID = tblDetail.alias_id AND p.Album = tblDetail.album COLLATE NOCASE) "
                        "WHERE PictureID IS NULL"),
         QStringLiteral("DROP INDEX zv_upgrade_album_link")},
        error);
}

// Replaces the mark -1 from step 1.3 with real totals, using the PictureID links, so
// linkFilesToAlbums must have run. Only a failed query fails the step. A count that cannot be
// stored ends the loop, yet the result is still true, so the upgrade goes on without the remaining
// counts.
bool TUpgradeDataModule::recountUncountedAlbums(QString &error)
{
    QList<qint64> ids;
    {
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(
                query, QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE NumFiles=-1 ORDER BY Pic_ID"))) {
            error = m_connection.LastError();
            return false;
        }
        while (query.next())
            ids << query.value(0).toLongLong();
    }
    progress(12);
    struct Totals {
        qint64 files, bytes, seconds;
    };
    // One pass over the files instead of one per album.
    QHash<qint64, Totals> totals;
    {
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(
                query, QStringLiteral("SELECT PictureID, count(id), sum(filesize), sum(songlength) "
                                      "FROM tblDetail WHERE PictureID IS NOT NULL GROUP BY PictureID"))) {
            error = m_connection.LastError();
            return false;
        }
        // The values go into Totals by position, so the SELECT's order (count, filesize,
        // songlength) has to match the fields files, bytes, seconds. A sum over nothing but NULL
        // values is NULL and becomes 0 here.
        while (query.next())
            totals.insert(
                query.value(0).toLongLong(),
                {query.value(1).toLongLong(), query.value(2).toLongLong(), query.value(3).toLongLong()});
    }
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const auto found = totals.constFind(ids.at(index));
        // An album without files stays uncounted (-1).
        if (found == totals.constEnd())
            continue;
        // Calls the connection directly instead of exec, because this failure is shown and logged
        // but not handed to the caller as an error. The megabytes are taken once from the album's
        // byte sum, not file by file.
        if (!m_connection.Exec(QStringLiteral("UPDATE tblPictures SET NumFiles=?, TotalSize=?, TotalLength=? "
                                              "WHERE Pic_ID=?"),
                               {found->files, WholeMegabytes(found->bytes), found->seconds, ids.at(index)})) {
            // The counts written so far are kept; the rest stay uncounted.
            m_host.ShowError(
                QStringLiteral("Upgrade DB Error: %1 - Class: %2 - Index: %3")
                    .arg(m_connection.LastError(), QStringLiteral("QSqlError"), QString::number(index)));
            Log(QStringLiteral("Error: ") + m_connection.LastError(), LogLevel::Error);
            break;
        }
    }
    return true;
}

// The order matters: PictureID must exist before files are linked, the album texts are swapped
// only around the link, and the recount comes last because it groups files by the PictureID just
// set.
bool TUpgradeDataModule::upgradeTo161(QString &error)
{
    progress(7);
    const QList<QPair<QString, QString>> widened = {
        {QStringLiteral("album"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("artist"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("title"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("subtitle"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("remix"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("set_subtitle"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("featured_artist"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("artistsortorder"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("titlesortorder"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("albumsortorder"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("comment"), QStringLiteral("TEXT(128)")},
        {QStringLiteral("genre"), QStringLiteral("TEXT(255)")},
        {QStringLiteral("mood"), QStringLiteral("TEXT(64)")},
        {QStringLiteral("tempo"), QStringLiteral("TEXT(64)")},
        {QStringLiteral("preference"), QStringLiteral("TEXT(64)")},
    };
    if (!TableRebuild::ChangeColumnTypes(m_connection, QStringLiteral("tblDetail"), widened, error))
        return false;
    if (!execAll({QStringLiteral("ALTER TABLE tblDetail ADD COLUMN releasetype INTEGER DEFAULT 0"),
                  QStringLiteral("UPDATE tblDetail SET releasetype=0")},
                 error))
        return false;

    // Files without album join the album row named for them.
    progress(8);
    // Matches only the empty text: a NULL album is not equal to it, so such a file finds no album
    // row here and keeps PictureID NULL. Step 1.7 turns those NULLs into empty texts, and step
    // 1.7.2 makes album rows for files still unlinked.
    if (!exec(QStringLiteral("UPDATE tblDetail SET album=? WHERE album=?"), error,
              {kUntitledAlbum, kEmptyText}))
        return false;
    // Without a default the new column is NULL in every row, which SQLite asks of an added
    // REFERENCES column while foreign keys are enforced, and which linkFilesToAlbums takes as "not
    // linked yet".
    if (!exec(QStringLiteral(
                  "ALTER TABLE tblDetail ADD COLUMN PictureID INTEGER REFERENCES tblPictures (Pic_ID)"),
              error))
        return false;
    progress(9);
    if (!linkFilesToAlbums(error))
        return false;
    progress(10);
    if (!exec(QStringLiteral("UPDATE tblDetail SET album=? WHERE album=?"), error,
              {kEmptyText, kUntitledAlbum}))
        return false;

    // Drops the volume constraint and widens the texts.
    progress(11);
    if (!TableRebuild::Rebuild(m_connection, QStringLiteral("tblPictures"), kPictures161, error))
        return false;
    return recountUncountedAlbums(error);
}

// The listed columns that tblDetail has at this moment. A step may run on a table that lacks a
// column of the list, and naming it in an UPDATE would be an SQL error. Case is ignored because
// SQLite ignores it in column names.
QStringList TUpgradeDataModule::emptyTextColumns()
{
    const QStringList present = m_connection.ColumnNames(QStringLiteral("tblDetail"));
    QStringList columns;
    for (const QString &column : DetailColumns::EmptyTextColumns())
        if (present.contains(column, Qt::CaseInsensitive))
            columns << column;
    return columns;
}

// For album and title this builds "UPDATE tblDetail SET album=coalesce(album, ?),
// title=coalesce(title, ?) WHERE album IS NULL OR title IS NULL". Texts already present are
// written back unchanged.
bool TUpgradeDataModule::emptyNullTexts(QString &error)
{
    const QStringList columns = emptyTextColumns();
    if (columns.isEmpty())
        return true;
    // One pass over the files, writing only the rows that hold a NULL.
    QStringList assignments;
    QStringList tests;
    QVariantList values;
    // One value per column, since only the assignments hold a ? mark; the tests hold none. Column
    // names cannot be bound, so they become part of the statement's text.
    for (const QString &column : columns) {
        assignments << QStringLiteral("%1=coalesce(%1, ?)").arg(column);
        tests << QStringLiteral("%1 IS NULL").arg(column);
        values << kEmptyText;
    }
    return exec(QStringLiteral("UPDATE tblDetail SET %1 WHERE %2")
                    .arg(assignments.join(QStringLiteral(", ")), tests.join(QStringLiteral(" OR "))),
                error, values);
}

// Brings tblDetail to the rule that "no value" is an empty text: text columns without an empty
// default are given one, so later inserts follow the rule, and NULLs already stored are replaced.
// A failure is logged here, and the caller learns only that it failed.
bool TUpgradeDataModule::MendEmptyTexts()
{
    QStringList withoutDefault;
    {
        QSqlQuery query = m_connection.NewQuery();
        QHash<QString, QString> defaults;
        if (m_connection.Run(query, QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('tblDetail')")))
            while (query.next())
                defaults.insert(query.value(0).toString().toLower(), query.value(1).toString());
        for (const QString &column : emptyTextColumns())
            if (defaults.value(column.toLower()) != QLatin1String("''"))
                withoutDefault << column;
    }
    QString error;
    const bool ok = RunSchemaChange(
        m_connection, !withoutDefault.isEmpty(),
        [&](QString &why) {
            // The table is changed only when a default is missing; the search for NULLs runs
            // either way, because rows can hold NULL even where the default is right. Both report
            // through why.
            if (!withoutDefault.isEmpty() &&
                !TableRebuild::ChangeColumns(
                    m_connection, QStringLiteral("tblDetail"), withoutDefault,
                    [](const QString &item) { return TableRebuild::WithDefault(item, QStringLiteral("''")); },
                    why))
                return false;
            return emptyNullTexts(why);
        },
        error);
    if (!ok)
        Log(QStringLiteral("Error: the empty texts of the files could not be mended: ") + error, LogLevel::Error);
    return ok;
}

// The texts come first, and the album table is rebuilt only if that succeeded. Step 1.7.2 depends
// on this: its comparisons with the empty text would pass over files whose album is NULL.
bool TUpgradeDataModule::upgradeTo17(QString &error)
{
    // From here on "no value" is an empty text, not NULL.
    return emptyNullTexts(error) &&
           TableRebuild::Rebuild(m_connection, QStringLiteral("tblPictures"), kPictures17, error);
}

// Gives each group of unlinked files an album row of its own, then links them. The inner SELECT
// makes one row per volume, album and artist, the outer one adds these up per album. Two files by
// A and one by B on "Hits" give two inner rows, so the artist count is 2 and the file count 3.
// Upper and lower case do not separate groups.
bool TUpgradeDataModule::upgradeTo172(QString &error)
{
    struct NewAlbum {
        qint64 volume;
        QString album, artist;
        qint64 files, seconds, bytes;
    };
    QList<NewAlbum> albums;
    {
        // Files without album row, by volume and album; the number of artists
        // decides the album's artist.
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(
                query, QStringLiteral("SELECT alias_id, album, min(artist), count(artist), sum(files), "
                                      "sum(seconds), sum(bytes) FROM ("
                                      " SELECT alias_id, album, artist, count(id) AS files,"
                                      " sum(songlength) AS seconds, sum(filesize) AS bytes"
                                      " FROM tblDetail WHERE PictureID IS NULL"
                                      " GROUP BY alias_id, album COLLATE NOCASE, artist COLLATE NOCASE) "
                                      "GROUP BY alias_id, album COLLATE NOCASE "
                                      "ORDER BY alias_id, album COLLATE NOCASE"))) {
            error = m_connection.LastError();
            return false;
        }
        while (query.next()) {
            NewAlbum a;
            a.volume = query.value(0).toLongLong();
            a.album = query.value(1).toString();
            // count skips NULL, so a group whose artists are all NULL counts 0, takes the min
            // branch and ends as kUntitledArtist through the test below. Two or more different
            // artists give kVariousArtists.
            a.artist = query.value(3).toLongLong() < 2 ? query.value(2).toString() : kVariousArtists;
            if (a.artist.isEmpty())
                a.artist = kUntitledArtist;
            // The row must bear the text that the files carry during the link below, or the files
            // without album would not find it.
            if (a.album.isEmpty())
                a.album = kUntitledAlbum;
            a.files = query.value(4).toLongLong();
            a.seconds = query.value(5).toLongLong();
            a.bytes = query.value(6).toLongLong();
            albums << a;
        }
    }
    // The new rows get the highest ids, so the MAX in linkFilesToAlbums picks them even where an
    // older row has the same volume and album. Their totals are stored at once, from the same
    // files that are linked to them afterwards.
    for (const NewAlbum &a : albums) {
        if (!exec(QStringLiteral(
                      "INSERT INTO tblPictures (Alias_ID, album, Artist, id_guid, NumFiles, TotalLength, "
                      "TotalSize) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  error, {a.volume, a.album, a.artist, newGuid(), a.files, a.seconds, WholeMegabytes(a.bytes)}))
            return false;
    }

    progress(8);
    // Files already linked take part in this swap too, but the link leaves their PictureID alone
    // and the last statement gives them the empty text again.
    if (!exec(QStringLiteral("UPDATE tblDetail SET album=? WHERE album=?"), error,
              {kUntitledAlbum, kEmptyText}))
        return false;
    progress(9);
    if (!linkFilesToAlbums(error))
        return false;
    progress(10);
    return exec(QStringLiteral("UPDATE tblDetail SET album=? WHERE album=?"), error,
                {kEmptyText, kUntitledAlbum});
}

// SQLite accepts an added NOT NULL column only with a default that is not NULL; the 0 also serves
// the rows already there.
bool TUpgradeDataModule::upgradeTo176(QString &error)
{
    return execAll({QStringLiteral("ALTER TABLE tblDetail ADD COLUMN Quality INTEGER NOT NULL DEFAULT 0"),
                    QStringLiteral("UPDATE tblDetail SET Quality=0 WHERE Quality IS NULL")},
                   error);
}

// Changes the declared types only: SQLite neither cuts nor refuses a text longer than the length
// in its column type.
bool TUpgradeDataModule::upgradeTo1761(QString &error)
{
    return TableRebuild::ChangeColumnTypes(m_connection, QStringLiteral("tblDetail"),
                                           {{QStringLiteral("track"), QStringLiteral("TEXT(11)")},
                                            {QStringLiteral("cd"), QStringLiteral("TEXT(11)")}},
                                           error);
}

// Unlike recountUncountedAlbums this looks for NULL totals, and a failed write fails the step. The
// JOIN leaves out albums without files, which keep their NULLs. An album still marked -1 with NULL
// totals is counted here as soon as files are linked to it.
bool TUpgradeDataModule::recountAlbumsWithoutTotals(QString &error)
{
    struct Totals {
        qint64 id, files, seconds, bytes;
    };
    QList<Totals> albums;
    {
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(
                query, QStringLiteral("SELECT p.Pic_ID, count(d.id), sum(d.songlength), sum(d.filesize) "
                                      "FROM tblPictures p JOIN tblDetail d ON d.PictureID = p.Pic_ID "
                                      "WHERE p.NumFiles IS NULL OR p.TotalLength IS NULL "
                                      "OR p.TotalSize IS NULL GROUP BY p.Pic_ID"))) {
            error = m_connection.LastError();
            return false;
        }
        while (query.next())
            albums << Totals{query.value(0).toLongLong(), query.value(1).toLongLong(),
                             query.value(2).toLongLong(), query.value(3).toLongLong()};
    }
    // All three totals are written even if only one was NULL, so they describe the same set of
    // files. A sum that was NULL arrives as 0, so the row no longer meets the condition of the
    // query above.
    for (const Totals &t : albums) {
        if (!exec(QStringLiteral(
                      "UPDATE tblPictures SET NumFiles=?, TotalLength=?, TotalSize=? WHERE Pic_ID=?"),
                  error, {t.files, t.seconds, WholeMegabytes(t.bytes), t.id}))
            return false;
    }
    return true;
}

// The column is added only after the recount has succeeded, so a failed recount does not leave the
// new column behind.
bool TUpgradeDataModule::upgradeTo1762(QString &error)
{
    return recountAlbumsWithoutTotals(error) &&
           exec(QStringLiteral("ALTER TABLE tblDetail ADD COLUMN PartOfSeries TEXT(64) COLLATE NOCASE"),
                error);
}
