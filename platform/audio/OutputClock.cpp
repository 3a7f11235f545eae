/*
 * Relates what the listener hears to the engine's streams and channels: it finds the ends that
 * were heard, prunes records behind the heard frame, and rewinds everything to an earlier output
 * frame. The take-back moves the sink first, then undoes hand-overs, then steps streams back, then
 * restores channel levels, since each stage reads what the one before settled.
 */
#include "OutputClock.h"

#include "FollowerHandOver.h"

#include <algorithm>
#include <limits>

int64_t TOutputClock::heard()
{
    // The heard frame never runs backwards, even if the sink reports a little less than before;
    // the inner max keeps the clamp's bounds in order after a rewind.
    m_heard = std::clamp(m_sink.heardFrame(), m_heard, std::max(m_heard, m_sink.written()));
    return m_heard;
}

std::vector<std::shared_ptr<TAudioStream>> TOutputClock::endsHeard(const TEngineState &state)
{
    std::vector<std::shared_ptr<TAudioStream>> ended;
    const int64_t now = heard();
    for (const auto &entry : state.streams) {
        const TAudioStream &s = *entry.second;
        // Nothing is marked here: a stream is returned again on the next call until heardToEnd is
        // set.
        if (s.endAt >= 0 && !s.heardToEnd && s.endAt <= now)
            ended.push_back(entry.second);
    }
    return ended;
}

void TOutputClock::forgetHeard(TEngineState &state)
{
    // Uses the position from the last heard() call rather than asking the sink anew.
    for (const auto &entry : state.streams)
        entry.second->forgetOutputBefore(m_heard);
    for (TAudioChannel &c : state.channels)
        c.forgetMarksBefore(m_heard);
    // A tail heard to its silence goes.
    std::erase_if(state.tails, [this](const TAudioChannel &c) { return c.held && c.silentAt <= m_heard; });
    for (TAudioChannel &c : state.tails)
        c.forgetMarksBefore(m_heard);
}

int64_t TOutputClock::untilNextEnd(const TEngineState &state)
{
    int64_t soonest = std::numeric_limits<int64_t>::max();
    for (const auto &entry : state.streams)
        if (entry.second->endAt >= 0 && !entry.second->heardToEnd)
            soonest = std::min(soonest, entry.second->endAt);
    // No end is pending, which -1 tells apart from 0, an end that is due now.
    if (soonest == std::numeric_limits<int64_t>::max())
        return -1;
    return std::max<int64_t>(0, soonest - heard());
}

int64_t TOutputClock::takeBack(TEngineState &state, int64_t frame)
{
    // What the mixing holds and has not written is dropped anyway: it is mixed again too.
    const int64_t written = m_sink.written();
    const int64_t to = std::min(frame, written);
    if (to < written) {
        // Refused before any state is touched, so the caller can go on as if nothing was asked.
        if (!m_sink.rewindTo(to))
            return -1;
        // Keeps the furthest end: a take-back from 9,000 to 8,000 and then one from 8,200 to 8,100
        // leave it at 9,000.
        m_coverUntil = std::max(m_coverUntil, written);
    }
    m_taken = to;
    ++m_serial;
    // Followers heard from there on wait again...
    for (size_t index = 0; index < state.channels.size(); ++index) {
        const TAudioChannel &c = state.channels[index];
        // A hand-over exactly at the cut is undone too, since none of the follower's frames remain
        // before it.
        if (c.previous != 0 && c.previousUntil >= to)
            FollowerHandOver::giveBack(state, static_cast<int>(index));
    }
    // ...and every stream goes back to where the output stands.
    const auto back = [to](TAudioStream &s) {
        if (!s.outputAfter(to))
            return;
        s.stepBack(s.frameAt(to));
        s.forgetOutputFrom(to);
        // An end exactly at the cut stands, because the last frame was still played before it.
        if (s.endAt > to) {
            s.endAt = -1;
            s.heardToEnd = false;
        }
    };
    for (const auto &entry : state.streams)
        back(*entry.second);
    for (TAudioChannel &c : state.tails)
        if (c.kept && !state.find(c.kept->id))
            back(*c.kept);
    // Each channel goes on from the level it had there.
    const auto level = [to](TAudioChannel &c) {
        if (c.marks.empty() || c.marks.back().at < to)
            return;
        // When no level can be restored for that frame, the oldest mark still kept is the nearest
        // known one.
        if (!c.restoreLevelAt(to))
            c.level = c.marks.front().level;
        c.forgetMarksFrom(to);
        c.fraction = 0;
        // Paused or let go of after that: it falls silent again from there.
        if (c.held && c.level > 0 && (c.paused || c.stopping)) {
            c.held = false;
            c.silentAt = -1;
        }
    };
    for (TAudioChannel &c : state.channels) {
        if (c.stream == 0)
            continue;
        level(c);
        // Worked out after the streams went back: one that has frames ahead again is no longer
        // draining.
        if (const auto s = state.find(c.stream))
            c.draining = s->finished() && s->endAt >= 0;
    }
    for (TAudioChannel &c : state.tails)
        level(c);
    return to;
}
