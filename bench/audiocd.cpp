// The table of contents and disc id of a generated 99-track disc image (libcdio's
// image driver reads the CUE sheet and sizes the sparse BIN file), and the
// parsing of a 99-track CDDB entry.
#include "discs/core/DiscToc.h"
#include "discs/core/XmcdEntry.h"
#include "platform/AudioCdDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Ninety-nine is the highest track number a CD can have, so every track number fits in two digits.
constexpr int kTracks = 99;
// Four seconds at 75 frames a second. The whole disc is then 99 * 300 = 29700 frames, or 396
// seconds of audio.
constexpr int kTrackFrames = 4 * 75;

struct AudioCdBenchImage {
    QTemporaryDir Dir;
    QString Sheet;
    AudioCdBenchImage()
    {
        // The BIN gets its length from resize alone, with no samples written: 29700 frames * 2352
        // bytes = 69,854,400 bytes.
        QFile bin(Dir.filePath(QStringLiteral("disc.bin")));
        if (!bin.open(QIODevice::WriteOnly) || !bin.resize(qint64(kTracks) * kTrackFrames * 2352))
            qFatal("cannot create the bench image");
        QByteArray cue = "FILE \"disc.bin\" BINARY\n";
        for (int i = 0; i < kTracks; ++i) {
            // Sheet times count from the start of the BIN, so track 1 begins at 00:00:00. For
            // track 99, i is 98 and frame is 29400, which is 392 seconds and gives 06:32:00. The
            // last field stays 00 because each track lasts whole seconds.
            const int frame = i * kTrackFrames;
            cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:%3:%4\n")
                       .arg(i + 1, 2, 10, QLatin1Char('0'))
                       .arg(frame / 75 / 60, 2, 10, QLatin1Char('0'))
                       .arg(frame / 75 % 60, 2, 10, QLatin1Char('0'))
                       .arg(frame % 75, 2, 10, QLatin1Char('0'))
                       .toLatin1();
        }
        Sheet = Dir.filePath(QStringLiteral("disc.cue"));
        QFile sheet(Sheet);
        if (!sheet.open(QIODevice::WriteOnly) || sheet.write(cue) != cue.size())
            qFatal("cannot create the bench sheet");
        // The sheet's path serves as the device name later handed to ReadToc. The buffered sheet
        // text reaches the disk when the local QFile closes at the end of this constructor, before
        // any read.
        AudioCdDevice::SetCueDevicesForTests(QStringList{Sheet});
    }
};

// Describes the same disc as the generated image, so both benchmarks share one disc id. Offsets
// here include the 150-frame lead-in that the sheet leaves out: track 1 is at 150 and track 99 at
// 29550. The stated length follows from it, (150 + 29700) / 75 = 398 seconds.
QByteArray ninetyNineTrackEntry()
{
    QByteArray entry = "# xmcd\n#\n# Track frame offsets:\n";
    for (int i = 0; i < kTracks; ++i)
        entry += "#\t" + QByteArray::number(150 + i * kTrackFrames) + '\n';
    entry += "#\n# Disc length: 398 seconds\n#\n# Revision: 4\n#\nDISCID=e1018c63\n";
    entry +=
        "DTITLE=Various / The Long Compilation Of Ninety-Nine Short Pieces\nDYEAR=2003\nDGENRE=Sampler\n";
    // Keys count from 0 but the titles from 1, so TTITLE98 carries "A Title For Track 99". Each
    // title also names its own artist before the slash.
    for (int i = 0; i < kTracks; ++i)
        entry += "TTITLE" + QByteArray::number(i) + "=Artist Number " + QByteArray::number(i) +
                 " / A Title For Track " + QByteArray::number(i + 1) + " (Radio Edit)\n";
    // The doubled backslash puts a literal backslash and n into the entry, which is how xmcd text
    // writes a line break.
    entry += "EXTD=Recorded live\\nin two nights\n";
    for (int i = 0; i < kTracks; ++i)
        entry += "EXTT" + QByteArray::number(i) + "=Note " + QByteArray::number(i) + "\n";
    entry += "PLAYORDER=\n";
    return entry;
}

void BM_AudioCdTocAndDiscId(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the image needs building only once.
    static AudioCdBenchImage image;
    for (auto _ : state) {
        const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(image.Sheet);
        if (!toc || toc->Tracks.size() != kTracks) {
            state.SkipWithError("the image's table of contents was not read");
            break;
        }
        const QString id = DiscToc::DiscIdOfTocText(DiscToc::TocText(*toc));
        // The expected id follows from the layout: the last byte 0x63 is 99 tracks, and 0x018c is
        // the 396 seconds from the first track to the lead-out. A misread offset or length would
        // show up here instead of being timed.
        if (id != QLatin1String("e1018c63")) {
            state.SkipWithError("wrong disc id");
            break;
        }
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_AudioCdTocAndDiscId)->Unit(benchmark::kMillisecond);

void BM_ParseXmcd99Tracks(benchmark::State &state)
{
    const QByteArray entry = ninetyNineTrackEntry();
    for (auto _ : state) {
        const TCddbDisc disc = XmcdEntry::Parse(entry, QStringLiteral("misc"), QStringLiteral("e1018c63"));
        // Tests the track count and the compilation flag, so a parse that gave up early cannot
        // pass as a fast one.
        if (disc.NumberOfTracks() != kTracks || !disc.Compilation) {
            state.SkipWithError("the entry was not parsed");
            break;
        }
        benchmark::DoNotOptimize(disc);
    }
    state.SetBytesProcessed(state.iterations() * entry.size());
}
BENCHMARK(BM_ParseXmcd99Tracks)->Unit(benchmark::kMicrosecond);

} // namespace
