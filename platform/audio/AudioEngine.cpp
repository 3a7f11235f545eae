#include "AudioEngine.h"

#include "AudioDecoder.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <pthread.h>
#include <utility>

namespace {
constexpr int kMixFrames = 1024;    // one mixing block
constexpr int kDecodeFrames = 4096; // one decoding step
// Decoded at once when a stream opens or moves, so the output is filled that far at a start or a
// seek however long the decoding thread then waits for the processor on a busy machine.
constexpr int kPrefillMs = 250;
// A volume step reaches what the output holds at most this often while nothing is mixed.
constexpr auto kRewriteInterval = std::chrono::milliseconds(10);
// How much of what the output holds a volume step writes again at once, as near the speaker as it
// is still in time: quick to write however slow the machine, and long enough that the speaker
// does not reach what lies beyond it while the mixing waits a while for the processor. What the
// output holds beyond follows span after span once the steps rest.
constexpr int kRewriteSpanMs = 250;
// How often the mixing looks whether a full output has room again.
constexpr auto kRoomPoll = std::chrono::milliseconds(5);
// How long a pause or stop of a faded channel waits for its fade to be heard to silence.
constexpr auto kSilenceWait = std::chrono::milliseconds(1000);
using Clock = std::chrono::steady_clock;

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

// A test seam: with ZV_AUDIO_TRACE naming a file, each command the engine takes is appended to
// it as "<steady clock ns> <command> <stream or channel>", so a test of a whole program knows
// when a command reached the sound, whenever its own tools got the processor.
void trace(const char *command, int id)
{
    static std::mutex mutex;
    static std::FILE *file = [] {
        const QByteArray path = qgetenv("ZV_AUDIO_TRACE");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
    }();
    if (!file)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::lock_guard lock(mutex);
    std::fprintf(file, "%lld %s %d\n", static_cast<long long>(now.count()), command, id);
    std::fflush(file);
}

// Sums of a block's channels, clamped to samples.
void clampInto(const std::vector<int32_t> &sum, int frames, int16_t *out)
{
    for (int i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(sum[static_cast<size_t>(i)], -32768, 32767));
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
    int follower = 0; // the stream that takes over the channel after the last frame
    // Where its frames went in the output since the last flush: (output frame, its own frame)
    // at the edges of what each block took, oldest first; what the output plays now is read here.
    std::deque<std::pair<int64_t, int64_t>> anchors;
    int64_t heardAtCut = 0; // its frame where the last flush cut the output
    bool heardToEnd = false; // its end was told, and nothing played it since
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
    uint64_t serial = 0; // of the play that took the channel; a follower keeps it
    int volume = 255;
    int mixedVolume = -1; // the volume the last mixed frame had; -1: none yet
    int pan = kStereoPan;
    bool paused = false;
    // The stream is mixed to its end and the output still plays it: the channel stays its own
    // (it can be paused, faded, stopped) until that is heard.
    bool draining = false;
    // The stream the follower took over from, heard up to output frame previousUntil.
    int previous = 0;
    int64_t previousUntil = 0;
    // Output frame (since the last flush) up to which its frames in the output are above silence.
    int64_t loudUntil = 0;
    int frequency = 0; // 0: the stream's own rate
    double fraction = 0; // position between two input frames while resampling

    // Mixed now: taken, not paused, not played out to its end.
    bool active() const { return stream != 0 && !paused && !draining; }

    // Frames of the stream (already at the output rate) per output frame.
    double speed(const Stream &stream) const
    {
        return frequency > 0 ? static_cast<double>(frequency) / stream.sourceRate : 1.0;
    }
};

// What one channel gave to one mixed block, kept until the output has played it so that a volume
// step can be written again into what the output still holds.
struct TAudioEngine::Mixed {
    int channel = -1;
    int stream = 0;
    uint64_t serial = 0;
    int fromVolume = 255; // the gain runs from this volume before the first frame...
    int volume = 255;     // ...to this one at the last, so a step makes no click
    int pan = kStereoPan;
    int offset = 0; // of its first frame in the block
    int frames = 0;
    std::vector<int16_t> samples; // after the DSP units, before volume and pan

    // It leaves something above silence in the output.
    bool audible() const { return frames > 0 && (fromVolume > 0 || volume > 0); }
    // Its stream is none of `open` (closed since it was mixed): it is heard no more.
    bool closedAmong(const std::vector<int> &open) const
    {
        return std::find(open.begin(), open.end(), stream) == open.end();
    }

    void addTo(std::vector<int32_t> &sum) const { addTo(sum, fromVolume, volume, pan); }
    // As it would be mixed from `fromVolume` to `volume` with `pan`.
    void addTo(std::vector<int32_t> &sum, int fromVolume, int volume, int pan) const
    {
        if (fromVolume == volume && pan == kStereoPan) {
            // A steady volume (all but the first block written again at a step) is quick to mix.
            for (int i = 0; i < frames * 2; ++i)
                sum[static_cast<size_t>(offset) * 2 + static_cast<size_t>(i)] +=
                    static_cast<int32_t>(double(samples[static_cast<size_t>(i)]) * volume / 255.0);
            return;
        }
        const double left = pan == kStereoPan ? 1.0 : std::min(1.0, (255 - pan) / 127.5);
        const double right = pan == kStereoPan ? 1.0 : std::min(1.0, pan / 127.5);
        for (int i = 0; i < frames; ++i) {
            // Straight from one volume to the other, but eased at silence: a fade to 0 (or from
            // it) ends (or starts) without a corner the ear takes for a click.
            const double t = double(i + 1) / frames;
            const double shape = volume == 0 ? 1 - (1 - t) * (1 - t) : fromVolume == 0 ? t * t : t;
            const double gain = (fromVolume + (volume - fromVolume) * shape) / 255.0;
            const auto at = static_cast<size_t>(offset + i) * 2;
            sum[at] += static_cast<int32_t>(samples[static_cast<size_t>(i) * 2] * gain * left);
            sum[at + 1] += static_cast<int32_t>(samples[static_cast<size_t>(i) * 2 + 1] * gain * right);
        }
    }
};

struct TAudioEngine::HeldBlock {
    int64_t start = 0; // its first output frame since the flush
    int frames = 0;
    std::vector<Mixed> parts;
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
    if (!devices) {
        journal(QStringLiteral("Audio output: no audio device, playing without one"), true);
        return false;
    }
    // A sound server that is not there yet (a login whose player starts first) is asked for
    // again while playing, as one that went away is.
    m_useDevice = true;
    if (!devices->deviceNames().isEmpty())
        return true;
    journal(QStringLiteral("Audio output: the sound server does not answer, playing unheard until it does"), true);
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
            // The stream buffer is what the decoder keeps ahead; the device's own is fixed.
            const QString error = sink->start(m_rate, 2, kDeviceBufferMs);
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
    m_writtenFrames = 0;
    m_running = true;
    m_decoder = std::thread([this] { decodeLoop(); });
    m_mixer = std::thread([this] { mixLoop(); });
    // Named, so a look at the process (a profiler, the kernel's accounting) tells them apart.
    pthread_setname_np(m_decoder.native_handle(), "zv-audio-decode");
    pthread_setname_np(m_mixer.native_handle(), "zv-audio-mix");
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
    return m_running && m_useDevice && m_sink && !m_sink->heard();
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
    trace("open", stream->id);
    // The first frames are there before the stream can start, so output begins at once.
    fillStream(stream, m_rate * kPrefillMs / 1000);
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
        bool ended = false;
        int64_t endIndex = 0;
        std::vector<std::shared_ptr<Dsp>> dsps;
        std::vector<int16_t> original;
        Mixed mixed;
    };
    std::vector<Part> parts;
    std::vector<int32_t> sum(kMixFrames * 2);
    std::vector<int16_t> out(kMixFrames * 2);
    bool wroteSinceIdle = false;
    // What was written since the last flush and may not have been played yet, newest last.
    std::deque<HeldBlock> held;
    int64_t heldFrames = 0;
    uint64_t heldGeneration = 0;
    const int64_t heldLimit = static_cast<int64_t>(m_rate) * (kDeviceBufferMs + 200) / 1000;
    uint64_t gainsSeen = 0;
    std::vector<Channel> gainsNow;
    // Streams whose last frame is written, told of once the output has played it (or a flush
    // took it), so that a track's end comes when it is heard.
    struct PendingEnd {
        std::shared_ptr<Stream> stream;
        int64_t endIndex = 0; // the output frame after its last
        uint64_t generation = 0;
    };
    std::vector<PendingEnd> pendingEnds;
    std::vector<std::shared_ptr<Stream>> ended;
    int64_t untilNextEnd = 0; // output frames until the soonest pending end is heard
    Clock::time_point lastRewrite;
    int64_t rewriteTook = 0; // frames: how long writing a span again took of late
    const int64_t rewriteSpan = static_cast<int64_t>(m_rate) * kRewriteSpanMs / 1000;
    // The output frame (of heldGeneration) from which the output holds frames mixed at other
    // volumes than the channels have now, beyond the last span written again; -1: none. They are
    // written again span after span, before anything new is mixed.
    int64_t staleFrom = -1;
    // Writes a mixed block to the output and keeps it.
    const auto writeBlock = [&](HeldBlock block, uint64_t generation) {
        std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(block.frames) * 2, 0);
        for (const Mixed &mixed : block.parts)
            mixed.addTo(sum);
        clampInto(sum, block.frames, out.data());
        m_sink->write(out.data(), block.frames, generation);
        wroteSinceIdle = true;
        {
            std::lock_guard written(m_mutex);
            if (generation == m_generation) {
                m_writtenFrames += block.frames;
                for (const Mixed &mixed : block.parts) {
                    Channel &c = m_channels[static_cast<size_t>(mixed.channel)];
                    if (mixed.audible() && c.serial == mixed.serial)
                        c.loudUntil = std::max(c.loudUntil, block.start + mixed.offset + mixed.frames);
                }
            }
        }
        m_heardWake.notify_all();
        if (generation != heldGeneration) {
            held.clear();
            heldFrames = 0;
            heldGeneration = generation;
        }
        heldFrames += block.frames;
        held.push_back(std::move(block));
        while (!held.empty() && heldFrames - held.front().frames >= heldLimit) {
            heldFrames -= held.front().frames;
            held.pop_front();
        }
    };
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> rewound;
    for (;;) {
        if (!pendingEnds.empty()) {
            {
                std::lock_guard lock(m_mutex);
                const int64_t heard = heardIndexLocked();
                untilNextEnd = std::numeric_limits<int64_t>::max();
                for (auto it = pendingEnds.begin(); it != pendingEnds.end();) {
                    if (it->endIndex > heard && it->generation == m_generation) {
                        untilNextEnd = std::min(untilNextEnd, it->endIndex - heard);
                        ++it;
                        continue;
                    }
                    ended.push_back(std::move(it->stream));
                    it = pendingEnds.erase(it);
                }
            }
            for (const auto &stream : ended)
                fireEnd(stream);
            ended.clear();
        }
        std::unique_lock lock(m_mutex);
        if (std::exchange(m_silenceToWrite, false) && m_silentFrom >= 0 && heldGeneration == m_generation &&
            !held.empty()) {
            // A follower dropped before it was heard: its frames go from what the output holds.
            const int64_t from = m_silentFrom;
            const int64_t written = m_writtenFrames;
            const uint64_t generation = m_generation;
            const std::vector<int> open = openStreamsLocked();
            lock.unlock();
            const bool inTime =
                from >= written - m_sink->rewritable() && silenceHeld(held, from, open, generation);
            lock.lock();
            if (!inTime && generation == m_generation) {
                // Too near the speaker to be taken back alone: all goes, and what was cut of the
                // streams still heard is mixed again from where the output stopped.
                flushLocked();
                for (const auto &entry : m_streams)
                    if (entry.second->channel >= 0 && entry.second->heardAtCut != entry.second->playedFrame)
                        rewound.emplace_back(entry.second, entry.second->heardAtCut);
            }
            if (!rewound.empty()) {
                lock.unlock();
                for (const auto &[stream, frame] : rewound)
                    seekTo(stream, frame);
                rewound.clear();
                continue;
            }
            noteLoudLocked(held);
            m_heardWake.notify_all();
        }
        // A volume or pan step is written again into what the output still holds, a span as near
        // the speaker as is still in time, once a block at most (or every few ms while nothing is
        // mixed), so that mixing goes on through a fade. Once the steps rest, what the output
        // holds beyond is written again span after span. It keeps all it holds meanwhile: a busy
        // machine finds it as full as ever.
        if (heldGeneration != m_generation || held.empty())
            staleFrom = -1;
        const bool gainsDue = gainsSeen != m_gainChanges && Clock::now() - lastRewrite >= kRewriteInterval;
        const bool staleDue = staleFrom >= 0 && gainsSeen == m_gainChanges;
        if ((gainsDue || staleDue) && heldGeneration == m_generation && !held.empty()) {
            const uint64_t seenBefore = gainsSeen;
            const Clock::time_point began = Clock::now();
            if (gainsDue) {
                gainsSeen = m_gainChanges;
                lastRewrite = began;
            }
            gainsNow = m_channels;
            const std::vector<int> open = openStreamsLocked();
            const uint64_t generation = m_generation;
            lock.unlock();
            // From the first frame that can still be written again in time; what the speaker comes
            // near while it is mixed is left as it is.
            const int64_t heldEnd = held.back().start + held.back().frames;
            const int64_t nearest = heldEnd - m_sink->rewritable();
            const int64_t from = gainsDue ? nearest : std::max(nearest, staleFrom);
            size_t first = static_cast<size_t>(
                std::lower_bound(held.begin(), held.end(), from,
                                 [](const HeldBlock &block, int64_t at) { return block.start < at; }) -
                held.begin());
            // A span at least twice as long as mixing one took of late, so the next one joins on.
            const int64_t span = std::max(rewriteSpan, 2 * rewriteTook);
            size_t last = first;
            for (int64_t frames = 0; last < held.size() && (last == first || frames + held[last].frames <= span);)
                frames += held[last++].frames;
            const bool tried = first < held.size();
            const bool rewritten = tried && rewriteHeld(held, first, last, gainsNow, open, generation);
            const bool staleAfter = rewritten && staleIn(held, last, gainsNow, open);
            const int64_t took =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count() * m_rate / 1000000;
            if (tried)
                rewriteTook = std::max(took, rewriteTook * 3 / 4);
            lock.lock();
            if (tried && !rewritten) {
                // The output moved on meanwhile: again, from further ahead.
                gainsSeen = seenBefore;
            } else {
                // Written, or nothing is far enough from the speaker to be written again: it is
                // heard as it is.
                staleFrom = staleAfter ? held[last].start : -1;
                // The next block goes on from the volume the last one held ends at.
                for (size_t index = 0; last == held.size() && rewritten && index < m_channels.size(); ++index) {
                    Channel &c = m_channels[index];
                    if (c.stream != 0 && c.serial == gainsNow[index].serial && c.mixedVolume >= 0)
                        c.mixedVolume = gainsNow[index].volume;
                }
                if (generation == m_generation)
                    noteLoudLocked(held);
                m_gainsTaken = gainsSeen;
                m_heardWake.notify_all();
            }
            // Span after span, before anything new.
            if (staleFrom >= 0 && gainsSeen == m_gainChanges)
                continue;
        } else if (gainsDue) {
            gainsSeen = m_gainChanges;
            m_gainsTaken = gainsSeen;
            m_heardWake.notify_all();
        }
        const auto anyActive = [&] {
            return std::any_of(m_channels.begin(), m_channels.end(), [](const Channel &c) { return c.active(); });
        };
        if (wroteSinceIdle && m_running && !anyActive()) {
            // What the output holds of the last frames plays out, however little.
            lock.unlock();
            m_sink->idle();
            wroteSinceIdle = false;
            continue;
        }
        const auto woken = [&] { return !m_running || anyActive() || m_silenceToWrite; };
        // A step wakes the mixing too, though nothing is mixed: the end of a track, mixed already
        // and still to be heard, fades as well. One that comes while the mixing waits (for that
        // end to be heard, say) is looked at at once; one that waits for its turn, at its turn.
        const bool gainsWaiting = gainsSeen != m_gainChanges;
        const auto wakes = [&] { return woken() || (!gainsWaiting && gainsSeen != m_gainChanges); };
        if (!pendingEnds.empty() || gainsWaiting) {
            // Until the soonest end is heard or the step is due, and then look again.
            auto until = Clock::now() + std::chrono::hours(1);
            if (!pendingEnds.empty())
                until = Clock::now() +
                        std::chrono::microseconds(std::min<int64_t>(untilNextEnd, m_rate) * 1000000 / m_rate) +
                        std::chrono::milliseconds(1);
            if (gainsWaiting)
                until = std::min(until, lastRewrite + kRewriteInterval);
            if (!m_mixWake.wait_until(lock, until, wakes))
                continue;
        } else {
            m_mixWake.wait(lock, wakes);
        }
        if (!woken())
            continue;
        if (!m_running)
            return;
        if (m_silenceToWrite)
            continue;
        if (m_silentFrom >= 0)
            writeOverSilenceLocked(held, heldFrames);
        // A full output is waited for here rather than in the output: a step that comes meanwhile
        // is written at once.
        if (!m_sink->writableNow(kMixFrames)) {
            const uint64_t changes = m_gainChanges;
            m_mixWake.wait_for(lock, kRoomPoll,
                               [&] { return !m_running || m_silenceToWrite || m_gainChanges != changes; });
            continue;
        }

        // A stream short of decoded frames is decoded here rather than left with a gap: on a busy
        // machine the decoding thread may wait long for a processor, while this one runs now.
        std::shared_ptr<Stream> starving;
        for (const Channel &c : m_channels) {
            if (!c.active())
                continue;
            const auto stream = findStream(c.stream);
            if (!stream)
                continue;
            const auto needed = static_cast<int64_t>(std::ceil(c.fraction + kMixFrames * c.speed(*stream))) + 1;
            if (!stream->decodeEnded && stream->ringFrames() < needed)
                starving = stream;
        }
        if (starving) {
            lock.unlock();
            fillStream(starving, kDecodeFrames);
            m_decodeWake.notify_all();
            continue;
        }

        size_t count = 0;
        const int64_t blockStart = m_writtenFrames;
        for (int index = 0; index < kChannelCount; ++index) {
            Channel &c = m_channels[index];
            if (!c.active())
                continue;
            auto stream = findStream(c.stream);
            if (!stream) {
                c = Channel();
                continue;
            }
            // A stream that ends hands the rest of the block to its follower.
            for (int offset = 0; stream && offset < kMixFrames;) {
                if (parts.size() <= count)
                    parts.emplace_back();
                Part &part = parts[count++];
                part.stream = stream;
                Mixed &mixed = part.mixed;
                mixed.channel = index;
                mixed.stream = stream->id;
                mixed.serial = c.serial;
                mixed.fromVolume = c.mixedVolume >= 0 ? c.mixedVolume : c.volume;
                mixed.volume = c.volume;
                mixed.pan = c.pan;
                mixed.offset = offset;
                const int wanted = kMixFrames - offset;
                mixed.samples.resize(static_cast<size_t>(wanted) * 2);
                const int16_t *in = stream->ringData();
                const int64_t available = stream->ringFrames();
                int64_t consumed = 0;
                int produced = 0;
                const double ratio = c.speed(*stream);
                if (ratio == 1.0) {
                    produced = static_cast<int>(std::min<int64_t>(wanted, available));
                    std::memcpy(mixed.samples.data(), in, static_cast<size_t>(produced) * 4);
                    consumed = produced;
                } else {
                    double at = c.fraction;
                    while (produced < wanted) {
                        const auto i = static_cast<int64_t>(at);
                        if (i >= available)
                            break;
                        const int64_t j = std::min(i + 1, available - 1);
                        const double t = at - static_cast<double>(i);
                        for (int ch = 0; ch < 2; ++ch)
                            mixed.samples[produced * 2 + ch] =
                                static_cast<int16_t>(in[i * 2 + ch] + (in[j * 2 + ch] - in[i * 2 + ch]) * t);
                        ++produced;
                        at += ratio;
                    }
                    consumed = std::min(static_cast<int64_t>(at), available);
                    c.fraction = at - static_cast<double>(consumed);
                    if (c.fraction < 0 || consumed == available)
                        c.fraction = 0;
                }
                mixed.frames = produced;
                auto &anchors = stream->anchors;
                const int64_t startsAt = blockStart + offset;
                if (anchors.empty() || anchors.back().first != startsAt || anchors.back().second != stream->playedFrame)
                    anchors.emplace_back(startsAt, stream->playedFrame);
                offset += produced;
                stream->consume(consumed);
                stream->playedFrame += consumed;
                anchors.emplace_back(blockStart + offset, stream->playedFrame);
                while (anchors.size() > 2 && anchors[1].first < blockStart - heldLimit)
                    anchors.pop_front();
                part.dsps.clear();
                for (const auto &entry : m_dsps)
                    if (entry.second->stream == stream->id)
                        part.dsps.push_back(entry.second);
                std::stable_sort(part.dsps.begin(), part.dsps.end(),
                                 [](const auto &a, const auto &b) { return a->priority < b->priority; });
                part.ended = stream->decodeEnded && stream->ringFrames() == 0;
                if (!part.ended)
                    break;
                part.endIndex = blockStart + offset;
                const auto follower = findStream(std::exchange(stream->follower, 0));
                if (follower && follower->channel < 0 && !(follower->decodeEnded && follower->ringFrames() == 0)) {
                    handOverLocked(*stream, *follower, blockStart + offset);
                    stream = follower;
                } else {
                    c.draining = true;
                    stream = nullptr;
                }
            }
            c.mixedVolume = c.volume;
        }
        m_decodeWake.notify_one();
        // Frames mixed now that a flush overtakes are dropped by the sink.
        const uint64_t generation = m_generation;
        lock.unlock();

        {
            std::lock_guard dspLock(m_dspMutex);
            for (size_t p = 0; p < count; ++p) {
                Part &part = parts[p];
                Mixed &mixed = part.mixed;
                for (const auto &dsp : part.dsps) {
                    if (!dsp->active || mixed.frames == 0)
                        continue;
                    part.original.assign(mixed.samples.begin(), mixed.samples.begin() + mixed.frames * 2);
                    void *result = dsp->callback(part.original.data(), mixed.samples.data(), mixed.frames, dsp->userData);
                    if (result && result != mixed.samples.data())
                        std::memmove(mixed.samples.data(), result, static_cast<size_t>(mixed.frames) * 4);
                }
            }
        }
        int frames = 0;
        for (size_t p = 0; p < count; ++p)
            frames = std::max(frames, parts[p].mixed.offset + parts[p].mixed.frames);
        if (frames > 0) {
            HeldBlock block;
            block.start = blockStart;
            block.frames = frames;
            for (size_t p = 0; p < count; ++p) {
                const Mixed &mixed = parts[p].mixed;
                if (mixed.frames == 0)
                    continue;
                Mixed &kept = block.parts.emplace_back(mixed);
                kept.samples.resize(static_cast<size_t>(mixed.frames) * 2);
            }
            writeBlock(std::move(block), generation);
        }
        for (size_t p = 0; p < count; ++p)
            if (parts[p].ended)
                pendingEnds.push_back({parts[p].stream, parts[p].endIndex, generation});
        for (size_t p = 0; p < count; ++p) {
            parts[p].stream.reset();
            parts[p].dsps.clear();
        }
    }
}

bool TAudioEngine::rewriteHeld(std::deque<HeldBlock> &held, size_t &first, size_t last,
                               const std::vector<Channel> &now, const std::vector<int> &open, uint64_t generation)
{
    const auto live = [&](const Mixed &mixed) -> const Channel * {
        const Channel &c = now[static_cast<size_t>(mixed.channel)];
        return c.stream != 0 && c.serial == mixed.serial ? &c : nullptr;
    };
    // A closed stream is heard no more.
    const auto closed = [&](const Mixed &mixed) { return mixed.closedAmong(open); };
    struct Gain {
        int fromVolume, volume, pan;
        bool heard;
    };
    // The gains of a block's parts as they are to be: at the volume and pan now, the first block
    // written stepping from where the one before it ends in the output.
    const auto planned = [&](size_t b, bool firstWritten) {
        std::vector<Gain> gains;
        for (const Mixed &mixed : held[b].parts) {
            Gain gain{mixed.fromVolume, mixed.volume, mixed.pan, !closed(mixed)};
            if (const Channel *c = gain.heard ? live(mixed) : nullptr) {
                gain.fromVolume = c->volume;
                if (firstWritten && b > 0)
                    for (const Mixed &before : held[b - 1].parts)
                        if (before.channel == mixed.channel && before.serial == mixed.serial)
                            gain.fromVolume = before.volume;
                if (firstWritten && b == 0)
                    gain.fromVolume = mixed.fromVolume;
                gain.volume = c->volume;
                gain.pan = c->pan;
            }
            gains.push_back(gain);
        }
        return gains;
    };
    const size_t planFirst = first;
    std::vector<std::vector<Gain>> gains;
    bool changed = false;
    for (size_t b = first; b < last; ++b) {
        gains.push_back(planned(b, b == first));
        for (size_t p = 0; p < held[b].parts.size(); ++p) {
            const Mixed &mixed = held[b].parts[p];
            const Gain &gain = gains.back()[p];
            changed = changed || !gain.heard || gain.fromVolume != mixed.fromVolume || gain.volume != mixed.volume ||
                      gain.pan != mixed.pan;
        }
    }
    if (!changed)
        return true;
    int frames = 0;
    for (size_t b = first; b < last; ++b)
        frames += held[b].frames;
    int64_t after = 0;
    for (size_t b = last; b < held.size(); ++b)
        after += held[b].frames;
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    std::vector<int32_t> sum;
    const auto mix = [&](size_t b, int16_t *to) {
        sum.assign(static_cast<size_t>(held[b].frames) * 2, 0);
        for (size_t p = 0; p < held[b].parts.size(); ++p)
            if (const Gain &gain = gains[b - planFirst][p]; gain.heard)
                held[b].parts[p].addTo(sum, gain.fromVolume, gain.volume, gain.pan);
        clampInto(sum, held[b].frames, to);
    };
    for (size_t b = first, at = 0; b < last; at += static_cast<size_t>(held[b++].frames) * 2)
        mix(b, out.data() + at);
    {
        // Not while a flush comes: its generation is told under the mutex.
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return false;
        // What the speaker came near while this was mixed is heard as it is; the rest is written.
        const int64_t nearest = held.back().start + held.back().frames - m_sink->rewritable();
        size_t from = first;
        int skipped = 0;
        for (; from < last && held[from].start < nearest; ++from)
            skipped += held[from].frames;
        if (from == last)
            return false;
        const int16_t *written = out.data() + static_cast<std::ptrdiff_t>(skipped) * 2;
        if (from != first) {
            gains[from - planFirst] = planned(from, true);
            mix(from, out.data() + static_cast<std::ptrdiff_t>(skipped) * 2);
        }
        if (!m_sink->rewrite(written, frames - skipped, generation, after))
            return false;
        first = from;
    }
    for (size_t b = first; b < last; ++b) {
        for (size_t p = 0; p < held[b].parts.size(); ++p) {
            Mixed &mixed = held[b].parts[p];
            const Gain &gain = gains[b - planFirst][p];
            mixed.fromVolume = gain.fromVolume;
            mixed.volume = gain.volume;
            mixed.pan = gain.pan;
        }
        std::erase_if(held[b].parts, closed);
    }
    return true;
}

bool TAudioEngine::silenceHeld(std::deque<HeldBlock> &held, int64_t from, const std::vector<int> &open,
                               uint64_t generation)
{
    size_t first = held.size();
    while (first > 0 && held[first - 1].start + held[first - 1].frames > from)
        --first;
    // Nothing written after it: nothing to take back.
    if (first == held.size())
        return true;
    std::vector<std::vector<Mixed>> kept;
    for (size_t b = first; b < held.size(); ++b) {
        kept.push_back(held[b].parts);
        std::erase_if(kept.back(), [&](const Mixed &mixed) {
            return held[b].start + mixed.offset + mixed.frames > from && mixed.closedAmong(open);
        });
    }
    // The rest as it was mixed, so what stays is written again sample for sample.
    const int64_t begin = held[first].start;
    const int64_t end = held.back().start + held.back().frames;
    std::vector<int16_t> out(static_cast<size_t>(end - begin) * 2);
    std::vector<int32_t> sum;
    for (size_t b = first; b < held.size(); ++b) {
        sum.assign(static_cast<size_t>(held[b].frames) * 2, 0);
        for (const Mixed &mixed : kept[b - first])
            mixed.addTo(sum);
        clampInto(sum, held[b].frames, out.data() + (held[b].start - begin) * 2);
    }
    if (!m_sink->rewrite(out.data() + (from - begin) * 2, static_cast<int>(end - from), generation))
        return false;
    for (size_t b = first; b < held.size(); ++b)
        held[b].parts = std::move(kept[b - first]);
    return true;
}

bool TAudioEngine::staleIn(const std::deque<HeldBlock> &held, size_t from, const std::vector<Channel> &now,
                           const std::vector<int> &open)
{
    // Of each channel, the play its last part came from and the volume it ends at.
    std::map<int, std::pair<uint64_t, int>> ends;
    if (from > 0 && from <= held.size())
        for (const Mixed &mixed : held[from - 1].parts)
            ends[mixed.channel] = {mixed.serial, mixed.volume};
    for (size_t b = from; b < held.size(); ++b)
        for (const Mixed &mixed : held[b].parts) {
            if (mixed.closedAmong(open))
                return true;
            const Channel &c = now[static_cast<size_t>(mixed.channel)];
            const auto before = ends.find(mixed.channel);
            // At another volume, or a step from where the part before it ends.
            if (c.stream != 0 && c.serial == mixed.serial &&
                (mixed.volume != c.volume || mixed.pan != c.pan ||
                 (before != ends.end() && before->second.first == mixed.serial &&
                  mixed.fromVolume != before->second.second)))
                return true;
            ends[mixed.channel] = {mixed.serial, mixed.volume};
        }
    return false;
}

void TAudioEngine::noteLoudLocked(const std::deque<HeldBlock> &held)
{
    for (size_t index = 0; index < m_channels.size(); ++index) {
        Channel &c = m_channels[index];
        if (c.stream == 0)
            continue;
        int64_t loud = 0;
        for (const HeldBlock &block : held)
            for (const Mixed &mixed : block.parts)
                if (mixed.channel == static_cast<int>(index) && mixed.serial == c.serial && mixed.audible())
                    loud = std::max(loud, block.start + mixed.offset + mixed.frames);
        c.loudUntil = loud;
    }
}

void TAudioEngine::writeOverSilenceLocked(std::deque<HeldBlock> &held, int64_t &heldFrames)
{
    if (std::none_of(m_channels.begin(), m_channels.end(), [](const Channel &c) { return c.active(); }))
        return;
    const int64_t from = std::exchange(m_silentFrom, -1);
    if (heardIndexLocked() >= from) {
        // The silence is being heard: it goes, and what comes now follows at once. Whatever
        // took over from a stream there took over from one heard to its end.
        flushLocked();
        for (Channel &c : m_channels)
            c.previous = 0;
        return;
    }
    // The new frames go in the silence's place, as near its start as the output lets them.
    const int64_t to = std::max(from, m_writtenFrames - m_sink->rewritable());
    if (to >= m_writtenFrames)
        return;
    m_sink->rewindWrite(m_writtenFrames - to);
    m_writtenFrames = to;
    while (!held.empty() && held.back().start >= to) {
        heldFrames -= held.back().frames;
        held.pop_back();
    }
    if (!held.empty() && held.back().start + held.back().frames > to) {
        HeldBlock &block = held.back();
        const int keep = static_cast<int>(to - block.start);
        heldFrames -= block.frames - keep;
        block.frames = keep;
        std::erase_if(block.parts, [keep](const Mixed &mixed) { return mixed.offset >= keep; });
        for (Mixed &mixed : block.parts)
            if (mixed.offset + mixed.frames > keep) {
                mixed.frames = keep - mixed.offset;
                mixed.samples.resize(static_cast<size_t>(mixed.frames) * 2);
            }
    }
    for (auto &entry : m_streams) {
        auto &anchors = entry.second->anchors;
        while (!anchors.empty() && anchors.back().first > to)
            anchors.pop_back();
    }
    for (Channel &c : m_channels) {
        c.loudUntil = std::min(c.loudUntil, to);
        if (c.previous != 0 && c.previousUntil >= from)
            c.previousUntil = to;
    }
}

void TAudioEngine::fireEnd(const std::shared_ptr<Stream> &stream)
{
    std::lock_guard callbacks(m_callbackMutex);
    EndCallback callback = nullptr;
    void *userData = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Closed, or played again since its end was mixed: no end to tell.
        const bool draining = stream->channel >= 0 && m_channels[stream->channel].draining;
        if (!findStream(stream->id) || (stream->channel >= 0 && !draining) || !stream->decodeEnded ||
            stream->ringFrames() > 0)
            return;
        // Heard to its end: the channel is free, and a follower stands alone.
        stream->heardToEnd = true;
        if (draining) {
            m_channels[stream->channel] = Channel();
            stream->channel = -1;
        }
        for (Channel &c : m_channels)
            if (c.previous == stream->id)
                c.previous = 0;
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
    m_channels[index].serial = ++m_nextSerial;
    m_channels[index].paused = paused;
    s->channel = index;
    trace("play", stream);
    m_mixWake.notify_all();
    m_decodeWake.notify_all();
    return index;
}

int64_t TAudioEngine::flushLocked()
{
    // What the output still holds was mixed before the change: it goes, so a stop, a pause
    // or a seek is heard at once rather than a buffer later.
    const int64_t dropped = m_sink ? m_sink->flush(++m_generation) : 0;
    const int64_t cut = std::max<int64_t>(0, m_writtenFrames - dropped);
    for (auto &entry : m_streams) {
        Stream &stream = *entry.second;
        stream.heardAtCut = frameAtLocked(stream, cut);
        stream.anchors.clear();
    }
    for (Channel &c : m_channels)
        c.loudUntil = 0;
    m_writtenFrames = 0;
    m_silentFrom = -1;
    m_silenceToWrite = false;
    return cut;
}

bool TAudioEngine::audibleLocked(const Stream &stream) const
{
    return stream.channel >= 0 && !m_channels[stream.channel].paused;
}

int64_t TAudioEngine::heardIndexLocked() const
{
    return std::max<int64_t>(0, m_writtenFrames - (m_sink ? m_sink->unplayed() : 0));
}

int64_t TAudioEngine::frameAtLocked(const Stream &stream, int64_t index) const
{
    const auto &anchors = stream.anchors;
    if (anchors.empty() || index >= anchors.back().first)
        return stream.playedFrame;
    if (index <= anchors.front().first)
        return anchors.front().second;
    const auto after = std::upper_bound(anchors.begin(), anchors.end(), index,
                                        [](int64_t at, const auto &anchor) { return at < anchor.first; });
    const auto &[toIndex, toFrame] = *after;
    const auto &[fromIndex, fromFrame] = *(after - 1);
    if (toIndex == fromIndex)
        return toFrame;
    return fromFrame + (toFrame - fromFrame) * (index - fromIndex) / (toIndex - fromIndex);
}

bool TAudioEngine::queuedLocked(const Stream &stream) const
{
    return audibleLocked(stream) || (!stream.anchors.empty() && stream.anchors.back().first > heardIndexLocked());
}

void TAudioEngine::seekTo(const std::shared_ptr<Stream> &s, int64_t frame)
{
    {
        std::lock_guard decoding(s->decodeMutex);
        s->decoder->seekToFrame(frame);
        std::lock_guard lock(m_mutex);
        if (queuedLocked(*s))
            flushLocked();
        s->ring.clear();
        s->ringStart = 0;
        s->decodeEnded = false;
        s->playedFrame = frame;
        s->heardToEnd = false;
        s->anchors.clear();
        if (s->channel >= 0) {
            Channel &c = m_channels[s->channel];
            c.fraction = 0;
            c.mixedVolume = -1;
            // Mixed to its end and still heard, it plays on from here.
            c.draining = false;
        }
    }
    // As at an open: the output is filled that far at once.
    fillStream(s, m_rate * kPrefillMs / 1000);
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

std::vector<std::pair<std::shared_ptr<TAudioEngine::Stream>, int64_t>> TAudioEngine::quietLocked(int stream)
{
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> others;
    const auto s = findStream(stream);
    if (!s || !queuedLocked(*s))
        return others;
    flushLocked();
    // What the flush took of the others (a follower that took over from it, not heard yet) is
    // played again from where the output stopped.
    for (const auto &entry : m_streams)
        if (entry.first != stream && entry.second->channel >= 0 && entry.second->heardAtCut != entry.second->playedFrame)
            others.emplace_back(entry.second, entry.second->heardAtCut);
    return others;
}

bool TAudioEngine::stopStream(int stream)
{
    awaitSilence(channelOf(stream));
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> rewound;
    {
        std::lock_guard lock(m_mutex);
        if (!findStream(stream))
            return false;
        rewound = quietLocked(stream);
        stopChannelsOf(stream);
        trace("stop", stream);
    }
    for (const auto &[other, frame] : rewound)
        seekTo(other, frame);
    return true;
}

bool TAudioEngine::closeStream(int stream)
{
    awaitSilence(channelOf(stream));
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> rewound;
    {
        std::lock_guard callbacks(m_callbackMutex);
        std::lock_guard dsps(m_dspMutex);
        std::lock_guard lock(m_mutex);
        if (!findStream(stream))
            return false;
        if (!dropUnheardFollowerLocked(stream))
            rewound = quietLocked(stream);
        closeLocked(stream);
    }
    for (const auto &[other, frame] : rewound)
        seekTo(other, frame);
    return true;
}

bool TAudioEngine::dropUnheardFollowerLocked(int stream)
{
    const auto s = findStream(stream);
    if (!s || s->channel < 0)
        return false;
    Channel &c = m_channels[static_cast<size_t>(s->channel)];
    const auto before = findStream(c.previous);
    if (c.stream != stream || !before || c.paused || heardIndexLocked() >= c.previousUntil)
        return false;
    // The stream before it is mixed to its end and still heard: it keeps the channel until then.
    c.stream = before->id;
    c.previous = 0;
    c.draining = true;
    c.fraction = 0;
    before->channel = s->channel;
    s->channel = -1;
    m_silentFrom = m_silentFrom >= 0 ? std::min(m_silentFrom, c.previousUntil) : c.previousUntil;
    m_silenceToWrite = true;
    m_mixWake.notify_all();
    return true;
}

void TAudioEngine::awaitSilence(int channel)
{
    const auto deadline = Clock::now() + kSilenceWait;
    std::unique_lock lock(m_mutex);
    const Channel *c = findChannel(channel);
    if (!c || c->paused || c->volume > 0 || !m_sink || !m_running)
        return;
    const uint64_t serial = c->serial;
    const uint64_t generation = m_generation;
    // The output's word on what it played is a few ms rough.
    const int64_t margin = m_rate / 100;
    while (Clock::now() < deadline) {
        c = findChannel(channel);
        if (!c || c->serial != serial || c->paused || c->volume > 0 || m_generation != generation || !m_running)
            return;
        if (m_gainsTaken != m_gainChanges) {
            // The last step is not in the output yet.
            m_heardWake.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
            continue;
        }
        const int64_t loud = c->loudUntil;
        if (loud <= 0)
            return;
        // Asked of the output itself: on a busy machine its last word may be old, and a cut on
        // a guess may come while the fade is still heard.
        const int64_t written = m_writtenFrames;
        lock.unlock();
        const std::optional<int64_t> unplayed = m_sink->unplayedNow();
        lock.lock();
        if (!unplayed)
            continue;
        const int64_t heard = written - *unplayed;
        if (heard >= loud + margin)
            return;
        const auto rest = std::chrono::microseconds((loud + margin - heard) * 1000000 / m_rate);
        m_heardWake.wait_until(lock, std::min(deadline, Clock::now() + std::max<Clock::duration>(
                                                                           rest, std::chrono::milliseconds(2))));
    }
}

std::vector<int> TAudioEngine::openStreamsLocked() const
{
    std::vector<int> open;
    open.reserve(m_streams.size());
    for (const auto &entry : m_streams)
        open.push_back(entry.first);
    return open;
}

int TAudioEngine::channelOfLocked(int stream) const
{
    const auto s = findStream(stream);
    return s ? s->channel : -1;
}

void TAudioEngine::closeLocked(int stream)
{
    stopChannelsOf(stream);
    for (auto it = m_dsps.begin(); it != m_dsps.end();) {
        if (it->second->stream == stream) {
            it->second->active = false;
            it = m_dsps.erase(it);
        } else {
            ++it;
        }
    }
    m_streams.erase(stream);
    for (auto &entry : m_streams)
        if (entry.second->follower == stream)
            entry.second->follower = 0;
    for (Channel &c : m_channels)
        if (c.previous == stream)
            c.previous = 0;
    trace("close", stream);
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
    return s ? frameAtLocked(*s, heardIndexLocked()) * 1000 / m_rate : 0;
}

int64_t TAudioEngine::position(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return 0;
    // Where the output plays it, not where the mixing is.
    const int64_t heard = frameAtLocked(*s, heardIndexLocked());
    // A container's stated duration is an estimate for some formats: the end is the end.
    if (s->decodeEnded && s->ringFrames() == 0 && s->playedFrame > 0 && heard >= s->playedFrame)
        return s->sizeBytes;
    return unitsFromMs(heard * 1000 / m_rate, s->sizeBytes, s->durationMs);
}

bool TAudioEngine::setPosition(int stream, int64_t units)
{
    std::shared_ptr<Stream> s;
    std::shared_ptr<Stream> follower;
    {
        std::lock_guard lock(m_mutex);
        s = findStream(stream);
        if (!s)
            return false;
        // Its follower took over the channel but is not heard yet: the stream plays on from
        // where it is sent, and the follower waits again.
        for (int index = 0; index < kChannelCount && !follower; ++index) {
            Channel &c = m_channels[index];
            if (c.previous != stream || heardIndexLocked() >= c.previousUntil)
                continue;
            flushLocked();
            follower = giveBackLocked(index);
        }
    }
    if (follower)
        seekTo(follower, 0);
    const int64_t ms = msFromUnits(units, s->sizeBytes, s->durationMs);
    trace("seek", stream);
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

bool TAudioEngine::setFollower(int stream, int follower)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    const auto f = follower != 0 ? findStream(follower) : nullptr;
    if (follower != 0 && (!f || f == s || f->channel >= 0))
        return false;
    if (f && s->channel >= 0 && m_channels[s->channel].draining) {
        // Mixed to its end already and still heard: the follower goes on after its last frame,
        // in place of the silence a follower dropped before it left there.
        handOverLocked(*s, *f, m_silentFrom >= 0 ? m_silentFrom : m_writtenFrames);
        m_mixWake.notify_all();
        m_decodeWake.notify_all();
        return true;
    }
    s->follower = follower;
    return true;
}

void TAudioEngine::handOverLocked(Stream &from, Stream &to, int64_t heardFrom)
{
    Channel &c = m_channels[static_cast<size_t>(from.channel)];
    c.draining = false;
    c.previous = from.id;
    c.previousUntil = heardFrom;
    c.stream = to.id;
    c.frequency = 0;
    c.fraction = 0;
    to.channel = from.channel;
    to.anchors.clear();
    from.channel = -1;
}

std::shared_ptr<TAudioEngine::Stream> TAudioEngine::giveBackLocked(int channel)
{
    Channel &c = m_channels[static_cast<size_t>(channel)];
    const auto before = findStream(std::exchange(c.previous, 0));
    const auto follower = findStream(c.stream);
    if (!before || !follower)
        return nullptr;
    follower->channel = -1;
    before->follower = follower->id;
    before->channel = channel;
    c.stream = before->id;
    c.mixedVolume = -1;
    return follower;
}

int TAudioEngine::channelOf(int stream) const
{
    std::lock_guard lock(m_mutex);
    return channelOfLocked(stream);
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
    const int value = std::clamp(volume, 0, 255);
    if (c->volume != value) {
        c->volume = value;
        ++m_gainChanges;
        m_mixWake.notify_all();
        trace("volume", value);
    }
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
    const int value = pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255);
    if (c->pan != value) {
        c->pan = value;
        ++m_gainChanges;
        m_mixWake.notify_all();
    }
    return true;
}

bool TAudioEngine::setPaused(int channel, bool paused)
{
    if (paused)
        awaitSilence(channel);
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> rewound;
    {
        std::lock_guard lock(m_mutex);
        Channel *c = findChannel(channel);
        if (!c)
            return false;
        const bool pausing = paused && !c->paused;
        if (c->paused != paused)
            trace(paused ? "pause" : "resume", channel);
        m_mixWake.notify_all();
        if (!pausing) {
            c->paused = paused;
            return true;
        }
        // Faded out, the channel was silent in the output from loudUntil on: the resume goes on
        // from there, so nothing is lost in the silence before the cut.
        std::map<int, int64_t> silentAt;
        if (c->volume == 0 && c->loudUntil > 0)
            for (const int id : {c->stream, c->previous})
                if (const auto s = findStream(id))
                    silentAt[id] = frameAtLocked(*s, c->loudUntil);
        // The output falls silent at once; what it dropped is heard again on resume, from its
        // volume then rather than from the one heard before the pause.
        const int64_t cut = flushLocked();
        c->paused = true;
        c->mixedVolume = -1;
        // A follower that took over but was not heard yet gives the channel back.
        if (c->previous != 0 && cut < c->previousUntil)
            if (const auto follower = giveBackLocked(channel))
                rewound.emplace_back(follower, 0);
        c->previous = 0;
        if (const auto s = findStream(c->stream)) {
            const auto silent = silentAt.find(s->id);
            const int64_t from = silent != silentAt.end() ? std::min(silent->second, s->heardAtCut) : s->heardAtCut;
            if (from != s->playedFrame)
                rewound.emplace_back(s, from);
        }
    }
    for (const auto &[stream, frame] : rewound)
        seekTo(stream, frame);
    return true;
}

bool TAudioEngine::riseFromSilence(int channel)
{
    std::lock_guard lock(m_mutex);
    Channel *c = findChannel(channel);
    if (!c)
        return false;
    c->mixedVolume = 0;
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
