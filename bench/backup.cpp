// The backup tool's run: a 100 MB library database, a small standard database,
// 500 templates over the six template folders and the six settings branches,
// copied into a new dated folder each time.
#include "tools/core/BackupRun.h"

#include "database/core/SqlConnection.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Creates or replaces the file; its folder must already exist. A failed open or a short write ends
// the process, since a benchmark over a partial fixture would mean nothing.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Fills the database with 256 KiB rows, four to the megabyte: 100 megabytes is 400 rows, and the
// file ends up slightly larger through the database's own overhead.
void makeDatabase(const QString &file, int megabytes)
{
    writeFile(file, QByteArray());
    // The file path is part of the connection name, so the two databases made by Sandbox use
    // different names.
    TSqlConnection db(QStringLiteral("bench ") + file);
    if (!db.Open(file) ||
        !db.Exec(QStringLiteral("CREATE TABLE tblDetail (id INTEGER PRIMARY KEY, data BLOB)")))
        qFatal("cannot make %s", qPrintable(file));
    // One transaction around all the inserts saves a commit per row while the fixture is built.
    db.BeginTrans();
    const QByteArray row(256 * 1024, 'x');
    for (int i = 0; i < megabytes * 4; ++i)
        db.Exec(QStringLiteral("INSERT INTO tblDetail (data) VALUES (?)"), {row});
    db.CommitTrans();
}

// A private home for the backup, with settings, databases and templates under one temporary folder
// that is deleted with the object. The environment variables it sets apply to the whole process.
class Sandbox {
public:
    Sandbox()
    {
        const QString root = m_dir.path();
        // These folders come first because writeFile and makeDatabase do not create missing ones.
        for (const char *sub : {"config", "data", "cache", "backups"})
            QDir(root).mkpath(QLatin1String(sub));
        qputenv("HOME", QFile::encodeName(root));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(root + QStringLiteral("/machine.zks")));
        qputenv("ZV_HKCU_FILE", QFile::encodeName(root + QStringLiteral("/user.zks")));
        writeFile(root + QStringLiteral("/machine.zks"),
                  "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                  "Paths\\Zelvar2.exe]\n\"\"=sz:\"/usr/bin/zelvar2\"\n");
        // Comes after the variables and the machine file are in place, so that nothing cached from
        // earlier settings is used by the registry writes below.
        KeyStore::resetCache();

        makeDatabase(root + QStringLiteral("/data/dbe.zdf"), 100);
        makeDatabase(root + QStringLiteral("/data/zelvar2.mdb"), 1);

        // Stays alive until the constructor returns, so it spans all the registry writes below.
        KeyStore::Batch batch;
        RegistryKey reg;
        const QString zelvar = QLatin1Char('\\') + TRegZelvar::rootKey() + QLatin1Char('\\');
        // Twenty values in each of six branches, 120 in total.
        for (const char *sub : {"DBE", "MP3E", "Preferences\\Cache", "Tag Editors\\Lyrics 3", "Tools\\MPEGA",
                                "Wizards\\Rename"}) {
            reg.openKey(zelvar + QLatin1String(sub), true);
            for (int i = 0; i < 20; ++i)
                reg.writeString(QStringLiteral("Value %1").arg(i), QStringLiteral("text %1").arg(i));
        }
        // From here on reg stays on Preferences\Paths. The template loop below relies on that when
        // it writes folder values through reg.
        reg.openKey(zelvar + QStringLiteral("Preferences\\Paths"), true);
        reg.writeString(QStringLiteral("Recent Database"), root + QStringLiteral("/data/dbe.zdf"));
        reg.writeString(QStringLiteral("Data"), root + QStringLiteral("/data/"));
        const QByteArray body = "<template id=\"#zv\">" + QByteArray(2000, 'a') + "</template>\n";
        int made = 0;
        for (const char *kind : {"DTE", "DBQ", "FN2T", "RENW", "RTW", "Column Paths"}) {
            const QString folder =
                root + QStringLiteral("/templates/") + QLatin1String(kind) + QLatin1Char('/');
            QDir().mkpath(folder);
            // The counter made runs on across the folders. Six folders of 84 would be 504 files,
            // so the first five get 84 each (420) and the last stops at 80.
            for (int i = 0; i < 84 && made < 500; ++i, ++made)
                writeFile(folder + QStringLiteral("template %1.xml").arg(i), body);
            // This kind keeps its folder under its own wizard key. A second key object is used so
            // that reg does not move away from Preferences\Paths for the kinds that follow.
            if (QLatin1String(kind) == QLatin1String("FN2T")) {
                RegistryKey wizard;
                wizard.openKey(zelvar + QStringLiteral("Wizards\\FN2T"), true);
                wizard.writeString(QStringLiteral("Template Path"), folder);
            } else {
                reg.writeString(QLatin1String(kind), folder);
            }
        }
    }

    QString destination() const { return m_dir.filePath(QStringLiteral("backups")); }

private:
    QTemporaryDir m_dir;
};

void BM_Backup(benchmark::State &state)
{
    // Must be constructed before settings, because it redirects the environment and fills the
    // registry that the backup run works from.
    Sandbox sandbox;
    TRegZelvar settings;
    int minute = 0;
    for (auto _ : state) {
        TBackupRun run(settings);
        // Each pass moves the clock on by one minute, 00:01, 00:02 and 00:03, so every run has its
        // own moment to date its folder by. The lambda holds a copy, so the time stands still
        // during a run.
        const QDateTime moment = QDateTime(QDate(2004, 2, 3), QTime(0, 0)).addSecs(60 * ++minute);
        run.SetClock([moment] { return moment; });
        const TBackupOutcome outcome = run.Execute(sandbox.destination());
        if (!outcome.Failures.isEmpty())
            state.SkipWithError("the backup is not complete");
        // Deleting the copy is left out of the timing, and it keeps more than 100 MB per pass from
        // piling up in the temporary folder.
        state.PauseTiming();
        QDir(outcome.BackupFolder).removeRecursively();
        state.ResumeTiming();
    }
}
// The count is fixed because each pass copies over 100 MB; three passes bound the running time.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
