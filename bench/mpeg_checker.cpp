// The MPEG stream checker over generated files read from disk (warm cache), and
// the frame reader finding a first frame behind a long zero run.
#include "tests/tools/MPEGStreamBuilder.h"
#include "tools/core/MPEGChecker.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

using namespace MPEGStreamBuilder;

namespace {

// Generates fifty MP3 streams on disk once and times the checker over the whole set, then times
// the frame reader on a stream held in memory. The files are built on the first call of files(),
// outside the timed loop, and their summed size feeds the throughput figure. Both benchmarks also
// check the outcome, so a run that misreads its input is reported as an error instead of as a
// time.
constexpr qint64 kFileSize = 10 * 1000 * 1000;
constexpr int kFiles = 50;

// Even files constant at 128 kbit/s, odd ones a mix of six rates behind a Xing frame.
QByteArray makeFile(int i)
{
    QByteArray bytes = ID3v2Tag(2048);
    if (i % 2 == 1)
        bytes += XingFrame(Header(), 24000, quint32(kFileSize));
    static const int rates[] = {9, 5, 11, 9, 13, 7, 10, 9};
    int n = 0;
    // Adds whole frames until the limit is reached, so a file ends less than one frame past
    // kFileSize, plus the closing tag.
    while (bytes.size() < kFileSize) {
        Header h;
        h.BitRateIndex = i % 2 == 0 ? 9 : rates[n++ % 8];
        bytes += Frame(h);
    }
    return bytes + ID3v1Tag();
}

struct Files {
    Files()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        for (int i = 0; i < kFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.mp3").arg(i));
            QFile file(path);
            const QByteArray bytes = makeFile(i);
            // A short write throws as well, because a truncated file would falsify both the
            // checker's result and the byte total.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("the fixture could not be written");
            names.push_back(path);
            total += bytes.size();
        }
    }
    QTemporaryDir dir;
    std::vector<QString> names;
    qint64 total = 0;
};

const Files &files()
{
    static const Files f;
    return f;
}

void BM_AnalyzeFiles(benchmark::State &state)
{
    const Files &f = files();
    // One checker serves the whole run, while the item and the quality text are new for each file.
    TMPEGCheckerObject checker([](const QString &, int) { return QStringLiteral("x"); });
    for (auto _ : state) {
        for (const QString &name : f.names) {
            TBitrateItem item;
            QString quality;
            checker.Analyze(name, &item, false, quality);
            if (checker.ErrorCount != 0)
                state.SkipWithError("unexpected sync errors");
            benchmark::DoNotOptimize(checker.GetAnalysisXML());
        }
    }
    // One iteration covers the whole set, about 500 MB.
    state.SetBytesProcessed(state.iterations() * f.total);
}
BENCHMARK(BM_AnalyzeFiles)->Unit(benchmark::kMillisecond);

void BM_FirstFrameBehindZeros(benchmark::State &state)
{
    QByteArray bytes = QByteArray(100 * 1024, '\0') + Frames(Header(), 20);
    // The buffer refers to bytes and does not copy it, so bytes has to stay alive and unchanged
    // through the loop.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMPEGInfoClass info;
    for (auto _ : state) {
        benchmark::DoNotOptimize(info.ReadFromStream(&buffer, 0, false));
        if (!info.IsFound())
            state.SkipWithError("no frame found");
    }
}
BENCHMARK(BM_FirstFrameBehindZeros)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
