#include "OutputClock.h"

#include "FollowerHandOver.h"

#include <algorithm>
#include <limits>

int64_t TOutputClock::heard()
{
    m_heard = std::clamp(m_sink.heardFrame(), m_heard, std::max(m_heard, m_sink.written()));
    return m_heard;
}

std::vector<std::shared_ptr<TAudioStream>> TOutputClock::endsHeard(const TEngineState &state)
{
    std::vector<std::shared_ptr<TAudioStream>> ended;
    const int64_t now = heard();
    for (const auto &entry : state.streams) {
        const TAudioStream &s = *entry.second;
        if (s.endAt >= 0 && !s.heardToEnd && s.endAt <= now)
            ended.push_back(entry.second);
    }
    return ended;
}

int64_t TOutputClock::untilNextEnd(const TEngineState &state)
{
    int64_t soonest = std::numeric_limits<int64_t>::max();
    for (const auto &entry : state.streams)
        if (entry.second->endAt >= 0 && !entry.second->heardToEnd)
            soonest = std::min(soonest, entry.second->endAt);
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
        if (!canTakeBack(to) || !m_sink.rewindTo(to))
            return -1;
        m_coverUntil = std::max(m_coverUntil, written);
    }
    m_taken = to;
    ++m_serial;
    // Followers heard from there on wait again...
    for (size_t index = 0; index < state.channels.size(); ++index) {
        const TAudioChannel &c = state.channels[index];
        if (c.previous != 0 && c.previousUntil >= to)
            FollowerHandOver::giveBack(state, static_cast<int>(index));
    }
    // ...and every stream goes back to where the output stands.
    const auto back = [to](TAudioStream &s) {
        if (!s.outputAfter(to))
            return;
        s.stepBack(s.frameAt(to));
        s.forgetOutputFrom(to);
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
    for (TAudioChannel &c : state.channels) {
        if (c.stream == 0)
            continue;
        c.fraction = 0;
        if (const auto s = state.find(c.stream))
            c.draining = s->finished() && s->endAt >= 0;
    }
    return to;
}
