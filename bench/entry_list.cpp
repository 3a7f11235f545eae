// The playlist manager's entry list over 10,000 entries whose files exist (warm
// cache): the list loaded with one existence test per entry, a sort by title written
// back into the playlist (ApplyContentsOrder), and the quick filter on every row.
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/PlaylistContentsModel.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistStore.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"

#include "ThrowAwayHome.h"
#include "PlayerBenchHome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures loading, sorting and filtering in one playlist panel that the three benchmarks share.
// The first call of world() writes the files, fills a playlist and shows the panel, before any
// timed loop starts. State carries over: the sort leaves the playlist in a new order, and the
// filter's check holds in any order because it only counts hidden rows. main creates the home
// folder before the application, and releases panel and module while the application still exists.
constexpr int kEntries = 10000;

TThrowAwayHome &entryListHome()
{
    static TThrowAwayHome home;
    return home;
}

struct EntryListWorld {
    // Declared first and so destroyed last: the module's host holds a pointer to it.
    TAudioEngine engine;
    std::unique_ptr<TOrsenDataModule> module;
    std::unique_ptr<TContentsEmbedPanel> panel;

    EntryListWorld()
    {
        TThrowAwayHome &home = entryListHome();
        QDir(home.path()).mkpath(QStringLiteral("music"));
        playerbench::UseResourcesIn(home.path());
        playerbench::UseStoreIn(home.path());
        TOrsenSettings settings = playerbench::QuietSettings();
        WriteStore(OrsenFolders::SettingsFile(), settings);

        TOrsenHost host;
        host.Engine = &engine;
        module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("Large"), QString(), QString());
        // The fixed seed gives the same titles in each run, so the sorts stay comparable.
        QRandomGenerator random(74);
        for (int i = 0; i < kEntries; ++i) {
            const QString file =
                home.filePath(QStringLiteral("music/%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
            QFile out(file);
            // Three bytes are enough, since the entry's fields are passed to AddEntry below and
            // the file only has to exist.
            if (!out.open(QIODevice::WriteOnly) || out.write("ID3") != 3)
                qFatal("cannot write the bench files");
            // 300 is even, so i % 300 keeps the parity of i: entry 301 becomes "Band 1", entry 302
            // "Artist 2". That makes exactly 5,000 of each, which the filter's check relies on.
            const QString artist =
                (i % 2 ? QStringLiteral("Band %1") : QStringLiteral("Artist %1")).arg(i % 300);
            const QString title = QStringLiteral("Title %1").arg(random.bounded(1000000));
            playlist->AddEntry(file, artist, title, QStringLiteral("Album"), QStringLiteral("Rock"),
                               QString(), QString(), QString(), quint8(i % 6), 1990 + i % 30,
                               quint32(60 + i % 600), quint32(192), QString(), quint32(0));
        }
        module->SetSelectedPlaylist(playlist);
        panel = std::make_unique<TContentsEmbedPanel>(*module);
        const QString columns = home.filePath(QStringLiteral("columns.xml"));
        QFile file(columns);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(
                "<?xml version=\"1.0\"?><ColumnsTemplate>"
                "<column width=\"150\" visible=\"1\" id=\"2\"/><column width=\"200\" visible=\"1\" id=\"3\"/>"
                "<column width=\"60\" visible=\"1\" id=\"5\"/><column width=\"80\" visible=\"1\" id=\"14\"/>"
                "</ColumnsTemplate>") < 0)
            qFatal("cannot write the column file");
        // Closing flushes the buffered text, so LoadColumns finds the whole file when it reads it
        // by name.
        file.close();
        panel->ContentsTree->LoadColumns(columns);
        panel->resize(900, 600);
        panel->show();
        // Loaded once here so that the sort and the filter have rows even when the load benchmark
        // is not selected.
        panel->LoadSelectedPlaylist();
    }
};

EntryListWorld &world()
{
    static EntryListWorld w;
    return w;
}

void BM_LoadPlaylist(benchmark::State &state)
{
    EntryListWorld &w = world();
    for (auto _ : state) {
        w.panel->LoadSelectedPlaylist();
        benchmark::DoNotOptimize(w.panel->Model->TopLevelCount());
    }
    if (w.panel->Model->TopLevelCount() != kEntries || !w.panel->Model->TopLevelRow(kEntries - 1)->FileExists)
        state.SkipWithError("the list does not show every entry with its file");
}

void BM_SortByTitleIntoThePlaylist(benchmark::State &state)
{
    EntryListWorld &w = world();
    // Looked up by tag because the position depends on the column file written above.
    const int title = w.panel->Model->ColumnOfTag(ContentsColumn::Title);
    for (auto _ : state) {
        // Ascending and descending in turn: each sort meets the other's order.
        w.panel->SortByColumn(title);
    }
    // Read from the playlist and not from the panel's model, since the order written back is what
    // counts here.
    TPlaylistItem *playlist = w.module->SelectedPlaylist();
    const QString first = playlist->EntryCollection.GetEntry(0)->Title;
    const QString last = playlist->EntryCollection.GetEntry(kEntries - 1)->Title;
    if (playlist->EntryCount() != kEntries || first == last)
        state.SkipWithError("the playlist lost entries or was not sorted");
}

void BM_QuickFilter(benchmark::State &state)
{
    EntryListWorld &w = world();
    const QString artist = w.panel->FieldComboBox->itemText(3);
    bool band = false;
    for (auto _ : state) {
        // Every row changes its state from one run to the next.
        band = !band;
        // "band" hides the even-numbered entries and "artist" the odd ones. Either word leaves
        // 5,000 rows hidden, so the check below works for any number of iterations.
        w.panel->ApplyQuickFilter(artist, band ? QStringLiteral("band") : QStringLiteral("artist"));
    }
    int hidden = 0;
    for (int i = 0; i < kEntries; ++i)
        hidden += w.panel->ContentsTree->isRowHidden(i, QModelIndex()) ? 1 : 0;
    if (hidden != kEntries / 2)
        state.SkipWithError("the filter did not hide half of the rows");
}

} // namespace

BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitleIntoThePlaylist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    entryListHome(); // before the application reads the environment
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The world is a static and would otherwise be destroyed after main returns, when the
    // QApplication is gone, and widgets must not outlive it. The panel goes first because it was
    // built on a reference to the module.
    world().panel.reset();
    world().module.reset();
    return 0;
}
