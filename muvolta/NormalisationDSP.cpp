/*
 * Applies a volume factor to 16-bit samples inside the sound engine's playback chain. Creating the
 * unit stores the channel count and registers the callback, which then scales each block in place
 * with the latest gain. One gain and one channel count are shared by all attached units.
 */
#include "NormalisationDSP.h"

#include "ErrorList.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace muvolta {

namespace {
// Written by the caller's thread, read by the mixing thread.
std::atomic<float> g_gain{1.0f};
std::atomic<int> g_gainChannels{2};
} // namespace

int32_t createNormaliserDsp(const MuvoltaDspStream *stream)
{
    MV_CHECK(stream && stream->attachDsp, "stream && stream->attachDsp", "No stream to attach the DSP to.");
    MV_CHECK(stream->channels == 1 || stream->channels == 2, "stream->channels == 1 || stream->channels == 2",
             "The stream has neither one nor two channels.");
    // Both values are set before attaching, because the callback may run as soon as the unit
    // exists. A gain of 1 leaves samples unchanged.
    g_gain = 1.0f;
    g_gainChannels = stream->channels;
    const int32_t unit = stream->attachDsp(stream, normaliserCallback, 500, nullptr);
    MV_CHECK(unit != 0, "unit", "The sound engine refused the DSP unit.");
    return unit;
}

void setNormaliserGain(float gain)
{
    g_gain = gain;
}

void *normaliserCallback(void *, void *work, int32_t frames, void *)
{
    if (frames < 1 || !work)
        return work;
    const float gain = g_gain.load(std::memory_order_relaxed);
    auto *samples = static_cast<int16_t *>(work);
    const int64_t values = int64_t(frames) * g_gainChannels.load(std::memory_order_relaxed);
    for (int64_t i = 0; i < values; ++i) {
        // Truncated toward zero, then clipped; a NaN gain silences rather than being undefined.
        const float scaled = std::trunc(float(samples[i]) * gain);
        // For example, 20000 with gain 2 gives 40000 and is stored as 32767.
        samples[i] = std::isnan(scaled) ? 0 : int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
    }
    return work;
}

} // namespace muvolta
