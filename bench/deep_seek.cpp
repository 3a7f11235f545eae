// A seek to 98 % of a long constant-rate MP3 without a seek table, and the first 4,096
// frames from there: what the player's position slider costs on such a file. Each seek
// comes from a fresh open (untimed): the demuxer's own index would serve a second one.
#include "platform/audio/AudioDecoder.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LongMp3 {
    const char *label;
    int seconds;
    std::string path;
};

// Frames of silence (all-zero side information) with the header given; `frameBytes(k)` is
// the size of frame k, padding included, and byte 2 of the header takes its padding bit.
template <typename FrameBytes>
bool writeFrames(const std::string &path, const uint8_t header[4], int64_t count, FrameBytes frameBytes)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<char> frame;
    for (int64_t k = 0; k < count && out; ++k) {
        const int size = frameBytes(k);
        frame.assign(static_cast<size_t>(size), '\0');
        for (int i = 0; i < 4; ++i)
            frame[i] = static_cast<char>(header[i]);
        if (size > frameBytes(0))
            frame[2] = static_cast<char>(header[2] | 0x02);
        out.write(frame.data(), size);
    }
    return static_cast<bool>(out);
}

class Files {
public:
    Files()
    {
        if (!m_dir.isValid())
            std::abort();
        // The player's test file: MPEG-2, 8 kbit/s, 16 kHz, mono; 36 bytes and 36 ms a frame.
        const uint8_t mpeg2[4] = {0xFF, 0xF3, 0x18, 0xC0};
        files.push_back({"3800 s MPEG-2 8 kbit/s", 3800, path("mpeg2.mp3")});
        if (!writeFrames(files.back().path, mpeg2, 3800 * 1000 / 36, [](int64_t) { return 36; }))
            std::abort();
        // An hour at 128 kbit/s, 44.1 kHz, stereo, padded to the rate as encoders do.
        const uint8_t mpeg1[4] = {0xFF, 0xFB, 0x90, 0x00};
        const auto mpeg1Bytes = [](int64_t k) {
            return static_cast<int>((k + 1) * 144 * 128000 / 44100 - k * 144 * 128000 / 44100);
        };
        files.push_back({"3600 s MPEG-1 128 kbit/s", 3600, path("mpeg1.mp3")});
        if (!writeFrames(files.back().path, mpeg1, int64_t(3600) * 44100 / 1152, mpeg1Bytes))
            std::abort();
    }
    std::vector<LongMp3> files;

private:
    std::string path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
    QTemporaryDir m_dir;
};

const Files &files()
{
    static Files f;
    return f;
}

void BM_DeepSeek(benchmark::State &state)
{
    const LongMp3 &file = files().files.at(static_cast<size_t>(state.range(0)));
    state.SetLabel(file.label);
    std::vector<int16_t> pcm(4096 * 2);
    for (auto _ : state) {
        state.PauseTiming();
        auto decoder = std::make_unique<TAudioDecoder>(44100);
        if (!decoder->open(file.path).empty()) {
            state.SkipWithError("cannot open the file");
            break;
        }
        state.ResumeTiming();
        decoder->seekToFrame(int64_t(file.seconds) * 44100 * 98 / 100);
        benchmark::DoNotOptimize(decoder->read(pcm.data(), static_cast<int>(pcm.size() * 2)));
        state.PauseTiming();
        decoder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeepSeek)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
