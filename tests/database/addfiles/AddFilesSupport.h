/*
 * Builds the surroundings for tests that add music files to a library: a temporary home, a new
 * database with one collection and two volumes, and the module under test wired to recording
 * hosts. Tags says what a test file should carry, mp3 turns that into bytes, and Library::write
 * puts the bytes in the music folder and returns the path to pass on to the module. What the
 * module reports ends up in rec and errorLogs, and the query helpers read the same connection the
 * module writes through. The objects depend on one another, so their order of declaration and
 * construction matters.
 */
#pragma once

// A library made from the template, a library and two volumes in it, and small
// tagged MP3 files written as bytes.

#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/Megabytes.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>

#include <functional>

#include <memory>
#include <optional>

namespace addfiles {

// An empty field leaves its frame out, so five empty texts make a file without any tag. The
// constructor allows short braced lists at the calls; extraFrames and mpegFrames have to be set
// afterwards.
struct Tags {
    Tags(QByteArray artist_, QByteArray title_, QByteArray album_, QByteArray year_, QByteArray track_,
         QList<QPair<QByteArray, QByteArray>> userTexts_ = {})
        : artist(std::move(artist_)), title(std::move(title_)), album(std::move(album_)),
          year(std::move(year_)), track(std::move(track_)), userTexts(std::move(userTexts_))
    {
    }
    QByteArray artist;
    QByteArray title;
    QByteArray album;
    QByteArray year;
    QByteArray track;
    QList<QPair<QByteArray, QByteArray>> userTexts; // TXXX description, value
    QByteArray extraFrames;                         // whole frames, appended as they are
    int mpegFrames = 20;
};

// Highest byte first: 0x01020304 is written as 01 02 03 04.
inline void putBE32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// An ID3v2.3 frame header: four letters of id, the body size as a plain 32-bit number and two flag
// bytes. The id must have at least four characters, since exactly four are read.
inline QByteArray frame(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    putBE32(out, quint32(body.size()));
    out.append(2, '\0');
    return out + body;
}

inline QByteArray textFrame(const char *id, const QByteArray &latin1)
{
    // The leading zero byte says that the text is Latin-1.
    return frame(id, QByteArray(1, '\0') + latin1);
}

// ID3v2.3 over MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz), 417 bytes each.
inline QByteArray mp3(const Tags &t)
{
    QByteArray frames;
    if (!t.artist.isEmpty())
        frames += textFrame("TPE1", t.artist);
    if (!t.title.isEmpty())
        frames += textFrame("TIT2", t.title);
    if (!t.album.isEmpty())
        frames += textFrame("TALB", t.album);
    if (!t.year.isEmpty())
        frames += textFrame("TYER", t.year);
    if (!t.track.isEmpty())
        frames += textFrame("TRCK", t.track);
    // The body is the encoding byte, the description, a zero byte that ends it, and the value.
    for (const auto &u : t.userTexts)
        frames += frame("TXXX", QByteArray(1, '\0') + u.first + QByteArray(1, '\0') + u.second);
    frames += t.extraFrames;
    QByteArray out;
    // Without frames no header is written either, so the file is truly untagged and does not carry
    // an empty tag.
    if (!frames.isEmpty()) {
        // The size in the header counts the 64 bytes of padding but not the header's own ten
        // bytes. It is stored with seven bits to a byte: a size of 300 becomes 0, 0, 2, 44, since
        // 2 * 128 + 44 = 300.
        const quint32 size = quint32(frames.size() + 64);
        out = QByteArray("ID3\x03\x00\x00", 6);
        out.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F));
        out.append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
        out += frames + QByteArray(64, '\0');
    }
    for (int f = 0; f < t.mpegFrames; ++f) {
        out.append(char(0xFF)).append(char(0xFB)).append(char(0x90)).append(char(0x00));
        // With the four header bytes these 413 make up the 417 of a frame. The mask keeps each one
        // below 0x80, so the data cannot look like the 0xFF that starts a frame.
        for (int i = 0; i < 413; ++i)
            out.append(char((i * 7 + f * 13 + 1) & 0x7F));
    }
    return out;
}

// The fields are read at each call, so a test can change them after the module was made. That has
// no effect on a switch the module reads only once.
class Settings : public IManagementSettings {
public:
    explicit Settings(const QString &temp) : Temp(temp) {}
    bool GetDetectTags() override { return DetectTags; }
    QString GetFN2TTemplatePath() override { return QString(); }
    bool GetDBECopyRecToRel() override { return CopyRecToRel; }
    // 3 is the ID3 picture type of a front cover; the cover tests count on it.
    int GetAddDBPicsAPICType() override { return 3; }
    // The slash is added here, so Temp is given without one.
    QString GetTempFolder() override { return Temp + QLatin1Char('/'); }

    QString Temp;
    bool DetectTags = false;
    bool CopyRecToRel = true;
};

// Answers every file name with the same fields.
class FixedParser : public IFilenameTagParser {
public:
    explicit FixedParser(TFilenameTagFields fields) : m_fields(std::move(fields)) {}
    bool ParseFileName(const QString &, TFilenameTagFields &fields) override
    {
        fields = m_fields;
        return true;
    }

private:
    TFilenameTagFields m_fields;
};

// The three arguments of one ShowErrorLog call.
struct ErrorLogCall {
    QString file;
    QString caption;
    QString subtitle;
};

// A fresh library with one library and the volumes 1 and 2.
class Library {
public:
    Library() : settings(home.file(QStringLiteral("data"))), management(home.file(QStringLiteral("temp")))
    {
        // The folders are made first, as the module writes its error page and pictures to temp.
        QDir().mkpath(home.file(QStringLiteral("music")));
        QDir().mkpath(home.file(QStringLiteral("temp")));
        zelvar = std::make_unique<TZelvarDataModule>(settings, QString(), dbtest::recordingHost(rec));
        TSqlConnection &db = zelvar->DBEConnection();
        // The volumes name collection 1, which relies on the first row in the new table getting
        // the id 1. In the same way the volumes become 1 and 2, the numbers the tests pass to
        // AddFiles.
        db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Lib')"));
        db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Vol1')"));
        db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Vol2')"));
        TManagementHost host;
        host.Base = dbtest::recordingHost(rec);
        // The handlers hold a pointer to this object, so it has to stay where it was made for as
        // long as the module lives.
        host.ShowErrorLog = [this](const QString &f, const QString &c, const QString &s) {
            errorLogs.append({f, c, s});
        };
        // The test sets its function later, if at all, and calling an empty std::function would
        // throw, so it is looked at on each call.
        host.ProcessEvents = [this] {
            if (processEvents)
                processEvents();
        };
        module = std::make_unique<TManagementDataModule>(db, management, host);
    }

    // The name may contain folders. Writing a name again replaces the file, which is how the tests
    // retag one.
    QString write(const QString &name, const Tags &tags)
    {
        const QString path = home.file(QStringLiteral("music/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        zvtest::writeAll(path, mp3(tags));
        return path;
    }

    // prefix0.mp3, prefix1.mp3 ... of one album.
    QStringList writeMany(const QString &prefix, int count, const QByteArray &album)
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << write(prefix + QString::number(i) + QStringLiteral(".mp3"), {"A", "T", album, "", ""});
        return files;
    }

    TSqlConnection &db() { return zelvar->DBEConnection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return db().Scalar(sql, values); }
    qint64 count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        QSqlQuery q = db().NewQuery();
        if (db().Run(q, sql, values))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    // The home comes first because settings and management are made from its paths. Members are
    // destroyed in reverse order, so module goes before zelvar, whose connection it uses, and the
    // home goes last.
    zvtest::ScopedHome home;
    dbtest::Recorder rec;
    dbtest::FakeSettings settings;
    Settings management;
    std::unique_ptr<TZelvarDataModule> zelvar;
    std::unique_ptr<TManagementDataModule> module;
    QList<ErrorLogCall> errorLogs;
    // Runs where the module lets pending events through.
    std::function<void()> processEvents;
};

} // namespace addfiles
