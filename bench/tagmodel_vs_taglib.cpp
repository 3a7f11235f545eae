// The tag model beside TagLib on one generated collection, one process, warm
// cache: MP3 files with a front cover, Ogg Vorbis and WMA files.
//
// - Read: every file's tags and stream properties, through TMP3Object and
//   through TagLib's FileRef, one pass over the whole set per iteration.
// - Title change: 1,000 MP3 files, through the side-file commit the editors
//   use (side files, then TCacheHandler) and through TagLib's save followed by
//   an fsync of the file, one pass per iteration.
// - The same two, both libraries file by file in turn (the "Paired" runs), with
//   the ratio of their times as a counter: the figure to quote on a machine
//   whose load changes.
//
// ZV_BENCH_TAGLIB_FILES sets the size of the generated set (default 3,200: half
// MP3, a quarter Ogg, a quarter WMA), ZV_BENCH_TAGLIB_KIND (mp3, ogg, wma)
// limits the reads to one kind. TagLib is linked into this benchmark only.
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include "tests/platform/asf/AsfTestFiles.h"
#include "tests/tagmodel/oggwma/OggTestFiles.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fileref.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tag.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTitleChanges = 1000;
constexpr qint64 kCoverSize = 80 * 1024;
constexpr qint64 kMpegAudio = 160 * 1024;

void putBE32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

QByteArray frame(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    putBE32(out, quint32(body.size()));
    return out + QByteArray(2, '\0') + body;
}

QByteArray text(const char *id, const QByteArray &value)
{
    return frame(id, QByteArray(1, '\0') + value);
}

// An ID3v2.3 tag as common taggers write it: a dozen text frames, a comment, a
// front cover, and padding.
QByteArray mp3Tag(int i)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray cover("\xFF\xD8\xFF\xE0", 4);
    cover += QByteArray(kCoverSize - 4, char(0x40 + i % 50));
    const QByteArray frames = text("TIT2", "Title " + n) + text("TPE1", "Artist " + QByteArray::number(i % 97))
                              + text("TALB", "Album " + QByteArray::number(i % 211)) + text("TYER", "2004")
                              + text("TRCK", QByteArray::number(i % 20 + 1) + "/20") + text("TCON", "(17)")
                              + text("TPE2", "Band") + text("TCOM", "Composer") + text("TPUB", "Label")
                              + text("TCOP", "2004 Label") + text("TENC", "Encoder") + text("TSSE", "LAME 3.99")
                              + frame("COMM", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "A comment")
                              + frame("APIC", QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(3)
                                                  + "Front" + QByteArray(1, '\0') + cover);
    const int padding = 1024;
    QByteArray out("ID3\x03\x00\x00", 6);
    const quint32 size = quint32(frames.size() + padding);
    out.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F)).append(char((size >> 7) & 0x7F));
    out.append(char(size & 0x7F));
    return out + frames + QByteArray(padding, '\0');
}

// MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz.
QByteArray mpegAudio(qint64 bytes, int seed)
{
    QByteArray one("\xFF\xFB\x90\x00", 4);
    for (int k = 0; k < 413; ++k)
        one.append(char((k * 7 + seed) & 0x7F));
    QByteArray out = one.repeated(int(bytes / one.size()) + 1);
    out.truncate(bytes - bytes % one.size());
    return out;
}

QByteArray id3v1(int i)
{
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    const QByteArray title = "Title " + QByteArray::number(i);
    block.replace(3, title.size(), title);
    block.replace(33, 6, "Artist");
    block[125] = 0;
    block[126] = char(i % 20 + 1);
    block[127] = 17;
    return block;
}

QByteArray oggFile(int i)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Title " + QByteArray::number(i), "ARTIST=Artist", "ALBUM=Album", "DATE=2004",
                    "TRACKNUMBER=" + QByteArray::number(i % 20 + 1), "GENRE=Rock", "COMMENT=A comment",
                    "REPLAYGAIN_TRACK_GAIN=-6.20 dB"};
    spec.audioPages = 12;
    spec.serial = quint32(0x1000 + i);
    return oggtest::buildFile(spec);
}

QByteArray wmaFile(int i)
{
    using namespace asftest;
    const QByteArray hdr = header(
        {fileProperties(60000, 40000000ull, 128000), streamProperties(2, 44100, 16000),
         contentDescription(QStringLiteral("Title %1").arg(i), QStringLiteral("Artist"), QString(),
                            QStringLiteral("A comment"), QString()),
         extendedContent({asftest::text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                          asftest::text(QStringLiteral("WM/Year"), QStringLiteral("2004")),
                          asftest::text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                          asftest::text(QStringLiteral("WM/Track"), QString::number(i % 20 + 1))})});
    return file(hdr, 60000);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct Collection {
    QTemporaryDir dir;
    std::vector<QString> readSet;
    std::vector<QString> ours;   // title changes through the tag model
    std::vector<QString> theirs; // title changes through TagLib

    Collection()
    {
        // Side files and settings stay inside the collection's folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        int count = 3200;
        if (const char *env = std::getenv("ZV_BENCH_TAGLIB_FILES"))
            count = qMax(4, std::atoi(env));
        // ZV_BENCH_TAGLIB_KIND (mp3, ogg or wma) reads only the files of that kind.
        const QString kind = qEnvironmentVariable("ZV_BENCH_TAGLIB_KIND");
        for (int i = 0; i < count; ++i) {
            QString path;
            QByteArray bytes;
            if (i % 4 < 2) {
                path = dir.filePath(QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
                bytes = mp3Tag(i) + mpegAudio(kMpegAudio, i) + id3v1(i);
            } else if (i % 4 == 2) {
                path = dir.filePath(QStringLiteral("%1.ogg").arg(i, 5, 10, QLatin1Char('0')));
                bytes = oggFile(i);
            } else {
                path = dir.filePath(QStringLiteral("%1.wma").arg(i, 5, 10, QLatin1Char('0')));
                bytes = wmaFile(i);
            }
            if (!writeFile(path, bytes))
                std::abort();
            if (kind.isEmpty() || path.endsWith(QLatin1Char('.') + kind))
                readSet.push_back(path);
        }
        // Both readers must see the same files: the first of each kind is checked.
        for (int i = 0; i < qMin<int>(4, int(readSet.size())); ++i) {
            TMP3Object object;
            object.LoadTags(readSet[i], true, true, true, true);
            TagLib::FileRef file(QFile::encodeName(readSet[i]).constData());
            if (file.isNull() || !file.audioProperties()
                || QString::fromStdWString(file.tag()->title().toWString()) != object.GetTitle()
                || file.audioProperties()->lengthInSeconds() != object.GetDurationSeconds())
                std::abort();
        }
        for (int i = 0; i < 2 * kTitleChanges; ++i) {
            const QString path = dir.filePath(QStringLiteral("edit%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
            if (!writeFile(path, mp3Tag(i) + mpegAudio(kMpegAudio, i) + id3v1(i)))
                std::abort();
            (i % 2 ? theirs : ours).push_back(path);
        }
        ::sync();
    }
};

Collection &collection()
{
    static Collection c;
    return c;
}

void readTagModel(const QString &path)
{
    TMP3Object object;
    object.LoadTags(path, true, true, true, true);
    benchmark::DoNotOptimize(object.GetTitle());
    benchmark::DoNotOptimize(object.GetArtist());
    benchmark::DoNotOptimize(object.GetAlbum());
    benchmark::DoNotOptimize(object.GetYearText());
    benchmark::DoNotOptimize(object.GetTrackText());
    benchmark::DoNotOptimize(object.GetGenre());
    benchmark::DoNotOptimize(object.GetComment());
    benchmark::DoNotOptimize(object.GetDurationSeconds());
    benchmark::DoNotOptimize(object.GetBitRate());
}

void readTagLib(const QString &path)
{
    TagLib::FileRef file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
    if (TagLib::Tag *tag = file.tag()) {
        benchmark::DoNotOptimize(tag->title());
        benchmark::DoNotOptimize(tag->artist());
        benchmark::DoNotOptimize(tag->album());
        benchmark::DoNotOptimize(tag->year());
        benchmark::DoNotOptimize(tag->track());
        benchmark::DoNotOptimize(tag->genre());
        benchmark::DoNotOptimize(tag->comment());
    }
    if (TagLib::AudioProperties *audio = file.audioProperties()) {
        benchmark::DoNotOptimize(audio->lengthInSeconds());
        benchmark::DoNotOptimize(audio->bitrate());
    }
}

void BM_ReadTagModel(benchmark::State &state)
{
    const auto &files = collection().readSet;
    for (auto _ : state) {
        for (const QString &path : files)
            readTagModel(path);
    }
    state.counters["files"] = double(files.size());
}

void BM_ReadTagLib(benchmark::State &state)
{
    const auto &files = collection().readSet;
    for (auto _ : state) {
        for (const QString &path : files)
            readTagLib(path);
    }
    state.counters["files"] = double(files.size());
}

// Titles of the same length, so both libraries can write in place.
QString titleFor(int64_t iteration)
{
    return QStringLiteral("New title %1").arg(iteration % 10);
}

// The editors' way: the file read, the title set, the tags into side files,
// the side files committed.
bool changeTitleTagModel(const QString &path, const QString &title)
{
    TMP3Object object;
    object.LoadTags(path, true, true, true, false);
    object.SetFieldByName(QStringLiteral("Title"), title);
    const QString side32 = NewTagSideFileName(QStringLiteral("ID32"));
    const QString side31 = NewTagSideFileName(QStringLiteral("ID31"));
    if (!object.SaveID32ToFile(side32) || !object.SaveID31ToFile(side31))
        return false;
    return TCacheHandler().CommitTagFiles(path, side32, side31) == kCommitDone;
}

// TagLib's save of the same tags in the same version, then the file's fsync.
bool changeTitleTagLib(const QString &path, const TagLib::String &title)
{
    const QByteArray name = QFile::encodeName(path);
    {
        TagLib::MPEG::File file(name.constData(), false);
        file.ID3v2Tag(true)->setTitle(title);
        if (TagLib::ID3v1::Tag *v1 = file.ID3v1Tag())
            v1->setTitle(title);
        if (!file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3,
                       TagLib::File::DoNotDuplicate))
            return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

void BM_TitleChangeTagModel(benchmark::State &state)
{
    const auto &files = collection().ours;
    int64_t iteration = 0;
    for (auto _ : state) {
        const QString title = titleFor(iteration++);
        for (const QString &path : files) {
            if (!changeTitleTagModel(path, title))
                state.SkipWithError("commit failed");
        }
    }
    state.counters["files"] = double(files.size());
}

void BM_TitleChangeTagLib(benchmark::State &state)
{
    const auto &files = collection().theirs;
    int64_t iteration = 0;
    for (auto _ : state) {
        const TagLib::String title(titleFor(iteration++).toStdWString());
        for (const QString &path : files) {
            if (!changeTitleTagLib(path, title))
                state.SkipWithError("TagLib did not save");
        }
    }
    state.counters["files"] = double(files.size());
}

// Both libraries file by file in turn, each timed on its own, so that a
// machine whose load changes meanwhile weighs on both alike; the ratio is the
// tag model's total over TagLib's.
template <class Ours, class Theirs>
void runPaired(benchmark::State &state, size_t count, Ours ours, Theirs theirs)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, theirsTime{};
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            const auto t0 = Clock::now();
            ours(i);
            const auto t1 = Clock::now();
            theirs(i);
            oursTime += t1 - t0;
            theirsTime += Clock::now() - t1;
        }
    }
    const double a = std::chrono::duration<double>(oursTime).count();
    const double b = std::chrono::duration<double>(theirsTime).count();
    state.counters["tagmodel_ms"] = benchmark::Counter(a * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["taglib_ms"] = benchmark::Counter(b * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = b > 0 ? a / b : 0.0;
}

void BM_ReadPaired(benchmark::State &state)
{
    const auto &files = collection().readSet;
    runPaired(
        state, files.size(), [&](size_t i) { readTagModel(files[i]); }, [&](size_t i) { readTagLib(files[i]); });
}

void BM_TitleChangePaired(benchmark::State &state)
{
    const auto &ours = collection().ours;
    const auto &theirs = collection().theirs;
    int64_t iteration = 0;
    QString title;
    TagLib::String theirTitle;
    runPaired(
        state, ours.size(),
        [&](size_t i) {
            if (i == 0) {
                title = titleFor(iteration++);
                theirTitle = TagLib::String(title.toStdWString());
            }
            if (!changeTitleTagModel(ours[i], title))
                state.SkipWithError("commit failed");
        },
        [&](size_t i) {
            if (!changeTitleTagLib(theirs[i], theirTitle))
                state.SkipWithError("TagLib did not save");
        });
}

} // namespace

BENCHMARK(BM_ReadTagModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadTagLib)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TitleChangeTagModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TitleChangeTagLib)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPaired)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TitleChangePaired)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
