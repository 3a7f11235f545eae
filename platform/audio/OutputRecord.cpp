#include "OutputRecord.h"

#include "AudioTrace.h"

#include <algorithm>

int64_t TOutputRecord::heard()
{
    m_heard = std::clamp(m_sink.heardFrame(), m_heard, std::max(m_heard, m_sink.written()));
    return m_heard;
}

void TOutputRecord::mark(const TEngineState &state)
{
    // A block taken again at the same frame (a stream had to be decoded or opened first): the
    // state it starts from now stands for that frame.
    if (m_count > 0 && at(m_count - 1).at == m_taken)
        --m_count;
    if (m_count == m_snapshots.size()) {
        // Grown in order, oldest first; the storage of each kept.
        std::vector<TSnapshot> grown(std::max<size_t>(16, m_snapshots.size() * 2));
        for (size_t i = 0; i < m_count; ++i)
            grown[i] = std::move(at(i));
        m_snapshots = std::move(grown);
        m_first = 0;
    }
    TSnapshot &snapshot = at(m_count++);
    snapshot.at = m_taken;
    snapshot.channels.assign(state.channels.begin(), state.channels.end());
    snapshot.tails.assign(state.tails.begin(), state.tails.end());
}

void TOutputRecord::took(int frames)
{
    m_taken += std::max(frames, 0);
}

int64_t TOutputRecord::takeBack(TEngineState &state)
{
    const int64_t from = std::max(m_sink.earliestRewind(), m_floor);
    size_t first = 0;
    while (first < m_count && at(first).at < from)
        ++first;
    if (first == m_count || at(first).at >= m_taken) {
        m_floor = m_taken;
        return m_taken;
    }
    const int64_t to = at(first).at;
    const int64_t written = m_sink.written();
    if (to < written) {
        if (!m_sink.rewindTo(to)) {
            m_floor = m_taken;
            return m_taken;
        }
        m_coverUntil = std::max(m_coverUntil, written);
    }
    restore(state, at(first));
    for (size_t i = first; i < m_count; ++i)
        at(i).tails.clear();
    m_count = first;
    m_taken = to;
    m_floor = to;
    m_soundUntil = std::min(m_soundUntil, to);
    ++m_serial;
    AudioTrace::note("take-back", static_cast<int>(written - to));
    return to;
}

void TOutputRecord::restore(TEngineState &state, const TSnapshot &snapshot)
{
    const int64_t to = snapshot.at;
    state.channels.assign(snapshot.channels.begin(), snapshot.channels.end());
    state.tails.assign(snapshot.tails.begin(), snapshot.tails.end());
    for (const auto &[id, s] : state.streams) {
        // Each stream goes back to the frame heard there, from the frames it keeps decoded.
        if (s->outputAfter(to)) {
            if (!s->stepBack(s->frameAt(to)))
                AudioTrace::note("record-lost", id);
            s->forgetOutputFrom(to);
        }
        // Its end (and the follower that took over there) comes again as the mixing gets there;
        // an end at that very frame stands where the stream has left its channel already.
        if (s->endAt > to || (s->endAt == to && state.channelOf(id) >= 0)) {
            s->endAt = -1;
            s->successor = 0;
            s->heardToEnd = false;
        }
    }
}

void TOutputRecord::forgetHeard(TEngineState &state)
{
    const int64_t now = m_heard;
    while (m_count > 1 && at(1).at <= now) {
        at(0).tails.clear();
        m_first = (m_first + 1) % m_snapshots.size();
        --m_count;
    }
    for (const auto &entry : state.streams)
        entry.second->forgetOutputBefore(now);
}
