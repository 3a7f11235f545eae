// The file-rename wizard's work over generated tagged MP3 files: the preview of
// 10,000 files (tags read, names built from a template with two folder levels)
// and the run moving 2,000 files within one file system. Files per second.
#include "tagged_mp3.h"

#include "tools/core/FRWTemplateHandling.h"
#include "tools/core/RenameRun.h"

#include "foundation/core/ToolFileList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// The result is in index order, from 00000.mp3 on. BM_RenameRunMove ignores the result and builds
// the names again from the same five-digit pattern, so the two patterns must be changed together.
QStringList writeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1.mp3").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchlib::taggedMp3(i, count, 64, 4)) < 0)
            throw std::runtime_error("cannot write the benchmark files");
        files << path;
    }
    return files;
}

TFRW_Field benchField(const char *name, const char *suffix = "")
{
    return TFRW_Field{QLatin1String(name), QString(), QLatin1String(suffix), QString(), 0};
}

// A file goes two levels below the destination, album first and year inside it, under a name made
// of track, artist and title joined by " - ".
TFRW_Template sortingTemplate(const QString &destination)
{
    TFRW_Template t;
    t.UseFolders = true;
    t.DestinationDir = destination;
    t.FileNode.Fields = {benchField("Current Track", " - "), benchField("Artist", " - "), benchField("Title")};
    t.FolderNodes = {TFRW_NodeInfo{{benchField("Album")}}, TFRW_NodeInfo{{benchField("Recording Year")}}};
    return t;
}

void BM_RenamePreview(benchmark::State &state)
{
    QTemporaryDir dir;
    const QStringList paths = writeFiles(dir.path() + QStringLiteral("/in"), int(state.range(0)));
    TToolFileList files;
    // The index is passed along with each path as its number in the list.
    for (int i = 0; i < paths.size(); ++i)
        files.AddFile(paths.at(i), i);
    // No TRenameRun is started in this benchmark, so the destination folder is only named here and
    // not created.
    const TFRW_Template t = sortingTemplate(dir.path() + QStringLiteral("/out"));
    TRenamePreviewOptions options;
    options.InPlace = false;
    options.ExcludeEmpty = true;
    options.PadNumbers = true;
    for (auto _ : state) {
        QList<TRenameProposal> proposals = BuildRenameProposals(files, t, options);
        // The proposals are not used further; this keeps the compiler from removing the call that
        // builds them.
        benchmark::DoNotOptimize(proposals.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each round moves every file to the other folder.
void BM_RenameRunMove(benchmark::State &state)
{
    QTemporaryDir dir;
    const int count = int(state.range(0));
    // The file name is appended directly to these strings, so the closing slash has to stay.
    const QString folders[2] = {dir.path() + QStringLiteral("/a/"), dir.path() + QStringLiteral("/b/")};
    writeFiles(folders[0], count);
    // writeFiles has made the first folder only. The second must exist as well, as the first round
    // moves into it.
    QDir().mkpath(folders[1]);
    int from = 0;
    for (auto _ : state) {
        // Source and target swap after each round, so the lists are made anew, off the clock.
        state.PauseTiming();
        TToolFileList files;
        QList<TRenameProposal> proposals;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0'));
            files.AddFile(folders[from] + name, i);
            // The new path comes first and the present path second. The number i is the one given
            // to AddFile for the same file, which ties the proposal to its list entry.
            proposals.append(TRenameProposal{folders[1 - from] + name, folders[from] + name,
                                             TRenameProposal::Rename, i});
        }
        state.ResumeTiming();
        TRenameRun run(files, proposals, false, true);
        run.Run();
        // A partial run would look faster than it is, and would leave files behind that the next
        // round expects in the other folder.
        if (run.Done() != count)
            state.SkipWithError("not every file was moved");
        // Round one moves a to b, round two b to a, so the files never have to be written again
        // between rounds.
        from = 1 - from;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// A fixed count of three rounds spares the trial calls the library would otherwise make to find
// one, each of which would write all 10,000 files again.
BENCHMARK(BM_RenamePreview)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenameRunMove)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
