/*
 * Creates a SQLite library file with the tables that a given schema version had. make() creates
 * the file if needed, opens it, turns the version text into an index and runs the SQL that
 * script() builds for that index, then the caller's own statements. script() starts from the
 * oldest layout and adds or widens columns and tables by comparing the index with fixed numbers,
 * so the order of versions() is part of its logic. Failures come back as text, and an empty result
 * means the file is ready.
 */
#pragma once

// Library databases as each version of the schema left them, written out table by
// table, so the upgrade steps can be run on the files an older program made.

#include "database/DatabaseTestSupport.h"

#include <QStringList>

namespace upgradefixture {

// Index 0 is a library from before the version table.
inline const QStringList &versions()
{
    // Keep the order, and add new versions at the end: script() compares positions, so v >= 6
    // means zv1.61 or later. An entry put in the middle would shift the later thresholds.
    static const QStringList list = {QString(), "1.2",   "1.2mr1", "zv1.22", "zv1.3",   "zv1.6",
                                     "zv1.61",  "zv1.7", "zv1.72", "zv1.76", "zv1.761", "zv1.762"};
    return list;
}

inline int versionIndex(const QString &version)
{
    // A text that is not in the list gives -1. script() needs a valid index, since it passes it to
    // versions().at(), so callers must use a listed version.
    return int(versions().indexOf(version));
}

// The tables of a library at the given version (index into versions()).
inline QString script(int v)
{
    const bool widened = v >= 6; // zv1.61
    // Gives a text column its length on either side of zv1.61: text(64, 128) is TEXT(64) up to
    // zv1.6 and TEXT(128) from zv1.61 on.
    auto text = [widened](int before, int after) {
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(widened ? after : before);
    };
    // The columns shared by all versions. Most texts with a length widen at zv1.61 through text(),
    // but track and cd change on their own, from 5 to 11 at zv1.761 (index 10).
    QStringList detail = {
        "id INTEGER PRIMARY KEY AUTOINCREMENT",
        "alias_id INTEGER NOT NULL REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE",
        "path TEXT NOT NULL",
        "filename TEXT NOT NULL",
        "songlength INTEGER",
        "filesize INTEGER",
        "file_timestamp INTEGER",
        "vbr_cbr INTEGER",
        "bitrate INTEGER",
        "frequency INTEGER",
        "artist " + text(64, 128),
        "title " + text(64, 128),
        "album " + text(64, 128),
        "subtitle " + text(48, 128),
        "remix " + text(48, 128),
        "recyear INTEGER",
        "bpm TEXT COLLATE NOCASE",
        "genre " + text(64, 255),
        "tags INTEGER",
        QStringLiteral("track TEXT(%1) COLLATE NOCASE").arg(v >= 10 ? 11 : 5),
        QStringLiteral("cd TEXT(%1) COLLATE NOCASE").arg(v >= 10 ? 11 : 5),
        "tempo " + text(32, 64),
        "mood " + text(32, 64),
        "preference " + text(32, 64),
        "situation TEXT COLLATE NOCASE",
        "featured_artist " + text(64, 128),
        "artistsortorder " + text(64, 128),
        "titlesortorder " + text(64, 128),
        "albumsortorder " + text(64, 128),
        "itemtype INTEGER",
        "comment " + text(64, 128),
        "composer TEXT COLLATE NOCASE",
        "copyright TEXT COLLATE NOCASE",
        "encoded_by TEXT COLLATE NOCASE",
        "media TEXT COLLATE NOCASE",
        "produced TEXT COLLATE NOCASE",
        "publisher TEXT COLLATE NOCASE",
        "band_orch TEXT COLLATE NOCASE",
        "conductor TEXT COLLATE NOCASE",
        "relyear INTEGER",
        "software_settings TEXT COLLATE NOCASE",
        "lyricist TEXT COLLATE NOCASE",
        "set_subtitle " + text(48, 128),
        "lang TEXT COLLATE NOCASE",
        "org_artist TEXT COLLATE NOCASE",
        "org_title TEXT COLLATE NOCASE",
        "org_lyricist TEXT COLLATE NOCASE",
        "orgyear INTEGER",
        "rating INTEGER",
        "pics INTEGER",
    };
    // Later columns are appended behind the shared ones, oldest first: mixmaster comes with 1.2,
    // the next two with zv1.61, Quality with zv1.76 and PartOfSeries with zv1.762.
    if (v >= 1)
        detail << "mixmaster INTEGER DEFAULT 0";
    // PictureID refers to tblPictures, which is created further down. SQLite does not look for the
    // referenced table when it creates this one.
    if (v >= 6)
        detail << "releasetype INTEGER DEFAULT 0"
               << "PictureID INTEGER REFERENCES tblPictures (Pic_ID)";
    // NOT NULL with a default, so fill statements may insert files without naming this column.
    if (v >= 9)
        detail << "Quality INTEGER NOT NULL DEFAULT 0";
    if (v >= 11)
        detail << "PartOfSeries TEXT(64) COLLATE NOCASE";

    QStringList out;
    // The references form a chain with cascades: deleting a collection deletes its aliases, their
    // files and the favourites entries of those files, provided foreign keys are on.
    out << "CREATE TABLE tblCollections (collection_id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " DisplayName TEXT COLLATE NOCASE, CollectionType INTEGER DEFAULT 0)"
        << "CREATE TABLE tblAliases (alias_id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " collection_id INTEGER NOT NULL REFERENCES tblCollections (collection_id) ON UPDATE CASCADE ON "
           "DELETE CASCADE,"
           " DisplayName TEXT COLLATE NOCASE, IconIndex INTEGER DEFAULT 0, CreateDate INTEGER, CreateTime "
           "INTEGER,"
           " sync_timestamp INTEGER)"
        << "CREATE TABLE tblDetail (" + detail.join(", ") + ")"
        << "CREATE TABLE tblFavAlias (fav_alias_id INTEGER PRIMARY KEY AUTOINCREMENT, DisplayName TEXT "
           "COLLATE NOCASE)"
        << "CREATE TABLE tblFav (fav_id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " fk_fav_alias_id INTEGER NOT NULL REFERENCES tblFavAlias (fav_alias_id) ON UPDATE CASCADE ON "
           "DELETE CASCADE,"
           " mp3detail_id INTEGER NOT NULL REFERENCES tblDetail (id) ON UPDATE CASCADE ON DELETE CASCADE)";
    // The oldest library ends here, without tables for versions, pictures, mixes or volume paths.
    if (v == 0)
        return out.join(";\n");

    // In 1.2 the table has the version column alone; the ID key is there from 1.2mr1 on.
    out << (v == 1 ? QStringLiteral("CREATE TABLE tblVersion (version TEXT(8))")
                   : QStringLiteral(
                         "CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT(8))"));

    // The rules on missing values loosen step by step: OriginalLocation may be NULL from zv1.22,
    // Album from zv1.61 and Alias_ID from zv1.7, where it also gets the default 0.
    QStringList pictures = {
        "Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT",
        v >= 7 ? "Alias_ID INTEGER DEFAULT 0" : "Alias_ID INTEGER NOT NULL",
        v >= 6 ? "Album TEXT(160) COLLATE NOCASE" : "Album TEXT(48) NOT NULL COLLATE NOCASE",
        v >= 3 ? "OriginalLocation TEXT(255)" : "OriginalLocation TEXT(255) NOT NULL", "Picture BLOB"};
    if (v >= 2)
        pictures << (v >= 6 ? "artist TEXT(160) COLLATE NOCASE" : "artist TEXT(48) COLLATE NOCASE");
    // The column appears in zv1.22 with length 38 and grows to 40 in zv1.61.
    if (v >= 3)
        pictures << (v >= 6 ? "id_guid TEXT(40) COLLATE NOCASE" : "id_guid TEXT(38) COLLATE NOCASE");
    if (v >= 4)
        pictures << "NumFiles INTEGER"
                 << "TotalLength INTEGER"
                 << "TotalSize INTEGER";
    // SQLite accepts table constraints only after the last column, so this has to be appended
    // after the column steps above. From zv1.61 on the table no longer refers to tblAliases,
    // although Alias_ID stays NOT NULL until zv1.7.
    if (v < 6)
        pictures << "CONSTRAINT FK_tblPictures FOREIGN KEY (Alias_ID) REFERENCES tblAliases (alias_id)"
                    " ON UPDATE CASCADE ON DELETE CASCADE";
    out << "CREATE TABLE tblPictures (" + pictures.join(", ") + ")";

    // These lengths are the same in each version that has the table; they do not follow text(),
    // even where tblDetail has a column of the same name.
    QStringList mix = {"mix_id INTEGER PRIMARY KEY AUTOINCREMENT",
                       "artist TEXT(64) COLLATE NOCASE",
                       "title TEXT(64) COLLATE NOCASE",
                       "remix TEXT(64) COLLATE NOCASE",
                       "featured_artist TEXT(64) COLLATE NOCASE",
                       "subtitle TEXT(48) COLLATE NOCASE",
                       "cd TEXT(5) COLLATE NOCASE",
                       "rel_year INTEGER DEFAULT 0",
                       "bpm TEXT(6) COLLATE NOCASE",
                       "songlength INTEGER",
                       "genre TEXT(64) COLLATE NOCASE",
                       "mood TEXT(64) COLLATE NOCASE",
                       "preference TEXT(64) COLLATE NOCASE",
                       "situation TEXT(64) COLLATE NOCASE",
                       "tempo TEXT(64) COLLATE NOCASE",
                       "lyricist TEXT(64) COLLATE NOCASE",
                       "composer TEXT(64) COLLATE NOCASE",
                       "band_orch TEXT(64) COLLATE NOCASE",
                       "conductor TEXT(64) COLLATE NOCASE",
                       "track TEXT(5) COLLATE NOCASE"};
    // Rating is the one column of this table that depends on the version; it is there from zv1.6
    // on.
    if (v >= 5)
        mix << "Rating INTEGER";
    out << "CREATE TABLE tblMix (" + mix.join(", ") + ")";
    out << "CREATE TABLE tblDetail_mix (detail_mix_id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " detail_id INTEGER NOT NULL REFERENCES tblDetail (id) ON UPDATE CASCADE ON DELETE CASCADE,"
           " mix_id INTEGER NOT NULL REFERENCES tblMix (mix_id) ON UPDATE CASCADE ON DELETE CASCADE)";
    // From zv1.3 on, the same step that adds the file totals to tblPictures.
    if (v >= 4)
        out << "CREATE TABLE tblVolumePaths (vp_id INTEGER PRIMARY KEY AUTOINCREMENT,"
               " alias_id INTEGER NOT NULL REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE "
               "CASCADE,"
               " path TEXT(255))";
    // Naming the column lets one statement fit both forms of tblVersion, with and without ID.
    out << QStringLiteral("INSERT INTO tblVersion (version) VALUES ('%1')").arg(versions().at(v));
    return out.join(";\n");
}

// A library file at the version, with the statements of `fill` run on it; the
// reason when that failed, else empty.
inline QString make(const QString &path, const QString &version, const QStringList &fill = {})
{
    // Makes an empty file, which SQLite opens as a new database. An existing file is used as it
    // is, but it must not hold these tables yet, because the CREATE statements have no IF NOT
    // EXISTS.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
    }
    TSqlConnection db(QStringLiteral("fixture"));
    // If Open fails the script is not run, and LastError() tells which of the two went wrong.
    if (!db.Open(path) || !db.ExecScript(script(versionIndex(version))))
        return db.LastError();
    // Stops at the first statement that fails and puts its text before the error, so a test's
    // message shows which one it was.
    for (const QString &statement : fill) {
        if (!db.Exec(statement))
            return statement + QStringLiteral(": ") + db.LastError();
    }
    return QString();
}

} // namespace upgradefixture
