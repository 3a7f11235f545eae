// Adding tagged files into the library: files per second into an empty library,
// and the cost per file once the library already holds 10,000 or 50,000 rows,
// which must stay flat (album look-ups by GUID and the duplicate check must not
// scan the whole table per file).
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace {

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

TManagementHost quietHost()
{
    TManagementHost host;
    host.Base.PostProgress = [](const QString &) {};
    host.Base.Terminate = [](int) {};
    host.ProcessEvents = [] {};
    return host;
}

QByteArray textFrame(const char *id, const QByteArray &text)
{
    const QByteArray body = QByteArray(1, '\0') + text;
    QByteArray out(id, 4);
    const quint32 n = quint32(body.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(2, '\0');
    return out + body;
}

QByteArray taggedFile(int i)
{
    QByteArray frames = textFrame("TPE1", "Artist " + QByteArray::number(i % 97)) +
                        textFrame("TIT2", "Title " + QByteArray::number(i)) +
                        textFrame("TALB", "Album " + QByteArray::number(i / 12)) + textFrame("TYER", "1999") +
                        textFrame("TRCK", QByteArray::number(i % 12 + 1));
    const quint32 size = quint32(frames.size());
    QByteArray out("ID3\x03\x00\x00", 6);
    out.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F));
    out.append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
    out += frames;
    for (int f = 0; f < 4; ++f) {
        out.append(char(0xFF)).append(char(0xFB)).append(char(0x90)).append(char(0x00));
        out.append(QByteArray(413, char(f + 1)));
    }
    return out;
}

// Written once per run; the benchmark reads them warm.
const QStringList &sourceFiles(int count)
{
    static QTemporaryDir dir;
    static QStringList files;
    while (files.size() < count) {
        const QString name =
            dir.filePath(QStringLiteral("music/%1.mp3").arg(files.size(), 6, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(taggedFile(int(files.size())));
        files << name;
    }
    return files;
}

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
        db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Lib')"));
        db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Vol')"));
        module = std::make_unique<TManagementDataModule>(db, settings, quietHost());
    }

    // Rows of earlier batches, a dozen files per album, written straight in.
    void prefill(int rows)
    {
        TSqlConnection &db = zelvar->DBEConnection();
        db.BeginTrans();
        QSqlQuery album = db.NewQuery();
        album.prepare(QStringLiteral("INSERT INTO tblPictures (id_guid, Album) VALUES (?, ?)"));
        QSqlQuery file = db.NewQuery();
        file.prepare(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, PictureID, filesize, "
                                    "songlength) VALUES (1, '/old', ?, ?, 1000, 10)"));
        qint64 albumId = 0;
        for (int i = 0; i < rows; ++i) {
            if (i % 12 == 0) {
                album.addBindValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
                album.addBindValue(QStringLiteral("Old %1").arg(i / 12));
                album.exec();
                albumId = album.lastInsertId().toLongLong();
            }
            file.addBindValue(QStringLiteral("%1.mp3").arg(i));
            file.addBindValue(albumId);
            file.exec();
        }
        db.CommitTrans();
    }
};

void BM_AddFilesToEmptyLibrary(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList files = sourceFiles(count).mid(0, count);
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<Library>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib->module->AddFiles(1, files, true, false));
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddFilesToEmptyLibrary)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Adds the same batch of 2,000 files to a library that holds storedRows rows already.
void addBatch(benchmark::State &state, int storedRows, bool progressHandler)
{
    constexpr int batch = 2000;
    const QStringList files = sourceFiles(batch).mid(0, batch);
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<Library>();
        lib->prefill(storedRows);
        if (progressHandler)
            lib->module->OnAddProgress = [](int written) { benchmark::DoNotOptimize(written); };
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib->module->AddFiles(1, files, true, false));
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_file"] =
        benchmark::Counter(double(batch) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Into libraries of growing size: the per-file time should be about the same for 10,000
// and 50,000 stored rows.
void BM_AddFilesIntoFilledLibrary(benchmark::State &state)
{
    addBatch(state, int(state.range(0)), false);
    state.counters["library_rows"] = double(state.range(0));
}
BENCHMARK(BM_AddFilesIntoFilledLibrary)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The wizard's progress handler runs before every file, and the rows written so far are
// committed before it: here a handler that does nothing.
void BM_AddFilesWithProgressHandler(benchmark::State &state)
{
    addBatch(state, 0, true);
}
BENCHMARK(BM_AddFilesWithProgressHandler)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
