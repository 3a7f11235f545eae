#pragma once

#include "AudioEngineState.h"
#include "AudioSink.h"

#include <cstdint>
#include <memory>
#include <vector>

// The output as the listener hears it: the frame the sink says is heard now, the frame the mixing
// takes next, and what can still be taken back. With each stream's record of which of its frames
// went to which output frame, it tells where the listener is in every stream. Under the engine's
// mutex.
class TOutputClock {
public:
    explicit TOutputClock(IAudioSink &sink) : m_sink(sink) {}

    // The output frame the mixing takes next (the sink's, and what is mixed but not written yet).
    int64_t taken() const { return m_taken; }
    void took(int frames) { m_taken += frames; }
    // Bumped by every take-back: a block taken before it is not written.
    uint64_t serial() const { return m_serial; }
    // The output frame the listener hears now; it never goes back.
    int64_t heard();
    // The streams whose last frame the listener has heard now and has not been told of.
    std::vector<std::shared_ptr<TAudioStream>> endsHeard(const TEngineState &state);
    // What the streams' records hold of output frames heard long ago goes.
    void forgetHeard(TEngineState &state);
    // How long until the next end is heard, in frames; -1 when none is due.
    int64_t untilNextEnd(const TEngineState &state);

    // The output from frame `frame` on may still be taken back.
    bool canTakeBack(int64_t frame) { return frame >= m_sink.earliestRewind(); }
    // What the output holds from `frame` (found by canTakeBack a moment ago) on is not heard: the
    // followers that took over from there give their channels back, every stream and channel goes
    // back to its frame and level there, and the mixing takes there next and writes over all that
    // was written after at once. The frame taken back to (earlier than `frame` when part of the
    // block in the mixing's hands came before it); -1, and nothing changed, when it is heard.
    int64_t takeBack(TEngineState &state, int64_t frame);
    // Up to this output frame what was taken back is still to be written over; 0 when nothing is.
    int64_t coverUntil() const { return m_coverUntil; }
    void covered() { m_coverUntil = 0; }

private:
    IAudioSink &m_sink;
    int64_t m_taken = 0;
    uint64_t m_serial = 0;
    int64_t m_heard = 0;
    int64_t m_coverUntil = 0;
};
