// The explorer list reading a folder: scan plus fill to rows sorted by title, over
// a generated folder of 2,000 MP3 files (ID3v2 with a 30 KB cover, ID3v1) and 200
// Ogg files, and over a tree of 50 folders holding the same files (hard links, so
// the page cache stays warm). Reports files per second and the longest time the
// list went without asking its cancel query (the progress window's Cancel
// button waits that long).
#include "ListBenchSupport.h"
#include "tagged_mp3.h"

#include "mainwindow/gui/CLVMP3Container.h"
#include "tests/tagmodel/oggwma/OggTestFiles.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int kMp3Files = 2000;
constexpr int kOggFiles = 200;
constexpr int kTreeFolders = 50;

QByteArray mp3Bytes(int i)
{
    return benchlib::taggedMp3(i, kMp3Files, 30 * 1024, 40);
}

QByteArray oggBytes(int i)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg " + QByteArray::number(i), "ARTIST=Ogg Artist"};
    return oggtest::buildFile(spec);
}

struct Corpus {
    QTemporaryDir dir;
    QString flat;
    QString tree;

    Corpus()
    {
        flat = dir.filePath(QStringLiteral("flat/"));
        tree = dir.filePath(QStringLiteral("tree/"));
        QDir().mkpath(flat);
        for (int f = 0; f < kTreeFolders; ++f)
            QDir().mkpath(tree + QStringLiteral("folder %1").arg(f));
        const int total = kMp3Files + kOggFiles;
        for (int i = 0; i < total; ++i) {
            const bool mp3 = i < kMp3Files;
            const QString name = QStringLiteral("%1%2")
                                     .arg(i, 5, 10, QLatin1Char('0'))
                                     .arg(mp3 ? QStringLiteral(".mp3") : QStringLiteral(".ogg"));
            QFile file(flat + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(mp3 ? mp3Bytes(i) : oggBytes(i)) < 0)
                std::abort();
            file.close();
            const QString linked = tree + QStringLiteral("folder %1/").arg(i % kTreeFolders) + name;
            if (::link(QFile::encodeName(flat + name).constData(), QFile::encodeName(linked).constData()) !=
                0)
                std::abort();
        }
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

void scanAndFill(benchmark::State &state, bool inTree)
{
    const Corpus &files = corpus();
    listbench::ListBench bench;
    auto *tree = new QTreeView(&bench.view);
    tree->setObjectName(QStringLiteral("MP3ExplorerListView"));
    tree->resize(900, 600);
    TCLVMP3Container list(&bench.view, tree, bench.list->ColumnsFile(), false, true, false);
    list.SetRecursive(inTree);
    list.HeaderClick(list.Model()->ColumnOfId(QStringLiteral("cn_title")));

    QElapsedTimer clock;
    qint64 lastQuestion = 0;
    qint64 longestGap = 0;
    list.SetCancelQuery([&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = qMax(longestGap, now - lastQuestion);
        lastQuestion = now;
        return false;
    });

    qint64 rows = 0;
    for (auto _ : state) {
        clock.start();
        lastQuestion = 0;
        if (list.LoadFolder(inTree ? files.tree : files.flat))
            state.SkipWithError("cancelled");
        list.FillTree();
        // The sort after the last row runs without a question too.
        longestGap = qMax(longestGap, clock.nsecsElapsed() - lastQuestion);
        rows = list.Model()->rowCount();
    }
    if (rows != kMp3Files + kOggFiles)
        state.SkipWithError("not every file was listed");
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["longest_gap_ms"] = double(longestGap) / 1e6;
    state.SetLabel(inTree ? "50 folders" : "one folder");
}

void BM_ExplorerScanFolder(benchmark::State &state)
{
    scanAndFill(state, false);
}
void BM_ExplorerScanTree(benchmark::State &state)
{
    scanAndFill(state, true);
}

} // namespace

BENCHMARK(BM_ExplorerScanFolder)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ExplorerScanTree)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
