// Reading and writing playlists of 10,000 entries over existing (empty) files,
// warm cache: the readers test every file for existence.
#include "tools/core/PlaylistIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 10000;

// Creates the files once for all six benchmarks. Each QFile closes at the end of its pass, so
// 10,000 handles are not held open together.
struct PlaylistBenchFolder {
    QTemporaryDir Dir;
    QStringList Files;
    PlaylistBenchFolder()
    {
        QDir().mkpath(Dir.filePath(QStringLiteral("music")));
        for (int i = 0; i < kEntries; ++i) {
            Files << Dir.filePath(QStringLiteral("music/Track %1 - Some Title.mp3").arg(i));
            QFile f(Files.last());
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot create the bench files");
        }
    }
    static PlaylistBenchFolder &get()
    {
        static PlaylistBenchFolder folder;
        return folder;
    }
};

void fill(IPlaylistWriter &w)
{
    int i = 0;
    // The ampersand is a character that markup formats have to escape; the running number keeps
    // the titles distinct.
    for (const QString &f : PlaylistBenchFolder::get().Files)
        w.AddEntry(f, QStringLiteral("Artist & Title %1").arg(i++), 215);
}

template <typename T> void BM_Write(benchmark::State &state)
{
    // Filled before the loop, so a pass measures SaveToFile alone, writing over the same target
    // each time.
    T w;
    w.ExtendedInfo = true;
    fill(w);
    const QString target = PlaylistBenchFolder::get().Dir.filePath(QStringLiteral("w.list"));
    for (auto _ : state)
        w.SaveToFile(target);
}

template <typename T> void BM_Read(benchmark::State &state)
{
    // The same class first writes the source, so each format is read back from its own output.
    T w;
    w.ExtendedInfo = true;
    fill(w);
    const QString source = PlaylistBenchFolder::get().Dir.filePath(QStringLiteral("r.list"));
    w.SaveToFile(source);
    for (auto _ : state) {
        // A new reader per pass starts without entries; making and destroying it is part of the
        // time.
        T r;
        r.LoadFromFile(source);
        // A full count also shows that no entry was dropped by the existence test.
        if (r.EntryCount() != kEntries)
            state.SkipWithError("entries lost");
    }
}

BENCHMARK(BM_Write<TM3UClass>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<TPLSClass>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<TBPLClass>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TM3UClass>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TPLSClass>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBPLClass>)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
