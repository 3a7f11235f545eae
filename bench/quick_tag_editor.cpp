// The quick tag editor's Apply on a 5 MB MP3 file: the title and the rating
// changed, the ID3v1 block kept up to date, once with a tag that fits the file's
// padding (written in place) and once with a tag that outgrows it (the file is
// rewritten around its audio). Milliseconds per Apply.
#include "tageditor/core/QuickTagApply.h"

#include "tagmodel/TagModelServices.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "TagBenchSettings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

constexpr qint64 kAudioBytes = 5 * 1024 * 1024;

using mp3fixture::syncSafe;
using mp3fixture::textFrame23;
using tagbench::BenchSettings;

// ID3v2.3 with common frames and the given padding, MPEG frames up to 5 MB, ID3v1.
QByteArray mp3File(int padding)
{
    const QByteArray frames = textFrame23("TPE1", "Artist") + textFrame23("TIT2", "Title") +
                              textFrame23("TALB", "Album") + textFrame23("TRCK", "3/12") +
                              textFrame23("TYER", "1999") + textFrame23("TCON", "(17)");
    QByteArray out("ID3\x03\x00\x00", 6);
    out += syncSafe(quint32(frames.size() + padding)) + frames + QByteArray(padding, '\0');
    // MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz.
    const QByteArray frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, 'a');
    out += frame.repeated(int(kAudioBytes / frame.size()));
    QByteArray v1("TAG");
    v1 += QByteArray("Title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, '\0') +
          QByteArray("Album").leftJustified(30, '\0') + "1999" + QByteArray(28, '\0') + '\0' + char(3) +
          char(17);
    return out + v1;
}

struct QuickTagBench {
    QTemporaryDir dir;
    BenchSettings settings{dir.filePath(QStringLiteral("cache"))};
    TagModelServices::ScopedServices services{&settings};
    QString path = dir.filePath(QStringLiteral("song.mp3"));

    void restore(const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw std::runtime_error("the file could not be written");
    }
    void apply(const QString &title, int rating)
    {
        TQuickTagEdit edit;
        edit[TQuickTagField::Title] = {title, 0, 0, true};
        edit[TQuickTagField::Rating] = {QString(), rating, 0, true};
        if (!QuickTagApply(path, edit).Ok())
            throw std::runtime_error("the apply failed");
    }
};

void BM_ApplyTagFitsThePadding(benchmark::State &state)
{
    QuickTagBench bench;
    bench.restore(mp3File(4096));
    int round = 0;
    for (auto _ : state) {
        ++round;
        bench.apply(QStringLiteral("Title %1").arg(round % 10), round % 6);
    }
}
BENCHMARK(BM_ApplyTagFitsThePadding)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyTagGrows(benchmark::State &state)
{
    QuickTagBench bench;
    const QByteArray original = mp3File(0);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.restore(original);
        state.ResumeTiming();
        ++round;
        bench.apply(QStringLiteral("A title longer than the old one, round %1").arg(round), round % 6);
    }
}
BENCHMARK(BM_ApplyTagGrows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
