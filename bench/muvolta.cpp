// BPM of a four-minute 44.1 kHz stereo track, from WAV and from MP3, on one core. The counter
// "realtime" is seconds of audio analysed per second of wall time.
#include "muvolta/muvolta.h"
#include "AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Synthesises a click track at 123 BPM, stores it as WAV and, where the encoder is present, as
// MP3, and times the analysis of each. The files are made once and shared through fixtures(); an
// empty path means that a file could not be made, and its benchmark is then skipped.
constexpr double kSeconds = 240.0;

class Fixtures {
public:
    Fixtures()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_muvolta_XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_dir = pattern;
        const mvtest::Pcm pcm = mvtest::clickTrack(123.0, kSeconds);
        wav = m_dir + "/track.wav";
        mvtest::writeBytes(wav, mvtest::wavBytes(pcm));
        if (mvtest::encoderAvailable("libmp3lame")) {
            mp3 = m_dir + "/track.mp3";
            // A non-empty answer means failure; clearing the path skips the MP3 benchmark while
            // the WAV one still runs.
            if (!mvtest::encodeFile(pcm, mp3, "libmp3lame").empty())
                mp3.clear();
        }
    }
    ~Fixtures() { std::filesystem::remove_all(m_dir); }

    std::string wav;
    std::string mp3;

private:
    std::string m_dir;
};

Fixtures &fixtures()
{
    static Fixtures f;
    return f;
}

void analyse(benchmark::State &state, const std::string &file)
{
    if (file.empty()) {
        state.SkipWithError("fixture not available");
        return;
    }
    for (auto _ : state) {
        if (DoAnalyses(file.c_str()) != 1)
            state.SkipWithError("analysis failed");
        // GetBpm is given no file, so it depends on the DoAnalyses call just before it.
        float bpm = GetBpm(80, nullptr, nullptr, nullptr, 0, nullptr, 0);
        benchmark::DoNotOptimize(bpm);
    }
    // A rate counter is divided by the elapsed time, which UseRealTime makes wall time: 10
    // iterations in 60 seconds give 2400 / 60 = 40.
    state.counters["realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BpmFromWav(benchmark::State &state)
{
    analyse(state, fixtures().wav);
}

void BM_BpmFromMp3(benchmark::State &state)
{
    analyse(state, fixtures().mp3);
}

BENCHMARK(BM_BpmFromWav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BpmFromMp3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
