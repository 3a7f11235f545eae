// The database view over a generated library of 100,000 files (20 volumes, 8,000
// albums, 2,000 subtracks): listing every file through RunQuery, which reads them
// under the program's progress window, until the list is painted; and reading 100
// selected rows again from the view's statement.
#include "ListBenchSupport.h"
#include "generated_library.h"

#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/GeneralDataModule.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"

#include <QItemSelectionModel>

namespace {

// Measures a shown database view in two ways, both through the DatabaseView fixture. The library
// is generated on the first call, inside that fixture's constructor, and shared afterwards, so its
// cost stays out of the timed loops. listAll is the timed work of the first benchmark but only the
// setup of the second, which times RequeryItems on the rows it selected. Each benchmark checks its
// row count, so a list that was not filled is reported as an error.
benchlib::GeneratedLibrary &library()
{
    static benchlib::GeneratedLibrary generated;
    return generated;
}

struct DatabaseView {
    DatabaseView()
    {
        window.resize(1200, 800);
        general = std::make_unique<TGeneralDataModule>(&window);
        DatabaseGuiContext().General = general.get();
        view = new TDBEViewBaseFrame(&window, library().zelvar.get(), nullptr, nullptr);
        view->setGeometry(0, 0, 1200, 800);
        window.show();
        QApplication::processEvents();
    }
    ~DatabaseView()
    {
        // Members are destroyed only after this body, and general goes before window. Left to its
        // parent window, the view would outlive the data module it was built beside.
        delete view;
        DatabaseGuiContext().General = nullptr;
    }
    void listAll()
    {
        view->RunQuery(DBEStatements::StandardRecords(), false, {}, true);
        // Painting waits in the event queue after RunQuery; handling it here puts it inside the
        // measured time.
        QApplication::processEvents();
    }

    QWidget window;
    std::unique_ptr<TGeneralDataModule> general;
    TDBEViewBaseFrame *view = nullptr;
};

void BM_RunQueryOfEveryFile(benchmark::State &state)
{
    DatabaseView db;
    for (auto _ : state)
        db.listAll();
    const int rows = db.view->Container()->Model()->rowCount();
    if (rows != library().Shape().Files)
        state.SkipWithError("the list does not hold every file");
    state.SetItemsProcessed(state.iterations() * rows);
}

// 100 rows spread over the list, each read again by its id.
void BM_RequeryHundredSelectedRows(benchmark::State &state)
{
    DatabaseView db;
    db.listAll();
    TCLVDBEContainer *list = db.view->Container();
    QItemSelectionModel *selection = db.view->DBEListView->selectionModel();
    QItemSelection rows;
    // With 100,000 rows the step is 1,000, which picks rows 0, 1,000 and so on up to 99,000.
    const int step = list->Model()->rowCount() / 100;
    for (int i = 0; i < 100; ++i) {
        const QModelIndex row = list->Model()->index(i * step, 0);
        rows.select(row, row);
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (list->GetSelectedCount() != 100)
        state.SkipWithError("100 rows are not selected");
    for (auto _ : state) {
        // A true result is taken as a row lost from the database.
        if (list->RequeryItems(db.view->CurrentDataset()))
            state.SkipWithError("a selected row vanished");
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

} // namespace

BENCHMARK(BM_RunQueryOfEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RequeryHundredSelectedRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
