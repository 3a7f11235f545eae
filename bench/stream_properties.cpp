// Stream properties of generated MPEG files read from disk (warm cache).
#include "tagmodel/MPEGAudioType.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace {

// Builds MPEG files in memory, writes them to a temporary folder and times TMPEGAudioType reading
// them back. makeFile() derives a file's layout from its index alone, so the mix is the same in
// every run, and Corpus keeps each path with the tag size the reader must be given. The second
// benchmark uses a single file that starts with a long run of zeros. Generated files are closed
// before they are read.
QByteArray frameHeader(quint8 b1, quint8 b2, quint8 b3)
{
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(b1);
    h[2] = char(b2);
    h[3] = char(b3);
    return h;
}

// Mixed files: CBR at a few rates, some with a Xing frame, some with padding
// zeros after a fake ID3v2 area, some with an ID3v1 block.
QByteArray makeFile(int i, qint64 &tagSize)
{
    // The high four bits are the bit rate index of an MPEG-1 Layer III header: 128, 192, 320 and
    // 64 kbit/s, at 44.1 kHz.
    static const quint8 rates[] = {0x90, 0xB0, 0xE0, 0x50};
    const quint8 b2 = rates[i % 4];
    const QByteArray h = frameHeader(0xFB, b2, i % 3 == 0 ? 0x44 : 0x00);
    TMPEGFrame decoded = DecodeMPEGFrameHeader(reinterpret_cast<const quint8 *>(h.constData()));
    // The frame is sized by the decoder under test, so header and length agree. For 0x90 it is 144
    // * 128000 / 44100 = 417 bytes, header included.
    const int length = TMPEGAudioType::FrameLengthOf(decoded);
    QByteArray frame = h + QByteArray(length - 4, char(0x5A));
    // The remainders combine freely. File 5 gets a 4096-byte tag area, the 192 kbit/s rate, a Xing
    // frame, 65 frames and an ID3v1 block, but no zeros.
    tagSize = (i % 5 == 0) ? 4096 : 0;
    QByteArray file(tagSize, 'T');
    if (i % 7 == 0)
        file += QByteArray(2048, '\0');
    if (i % 4 == 1) {
        QByteArray xing = h + QByteArray(length - 4, '\0');
        // Offset 36 is the 4-byte header plus 32 bytes of side information for two-channel MPEG-1.
        // The flags end at byte 43, where 3 announces a frame count and a byte count. Those follow
        // big-endian: 0x2700 = 9984 frames and 0x3000 = 12288 bytes, whatever the real length.
        xing.replace(36, 4, "Xing");
        xing[43] = 0x03;
        xing[46] = 0x27;
        xing[50] = 0x30;
        file += xing;
    }
    file += frame.repeated(60 + i % 40);
    // 3 + 125 bytes make the 128 of an ID3v1 block.
    if (i % 2)
        file += QByteArray("TAG") + QByteArray(125, ' ');
    return file;
}

struct Corpus
{
    QTemporaryDir dir;
    std::vector<std::pair<QString, qint64>> files;

    Corpus()
    {
        for (int i = 0; i < 2000; ++i) {
            qint64 tagSize = 0;
            const QString path = dir.filePath(QStringLiteral("f%1.mp3").arg(i));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(makeFile(i, tagSize));
            // The path is recorded even if the file could not be created; the benchmark then
            // reports it when opening fails.
            files.emplace_back(path, tagSize);
        }
    }
};

void BM_MpegStreamProperties(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count.
    static Corpus corpus;
    for (auto _ : state) {
        for (const auto &[path, tagSize] : corpus.files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot open a generated file");
            TMPEGAudioType audio;
            audio.ReadFromStream(&f, tagSize, true, path);
            benchmark::DoNotOptimize(audio.GetDuration());
            benchmark::DoNotOptimize(audio.GetBitRate());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(corpus.files.size()));
    state.counters["files/s"] = benchmark::Counter(double(state.iterations() * corpus.files.size()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MpegStreamProperties)->Unit(benchmark::kMillisecond);

// Worst case: all zeros up to the search limit (no stream) or a frame right behind it.
void BM_MpegLeadingZeros(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zeros.mp3"));
    {
        // The argument is in KiB, so 200 gives 204,800 zeros. Four frames of 4 + 413 = 417 bytes
        // follow.
        QByteArray bytes(state.range(0) * 1024, '\0');
        bytes += frameHeader(0xFB, 0x90, 0x00).append(QByteArray(413, char(0x5A))).repeated(4);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the generated file");
        TMPEGAudioType audio;
        // The result is kept from being optimised away but not checked, since finding no stream is
        // a valid outcome here.
        benchmark::DoNotOptimize(audio.ReadFromStream(&f, 0, false, path));
    }
    state.counters["files/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MpegLeadingZeros)->Arg(200)->Arg(639)->Arg(700);

} // namespace

BENCHMARK_MAIN();
