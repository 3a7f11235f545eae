// The one road of every change the listener is to hear: a start, a stop, a seek, a follower given
// late, a pause, a resume, a volume, a pan or a fade. Each is one transaction under the engine's
// mutex: the output is taken back once, to the first frame of the record the sound server can
// still write over; the state of the mixing there (every channel with its stream, level and place,
// every tail) comes back from the record; what was heard there falls silent as a tail over the
// same few ms as the new sound rises under it, from that same frame. What is heard there is what
// the change is of: where a follower took over before it, the follower.

#include "AudioEngine.h"

#include "AudioDecoder.h"
#include "AudioEngineState.h"
#include "AudioTrace.h"
#include "OutputRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// A sound let go of: the frames its channel was about to play, falling silent from its level (at
// the pace of the fade it was in, else in a step).
TAudioTail tailOf(const TEngineState &state, const TAudioChannel &c, const TAudioStream &s)
{
    TAudioTail tail;
    tail.speed = c.speed(s);
    tail.fraction = c.fraction;
    tail.pan = c.pan;
    const double level = c.ramp.level();
    if (c.fade && c.ramp.to <= 0 && c.ramp.moving())
        tail.ramp = c.ramp;
    else if (c.fade)
        tail.ramp = TLevelRamp{level, 0, state.fadeFrames(level, 0), 0, false};
    else
        tail.ramp = TLevelRamp{level, 0, state.stepFrames(), 0, true};
    const auto wanted =
        static_cast<int64_t>(std::ceil(static_cast<double>(tail.ramp.left()) * tail.speed + tail.fraction)) +
        2;
    const int64_t kept = std::min(wanted, s.ahead());
    tail.frames = std::make_shared<const std::vector<int16_t>>(s.data(), s.data() + kept * 2);
    // Fewer frames than that are there (the stream ends): it falls silent by their end.
    const auto playable =
        static_cast<int64_t>(std::floor((static_cast<double>(kept) - tail.fraction) / tail.speed));
    if (playable < tail.ramp.left())
        tail.ramp.towards(0, std::max<int64_t>(playable, 0), tail.ramp.smooth);
    return tail;
}

// The channel sounds from now on: over a few ms under what falls silent here, or at a fade's pace
// from `riseFrom` (from silence under a tail), or at its volume at once.
void rise(const TEngineState &state, TAudioChannel &c, int riseFrom)
{
    c.started = true;
    c.held = false;
    const bool under = state.tailsFalling();
    const double target = c.target();
    if (riseFrom >= 0 && riseFrom < target) {
        c.fade = true;
        c.ramp.stand(under ? 0 : riseFrom);
        state.retarget(c);
    } else if (under) {
        c.fade = false;
        c.ramp.stand(0);
        state.retarget(c);
    } else {
        c.ramp.stand(target);
    }
}

// The stream was mixed (it may be heard, or about to be): not a queued follower that can go.
bool mixed(const TEngineState &state, const TAudioStream &s)
{
    return s.successor != 0 || s.endAt >= 0 || !s.anchors.empty() || state.channelOf(s.id) >= 0;
}

} // namespace

void TAudioEngine::beginChangeLocked()
{
    if (m_record)
        m_record->takeBack(*m_state);
    wakeMixing();
}

bool TAudioEngine::mayBeHeardLocked(const TAudioStream &s) const
{
    return m_state->channelOf(s.id) >= 0 ||
           (m_sink && m_record && s.outputAfter(std::max(m_sink->earliestRewind(), m_record->floor())));
}

void TAudioEngine::followOnLocked(const TAudioStream &s)
{
    const int index = m_state->channelOf(s.id);
    if (index < 0 || !m_state->channels[static_cast<size_t>(index)].draining)
        return;
    // Mixed to its end already: the output goes back to where it can still be changed, and what
    // follows goes on after its last frame from there (at once, where that is heard already).
    beginChangeLocked();
    if (const int at = m_state->channelOf(s.id); at >= 0)
        m_state->channels[static_cast<size_t>(at)].draining = false;
}

void TAudioEngine::letGoLocked(int channel)
{
    TAudioChannel &c = m_state->channels[static_cast<size_t>(channel)];
    if (const auto s = findStream(c.stream); s && c.audible())
        m_state->tails.push_back(tailOf(*m_state, c, *s));
    c = TAudioChannel();
}

void TAudioEngine::dropQueueLocked(int stream)
{
    const auto s = findStream(stream);
    if (!s)
        return;
    int next = std::exchange(s->follower, 0);
    while (next != 0) {
        const auto f = findStream(next);
        if (!f || !f->engineOwned || mixed(*m_state, *f))
            break;
        next = std::exchange(f->follower, 0);
        closeLocked(f->id);
    }
}

void TAudioEngine::releaseLocked(const std::shared_ptr<TAudioStream> &stream)
{
    if (!stream->engineOwned || !findStream(stream->id))
        return;
    dropQueueLocked(stream->id);
    closeLocked(stream->id);
}

void TAudioEngine::closeLocked(int stream)
{
    for (auto it = m_state->dsps.begin(); it != m_state->dsps.end();) {
        if (it->second->stream == stream) {
            it->second->active = false;
            it = m_state->dsps.erase(it);
        } else {
            ++it;
        }
    }
    m_state->streams.erase(stream);
    for (auto &entry : m_state->streams)
        if (entry.second->follower == stream)
            entry.second->follower = 0;
    AudioTrace::note("close", stream);
}

int TAudioEngine::play(int stream, int channel, bool paused)
{
    TStart how;
    how.paused = paused;
    return start(stream, channel, how);
}

int TAudioEngine::start(int stream, int channel, const TStart &how)
{
    bool again = false;
    std::shared_ptr<TAudioStream> s;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s || !m_running || s->open != TAudioStream::TOpen::Open)
            return -1;
        again = s->finished() && m_state->channelOf(stream) < 0;
    }
    // A stream played to its end starts again from its start.
    if (again)
        setPosition(stream, 0);
    std::lock_guard lock(m_mutex);
    if (!findStream(stream) || !m_running)
        return -1;
    if (channel != kFree && (channel < 0 || channel >= kChannelCount))
        return -1;
    beginChangeLocked();
    int index = channel;
    if (index == kFree) {
        const auto free =
            std::find_if(m_state->channels.begin(), m_state->channels.end(), [&](const TAudioChannel &c) {
                const auto heard = findStream(c.stream);
                return c.stream == 0 || (c.draining && (!heard || heard->heardToEnd));
            });
        if (free == m_state->channels.end())
            return -1;
        index = static_cast<int>(free - m_state->channels.begin());
    }
    // It leaves the channel it plays on, and what the channel plays is let go of.
    if (const int other = m_state->channelOf(stream); other >= 0 && other != index)
        letGoLocked(other);
    const int was = m_state->channels[static_cast<size_t>(index)].stream;
    letGoLocked(index);
    if (was != 0 && was != stream) {
        dropQueueLocked(was);
        if (const auto old = findStream(was))
            releaseLocked(old);
    }
    TAudioChannel &c = m_state->channels[static_cast<size_t>(index)];
    c.stream = stream;
    c.serial = ++m_nextSerial;
    c.volume = std::clamp(how.volume, 0, 255);
    c.pan = how.pan == kStereoPan ? kStereoPan : std::clamp(how.pan, 0, 255);
    c.paused = how.paused;
    c.held = how.paused;
    s->endAt = -1;
    s->successor = 0;
    s->heardToEnd = false;
    s->anchors.clear();
    if (!how.paused)
        rise(*m_state, c, how.riseFrom);
    AudioTrace::note("start", stream);
    m_decodeWake.notify_all();
    return index;
}

bool TAudioEngine::stopChannel(int channel)
{
    std::lock_guard lock(m_mutex);
    if (!findChannel(channel))
        return false;
    beginChangeLocked();
    const int was = m_state->channels[static_cast<size_t>(channel)].stream;
    letGoLocked(channel);
    dropQueueLocked(was);
    if (const auto s = findStream(was)) {
        // Its end is no end to tell any more.
        if (!s->heardToEnd)
            s->endAt = -1;
        releaseLocked(s);
    }
    AudioTrace::note("stop", was);
    return true;
}

bool TAudioEngine::stopStream(int stream)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    beginChangeLocked();
    // Of what is heard: where its follower (or theirs) took over, that one.
    int heard = stream;
    while (m_state->channelOf(heard) < 0) {
        const auto before = findStream(heard);
        if (!before || before->successor == 0)
            break;
        heard = before->successor;
    }
    if (const int index = m_state->channelOf(heard); index >= 0) {
        letGoLocked(index);
        dropQueueLocked(heard);
        if (heard != stream)
            if (const auto follower = findStream(heard))
                releaseLocked(follower);
    }
    dropQueueLocked(stream);
    if (!s->heardToEnd)
        s->endAt = -1;
    AudioTrace::note("stop", stream);
    return true;
}

bool TAudioEngine::closeStream(int stream)
{
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    // Where its sound may still be heard, it falls silent from there.
    if (mayBeHeardLocked(*s))
        beginChangeLocked();
    if (const int index = m_state->channelOf(stream); index >= 0)
        letGoLocked(index);
    dropQueueLocked(stream);
    s->endCallback = nullptr;
    closeLocked(stream);
    return true;
}

bool TAudioEngine::setPosition(int stream, int64_t units)
{
    std::shared_ptr<TAudioStream> s;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s || s->open != TAudioStream::TOpen::Open)
            return false;
    }
    const int64_t frame = msFromUnits(units, s->sizeBytes, s->durationMs) * m_rate / 1000;
    // The decoder goes there and the first frames are decoded before the change, off the lock:
    // meanwhile the mixing plays on from the frames it has.
    std::lock_guard decoding(s->decodeMutex);
    if (!s->decoder)
        return false;
    s->decoder->seekToFrame(frame);
    const int prefill = m_rate * AudioTiming::kPrefillMs / 1000;
    std::vector<int16_t> block(static_cast<size_t>(prefill) * 2);
    const int bytes = s->decoder->read(block.data(), prefill * 4);
    std::lock_guard lock(m_mutex);
    if (!findStream(stream))
        return false;
    if (mayBeHeardLocked(*s))
        beginChangeLocked();
    if (const int index = m_state->channelOf(stream); index >= 0) {
        // Its sound where it was falls silent as its sound from there rises.
        TAudioChannel &c = m_state->channels[static_cast<size_t>(index)];
        if (c.audible())
            m_state->tails.push_back(tailOf(*m_state, c, *s));
        c.fraction = 0;
        c.draining = false;
        if (c.paused) {
            c.held = c.started;
            c.ramp.stand(0);
        } else if (c.started) {
            c.ramp.stand(0);
            m_state->retarget(c);
        }
        wakeMixing();
    }
    s->restart(frame);
    s->append(block.data(), bytes / 4);
    s->decodeEnded = bytes < prefill * 4;
    AudioTrace::note("seek", stream);
    m_decodeWake.notify_all();
    return true;
}

bool TAudioEngine::setFollower(int stream, int follower)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    const auto f = follower != 0 ? findStream(follower) : nullptr;
    if (follower != 0 && (!f || f == s || m_state->channelOf(follower) >= 0))
        return false;
    // Taken over by another in the mixing: the output goes back to where it can still be changed.
    if (s->successor != 0 && m_state->channelOf(s->successor) >= 0)
        beginChangeLocked();
    s->follower = follower;
    if (follower != 0)
        followOnLocked(*s);
    wakeMixing();
    m_decodeWake.notify_all();
    return true;
}

bool TAudioEngine::setQueue(int stream, const QStringList &files)
{
    std::lock_guard lock(m_mutex);
    auto s = findStream(stream);
    if (!s)
        return false;
    // The followers queued for those files already stay, in order.
    auto last = s;
    qsizetype kept = 0;
    while (kept < files.size()) {
        const auto f = findStream(last->follower);
        if (!f || f->fileName != files[kept] || f->open == TAudioStream::TOpen::Failed)
            break;
        last = f;
        ++kept;
    }
    if (const auto other = findStream(last->follower)) {
        // One that was mixed (heard, or about to be) is what plays: the rest is asked again later.
        if (mixed(*m_state, *other))
            return true;
        dropQueueLocked(last->id);
    }
    if (kept == files.size())
        return true;
    const auto after = last;
    for (; kept < files.size(); ++kept) {
        auto queued = std::make_shared<TAudioStream>();
        queued->id = m_nextStream++;
        queued->fileName = files[kept];
        queued->engineOwned = true;
        queued->open = TAudioStream::TOpen::Pending;
        queued->endCallback = s->endCallback;
        queued->endUserData = s->endUserData;
        m_state->streams.emplace(queued->id, queued);
        last->follower = queued->id;
        AudioTrace::note("queue", queued->id);
        last = queued;
    }
    followOnLocked(*after);
    wakeMixing();
    m_decodeWake.notify_all();
    return true;
}

bool TAudioEngine::setVolume(int channel, int volume)
{
    std::lock_guard lock(m_mutex);
    if (!findChannel(channel))
        return false;
    const int value = std::clamp(volume, 0, 255);
    if (findChannel(channel)->volume == value)
        return true;
    beginChangeLocked();
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    c->volume = value;
    if (c->started && !c->held)
        m_state->retarget(*c);
    AudioTrace::note("volume", value);
    return true;
}

int TAudioEngine::volume(int channel) const
{
    std::lock_guard lock(m_mutex);
    const TAudioChannel *c = findChannel(channel);
    return c ? c->volume : 0;
}

bool TAudioEngine::setPan(int channel, int pan)
{
    std::lock_guard lock(m_mutex);
    if (!findChannel(channel))
        return false;
    const int value = pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255);
    if (findChannel(channel)->pan == value)
        return true;
    beginChangeLocked();
    if (TAudioChannel *c = findChannel(channel))
        c->pan = value;
    return true;
}

bool TAudioEngine::fadeOut(int channel)
{
    return fade(channel, true, 0);
}

bool TAudioEngine::fadeIn(int channel, int fromVolume)
{
    return fade(channel, false, fromVolume);
}

bool TAudioEngine::fade(int channel, bool out, int fromVolume)
{
    std::lock_guard lock(m_mutex);
    if (!findChannel(channel))
        return false;
    beginChangeLocked();
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    c->fadingOut = out;
    c->fade = true;
    // Nothing of it mixed yet: a fade-in starts where it was asked to, a fade-out stays silent.
    if (!c->started) {
        c->started = true;
        c->ramp.stand(out ? 0 : std::clamp(fromVolume, 0, 255));
    }
    if (!c->held)
        m_state->retarget(*c);
    AudioTrace::note(out ? "fade-out" : "fade-in", channel);
    return true;
}

bool TAudioEngine::setPaused(int channel, bool paused, bool fade)
{
    std::lock_guard lock(m_mutex);
    if (!findChannel(channel))
        return false;
    if (findChannel(channel)->paused == paused)
        return true;
    beginChangeLocked();
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    if (paused) {
        AudioTrace::note("pause", channel);
        c->paused = true;
        // Its end is mixed already (the change is heard after it): the end comes as it is.
        if (c->draining)
            return true;
        if (!c->started || c->ramp.level() <= 0)
            c->held = true;
        else
            m_state->retarget(*c);
        return true;
    }
    AudioTrace::note("resume", channel);
    c->paused = false;
    c->fadingOut = false;
    if (fade)
        c->fade = true;
    if (!c->started) {
        rise(*m_state, *c, fade ? 0 : -1);
    } else {
        // From where it fell silent (or from where its fall has come): the frames it holds are
        // the ones after the last heard.
        c->held = false;
        m_state->retarget(*c);
    }
    return true;
}

bool TAudioEngine::paused(int channel) const
{
    std::lock_guard lock(m_mutex);
    const TAudioChannel *c = findChannel(channel);
    return c && c->paused;
}

bool TAudioEngine::isPlaying(int channel) const
{
    std::lock_guard lock(m_mutex);
    return findChannel(channel) != nullptr;
}

bool TAudioEngine::setFrequency(int channel, int hz)
{
    std::lock_guard lock(m_mutex);
    TAudioChannel *c = findChannel(channel);
    if (!c || hz <= 0)
        return false;
    c->frequency = hz;
    return true;
}

int TAudioEngine::frequency(int channel) const
{
    std::lock_guard lock(m_mutex);
    const TAudioChannel *c = findChannel(channel);
    if (!c)
        return 0;
    if (c->frequency > 0)
        return c->frequency;
    const auto s = findStream(c->stream);
    return s ? s->sourceRate : m_rate;
}
