#pragma once

#include "AudioEngineState.h"
#include "PriorityMutex.h"

#include <cstdint>
#include <memory>
#include <vector>

// The mixing: each block of output frames from the channels that play and the tails that fall
// silent, at their levels. A paused channel is held at the frame where it falls silent, and a
// stream's last frame is followed in the next by its follower's first.
class TAudioMixer {
public:
    explicit TAudioMixer(TEngineState &state) : m_state(state) {}

    // What the mixing needs before it can go on: frames decoded of a stream that has none ahead,
    // or a queued follower opened.
    struct TNeed {
        std::shared_ptr<TAudioStream> decode;
        std::shared_ptr<TAudioStream> open;
    };

    // Whether a channel or a tail is mixed now.
    bool anything() const;
    // Under the engine's mutex: what happens at output frame `at` (a stream that ended hands its
    // channel to its follower, or its channel drains, or holds it when paused there), then the
    // frames of the block [at, at + n) from everything mixed now, noting which stream frame goes to
    // which output frame. n is at most `frames`, fewer where a stream ends within them (the block
    // ends with it); 0 when something is needed first, which `need` names.
    int take(int frames, int64_t at, TNeed &need);
    // Without the engine's mutex: the block's DSP units (under `dspMutex`), then its sum at the
    // levels. The frames taken, interleaved stereo; whether any of them sounds.
    const int16_t *mix(TPriorityMutex &dspMutex, bool *sounds);
    // The frames of a block that is not to be heard are let go of.
    void release();

private:
    struct Part {
        std::shared_ptr<TAudioStream> stream; // none for a tail
        std::vector<std::shared_ptr<TAudioDsp>> dsps;
        std::vector<int16_t> samples; // after the DSP units, before level and pan
        std::vector<int16_t> original;
        int frames = 0;
        TLevelRamp ramp; // the level from its first frame on
        int pan = TAudioChannel::kStereoPan;
    };
    // Output frames the channel's stream gives before it runs out of decoded frames or ends;
    // 0 when it has none.
    int64_t available(const TAudioChannel &c, const TAudioStream &s) const;
    // The stream ended: its follower takes the channel, or it drains, or (paused) it holds.
    // False when the follower has to be opened first.
    bool endOfStream(size_t index, int64_t at, TNeed &need);
    void takeChannel(size_t index, int frames, int64_t at);
    void takeTail(TAudioTail &tail, int frames);
    // Copies (or resamples) up to `wanted` frames from `in` (`available` of them) into `out`;
    // the frames made and, in `consumed`, the input frames used.
    static int produce(const int16_t *in, int64_t available, double speed, double &fraction,
                       std::vector<int16_t> &out, int wanted, int64_t &consumed);
    Part &nextPart();

    TEngineState &m_state;
    std::vector<Part> m_parts;
    size_t m_count = 0;
    int m_frames = 0;
    std::vector<int32_t> m_sum;
    std::vector<int16_t> m_out;
};
