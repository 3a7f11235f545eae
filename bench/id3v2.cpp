// Full and light read of a typical tag (a dozen text frames and a 200 KB
// picture), and the write of it.

#include "tagmodel/ID32Object.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

// An ID3v2.4 frame: id, size, two empty flag bytes, body. The size is syncsafe, seven bits to a
// byte: the picture body of 204,814 bytes is written as 0, 12, 64, 14.
QByteArray frame(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    const quint32 n = quint32(body.size());
    out.append(char((n >> 21) & 0x7F)).append(char((n >> 14) & 0x7F)).append(char((n >> 7) & 0x7F)).append(char(n & 0x7F));
    out.append(2, '\0');
    return out + body;
}

// The zero byte at the start of each body marks the text as Latin-1.
QByteArray sampleTag()
{
    QByteArray frames;
    const char *ids[] = {"TIT2", "TPE1", "TALB", "TCOM", "TPE2", "TIT3", "TPUB", "TSRC", "TENC", "TCOP"};
    for (const char *id : ids)
        frames += frame(id, QByteArray(1, '\0') + QByteArray("Some reasonably long text value"));
    // Lengths are passed explicitly because the data contains zero bytes. The literal is split
    // after "\0" since a digit following directly would be read as part of the octal escape.
    frames += frame("TRCK", QByteArray("\0" "3/12", 5)) + frame("TCON", QByteArray("\0(17)", 5));
    frames += frame("TDRC", QByteArray("\0" "2003-05-01", 11));
    frames += frame("COMM", QByteArray("\0engd\0comment", 13));
    frames += frame("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(200 * 1024, '\x42'));
    QByteArray tag("ID3\x04\0\0", 6);
    // The tag size covers the frames and the 2,048 bytes of padding, but not the ten-byte header.
    const quint32 n = quint32(frames.size() + 2048);
    tag.append(char((n >> 21) & 0x7F)).append(char((n >> 14) & 0x7F)).append(char((n >> 7) & 0x7F)).append(char(n & 0x7F));
    return tag + frames + QByteArray(2048, '\0');
}

// A new buffer in each pass starts at position 0, while the tag object is reused, so from the
// second pass on it already holds a tag.
void BM_ReadFull(benchmark::State &state)
{
    QByteArray bytes = sampleTag();
    TID32Object tag;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        tag.ReadFromStream(&buffer, QStringLiteral("bench"));
        benchmark::DoNotOptimize(tag.PictureCount);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFull);

// Same bytes and loop as the full read. The throughput is also based on the whole tag size,
// however much of it the light read takes in.
void BM_ReadLight(benchmark::State &state)
{
    QByteArray bytes = sampleTag();
    TID32Object tag;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        tag.ReadFromStreamLight(&buffer, QStringLiteral("bench"));
        benchmark::DoNotOptimize(tag.PictureCount);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadLight);

// The tag is read once before the loop, so only ToBytes is timed; the arguments 0 and 1 run it
// with false and with true.
void BM_Write(benchmark::State &state)
{
    QByteArray bytes = sampleTag();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TID32Object tag;
    tag.ReadFromStream(&buffer, QStringLiteral("bench"));
    for (auto _ : state) {
        const QByteArray out = tag.ToBytes(state.range(0) != 0);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
