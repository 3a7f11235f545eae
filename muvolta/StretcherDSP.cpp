#include "StretcherDSP.h"

#include "ErrorList.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace muvolta {

namespace {

constexpr int kInputFrames = 1024;
constexpr int kOutputFrames = 8192;

// One engine and one set of rings for the whole library; a second unit shares them. The
// callback allocates nothing: every buffer is a fixed array here.
struct StretchState {
    std::mutex mutex; // held by create and set; the callback only tries it
    soundtouch::SoundTouch engine;
    MuvoltaDspStream stream{};
    bool haveStream = false;
    bool mono = false;
    float pitch = 1.0f;
    int16_t input[kInputFrames * 2] = {};
    int inputFill = 0; // frames
    float inputFloat[kInputFrames * 2] = {};
    float work[kInputFrames * 2] = {};
    int16_t output[kOutputFrames * 2] = {};
    int writeIndex = 0; // frames
    int readIndex = 0;
};

StretchState &state()
{
    static StretchState s;
    return s;
}

int16_t toSample(float value)
{
    const float scaled = value * 32768.0f;
    if (!(scaled > -32768.0f))
        return std::isnan(scaled) ? 0 : -32768;
    if (scaled >= 32767.0f)
        return 32767;
    return int16_t(std::lrint(scaled));
}

// Hands the full input ring to the engine and drains what it gives into the output ring.
void runEngine(StretchState &s)
{
    for (int i = 0; i < kInputFrames * 2; ++i)
        s.inputFloat[i] = float(s.input[i]) / 32768.0f;
    s.engine.putSamples(s.inputFloat, kInputFrames);
    for (;;) {
        const unsigned got = s.engine.receiveSamples(s.work, kInputFrames);
        if (got == 0)
            break;
        for (unsigned f = 0; f < got; ++f) {
            s.output[s.writeIndex * 2] = toSample(s.work[f * 2]);
            s.output[s.writeIndex * 2 + 1] = toSample(s.work[f * 2 + 1]);
            s.writeIndex = (s.writeIndex + 1) % kOutputFrames;
        }
    }
}

} // namespace

int32_t createStretcherDsp(const MuvoltaDspStream *stream)
{
    StretchState &s = state();
    try {
        MV_CHECK(stream && stream->attachDsp, "stream && stream->attachDsp",
                 "No stream to attach the DSP to.");
        {
            std::lock_guard lock(s.mutex);
            s.stream = *stream;
            s.haveStream = true;
            s.mono = stream->channels == 1;
            s.engine.setSampleRate(44100);
            s.engine.setChannels(2);
            s.engine.setTempo(1.0);
            s.engine.setRate(1.0);
            s.engine.setPitch(1.0);
            s.pitch = 1.0f;
        }
        const int32_t unit = stream->attachDsp(stream, stretcherCallback, 500, nullptr);
        MV_CHECK(unit != 0, "unit", "The sound engine refused the DSP unit.");
        return unit;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Error when creating fmod DSP", "Error when starting an Muvolta DSP");
        return 0;
    }
}

void setStretcherDspValues(float a, float b, float c)
{
    StretchState &s = state();
    try {
        const double hz = std::trunc((double(b) + double(c) - 1.0) * 44100.0);
        const double pitch = double(a) / double(b);
        // A zero or negative speed, or a pitch that is no number, would stall or crash the engine.
        MV_CHECK(hz >= 1.0 && hz <= double(std::numeric_limits<int32_t>::max()), "hz > 0",
                 "The frequency is out of range.");
        MV_CHECK(std::isfinite(pitch) && pitch > 0.0, "pitch > 0", "The pitch is out of range.");
        std::lock_guard lock(s.mutex);
        MV_CHECK(s.haveStream && s.stream.setFrequency, "c_stream", "No stretch DSP has been created.");
        MV_CHECK(s.stream.setFrequency(&s.stream, int32_t(hz)) != 0, "setFrequency",
                 "The sound engine refused the frequency.");
        s.engine.setPitch(pitch);
        s.pitch = float(pitch);
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Error when changing pitch/tempo/rate in DSP.",
                              "Error when altering parameters in an Muvolta DSP");
    }
}

void *stretcherCallback(void *, void *work, int32_t frames, void *)
{
    StretchState &s = state();
    std::unique_lock lock(s.mutex, std::try_to_lock);
    if (!lock.owns_lock() || frames < 1 || !work)
        return work;
    auto *buffer = static_cast<int16_t *>(work);
    // A one-channel stream is taken as pairs of consecutive samples.
    const int64_t values = s.mono ? int64_t(frames) : int64_t(frames) * 2;
    try {
        for (int64_t i = 0; i + 1 < values; i += 2) {
            s.input[s.inputFill * 2] = buffer[i];
            s.input[s.inputFill * 2 + 1] = buffer[i + 1];
            if (++s.inputFill == kInputFrames) {
                s.inputFill = 0;
                runEngine(s);
            }
            buffer[i] = s.output[s.readIndex * 2];
            buffer[i + 1] = s.output[s.readIndex * 2 + 1];
            s.readIndex = (s.readIndex + 1) % kOutputFrames;
        }
    } catch (...) {
        // The rest of the buffer passes untouched.
    }
    return work;
}

float stretcherPitchForTesting()
{
    std::lock_guard lock(state().mutex);
    return state().pitch;
}

} // namespace muvolta
