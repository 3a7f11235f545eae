// The player's playlist store: a large store written and read as a file, and the
// play order of a long playlist rebuilt.
#include "player/core/PlaylistStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// playlists x entries, each entry with two subtracks and the usual tag texts.
std::unique_ptr<TPlaylistHandler> makeStore(int playlists, int entries)
{
    // Returned by unique_ptr, so the caller owns the store with all its playlists.
    auto handler = std::make_unique<TPlaylistHandler>();
    for (int p = 0; p < playlists; ++p) {
        TPlaylistItem *playlist = handler->PlaylistCollection.Add(
            QStringLiteral("Playlist %1").arg(p), QStringLiteral("Comment of %1").arg(p), QString());
        for (int e = 0; e < entries; ++e) {
            // The remainders make artists and albums recur: entry 305 gets "Artist 5/Album 25/06 -
            // Title of the track.mp3", the year 1995 and a last value of 4.
            TPlaylistEntryItem *entry = playlist->AddEntry(
                QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Title of the track.mp3")
                    .arg(e % 300)
                    .arg(e % 40)
                    .arg(e % 20 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("Artist %1").arg(e % 300), QStringLiteral("Title of the track %1").arg(e),
                QStringLiteral("Album %1").arg(e % 40), QStringLiteral("Electronic"), QString(), QString(),
                QString(), quint8(e % 6), 1990 + e % 30, 180 + e % 400, 192, QStringLiteral("05/12"),
                quint32(e % 7));
            // The two subtracks differ in every text that is set, and only the second has a fifth
            // text, so filled and empty fields both occur in the store.
            entry->MixEntryCollection.AddMixEntry(QStringLiteral("First Artist"), QStringLiteral("Intro"),
                                                  QStringLiteral("House"), QString(), QString(), 3, 2001, 90,
                                                  0);
            entry->MixEntryCollection.AddMixEntry(QStringLiteral("Second Artist"), QStringLiteral("Main"),
                                                  QStringLiteral("Techno"), QStringLiteral("Dub Mix"),
                                                  QString(), 4, 2002, 240, 1);
        }
    }
    return handler;
}

const TPlaylistHandler &largeStore()
{
    // 100 playlists of 1,000 entries make 100,000 entries and 200,000 subtracks. Built once and
    // handed out as const, so every benchmark that uses it works on the same data.
    static const std::unique_ptr<TPlaylistHandler> store = makeStore(100, 1000);
    return *store;
}

void BM_WriteStore(benchmark::State &state)
{
    const TPlaylistHandler &store = largeStore();
    QTemporaryDir dir;
    // Each pass writes to this same path, so from the second on an existing file is replaced.
    const QString file = dir.filePath(QStringLiteral("playlists.ops"));
    for (auto _ : state)
        WriteStore(file, store);
    // Taken after the loop, from the file the last pass left; the divisor turns bytes into units
    // of 1024 x 1024.
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    // 100 x 1,000, written out by hand: it has to follow the numbers in largeStore().
    state.counters["entries"] = 100000;
}

// Reads of the large store as a file; with everyEntry each is followed by making
// every playlist's entries, as a session that looks at them all would.
void readStore(benchmark::State &state, bool everyEntry)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("playlists.ops"));
    // Written once, before the loop, so the passes measure reading only.
    WriteStore(file, largeStore());
    for (auto _ : state) {
        // A new handler per pass, so nothing read earlier is left in it; its destruction counts
        // towards the time.
        TPlaylistHandler handler;
        ReadStore(file, handler);
        benchmark::DoNotOptimize(handler.PlaylistCollection.Count());
        // With everyEntry false the condition fails at once and the loop adds nothing. Otherwise
        // entry 0 of each of the 100 playlists is asked for, an index that exists because every
        // playlist has 1,000 entries.
        for (int i = 0; everyEntry && i < handler.PlaylistCollection.Count(); ++i)
            benchmark::DoNotOptimize(handler.PlaylistCollection.GetItem(i)->EntryCollection.GetEntry(0));
    }
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

void BM_ReadStore(benchmark::State &state)
{
    readStore(state, false);
}

void BM_ReadStoreEveryEntry(benchmark::State &state)
{
    readStore(state, true);
}

// The two halves of the tree's reader and writer: the generic component tree, and
// the store's mapping onto it.
void BM_StageParseTree(benchmark::State &state)
{
    // The bytes are made up front and stay in memory, so no disk access enters the parsing time.
    const QByteArray bytes = PlaylistStore::WriteStoreBytes(largeStore());
    for (auto _ : state) {
        // The tree is local to the pass, so freeing it is timed along with the parsing.
        ComponentStream::Component root = ComponentStream::readResource(bytes);
        benchmark::DoNotOptimize(root.properties.size());
    }
}

void BM_StageTreeToHandler(benchmark::State &state)
{
    // One tree serves all passes; it is const, and each pass maps it onto an empty handler.
    const ComponentStream::Component root = PlaylistStore::ToComponent(largeStore());
    for (auto _ : state) {
        TPlaylistHandler handler;
        PlaylistStore::FromComponent(root, handler);
    }
}

void BM_StageHandlerToTree(benchmark::State &state)
{
    for (auto _ : state) {
        // Maps the shared store onto a new tree each pass, the reverse of BM_StageTreeToHandler.
        ComponentStream::Component root = PlaylistStore::ToComponent(largeStore());
        benchmark::DoNotOptimize(root.properties.size());
    }
}

void BM_StageSerializeTree(benchmark::State &state)
{
    // The tree is built before the loop, which leaves only the step from tree to bytes in the
    // time.
    const ComponentStream::Component root = PlaylistStore::ToComponent(largeStore());
    for (auto _ : state)
        benchmark::DoNotOptimize(ComponentStream::writeResource(root).size());
}

// The file's bytes straight from the playlists, as WriteStore makes them.
void BM_StageWriteStoreBytes(benchmark::State &state)
{
    // Goes from playlists to bytes in one call, so its time can be set against
    // BM_StageHandlerToTree and BM_StageSerializeTree together.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaylistStore::WriteStoreBytes(largeStore()).size());
}

// 10,000 entries over real files, every one of which exists.
struct OrderFixture {
    // Declared before the playlist, so the files are still there while the playlist is destroyed.
    QTemporaryDir dir;
    TPlaylistItem playlist;

    OrderFixture()
    {
        for (int i = 0; i < 10000; ++i) {
            const QString file = dir.filePath(QStringLiteral("track %1.mp3").arg(i));
            // The temporary QFile creates an empty file and closes it at the end of the statement.
            QFile(file).open(QIODevice::WriteOnly);
            playlist.AddEntry(file, QString(), QString(), QString(), QString(), QString(), QString(),
                              QString(), 0, 0, 0, 0, QString(), 0);
        }
        // Set first, so the flag already holds when SetCurrentEntry runs.
        playlist.SuppressPlayCount = true;
        // Indices run from 0 to 9,999, so the current entry stands in the middle and has entries
        // on both sides.
        playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(5000));
    }
};

void BM_RebuildSequentialOrder(benchmark::State &state)
{
    // Built outside the loop and used by all passes, so from the second on a rebuild starts from
    // an order that already exists.
    OrderFixture f;
    for (auto _ : state)
        f.playlist.RebuildSequentialOrder(false);
    // Reports the length of the order after the last pass, to be compared with the 10,000 entries.
    state.counters["order"] = f.playlist.PlayOrder().Count();
}

void BM_RebuildShuffledOrder(benchmark::State &state)
{
    // A fixture of its own, so the sequential benchmark leaves no order behind for this one.
    OrderFixture f;
    for (auto _ : state)
        f.playlist.RebuildShuffledOrder(false);
    state.counters["order"] = f.playlist.PlayOrder().Count();
}

} // namespace

// A pass handles the whole large store, so at least two seconds are asked for to average over more
// passes.
BENCHMARK(BM_WriteStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadStoreEveryEntry)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageParseTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageTreeToHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHandlerToTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageSerializeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageWriteStoreBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildSequentialOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildShuffledOrder)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
