// The extension's add-to-database wizard must keep up with the library's own
// AddFiles: 10,000 files from Next on the files page to the wizard finishing,
// against the plain module over the same files. And opening the library the
// extension's way (standard database, library, exclude list) must cost what the
// main program's open of the same 100,000-row file costs.
#include "library_fixture.h"

#include "database/core/DatabaseHost.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"
#include "shellext/core/ZvShellExtDataModuleUnit.h"
#include "shellext/gui/ZvShellExtAddToDBWizardDialog.h"

#include "ThrowAwayHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Times two ways of adding the same generated files and two ways of opening the same filled
// library. sourceFiles() supplies both adding benchmarks. The plain one gets a new fixture library
// in every pass, while the wizard one reuses the library in the throw-away home, which
// prepareRememberedVolume() empties before each pass. The two open benchmarks share that home
// library too, after fillLibraryOnce() has replaced its rows. They are registered after the wizard
// benchmark, because emptying the library between them would leave the second one opening an empty
// file.
constexpr int kFiles = 10000;
constexpr int kLibraryRows = 100000;

// Written once per run in a folder without pictures; read warm.
const QStringList &sourceFiles()
{
    // Both objects are static, so the files stay on disk for the later benchmark that asks for
    // them.
    static QTemporaryDir dir;
    static QStringList files;
    // The loop counts by the list itself, so a call after a failed write resumes at the missing
    // number. Names are padded to six digits: entry 42 becomes music/000042.mp3. A failure returns
    // a short list, which is why callers compare the size with kFiles.
    while (files.size() < kFiles) {
        const QString name =
            dir.filePath(QStringLiteral("music/%1.mp3").arg(files.size(), 6, 10, QLatin1Char('0')));
        if (!benchlib::writeTaggedFile(name, int(files.size())))
            return files;
        files << name;
    }
    return files;
}

TDatabaseHost quietDatabaseHost()
{
    // Both callbacks do nothing, so a request to terminate does not end the benchmark process.
    // Code that opens with this host has to test the outcome itself.
    TDatabaseHost host;
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    return host.Complete();
}

void BM_PlainAddFiles(benchmark::State &state)
{
    const QStringList &files = sourceFiles();
    if (files.size() != kFiles) {
        state.SkipWithError("the source files could not be written");
        return;
    }
    for (auto _ : state) {
        // Building the library is kept off the clock, which leaves AddFiles as the measured work.
        state.PauseTiming();
        auto lib = std::make_unique<benchlib::Library>();
        state.ResumeTiming();
        const bool added = lib->module->AddFiles(1, files, true, false);
        state.PauseTiming();
        if (!added || lib->module->InsertedCount() != kFiles)
            state.SkipWithError("AddFiles did not add every file");
        // Destroyed by hand while the clock is stopped. Left to the end of the scope, the
        // destructor would run after ResumeTiming and be counted.
        lib.reset();
        state.ResumeTiming();
    }
    // kIsRate divides by the elapsed time, so the value is the total over the run: 2 iterations of
    // 10,000 files give 20,000 divided by the timed seconds.
    state.counters["files_per_second"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainAddFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The library of the throw-away home, as the extension opens it, with a library and
// a volume the wizard remembers, so Next on the files page goes straight to adding.
bool prepareRememberedVolume(TRegZelvar &store)
{
    try {
        TZvShellExtDataModule data(store);
        data.Connect();
        // An id of 0 means the name is not there yet. Looking before adding lets this run once per
        // iteration without creating a second library or volume of the same name.
        if (data.GetLibraryIdByName(QStringLiteral("Lib")) == 0)
            data.AddLibrary(QStringLiteral("Lib"));
        const int library = data.GetLibraryIdByName(QStringLiteral("Lib"));
        if (data.GetVolumeIdByName(library, QStringLiteral("Vol")) == 0)
            data.AddVolume(library, QStringLiteral("Vol"), 0);
        // Rows from the previous iteration must go, since the benchmark afterwards expects the
        // table to hold exactly kFiles rows.
        TSqlConnection &db = data.Main().DBEConnection();
        if (!db.Exec(QStringLiteral("DELETE FROM tblDetail")) ||
            !db.Exec(QStringLiteral("DELETE FROM tblPictures")))
            return false;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // Reached only once the database is ready. The wizard is built with this same store object, so
    // the names set here must match the library and volume added above.
    store.SetADBWLastLibrary(QStringLiteral("Lib"));
    store.SetADBWLastVolume(QStringLiteral("Vol"));
    store.SetADBWLookupPictures(false);
    store.SetADBWLookForAPIC(false);
    return true;
}

void BM_ShellExtWizardAdd(benchmark::State &state)
{
    const QStringList &files = sourceFiles();
    if (files.size() != kFiles) {
        state.SkipWithError("the source files could not be written");
        return;
    }
    // The size check above guarantees that there is a first file.
    const QString folder = QFileInfo(files.first()).absolutePath();
    TRegZelvar store;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepareRememberedVolume(store)) {
            state.SkipWithError("the library could not be prepared");
            break;
        }
        auto wizard = std::make_unique<TZvShellExtAddToDBWizardDialog>(nullptr, store, folder, files);
        wizard->show();
        // Handles the events that show() queued, so that they are not charged to the click.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // click() calls the connected slots before it returns, and the clock stops right after it.
        // The adding therefore has to be complete within this call; work left for the event loop
        // would fail the check below.
        wizard->NextButton->click();
        state.PauseTiming();
        // The connection is tested before the query that uses it. The row count is read from the
        // database, so a wizard that reached its finishing state without storing the files still
        // fails.
        const bool finished = wizard->IsFinishing() && wizard->Data().IsConnected() && [&wizard] {
            QSqlQuery q = wizard->Data().Main().DBEConnection().NewQuery();
            return q.exec(QStringLiteral("SELECT count(*) FROM tblDetail")) && q.next() &&
                   q.value(0).toInt() == kFiles;
        }();
        if (!finished)
            state.SkipWithError("the wizard did not add every file");
        // Destroys the wizard off the clock, and before the next pass opens the library again to
        // empty it.
        wizard.reset();
        state.ResumeTiming();
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShellExtWizardAdd)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The throw-away home's library filled to 100,000 rows once.
bool fillLibraryOnce(TRegZelvar &store)
{
    // The lambda runs on the first call and its result is kept, a failure included. Later calls
    // ignore their store argument, so it must refer to the same home library.
    static const bool filled = [&store] {
        try {
            TZvShellExtDataModule data(store);
            data.Connect();
            TSqlConnection &db = data.Main().DBEConnection();
            // Starting from empty tables makes the total kLibraryRows whatever the wizard
            // benchmark left behind.
            return db.Exec(QStringLiteral("DELETE FROM tblDetail")) &&
                   db.Exec(QStringLiteral("DELETE FROM tblPictures")) &&
                   benchlib::prefillLibrary(db, kLibraryRows);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
    }();
    return filled;
}

// The main program's open: the standard database, then the library.
void BM_MainProgramOpen(benchmark::State &state)
{
    TRegZelvar store;
    if (!fillLibraryOnce(store)) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    TRegZelvarDatabaseSettings settings(store);
    for (auto _ : state) {
        // Both modules live for one iteration, so closing them is timed as well as opening them.
        // They are destroyed in reverse order, the library first.
        TStandardDatabaseDataModule standard(settings.GetDataPath(), quietDatabaseHost());
        TZelvarDataModule main(settings, QString(), quietDatabaseHost());
        if (!standard.IsConnected() || !main.IsConnected() || !main.UpgradeSucceeded()) {
            state.SkipWithError("the library did not open");
            break;
        }
    }
}
BENCHMARK(BM_MainProgramOpen)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ShellExtOpen(benchmark::State &state)
{
    TRegZelvar store;
    if (!fillLibraryOnce(store)) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    for (auto _ : state) {
        // Also built and destroyed inside the timed loop, to match the main program's benchmark.
        // Here a failed open arrives as an exception instead of through flags.
        TZvShellExtDataModule data(store, quietDatabaseHost());
        try {
            data.Connect();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(BM_ShellExtOpen)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Declared first, so it exists before the application object and is destroyed after it.
    TThrowAwayHome home;
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv, which leaves the rest
    // for the benchmark library.
    benchmark::Initialize(&argc, argv);
    TThrowAwayHome::SetUpAccount();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
