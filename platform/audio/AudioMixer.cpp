/*
 * Turns the playing channels and the falling tails into blocks of 16-bit stereo in two steps.
 * Taking a block moves the engine's state on and copies raw frames, with the level ramp and pan
 * they start at, into a list of parts; mixing then works from those parts alone, through the
 * effects, the levels and the sum. So each block is taken first and mixed after, and the parts'
 * buffers are used again for the next one. Where frames or an opened follower are lacking, no
 * stream is consumed: the caller learns what is needed and gets 0 frames.
 */
#include "AudioMixer.h"

#include "AudioTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// A channel at volume 0 counts, since its stream must still move on; a held or draining one does
// not.
bool TAudioMixer::anything() const
{
    return std::any_of(m_state.channels.begin(), m_state.channels.end(),
                       [](const TAudioChannel &c) { return c.mixing(); }) ||
           std::any_of(m_state.tails.begin(), m_state.tails.end(),
                       [](const TAudioTail &t) { return !t.done(); });
}

// Output frames the stream can give now. With 4 frames ahead at speed 0.5 and fraction 0, that is
// 5 while decoding goes on (the last, at position 2, also reads frame 3) and 8 once decoding has
// ended, when the last frame may stand in for its missing neighbour.
int64_t TAudioMixer::available(const TAudioChannel &c, const TAudioStream &s) const
{
    const double speed = c.speed(s);
    const int64_t ahead = s.ahead();
    if (speed == 1.0)
        return ahead;
    if (s.decodeEnded)
        return static_cast<int64_t>(std::ceil((static_cast<double>(ahead) - c.fraction) / speed));
    // Each frame made reads the frame after it too.
    if (ahead < 2)
        return 0;
    return static_cast<int64_t>(std::floor((static_cast<double>(ahead) - 2 - c.fraction) / speed)) + 1;
}

// Ramp and pan still hold an earlier block's values here: whoever takes the part must set them.
TAudioMixer::Part &TAudioMixer::nextPart()
{
    if (m_parts.size() <= m_count)
        m_parts.emplace_back();
    Part &part = m_parts[m_count++];
    part.stream.reset();
    part.dsps.clear();
    part.frames = 0;
    return part;
}

// Copies at speed 1, else interpolates in a straight line between neighbouring frames. `consumed`
// and `fraction` carry the position over to the next block: from fraction 0.5 at speed 1.5, two
// frames are read at 0.5 and 2.0, the position comes to 3.5, so 3 are consumed and 0.5 is kept.
int TAudioMixer::produce(const int16_t *in, int64_t available, double speed, double &fraction,
                         std::vector<int16_t> &out, int wanted, int64_t &consumed)
{
    out.resize(static_cast<size_t>(std::max(wanted, 0)) * 2);
    if (speed == 1.0) {
        const int made = static_cast<int>(std::clamp<int64_t>(available, 0, wanted));
        std::memcpy(out.data(), in, static_cast<size_t>(made) * 4);
        consumed = made;
        return made;
    }
    int made = 0;
    double at = fraction;
    while (made < wanted) {
        const auto i = static_cast<int64_t>(at);
        if (i >= available)
            break;
        const int64_t j = std::min(i + 1, available - 1);
        const double t = at - static_cast<double>(i);
        for (int ch = 0; ch < 2; ++ch)
            out[static_cast<size_t>(made) * 2 + ch] =
                static_cast<int16_t>(in[i * 2 + ch] + (in[j * 2 + ch] - in[i * 2 + ch]) * t);
        ++made;
        at += speed;
    }
    consumed = std::min(static_cast<int64_t>(at), available);
    fraction = at - static_cast<double>(consumed);
    if (fraction < 0 || consumed == available)
        fraction = 0;
    return made;
}

// False means the follower is still being opened and the block must wait. It loops because a
// follower may itself be finished already, and then its own follower is due in the same frame.
bool TAudioMixer::endOfStream(size_t index, int64_t at, TNeed &need)
{
    for (;;) {
        TAudioChannel &c = m_state.channels[index];
        const auto s = m_state.find(c.stream);
        if (!s || !s->finished())
            return true;
        // Paused as it ended (its fall reached silence at its last frame, or the pause came right
        // there): nothing of it is left to hear, what follows waits for the resume and rises with
        // it from silence, and no end is told meanwhile.
        if (c.paused) {
            c.held = true;
            c.ramp.stand(0);
            return true;
        }
        // Blocks are cut where a stream runs out, so the end falls on the start of a block and
        // `at` is exact. A repeated call while the follower opens keeps the first value.
        if (s->endAt < 0)
            s->endAt = at;
        const auto follower = s->follower != 0 ? m_state.find(s->follower) : nullptr;
        if (follower && follower->open == TAudioStream::TOpen::Pending) {
            need.open = follower;
            return false;
        }
        // A follower already playing on a channel is not taken over, as a stream plays on one
        // channel at a time.
        if (!follower || follower->open != TAudioStream::TOpen::Open ||
            m_state.channelOf(follower->id) >= 0) {
            c.draining = true;
            return true;
        }
        // The follower takes over in the frame after the last, at the channel's level: no gap.
        c.stream = follower->id;
        // The frequency was set for the old stream. Volume, pan and ramp stay, so a fade runs on
        // across the join.
        c.frequency = 0;
        c.fraction = 0;
        s->successor = follower->id;
        follower->anchors.clear();
        follower->endAt = -1;
        follower->successor = 0;
        follower->heardToEnd = false;
        AudioTrace::note("hand-over", follower->id);
    }
}

void TAudioMixer::takeChannel(size_t index, int frames, int64_t at)
{
    TAudioChannel &c = m_state.channels[index];
    const auto s = m_state.find(c.stream);
    const double speed = c.speed(*s);
    // A sound that is to fall silent does so by its stream's end, however near that is.
    if (c.ramp.to <= 0 && c.ramp.level() > 0 && s->decodeEnded) {
        // With 352 frames left to fall but 200 left to play, the fall starts afresh from its
        // present level and reaches silence in 200, instead of being cut off while still loud.
        const int64_t left = available(c, *s);
        if (left < c.ramp.left())
            c.ramp.towards(0, left, c.ramp.smooth);
    }
    int wanted = frames;
    if (c.paused) {
        // Held once silent, at the frame where it fell silent: the resume goes on from there.
        if (!c.ramp.moving() && c.ramp.level() <= 0) {
            c.held = true;
            return;
        }
        // Frames past the point of silence must not be consumed, or the resume would skip them.
        wanted = static_cast<int>(std::min<int64_t>(wanted, c.ramp.left()));
    }
    Part &part = nextPart();
    part.stream = s;
    // Copied before the ramp advances below, so that mixing starts from the level of the block's
    // first frame.
    part.ramp = c.ramp;
    part.pan = c.pan;
    const int64_t first = s->next();
    int64_t consumed = 0;
    const int made = produce(s->data(), s->ahead(), speed, c.fraction, part.samples, wanted, consumed);
    s->consume(consumed);
    part.frames = made;
    s->noteOutput(at, first, at + made, s->next());
    // The part shares ownership of its effects, so mixing needs no look at the state. Lower
    // priorities run first, and equal ones in order of id.
    for (const auto &entry : m_state.dsps)
        if (entry.second->stream == s->id)
            part.dsps.push_back(entry.second);
    std::stable_sort(part.dsps.begin(), part.dsps.end(),
                     [](const auto &a, const auto &b) { return a->priority < b->priority; });
    c.ramp.advance(made);
    if (!c.ramp.moving())
        c.fade = false;
    if (c.paused && !c.ramp.moving() && c.ramp.level() <= 0)
        c.held = true;
}

// A tail's frames never grow, so it is counted like a stream whose decoding has ended. Its part
// names no stream and gets no effects.
void TAudioMixer::takeTail(TAudioTail &tail, int frames)
{
    const int64_t left = tail.framesLeft();
    const int64_t available =
        tail.speed == 1.0
            ? left
            : static_cast<int64_t>(std::ceil((static_cast<double>(left) - tail.fraction) / tail.speed));
    const int wanted = static_cast<int>(std::min<int64_t>({frames, tail.ramp.left(), available}));
    if (wanted <= 0)
        return;
    Part &part = nextPart();
    part.ramp = tail.ramp;
    part.pan = tail.pan;
    int64_t consumed = 0;
    part.frames = produce(tail.frames->data() + tail.next * 2, left, tail.speed, tail.fraction, part.samples,
                          wanted, consumed);
    tail.next += consumed;
    tail.ramp.advance(part.frames);
}

// Both checks, for ended streams and for frames at hand, come before anything is consumed, so
// after a 0 with a need set the same `at` can be asked for again.
int TAudioMixer::take(int frames, int64_t at, TNeed &need)
{
    m_count = 0;
    m_frames = 0;
    for (size_t index = 0; index < m_state.channels.size(); ++index) {
        TAudioChannel &c = m_state.channels[index];
        if (!c.mixing())
            continue;
        if (!m_state.find(c.stream)) {
            c = TAudioChannel();
            continue;
        }
        if (!endOfStream(index, at, need))
            return 0;
    }
    // Every stream goes on without a gap, and one that ends ends the block: the block is as long
    // as the shortest gives.
    int64_t n = frames;
    // Asked for 1024 frames with 700 and 5000 at hand, the block is 700. Tails do not shorten it;
    // they just stop within it.
    for (const TAudioChannel &c : m_state.channels) {
        if (!c.mixing())
            continue;
        const auto s = m_state.find(c.stream);
        const int64_t can = available(c, *s);
        if (can <= 0) {
            need.decode = s;
            return 0;
        }
        n = std::min(n, can);
    }
    const int block = static_cast<int>(n);
    for (size_t index = 0; index < m_state.channels.size(); ++index)
        if (m_state.channels[index].mixing())
            takeChannel(index, block, at);
    for (TAudioTail &tail : m_state.tails)
        if (!tail.done())
            takeTail(tail, block);
    std::erase_if(m_state.tails, [](const TAudioTail &tail) { return tail.done(); });
    // Where every sound ends within the block (a fall to silence), the block ends with them.
    for (size_t p = 0; p < m_count; ++p)
        m_frames = std::max(m_frames, m_parts[p].frames);
    return m_frames;
}

// The result stays valid until the next mix, which writes over the same buffer.
const int16_t *TAudioMixer::mix(TPriorityMutex &dspMutex, bool *sounds)
{
    {
        std::lock_guard lock(dspMutex);
        for (size_t p = 0; p < m_count; ++p) {
            Part &part = m_parts[p];
            for (const auto &dsp : part.dsps) {
                // An effect removed after the block was taken is still held by the part; this flag
                // keeps it from being called.
                if (!dsp->active || part.frames == 0)
                    continue;
                // Each effect gets the output of the one before it, as an untouched copy and as a
                // work buffer. It may change the work buffer in place or return another buffer,
                // which is then copied back.
                part.original.assign(part.samples.begin(), part.samples.begin() + part.frames * 2);
                void *result =
                    dsp->callback(part.original.data(), part.samples.data(), part.frames, dsp->userData);
                if (result && result != part.samples.data())
                    std::memmove(part.samples.data(), result, static_cast<size_t>(part.frames) * 4);
            }
        }
    }
    bool heard = false;
    // Summed in 32 bits and clamped once at the end: 30000 + 10000 - 15000 gives 25000, where
    // clamping on the way would give 17767.
    m_sum.assign(static_cast<size_t>(m_frames) * 2, 0);
    for (size_t p = 0; p < m_count; ++p) {
        const Part &part = m_parts[p];
        // The nearer side stays at full level and the other falls: pan 64 gives left 1.0 and right
        // about 0.5, pan 0 leaves the right silent.
        const double left =
            part.pan == TAudioChannel::kStereoPan ? 1.0 : std::min(1.0, (255 - part.pan) / 127.5);
        const double right = part.pan == TAudioChannel::kStereoPan ? 1.0 : std::min(1.0, part.pan / 127.5);
        const bool steady = !part.ramp.moving();
        const double standing = part.ramp.level() / 255.0;
        // Judged by level, not by samples: a silent passage at an audible level still counts as
        // sounding.
        if (part.frames > 0 && (part.ramp.moving() || standing > 0))
            heard = true;
        for (int i = 0; i < part.frames; ++i) {
            const double gain = steady ? standing : part.ramp.levelAfter(i) / 255.0;
            const auto at = static_cast<size_t>(i) * 2;
            m_sum[at] += static_cast<int32_t>(std::lround(part.samples[at] * gain * left));
            m_sum[at + 1] += static_cast<int32_t>(std::lround(part.samples[at + 1] * gain * right));
        }
    }
    m_out.resize(m_sum.size());
    for (size_t i = 0; i < m_sum.size(); ++i)
        m_out[i] = static_cast<int16_t>(std::clamp(m_sum[i], -32768, 32767));
    release();
    if (sounds)
        *sounds = heard;
    return m_out.data();
}

// Lets go of streams and effects, so that a closed one is not kept alive until the next block.
void TAudioMixer::release()
{
    for (size_t p = 0; p < m_count; ++p) {
        m_parts[p].stream.reset();
        m_parts[p].dsps.clear();
    }
    m_count = 0;
}
