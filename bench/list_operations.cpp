// The list operations a user waits for on a large folder or library view of
// 20,000 rows: the quick filter (contains), selecting all with the selection's
// summary, moving a block of 1,000 selected rows by one place, and the rowset
// export of 10,000 rows.
#include "ListBenchSupport.h"

#include <QFileInfo>
#include <QItemSelectionModel>

#include <numeric>

namespace {

using namespace listbench;

// Each benchmark builds a FilledBench, which generates the requested number of rows and hands them
// to the list in generated order, then drives bench.list through one operation. Where an iteration
// would otherwise start from the result of the one before, that state is reset with the timer
// paused, or the step is undone by the next iteration. The counters are read after the loop and so
// describe the state the last iteration left.
struct FilledBench : ListBench {
    explicit FilledBench(int count) : rows(makeRows(count))
    {
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        fill(rows, order);
    }
    std::vector<TListItemData> rows;
};

void BM_QuickFilterContains(benchmark::State &state)
{
    FilledBench bench(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Runs before the timed call so that the filter text changes in each iteration; otherwise,
        // from the second one on, the "7" already in force would be applied again.
        bench.list->ApplyQuickFilter(QStringLiteral("Artist"), QString(), false);
        state.ResumeTiming();
        bench.list->ApplyQuickFilter(QStringLiteral("Artist"), QStringLiteral("7"), false);
    }
    state.counters["shown"] = bench.list->GetVisibleCount();
}

void BM_SelectAllAndSummary(benchmark::State &state)
{
    FilledBench bench(int(state.range(0)));
    TSelectionStruct summary;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the second iteration would select rows that are already selected.
        bench.list->ClearSelection();
        state.ResumeTiming();
        bench.list->SelectAll();
        bench.list->GetSelectionSummary(summary);
    }
    state.counters["selected"] = summary.ItemCount;
}

void BM_MoveBlockByOne(benchmark::State &state)
{
    FilledBench bench(int(state.range(0)));
    QItemSelection block;
    TListItemModel *model = bench.list->Model();
    // Both corners are inclusive: 5000 to 5999 is 1,000 rows over the full width. The row count
    // must be at least 6,000 for the lower corner to exist.
    block.select(model->index(5000, 0), model->index(5999, model->columnCount() - 1));
    bench.tree->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
    bool down = true;
    for (auto _ : state) {
        if (down)
            bench.list->MoveSelectionDown();
        else
            bench.list->MoveSelectionUp();
        // Alternating keeps the block near its place, with its first row going 5000, 5001, 5000.
        // Moving down alone, it would reach the end of 20,000 rows after 14,000 moves.
        down = !down;
    }
    state.counters["selected"] = bench.list->GetSelectedCount();
}

void BM_ExportRowsetXml(benchmark::State &state)
{
    FilledBench bench(int(state.range(0)));
    const QString target = bench.home.filePath(QStringLiteral("export.xml"));
    for (auto _ : state)
        bench.list->ExportRowsetXml(target, false);
    state.counters["bytes"] = double(QFileInfo(target).size());
}

} // namespace

BENCHMARK(BM_QuickFilterContains)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllAndSummary)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBlockByOne)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportRowsetXml)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
