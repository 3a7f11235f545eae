// The standard database's remembered-value lists, as the tag editors fill and read
// them, and opening a library database (safety copy and schema check included).
#include "database/core/DataModuleZelvar.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"

#include "platform/AppFolders.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Times adding artists and reading the list back, and constructing a library module on a temporary
// folder. MemorySettings supplies that folder and keeps the recent database's path in memory, so
// the user's own settings are not touched. Both modules get their host from quietHost().
class MemorySettings : public IDatabaseSettings {
public:
    explicit MemorySettings(const QString &folder) : m_folder(folder) {}
    QString GetRecentDatabase() override { return m_recent; }
    void SetRecentDatabase(const QString &path) override { m_recent = path; }
    bool GetCompressDatabase() override { return false; }
    QString GetDataPath() override { return m_folder + QLatin1Char('/'); }

private:
    QString m_folder;
    QString m_recent;
};

// Progress texts are dropped, and a request to terminate does nothing, so the benchmark process
// keeps running.
TDatabaseHost quietHost()
{
    TDatabaseHost host;
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    return host.Complete();
}

void BM_AddAndReadArtists(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/zelvar2.dat"), dir.filePath("zelvar2.mdb"));
    // The copy takes over the permissions of the resource, which may be read-only; the module has
    // to write to it.
    QFile::setPermissions(dir.filePath("zelvar2.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    TStandardDatabaseDataModule module(dir.path(), quietHost());
    const int count = static_cast<int>(state.range(0));
    QStringList list;
    int round = 0;
    for (auto _ : state) {
        // The round makes every name new, so the list grows: with 100 names, the third round reads
        // back at least 300.
        for (int i = 0; i < count; ++i)
            module.AddArtist(QStringLiteral("Artist %1 %2").arg(round).arg(i));
        module.GetArtists(list);
        benchmark::DoNotOptimize(list.size());
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddAndReadArtists)->Arg(100)->Arg(1000);

void BM_OpenLibrary(benchmark::State &state)
{
    // The folder outlives the loop, so later iterations open what the first one left there.
    QTemporaryDir dir;
    MemorySettings settings(dir.path());
    for (auto _ : state) {
        TZelvarDataModule module(settings, QString(), quietHost());
        benchmark::DoNotOptimize(module.IsConnected());
    }
}
BENCHMARK(BM_OpenLibrary);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
