// The player's track change through the real-time null sink:
// - the gap between the last loud sample of one track and the first of the next in
//   continuous play (the end timer runs every 200 ms, so the target is under 250 ms);
// - Play of an MP3 carrying a 500 KB cover to its first sample in the sink (under
//   60 ms); the time Play itself takes (fade-in, tags, cover) is a counter, and so
//   is the cover's size.
// Everything happens in a temporary home and program-files folder.
#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"

#include "AudioFixtures.h"
#include "platform/JpegCodec.h"
#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSink.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "PlayerBenchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both channels get the same value, so the buffer holds two samples a frame. The peak of 12000
// lies far above the 2000 that GapMeter takes as loud, and near each zero crossing the 440 Hz wave
// stays below 2000 for only about 0.12 ms, so the tone itself holds no stretch that would count as
// a gap.
mvtest::Pcm sine(double seconds)
{
    mvtest::Pcm pcm;
    const size_t frames = size_t(seconds * pcm.rate);
    pcm.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const auto value = int16_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / pcm.rate));
        pcm.samples[2 * i] = value;
        pcm.samples[2 * i + 1] = value;
    }
    return pcm;
}

// A real JPEG of at least that many bytes: smooth shapes with grain, grown until it is.
QByteArray coverJpeg(int minimumBytes)
{
    // The fixed seed gives the same grain, and so the same picture, on every run.
    std::mt19937 random(7);
    // Each round draws a new, larger picture. The search also ends on a failed encoding or at side
    // 4100, so the result can be empty or shorter than asked for; the caller has to check its
    // size.
    for (int side = 600;; side += 100) {
        std::vector<quint32> pixels(size_t(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The waves span 27 to 227 and the grain adds 0 to 47, so the sum can reach 274
                // and needs the clamp to fit into a byte.
                const int grain = int(random() % 48u);
                const int r = std::clamp(int(127 + 100 * std::sin(x * 0.01)) + grain, 0, 255);
                const int g = std::clamp(int(127 + 100 * std::sin(y * 0.013)) + grain, 0, 255);
                const int b = std::clamp(int(127 + 100 * std::cos((x + y) * 0.007)) + grain, 0, 255);
                pixels[size_t(y) * side + size_t(x)] =
                    0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
            }
        const QByteArray jpeg = JpegCodec::Encode(pixels.data(), side, side, side * 4, 90);
        if (jpeg.isEmpty() || jpeg.size() >= minimumBytes || side > 4000)
            return jpeg;
    }
}

// The fixtures shared by the benchmarks below. Any failed step leaves ok false, and each benchmark
// tests it before its loop. dir comes first, so the folder exists before the paths are built in it
// and is removed after the other members are gone.
struct BenchHome {
    QTemporaryDir dir;
    QString track;
    QString coverMp3;
    QString plainMp3;
    bool ok = true;

    BenchHome()
    {
        // Home, resources and store are redirected before the settings are written, so that the
        // path asked for below is taken after the move into the temporary folder.
        playerbench::PointHomeAt(dir.path());
        playerbench::UseResourcesIn(dir.path());
        playerbench::UseStoreIn(dir.path());

        TOrsenSettings settings = playerbench::QuietSettings(); // the real-time null sink
        settings.Continious = true;
        // The same picture type as the cover frame put into the tag below.
        settings.PictureType = 3;
        WriteStore(OrsenFolders::SettingsFile(), settings);

        track = dir.filePath(QStringLiteral("tone.wav"));
        ok = mvtest::writeBytes(track.toStdString(), mvtest::wavBytes(sine(1.0)));

        const QString plain = dir.filePath(QStringLiteral("plain.mp3"));
        plainMp3 = plain;
        // An empty result from encodeFile counts as success.
        ok = ok && mvtest::encodeFile(sine(3.0), plain.toStdString(), "libmp3lame").empty();
        QFile in(plain);
        ok = ok && in.open(QIODevice::ReadOnly);
        QByteArray audio = in.readAll();
        // An ID3v2 header is 10 bytes long, and bytes 6 to 9 hold the size of the rest, seven bits
        // in each. With 0, 0, 2, 1 the size is 2 * 128 + 1 = 257, and 267 bytes are cut, leaving
        // the bare audio for the new tag.
        if (audio.startsWith("ID3") && audio.size() > 10)
            audio.remove(0, 10 + ((audio[6] & 0x7F) << 21 | (audio[7] & 0x7F) << 14 | (audio[8] & 0x7F) << 7 |
                                  (audio[9] & 0x7F)));
        using namespace mp3fixture;
        const QByteArray cover = coverJpeg(500 * 1024);
        ok = ok && cover.size() >= 500 * 1024;
        const QByteArray tag = id3v23(textFrame23("TIT2", "Covered") + textFrame23("TPE1", "Artist") +
                                          apicFrame23("image/jpeg", 3, "Front", cover),
                                      1024);
        coverMp3 = dir.filePath(QStringLiteral("cover.mp3"));
        QFile out(coverMp3);
        ok = ok && out.open(QIODevice::WriteOnly) && out.write(tag + audio) == tag.size() + audio.size();
    }
};

// Built on the first call and kept until the program ends, so the encoding is paid for once,
// before any timed loop.
BenchHome &benchHome()
{
    static BenchHome home;
    return home;
}

// Times where the sink received loud frames: a loud frame after at least 10 ms of
// quiet ends a gap.
struct GapMeter {
    // Guards the fields below, as tap may run on another thread than the benchmark that reads
    // them.
    std::mutex mutex;
    bool haveLoud = false;
    Clock::time_point lastLoud;
    std::vector<double> gaps; // seconds

    void tap(const int16_t *samples, int frames, int channels)
    {
        // Taken before the lock, so that waiting for the mutex does not shift the times.
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(mutex);
        for (int f = 0; f < frames; ++f) {
            if (std::abs(int(samples[f * channels])) < 2000)
                continue;
            // Places the frame within its block, at 44100 frames a second: frame 441 lies 10 ms
            // after the block's start.
            const Clock::time_point at = now + std::chrono::microseconds(int64_t(f) * 1000000 / 44100);
            // haveLoud keeps the silence before the very first loud frame from counting as a gap.
            // Last loud at 1.00 s and next at 1.18 s gives a gap of 0.18 s.
            if (haveLoud && at - lastLoud > std::chrono::milliseconds(10))
                gaps.push_back(std::chrono::duration<double>(at - lastLoud).count());
            lastLoud = at;
            haveLoud = true;
        }
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return gaps.size();
    }
};

// Runs the Qt event loop by hand, so timers of this thread fire while a benchmark waits. The
// polling step of a few milliseconds does not blur the results, because the taps take the times
// themselves.
bool pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
    return true;
}

void BM_ContinuousPlayGap(benchmark::State &state)
{
    BenchHome &home = benchHome();
    if (!home.ok)
        return state.SkipWithError("the fixtures could not be made");
    TAudioEngine engine;
    TOrsenHost host;
    host.Engine = &engine;
    // The engine is declared before the module that uses it through the host, so it is destroyed
    // after it.
    auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("Gaps"), QString(), QString());
    // Far more one-second entries than the 15 measured gaps need, so the list does not run out.
    for (int i = 0; i < 200; ++i) {
        TOrsenEntryValues values;
        values.FileName = home.track;
        values.Length = 1;
        module->AddEntryValues(playlist, values, false);
    }
    module->SetActive(playlist);

    GapMeter meter;
    TNullAudioSink::setTapForTesting(
        [&](const int16_t *s, int frames, int channels) { meter.tap(s, frames, channels); });
    module->PlayEntryAt(0);
    for (auto _ : state) {
        // Only a gap that ends after this point is waited for, so no gap is reported twice.
        const size_t before = meter.count();
        if (!pumpUntil([&] { return meter.count() > before; }, 5000)) {
            state.SkipWithError("no next track within 5 s");
            break;
        }
        // Taken after the wait, since count() locks the same non-recursive mutex; it keeps tap
        // from growing the vector while its last element is read.
        std::lock_guard lock(meter.mutex);
        state.SetIterationTime(meter.gaps.back());
    }
    // The tap refers to the local meter and must be gone before the meter is.
    TNullAudioSink::setTapForTesting({});
    module->Stop();
}
// The count is fixed because each short gap costs a whole track of playing time, which the manual
// time does not show.
BENCHMARK(BM_ContinuousPlayGap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_PlayWithLargeCoverToFirstSample(benchmark::State &state)
{
    BenchHome &home = benchHome();
    if (!home.ok)
        return state.SkipWithError("the fixtures could not be made");
    TAudioEngine engine;
    TOrsenHost host;
    host.Engine = &engine;
    auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("Cover"), QString(), QString());
    module->SetActive(playlist);

    std::atomic<bool> armed{false};
    // Ticks of Clock at the first block after arming; 0 means none has come yet.
    std::atomic<int64_t> firstNs{0};
    TNullAudioSink::setTapForTesting([&](const int16_t *, int, int) {
        // The exchange lets a single block through for each arming; later ones leave the time
        // alone.
        if (armed.exchange(false))
            firstNs = Clock::now().time_since_epoch().count();
    });
    double playSeconds = 0;
    for (auto _ : state) {
        // Cleared before arming: the other way round, a block arriving between the two lines would
        // have its time wiped out. Arming before Play also catches a block that comes while Play
        // is still running.
        firstNs = 0;
        armed = true;
        const Clock::time_point start = Clock::now();
        module->Play(state.range(0) ? home.coverMp3 : home.plainMp3, 3);
        playSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!pumpUntil([&] { return firstNs.load() != 0; }, 5000)) {
            state.SkipWithError("no sample within 5 s");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::time_point(Clock::duration(firstNs.load())) - start)
                .count());
        // Without this check a run that skipped the cover would pass as a fast one.
        if (state.range(0) && module->NowPlaying().PictureFile.isEmpty()) {
            state.SkipWithError("the cover was not extracted");
            break;
        }
        // Untimed: stopped and played out, as between two plays of a listener.
        module->Stop();
        QThread::msleep(150);
    }
    state.counters["file_kb"] =
        benchmark::Counter(double(QFileInfo(state.range(0) ? home.coverMp3 : home.plainMp3).size()) / 1024.0);
    // The mean time of one call: 0.3 s over 20 rounds gives 15 ms. The inner test avoids dividing
    // by zero.
    state.counters["play_call_ms"] =
        benchmark::Counter(playSeconds * 1000.0 / double(state.iterations() ? state.iterations() : 1));
    TNullAudioSink::setTapForTesting({});
}
// Arg 1: the MP3 with the cover; 0: the same audio without a tag, for comparison.
BENCHMARK(BM_PlayWithLargeCoverToFirstSample)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

namespace {

// The engine alone: opening the covered MP3 (and the plain one) to a stream.
void BM_EngineOpenStream(benchmark::State &state)
{
    BenchHome &home = benchHome();
    TAudioEngine engine;
    engine.setOutput(TAudioEngine::FSOUND_OUTPUT_NOSOUND);
    if (!home.ok || !engine.init(44100).isEmpty())
        return state.SkipWithError("no engine or fixtures");
    const QString file = state.range(0) ? home.coverMp3 : home.plainMp3;
    for (auto _ : state) {
        const int stream = engine.openStream(file, nullptr);
        if (stream == 0)
            return state.SkipWithError("cannot open");
        // Closing is left out, so the time is that of opening alone.
        state.PauseTiming();
        engine.closeStream(stream);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineOpenStream)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
