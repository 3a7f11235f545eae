// The player's data module over a store of 100 playlists x 1,000 entries: its start
// (settings, engine, store read) and its exit (both files written, twice the store).
// Everything happens in a temporary home and program-files folder, with no sound device.
#include "player/core/OrsenDataModule.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"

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
        for (const char *name : {"config", "data", "cache", "resources/skins"})
            QDir(dir.path()).mkpath(QLatin1String(name));
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(dir.filePath(QStringLiteral("resources"))));
        qputenv("ZV_AUDIO_OUTPUT", "null");
        KeyStore::resetCache();
        store = dir.filePath(QStringLiteral("playlists.ops"));
        RegistryKey reg;
        reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true);
        reg.writeString(QStringLiteral("PlaylistPath"), store);

        TPlaylistHandler handler;
        for (int p = 0; p < 100; ++p) {
            TPlaylistItem *playlist = handler.PlaylistCollection.Add(QStringLiteral("Playlist %1").arg(p),
                                                                     QStringLiteral("Comment"), QString());
            for (int e = 0; e < 1000; ++e)
                playlist->AddEntry(QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Title.mp3")
                                       .arg(e % 300)
                                       .arg(e % 40)
                                       .arg(e % 20 + 1),
                                   QStringLiteral("Artist %1").arg(e % 300),
                                   QStringLiteral("Title %1").arg(e), QStringLiteral("Album %1").arg(e % 40),
                                   QStringLiteral("Electronic"), QString(), QString(), QString(),
                                   quint8(e % 6), 1990 + e % 30, 180 + e % 400, 192, QStringLiteral("05/12"),
                                   quint32(e % 7));
        }
        WriteStore(store, handler);
        // The settings file as a previous run left it, without a sound device.
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.OutputType = FSOUND_OUTPUT_NOSOUND;
        settings.FadeWhenClosing = false;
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
