#pragma once

// Audio fixtures built in memory for the analysis library's tests and benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace mvtest {

// Interleaved signed 16-bit PCM.
struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// A kick-drum-like thump (decaying low sine) on every beat; the analysis looks at the
// low-passed envelope, so clicks need low-frequency energy.
Pcm clickTrack(double bpm, double seconds, int rate = 44100, int channels = 2);

// Every frame holds the same values: left in channel 0, right in channel 1.
Pcm constantSignal(int16_t left, int16_t right, double seconds, int rate = 44100, int channels = 2);

Pcm silence(double seconds, int rate = 44100, int channels = 2);

// Frames [fromFrame, fromFrame + frames) of pcm, as far as it holds them.
Pcm slice(const Pcm &pcm, size_t fromFrame, size_t frames);

// A sine of hz on every channel.
Pcm tone(double hz, double seconds, int16_t amplitude = 12000, int rate = 44100, int channels = 2);

// Rising zero crossings of channel 0 over whole periods in frames [fromFrame, fromFrame +
// frames): the frequency of a clean tone in Hz; 0 without two crossings.
double measuredFrequency(const Pcm &pcm, size_t fromFrame, size_t frames);

// The frequency of a tone that may come with gaps (a sound server under load): the median of
// measuredFrequency over the 100 ms windows of [fromFrame, fromFrame + frames) that are louder
// than rmsThreshold; 0 without any.
double toneFrequency(const Pcm &pcm, size_t fromFrame, size_t frames, double rmsThreshold);

// Where channel 0 is louder than rmsThreshold, in windows of 10 ms: from the first loud
// window to the end of the last one, and how many frames the loud windows hold.
struct LoudSpan {
    size_t firstFrame = 0;
    size_t endFrame = 0;
    size_t loudFrames = 0;
    double loudestRms = 0;
};
LoudSpan loudSpan(const Pcm &pcm, double rmsThreshold);

// A four-beat rock pattern: kick on beats 1 and 3, snare on 2 and 4, closed hi-hat on every
// eighth, a bass note on each beat and its off-beat eighth. Velocities and timing vary a
// little, drawn from a generator seeded with `seed`, so a pattern is the same on every run.
struct DrumPattern {
    double bpm = 120.0;
    double seconds = 12.0;
    // How far the off-beat eighths are pushed late, as a share of an eighth: 0 is straight,
    // 1/3 the triplet shuffle.
    double swing = 0.0;
    // Level of white noise under the music relative to the music's RMS level in dB; none
    // when not below 0.
    double noiseDb = 0.0;
    uint32_t seed = 1;
    int rate = 44100;
    int channels = 2;
};
Pcm drumPattern(const DrumPattern &pattern);

// RIFF chunks by hand, so tests can shape odd headers.
class RiffBuilder {
public:
    RiffBuilder &chunk(const std::string &id, const std::vector<uint8_t> &body, bool pad = true);
    RiffBuilder &raw(const std::vector<uint8_t> &bytes);
    std::vector<uint8_t> build(const char *form = "WAVE") const;

private:
    std::vector<uint8_t> m_body;
};

// The 16 bytes of a PCM "fmt " body, with optional extra bytes behind them.
std::vector<uint8_t> fmtBody(int channels, int rate, int bitsPerSample, int formatTag = 1,
                             const std::vector<uint8_t> &extra = {});
std::vector<uint8_t> pcmBytes(const Pcm &pcm);

// A plain 16-bit PCM WAV file image.
std::vector<uint8_t> wavBytes(const Pcm &pcm);

bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// Encodes pcm into path with the named libavcodec encoder; the container follows the file
// name's extension. Returns an empty text on success, else what went wrong.
std::string encodeFile(const Pcm &pcm, const std::string &path, const char *encoderName,
                       int64_t bitRate = 128000);

bool encoderAvailable(const char *encoderName);

} // namespace mvtest
