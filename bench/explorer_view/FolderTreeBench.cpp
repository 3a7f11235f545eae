// The folder tree opening a folder of 5,000 subfolders: reading them, sorting them
// in the natural order and laying the expanded node out in the shown tree.
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSubfolders = 5000;

struct BigFolder {
    QTemporaryDir dir;
    QString path;

    BigFolder()
    {
        path = dir.filePath(QStringLiteral("Big"));
        for (int i = 0; i < kSubfolders; ++i)
            if (!QDir().mkpath(path + QStringLiteral("/Album %1").arg(i)))
                std::abort();
    }
};

void BM_FolderTreeExpandBigFolder(benchmark::State &state)
{
    static BigFolder big;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<TAudioExplorerTreeFrame>(nullptr, nullptr);
        frame->resize(300, 700);
        frame->show();
        const QModelIndex node = frame->Model->IndexOfPath(big.path);
        if (!node.isValid()) {
            state.SkipWithError("the folder is not in the tree");
            return;
        }
        frame->VirtualExplorerTreeview->scrollTo(node);
        QApplication::processEvents();
        state.ResumeTiming();

        frame->VirtualExplorerTreeview->expand(node);
        QApplication::processEvents(); // the layout and first paint of the opened node
        benchmark::DoNotOptimize(frame->Model->rowCount(node));

        state.PauseTiming();
        if (frame->Model->rowCount(node) != kSubfolders)
            state.SkipWithError("not every subfolder was listed");
        frame.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSubfolders);
}

} // namespace

BENCHMARK(BM_FolderTreeExpandBigFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
