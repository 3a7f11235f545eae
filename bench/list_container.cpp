// Sorting a file list of 20,000 rows by a header click: by title in natural order
// (the text comparison of file names) and by length (a number), through the list
// container and its tree view, as the user sorts a large folder or library view.
#include "ListBenchSupport.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using namespace listbench;

// The rows in a fresh random order, all filled, as a folder read gives them.
void refill(ListBench &bench, const std::vector<TListItemData> &rows, std::mt19937 &shuffle)
{
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), shuffle);
    bench.fill(rows, order);
}

void sortByHeader(benchmark::State &state, const char *id)
{
    ListBench bench;
    const std::vector<TListItemData> rows = makeRows(int(state.range(0)));
    std::mt19937 shuffle(5);
    const int column = bench.column(id);
    for (auto _ : state) {
        state.PauseTiming();
        refill(bench, rows, shuffle);
        state.ResumeTiming();
        bench.list->HeaderClick(column);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortByTitle(benchmark::State &state)
{
    sortByHeader(state, "cn_title");
}

void BM_SortByLength(benchmark::State &state)
{
    sortByHeader(state, "cn_length");
}

} // namespace

BENCHMARK(BM_SortByTitle)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByLength)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
