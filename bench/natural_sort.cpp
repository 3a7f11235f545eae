// Sorting a large folder listing by the natural file-name comparison.
#include "foundation/core/NaturalSort.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Generates mixed-case names with numbers of varying length and times std::sort over them, once
// with NaturalCompare and once with QString's own order as the yardstick. The generator's seed is
// fixed, so both benchmarks sort the same names for the same count, in every run.
QStringList makeNames(int count)
{
    QRandomGenerator random(7);
    static const char *const words[] = {"Track", "track", "Intro", "Disc", "Live at", "Remix", "Part", "CD"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("%1 %2 - %3 %4.mp3")
                     .arg(QLatin1String(words[random.bounded(8)]))
                     .arg(random.bounded(1, 30))
                     .arg(QLatin1String(words[random.bounded(8)]))
                     .arg(random.bounded(1, 100000));
    }
    return names;
}

void BM_NaturalSort(benchmark::State &state)
{
    const QStringList names = makeNames(int(state.range(0)));
    for (auto _ : state) {
        // The list is shared until begin() detaches it, so the copying falls within the timed
        // part. Sorting names itself would give later iterations sorted input.
        QStringList copy = names;
        // Equal names must yield false, as std::sort demands; hence less than zero and not less
        // than or equal.
        std::sort(copy.begin(), copy.end(),
                  [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OrdinalSortForComparison(benchmark::State &state)
{
    const QStringList names = makeNames(int(state.range(0)));
    for (auto _ : state) {
        QStringList copy = names;
        // Compares by character code, so "10" sorts before "2" and "Track" before "track".
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_NaturalSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinalSortForComparison)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
