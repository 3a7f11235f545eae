// Adding tagged files into the library: files per second into an empty library,
// and the cost per file once the library already holds 10,000 or 50,000 rows,
// which must stay flat (album look-ups by GUID and the duplicate check must not
// scan the whole table per file).
#include "library_fixture.h"

#include <benchmark/benchmark.h>


namespace {

using benchlib::Library;

// Written once per run; the benchmark reads them warm.
const QStringList &sourceFiles(int count)
{
    static QTemporaryDir dir;
    static QStringList files;
    while (files.size() < count) {
        const QString name =
            dir.filePath(QStringLiteral("music/%1.mp3").arg(files.size(), 6, 10, QLatin1Char('0')));
        benchlib::writeTaggedFile(name, int(files.size()));
        files << name;
    }
    return files;
}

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
