/*
 * Gives each test a database of its own: SetUp() opens a data module over a scoped home and fake
 * settings, and TearDown() takes them down again. Rows go in through add(), which asks volume()
 * for the parent id and hands the values to insert(). The first call of volume() makes the library
 * and volume rows, so a test that adds no file works on an empty database. SetUp() has to run
 * before any helper, since they reach the database through Library.
 */
#pragma once

// A library database made from its template in a fresh home, with one library
// and volume, and files added with the values a statistics test needs.

#include "database/DatabaseTestSupport.h"

#include "database/core/DataModuleZelvar.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace stattest {

// The columns a test fills; the others keep their defaults.
struct TStatFile {
    QString Artist;
    QString Genre;
    // A QVariant, unlike the other numbers, so a test can also bind a null year.
    QVariant RecYear = 0;
    int Bitrate = 128;
    int Frequency = 44100;
    int Length = 200;
    qint64 Size = 1048576;
    int Tags = 3;
    int Rating = 0;
    int Vbr = 0;
};

class StatisticsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        m_settings = std::make_unique<dbtest::FakeSettings>(m_home->path());
        Library =
            std::make_unique<TZelvarDataModule>(*m_settings, QString(), dbtest::recordingHost(m_recorder));
        // A fatal failure leaves only this function, so a derived SetUp() still runs on; gtest
        // then skips the test body.
        ASSERT_TRUE(Library->DBEConnection().IsOpen()) << "build zv_db_templates first";
    }
    void TearDown() override
    {
        // Reverse order of making: the module was given a reference to the settings, and the
        // settings the path of the home.
        Library.reset();
        m_settings.reset();
        m_home.reset();
    }

    TSqlConnection &db() { return Library->DBEConnection(); }

    qint64 insert(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query = db().NewQuery();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(db().Run(query, sql, values)) << db().LastError().toStdString();
        return query.lastInsertId().toLongLong();
    }

    qint64 volume()
    {
        // 0 means not made yet; later calls reuse the id, so the files share one volume.
        if (m_volume == 0) {
            const qint64 library =
                insert(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES (?)"),
                       {QStringLiteral("Music")});
            m_volume =
                insert(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)"),
                       {library, QStringLiteral("Disk")});
        }
        return m_volume;
    }

    void add(const TStatFile &file)
    {
        insert(QStringLiteral(
                   "INSERT INTO tblDetail (alias_id, path, filename, artist, genre, recyear, bitrate, "
                   "frequency, songlength, filesize, tags, rating, vbr_cbr) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {volume(), QStringLiteral("/music"), QStringLiteral("f%1.mp3").arg(++m_files), file.Artist,
                file.Genre, file.RecYear, file.Bitrate, file.Frequency, file.Length, file.Size, file.Tags,
                file.Rating, file.Vbr});
    }
    void addArtists(std::initializer_list<const char *> artists)
    {
        for (const char *artist : artists) {
            TStatFile file;
            file.Artist = QString::fromUtf8(artist);
            add(file);
        }
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    std::unique_ptr<dbtest::FakeSettings> m_settings;
    dbtest::Recorder m_recorder;
    std::unique_ptr<TZelvarDataModule> Library;
    qint64 m_volume = 0;
    int m_files = 0;
};

} // namespace stattest
