// Filling the database list from the standard record query over a generated
// library of 100,000 files (20 volumes, 8,000 albums, 2,000 subtracks): the row
// count for the progress window, reading every record by position, the rows put
// into the model on a shown tree and its first paint; and the heap each row keeps.
#include "ListBenchSupport.h"
#include "generated_library.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"

#include <malloc.h>

namespace {

benchlib::GeneratedLibrary &library()
{
    static benchlib::GeneratedLibrary generated;
    return generated;
}

struct DatabaseList {
    DatabaseList()
    {
        view.resize(1200, 700);
        tree = new QTreeView(&view);
        tree->setObjectName(QStringLiteral("DBEListView"));
        tree->resize(1200, 700);
        list = std::make_unique<TCLVDBEContainer>(
            &view, tree, AppFolders::resourcesFolder() + QStringLiteral("/columns/dbetemplate.xml"), false,
            true, false);
        // Progress as the view reports it, without a window.
        list->SetProgressRange([this](int maximum, int, const QString &) { range = maximum; });
        list->SetProgressStep([this](int position, const QString &) { step = position; });
        list->SetCancelQuery([] { return false; });
        view.show();
        QApplication::processEvents();
    }

    QWidget view;
    QTreeView *tree = nullptr;
    std::unique_ptr<TCLVDBEContainer> list;
    int range = 0;
    int step = 0;
};

TDBEDataset firstFiles(int count)
{
    return TDBEDataset(library().db(),
                       DBEStatements::StandardRecords().And(TSqlCondition("tblDetail.id <= ?", {count})));
}

std::size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void BM_FillFromStandardRecords(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const TDBEDataset dataset = firstFiles(rows);
    DatabaseList list;
    for (auto _ : state) {
        list.list->FillFromDataset(dataset);
        QApplication::processEvents();
    }
    if (list.range != rows || list.list->Model()->rowCount() != rows)
        state.SkipWithError("the list does not hold the rows asked for");

    list.list->Clear();
    const std::size_t before = heapInUse();
    list.list->FillFromDataset(dataset);
    const std::size_t after = heapInUse();
    state.counters["bytes_per_row"] = double(after - before) / rows;
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_CountStandardRecords(benchmark::State &state)
{
    const TDBEDataset dataset = firstFiles(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dataset.RecordCount());
}

// Opening a mix row of a 1,500-row list: its subtracks read and the tree repainted.
void BM_ExpandMix(benchmark::State &state)
{
    DatabaseList list;
    list.list->FillFromDataset(firstFiles(1500));
    const QModelIndex mix = list.list->Model()->index(0, 0);
    for (auto _ : state) {
        list.list->LoadSubtracks(library().db(), mix, 1);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_FillFromStandardRecords)->Arg(1500)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountStandardRecords)->Arg(1500)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandMix)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
