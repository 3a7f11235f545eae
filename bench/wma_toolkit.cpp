// The WMA attribute exports over generated files: reading whole lists from many files, and
// storing one changed title into a file whose padding takes it in place.
#include "muvolta/muvolta.h"
#include "tests/platform/asf/AsfTestFiles.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

using namespace asftest;

namespace {

// The number goes into the title, the album and the track, so no two files hold the same
// attributes. The track is number % 20: file 25 gets track 5, and file 40 gets track 0.
QByteArray wmaFile(int number)
{
    const QString n = QString::number(number);
    const QByteArray hdr = header(
        {fileProperties(0, 2400000000ull, 128000), streamProperties(2, 44100, 16000),
         contentDescription(QStringLiteral("Title ") + n, QStringLiteral("Artist"), QString(), QString(),
                            QString()),
         extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album ") + n),
                          text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                          text(QStringLiteral("WM/Year"), QStringLiteral("2001")),
                          dword(QStringLiteral("WM/TrackNumber"), quint32(number % 20)),
                          text(QStringLiteral("WM/Composer"), QStringLiteral("Composer")),
                          text(QStringLiteral("WM/Publisher"), QStringLiteral("Label"))}),
         headerExtension(
             {metadataObject({{0, 0, QStringLiteral("WM/Mood"), 0, utf16(QStringLiteral("Calm"))}}, false),
              padding(2048)})});
    // A data object's worth of packets behind the header.
    return file(hdr, hdr.size() + 64 * 1024);
}

// Owns the generated files: the directory and all in it are deleted with this object, so the names
// are of use only while it lives.
struct Files {
    QTemporaryDir dir;
    std::vector<QByteArray> names;
    explicit Files(int count)
    {
        // The first file that cannot be written ends the loop, leaving names shorter than count.
        // The constructor reports nothing, so the benchmarks check the size of names before they
        // start.
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.wma").arg(i));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(wmaFile(i)) < 0)
                return;
            names.push_back(QFile::encodeName(path));
        }
    }
};

void BM_GetAllWmaTags(benchmark::State &state)
{
    // Written once, ahead of the loop, so making the files is not part of the measured time.
    Files files(1000);
    if (files.names.size() != 1000) {
        state.SkipWithError("cannot write the files");
        return;
    }
    for (auto _ : state) {
        for (const QByteArray &name : files.names) {
            WmaTag *list = GetAllWmaTags(name.constData(), 0);
            if (!list) {
                state.SkipWithError("a file gave no attributes");
                return;
            }
            // Using the result keeps the compiler from dropping the read as dead work.
            benchmark::DoNotOptimize(list->next);
            // Each list is freed within the loop, so the measured time covers building and
            // releasing it.
            FreeAllWmaTagStructs(list);
        }
    }
    // One iteration reads all 1000 files, so 5 iterations count as 5000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    state.counters["files/s"] =
        benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetAllWmaTags)->Unit(benchmark::kMillisecond);

void BM_StoreTitleInPlace(benchmark::State &state)
{
    Files files(1);
    if (files.names.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const char *name = files.names.front().constData();
    WmaTag *list = GetAllWmaTags(name, 0);
    WmaTag *title = list;
    // 12 bytes are the five UTF-16 letters and their terminating null, so a name that merely
    // starts with Title does not match.
    while (title && std::memcmp(title->name, u"Title", 12) != 0)
        title = title->next;
    if (!title) {
        state.SkipWithError("no title");
        FreeAllWmaTagStructs(list);
        return;
    }
    int round = 0;
    // Round 0 takes the longer title and round 1 the shorter one, so each store changes the
    // length.
    for (auto _ : state) {
        // Titles of changing length: the padding takes up the difference.
        const std::u16string text = round++ % 2 ? u"A new title" : u"Another, longer title";
        std::memcpy(title->value, text.c_str(), (text.size() + 1) * 2);
        // The count includes the terminating null: the 11 characters of "A new title" give 12.
        title->count = int32_t(text.size() + 1);
        if (StoreAllWmaTags(list) != 1) {
            state.SkipWithError("the store failed");
            break;
        }
    }
    FreeAllWmaTagStructs(list);
}
BENCHMARK(BM_StoreTitleInPlace)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
