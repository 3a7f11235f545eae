// The tag editor's Finish over 200 stored 3 MB MP3 files: every file's ID3v2 and
// ID3v1 side files committed, its library row read again and the album details
// recounted, once with new tags that fit the files' padding (written in place) and
// once with tags that grow (each file rewritten). Reported as files per second.
#include "library_fixture.h"

#include "tageditor/core/TagEditorCommit.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ITagUpdateManager.h"
#include "foundation/core/ToolFileList.h"
#include "tagmodel/MP3Object.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// Measures how long TTagEditorCommitter takes to bring prepared side files into 200 MP3 files and
// the library. FinishBench generates the files, adds them to a library and lists them with their
// database ids. Each round then calls prepare, untimed, to write side files with a new title, and
// commit, timed, to apply them. The two benchmarks differ in the length of that title, measured
// against kPadding, and in whether the files are put back to their first state before each round.
constexpr int kFiles = 200;
constexpr qint64 kAudioBytes = 3 * 1024 * 1024;
constexpr int kPadding = 1024;

// Reports success without touching a file, so that tag writes asked for by the album details
// module neither change the files nor add to the time.
class NoTagWriter : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &, const QVariant &, const QString &, int, bool) override
    {
        return true;
    }
    bool ClearField(const QStringList &, int) override { return true; }
};

// ID3v2.3 with a few frames and padding, then MPEG frames up to 3 MB.
QByteArray mp3File(int i)
{
    const QByteArray frames = benchlib::textFrame("TPE1", "Artist " + QByteArray::number(i % 17)) +
                              benchlib::textFrame("TIT2", "Title " + QByteArray::number(i)) +
                              benchlib::textFrame("TALB", "Album " + QByteArray::number(i / 12)) +
                              benchlib::textFrame("TRCK", QByteArray::number(i % 12 + 1));
    QByteArray out = mp3fixture::id3v23(frames, kPadding);
    QByteArray frame(417, char(i & 0x7F));
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = '\0';
    // Whole frames are added until the tag and audio together reach 3 MiB, so a file ends on a
    // frame boundary, less than 417 bytes past it.
    while (out.size() < kAudioBytes)
        out += frame;
    return out;
}

struct FinishBench {
    // The album module holds references to the library and a pointer to the writer, so both are
    // declared before it and destroyed after it.
    benchlib::Library lib;
    NoTagWriter writer;
    std::unique_ptr<TAlbumDetailUpdateDataModule> albums;
    TToolFileList files;
    QList<QByteArray> originals;

    FinishBench()
    {
        const QString music = lib.dir.filePath(QStringLiteral("music"));
        const QString cache = lib.dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(music);
        QDir().mkpath(cache);
        QStringList names;
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("%1/%2.mp3").arg(music).arg(i, 3, 10, QLatin1Char('0'));
            originals << mp3File(i);
            restore(name, originals.last());
            names << name;
        }
        lib.module->AddFiles(1, names, false, false);
        files.CacheFolder = cache + QLatin1Char('/');
        TSqlConnection &db = lib.zelvar->DBEConnection();
        // The id is looked up by the bare file name, so AddFiles must have stored the rows first
        // and the names must be unique.
        for (const QString &name : names)
            files.AddFile(name, db.Scalar(QStringLiteral("SELECT id FROM tblDetail WHERE filename = ?"),
                                          {QFileInfo(name).fileName()})
                                    .toInt());
        TAlbumDetailServices services;
        services.TagWriter = &writer;
        albums = std::make_unique<TAlbumDetailUpdateDataModule>(db, *lib.module, services);
    }

    static void restore(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    // The side files the edit page would leave: a new title of the given length.
    void prepare(int titleLength, int round)
    {
        for (int i = 0; i < files.Count(); ++i) {
            TMP3Object tag;
            tag.LoadTags(files.GetFileName(i), true, true, false, true);
            QString title = QStringLiteral("Round %1 ").arg(round);
            // Filled up to exactly titleLength: "Round 3 " has 8 characters, so a length of 40
            // adds 32. The callers pass a round of one digit, which changes the title but not its
            // length.
            title += QString(titleLength - title.size(), QLatin1Char('x'));
            tag.SetID32Title(title);
            tag.SaveID32ToFile(files.GetID32CacheName(i));
            // An ID3v1 title field holds 30 bytes.
            tag.SetID31Title(title.left(30));
            tag.SaveID31ToFile(files.GetID31CacheName(i));
            files.SetProcessed(i, true);
        }
    }

    void commit()
    {
        TTagEditorCommitter committer;
        committer.Management = lib.module.get();
        committer.AlbumDetails = albums.get();
        committer.Commit(files, false);
        // A round that skipped files would look fast, so anything but all 200 written ends the
        // run.
        if (committer.WrittenCount() != kFiles)
            throw std::runtime_error("not every file was written");
    }
};

void BM_FinishTagsFitThePadding(benchmark::State &state)
{
    FinishBench bench;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.prepare(40, ++round % 10);
        state.ResumeTiming();
        bench.commit();
    }
    state.counters["files/s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used for the rate, so that waiting for the disk counts as well.
BENCHMARK(BM_FinishTagsFitThePadding)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FinishTagsGrow(benchmark::State &state)
{
    FinishBench bench;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second round would find a tag that already holds a title of 1,524
        // characters, and nothing would grow. It relies on the file list and originals having the
        // same order.
        for (int i = 0; i < bench.files.Count(); ++i)
            FinishBench::restore(bench.files.GetFileName(i), bench.originals.at(i));
        bench.prepare(kPadding + 500, ++round % 10);
        state.ResumeTiming();
        bench.commit();
    }
    state.counters["files/s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FinishTagsGrow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
