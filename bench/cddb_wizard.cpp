// The CDDB wizard's Finish over 100 generated MP3 files in the library: every
// file's row applied to its tags, committed, and its library row read again; once
// with texts that fit the files' padding (written in place) and once with texts
// that grow the tag (each file rewritten). Reported as files per second. Then the
// add-audio-CD wizard's store of a 99-track disc into the library.
#include "TagBenchSettings.h"
#include "library_fixture.h"

#include "discs/core/CDDBWizardRows.h"
#include "tagmodel/TagModelServices.h"
#include "tools/core/TagToolsHost.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Times TCDDBWizardWriter::Finish over a set of files, and AddAudioCDItems of the library module
// on its own. WizardBench writes the files, adds them to a generated library and installs the
// global hook that refreshes a file's library row. The two Finish benchmarks build their grid rows
// with the clock paused and time finish() alone; they differ in the text length and in whether the
// files are restored between rounds. Failures throw, so an incomplete round is not reported as a
// fast one.
constexpr int kFiles = 100;
constexpr qint64 kAudioBytes = 1024 * 1024;
// Four columns of 40 characters (160) fit in this, while four of kPadding / 2 (4096) do not. The
// two Finish benchmarks rest on that difference.
constexpr int kPadding = 2048;

// ID3v2.3 with a few frames and padding, then 1 MB of MPEG frames.
QByteArray mp3File(int i)
{
    const QByteArray frames = benchlib::textFrame("TPE1", "Artist " + QByteArray::number(i % 7)) +
                              benchlib::textFrame("TIT2", "Title " + QByteArray::number(i)) +
                              benchlib::textFrame("TALB", "Album " + QByteArray::number(i / 12));
    QByteArray out = mp3fixture::id3v23(frames, kPadding);
    // The fill byte varies with the file but stays below 0x80, so it cannot be taken for the 0xFF
    // that starts a frame.
    QByteArray frame(417, char(i & 0x7F));
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = '\0';
    // Whole frames are added until the tag and audio together reach the limit, so a file may run
    // over it by up to 416 bytes.
    while (out.size() < kAudioBytes)
        out += frame;
    return out;
}

void restore(const QString &name, const QByteArray &bytes)
{
    // Truncation matters when a file has grown: without it the old tail would stay behind the
    // shorter original.
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("a benchmark file could not be written");
}

// The member order counts: the settings take their path from the library's folder, and the
// services hold a pointer to the settings. Destruction runs the other way round, so the services
// go first.
struct WizardBench {
    benchlib::Library lib;
    tagbench::BenchSettings settings{lib.dir.filePath(QStringLiteral("cache"))};
    TagModelServices::ScopedServices services{&settings};
    QStringList files;
    QList<QByteArray> originals;

    WizardBench()
    {
        QDir().mkpath(lib.dir.filePath(QStringLiteral("cache")));
        const QString music = lib.dir.filePath(QStringLiteral("music"));
        QDir().mkpath(music);
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("%1/%2.mp3").arg(music).arg(i, 3, 10, QLatin1Char('0'));
            originals << mp3File(i);
            restore(name, originals.last());
            files << name;
        }
        lib.module->AddFiles(1, files, false, false);
        // The hook is global and captures this object, so the destructor has to clear it before
        // the library is gone.
        TagToolsHost().RefreshFileRecord = [this](const QString &file) {
            if (!lib.module->RefreshFileRecord(file, true).Done())
                throw std::runtime_error("the library row of a file was not updated");
        };
    }
    ~WizardBench() { TagToolsHost() = TTagToolsHost(); }

    // The grid's rows: texts of about `textLength` characters in four columns.
    QList<QStringList> rows(int textLength, int round) const
    {
        QList<QStringList> out;
        for (int i = 0; i < kFiles; ++i) {
            QStringList row;
            // Every column gets a cell, so the assignments below can use the column constants as
            // indexes.
            for (int c = 0; c < CDDBWizardColumns::Count; ++c)
                row << QString();
            const auto text = [&](const QString &start) {
                // Round and file number make the text new in each round. With a length of 40,
                // "Album 3 7 " has 10 characters and gets 30 more; a start longer than the wanted
                // length is left as it is.
                QString t = start + QStringLiteral(" %1 %2 ").arg(round).arg(i);
                return t + QString(qMax(0, textLength - int(t.size())), QLatin1Char('x'));
            };
            row[CDDBWizardColumns::Track] = QStringLiteral("%1/%2").arg(i % 12 + 1).arg(12);
            row[CDDBWizardColumns::Album] = text(QStringLiteral("Album"));
            row[CDDBWizardColumns::Artist] = text(QStringLiteral("Artist"));
            row[CDDBWizardColumns::Title] = text(QStringLiteral("Title"));
            row[CDDBWizardColumns::Comment] = text(QStringLiteral("Comment"));
            row[CDDBWizardColumns::RelYear] = QStringLiteral("1999");
            row[CDDBWizardColumns::Genre] = QStringLiteral("Rock");
            out << row;
        }
        return out;
    }

    void finish(const QList<QStringList> &rows) const
    {
        TCDDBWizardWriter writer;
        // Files and rows are matched by position, so both lists must have kFiles entries in the
        // same order.
        const TCDDBWizardWriter::TResult result = writer.Finish(files, rows);
        if (result.Written.size() != kFiles)
            throw std::runtime_error("not every file was written");
    }
};

void BM_FinishTagsFitThePadding(benchmark::State &state)
{
    WizardBench bench;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // With five iterations the round is one digit, 1 to 5, so texts change while their length
        // stays the same. That lets the files go without a restore between rounds.
        const QList<QStringList> rows = bench.rows(40, ++round % 10);
        state.ResumeTiming();
        bench.finish(rows);
    }
    state.counters["files/s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because the work waits for the disk, and the iterations are fixed because
// setup and pauses are costly.
BENCHMARK(BM_FinishTagsFitThePadding)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FinishTagsGrow(benchmark::State &state)
{
    WizardBench bench;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the short tag back, untimed. Otherwise the second round would find a tag that had
        // already grown to the needed size.
        for (int i = 0; i < kFiles; ++i)
            restore(bench.files.at(i), bench.originals.at(i));
        const QList<QStringList> rows = bench.rows(kPadding / 2, ++round % 10);
        state.ResumeTiming();
        bench.finish(rows);
    }
    state.counters["files/s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FinishTagsGrow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The result page's 99 rows stored as one new album of the volume.
void BM_AddAudioCDItems99Tracks(benchmark::State &state)
{
    benchlib::Library lib;
    QList<TAudioCDItem> items;
    for (int i = 0; i < 99; ++i) {
        TAudioCDItem item;
        item.Folder = QStringLiteral("/dev/sr0");
        item.FileName = QStringLiteral("Track%1.cda").arg(i + 1, 2, 10, QLatin1Char('0'));
        item.Track = QStringLiteral("%1/99").arg(i + 1, 2, 10, QLatin1Char('0'));
        item.Album = QStringLiteral("Long Disc");
        item.Artist = QStringLiteral("Some Band");
        item.Title = QStringLiteral("Song %1").arg(i + 1);
        item.Year = QStringLiteral("2001");
        item.Genre = QStringLiteral("Rock");
        item.SongLength = 180 + i;
        items << item;
    }
    for (auto _ : state) {
        // A fresh empty guid per iteration asks for a new album and shows whether one was made.
        // The library keeps them all: after 20 iterations it holds 1,980 more tracks.
        QString guid;
        lib.module->AddAudioCDItems(1, QStringLiteral("Some Band - Long Disc"), guid, items);
        if (guid.isEmpty())
            throw std::runtime_error("no album was made");
    }
}
BENCHMARK(BM_AddAudioCDItems99Tracks)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
