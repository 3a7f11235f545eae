// The player's data module over a store of 100 playlists x 1,000 entries: its start
// (settings, engine, store read) and its exit (both files written, twice the store).
// Everything happens in a temporary home and program-files folder, with no sound device.
#include "player/core/OrsenDataModule.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"
#include "PlayerBenchHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchHome {
    QTemporaryDir dir;
    QString store;
    BenchHome()
    {
        playerbench::PointHomeAt(dir.path());
        playerbench::UseResourcesIn(dir.path());
        store = playerbench::UseStoreIn(dir.path());
        playerbench::WriteLargeStore(store);
        // The settings file as a previous run left it, without a sound device.
        TOrsenSettings settings = playerbench::QuietSettings();
        WriteStore(OrsenFolders::SettingsFile(), settings);
    }
};

BenchHome &benchHome()
{
    static BenchHome home;
    return home;
}

void BM_DataModuleCreate(benchmark::State &state)
{
    benchHome();
    TAudioEngine engine;
    for (auto _ : state) {
        TOrsenHost host;
        host.Engine = &engine;
        auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        state.PauseTiming();
        if (module->PlaylistHandler().PlaylistCollection.Count() != 100)
            state.SkipWithError("the store was not read");
        module.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DataModuleCreate)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DataModuleDestroy(benchmark::State &state)
{
    benchHome();
    TAudioEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        TOrsenHost host;
        host.Engine = &engine;
        auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        if (module->PlaylistHandler().PlaylistCollection.Count() != 100)
            state.SkipWithError("the store was not read");
        state.ResumeTiming();
        module.reset();
    }
}
BENCHMARK(BM_DataModuleDestroy)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
