#include "AudioEngine.h"

#include "AudioDecoder.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kMixFrames = 1024;    // one mixing block
constexpr int kDecodeFrames = 4096; // one decoding step
constexpr int kPrefillFrames = 2048;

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
} // namespace

struct TAudioEngine::Stream {
    int id = 0;
    int64_t sizeBytes = 0;
    int64_t durationMs = 0;
    int sourceRate = 44100; // the file's own rate: a channel frequency is relative to it

    std::mutex decodeMutex; // the decoder; taken before the engine's mutex
    std::unique_ptr<TAudioDecoder> decoder;

    // Under the engine's mutex: decoded stereo frames not yet mixed.
    std::vector<int16_t> ring;
    size_t ringStart = 0; // in values
    bool decodeEnded = false;
    int64_t playedFrame = 0; // frame index of the next frame to mix
    int channel = -1;
    EndCallback endCallback = nullptr;
    void *endUserData = nullptr;

    int64_t ringFrames() const { return static_cast<int64_t>((ring.size() - ringStart) / 2); }
    const int16_t *ringData() const { return ring.data() + ringStart; }
    void consume(int64_t frames)
    {
        ringStart += static_cast<size_t>(frames) * 2;
        if (ringStart >= ring.size()) {
            ring.clear();
            ringStart = 0;
        } else if (ringStart > ring.size() / 2) {
            ring.erase(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ringStart));
            ringStart = 0;
        }
    }
};

struct TAudioEngine::Channel {
    int stream = 0; // 0: free
    int volume = 255;
    int pan = kStereoPan;
    bool paused = false;
    int frequency = 0; // 0: the stream's own rate
    double fraction = 0; // position between two input frames while resampling

    // Frames of the stream (already at the output rate) per output frame.
    double speed(const Stream &stream) const
    {
        return frequency > 0 ? static_cast<double>(frequency) / stream.sourceRate : 1.0;
    }
};

struct TAudioEngine::Dsp {
    int id = 0;
    int stream = 0;
    DspCallback callback = nullptr;
    int priority = 0;
    void *userData = nullptr;
    bool active = true; // under the DSP mutex
};

TAudioEngine::TAudioEngine() : m_channels(kChannelCount) {}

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
    if (devices && !devices->deviceNames().isEmpty()) {
        m_useDevice = true;
        return true;
    }
    journal(QStringLiteral("Audio output: no audio device, playing without one"), true);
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
            // The stream buffer is what the decoder keeps ahead; the device holds little, so
            // what the mixer makes now is heard soon.
            const QString error = sink->start(m_rate, 2, std::clamp(m_bufferMs, 20, kDeviceBufferMs));
            if (!error.isEmpty()) {
                journal(QStringLiteral("Audio output: the device did not start (%1), playing without one").arg(error),
                        true);
                sink.reset();
            } else {
                sink->setStatusCallback(&outputStatusChanged);
            }
        }
    }
    if (!sink) {
        sink = std::make_unique<TNullAudioSink>(m_outputKind != FSOUND_OUTPUT_NOSOUND_NONREALTIME);
        const QString error = sink->start(m_rate, 2, m_bufferMs);
        if (!error.isEmpty())
            return error;
    }
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
    m_generation = 0; // a new sink's
    m_running = true;
    m_decoder = std::thread([this] { decodeLoop(); });
    m_mixer = std::thread([this] { mixLoop(); });
    return {};
}

bool TAudioEngine::isInitialised() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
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
    m_sink->stop();
    if (m_decoder.joinable())
        m_decoder.join();
    if (m_mixer.joinable())
        m_mixer.join();
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    m_streams.clear();
    m_dsps.clear();
    std::fill(m_channels.begin(), m_channels.end(), Channel());
    m_sink.reset();
}

std::shared_ptr<TAudioEngine::Stream> TAudioEngine::findStream(int stream) const
{
    const auto it = m_streams.find(stream);
    return it == m_streams.end() ? nullptr : it->second;
}

TAudioEngine::Channel *TAudioEngine::findChannel(int channel)
{
    return channel >= 0 && channel < kChannelCount && m_channels[channel].stream != 0 ? &m_channels[channel]
                                                                                      : nullptr;
}

const TAudioEngine::Channel *TAudioEngine::findChannel(int channel) const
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
    auto stream = std::make_shared<Stream>();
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
        m_streams.emplace(stream->id, stream);
    }
    // The first block is there before the stream can start, so output begins at once.
    fillStream(stream, kPrefillFrames);
    m_decodeWake.notify_one();
    return stream->id;
}

bool TAudioEngine::fillStream(const std::shared_ptr<Stream> &stream, int maxFrames)
{
    std::lock_guard decoding(stream->decodeMutex);
    std::vector<int16_t> block(static_cast<size_t>(maxFrames) * 2);
    const int bytes = stream->decoder->read(block.data(), maxFrames * 4);
    const bool ended = bytes < maxFrames * 4;
    std::lock_guard lock(m_mutex);
    stream->ring.insert(stream->ring.end(), block.begin(), block.begin() + bytes / 2);
    stream->decodeEnded = ended;
    m_mixWake.notify_one();
    return bytes > 0;
}

void TAudioEngine::decodeLoop()
{
    const int64_t ringTarget = std::max<int64_t>(m_rate, static_cast<int64_t>(m_rate) * m_bufferMs / 1000 * 2);
    for (;;) {
        std::shared_ptr<Stream> next;
        {
            std::unique_lock lock(m_mutex);
            m_decodeWake.wait(lock, [&] {
                if (!m_running)
                    return true;
                // Playing streams first, then streams that wait for a start.
                for (bool playing : {true, false})
                    for (const auto &entry : m_streams) {
                        const Stream &s = *entry.second;
                        if (!s.decodeEnded && s.ringFrames() < ringTarget && (s.channel >= 0) == playing) {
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
    struct Part {
        std::shared_ptr<Stream> stream;
        int volume = 255;
        int pan = kStereoPan;
        int frames = 0;
        bool ended = false;
        std::vector<std::shared_ptr<Dsp>> dsps;
        std::vector<int16_t> samples;
        std::vector<int16_t> original;
    };
    std::vector<Part> parts;
    std::vector<int32_t> sum(kMixFrames * 2);
    std::vector<int16_t> out(kMixFrames * 2);
    bool wroteSinceIdle = false;
    for (;;) {
        std::unique_lock lock(m_mutex);
        const auto active = [](const Channel &c) { return c.stream != 0 && !c.paused; };
        const auto anyActive = [&] { return std::any_of(m_channels.begin(), m_channels.end(), active); };
        if (wroteSinceIdle && m_running && !anyActive()) {
            // What the output holds of the last frames plays out, however little.
            lock.unlock();
            m_sink->idle();
            wroteSinceIdle = false;
            continue;
        }
        m_mixWake.wait(lock, [&] { return !m_running || anyActive(); });
        if (!m_running)
            return;

        // A stream short of decoded frames waits for them rather than leaving a gap.
        bool starving = false;
        for (const Channel &c : m_channels) {
            if (!active(c))
                continue;
            const auto stream = findStream(c.stream);
            if (!stream)
                continue;
            const auto needed = static_cast<int64_t>(std::ceil(c.fraction + kMixFrames * c.speed(*stream))) + 1;
            if (!stream->decodeEnded && stream->ringFrames() < needed)
                starving = true;
        }
        if (starving) {
            m_decodeWake.notify_all();
            m_mixWake.wait_for(lock, std::chrono::milliseconds(2));
            continue;
        }

        size_t count = 0;
        for (int index = 0; index < kChannelCount; ++index) {
            Channel &c = m_channels[index];
            if (!active(c))
                continue;
            const auto stream = findStream(c.stream);
            if (!stream) {
                c = Channel();
                continue;
            }
            if (parts.size() <= count)
                parts.emplace_back();
            Part &part = parts[count++];
            part.stream = stream;
            part.volume = c.volume;
            part.pan = c.pan;
            part.samples.resize(kMixFrames * 2);
            const int16_t *in = stream->ringData();
            const int64_t available = stream->ringFrames();
            int64_t consumed = 0;
            int produced = 0;
            const double ratio = c.speed(*stream);
            if (ratio == 1.0) {
                produced = static_cast<int>(std::min<int64_t>(kMixFrames, available));
                std::memcpy(part.samples.data(), in, static_cast<size_t>(produced) * 4);
                consumed = produced;
            } else {
                double at = c.fraction;
                while (produced < kMixFrames) {
                    const auto i = static_cast<int64_t>(at);
                    if (i >= available)
                        break;
                    const int64_t j = std::min(i + 1, available - 1);
                    const double t = at - static_cast<double>(i);
                    for (int ch = 0; ch < 2; ++ch)
                        part.samples[produced * 2 + ch] =
                            static_cast<int16_t>(in[i * 2 + ch] + (in[j * 2 + ch] - in[i * 2 + ch]) * t);
                    ++produced;
                    at += ratio;
                }
                consumed = std::min(static_cast<int64_t>(at), available);
                c.fraction = at - static_cast<double>(consumed);
                if (c.fraction < 0 || consumed == available)
                    c.fraction = 0;
            }
            part.frames = produced;
            stream->consume(consumed);
            stream->playedFrame += consumed;
            part.ended = stream->decodeEnded && stream->ringFrames() == 0;
            if (part.ended) {
                stream->channel = -1;
                c = Channel();
            }
            part.dsps.clear();
            for (const auto &entry : m_dsps)
                if (entry.second->stream == stream->id)
                    part.dsps.push_back(entry.second);
            std::stable_sort(part.dsps.begin(), part.dsps.end(),
                             [](const auto &a, const auto &b) { return a->priority < b->priority; });
        }
        m_decodeWake.notify_one();
        // Frames mixed now that a flush overtakes are dropped by the sink.
        const uint64_t generation = m_generation;
        lock.unlock();

        int frames = 0;
        std::fill(sum.begin(), sum.end(), 0);
        {
            std::lock_guard dspLock(m_dspMutex);
            for (size_t p = 0; p < count; ++p) {
                Part &part = parts[p];
                for (const auto &dsp : part.dsps) {
                    if (!dsp->active || part.frames == 0)
                        continue;
                    part.original.assign(part.samples.begin(), part.samples.begin() + part.frames * 2);
                    void *result = dsp->callback(part.original.data(), part.samples.data(), part.frames, dsp->userData);
                    if (result && result != part.samples.data())
                        std::memmove(part.samples.data(), result, static_cast<size_t>(part.frames) * 4);
                }
            }
        }
        for (size_t p = 0; p < count; ++p) {
            const Part &part = parts[p];
            const double left = part.pan == kStereoPan ? 1.0 : std::min(1.0, (255 - part.pan) / 127.5);
            const double right = part.pan == kStereoPan ? 1.0 : std::min(1.0, part.pan / 127.5);
            const double gain = part.volume / 255.0;
            for (int i = 0; i < part.frames; ++i) {
                sum[i * 2] += static_cast<int32_t>(part.samples[i * 2] * gain * left);
                sum[i * 2 + 1] += static_cast<int32_t>(part.samples[i * 2 + 1] * gain * right);
            }
            frames = std::max(frames, part.frames);
        }
        for (int i = 0; i < frames * 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        if (frames > 0) {
            m_sink->write(out.data(), frames, generation);
            wroteSinceIdle = true;
        }
        for (size_t p = 0; p < count; ++p) {
            if (parts[p].ended)
                fireEnd(parts[p].stream);
            parts[p].stream.reset();
            parts[p].dsps.clear();
        }
    }
}

void TAudioEngine::fireEnd(const std::shared_ptr<Stream> &stream)
{
    std::lock_guard callbacks(m_callbackMutex);
    EndCallback callback = nullptr;
    void *userData = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!findStream(stream->id))
            return;
        callback = stream->endCallback;
        userData = stream->endUserData;
    }
    if (callback)
        callback(stream->id, userData);
}

int TAudioEngine::play(int stream, int channel, bool paused)
{
    std::shared_ptr<Stream> s;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s || !m_running)
            return -1;
    }
    bool finished = false;
    {
        std::lock_guard lock(m_mutex);
        finished = s->decodeEnded && s->ringFrames() == 0;
    }
    if (finished)
        setPosition(stream, 0); // a stream played to its end starts again

    std::lock_guard lock(m_mutex);
    if (!findStream(stream))
        return -1;
    if (s->channel >= 0)
        m_channels[s->channel] = Channel();
    int index = channel;
    if (index == kFree) {
        const auto free = std::find_if(m_channels.begin(), m_channels.end(), [](const Channel &c) { return c.stream == 0; });
        if (free == m_channels.end())
            return -1;
        index = static_cast<int>(free - m_channels.begin());
    } else if (index < 0 || index >= kChannelCount) {
        return -1;
    } else if (m_channels[index].stream != 0) {
        if (auto other = findStream(m_channels[index].stream))
            other->channel = -1;
    }
    m_channels[index] = Channel();
    m_channels[index].stream = stream;
    m_channels[index].paused = paused;
    s->channel = index;
    m_mixWake.notify_all();
    m_decodeWake.notify_all();
    return index;
}

int64_t TAudioEngine::flushLocked()
{
    // What the output still holds was mixed before the change: it goes, so a stop, a pause
    // or a seek is heard at once rather than a buffer later.
    return m_sink ? m_sink->flush(++m_generation) : 0;
}

bool TAudioEngine::audibleLocked(const Stream &stream) const
{
    return stream.channel >= 0 && !m_channels[stream.channel].paused;
}

void TAudioEngine::seekTo(const std::shared_ptr<Stream> &s, int64_t frame)
{
    std::lock_guard decoding(s->decodeMutex);
    s->decoder->seekToFrame(frame);
    std::lock_guard lock(m_mutex);
    s->ring.clear();
    s->ringStart = 0;
    s->decodeEnded = false;
    s->playedFrame = frame;
    if (s->channel >= 0) {
        m_channels[s->channel].fraction = 0;
        if (audibleLocked(*s))
            flushLocked();
    }
    m_decodeWake.notify_all();
}

void TAudioEngine::stopChannelsOf(int stream)
{
    for (Channel &c : m_channels)
        if (c.stream == stream)
            c = Channel();
    if (auto s = findStream(stream))
        s->channel = -1;
}

bool TAudioEngine::stopStream(int stream)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    const bool heard = audibleLocked(*s);
    stopChannelsOf(stream);
    if (heard)
        flushLocked();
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
    const bool heard = audibleLocked(*s);
    stopChannelsOf(stream);
    if (heard)
        flushLocked();
    for (auto it = m_dsps.begin(); it != m_dsps.end();) {
        if (it->second->stream == stream) {
            it->second->active = false;
            it = m_dsps.erase(it);
        } else {
            ++it;
        }
    }
    m_streams.erase(stream);
    return true;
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
    return s ? s->playedFrame * 1000 / m_rate : 0;
}

int64_t TAudioEngine::position(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return 0;
    // A container's stated duration is an estimate for some formats: the end is the end.
    if (s->decodeEnded && s->ringFrames() == 0 && s->playedFrame > 0)
        return s->sizeBytes;
    return unitsFromMs(s->playedFrame * 1000 / m_rate, s->sizeBytes, s->durationMs);
}

bool TAudioEngine::setPosition(int stream, int64_t units)
{
    std::shared_ptr<Stream> s;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s)
            return false;
    }
    const int64_t ms = msFromUnits(units, s->sizeBytes, s->durationMs);
    seekTo(s, ms * m_rate / 1000);
    return true;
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

int TAudioEngine::createDsp(int stream, DspCallback callback, int priority, void *userData)
{
    std::lock_guard lock(m_mutex);
    if (!callback || !findStream(stream))
        return 0;
    auto dsp = std::make_shared<Dsp>();
    dsp->id = m_nextDsp++;
    dsp->stream = stream;
    dsp->callback = callback;
    dsp->priority = priority;
    dsp->userData = userData;
    m_dsps.emplace(dsp->id, dsp);
    return dsp->id;
}

bool TAudioEngine::setDspActive(int unit, bool active)
{
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    const auto it = m_dsps.find(unit);
    if (it == m_dsps.end())
        return false;
    it->second->active = active;
    return true;
}

bool TAudioEngine::freeDsp(int unit)
{
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    const auto it = m_dsps.find(unit);
    if (it == m_dsps.end())
        return false;
    it->second->active = false;
    m_dsps.erase(it);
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
    Channel *c = findChannel(channel);
    if (!c)
        return false;
    c->volume = std::clamp(volume, 0, 255);
    return true;
}

int TAudioEngine::volume(int channel) const
{
    std::lock_guard lock(m_mutex);
    const Channel *c = findChannel(channel);
    return c ? c->volume : 0;
}

bool TAudioEngine::setPan(int channel, int pan)
{
    std::lock_guard lock(m_mutex);
    Channel *c = findChannel(channel);
    if (!c)
        return false;
    c->pan = pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255);
    return true;
}

bool TAudioEngine::setPaused(int channel, bool paused)
{
    std::shared_ptr<Stream> rewound;
    int64_t resumeAt = 0;
    {
        std::lock_guard lock(m_mutex);
        Channel *c = findChannel(channel);
        if (!c)
            return false;
        const bool pausing = paused && !c->paused;
        c->paused = paused;
        m_mixWake.notify_all();
        if (!pausing)
            return true;
        // The output falls silent at once; what it dropped is heard again on resume.
        const int64_t dropped = flushLocked();
        if (dropped > 0 && (rewound = findStream(c->stream)))
            resumeAt = std::max<int64_t>(
                0, rewound->playedFrame - std::llround(static_cast<double>(dropped) * c->speed(*rewound)));
    }
    if (rewound)
        seekTo(rewound, resumeAt);
    return true;
}

bool TAudioEngine::paused(int channel) const
{
    std::lock_guard lock(m_mutex);
    const Channel *c = findChannel(channel);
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
    Channel *c = findChannel(channel);
    if (!c || hz <= 0)
        return false;
    c->frequency = hz;
    return true;
}

int TAudioEngine::frequency(int channel) const
{
    std::lock_guard lock(m_mutex);
    const Channel *c = findChannel(channel);
    if (!c)
        return 0;
    if (c->frequency > 0)
        return c->frequency;
    const auto s = findStream(c->stream);
    return s ? s->sourceRate : m_rate;
}
