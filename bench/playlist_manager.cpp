// The playlist manager window: every card built anew for a store of 500 playlists,
// each with its own 600 x 600 JPEG cover (decoded, fitted into 64 x 64), and a click
// on a card until the entry list shows that playlist's 10,000 entries (one existence
// test per entry, warm cache).
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/PlaylistContentsModel.h"
#include "player/gui/PlaylistManagerForm.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistStore.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"

#include "ThrowAwayHome.h"
#include "PlayerBenchHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPlaylists = 500;
constexpr int kEntries = 10000;

// Called first by main, so this static is built before the one in world() and destroyed after it;
// the folder outlasts everything that uses it.
TThrowAwayHome &managerHome()
{
    static TThrowAwayHome home;
    return home;
}

// The members stand in order of dependence: the form refers to the module and the module to the
// engine. Destruction runs the other way round, form first.
struct ManagerWorld {
    TAudioEngine engine;
    std::unique_ptr<TOrsenDataModule> module;
    std::unique_ptr<TPlaylistManagerForm> form;
    // Both point to playlists held by the module and are valid only as long as it lives.
    TPlaylistItem *large = nullptr;
    TPlaylistItem *small = nullptr;

    ManagerWorld()
    {
        TThrowAwayHome &home = managerHome();
        QDir(home.path()).mkpath(QStringLiteral("music"));
        QDir(home.path()).mkpath(QStringLiteral("covers"));
        QDir(home.path()).mkpath(QStringLiteral("resources/columns"));
        playerbench::UseResourcesIn(home.path());
        playerbench::UseStoreIn(home.path());
        TOrsenSettings settings = playerbench::QuietSettings();
        // Set before the settings are written, because the module made below reads that file at
        // its start.
        settings.PicturesInPLM = true;
        WriteStore(OrsenFolders::SettingsFile(), settings);
        QFile columns(home.filePath(QStringLiteral("resources/columns/orsencolumns.xml")));
        if (!columns.open(QIODevice::WriteOnly) ||
            columns.write(
                "<?xml version=\"1.0\"?><ColumnsTemplate>"
                "<column width=\"150\" visible=\"1\" id=\"2\"/><column width=\"200\" visible=\"1\" id=\"3\"/>"
                "<column width=\"60\" visible=\"1\" id=\"5\"/><column width=\"80\" visible=\"1\" id=\"14\"/>"
                "</ColumnsTemplate>") < 0)
            qFatal("cannot write the column file");
        // Closing flushes the buffered text, so the whole column file is on disk before the form
        // is built.
        columns.close();

        TOrsenHost host;
        host.Engine = &engine;
        module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        for (int i = 0; i < kPlaylists; ++i) {
            // A cover of its own per playlist: a gradient with a number, as photos compress.
            QImage cover(600, 600, QImage::Format_RGB32);
            QPainter painter(&cover);
            // Hues must stay below 360, hence the remainders: playlist 400 runs from hue 40 to hue
            // 280. Playlists 0 and 360 share a gradient, and only the number drawn on top tells
            // their covers apart.
            QLinearGradient gradient(0, 0, 600, 600);
            gradient.setColorAt(0, QColor::fromHsv(i % 360, 200, 230));
            gradient.setColorAt(1, QColor::fromHsv((i * 7) % 360, 120, 60));
            painter.fillRect(cover.rect(), gradient);
            painter.setPen(Qt::white);
            painter.drawText(cover.rect(), Qt::AlignCenter, QString::number(i));
            // The painter has to let go of the image before it is saved.
            painter.end();
            const QString file = home.filePath(QStringLiteral("covers/%1.jpg").arg(i));
            if (!cover.save(file, "JPEG", 85))
                qFatal("cannot write the covers");
            module->AddPlaylist(QStringLiteral("Playlist %1").arg(i), QStringLiteral("Comment %1").arg(i),
                                file);
        }
        // These two have no cover, which is why the check in BM_BuildPlaylistTree expects 502
        // cards but 500 thumbnails.
        large = module->AddPlaylist(QStringLiteral("Large"), QString(), QString());
        small = module->AddPlaylist(QStringLiteral("Small"), QString(), QString());
        for (int i = 0; i < kEntries; ++i) {
            const QString file =
                home.filePath(QStringLiteral("music/%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
            QFile out(file);
            // Three bytes are enough, since the entry list only tests whether the file exists; the
            // tags are passed to AddEntry directly.
            if (!out.open(QIODevice::WriteOnly) || out.write("ID3") != 3)
                qFatal("cannot write the bench files");
            large->AddEntry(file, QStringLiteral("Artist %1").arg(i % 300), QStringLiteral("Title %1").arg(i),
                            QStringLiteral("Album"), QStringLiteral("Rock"), QString(), QString(), QString(),
                            quint8(i % 6), 1990 + i % 30, quint32(60 + i % 600), quint32(192), QString(),
                            quint32(0));
        }
        // Built last, when all playlists and entries are in place, then sized and shown so that
        // the cards have a geometry to click on.
        form = std::make_unique<TPlaylistManagerForm>(*module);
        form->resize(962, 600);
        form->show();
    }

    QPoint cardCentre(const TPlaylistItem *playlist) const
    {
        // Looks up the row by the playlist's ID, scrolls it into view and only then takes its
        // rectangle. The point is relative to the viewport, so it holds until the tree is scrolled
        // again, for instance by the next call.
        const int row = form->RowOf(playlist->ID());
        form->PlaylistTree->scrollTo(form->PlaylistTree->model()->index(row, 1));
        return form->PlaylistTree->visualRect(form->PlaylistTree->model()->index(row, 1)).center();
    }
};

ManagerWorld &world()
{
    // Built by the first benchmark that asks, before its loop, and shared by both.
    static ManagerWorld w;
    return w;
}

void BM_BuildPlaylistTree(benchmark::State &state)
{
    ManagerWorld &w = world();
    for (auto _ : state) {
        // Each pass replaces the cards of the one before; if they piled up, the count after the
        // loop would exceed 502.
        w.form->BuildPlaylistTree();
        benchmark::DoNotOptimize(w.form->NodeCount());
    }
    int thumbnails = 0;
    // Counts the cards that have a picture, outside the timed loop.
    for (int row = 0; row < w.form->NodeCount(); ++row)
        thumbnails += w.form->Node(row).Thumbnail.isNull() ? 0 : 1;
    if (w.form->NodeCount() != kPlaylists + 2 || thumbnails != kPlaylists)
        state.SkipWithError("not every playlist got its card and thumbnail");
}

void BM_CardClickFillsTheEntryList(benchmark::State &state)
{
    ManagerWorld &w = world();
    w.form->BuildPlaylistTree();
    // Item views take their mouse events on the viewport, and cardCentre gives its points in the
    // viewport's coordinates.
    QWidget *cards = w.form->PlaylistTree->viewport();
    for (auto _ : state) {
        state.PauseTiming();
        // Moves the selection away from the large playlist, untimed; otherwise from the second
        // pass on the click would hit the card already selected.
        QTest::mouseClick(cards, Qt::LeftButton, Qt::NoModifier, w.cardCentre(w.small));
        // Worked out after the click on the small card and while paused, because finding the point
        // may scroll the tree.
        const QPoint large = w.cardCentre(w.large);
        state.ResumeTiming();
        // QTest delivers the press and the release before it returns, so what the form does
        // directly in answer to the click falls within the pass.
        QTest::mouseClick(cards, Qt::LeftButton, Qt::NoModifier, large);
        benchmark::DoNotOptimize(w.form->ContentsEmbedPanel->Model->TopLevelCount());
    }
    // Checked once, after the last pass, which ended on the large playlist.
    if (w.module->SelectedPlaylist() != w.large ||
        w.form->ContentsEmbedPanel->Model->TopLevelCount() != kEntries)
        state.SkipWithError("the click did not show the large playlist");
}

} // namespace

BENCHMARK(BM_BuildPlaylistTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardClickFillsTheEntryList)->Unit(benchmark::kMillisecond);

// Written out instead of BENCHMARK_MAIN because the form needs a QApplication, which has to exist
// before any widget is made.
int main(int argc, char **argv)
{
    managerHome(); // before the application reads the environment
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static world outlives main's QApplication, but a widget must not. The form is therefore
    // destroyed here, and before the module it refers to.
    world().form.reset();
    world().module.reset();
    return 0;
}
