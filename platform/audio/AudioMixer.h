#pragma once

#include "AudioEngineState.h"
#include "PriorityMutex.h"

#include <cstdint>
#include <memory>
#include <vector>

// The mixing: each block of output frames from the channels that play, at their levels. A
// paused channel is held at the frame where it falls silent, a stopped one is let go there, and a
// stream's last frame is followed in the next by its follower's first.
class TAudioMixer {
public:
    explicit TAudioMixer(TEngineState &state) : m_state(state) {}

    // Under the engine's mutex: takes the frames of the next block, output frames [at, at + n),
    // from every channel mixed now, and notes which stream frame goes to which output frame.
    // n is at most `frames`, fewer where a stream has fewer decoded; 0 when one has none, which
    // `starving` then names.
    int take(int frames, int64_t at, std::shared_ptr<TAudioStream> &starving);
    // Without the engine's mutex: the block's DSP units (under `dspMutex`), then its sum at the
    // channels' levels. The frames taken, interleaved stereo.
    const int16_t *mix(TPriorityMutex &dspMutex);
    // The frames of a block that is not to be heard are let go of.
    void release();

private:
    struct Part {
        std::shared_ptr<TAudioStream> stream;
        std::vector<std::shared_ptr<TAudioDsp>> dsps;
        std::vector<int16_t> samples; // after the DSP units, before level and pan
        std::vector<int16_t> original;
        int offset = 0; // of its first frame in the block
        int frames = 0;
        double level = 0; // the level before its first frame...
        double target = 0; // ...moving towards this...
        double pace = 0;   // ...this much a frame
        int pan = TAudioChannel::kStereoPan;
    };
    // How many output frames the channel's stream can give now; -1 without a limit (it ends).
    int64_t available(const TAudioChannel &c) const;
    std::shared_ptr<TAudioStream> streamOf(const TAudioChannel &c) const;
    // Takes the channel's part of the block; false when it is to be held (paused and silent)
    // or, for a tail, dropped.
    bool takeChannel(TAudioChannel &c, int index, int frames, int64_t at);
    // Copies (or resamples) up to `wanted` frames of the stream into `out`; the frames made.
    static int produce(TAudioChannel &c, TAudioStream &stream, std::vector<int16_t> &out, int wanted);
    Part &nextPart();

    TEngineState &m_state;
    std::vector<Part> m_parts;
    size_t m_count = 0;
    int m_frames = 0;
    std::vector<int32_t> m_sum;
    std::vector<int16_t> m_out;
};
