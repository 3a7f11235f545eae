// Gathering audio files by the library's mask list through a tree of 50,000 files
// (artist / album folders, pictures and playlists among the audio files): files
// found per second, warm.
#include "database/core/FileGatherer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kFiles = 50000;

// The tree on disk together with the number of audio files in it, which is the result a gathering
// must reach. The folder is deleted with the object.
struct Tree {
    QTemporaryDir dir;
    int audio = 0;

    Tree()
    {
        // The first six entries are audio, and the i % 8 < 6 test below relies on that order.
        // 50,000 files make 6,250 full rounds, so 37,500 are audio.
        static const char *const kinds[] = {".mp3", ".mp3", ".mp3", ".ogg", ".wma", ".mpc", ".jpg", ".m3u"};
        for (int i = 0; i < kFiles; ++i) {
            // 20 files to an album and 50 albums to an artist: file 1020 goes to "Artist 1/Album
            // 51". The folder is made only for the first file of each album.
            const QString folder =
                dir.filePath(QStringLiteral("Artist %1/Album %2").arg(i / 1000).arg(i / 20));
            if (i % 20 == 0)
                QDir().mkpath(folder);
            const char *kind = kinds[i % 8];
            QFile f(QStringLiteral("%1/Track %2%3")
                        .arg(folder)
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(QLatin1String(kind)));
            f.open(QIODevice::WriteOnly);
            f.write("0123456789");
            if (i % 8 < 6)
                ++audio;
        }
    }
};

// Built on the first call and kept until the program ends, so repeated calls of the benchmark
// share one tree.
Tree &tree()
{
    static Tree t;
    return t;
}

void BM_GatherAudioRecursive(benchmark::State &state)
{
    Tree &t = tree();
    const TFileGatherer gatherer(TFileGatherer::AudioMasks);
    qsizetype found = gatherer.Gather(t.dir.path(), true).size(); // warm
    for (auto _ : state) {
        found = gatherer.Gather(t.dir.path(), true).size();
        benchmark::DoNotOptimize(found);
    }
    if (found != t.audio)
        state.SkipWithError("not every audio file was found");
    state.counters["files_in_tree"] = kFiles;
    state.counters["files_found"] = double(found);
    // The rate counts every file in the tree, pictures and playlists included, not only the
    // matches.
    state.counters["files_per_second"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GatherAudioRecursive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
