// Moving 2,000 selected files of the database view to another folder on the same
// file system: the files moved, each row given its new folder and name in one
// transaction, the list rows renamed.
#include "ListBenchSupport.h"
#include "library_fixture.h"

#include "controls/FolderDialog.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "tests/mainwindow/FakeMainForm.h"
#include "tests/support/FollowingLibrary.h"

#include "foundation/core/MessageService.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace listbench;

// Each round builds a new source folder with its files and rows, then times only the move action;
// the set-up and the check run while the timer is paused.
void BM_MoveSelectedFiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    ListBench bench;
    benchlib::Library library;
    mainformtest::FakeMainForm main;
    main.ViewKind = 2;
    main.DatabaseList = bench.list.get();
    main.MainDataModule = library.zelvar.get();
    main.FolderDialog = new TCLVFolderDialog(&main);
    TActionDataModule module(&main);
    // The rows follow the moves from the record of file changes, as in the program.
    const zvtest::FollowingLibrary following(*library.zelvar);
    MessageService::setHandler([](TMessageKind, const QString &, const QString &text) {
        fprintf(stderr, "%s\n", qPrintable(text));
    });
    TSqlConnection &db = library.zelvar->DBEConnection();
    // Numbers the folders, from0 and to0, then from1 and to1, so no round finds files left by an
    // earlier one.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString source = bench.home.filePath(QStringLiteral("from%1").arg(round));
        const QString target = bench.home.filePath(QStringLiteral("to%1").arg(round++));
        QDir().mkpath(source);
        QDir().mkpath(target);
        std::vector<TListItemData> rows = makeRows(count);
        db.BeginTrans();
        QSqlQuery insert = db.NewQuery();
        insert.prepare(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, ?, ?)"));
        // The generated Id names the file first and is replaced by the database id last, so the
        // two steps can't be swapped. The list row's Path ends in a slash, while the path column
        // holds the folder without one, the form the check below compares with target.
        for (TListItemData &row : rows) {
            row.Path = source + QLatin1Char('/');
            row.FileName = QStringLiteral("%1.mp3").arg(row.Id);
            QFile file(row.FullName());
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(4096, 'a'));
            insert.addBindValue(source);
            insert.addBindValue(row.FileName);
            insert.exec();
            row.Id = qint32(insert.lastInsertId().toLongLong());
        }
        db.CommitTrans();
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        bench.fill(rows, order);
        bench.list->SelectAll();
        // Queued before the action is triggered, because the folder browser is modal and the
        // answer has to come from inside its event loop. The target is captured by value, and OK
        // is clicked only if the active modal widget is the browser and it accepts the folder.
        QTimer::singleShot(0, [target] {
            auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
            if (browser && browser->SelectFolder(target))
                browser->OKButton->click();
        });
        state.ResumeTiming();
        module.actMoveFiles->trigger();
        state.PauseTiming();
        // Both sides must agree: count files on disk and count rows under the new path.
        // SkipWithError doesn't leave the loop by itself, hence the break.
        if (QDir(target).entryList(QDir::Files).size() != count ||
            db.Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE path = ?"), {target}).toInt() != count) {
            state.SkipWithError("not every file or row was moved");
            break;
        }
        // The next round starts with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    MessageService::setHandler({});
}
BENCHMARK(BM_MoveSelectedFiles)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
