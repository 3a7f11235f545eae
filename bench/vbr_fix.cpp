// The VBR header fix of a 100 MB VBR file against a plain copy of it (both
// written to disk and synced, as the fix must), the fix's peak memory, and the
// MPEG analyzer's AnalyzeAll over 50 files of 10 MB (warm cache).
#include "tests/tools/MPEGStreamBuilder.h"
#include "tools/core/VBRFix.h"
#include "tools/gui/MPEGAnalyzeForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace MPEGStreamBuilder;

namespace {

// Decimal megabytes. The files come out slightly larger, as writeVBRFile ends on a whole frame and
// adds a closing tag.
constexpr qint64 kBigSize = 100LL * 1000 * 1000;
constexpr qint64 kSmallSize = 10LL * 1000 * 1000;
constexpr int kSmallFiles = 50;

// A VBR stream of six rates behind an ID3v2 tag, written in pieces so the fixture
// itself never needs the whole file in memory.
void writeVBRFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the fixture could not be created");
    // Eight entries with six different values, taken in turn, so the bit rate keeps changing
    // through the file.
    static const int rates[] = {9, 5, 11, 9, 13, 7, 10, 9};
    // The tag waits in the first block and counts towards the size.
    QByteArray block = ID3v2Tag(2048);
    qint64 written = 0;
    int n = 0;
    while (written < size) {
        Header h;
        h.BitRateIndex = rates[n++ % 8];
        block += Frame(h);
        // Writes once 1 MiB has gathered or the size is reached. The second condition also empties
        // the last, smaller block, so nothing is left over when the loop ends.
        if (block.size() >= (1 << 20) || written + block.size() >= size) {
            if (file.write(block) != block.size())
                throw std::runtime_error("the fixture could not be written");
            written += block.size();
            block.clear();
        }
    }
    if (file.write(ID3v1Tag()) != 128)
        throw std::runtime_error("the fixture could not be written");
}

// QFile::copy does not overwrite, so an old target is removed first; on the first round there is
// none, and the result of the removal does not matter. Owner write permission is added so that the
// copy can be changed.
void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("copy failed");
    QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::WriteOwner);
}

// A plain streamed copy, synced like the fix's new file.
void plainCopy(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("plain copy: open failed");
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Reading gives a negative number on an error and 0 at the end. The last piece is usually
        // shorter than the buffer, so got and not the buffer's size is written.
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            throw std::runtime_error("plain copy: read failed");
        if (got == 0)
            break;
        if (out.write(chunk.constData(), got) != got)
            throw std::runtime_error("plain copy: write failed");
    }
    // The order matters: flush hands Qt's own buffer to the system, and only then can fsync bring
    // all of it to the disk.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw std::runtime_error("plain copy: sync failed");
}

// original stays as it was written; work is the target that each round overwrites.
struct BigFile {
    BigFile()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        original = dir.filePath(QStringLiteral("original.mp3"));
        work = dir.filePath(QStringLiteral("work.mp3"));
        writeVBRFile(original, kBigSize);
    }
    QTemporaryDir dir;
    QString original;
    QString work;
};

BigFile &bigFile()
{
    static BigFile f;
    return f;
}

// The highest value since the process started, which does not go down again, so whatever ran
// earlier counts too. Linux gives it in KiB: 51200 becomes 50 MiB.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PlainCopy100MB(benchmark::State &state)
{
    BigFile &f = bigFile();
    for (auto _ : state)
        plainCopy(f.original, f.work);
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_PlainCopy100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_VBRFix100MB(benchmark::State &state)
{
    BigFile &f = bigFile();
    for (auto _ : state) {
        state.PauseTiming();
        // The fix works on the file itself, so each round needs an unfixed copy, made while the
        // clock is stopped.
        copyFile(f.original, f.work);
        state.ResumeTiming();
        TVBRFix fix;
        QString error;
        if (!fix.FixFile(f.work, false, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBigSize);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}
// Measured before the analyzer's files are made, so the peak is the fix's.
BENCHMARK(BM_VBRFix100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Takes about 500 MB of disk until the program ends.
struct SmallFiles {
    SmallFiles()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        for (int i = 0; i < kSmallFiles; ++i) {
            names << dir.filePath(QStringLiteral("f%1.mp3").arg(i));
            writeVBRFile(names.last(), kSmallSize);
        }
    }
    QTemporaryDir dir;
    QStringList names;
};

void BM_AnalyzeAll50x10MB(benchmark::State &state)
{
    static SmallFiles files;
    for (auto _ : state) {
        // A new form each round, so rows do not pile up; making it and adding the files is part of
        // the time.
        TMPEGAnalyzeForm form;
        for (const QString &name : files.names)
            form.AddFile(name);
        form.AnalyzeAll();
        // Looks at the last row only; a Quality of 0 there is taken as not analysed.
        if (form.Model()->Row(kSmallFiles - 1).Quality == 0) {
            state.SkipWithError("a file was not analysed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSmallFiles * kSmallSize);
}
BENCHMARK(BM_AnalyzeAll50x10MB)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is made, which picks its platform then; offscreen lets the
    // form run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argv before the benchmark library reads the rest, and has to
    // outlive the forms made in the benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
