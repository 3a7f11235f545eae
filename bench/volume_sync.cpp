// Synchronising a volume of 20,000 files with its folder: unchanged, warm (target
// under 2 s), and with 1,000 files changed on disk, which are read again.
#include "library_fixture.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

constexpr int kFiles = 20000;
constexpr int kChanged = 1000;

struct SyncedVolume {
    benchlib::Library lib;
    QString root;
    QStringList files;

    SyncedVolume()
    {
        root = lib.dir.filePath(QStringLiteral("volume"));
        for (int i = 0; i < kFiles; ++i) {
            // Album folders of a dozen files, as the tags say.
            const QString name =
                QStringLiteral("%1/Album %2/%3.mp3").arg(root).arg(i / 12).arg(i, 6, 10, QLatin1Char('0'));
            benchlib::writeTaggedFile(name, i);
            files << name;
        }
        TLibraryServices services;
        services.Management = lib.module.get();
        lib.zelvar->SetLibraryServices(services);
        // The first run adds every file; the benchmarks start from a synchronised volume.
        lib.zelvar->SynchronizeVolume(1, true, {root}, false);
    }

    int storedRows() { return lib.zelvar->GetFileCount(); }
};

SyncedVolume &volume()
{
    static SyncedVolume synced;
    return synced;
}

void BM_SyncUnchangedVolume(benchmark::State &state)
{
    SyncedVolume &v = volume();
    if (v.storedRows() != kFiles) {
        state.SkipWithError("the volume was not filled");
        return;
    }
    v.lib.zelvar->SynchronizeVolume(1, true, {v.root}, false); // warm
    for (auto _ : state)
        v.lib.zelvar->SynchronizeVolume(1, true, {v.root}, false);
    state.counters["files"] = kFiles;
    state.counters["files_per_second"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SyncUnchangedVolume)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SyncVolumeWithChangedFiles(benchmark::State &state)
{
    SyncedVolume &v = volume();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every 20th file gets a new age; the packed stamp counts in 2-second steps.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(3600 + 10 * ++round);
        for (int i = 0; i < kFiles; i += kFiles / kChanged) {
            QFile f(v.files.at(i));
            f.open(QIODevice::ReadWrite);
            f.setFileTime(stamp, QFileDevice::FileModificationTime);
        }
        state.ResumeTiming();
        v.lib.zelvar->SynchronizeVolume(1, true, {v.root}, false);
    }
    state.counters["changed_files"] = kChanged;
    state.counters["us_per_changed_file"] =
        benchmark::Counter(double(kChanged) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyncVolumeWithChangedFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
