// The custom browse view over a generated library of 100,000 files: expanding
// its Artists, Genres, Albums and Decades roots, a folder and a level of the
// user's hierarchy (each time from freshly built roots), and running the node
// statements of the five duplicate tests to their last row.
#include "generated_library.h"

#include "dbexplorer/core/CustomViewModel.h"
#include "dbexplorer/core/CustomViewStatements.h"
#include "dbexplorer/core/DBEDataset.h"
#include "platform/MountTable.h"

#include <benchmark/benchmark.h>

namespace {

namespace K = CustomViewKind;

benchlib::GeneratedLibrary &library()
{
    static benchlib::GeneratedLibrary generated;
    return generated;
}

struct Tree {
    Tree() : model(*library().zelvar)
    {
        MountTable::SetTableForTests([] { return QList<TMountEntry>{{"/", "ext4", "/dev/sda1"}}; });
        model.SetHierarchy({QStringLiteral("Artist"), QStringLiteral("Album")});
        model.SetErrorHandler([](const QString &message) { qFatal("%s", qPrintable(message)); });
    }
    ~Tree() { MountTable::SetTableForTests({}); }
    void roots() { model.BuildRootNodes(QStringLiteral("1;3;5;21;9;26"), QStringLiteral("1;1;1;1;1;1")); }
    QModelIndex expand(const QModelIndex &node)
    {
        model.LoadChildren(node);
        return node;
    }
    QModelIndex first(const QModelIndex &node) { return model.index(0, 0, expand(node)); }

    TCustomViewModel model;
};

// Expands the node that path picks from freshly built roots; counts its children.
void expandOnce(benchmark::State &state, quint8 rootKind, int depth)
{
    Tree tree;
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.roots();
        QModelIndex node = tree.model.FindRootNode(rootKind);
        for (int level = 0; level < depth; ++level)
            node = tree.first(node);
        state.ResumeTiming();
        tree.expand(node);
        children = tree.model.rowCount(node);
    }
    if (children == 0)
        state.SkipWithError("the node has no children");
    state.counters["children"] = children;
}

void BM_ExpandArtists(benchmark::State &state)
{
    expandOnce(state, K::Artists, 0);
}
void BM_ExpandGenres(benchmark::State &state)
{
    expandOnce(state, K::Genres, 0);
}
void BM_ExpandAlbums(benchmark::State &state)
{
    expandOnce(state, K::Albums, 0);
}
void BM_ExpandDecades(benchmark::State &state)
{
    expandOnce(state, K::Decades, 0);
}
// "/" then "music" then "disc 1": its artists' folders.
void BM_ExpandFolder(benchmark::State &state)
{
    expandOnce(state, K::Folders, 3);
}
// The albums of the first artist of the hierarchy.
void BM_ExpandHierarchyLevel(benchmark::State &state)
{
    expandOnce(state, K::Hierarchy, 1);
}

void BM_DuplicateTest(benchmark::State &state)
{
    const TSqlStatement statement = CustomViewStatements::DuplicateTest(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query = TDBEDataset::Run(library().db(), statement);
        rows = 0;
        while (query.next())
            ++rows;
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_ExpandArtists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandGenres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAlbums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandDecades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandHierarchyLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateTest)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
