// The batch tag update and tag deletion over many generated 3 MB MP3 files:
// the rating (kind 5) written into every file, once into tags that fit their
// 2 KiB padding (in place) and once into tags that outgrow it (each file
// rewritten around its audio); beside it the tag model's own title commit over
// the same files (load, set, side file, commit), the figure the in-place batch
// is held against; and the ID3v2 tag deleted from 200 files. Files per second.
// ZV_BENCH_FILES sets the number of files (default 1000; 3 MB each).
#include "tools/core/TagDeleteManager.h"
#include "tools/core/TagUpdateManager.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "TagBenchSettings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr qint64 kAudioBytes = 3 * 1024 * 1024;
constexpr int kDeleteFiles = 200;

int fileCount()
{
    const char *n = std::getenv("ZV_BENCH_FILES");
    return n ? std::max(1, std::atoi(n)) : 1000;
}

using mp3fixture::syncSafe;
using mp3fixture::textFrame23;
using tagbench::BenchSettings;

// ID3v2.3 with common frames and the given padding, 3 MB of MPEG frames, ID3v1.
QByteArray mp3File(int i, int padding)
{
    const QByteArray frames = textFrame23("TPE1", "Artist " + QByteArray::number(i)) +
                              textFrame23("TIT2", "Title") + textFrame23("TALB", "Album") +
                              textFrame23("TRCK", "3/12") + textFrame23("TYER", "1999") +
                              textFrame23("TCON", "(17)");
    QByteArray out("ID3\x03\x00\x00", 6);
    out += syncSafe(quint32(frames.size() + padding)) + frames + QByteArray(padding, '\0');
    // MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz.
    const QByteArray frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, char('a' + i % 26));
    out += frame.repeated(int(kAudioBytes / frame.size()));
    QByteArray v1("TAG");
    v1 += QByteArray("Title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, '\0') +
          QByteArray("Album").leftJustified(30, '\0') + "1999" + QByteArray(28, '\0') + '\0' + char(3) +
          char(17);
    return out + v1;
}

struct TagUpdateBench {
    QTemporaryDir dir;
    BenchSettings settings{dir.filePath(QStringLiteral("cache"))};
    TagModelServices::ScopedServices services{&settings};
    QStringList files;

    void write(int count, int padding)
    {
        files.clear();
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.mp3").arg(i));
            const QByteArray bytes = mp3File(i, padding);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                throw std::runtime_error("a file could not be written");
            files << path;
        }
    }
};

void BM_RatingInPlace(benchmark::State &state)
{
    TagUpdateBench bench;
    bench.write(fileCount(), 2048);
    TTagUpdateManager manager;
    int round = 0;
    for (auto _ : state) {
        if (!manager.UpdateFiles(bench.files, ++round % 5 + 1, QString(), ITagUpdateManager::Rating, false))
            state.SkipWithError("the update failed");
    }
    state.SetItemsProcessed(state.iterations() * bench.files.size());
}
BENCHMARK(BM_RatingInPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The tag model alone: what the in-place batch is held against.
void BM_TitleCommitInPlace(benchmark::State &state)
{
    TagUpdateBench bench;
    bench.write(fileCount(), 2048);
    int round = 0;
    for (auto _ : state) {
        ++round;
        TMP3Object tag;
        for (const QString &file : bench.files) {
            tag.ResetTags();
            const QString side = NewTagSideFileName(QStringLiteral("ID32"));
            if (!tag.LoadTags(file, true, true, true, true))
                state.SkipWithError("the load failed");
            tag.SetID32Title(QStringLiteral("Title %1").arg(round % 10));
            TCacheHandler handler;
            if (!tag.SaveID32ToFile(side) || handler.CommitTagFiles(file, side, QString()) != kCommitDone)
                state.SkipWithError("the commit failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * bench.files.size());
}
BENCHMARK(BM_TitleCommitInPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RatingGrowingTag(benchmark::State &state)
{
    TagUpdateBench bench;
    TTagUpdateManager manager;
    for (auto _ : state) {
        state.PauseTiming();
        bench.write(fileCount(), 0);
        state.ResumeTiming();
        if (!manager.UpdateFiles(bench.files, 4, QString(), ITagUpdateManager::Rating, false))
            state.SkipWithError("the update failed");
    }
    state.SetItemsProcessed(state.iterations() * bench.files.size());
}
BENCHMARK(BM_RatingGrowingTag)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_DeleteID3v2(benchmark::State &state)
{
    TagUpdateBench bench;
    TTagDeleteKinds kinds;
    kinds.ID32 = true;
    for (auto _ : state) {
        state.PauseTiming();
        bench.write(kDeleteFiles, 2048);
        state.ResumeTiming();
        if (!TTagDeleteManager::DeleteTagsOfFiles(bench.files, false, kinds))
            state.SkipWithError("the deletion failed");
    }
    state.SetItemsProcessed(state.iterations() * kDeleteFiles);
}
BENCHMARK(BM_DeleteID3v2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
