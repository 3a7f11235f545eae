// The data module's playlist operations over 1,000 generated tagged MP3s in a
// temporary home: a whole folder added to the selected playlist (files/s, warm
// cache), and 1,000 files enqueued into an active playlist of 10,000 entries.
#include "player/core/OrsenDataModule.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"

#include "tagged_mp3.h"
#include "PlayerBenchHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both the number of files in the folder and the number enqueued; the checks after each pass rely
// on it.
constexpr int kFiles = 1000;

// Points the home, resources and store into the temporary folder before it asks for the settings
// path, so the settings land there as well. They are written before makeModule builds a data
// module.
struct PlaylistsBenchHome {
    QTemporaryDir dir;
    QString folder;
    QStringList files;
    PlaylistsBenchHome()
    {
        QDir(dir.path()).mkpath(QStringLiteral("music"));
        playerbench::PointHomeAt(dir.path());
        playerbench::UseResourcesIn(dir.path());
        playerbench::UseStoreIn(dir.path());
        TOrsenSettings settings = playerbench::QuietSettings();
        WriteStore(OrsenFolders::SettingsFile(), settings);

        folder = dir.filePath(QStringLiteral("music"));
        for (int i = 0; i < kFiles; ++i) {
            // Spreads the files over 25 subfolders of 40 each: file 27 becomes "Artist 2/0027 -
            // Title.mp3". mkpath also succeeds when the folder already exists.
            const QString sub = folder + QStringLiteral("/Artist %1").arg(i % 25);
            QDir().mkpath(sub);
            const QString path = sub + QStringLiteral("/%1 - Title.mp3").arg(i, 4, 10, QLatin1Char('0'));
            QFile file(path);
            // A missing file would spoil every count below, so the process ends here.
            if (!file.open(QIODevice::WriteOnly) || file.write(benchlib::taggedMp3(i, kFiles, 4096, 40)) < 0)
                qFatal("cannot write the bench files");
            files << path;
        }
    }
};

PlaylistsBenchHome &playlistsHome()
{
    // Written once, on first use, and shared by both benchmarks.
    static PlaylistsBenchHome home;
    return home;
}

std::unique_ptr<TOrsenDataModule> makeModule(TAudioEngine &engine)
{
    // The host carries a raw pointer, so the caller's engine has to outlive the returned module;
    // both callers declare it first.
    TOrsenHost host;
    host.Engine = &engine;
    return std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
}

void BM_AddFolderToSelected(benchmark::State &state)
{
    PlaylistsBenchHome &home = playlistsHome();
    TAudioEngine engine;
    auto module = makeModule(engine);
    for (auto _ : state) {
        state.PauseTiming();
        TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("Folder"), QString(), QString());
        // AddFolderToSelected is given only a folder, so the new playlist has to be selected
        // beforehand.
        module->SetSelectedPlaylist(playlist);
        state.ResumeTiming();
        module->AddFolderToSelected(home.folder);
        state.PauseTiming();
        // The count comes out right only if the files of all 25 subfolders were added.
        if (playlist->EntryCount() != kFiles)
            state.SkipWithError("not every file was added");
        // Removed while the clock is paused, so each pass starts with a new, empty playlist.
        module->DeletePlaylist(playlist->ID());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// The first pass warms the cache.
BENCHMARK(BM_AddFolderToSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EnqueueIntoLargePlaylist(benchmark::State &state)
{
    PlaylistsBenchHome &home = playlistsHome();
    TAudioEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        auto module = makeModule(engine);
        TPlaylistItem *active = module->AddPlaylist(QStringLiteral("Orsen Playlist"), QString(), QString());
        // Only 1,000 files exist, so each one is used ten times: entry 1,000 has file 0 again.
        for (int e = 0; e < 10000; ++e) {
            active->AddEntry(home.files.at(e % kFiles), QStringLiteral("Artist"),
                             QStringLiteral("Title %1").arg(e), QStringLiteral("Album"), QString(), QString(),
                             QString(), QString(), 0, 2004, 1, 128, QStringLiteral("01"), 0);
        }
        // EnqueueFile is given no playlist; the check below expects the files in this one.
        module->SetActive(active);
        state.ResumeTiming();
        // Every tenth call passes true, 100 of the 1,000, so both values of the flag are measured.
        for (int i = 0; i < kFiles; ++i)
            module->EnqueueFile(home.files.at(i), i % 10 == 0);
        state.PauseTiming();
        if (active->EntryCount() != 10000 + kFiles)
            state.SkipWithError("not every file was enqueued");
        // Destroyed while paused, which keeps the module's exit out of the measured time.
        module.reset();
        state.ResumeTiming();
    }
}
// One pass already holds 1,000 enqueues, during which the playlist grows from 10,000 to 11,000
// entries.
BENCHMARK(BM_EnqueueIntoLargePlaylist)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
