// Ogg Vorbis reading and comment rewriting, and WMA header reading, on generated files.
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/WMAAudioType.h"
#include "tests/platform/asf/AsfTestFiles.h"
#include "tests/tagmodel/oggwma/OggTestFiles.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds Ogg and ASF files in memory from the test helpers and times the tag objects on them. The
// read benchmarks parse one shared buffer with a new object per iteration; the rewrite benchmark
// works on a real file, which it puts back before each timed write. The arguments set the size of
// the embedded picture, whether the comment header grows, or how many descriptors precede the
// title.
QByteArray pictureComment(int bytes)
{
    QByteArray c = "METADATA_BLOCK_PICTURE=";
    while (c.size() < bytes)
        c.append(char('A' + c.size() % 26));
    return c;
}

oggtest::FileSpec spec(int pictureBytes, int audioPages)
{
    oggtest::FileSpec s;
    s.entries = {"TITLE=Bench", "ARTIST=Someone", "REPLAYGAIN_TRACK_GAIN=-3.00 dB"};
    // Zero leaves the picture entry out altogether, instead of adding an empty one.
    if (pictureBytes > 0)
        s.entries.append(pictureComment(pictureBytes));
    s.audioPages = audioPages;
    return s;
}

void BM_OggRead(benchmark::State &state)
{
    QByteArray bytes = oggtest::buildFile(spec(int(state.range(0)), 2000));
    // The buffer works on bytes without copying it, so bytes must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        TOggVorbisAudioTypeEx ogg;
        ogg.ReadFromStream(&buffer, 0, false, QString());
        benchmark::DoNotOptimize(ogg.Duration);
    }
}
BENCHMARK(BM_OggRead)->Arg(0)->Arg(200 * 1024);

// Arg 0: the header pages keep their number (a straight copy behind them);
// arg 1: they grow, so every audio page is renumbered and its CRC recomputed.
void BM_OggRewrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ogg"));
    const QByteArray bytes = oggtest::buildFile(spec(0, 8000));
    const bool grow = state.range(0) != 0;
    for (auto _ : state) {
        // Restoring the file, reading it and setting the comment stay untimed. Without the
        // restore, the second iteration would find the comment already written and the pages would
        // no longer change.
        state.PauseTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        // Closed before the read, so that the whole content is on disk when the file is opened
        // again by its path.
        f.close();
        TOggVorbisAudioTypeEx ogg;
        ogg.ReadFromStream(nullptr, 0, false, path);
        // An Ogg page carries at most 255 * 255 = 65,025 bytes, so 100,000 characters cannot fit
        // on one page and force additional header pages; 20 characters do not.
        SetVorbisComment(ogg, QStringLiteral("COMMENT"), QString(grow ? 100000 : 20, QLatin1Char('c')));
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteVorbisCommentsToFile(ogg, path));
    }
    // Counts the original file size for both arguments, not the enlarged one.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_OggRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WmaRead(benchmark::State &state)
{
    using namespace asftest;
    QList<Descriptor> descriptors;
    for (int i = 0; i < state.range(0); ++i)
        descriptors.append(text(QStringLiteral("WM/Custom%1").arg(i), QStringLiteral("value %1").arg(i)));
    // Added last, so the title comes behind all the custom descriptors; the file holds one
    // descriptor more than the argument says.
    descriptors.append(text(QStringLiteral("WM/Title"), QStringLiteral("Bench")));
    QByteArray bytes = file(header({fileProperties(4000000, 1, 128000), streamProperties(2, 44100, 16000),
                                    extendedContent(descriptors)}),
                            1 << 20);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        TWMAAudioType wma;
        wma.ReadFromStream(&buffer, 0, false, QString());
        benchmark::DoNotOptimize(wma.Duration);
    }
}
BENCHMARK(BM_WmaRead)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
