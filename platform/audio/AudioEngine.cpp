#include "AudioEngine.h"

#include "AudioDecoder.h"
#include "AudioEngineState.h"
#include "AudioMixer.h"
#include "AudioStream.h"
#include "AudioTrace.h"
#include "FollowerHandOver.h"
#include "MixingPriority.h"
#include "OutputClock.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <utility>

namespace {
constexpr int kMixFrames = 1024;    // the most frames of one block
constexpr int kLeastWrite = 256;    // the mixing waits for room for at least this many
constexpr int kDecodeFrames = 4096; // one decoding step
// Decoded at once when a stream opens or moves, so it can start at once however long the
// decoding thread then waits for the processor on a busy machine.
constexpr int kPrefillMs = 250;
// What a stream that plays (or is about to follow one) keeps decoded ahead of the mixing.
constexpr int kAheadMs = 3000;
// How often the mixing looks at the output while it waits for room or for a command.
constexpr auto kRoomLook = std::chrono::milliseconds(4);
constexpr auto kIdleLook = std::chrono::milliseconds(20);

std::mutex gDeviceOutputMutex;
std::shared_ptr<IAudioDeviceOutput> gDeviceOutput;
TAudioEngine::JournalHook gJournal;
TAudioEngine::OutputStatusHook gOutputStatus;

void journal(const QString &text, bool warning)
{
    std::lock_guard lock(gDeviceOutputMutex);
    if (gJournal)
        gJournal(text, warning);
}

void outputStatusChanged(bool available, const QString &reason)
{
    journal(available
                ? QStringLiteral("Audio output: the device is back")
                : QStringLiteral("Audio output: the device was lost (%1), playing on without it").arg(reason),
            !available);
    TAudioEngine::OutputStatusHook hook;
    {
        std::lock_guard lock(gDeviceOutputMutex);
        hook = gOutputStatus;
    }
    if (hook)
        hook(available, reason);
}

std::shared_ptr<IAudioDeviceOutput> deviceOutput()
{
    std::lock_guard lock(gDeviceOutputMutex);
    return gDeviceOutput;
}

bool nullOutputForced()
{
    return qEnvironmentVariable("ZV_AUDIO_OUTPUT").compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

std::chrono::microseconds framesToTime(int64_t frames, int rate)
{
    return std::chrono::microseconds(frames * 1000000 / std::max(rate, 1));
}
} // namespace

TAudioEngine::TAudioEngine() : m_state(std::make_unique<TEngineState>())
{
    m_state->channels.resize(kChannelCount);
}

TAudioEngine::~TAudioEngine()
{
    close();
}

TAudioEngine &TAudioEngine::instance()
{
    static TAudioEngine engine;
    return engine;
}

void TAudioEngine::setJournal(JournalHook hook)
{
    std::lock_guard lock(gDeviceOutputMutex);
    gJournal = std::move(hook);
}

void TAudioEngine::journalLine(const QString &text, bool warning)
{
    journal(text, warning);
}

void TAudioEngine::setDeviceOutput(std::shared_ptr<IAudioDeviceOutput> output)
{
    std::lock_guard lock(gDeviceOutputMutex);
    gDeviceOutput = std::move(output);
}

void TAudioEngine::setOutputStatusHandler(OutputStatusHook hook)
{
    std::lock_guard lock(gDeviceOutputMutex);
    gOutputStatus = std::move(hook);
}

int64_t TAudioEngine::unitsFromMs(int64_t ms, int64_t sizeBytes, int64_t durationMs)
{
    if (durationMs <= 0 || sizeBytes <= 0 || ms <= 0)
        return 0;
    const auto units = static_cast<__int128>(ms) * sizeBytes / durationMs;
    return static_cast<int64_t>(std::min<__int128>(units, sizeBytes));
}

int64_t TAudioEngine::msFromUnits(int64_t units, int64_t sizeBytes, int64_t durationMs)
{
    if (durationMs <= 0 || sizeBytes <= 0 || units <= 0)
        return 0;
    const auto ms = static_cast<__int128>(std::min(units, sizeBytes)) * durationMs / sizeBytes;
    return static_cast<int64_t>(ms);
}

bool TAudioEngine::setOutput(int kind)
{
    m_outputKind = kind;
    m_useDevice = false;
    if (kind == FSOUND_OUTPUT_NOSOUND || kind == FSOUND_OUTPUT_NOSOUND_NONREALTIME)
        return true;
    if (nullOutputForced()) {
        journal(QStringLiteral("Audio output: ZV_AUDIO_OUTPUT=null, playing without a device"), false);
        return true;
    }
    const auto devices = deviceOutput();
    if (!devices) {
        journal(QStringLiteral("Audio output: no audio device, playing without one"), true);
        return false;
    }
    // A sound server that is not there yet (a login whose player starts first) is asked for
    // again while playing, as one that went away is.
    m_useDevice = true;
    if (!devices->deviceNames().isEmpty())
        return true;
    journal(QStringLiteral("Audio output: the sound server does not answer, playing unheard until it does"),
            true);
    return false;
}

QStringList TAudioEngine::driverNames() const
{
    if (nullOutputForced())
        return {};
    const auto devices = deviceOutput();
    return devices ? devices->deviceNames() : QStringList();
}

QString TAudioEngine::init(int rate)
{
    close();
    m_rate = rate > 0 ? rate : 44100;
    std::unique_ptr<IAudioSink> sink;
    if (m_useDevice) {
        if (const auto devices = deviceOutput())
            sink = devices->createSink(m_driver);
        if (sink) {
            const QString error = sink->start(m_rate, 2, kDeviceLatencyMs);
            if (!error.isEmpty()) {
                journal(QStringLiteral("Audio output: the device did not start (%1), playing without one")
                            .arg(error),
                        true);
                sink.reset();
            } else {
                sink->setStatusCallback(&outputStatusChanged);
            }
        }
    }
    if (!sink) {
        sink = std::make_unique<TNullAudioSink>(m_outputKind != FSOUND_OUTPUT_NOSOUND_NONREALTIME);
        const QString error = sink->start(m_rate, 2, kNullLatencyMs);
        if (!error.isEmpty())
            return error;
    }
    sink->setRoomCallback([this] { m_mixWake.notify_all(); });
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
    *m_state = TEngineState();
    m_state->rate = m_rate;
    m_state->channels.resize(kChannelCount);
    m_clock = std::make_unique<TOutputClock>(*m_sink);
    m_mixer = std::make_unique<TAudioMixer>(*m_state);
    m_running = true;
    m_endsToTell.clear();
    m_decoder = std::thread([this] { decodeLoop(); });
    m_mixerThread = std::thread([this] { mixLoop(); });
    m_teller = std::thread([this] { tellLoop(); });
    // Named, so a look at the process (a profiler, the kernel's accounting) tells them apart.
    pthread_setname_np(m_decoder.native_handle(), "zv-audio-decode");
    pthread_setname_np(m_mixerThread.native_handle(), "zv-audio-mix");
    pthread_setname_np(m_teller.native_handle(), "zv-audio-ends");
    return {};
}

bool TAudioEngine::isInitialised() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool TAudioEngine::deviceWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_running && m_useDevice && m_sink && !m_sink->audible();
}

bool TAudioEngine::mixingRealTime() const
{
    std::lock_guard lock(m_mutex);
    return m_running && m_realTime;
}

void TAudioEngine::close()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
    }
    m_decodeWake.notify_all();
    m_mixWake.notify_all();
    m_tellWake.notify_all();
    m_sink->stop();
    if (m_decoder.joinable())
        m_decoder.join();
    if (m_mixerThread.joinable())
        m_mixerThread.join();
    if (m_teller.joinable())
        m_teller.join();
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    *m_state = TEngineState();
    m_state->channels.resize(kChannelCount);
    m_mixer.reset();
    m_clock.reset();
    m_sink->setRoomCallback({});
    m_sink.reset();
    m_realTime = false;
}

std::shared_ptr<TAudioStream> TAudioEngine::findStream(int stream) const
{
    return m_state->find(stream);
}

bool TAudioEngine::audibleLocked(int channel) const
{
    // Mixed and not held: what the output holds of it may be heard yet, whatever level the mixing
    // has come to ahead of the listener (a fade mixed to its end already, say).
    const TAudioChannel *c = findChannel(channel);
    return c && !c->held && !c->marks.empty();
}

TAudioChannel *TAudioEngine::findChannel(int channel)
{
    return channel >= 0 && channel < kChannelCount && m_state->channels[channel].stream != 0
               ? &m_state->channels[channel]
               : nullptr;
}

const TAudioChannel *TAudioEngine::findChannel(int channel) const
{
    return const_cast<TAudioEngine *>(this)->findChannel(channel);
}

int TAudioEngine::openStream(const QString &fileName, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return 0;
    };
    if (!isInitialised())
        return fail(QStringLiteral("The sound output is not initialised."));
    auto stream = std::make_shared<TAudioStream>();
    stream->decoder = std::make_unique<TAudioDecoder>(m_rate, TAudioDecoder::TChannels::Stereo);
    const std::string failure = stream->decoder->open(QFile::encodeName(fileName).toStdString());
    if (!failure.empty())
        return fail(QString::fromStdString(failure));
    stream->sizeBytes = QFileInfo(fileName).size();
    stream->durationMs = stream->decoder->durationMs();
    if (stream->decoder->sourceRate() > 0)
        stream->sourceRate = stream->decoder->sourceRate();
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return fail(QStringLiteral("The sound output is not initialised."));
        stream->id = m_nextStream++;
        m_state->streams.emplace(stream->id, stream);
    }
    AudioTrace::note("open", stream->id);
    // The first frames are there before the stream can start, so it is heard at once.
    fillStream(stream, m_rate * kPrefillMs / 1000);
    m_decodeWake.notify_one();
    return stream->id;
}

bool TAudioEngine::fillStream(const std::shared_ptr<TAudioStream> &stream, int maxFrames)
{
    std::lock_guard decoding(stream->decodeMutex);
    std::vector<int16_t> block(static_cast<size_t>(maxFrames) * 2);
    const int bytes = stream->decoder->read(block.data(), maxFrames * 4);
    std::lock_guard lock(m_mutex);
    stream->append(block.data(), bytes / 4);
    stream->decodeEnded = bytes < maxFrames * 4;
    m_mixWake.notify_one();
    return bytes > 0;
}

void TAudioEngine::decodeLoop()
{
    const int64_t ahead = static_cast<int64_t>(m_rate) * std::max(kAheadMs, 2 * m_bufferMs) / 1000;
    const int64_t prefill = static_cast<int64_t>(m_rate) * kPrefillMs / 1000;
    for (;;) {
        std::shared_ptr<TAudioStream> next;
        {
            std::unique_lock lock(m_mutex);
            m_decodeWake.wait(lock, [&] {
                if (!m_running)
                    return true;
                // Streams that play or follow one that does first, then streams that wait.
                const auto playing = [&](const TAudioStream &s) {
                    if (s.channel >= 0)
                        return true;
                    return std::any_of(
                        m_state->streams.begin(), m_state->streams.end(), [&](const auto &entry) {
                            return entry.second->follower == s.id && entry.second->channel >= 0;
                        });
                };
                for (const bool first : {true, false})
                    for (const auto &entry : m_state->streams) {
                        const TAudioStream &s = *entry.second;
                        if (s.decodeEnded || playing(s) != first)
                            continue;
                        if (s.ahead() < (first ? ahead : prefill)) {
                            next = entry.second;
                            return true;
                        }
                    }
                return false;
            });
            if (!m_running)
                return;
        }
        fillStream(next, kDecodeFrames);
    }
}

void TAudioEngine::mixLoop()
{
    QString priority;
    const bool realTime = MixingPriority::raiseCallingThread(&priority);
    journal(QStringLiteral("Audio output: the mixing runs at %1 priority").arg(priority), !realTime);
    std::vector<int16_t> silence(static_cast<size_t>(kMixFrames) * 2, 0);
    bool wroteSinceIdle = false;
    const auto keepGoing = std::chrono::milliseconds(m_sink->keepGoingMs());
    // From the start too: a sound server that has had no stream yet settles on the output's
    // latency before the first sound comes.
    auto quietUntil = std::chrono::steady_clock::now() + keepGoing;
    std::unique_lock lock(m_mutex);
    m_realTime = realTime;
    while (m_running) {
        // Ends the listener has heard are told; a channel whose end was told before it drained
        // (it was paused at its end) is let go once it has.
        for (size_t index = 0; index < m_state->channels.size(); ++index) {
            TAudioChannel &c = m_state->channels[index];
            if (!c.draining)
                continue;
            const auto s = findStream(c.stream);
            if (!s || s->heardToEnd) {
                if (s)
                    s->channel = -1;
                c = TAudioChannel();
            }
        }
        if (const auto ended = m_clock->endsHeard(*m_state); !ended.empty()) {
            for (const auto &stream : ended)
                endHeardLocked(stream);
            m_tellWake.notify_all();
            continue;
        }
        m_clock->forgetHeard(*m_state);
        const int64_t written = m_sink->written();
        const int64_t cover = m_clock->coverUntil();
        if (cover != 0 && cover <= written)
            m_clock->covered();
        const bool covering = m_clock->coverUntil() != 0;
        const auto mixed = [](const TAudioChannel &c) { return c.mixing(); };
        const bool mixing = std::any_of(m_state->tails.begin(), m_state->tails.end(), mixed) ||
                            std::any_of(m_state->channels.begin(), m_state->channels.end(), mixed);
        if (!mixing && !covering && std::chrono::steady_clock::now() < quietUntil) {
            // Nothing to hear for now: silence keeps the output going a while.
            const int64_t room = m_sink->writable();
            if (room >= kLeastWrite) {
                const int frames = static_cast<int>(std::min<int64_t>(room, kMixFrames));
                m_clock->took(frames);
                m_sink->write(silence.data(), frames);
                wroteSinceIdle = true;
                continue;
            }
            m_mixWake.wait_for(lock, kRoomLook);
            lock.unlock();
            m_sink->maintain();
            lock.lock();
            continue;
        }
        if (!mixing && !covering) {
            if (wroteSinceIdle) {
                // What the output holds of the last frames plays out, however little.
                lock.unlock();
                m_sink->idle();
                lock.lock();
                wroteSinceIdle = false;
                continue;
            }
            const int64_t untilEnd = m_clock->untilNextEnd(*m_state);
            const auto wait =
                untilEnd < 0 ? std::chrono::duration_cast<std::chrono::microseconds>(kIdleLook)
                             : std::min<std::chrono::microseconds>(
                                   kIdleLook, framesToTime(untilEnd, m_rate) + std::chrono::milliseconds(1));
            m_mixWake.wait_for(lock, wait);
            lock.unlock();
            m_sink->maintain();
            lock.lock();
            continue;
        }
        // What was taken back is written over at once, whatever room the output says it has: it
        // holds no more than before.
        const int64_t room = covering ? m_clock->coverUntil() - written : m_sink->writable();
        if (room < std::min<int64_t>(kLeastWrite, covering ? 1 : kLeastWrite)) {
            m_mixWake.wait_for(lock, kRoomLook);
            lock.unlock();
            m_sink->maintain();
            lock.lock();
            continue;
        }
        const int frames = static_cast<int>(std::min<int64_t>(room, kMixFrames));
        std::shared_ptr<TAudioStream> starving;
        const uint64_t serial = m_clock->serial();
        const int taken = mixing ? m_mixer->take(frames, m_clock->taken(), starving) : 0;
        if (taken == 0) {
            if (starving) {
                AudioTrace::note("short", starving->id);
                // A stream short of decoded frames is decoded here rather than left with a gap: on
                // a busy machine the decoding thread may wait long for a processor, this one not.
                lock.unlock();
                fillStream(starving, kDecodeFrames);
                m_decodeWake.notify_all();
                lock.lock();
            } else if (covering) {
                m_clock->took(frames);
                m_sink->write(silence.data(), frames);
                wroteSinceIdle = true;
            } else {
                // Every channel fell silent and is held: looked at again in a moment, never in a
                // loop that keeps a processor at real-time priority.
                m_mixWake.wait_for(lock, kRoomLook);
            }
            continue;
        }
        m_clock->took(taken);
        m_decodeWake.notify_one();
        lock.unlock();
        const int16_t *block = m_mixer->mix(m_dspMutex);
        lock.lock();
        // Taken back meanwhile: it is mixed again from where the output stands.
        if (m_clock->serial() != serial)
            continue;
        m_sink->write(block, taken);
        wroteSinceIdle = true;
        quietUntil = std::chrono::steady_clock::now() + keepGoing;
    }
}

void TAudioEngine::endHeardLocked(const std::shared_ptr<TAudioStream> &stream)
{
    stream->heardToEnd = true;
    // Heard to its end: the channel it drained is free (one paused at its end stays the
    // caller's), and a follower stands alone.
    if (stream->channel >= 0) {
        TAudioChannel &c = m_state->channels[static_cast<size_t>(stream->channel)];
        if (c.stream == stream->id && c.draining) {
            c = TAudioChannel();
            stream->channel = -1;
        }
    }
    for (TAudioChannel &c : m_state->channels)
        if (c.previous == stream->id)
            c.previous = 0;
    m_endsToTell.push_back(stream);
}

void TAudioEngine::tellLoop()
{
    std::vector<std::shared_ptr<TAudioStream>> ended;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_tellWake.wait(lock, [&] { return !m_running || !m_endsToTell.empty(); });
        if (!m_running)
            return;
        ended.swap(m_endsToTell);
        lock.unlock();
        for (const auto &stream : ended)
            tellEnd(stream);
        ended.clear();
        lock.lock();
    }
}

void TAudioEngine::tellEnd(const std::shared_ptr<TAudioStream> &stream)
{
    std::lock_guard callbacks(m_callbackMutex);
    EndCallback callback = nullptr;
    void *userData = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Closed or played again since: no end to tell.
        if (!findStream(stream->id) || !stream->heardToEnd)
            return;
        callback = stream->endCallback;
        userData = stream->endUserData;
    }
    if (callback)
        callback(stream->id, userData);
}

int TAudioEngine::play(int stream, int channel, bool paused)
{
    std::shared_ptr<TAudioStream> s;
    bool finished = false;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s || !m_running)
            return -1;
        finished = s->finished();
    }
    if (finished)
        seekTo(s, 0); // a stream played to its end starts again

    std::lock_guard lock(m_mutex);
    if (!findStream(stream))
        return -1;
    // Stopped and still falling silent: it plays again from here instead.
    std::erase_if(m_state->tails, [&](const TAudioChannel &c) { return c.kept == s; });
    if (s->channel >= 0)
        m_state->channels[static_cast<size_t>(s->channel)] = TAudioChannel();
    int index = channel;
    if (index == kFree) {
        const auto free = std::find_if(m_state->channels.begin(), m_state->channels.end(),
                                       [](const TAudioChannel &c) { return c.stream == 0; });
        if (free == m_state->channels.end())
            return -1;
        index = static_cast<int>(free - m_state->channels.begin());
    } else if (index < 0 || index >= kChannelCount) {
        return -1;
    } else if (m_state->channels[static_cast<size_t>(index)].stream != 0) {
        if (auto other = findStream(m_state->channels[static_cast<size_t>(index)].stream))
            other->channel = -1;
    }
    if (!paused)
        changeNowLocked();
    TAudioChannel &c = m_state->channels[static_cast<size_t>(index)];
    c = TAudioChannel();
    c.stream = stream;
    c.serial = ++m_nextSerial;
    c.paused = paused;
    c.held = paused;
    s->channel = index;
    s->heardToEnd = false;
    AudioTrace::note("play", stream);
    m_mixWake.notify_all();
    m_decodeWake.notify_all();
    return index;
}

bool TAudioEngine::takeBackFollowerLocked(int channel)
{
    const TAudioChannel &c = m_state->channels[static_cast<size_t>(channel)];
    if (c.previous == 0 || !m_clock->canTakeBack(c.previousUntil))
        return false;
    if (m_clock->takeBack(*m_state, c.previousUntil) < 0)
        return false;
    AudioTrace::note("take-back", channel);
    m_mixWake.notify_all();
    return true;
}

void TAudioEngine::changeNowLocked()
{
    if (!m_sink || !m_sink->changesWriteOver())
        return;
    const int64_t at = m_sink->earliestRewind();
    if (at < m_clock->taken() && m_clock->takeBack(*m_state, at) >= 0)
        m_mixWake.notify_all();
}

void TAudioEngine::stopChannelsOf(int stream)
{
    const auto s = findStream(stream);
    // Its follower took over its channel and is still to be heard after what the output holds of
    // it: the follower is heard at once, from its start, in its place.
    for (int index = 0; s && index < kChannelCount; ++index) {
        const TAudioChannel &c = m_state->channels[static_cast<size_t>(index)];
        if (c.previous != stream || !m_sink || !m_sink->changesWriteOver())
            continue;
        const int64_t at = m_sink->earliestRewind();
        const auto follower = findStream(c.stream);
        if (follower && at < c.previousUntil && m_clock->takeBack(*m_state, at) >= 0 && s->channel == index &&
            s->follower == follower->id) {
            TAudioChannel &channel = m_state->channels[static_cast<size_t>(index)];
            m_state->tails.push_back(channel);
            FollowerHandOver::handOver(*m_state, index, *s, *follower, m_clock->taken());
            if (channel.level > 0)
                m_state->riseUnderTail(channel);
            m_mixWake.notify_all();
        }
    }
    for (TAudioChannel &c : m_state->channels) {
        if (c.previous == stream)
            c.previous = 0;
        if (c.stream != stream)
            continue;
        m_state->tails.push_back(c);
        c = TAudioChannel();
    }
    // What is heard of it falls silent as a tail: at its fade's pace, else within a few ms.
    std::erase_if(m_state->tails, [&](TAudioChannel &tail) {
        if (tail.stopping || tail.stream != stream)
            return false;
        if (!s || tail.level <= 0 || tail.held || tail.draining)
            return true;
        tail.stopping = true;
        tail.kept = s;
        tail.previous = 0;
        if (!tail.fading)
            tail.pace = m_state->stepPace(tail.level, 0);
        return false;
    });
    if (s) {
        s->channel = -1;
        // Its end is no end to tell any more.
        if (!s->heardToEnd)
            s->endAt = -1;
    }
    m_mixWake.notify_all();
}

bool TAudioEngine::stopStream(int stream)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    // A follower not heard yet goes without a sound: the stream before it is heard to its end.
    if (s->channel >= 0 && !takeBackFollowerLocked(s->channel) && audibleLocked(s->channel))
        changeNowLocked();
    stopChannelsOf(stream);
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
    if (s->channel >= 0 && !takeBackFollowerLocked(s->channel) && audibleLocked(s->channel))
        changeNowLocked();
    stopChannelsOf(stream);
    closeLocked(stream);
    return true;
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

int64_t TAudioEngine::length(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    return s ? s->sizeBytes : 0;
}

int64_t TAudioEngine::lengthMs(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    return s ? s->durationMs : 0;
}

int64_t TAudioEngine::timeMs(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s || !m_clock)
        return 0;
    return s->frameAt(m_clock->heard()) * 1000 / m_rate;
}

int64_t TAudioEngine::position(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s || !m_clock)
        return 0;
    const int64_t heard = s->frameAt(m_clock->heard());
    // A container's stated duration is an estimate for some formats: the end is the end.
    if (s->finished() && s->next() > 0 && heard >= s->next())
        return s->sizeBytes;
    return unitsFromMs(heard * 1000 / m_rate, s->sizeBytes, s->durationMs);
}

bool TAudioEngine::setPosition(int stream, int64_t units)
{
    std::shared_ptr<TAudioStream> s;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s)
            return false;
        // Its follower took over the channel but is not heard yet: the stream plays on from where
        // it is sent, and the follower waits again.
        for (int index = 0; index < kChannelCount; ++index)
            if (m_state->channels[static_cast<size_t>(index)].previous == stream)
                takeBackFollowerLocked(index);
    }
    const int64_t ms = msFromUnits(units, s->sizeBytes, s->durationMs);
    AudioTrace::note("seek", stream);
    seekTo(s, ms * m_rate / 1000);
    return true;
}

void TAudioEngine::seekTo(const std::shared_ptr<TAudioStream> &s, int64_t frame)
{
    {
        std::lock_guard decoding(s->decodeMutex);
        s->decoder->seekToFrame(frame);
        std::lock_guard lock(m_mutex);
        // Heard from there on at once.
        if (s->channel >= 0 && audibleLocked(s->channel))
            changeNowLocked();
        s->restart(frame);
        std::erase_if(m_state->tails, [&](const TAudioChannel &c) { return c.kept == s; });
        if (s->channel >= 0) {
            TAudioChannel &c = m_state->channels[static_cast<size_t>(s->channel)];
            c.fraction = 0;
            c.draining = false;
            c.held = c.paused && c.held;
        }
    }
    // As at an open: it can go on at once.
    fillStream(s, m_rate * kPrefillMs / 1000);
    m_decodeWake.notify_all();
}

int TAudioEngine::streamChannels(int stream) const
{
    std::lock_guard lock(m_mutex);
    return findStream(stream) ? 2 : 0;
}

bool TAudioEngine::setEndCallback(int stream, EndCallback callback, void *userData)
{
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    s->endCallback = callback;
    s->endUserData = userData;
    return true;
}

bool TAudioEngine::setFollower(int stream, int follower)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    const auto f = follower != 0 ? findStream(follower) : nullptr;
    if (follower != 0 && (!f || f == s || f->channel >= 0))
        return false;
    s->follower = follower;
    if (!f || s->channel < 0)
        return true;
    const int index = s->channel;
    const TAudioChannel &c = m_state->channels[static_cast<size_t>(index)];
    if (c.stream != stream || !c.draining)
        return true;
    // Mixed to its end already and not heard there yet: the follower goes on after its last
    // frame, in place of whatever was written after it where that can still be taken back.
    if (s->endAt >= 0 && s->endAt < m_clock->taken() && m_clock->canTakeBack(s->endAt))
        m_clock->takeBack(*m_state, s->endAt);
    if (m_state->channels[static_cast<size_t>(index)].draining)
        FollowerHandOver::handOver(*m_state, index, *s, *f, m_clock->taken());
    m_mixWake.notify_all();
    m_decodeWake.notify_all();
    return true;
}

int TAudioEngine::channelOf(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    return s ? s->channel : -1;
}

bool TAudioEngine::heardToEnd(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    return s && s->heardToEnd;
}

int TAudioEngine::createDsp(int stream, DspCallback callback, int priority, void *userData)
{
    std::lock_guard lock(m_mutex);
    if (!callback || !findStream(stream))
        return 0;
    auto dsp = std::make_shared<TAudioDsp>();
    dsp->id = m_nextDsp++;
    dsp->stream = stream;
    dsp->callback = callback;
    dsp->priority = priority;
    dsp->userData = userData;
    m_state->dsps.emplace(dsp->id, dsp);
    return dsp->id;
}

bool TAudioEngine::setDspActive(int unit, bool active)
{
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    const auto it = m_state->dsps.find(unit);
    if (it == m_state->dsps.end())
        return false;
    it->second->active = active;
    return true;
}

bool TAudioEngine::freeDsp(int unit)
{
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    const auto it = m_state->dsps.find(unit);
    if (it == m_state->dsps.end())
        return false;
    it->second->active = false;
    m_state->dsps.erase(it);
    return true;
}

namespace {
int32_t attachEngineDsp(const MuvoltaDspStream *stream, MuvoltaDspCallback callback, int32_t priority,
                        void *userData)
{
    auto *engine = static_cast<TAudioEngine *>(stream->owner);
    return engine->createDsp(stream->stream, callback, priority, userData);
}

int32_t detachEngineDsp(const MuvoltaDspStream *stream, int32_t unit)
{
    return static_cast<TAudioEngine *>(stream->owner)->freeDsp(unit) ? 1 : 0;
}

int32_t setEngineChannelFrequency(const MuvoltaDspStream *stream, int32_t hz)
{
    return static_cast<TAudioEngine *>(stream->owner)->setFrequency(0, hz) ? 1 : 0;
}
} // namespace

bool TAudioEngine::fillDspStream(int stream, MuvoltaDspStream *out)
{
    if (!out)
        return false;
    const int channels = streamChannels(stream);
    if (channels == 0)
        return false;
    out->owner = this;
    out->stream = stream;
    out->channels = channels;
    out->attachDsp = attachEngineDsp;
    out->detachDsp = detachEngineDsp;
    out->setFrequency = setEngineChannelFrequency;
    return true;
}

bool TAudioEngine::setVolume(int channel, int volume)
{
    std::lock_guard lock(m_mutex);
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    const int value = std::clamp(volume, 0, 255);
    if (c->volume != value) {
        if (audibleLocked(channel))
            changeNowLocked();
        c->volume = value;
        if (!c->fading && c->level >= 0)
            c->pace = m_state->stepPace(c->level, c->target());
        m_mixWake.notify_all();
        AudioTrace::note("volume", value);
    }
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
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    const int value = pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255);
    if (c->pan != value && audibleLocked(channel))
        changeNowLocked();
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
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    if (audibleLocked(channel))
        changeNowLocked();
    c->fadingOut = out;
    c->fading = true;
    c->pace = m_state->fadePace();
    // Nothing of it mixed yet: a fade-in starts where it was asked to, a fade-out stays silent.
    if (c->level < 0)
        c->level = out ? 0 : std::clamp(fromVolume, 0, 255);
    AudioTrace::note(out ? "fade-out" : "fade-in", channel);
    m_mixWake.notify_all();
    return true;
}

bool TAudioEngine::setPaused(int channel, bool paused)
{
    std::lock_guard lock(m_mutex);
    TAudioChannel *c = findChannel(channel);
    if (!c)
        return false;
    if (paused && !c->paused) {
        AudioTrace::note("pause", channel);
        // It falls silent from what is heard now, and the pause is of the stream heard: a follower
        // that took over after that waits again.
        if (audibleLocked(channel))
            changeNowLocked();
        else if (c->previous != 0)
            takeBackFollowerLocked(channel);
        c->paused = true;
        if (c->level <= 0 || c->draining) {
            // Nothing to fall silent from, or nothing left to mix: held where it is.
            c->held = true;
            c->draining = false;
        } else if (!c->fading) {
            c->pace = m_state->stepPace(c->level, 0);
        }
    } else if (!paused && c->paused) {
        AudioTrace::note("resume", channel);
        changeNowLocked();
        c->paused = false;
        c->held = false;
        c->fadingOut = false;
        if (!c->fading && c->level >= 0)
            c->pace = m_state->stepPace(c->level, c->volume);
    }
    m_mixWake.notify_all();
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
