// The audio engine on a one-minute 192 kbit/s 44.1 kHz stereo MP3 through the null sink.
// Times are process CPU time (every engine thread) for playback, wall time for the others.
#include "platform/audio/AudioEngine.h"

#include "AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class Fixture {
public:
    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_audio_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_dir = pattern;
        mp3 = m_dir + "/minute.mp3";
        if (!mvtest::encoderAvailable("libmp3lame") ||
            !mvtest::encodeFile(mvtest::drumPattern({.bpm = 120.0, .seconds = 60.0}), mp3, "libmp3lame",
                                192000)
                 .empty())
            mp3.clear();
    }
    ~Fixture() { std::filesystem::remove_all(m_dir); }
    std::string mp3;

private:
    std::string m_dir;
};

const Fixture &fixture()
{
    static Fixture f;
    return f;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    bool raised = false;
    void raise()
    {
        {
            std::lock_guard lock(mutex);
            raised = true;
        }
        cv.notify_all();
    }
    void waitAndReset()
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return raised; });
        raised = false;
    }
};

void onEnd(int, void *userData)
{
    static_cast<Signal *>(userData)->raise();
}

// The engine on the given output, with the MP3 fixture at hand; false (the
// benchmark skipped with the reason) when either is missing.
bool startEngine(benchmark::State &state, TAudioEngine &engine, int output)
{
    if (fixture().mp3.empty()) {
        state.SkipWithError("no MP3 encoder");
        return false;
    }
    if (!engine.setOutput(output) || !engine.init(44100).isEmpty()) {
        state.SkipWithError("engine did not start");
        return false;
    }
    return true;
}

// The MP3 fixture opened and playing; -1 (the benchmark skipped) when it is not.
int playFixture(benchmark::State &state, TAudioEngine &engine)
{
    QString error;
    const int stream = engine.openStream(QString::fromStdString(fixture().mp3), &error);
    if (stream < 0 || engine.play(stream) < 0) {
        state.SkipWithError(("cannot play the fixture: " + error.toStdString()).c_str());
        return -1;
    }
    return stream;
}

// Decoding, mixing and the sink for a whole minute, as fast as the engine goes.
void BM_CpuPerMinuteOfMp3(benchmark::State &state)
{
    TAudioEngine engine;
    if (!startEngine(state, engine, TAudioEngine::FSOUND_OUTPUT_NOSOUND_NONREALTIME))
        return;
    Signal ended;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const int stream = engine.openStream(QString::fromStdString(fixture().mp3), nullptr);
        // The end callback before play: the wait below must see the end.
        if (stream < 0 || !engine.setEndCallback(stream, onEnd, &ended) || engine.play(stream) < 0)
            return state.SkipWithError("cannot play the fixture");
        ended.waitAndReset();
        engine.closeStream(stream);
        state.SetIterationTime(processCpuSeconds() - before);
    }
}
BENCHMARK(BM_CpuPerMinuteOfMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From the open call to the first frames in the (real-time) sink.
void BM_OpenToFirstSample(benchmark::State &state)
{
    TAudioEngine engine;
    if (!startEngine(state, engine, TAudioEngine::FSOUND_OUTPUT_NOSOUND))
        return;
    Signal firstFrames;
    std::atomic<bool> armed{false};
    TNullAudioSink::setTapForTesting([&](const int16_t *, int, int) {
        if (armed.exchange(false))
            firstFrames.raise();
    });
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        armed = true;
        const int stream = playFixture(state, engine);
        if (stream < 0)
            break;
        firstFrames.waitAndReset();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        engine.closeStream(stream);
        // Untimed: the sink plays out what it holds, as between two tracks of a listener.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    TNullAudioSink::setTapForTesting({});
}
BENCHMARK(BM_OpenToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

// A seek to a random place of a playing stream.
void BM_Seek(benchmark::State &state)
{
    TAudioEngine engine;
    if (!startEngine(state, engine, TAudioEngine::FSOUND_OUTPUT_NOSOUND))
        return;
    const int stream = playFixture(state, engine);
    if (stream < 0)
        return;
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> place(0, engine.length(stream) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.setPosition(stream, place(random)));
    engine.closeStream(stream);
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
