#pragma once

#include "AudioEngineState.h"
#include "AudioSink.h"

#include <cstdint>
#include <memory>
#include <vector>

// The output as the listener hears it, and the record of how it was mixed: the frame the sink
// says is heard, the frame the mixing takes next, and at the start of every block the whole state
// of the mixing (each channel with its stream and level, every tail), back to what is heard; each
// stream notes which of its frames went to which output frame. A change goes back to a frame of the record
// and the mixing takes over from that state. Under the engine's mutex.
class TOutputRecord {
public:
    explicit TOutputRecord(IAudioSink &sink) : m_sink(sink) {}

    // The output frame the mixing takes next.
    int64_t taken() const { return m_taken; }
    // Bumped by every take-back: a block taken before it is not written.
    uint64_t serial() const { return m_serial; }
    // The output frame the listener hears now; it never goes back.
    int64_t heard();

    // Before a block of output frames from taken() on: the state the mixing starts it from.
    void mark(const TEngineState &state);
    // The block taken from the last mark was `frames` long (none: the mark goes again).
    void took(int frames);
    // Silence followed the last sound from this frame on (the last sound heard: nothing left to hear).
    int64_t soundUntil() const { return m_soundUntil; }
    void sounded() { m_soundUntil = m_taken; }

    // A change: what the output holds from as near the listener as it can still be taken back
    // (never before an earlier change's frame) is mixed again. The state of the mixing goes back
    // to the first frame of the record at or after that point; the sink writes there next, over
    // all that was written after. The frame the change is heard from (taken() when nothing could
    // be taken back).
    int64_t takeBack(TEngineState &state);
    // No change goes back before this output frame (that of the last one).
    int64_t floor() const { return m_floor; }
    // Up to this output frame what was taken back is still to be written over; 0 when nothing is.
    int64_t coverUntil() const { return m_coverUntil; }
    void covered() { m_coverUntil = 0; }

    // What the record holds of frames the listener has passed goes.
    void forgetHeard(TEngineState &state);

private:
    struct TSnapshot {
        int64_t at = 0;
        std::vector<TAudioChannel> channels;
        std::vector<TAudioTail> tails;
    };
    void restore(TEngineState &state, const TSnapshot &snapshot);

    IAudioSink &m_sink;
    int64_t m_taken = 0;
    uint64_t m_serial = 0;
    int64_t m_heard = 0;
    int64_t m_coverUntil = 0;
    int64_t m_floor = 0; // no change goes back before the frame of the last one
    int64_t m_soundUntil = 0;
    // Oldest first, as a ring over reused storage: the mixing allocates nothing once it runs.
    std::vector<TSnapshot> m_snapshots;
    size_t m_first = 0;
    size_t m_count = 0;
    TSnapshot &at(size_t i) { return m_snapshots[(m_first + i) % m_snapshots.size()]; }
};
