// The tag-remove wizard's removal: remove-all over 200 generated 5 MB MP3s
// (files/s), and one large file (ZV_BENCH_LARGE_MB, default 200) with the
// process's peak resident memory (VmHWM) as a counter, both for remove-all and
// for one ID3v2 field code.
#include "TagBenchSettings.h"

#include "tools/core/RemoveTagsTemplate.h"
#include "tools/core/TagRemover.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Measures how fast TTagRemover takes tags out of generated MP3 files, and how much resident
// memory that needs. Small helpers build the bytes, and writeMp3 puts an ID3v2.3 tag, MPEG frames
// and an ID3v1 block into one file in that order. writeTemplate saves the XML that tells the
// remover what to take out. Every iteration writes its input again with the timer paused, since
// the run before has changed it, and then times one Run.
constexpr int kFiles = 200;
constexpr qint64 kFileSize = 5 * 1024 * 1024;

// Spreads the low 28 bits over four bytes, seven to a byte and highest first, so that no size byte
// has its top bit set. The tag built below passes 92 + 1024 = 1116, which gives 00 00 08 5C.
QByteArray syncSafe(quint32 v)
{
    QByteArray out;
    out.append(char((v >> 21) & 0x7F))
        .append(char((v >> 14) & 0x7F))
        .append(char((v >> 7) & 0x7F))
        .append(char(v & 0x7F));
    return out;
}

QByteArray frame23(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    // ID3v2.3 frame sizes are plain big-endian numbers, unlike the tag's own size, and leave out
    // the ten-byte frame header.
    const quint32 size = quint32(body.size());
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return out + QByteArray(2, '\0') + body;
}

// Title, artist, an ordinary comment and a MusicMatch one, 1 KiB of padding.
QByteArray id3v2Tag()
{
    const QByteArray frames =
        frame23("TIT2", QByteArray(1, '\0') + "Title") + frame23("TPE1", QByteArray(1, '\0') + "Artist") +
        frame23("COMM", QByteArray(1, '\0') + "XXX" + QByteArray(1, '\0') + "A comment") +
        frame23("COMM", QByteArray(1, '\0') + "XXX" + "MusicMatch_Bio" + QByteArray(1, '\0') + "A life");
    const int padding = 1024;
    // The length 6 is given because the literal holds zero bytes, at which a plain string would
    // end.
    return QByteArray("ID3\x03\x00\x00", 6) + syncSafe(quint32(frames.size() + padding)) + frames +
           QByteArray(padding, '\0');
}

QByteArray id3v1Tag()
{
    QByteArray block("TAG");
    // The fields must add up to 128 bytes, as readers look for the block that far from the end: 3
    // + 30 + 30 + 30 + 4 + 30 + 1.
    block += QByteArray("Title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, '\0') +
             QByteArray("Album").leftJustified(30, '\0') + "1999" + QByteArray(30, '\0');
    return block + char(17);
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz frames: 417 bytes each.
QByteArray mpegChunk()
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    // The mask keeps 0xFF out of the body, so that no frame sync can appear inside a frame.
    for (int i = 4; i < frame.size(); ++i)
        frame[i] = char((i * 7) & 0x7F);
    QByteArray chunk;
    for (int i = 0; i < 2500; ++i) // about 1 MiB
        chunk += frame;
    return chunk;
}

bool writeMp3(const QString &path, qint64 audioSize, const QByteArray &chunk)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray tag = id3v2Tag();
    if (f.write(tag) != tag.size())
        return false;
    // The last write is cut to what is left, so the audio has exactly audioSize bytes: 5 MiB takes
    // five chunks of 1,042,500 bytes and then 30,380.
    for (qint64 left = audioSize; left > 0; left -= chunk.size()) {
        if (f.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
            return false;
    }
    const QByteArray v1 = id3v1Tag();
    return f.write(v1) == v1.size();
}

QString writeTemplate(const QTemporaryDir &dir, bool allTags)
{
    TXMLTemplateType doc = NewRemoveTagsTemplate();
    doc.SetId(QLatin1String(TXMLTemplateType::kTemplateId));
    doc.SetName(QStringLiteral("bench"));
    doc.SetVersion(QStringLiteral("1.1"));
    TXMLTagfieldsType kinds = doc.GetTagfields();
    kinds.SetAlltags(allTags ? 1 : 0);
    TXMLTagfieldType id32 = kinds.Add();
    id32.SetName(QStringLiteral("ID32"));
    id32.SetInclude(1);
    TXMLId32fieldsType fields = doc.GetId32fields();
    fields.SetAlltags(0);
    TXMLId32fieldType comment = fields.Add();
    comment.SetName(QStringLiteral("TCOM_2"));
    comment.SetInclude(1);
    const QString path = dir.filePath(allTags ? QStringLiteral("all.xml") : QStringLiteral("comment.xml"));
    doc.SaveToFile(path);
    return path;
}

long peakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number after the six characters of the label is in KiB; strtol skips the blanks
        // before it and stops at the unit. Without such a line the result is -1, which the
        // caller's maximum with 0 drops.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void resetPeakRss()
{
    // Writing 5 sets the kernel's peak back to the current resident size, so that generating the
    // file does not count.
    std::ofstream("/proc/self/clear_refs") << "5";
}

qint64 largeSize()
{
    const char *mb = std::getenv("ZV_BENCH_LARGE_MB");
    // The cast comes before the multiplication, so that 2048 MB and more do not overflow an int.
    return qint64(mb ? std::atoi(mb) : 200) * 1024 * 1024;
}

void BM_RemoveAllTagsManyFiles(benchmark::State &state)
{
    QTemporaryDir dir;
    tagbench::BenchSettings settings(dir.filePath(QStringLiteral("cache")));
    TagModelServices::ScopedServices services{&settings};
    const QString templateFile = writeTemplate(dir, true);
    const QByteArray chunk = mpegChunk();
    QStringList files;
    for (int i = 0; i < kFiles; ++i)
        files << dir.filePath(QStringLiteral("%1.mp3").arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &file : files)
            writeMp3(file, kFileSize, chunk);
        state.ResumeTiming();
        if (!TTagRemover().Run(files, templateFile).isEmpty())
            state.SkipWithError("a file was not written");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void removeFromLargeFile(benchmark::State &state, bool allTags)
{
    QTemporaryDir dir;
    tagbench::BenchSettings settings(dir.filePath(QStringLiteral("cache")));
    TagModelServices::ScopedServices services{&settings};
    const QString templateFile = writeTemplate(dir, allTags);
    const QString path = dir.filePath(QStringLiteral("large.mp3"));
    const QByteArray chunk = mpegChunk();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeMp3(path, largeSize(), chunk);
        resetPeakRss();
        state.ResumeTiming();
        if (!TTagRemover().Run({path}, templateFile).isEmpty())
            state.SkipWithError("the file was not written");
        peak = std::max(peak, peakRssKiB());
    }
    state.SetBytesProcessed(state.iterations() * largeSize());
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}

void BM_RemoveAllTagsLargeFile(benchmark::State &state)
{
    removeFromLargeFile(state, true);
}
void BM_RemoveCommentLargeFile(benchmark::State &state)
{
    removeFromLargeFile(state, false);
}

} // namespace

// The iterations are fixed at two, because each one first writes about 1 GB outside the timed
// part.
BENCHMARK(BM_RemoveAllTagsManyFiles)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RemoveAllTagsLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RemoveCommentLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);
