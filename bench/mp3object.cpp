// Loading generated MP3 files through the audio-file object: the full tag read
// against the light read of the file lists, with and without a large front cover.
// ZV_BENCH_MP3_FILES sets how many files are generated (default 2000, half with
// a cover).
#include "tagmodel/MP3Object.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

// Builds a temporary folder of MP3 files from hand-made ID3v2.3 tags and repeated MPEG frames,
// then times TMP3Object loading them one after another. The corpus is made once, on first use, and
// sorted into files with and without a cover. Both kinds are filled up with audio to this same
// total size, so a difference in time comes from the tag and not from the file length. The
// registered argument picks the kind, the template parameter the load method.
constexpr qint64 kFileSize = 300 * 1024;
constexpr qint64 kCoverSize = 200 * 1024;

// Writes the most significant byte first, as ID3v2.3 stores frame sizes; 300 becomes 00 00 01 2C.
void putBE32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}

// The ten-byte frame header is the id, the body size without the header, and two zero flag bytes.
// The id must have at least four characters, since exactly four are read from it.
QByteArray frame(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    putBE32(out, quint32(body.size()));
    out.append(QByteArray(2, '\0'));
    return out + body;
}

QByteArray text(const char *id, const QByteArray &value)
{
    // The leading zero byte declares the text as ISO-8859-1.
    return frame(id, QByteArray(1, '\0') + value);
}

// Twelve frames; the cover, when asked for, is the twelfth.
QByteArray tag(int i, bool cover)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray frames = text("TIT2", "Title " + n) + text("TPE1", "Artist " + n) + text("TALB", "Album")
                        + text("TYER", "2004") + text("TRCK", QByteArray::number(i % 20 + 1) + "/20")
                        + text("TCON", "(17)") + text("TPE2", "Band") + text("TCOM", "Composer")
                        + text("TPUB", "Publisher") + text("TCOP", "(c)")
                        + frame("COMM", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "A comment");
    if (cover) {
        // A JPEG start marker followed by filler: enough to look like a picture by its first
        // bytes, but not an image that decodes. The four marker bytes count towards kCoverSize.
        QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(kCoverSize - 4, char(0x33));
        // Body order: text encoding, MIME type ended by a zero, picture type 3 (front cover),
        // description ended by a zero, then the image bytes.
        frames += frame("APIC", QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(3) + "Front"
                                    + QByteArray(1, '\0') + picture);
    } else {
        // Stands in for the cover, so both kinds of tag have the same number of frames.
        frames += frame("TXXX", QByteArray(1, '\0') + "#Zelvar2 Rating" + QByteArray(1, '\0') + "4");
    }
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    QByteArray out("ID3\x03\x00\x00", 6);
    // Counts the frames and the 1,024 bytes of padding but not the ten-byte tag header, as ID3v2
    // requires.
    const quint32 size = quint32(frames.size() + 1024);
    // The tag size is stored with seven bits per byte, so that no byte has its top bit set: 1,500
    // is 11 * 128 + 92 and becomes 00 00 0B 5C.
    out.append(char((size >> 21) & 0x7F));
    out.append(char((size >> 14) & 0x7F));
    out.append(char((size >> 7) & 0x7F));
    out.append(char(size & 0x7F));
    return out + frames + QByteArray(1024, '\0');
}

QByteArray audio(qint64 bytes)
{
    QByteArray frameBytes("\xFF\xFB\x90\x00", 4);
    // Header and filler make 417 bytes, the length of an unpadded 128 kbit/s Layer III frame at
    // 44.1 kHz (144 * 128000 / 44100, rounded down).
    frameBytes += QByteArray(413, char(0x55));
    // One frame more than the division gives, then cut to length: 4,096 bytes need 9 + 1 frames,
    // 4,170 bytes, and the last one ends up incomplete.
    QByteArray out = frameBytes.repeated(int(bytes / frameBytes.size()) + 1);
    out.truncate(bytes);
    return out;
}

struct Corpus {
    QTemporaryDir dir;
    std::vector<QString> withCover;
    std::vector<QString> withoutCover;

    Corpus()
    {
        int count = 2000;
        // At least two files, so that neither list is empty; loadFiles takes a remainder by the
        // list's size. Text that is not a number reads as 0 and also gives two.
        if (const char *env = std::getenv("ZV_BENCH_MP3_FILES"))
            count = qMax(2, std::atoi(env));
        for (int i = 0; i < count; ++i) {
            const bool cover = i % 2 == 0;
            const QByteArray head = tag(i, cover);
            const QString path = dir.filePath(QStringLiteral("file%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
            f.write(head);
            f.write(audio(qMax<qint64>(4096, kFileSize - head.size())));
            (cover ? withCover : withoutCover).push_back(path);
        }
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

template <bool Light>
void loadFiles(benchmark::State &state)
{
    // The first call generates the files, before the timed loop begins.
    const std::vector<QString> &files = state.range(0) ? corpus().withCover : corpus().withoutCover;
    size_t next = 0;
    for (auto _ : state) {
        TMP3Object object;
        // Walks through the files in turn and starts over at the end, so one iteration is one file
        // and items per second are files per second.
        const QString &path = files[next++ % files.size()];
        const bool ok = Light ? object.LoadTagsChecked(path, true, true, true, true)
                              : object.LoadTags(path, true, true, true, true);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(object.GetTitle());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "files with a 200 KB cover" : "files without cover");
}

void BM_FullLoad(benchmark::State &state) { loadFiles<false>(state); }
void BM_LightLoad(benchmark::State &state) { loadFiles<true>(state); }

} // namespace

BENCHMARK(BM_FullLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
