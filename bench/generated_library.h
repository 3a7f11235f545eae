/*
 * Builds a library database in a temporary folder and fills it with rows computed from running
 * numbers, so equal shapes give equal rows. The constructor opens the database and writes volumes,
 * files and subtracks in that order inside one transaction. The order matters: files refer to
 * volume numbers, and subtracks link to file rows and update them. A statement that fails ends the
 * program, so a benchmark does not run on a half-filled library.
 */
#pragma once

// A library database of generated rows for the database benchmarks: libraries
// with their volumes, albums of about a dozen files, mixes with subtracks, and
// every column of a file row filled the way adding a file fills it.

#include "library_fixture.h"

#include "tagmodel/MP3Object.h"

#include <QSqlQuery>
#include <QStringList>

namespace benchlib {

// Volumes and Albums are divisors and must be positive. Albums is an upper limit: with the
// defaults each album gets 13 files, so 100,000 files fill only 7,693 of the 8,000.
struct TLibraryShape {
    int Files = 100000;
    int Volumes = 20; // spread over two libraries
    int Albums = 8000;
    int Subtracks = 2000;
    // Consecutive subtracks that are linked to the same file.
    int SubtracksPerMix = 5;
};

class GeneratedLibrary {
public:
    explicit GeneratedLibrary(const TLibraryShape &shape = {}) : m_shape(shape)
    {
        TDatabaseHost base;
        base.PostProgress = [](const QString &) {};
        base.Terminate = [](int) {};
        zelvar = std::make_unique<TZelvarDataModule>(settings, QString(), base.Complete());
        TSqlConnection &connection = db();
        // One transaction around all the inserts; otherwise each of the many thousand rows would
        // be committed on its own.
        connection.BeginTrans();
        writeVolumes();
        writeFiles();
        writeSubtracks();
        connection.CommitTrans();
    }

    TSqlConnection &db() { return zelvar->DBEConnection(); }
    const TLibraryShape &Shape() const { return m_shape; }

    // The order of the members counts: settings takes its path from dir, and destruction runs
    // backwards, so the data module goes while its settings and folder still exist.
    QTemporaryDir dir;
    MemorySettings settings{dir.path()};
    std::unique_ptr<TZelvarDataModule> zelvar;

private:
    // Binds the values by position and runs the prepared query. After an exec the next
    // addBindValue starts again at the first placeholder, which lets one query serve all the rows.
    static void exec(QSqlQuery &q, const QVariantList &values)
    {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("generating the library failed");
    }

    void writeVolumes()
    {
        QSqlQuery library = db().NewQuery();
        library.prepare(
            QStringLiteral("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (?, ?)"));
        exec(library, {1, QStringLiteral("Music")});
        exec(library, {2, QStringLiteral("Archive")});
        QSqlQuery volume = db().NewQuery();
        volume.prepare(
            QStringLiteral("INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (?, ?, ?)"));
        // Volumes alternate between the two libraries: volume 1 goes to library 2, volume 2 to
        // library 1.
        for (int v = 1; v <= m_shape.Volumes; ++v)
            exec(volume, {v, v % 2 + 1, QStringLiteral("Disc %1").arg(v)});
    }

    // Writes the files album by album. Everything that belongs to the album (artist, volume,
    // genre, year) is derived from a, everything that varies within it from i, so files of one
    // album always share a volume and a folder.
    void writeFiles()
    {
        static const char *const genres[] = {"Jazz", "Rock", "Pop", "Blues", "Classical", "Techno", "Folk"};
        static const char *const moods[] = {"Calm", "Happy", "Dark", ""};
        const qint32 stamp = PackedFileDateTime(QDateTime(QDate(2019, 4, 2), QTime(10, 20, 30)));
        QSqlQuery album = db().NewQuery();
        album.prepare(QStringLiteral("INSERT INTO tblPictures (Pic_ID, id_guid, Album, artist, NumFiles) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        QSqlQuery file = db().NewQuery();
        file.prepare(QStringLiteral(
            "INSERT INTO tblDetail (alias_id, path, filename, songlength, filesize, file_timestamp, vbr_cbr, "
            "bitrate, frequency, artist, title, album, subtitle, remix, recyear, bpm, genre, tags, track, "
            "cd, "
            "tempo, mood, preference, situation, featured_artist, artistsortorder, titlesortorder, "
            "albumsortorder, itemtype, comment, composer, copyright, encoded_by, media, produced, publisher, "
            "band_orch, conductor, relyear, software_settings, lyricist, set_subtitle, lang, org_artist, "
            "org_title, org_lyricist, orgyear, rating, pics, mixmaster, releasetype, PictureID, Quality, "
            "PartOfSeries) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Rounded up, so that Albums albums can hold all the files: (100000 + 7999) / 8000 = 13.
        const int perAlbum = qMax(1, (m_shape.Files + m_shape.Albums - 1) / m_shape.Albums);
        // An empty string, not a null one: Qt binds a null QString as SQL NULL, and these columns
        // are to hold empty text.
        const QString empty = QStringLiteral("");
        for (int i = 0; i < m_shape.Files; ++i) {
            // The album index counts from 0, the track from 1. With 13 files per album, i = 27
            // gives a = 2 and track = 27 - 26 + 1 = 2, the file "02 - Title 2 of Album 2.mp3".
            const int a = qMin(i / perAlbum, m_shape.Albums - 1);
            const int track = i - a * perAlbum + 1;
            const QString artist = QStringLiteral("Artist %1").arg(a % 1500);
            const QString albumName = QStringLiteral("Album %1").arg(a);
            // The first file of an album writes the album row. Its id is set to a + 1 explicitly,
            // the same value each file row stores as PictureID.
            if (track == 1)
                exec(album, {a + 1, QStringLiteral("{GUID-%1}").arg(a), albumName, artist, perAlbum});
            const QString title = QStringLiteral("Title %1 of %2").arg(track).arg(albumName);
            // The values follow the column list above one by one; a column added or moved there
            // needs the same change here. Zero is stored for mixmaster, which writeSubtracks later
            // sets to 1 for files that carry subtracks.
            exec(file,
                 {a % m_shape.Volumes + 1,
                  QStringLiteral("/music/disc %1/%2/%3").arg(a % m_shape.Volumes + 1).arg(artist, albumName),
                  QStringLiteral("%1 - %2.mp3").arg(track, 2, 10, QLatin1Char('0')).arg(title),
                  120 + i % 400,
                  qint64(3000000) + i % 7000000,
                  stamp,
                  i % 3 == 0 ? 1 : 0,
                  192 + i % 3 * 32,
                  44100,
                  artist,
                  title,
                  albumName,
                  i % 5 == 0 ? QStringLiteral("Live") : empty,
                  i % 11 == 0 ? QStringLiteral("Club Mix") : empty,
                  1960 + a % 60,
                  QStringLiteral("%1.00").arg(80 + i % 90),
                  QString::fromLatin1(genres[a % 7]),
                  3,
                  QStringLiteral("%1/%2").arg(track).arg(perAlbum),
                  QStringLiteral("1"),
                  empty,
                  QString::fromLatin1(moods[i % 4]),
                  empty,
                  empty,
                  empty,
                  artist,
                  title,
                  albumName,
                  0,
                  i % 9 == 0 ? QStringLiteral("Ripped from the original pressing") : empty,
                  QStringLiteral("Composer %1").arg(i % 300),
                  empty,
                  QStringLiteral("Encoder"),
                  QStringLiteral("CD"),
                  empty,
                  QStringLiteral("Label %1").arg(a % 200),
                  empty,
                  empty,
                  1960 + a % 60,
                  QStringLiteral("-V2"),
                  empty,
                  empty,
                  QStringLiteral("eng"),
                  empty,
                  empty,
                  empty,
                  0,
                  i % 6,
                  1,
                  0,
                  a % 8,
                  a + 1,
                  i % 6,
                  empty});
        }
    }

    // Subtracks of the first files, a mix for every few subtracks.
    void writeSubtracks()
    {
        QSqlQuery mix = db().NewQuery();
        mix.prepare(QStringLiteral("INSERT INTO tblMix (mix_id, artist, title, track, songlength, rating) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"));
        QSqlQuery link = db().NewQuery();
        link.prepare(QStringLiteral("INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (?, ?)"));
        QSqlQuery mark = db().NewQuery();
        mark.prepare(QStringLiteral("UPDATE tblDetail SET mixmaster = 1 WHERE id = ?"));
        // Keeps the divisor at 1 or more when the shape asks for no subtracks per mix.
        const int per = qMax(1, m_shape.SubtracksPerMix);
        for (int s = 0; s < m_shape.Subtracks; ++s) {
            // Each group of per subtracks goes to one file, and the files lie 37 ids apart. With
            // per = 5, s = 7 is in group 1 and gets file 38, as "Part 3" with track "3/5". This
            // counts on file ids running from 1 and on enough files: the default shape reaches up
            // to id 399 * 37 + 1 = 14764.
            const int file = (s / per) * 37 + 1;
            exec(mix, {s + 1, QStringLiteral("Mix Artist %1").arg(s % 50),
                       QStringLiteral("Part %1").arg(s % per + 1),
                       QStringLiteral("%1/%2").arg(s % per + 1).arg(per), 240, s % 6});
            // The mix id was given explicitly as s + 1, so the link needs no lookup of the
            // inserted id.
            exec(link, {file, s + 1});
            // One update per file is enough, made with the first subtrack of its group.
            if (s % per == 0)
                exec(mark, {file});
        }
    }

    TLibraryShape m_shape;
};

} // namespace benchlib
