// Adding tagged files into the library: files per second into an empty library,
// and the cost per file once the library already holds 10,000 or 50,000 rows,
// which must stay flat (album look-ups by GUID and the duplicate check must not
// scan the whole table per file). The add-to-database wizard's run over the same
// files must keep up with the plain module.
#include "library_fixture.h"

#include "database/gui/AddToDBWizardDialog.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"

#include "ThrowAwayHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

namespace {

using benchlib::Library;

// Written once per run; the benchmark reads them warm.
const QStringList &sourceFiles(int count)
{
    static QTemporaryDir dir;
    static QStringList files;
    while (files.size() < count) {
        const QString name =
            dir.filePath(QStringLiteral("music/%1.mp3").arg(files.size(), 6, 10, QLatin1Char('0')));
        benchlib::writeTaggedFile(name, int(files.size()));
        files << name;
    }
    return files;
}

void BM_AddFilesToEmptyLibrary(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList files = sourceFiles(count).mid(0, count);
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<Library>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib->module->AddFiles(1, files, true, false));
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddFilesToEmptyLibrary)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Adds the same batch of 2,000 files to a library that holds storedRows rows already.
void addBatch(benchmark::State &state, int storedRows, bool progressHandler)
{
    constexpr int batch = 2000;
    const QStringList files = sourceFiles(batch).mid(0, batch);
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<Library>();
        if (!lib->prefill(storedRows)) {
            state.SkipWithError("the library could not be filled");
            return;
        }
        if (progressHandler)
            lib->module->OnAddProgress = [](int written) { benchmark::DoNotOptimize(written); };
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib->module->AddFiles(1, files, true, false));
        state.PauseTiming();
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_file"] =
        benchmark::Counter(double(batch) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Into libraries of growing size: the per-file time should be about the same for 10,000
// and 50,000 stored rows.
void BM_AddFilesIntoFilledLibrary(benchmark::State &state)
{
    addBatch(state, int(state.range(0)), false);
    state.counters["library_rows"] = double(state.range(0));
}
BENCHMARK(BM_AddFilesIntoFilledLibrary)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The wizard's progress handler runs before every file, and the rows written so far are
// committed before it: here a handler that does nothing.
void BM_AddFilesWithProgressHandler(benchmark::State &state)
{
    addBatch(state, 0, true);
}
BENCHMARK(BM_AddFilesWithProgressHandler)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The wizard over a fresh library with the files listed, a volume preset (so Next
// on the files page goes straight to the run) and no picture step.
struct WizardRun {
    explicit WizardRun(const QStringList &files)
    {
        DatabaseGuiContext().Main = lib.zelvar.get();
        DatabaseGuiContext().Management = lib.module.get();
        wizard.reset(TAddToDBWizardDialog::CreateWithFiles(nullptr, files, QString()));
        wizard->SetLibraryId(1);
        wizard->SetVolumeId(1);
        wizard->show();
        QCoreApplication::processEvents();
    }
    ~WizardRun()
    {
        wizard.reset();
        DatabaseGuiContext() = TDatabaseGuiContext();
    }
    bool run(int expected)
    {
        wizard->NextButton->click();
        return wizard->IsFinishing() && lib.module->InsertedCount() == expected;
    }

    Library lib;
    std::unique_ptr<TAddToDBWizardDialog> wizard;
};

// The wizard's run over 2,000 files into an empty library, to compare with
// BM_AddFilesToEmptyLibrary/2000: from Next on the files page to the wizard
// closing, the progress page's bar and counter following every file. The first
// paint of the widgets (fonts, glyphs) happens in an untimed run before, as it has
// in the program by then.
void BM_AddToDBWizardRun(benchmark::State &state)
{
    constexpr int count = 2000;
    const QStringList files = sourceFiles(count).mid(0, count);
    TRegZelvar settings;
    settings.SetADBWLookupPictures(false);
    settings.SetADBWLookForAPIC(false);
    settings.SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard"),
                                   true);
    if (!WizardRun(files.mid(0, 20)).run(20)) {
        state.SkipWithError("the wizard did not add the files");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto wizard = std::make_unique<WizardRun>(files);
        state.ResumeTiming();
        const bool added = wizard->run(count);
        state.PauseTiming();
        if (!added)
            state.SkipWithError("the wizard did not add every file");
        wizard.reset();
        state.ResumeTiming();
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddToDBWizardRun)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

// The wizard needs widgets and the settings store of a throw-away user.
int main(int argc, char **argv)
{
    TThrowAwayHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TThrowAwayHome::SetUpAccount();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
