// Committing ID3v2 side files through TCacheHandler: 500 files whose tags grow
// (a full rewrite each) against 500 whose new tags fit (in place), and the
// grow rewrite of one large file against a plain chunked copy of it, with the
// process's peak resident memory (VmHWM) as a counter. ZV_BENCH_LARGE_MB sets
// the large file's size (default 200).
#include "tagmodel/CacheHandler.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFiles = 500;
constexpr qint64 kAudioSize = 256 * 1024;

QByteArray syncSafe(quint32 v)
{
    QByteArray out;
    out.append(char((v >> 21) & 0x7F)).append(char((v >> 14) & 0x7F)).append(char((v >> 7) & 0x7F)).append(char(v & 0x7F));
    return out;
}

// An ID3v2.3 tag of exactly total bytes: one title frame, then padding.
QByteArray tagOfSize(const QByteArray &title, int total)
{
    QByteArray frame("TIT2", 4);
    const quint32 body = quint32(title.size() + 1);
    frame.append(char(body >> 24)).append(char(body >> 16)).append(char(body >> 8)).append(char(body));
    frame.append(QByteArray(2, '\0')).append('\0').append(title);
    QByteArray out("ID3\x03\x00\x00", 6);
    out += syncSafe(quint32(total - 10));
    return out + frame + QByteArray(total - 10 - frame.size(), '\0');
}

QByteArray audioBlock(qint64 size, int seed)
{
    QByteArray out(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        out[i] = char((i * 31 + seed) & 0xFF);
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

long peakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// oldTag 0: the files have no tag and the side files' tags are put in front.
void commitMany(benchmark::State &state, int oldTag, int newTag)
{
    QTemporaryDir dir;
    const QByteArray audio = audioBlock(kAudioSize, 1);
    const QByteArray side = tagOfSize("New title", newTag);
    const QByteArray original = (oldTag ? tagOfSize("Old title", oldTag) : QByteArray()) + audio;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kFiles; ++i) {
            writeFile(dir.filePath(QStringLiteral("%1.mp3").arg(i)), original);
            writeFile(dir.filePath(QStringLiteral("%1.ID32").arg(i)), side);
        }
        state.ResumeTiming();
        TCacheHandler handler;
        for (int i = 0; i < kFiles; ++i) {
            const int result = handler.CommitTagFiles(dir.filePath(QStringLiteral("%1.mp3").arg(i)),
                                                      dir.filePath(QStringLiteral("%1.ID32").arg(i)), QString());
            if (result != kCommitDone)
                state.SkipWithError("commit failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_CommitGrowingTags(benchmark::State &state) { commitMany(state, 1000, 3000); }
void BM_CommitFittingTags(benchmark::State &state) { commitMany(state, 4000, 3000); }

qint64 largeSize()
{
    const char *mb = std::getenv("ZV_BENCH_LARGE_MB");
    return qint64(mb ? std::atoi(mb) : 200) * 1024 * 1024;
}

// Built chunk by chunk so the fixture itself stays small in memory.
bool writeLarge(const QString &path, int tagSize)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (tagSize && f.write(tagOfSize("Old", tagSize)) != tagSize)
        return false;
    const QByteArray chunk = audioBlock(1024 * 1024, 7);
    for (qint64 left = largeSize(); left > 0; left -= chunk.size()) {
        if (f.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
            return false;
    }
    return true;
}

void BM_GrowRewriteLargeFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mp3"));
    const QString side = dir.filePath(QStringLiteral("large.ID32"));
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeLarge(path, 1000);
        writeFile(side, tagOfSize("New", 3000));
        resetPeakRss();
        state.ResumeTiming();
        TCacheHandler handler;
        if (handler.CommitTagFiles(path, side, QString()) != kCommitDone)
            state.SkipWithError("commit failed");
        peak = std::max(peak, peakRssKiB());
    }
    state.SetBytesProcessed(state.iterations() * largeSize());
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}

// What the rewrite is measured against: the same bytes copied in 1 MiB chunks.
void BM_CopyLargeFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mp3"));
    writeLarge(path, 1000);
    QByteArray chunk(1024 * 1024, '\0');
    for (auto _ : state) {
        QFile in(path);
        QFile out(dir.filePath(QStringLiteral("copy.mp3")));
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (qint64 got; (got = in.read(chunk.data(), chunk.size())) > 0;)
            out.write(chunk.constData(), got);
        out.flush();
        ::fsync(out.handle());
    }
    state.SetBytesProcessed(state.iterations() * largeSize());
}

} // namespace

BENCHMARK(BM_CommitGrowingTags)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CommitFittingTags)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GrowRewriteLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyLargeFile)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
