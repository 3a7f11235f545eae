// Merging ID3v2 into ID3v1 over 1,000 generated MP3 files (ZV_BENCH_FILES sets
// the number): every field overwritten, so each file gets its ID3v1 block
// written in place; the ID3v2 tag is only read. Files per second.
#include "tools/core/ID3Merge.h"

#include "tagmodel/TagModelServices.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "TagBenchSettings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace {

using mp3fixture::textFrame23;

int mergeFileCount()
{
    const char *n = std::getenv("ZV_BENCH_FILES");
    return n ? std::max(1, std::atoi(n)) : 1000;
}

// ID3v2.3 with common frames and padding, 256 KiB of MPEG frames, an ID3v1 block.
QByteArray mergeSong(int i)
{
    const QByteArray frames = textFrame23("TPE1", "Artist " + QByteArray::number(i)) +
                              textFrame23("TIT2", "Title") + textFrame23("TALB", "Album") +
                              textFrame23("TRCK", "3/12") + textFrame23("TYER", "1999") +
                              textFrame23("TCON", "Jazz");
    return mp3fixture::id3v23(frames, 2048) + mp3fixture::mpegFrames(620) +
           mp3fixture::id3v1("Old", "Old artist");
}

void BM_MergeV2IntoV1(benchmark::State &state)
{
    QTemporaryDir dir;
    tagbench::BenchSettings settings(dir.filePath(QStringLiteral("cache")));
    QDir().mkpath(dir.filePath(QStringLiteral("cache")));
    TagModelServices::ScopedServices services{&settings};
    QStringList files;
    for (int i = 0; i < mergeFileCount(); ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.mp3").arg(i));
        const QByteArray bytes = mergeSong(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("a file could not be written");
        files << path;
    }
    TID3MergeOptions options;
    options.Direction = TID3MergeOptions::TDirection::V2IntoV1;
    options.Overwrite = true;
    for (auto _ : state) {
        if (!TID3Merge::MergeFiles(files, options))
            state.SkipWithError("the merge failed");
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_MergeV2IntoV1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
