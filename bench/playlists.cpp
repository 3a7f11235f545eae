// Folders dropped on a playlist: AddFileToPlaylist of the command list over 2,000
// generated MP3 files (ID3v2.3 with the usual text frames and a 10 KB cover,
// every tenth file a mix with four subtracks, MPEG audio, ID3v1) into an
// in-process stand-in of the playlist object, with the page cache warm. Reports
// files per second.
#include "ListBenchSupport.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "tagmodel/SubtrackManager.h"
#include "tests/mainwindow/FakeMainForm.h"
#include "tests/mainwindow/PlaylistFakes.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <cstdlib>

namespace {

constexpr int kFiles = 2000;
const QString kPlaylist = QStringLiteral("Dropped");

// The four subtracks are equal but for their title, Part 1 to Part 4, and last 300 each. The XML
// is turned into bytes because txxxFrame23 takes its text as a QByteArray.
QByteArray mixTag()
{
    QList<TSubtrack> parts;
    for (int i = 1; i <= 4; ++i) {
        TSubtrack s;
        s.Title = QStringLiteral("Part %1").arg(i);
        s.Artist = QStringLiteral("DJ");
        s.SongLength = 300;
        parts << s;
    }
    return BuildTracksXML(parts).toLatin1();
}

// The bytes follow the order of a real file: ID3v2 tag, audio, ID3v1 block. The index spreads the
// tags: file 25 gets Artist 25, Album 2 and track 2/12, so twelve neighbours share an album while
// artists repeat after 97 files.
QByteArray fileBytes(int i)
{
    using namespace mp3fixture;
    // Both blobs are the same for every file, so they are built on the first call and reused for
    // the rest.
    static const QByteArray mix = mixTag();
    // The four header bytes plus the filler add up to exactly 10,240 bytes.
    static const QByteArray cover = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(10 * 1024 - 4, char(0x21));
    const QByteArray n = QByteArray::number(i);
    QByteArray frames =
        textFrame23("TIT2", "Song " + n) + textFrame23("TPE1", "Artist " + QByteArray::number(i % 97)) +
        textFrame23("TALB", "Album " + QByteArray::number(i / 12)) +
        textFrame23("TRCK", QByteArray::number(i % 12 + 1) + "/12") + textFrame23("TYER", "1999") +
        textFrame23("TCON", "Jazz") + textFrame23("TPE4", "Radio Edit") + commFrame23("", "Bench comment") +
        txxxFrame23("#Zelvar2 Rating", "3") + apicFrame23("image/jpeg", 3, "", cover);
    // Index 0 counts as a tenth file too, so file 0 carries subtracks and file 1 does not. The
    // check at the end of the benchmark relies on this.
    if (i % 10 == 0)
        frames += txxxFrame23("#Zelvar2 MixTag", mix);
    return id3v23(frames, 512) + mpegFrames(60) + id3v1("Song " + n, "Artist");
}

// The paths in files are valid only while dir lives, since QTemporaryDir removes the folder in its
// destructor.
struct Corpus {
    QTemporaryDir dir;
    QStringList files;

    Corpus()
    {
        for (int i = 0; i < kFiles; ++i) {
            const QString name = dir.filePath(QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes(i)) < 0)
                std::abort();
            files << name;
        }
    }
};

void BM_AddFileToPlaylist(benchmark::State &state)
{
    // The library may call this function several times while it looks for an iteration count. The
    // static corpus is written once and serves all those calls.
    static const Corpus corpus;
    playlistfake::Store store;
    // The playlist has to be in the store before the first file is added, and its place at index 0
    // is what the check below reads.
    store.Playlists.push_back({kPlaylist, 0, {}, {}, {}});
    playlistfake::FakePlaylistObject object(store);
    mainformtest::FakeMainForm main;
    main.PlaylistObject = &object;
    TActionDataModule module(&main);
    // One pass first, so every file is in the page cache.
    for (const QString &file : corpus.files)
        module.AddFileToPlaylist(file, kPlaylist);
    for (auto _ : state) {
        // Entries of the warm-up pass or of the round before are dropped off the clock, so each
        // round starts with an empty playlist and the last one leaves exactly kFiles entries.
        state.PauseTiming();
        store.ClearEntries();
        state.ResumeTiming();
        for (const QString &file : corpus.files)
            module.AddFileToPlaylist(file, kPlaylist);
    }
    const std::vector<TPlaylistEntryValues> &entries = store.Playlists[0].Entries;
    // Guards against timing work that silently failed. Entry 1 must hold Artist 1, because 1 % 97
    // is 1.
    if (entries.size() != std::size_t(kFiles) || !entries[0].HasSubtracks || entries[1].HasSubtracks ||
        entries[1].Artist != QLatin1String("Artist 1"))
        state.SkipWithError("the playlist did not get every file with its tags");
    // kIsRate divides the total by the measured time: three rounds count as 6,000 files.
    state.counters["files/s"] =
        benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AddFileToPlaylist)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
