// The player's start as a user meets it: orsen from exec until its main window is
// shown (the journal's "FormShow"), with a store of 100 playlists x 1,000 entries and
// no sound device; and one application of the base skin to a standing main window.
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"
#include "player/gui/OrsenMainFormUnit.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include "ThrowAwayHome.h"
#include "PlayerBenchHome.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Prepares a throw-away home with a large playlist store, then measures the player in two ways: as
// a separate process, timed by watching its journal for the window entry, and as a form inside
// this process that gets its skin applied again and again. main sets this pointer and writes the
// store before any benchmark runs, since both read their settings from that home. It points to a
// local of main, which outlives the run.
TThrowAwayHome *g_home = nullptr;

void writeBenchStore()
{
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    playerbench::WriteLargeStore(playerbench::UseStoreIn(g_home->path()));
    TOrsenSettings settings = playerbench::QuietSettings();
    settings.ActivePlaylistName = QStringLiteral("Playlist 0");
    WriteStore(OrsenFolders::SettingsFile(), settings);
}

bool journalShowsWindow(const QString &journal)
{
    QFile file(journal);
    // A journal that does not exist yet counts as "not shown", so polling may begin before the
    // player has created it.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("FormShow");
}

void BM_OrsenExecToWindowShown(benchmark::State &state)
{
    const QString journal = TJournal::journalFileName(AppFolders::dataFolder(QStringLiteral("Orsen")),
                                                      QStringLiteral("orsen-log"), QDate::currentDate());
    for (auto _ : state) {
        // An entry left by the previous start would end the wait at once.
        QFile::remove(journal);
        QProcess orsen;
        orsen.setProgram(QStringLiteral(ORSEN_PROGRAM));
        orsen.setArguments({QStringLiteral("LOG_STARTUP")});
        orsen.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer timer;
        timer.start();
        orsen.start();
        bool shown = false;
        while (timer.elapsed() < 30000 && orsen.state() != QProcess::NotRunning) {
            if (journalShowsWindow(journal)) {
                shown = true;
                break;
            }
            // The pause limits the precision: the entry is noticed about half a millisecond late
            // at worst, plus the time to read the journal.
            QThread::usleep(500);
        }
        // Taken before the kill, so ending the process is not part of the result.
        const double seconds = timer.nsecsElapsed() / 1e9;
        orsen.kill();
        // Lets the old process go before the next repetition removes the journal and starts
        // another.
        orsen.waitForFinished(10000);
        if (!shown) {
            state.SkipWithError("orsen did not show its window");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
// One start per repetition, with the time handed over by SetIterationTime; five repetitions show
// the spread between starts as well as the mean.
BENCHMARK(BM_OrsenExecToWindowShown)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void BM_ApplyBaseSkin(benchmark::State &state)
{
    // Built once outside the loop, so the time is that of applying the skin and not of creating
    // the window.
    TOrsenMainForm form;
    const QString skin = OrsenRegistry::BaseSkinFile();
    for (auto _ : state) {
        if (!form.ApplySkin(skin)) {
            state.SkipWithError("the base skin was not applied");
            break;
        }
    }
}
BENCHMARK(BM_ApplyBaseSkin)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it.
    TThrowAwayHome home;
    g_home = &home;
    QApplication app(argc, argv);
    writeBenchStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
