#pragma once

// Shared by the database test programs: a settings store in memory and a host
// that records what the modules show instead of opening boxes or ending the process.

#include "database/core/DatabaseHost.h"
#include "database/core/SqlConnection.h"

#include "platform/AppFolders.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dbtest {

class FakeSettings : public IDatabaseSettings {
public:
    explicit FakeSettings(const QString &dataFolder) : DataFolder(dataFolder) {}
    QString GetRecentDatabase() override { return RecentDatabase; }
    void SetRecentDatabase(const QString &path) override { RecentDatabase = path; ++RecentWrites; }
    bool GetCompressDatabase() override { return CompressDatabase; }
    QString GetDataPath() override { return DataFolder + QLatin1Char('/'); }

    QString DataFolder;
    QString RecentDatabase;
    bool CompressDatabase = false;
    int RecentWrites = 0;
};

struct Recorder {
    QStringList Errors;
    QStringList Information;
    QStringList Progress;
    QStringList Splash;
    QList<int> ExitCodes;
    int BusyDepth = 0;
    int BusyCalls = 0;
};

// The templates made by the build live in the staged resources folder.
inline QString builtTemplates()
{
    return AppFolders::resourcesFolder();
}

inline TDatabaseHost recordingHost(Recorder &r, const QString &templateFolder = builtTemplates())
{
    TDatabaseHost host;
    host.ShowError = [&r](const QString &t) { r.Errors << t; };
    host.ShowInformation = [&r](const QString &t) { r.Information << t; };
    host.PostProgress = [&r](const QString &t) { r.Progress << t; };
    host.SetSplashStatus = [&r](const QString &t) { r.Splash << t; };
    host.GetText = [](const QString &category, int number) {
        return QStringLiteral("%1 %2").arg(category).arg(number);
    };
    host.SetBusyCursor = [&r](bool busy) {
        r.BusyDepth += busy ? 1 : -1;
        ++r.BusyCalls;
    };
    host.Terminate = [&r](int code) { r.ExitCodes << code; };
    host.TemplateFolder = templateFolder;
    return host;
}

// A connection of its own to a database file, for looking at it from outside.
class Peek {
public:
    explicit Peek(const QString &file, const QString &name = QStringLiteral("peek")) : m_connection(name)
    {
        m_ok = m_connection.Open(file);
    }
    bool ok() const { return m_ok; }
    TSqlConnection &db() { return m_connection; }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return m_connection.Scalar(sql, values);
    }
    qint64 count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        QSqlQuery q = m_connection.NewQuery();
        if (m_connection.Run(q, sql, values))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

private:
    TSqlConnection m_connection;
    bool m_ok = false;
};

// A library file made from the template at path and changed through a side connection,
// which leaves it in the journal mode the programs use.
inline void makeLibraryFile(const QString &path, const std::function<void(TSqlConnection &)> &change = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::copy(builtTemplates() + QStringLiteral("/db.dat"), path))
        return;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Peek peek(path, QStringLiteral("fixture"));
    if (peek.ok() && change)
        change(peek.db());
}

// Library 1 with volume 1 and that many file rows, in folders of twelve.
inline bool addFileRows(TSqlConnection &db, int files)
{
    return db.Exec(
               QStringLiteral("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')")) &&
           db.Exec(QStringLiteral("INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)")) &&
           db.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < ?) "
                                  "INSERT INTO tblDetail (alias_id, path, filename, artist, title) "
                                  "SELECT 1, '/music/' || (i / 12), i || '.mp3', 'Artist ' || (i % 300), "
                                  "'Title ' || i FROM n"),
                   {files});
}

// Page headers of an SQLite file (4096-byte pages) become nonsense, from page first on
// to the end of the file, every step-th page; a negative first counts from the end.
inline bool spoilPageHeaders(const QString &path, qint64 first, int step = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 pages = file.size() / 4096;
    for (qint64 page = first < 0 ? pages + first : first; page < pages; page += step)
        if (!file.seek(page * 4096) || file.write(QByteArray(16, char(0x77))) != 16)
            return false;
    return true;
}

// What a crash, a full disk or another program can leave of a database file.
struct Damage {
    const char *name;
    std::function<void(const QString &path)> apply;
    const char *reason; // a piece of SQLite's (or the program's) words for it
};

inline const std::vector<Damage> &damages()
{
    static const std::vector<Damage> all = {
        {"emptied", [](const QString &path) { ASSERT_TRUE(zvtest::writeAll(path, QByteArray())); },
         "the file is empty (0 bytes)"},
        {"random bytes",
         [](const QString &path) {
             QByteArray bytes(8192, '\0');
             for (int i = 0; i < bytes.size(); ++i)
                 bytes[i] = char((i * 131 + 7) % 251);
             ASSERT_TRUE(zvtest::writeAll(path, bytes));
         },
         "file is not a database"},
        {"cut in half",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         ""},
        // The last pages hold rows.
        {"damaged pages", [](const QString &path) { ASSERT_TRUE(spoilPageHeaders(path, -3)); }, ""},
    };
    return all;
}

// Mounts of the test's own (read-only folders, small disks), undone on every way out,
// the last made first. Each call is false where the test may mount nothing.
class Mounts {
public:
    Mounts() = default;
    Mounts(const Mounts &) = delete;
    Mounts &operator=(const Mounts &) = delete;
    ~Mounts()
    {
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
    }
    // The folder or file source shows at target.
    bool Bind(const QString &source, const QString &target)
    {
        return mount({QStringLiteral("--bind"), source, target}, target);
    }
    // The folder again at its own place, read-only.
    bool ReadOnly(const QString &folder)
    {
        return Bind(folder, folder) &&
               QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder, folder}) ==
                   0;
    }
    bool SmallDisk(const QString &folder, const QString &size)
    {
        return mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder},
                     folder);
    }

private:
    bool mount(const QStringList &arguments, const QString &point)
    {
        QProcess run;
        run.start(QStringLiteral("mount"), arguments);
        if (!run.waitForFinished(20000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return false;
        m_points << point;
        return true;
    }

    QStringList m_points;
};

} // namespace dbtest
