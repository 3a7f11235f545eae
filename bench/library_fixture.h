/*
 * Sets up what a library benchmark needs before its timed loop: settings held in memory, an open
 * database and MP3 content made from a number. Library opens the data module in a temporary
 * folder, inserts the collection and the volume, and only then builds the management module on the
 * same connection. The prefill writes its rows to volume 1 and so depends on those inserts. The
 * tagged files are separate from the database; writing one adds no row.
 */
#pragma once

// A library database from the template with one library and one volume, its
// management module, and small tagged MP3 files; shared by the library benchmarks.

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace benchlib {

// Serves both modules from one object. Only the recent database path can change, and it is lost
// with the object. The folder is passed without a trailing slash, as the getters add it.
class MemorySettings : public IDatabaseSettings, public IManagementSettings {
public:
    explicit MemorySettings(const QString &folder) : m_folder(folder) {}
    QString GetRecentDatabase() override { return m_recent; }
    void SetRecentDatabase(const QString &path) override { m_recent = path; }
    bool GetCompressDatabase() override { return false; }
    QString GetDataPath() override { return m_folder + QLatin1Char('/'); }
    bool GetDetectTags() override { return false; }
    QString GetFN2TTemplatePath() override { return QString(); }
    bool GetDBECopyRecToRel() override { return true; }
    int GetAddDBPicsAPICType() override { return 3; }
    QString GetTempFolder() override { return m_folder + QLatin1Char('/'); }

private:
    QString m_folder;
    QString m_recent;
};

// Callbacks that do nothing: progress is dropped, no events are processed, and a Terminate request
// does not end the benchmark.
inline TManagementHost quietHost()
{
    TManagementHost host;
    host.Base.PostProgress = [](const QString &) {};
    host.Base.Terminate = [](int) {};
    host.ProcessEvents = [] {};
    return host;
}

// An ID3v2.3 text frame in Latin-1. Its size is a plain big-endian number, unlike the syncsafe one
// in the tag header: "1999" with its encoding byte gives 0, 0, 0, 5.
inline QByteArray textFrame(const char *id, const QByteArray &text)
{
    const QByteArray body = QByteArray(1, '\0') + text;
    QByteArray out(id, 4);
    const quint32 n = quint32(body.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(2, '\0');
    return out + body;
}

// ID3v2.3 over four MPEG frames; a dozen files per album.
inline QByteArray taggedFile(int i)
{
    // The tags follow from i alone: file 100 gets "Artist 3", "Title 100", "Album 8" and track 5.
    QByteArray frames = textFrame("TPE1", "Artist " + QByteArray::number(i % 97)) +
                        textFrame("TIT2", "Title " + QByteArray::number(i)) +
                        textFrame("TALB", "Album " + QByteArray::number(i / 12)) + textFrame("TYER", "1999") +
                        textFrame("TRCK", QByteArray::number(i % 12 + 1));
    // The header stores the size of the frames alone, seven bits to a byte; its own ten bytes
    // don't count.
    const quint32 size = quint32(frames.size());
    QByteArray out("ID3\x03\x00\x00", 6);
    out.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F));
    out.append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
    out += frames;
    // A four-byte header and 413 bytes of filler make 417, the length of a frame at 128 kbit/s and
    // 44,100 Hz (144 * 128000 / 44100, rounded down). With another length the next header would
    // not be where a reader looks for it.
    for (int f = 0; f < 4; ++f) {
        out.append(char(0xFF)).append(char(0xFB)).append(char(0x90)).append(char(0x00));
        out.append(QByteArray(413, char(f + 1)));
    }
    return out;
}

// Creates missing parent folders and overwrites an existing file. A folder that could not be made
// shows up as a failed open, and so as false.
inline bool writeTaggedFile(const QString &name, int i)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(taggedFile(i)) > 0;
}

// Rows of earlier batches on volume 1, a dozen files per album, written straight in.
inline bool prefillLibrary(TSqlConnection &db, int rows)
{
    if (!db.BeginTrans())
        return false;
    QSqlQuery album = db.NewQuery();
    album.prepare(QStringLiteral("INSERT INTO tblPictures (id_guid, Album) VALUES (?, ?)"));
    QSqlQuery file = db.NewQuery();
    file.prepare(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, PictureID, filesize, "
                                "songlength) VALUES (1, '/old', ?, ?, 1000, 10)"));
    qint64 albumId = 0;
    for (int i = 0; i < rows; ++i) {
        // Every twelfth row starts an album, and albumId then holds for the rows up to the next
        // one: 30 rows give "Old 0" and "Old 1" with twelve files each and "Old 2" with six.
        if (i % 12 == 0) {
            album.addBindValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            album.addBindValue(QStringLiteral("Old %1").arg(i / 12));
            if (!album.exec())
                return false;
            albumId = album.lastInsertId().toLongLong();
        }
        file.addBindValue(QStringLiteral("%1.mp3").arg(i));
        file.addBindValue(albumId);
        if (!file.exec())
            return false;
    }
    return db.CommitTrans();
}

// Members are destroyed from the last to the first: the management module before the data module
// whose connection it was given, and the folder at the end.
struct Library {
    QTemporaryDir dir;
    MemorySettings settings{dir.path()};
    std::unique_ptr<TZelvarDataModule> zelvar;
    std::unique_ptr<TManagementDataModule> module;

    Library()
    {
        TDatabaseHost base;
        base.PostProgress = [](const QString &) {};
        base.Terminate = [](int) {};
        zelvar = std::make_unique<TZelvarDataModule>(settings, QString(), base.Complete());
        TSqlConnection &db = zelvar->DBEConnection();
        // Both rows get id 1 in the new database; the volume names collection 1, and the prefill
        // rows name volume 1.
        db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Lib')"));
        db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Vol')"));
        module = std::make_unique<TManagementDataModule>(db, settings, quietHost());
    }

    // Rows of earlier batches, a dozen files per album, written straight in.
    bool prefill(int rows) { return prefillLibrary(zelvar->DBEConnection(), rows); }
};

} // namespace benchlib
