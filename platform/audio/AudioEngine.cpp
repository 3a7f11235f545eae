/*
 * Plays audio streams through a device output, or through a null sink when there is none, with
 * three threads around one shared state. The decoding thread opens queued files and keeps PCM
 * ready in the streams, the mixing thread takes blocks from them and writes to the sink, and a
 * third calls the end callbacks once an end has been heard. m_mutex guards the state, and
 * decoding, mixing a block and end callbacks run without it. A stream's decode mutex, the callback
 * mutex and the DSP mutex are taken before m_mutex. setOutput chooses the output for the next
 * init, and close joins the threads before it clears the state.
 */
#include "AudioEngine.h"

#include "AudioDecoder.h"
#include "AudioEngineState.h"
#include "AudioMixer.h"
#include "AudioStream.h"
#include "AudioTrace.h"
#include "MixingPriority.h"
#include "OutputRecord.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// The most frames of one block. A change is heard from the start of a block, so a block is short.
constexpr int kMixFrames = 512;
constexpr int kLeastWrite = 256;    // the mixing waits for room for at least this many
// At 44100 Hz this is about 93 ms of audio. decodeLoop chooses a stream anew after each step, so
// filling one stream holds up a queued file by one step at most.
constexpr int kDecodeFrames = 4096; // one decoding step
// What a stream that plays (or is queued after one that does) keeps decoded ahead of the mixing.
constexpr int kAheadMs = 3000;
// An output that says when it wants frames is looked at anyway after this long without a word.
constexpr auto kRoomPatience = std::chrono::milliseconds(100);
// Who took over from whom, as heard, is kept for this many ends.
constexpr size_t kSuccessionsKept = 64;

// Guards the three globals below. It is separate from the engine's own lock, so the output's
// status callback can journal without waiting for the engine.
std::mutex gDeviceOutputMutex;
std::shared_ptr<IAudioDeviceOutput> gDeviceOutput;
TAudioEngine::JournalHook gJournal;
TAudioEngine::OutputStatusHook gOutputStatus;

void journal(const QString &text, bool warning)
{
    // The hook is called with this lock held, so it must not set a hook or a device output, or
    // journal a line itself: the mutex is not recursive.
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
    // The hook is copied under the lock and called after it is released, so it may use the setters
    // that take the same lock.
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
    // A rate of 0 counts as 1, so there is no division by zero. For example, 256 frames at 44100
    // Hz give 5804 microseconds, rounded down.
    return std::chrono::microseconds(frames * 1000000 / std::max(rate, 1));
}
} // namespace

TAudioEngine::TAudioEngine() : m_state(std::make_unique<TEngineState>())
{
    // The channels are made once at their full number, which is what lets findChannel index them
    // after checking the number against kChannelCount alone.
    m_state->channels.resize(kChannelCount);
}

TAudioEngine::~TAudioEngine()
{
    close();
}

TAudioEngine &TAudioEngine::instance()
{
    // Built on the first call, which the language makes safe between threads, and destroyed at
    // program exit, where the destructor joins threads that still run.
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

// A position is stated in bytes of the file, in proportion to time: 30000 ms of a 180000 ms file
// of 4500000 bytes is unit 750000. The result stops at the file size, and an unknown length or
// size gives 0.
int64_t TAudioEngine::unitsFromMs(int64_t ms, int64_t sizeBytes, int64_t durationMs)
{
    if (durationMs <= 0 || sizeBytes <= 0 || ms <= 0)
        return 0;
    // The product is formed in 128 bits, since milliseconds times bytes may not fit in 64.
    const auto units = static_cast<__int128>(ms) * sizeBytes / durationMs;
    return static_cast<int64_t>(std::min<__int128>(units, sizeBytes));
}

// The inverse of unitsFromMs. Both round down, so a round trip may lose a little: with 1000 bytes
// for 3000 ms, 1001 ms becomes unit 333, and that comes back as 999 ms.
int64_t TAudioEngine::msFromUnits(int64_t units, int64_t sizeBytes, int64_t durationMs)
{
    if (durationMs <= 0 || sizeBytes <= 0 || units <= 0)
        return 0;
    const auto ms = static_cast<__int128>(std::min(units, sizeBytes)) * durationMs / sizeBytes;
    return static_cast<int64_t>(ms);
}

// Only notes the choice, which init acts on. False means that no device answers now, not that init
// will fail: without any device output init takes the null sink, and with a silent sound server it
// still tries the device.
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

// Returns an empty string on success. A device that cannot be created or started is no error, as
// the null sink takes its place; only a failure of that sink is returned. Whatever ran before is
// closed first, so init can be called again to change the rate or the output.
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
    // From the output's own thread, without the engine's lock (which that thread may wait for):
    // a wake missed meanwhile is made up by the mixing's own look (kRoomPatience).
    sink->setRoomCallback([this] {
        ++m_roomSaid;
        m_mixWake.notify_all();
    });
    // Held until init returns, so the new threads wait at their first lock until everything is set
    // up. mixLoop reads m_sink before it locks, which is why the sink is put in place before the
    // threads start.
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
    *m_state = TEngineState();
    // The state was assigned in place rather than replaced, as the mixer is built on a reference
    // to this same object.
    m_state->rate = m_rate;
    m_state->channels.resize(kChannelCount);
    m_record = std::make_unique<TOutputRecord>(*m_sink);
    m_mixer = std::make_unique<TAudioMixer>(*m_state);
    // Has to be true before the threads start, because each loop leaves as soon as it finds it
    // false.
    m_running = true;
    m_endsToTell.clear();
    m_successions.clear();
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

// Does nothing when the engine is not running, so init and the destructor can call it at any time.
// It must not be called from an end callback: that runs on m_teller, which would then have to join
// itself.
void TAudioEngine::close()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        // Cleared under the lock, so a thread cannot test it and go to sleep between the change
        // and the wakes below. The lock is then released, since the threads need it to reach their
        // exits.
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
    // The same order as elsewhere: the callback and DSP mutexes before m_mutex. Taking them in
    // another order here could deadlock with a call such as setEndCallback or setDspActive.
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard dsps(m_dspMutex);
    std::lock_guard lock(m_mutex);
    *m_state = TEngineState();
    m_state->channels.resize(kChannelCount);
    // The mixer and the record go before the sink, because the record was built on a reference to
    // it.
    m_mixer.reset();
    m_record.reset();
    m_sink->setRoomCallback({});
    m_sink.reset();
    m_realTime = false;
}

std::shared_ptr<TAudioStream> TAudioEngine::findStream(int stream) const
{
    // The caller holds m_mutex. The shared pointer keeps the stream alive after the lock is
    // released, even if the stream is taken out of the state meanwhile.
    return m_state->find(stream);
}

TAudioChannel *TAudioEngine::findChannel(int channel)
{
    // A channel without a stream counts as not found, just like a number out of range: stream 0
    // marks a free channel.
    return channel >= 0 && channel < kChannelCount && m_state->channels[channel].stream != 0
               ? &m_state->channels[channel]
               : nullptr;
}

const TAudioChannel *TAudioEngine::findChannel(int channel) const
{
    return const_cast<TAudioEngine *>(this)->findChannel(channel);
}

void TAudioEngine::wakeMixing()
{
    // Called with m_mutex held. The mixing thread's sleep compares this count with the one it saw
    // before, so a notification without the increment would be taken for a spurious wake.
    ++m_mixWakes;
    m_mixWake.notify_all();
}

// Returns the stream's id, or 0 with the reason in error; on success error is left alone. The file
// is opened and its first samples are decoded on the caller's thread without the engine's lock, so
// the mixing goes on meanwhile.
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
    stream->fileName = fileName;
    stream->decoder = std::make_unique<TAudioDecoder>(m_rate, TAudioDecoder::TChannels::Stereo);
    const std::string failure = stream->decoder->open(QFile::encodeName(fileName).toStdString());
    if (!failure.empty())
        return fail(QString::fromStdString(failure));
    stream->sizeBytes = QFileInfo(fileName).size();
    stream->durationMs = stream->decoder->durationMs();
    if (stream->decoder->sourceRate() > 0)
        stream->sourceRate = stream->decoder->sourceRate();
    {
        // Opening the file may have taken long, so whether the engine still runs is checked again
        // before the stream is entered.
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return fail(QStringLiteral("The sound output is not initialised."));
        stream->id = m_nextStream++;
        m_state->streams.emplace(stream->id, stream);
    }
    AudioTrace::note("open", stream->id);
    // The first frames are there before the stream can start, so it is heard at once.
    fillStream(stream, m_rate * AudioTiming::kPrefillMs / 1000);
    m_decodeWake.notify_one();
    return stream->id;
}

// Decodes one step and appends it, returning false when nothing came. The decoder always gives
// stereo 16-bit samples, so a frame is 4 bytes. A read that falls short marks the end: asked for
// 4096 frames (16384 bytes) and given 6000 bytes, it appends 1500 frames and sets decodeEnded.
bool TAudioEngine::fillStream(const std::shared_ptr<TAudioStream> &stream, int maxFrames)
{
    // Held from the read to the append. The decoding and the mixing thread may both fill the same
    // stream, and their blocks have to be appended in the order they were read.
    std::lock_guard decoding(stream->decodeMutex);
    if (!stream->decoder || stream->open != TAudioStream::TOpen::Open)
        return false;
    std::vector<int16_t> block(static_cast<size_t>(maxFrames) * 2);
    const int bytes = stream->decoder->read(block.data(), maxFrames * 4);
    std::lock_guard lock(m_mutex);
    stream->append(block.data(), bytes / 4);
    stream->decodeEnded = bytes < maxFrames * 4;
    wakeMixing();
    return bytes > 0;
}

// Opens a queued stream that is still Pending, called by decodeLoop ahead of time or by mixLoop
// when it is needed at once. If both come, the second waits on the decode mutex, finds the stream
// no longer Pending and returns.
void TAudioEngine::openQueued(const std::shared_ptr<TAudioStream> &stream)
{
    std::lock_guard decoding(stream->decodeMutex);
    QString fileName;
    {
        std::lock_guard lock(m_mutex);
        if (stream->open != TAudioStream::TOpen::Pending || !m_running || !findStream(stream->id))
            return;
        // Copied under the lock, since renameFiles may change the name at any time.
        fileName = stream->fileName;
    }
    auto decoder = std::make_unique<TAudioDecoder>(m_rate, TAudioDecoder::TChannels::Stereo);
    // Only a file: a FIFO or a device would hold the decoder (and the mixing waiting for it) for
    // good. The decoder opens the very file that was checked, through its descriptor.
    std::string failure;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        failure = "not a file that can be read";
    else
        failure = decoder->open("/proc/self/fd/" + std::to_string(fd));
    // The decoder opened its own descriptor through the /proc path, so this one is no longer
    // needed, whether the opening succeeded or not.
    if (fd >= 0)
        ::close(fd);
    const int prefill = m_rate * AudioTiming::kPrefillMs / 1000;
    std::vector<int16_t> block;
    int bytes = 0;
    if (failure.empty()) {
        block.resize(static_cast<size_t>(prefill) * 2);
        bytes = decoder->read(block.data(), prefill * 4);
    }
    // All that was prepared is entered in one step under the lock. A stream that was removed from
    // the state meanwhile is left alone, and the new decoder is dropped with this call.
    std::lock_guard lock(m_mutex);
    if (!findStream(stream->id) || stream->open != TAudioStream::TOpen::Pending)
        return;
    if (!failure.empty()) {
        // What follows the file that does not open is asked for again by whoever plays on.
        stream->open = TAudioStream::TOpen::Failed;
        AudioTrace::note("queue-failed", stream->id);
        // The ids are gathered first, so the map is not being walked while dropQueueLocked works
        // on the state.
        std::vector<int> before;
        for (const auto &[id, s] : m_state->streams)
            if (s->follower == stream->id)
                before.push_back(id);
        for (const int id : before)
            dropQueueLocked(id);
        wakeMixing();
        return;
    }
    // Taken from the descriptor that was checked, so the size belongs to the file that was opened
    // even if the name now leads to another.
    stream->sizeBytes = info.st_size;
    stream->durationMs = decoder->durationMs();
    if (decoder->sourceRate() > 0)
        stream->sourceRate = decoder->sourceRate();
    stream->decoder = std::move(decoder);
    stream->append(block.data(), bytes / 4);
    stream->decodeEnded = bytes < prefill * 4;
    stream->open = TAudioStream::TOpen::Open;
    AudioTrace::note("open", stream->id);
    wakeMixing();
    m_decodeWake.notify_one();
}

void TAudioEngine::decodeLoop()
{
    // Worked out once when the thread starts, so a later change of m_bufferMs counts from the next
    // init. At 44100 Hz the 3000 ms are 132300 frames; a buffer of 2000 ms would raise that to
    // 4000 ms, or 176400 frames.
    const int64_t ahead = static_cast<int64_t>(m_rate) * std::max(kAheadMs, 2 * m_bufferMs) / 1000;
    const int64_t prefill = static_cast<int64_t>(m_rate) * AudioTiming::kPrefillMs / 1000;
    for (;;) {
        std::shared_ptr<TAudioStream> next;
        {
            std::unique_lock lock(m_mutex);
            // The condition also makes the choice: it leaves the stream to work on in next. It is
            // tested before any waiting, so the thread goes from step to step without sleeping
            // while there is work.
            m_decodeWake.wait(lock, [&] {
                if (!m_running)
                    return true;
                // Streams that play or are queued after one that does come first: queued files
                // still to open, then what plays and what follows it; then streams that wait.
                std::vector<int> playing;
                // Walks from each channel's stream along its followers. The limit on the list's
                // size ends the walk even if the followers formed a ring.
                for (const TAudioChannel &c : m_state->channels)
                    for (int id = c.stream; id != 0 && playing.size() < m_state->streams.size();) {
                        playing.push_back(id);
                        const auto s = findStream(id);
                        id = s ? s->follower : 0;
                    }
                const auto plays = [&](int id) {
                    return std::find(playing.begin(), playing.end(), id) != playing.end();
                };
                for (const int id : playing)
                    if (const auto s = findStream(id); s && s->open == TAudioStream::TOpen::Pending) {
                        next = s;
                        return true;
                    }
                // The first pass looks at what plays or follows it, up to the full lead; the
                // second at the rest, up to the prefill only. So a stream that waits takes no
                // decoding time until those that are heard have enough.
                for (const bool first : {true, false})
                    for (const auto &[id, s] : m_state->streams) {
                        if (s->open == TAudioStream::TOpen::Failed || s->decodeEnded || plays(id) != first)
                            continue;
                        if (s->open == TAudioStream::TOpen::Pending ||
                            s->ahead() < (first ? ahead : prefill)) {
                            next = s;
                            return true;
                        }
                    }
                return false;
            });
            if (!m_running)
                return;
        }
        if (next->open == TAudioStream::TOpen::Pending)
            openQueued(next);
        else
            fillStream(next, kDecodeFrames);
    }
}

// Each turn notes the ends that were heard, then does one of three things: holds the output when
// nothing is left to hear, sleeps until there is room, or writes one block. Every decision is made
// anew from the state under the lock, because the lock is released while sleeping, decoding and
// mixing.
void TAudioEngine::mixLoop()
{
    QString priority;
    const bool realTime = MixingPriority::raiseCallingThread(&priority);
    journal(QStringLiteral("Audio output: the mixing runs at %1 priority").arg(priority), !realTime);
    std::vector<int16_t> silence(static_cast<size_t>(kMixFrames) * 2, 0);
    bool holding = false;
    const int64_t holdAfter = static_cast<int64_t>(m_rate) * m_sink->holdAfterMs() / 1000;
    std::unique_lock lock(m_mutex);
    m_realTime = realTime;
    // Sleeps until a command or the output wakes it, `longest` at most (none: without a limit).
    const auto sleep = [&](std::optional<std::chrono::microseconds> longest) {
        // Both counts are read while the lock is held, so a command that arrives after this point
        // differs from them and ends the wait.
        const uint64_t seen = m_mixWakes;
        const uint64_t room = m_roomSaid;
        const auto woken = [&] { return !m_running || m_mixWakes != seen || m_roomSaid != room; };
        if (longest)
            m_mixWake.wait_for(lock, *longest, woken);
        else
            m_mixWake.wait(lock, woken);
        lock.unlock();
        // The sink's upkeep is done after every sleep, without the engine's lock, so commands do
        // not wait for it.
        m_sink->maintain();
        lock.lock();
    };
    const auto maintenance = [&]() -> std::optional<std::chrono::microseconds> {
        // A negative number means that no upkeep is due, which lets the sleep go on without a
        // limit.
        const int ms = m_sink->maintainWithinMs();
        return ms < 0 ? std::nullopt : std::optional(std::chrono::microseconds(int64_t(ms) * 1000));
    };
    while (m_running) {
        // Done before draining is looked at below, because this is what frees the channels whose
        // stream has been heard to its end.
        endsHeardLocked();
        m_record->forgetHeard(*m_state);
        const int64_t written = m_sink->written();
        if (m_record->coverUntil() != 0 && m_record->coverUntil() <= written)
            m_record->covered();
        const bool covering = m_record->coverUntil() != 0;
        const bool mixing = m_mixer->anything();
        const bool draining = std::any_of(m_state->channels.begin(), m_state->channels.end(),
                                          [](const TAudioChannel &c) { return c.draining; });
        // The extra wait of holdAfter applies only once there is a sound to count from. With a
        // rate of 44100 and a holdAfterMs of 1000, the output holds 44100 frames after soundUntil;
        // with soundUntil at 0 it may hold at once.
        const int64_t soundUntil = m_record->soundUntil();
        if (!mixing && !covering && !draining &&
            m_record->heard() >= soundUntil + (soundUntil > 0 ? holdAfter : 0)) {
            // All that was to be heard is heard: the output holds, and nothing wakes until a
            // command comes (or the output has something to say).
            if (!holding) {
                // Keeps hold to one call for each idle spell. The lock was released for that call
                // and a command may have come, so the state is looked at again before sleeping.
                holding = true;
                lock.unlock();
                m_sink->hold();
                lock.lock();
                continue;
            }
            sleep(maintenance());
            continue;
        }
        holding = false;
        // While covering, the room is the distance to coverUntil, whatever the sink says is
        // writable, and a single frame is enough to go on. With coverUntil at 10000 and 9800
        // written, 200 frames are mixed at once; 200 writable frames without covering would be
        // waited on until there are 256.
        const int64_t room = covering ? m_record->coverUntil() - written : m_sink->writable();
        if (room < (covering ? 1 : kLeastWrite)) {
            // An output that does not report room is looked at again when the missing frames
            // should have played: with 56 frames of room, 200 are missing, which is 4535
            // microseconds at 44100 Hz, plus one millisecond.
            const auto forRoom =
                m_sink->reportsRoom()
                    ? std::chrono::duration_cast<std::chrono::microseconds>(kRoomPatience)
                    : framesToTime(kLeastWrite - room, m_rate) + std::chrono::milliseconds(1);
            const auto within = maintenance();
            sleep(within ? std::min(*within, forRoom) : forRoom);
            continue;
        }
        const int frames = static_cast<int>(std::min<int64_t>(room, kMixFrames));
        m_record->mark(*m_state);
        if (!mixing) {
            // What was mixed is heard out over silence, so the output never runs dry under it.
            m_record->took(frames);
            m_sink->write(silence.data(), frames);
            continue;
        }
        TAudioMixer::TNeed need;
        // Noted before the block is taken and compared after it is mixed, to tell whether the
        // record was changed while the lock was released.
        const uint64_t serial = m_record->serial();
        const int taken = m_mixer->take(frames, m_record->taken(), need);
        if (taken == 0) {
            if (need.open || need.decode) {
                // What has to follow at once is opened or decoded here rather than left with a gap:
                // on a busy machine the decoding thread may wait long for a processor, this one not.
                AudioTrace::note(need.open ? "open-now" : "short", (need.open ? need.open : need.decode)->id);
                // Both calls take the stream's decode mutex and then m_mutex, so they cannot be
                // made with m_mutex held.
                lock.unlock();
                if (need.open)
                    openQueued(need.open);
                else
                    fillStream(need.decode, kDecodeFrames);
                m_decodeWake.notify_all();
                lock.lock();
            }
            continue;
        }
        m_record->took(taken);
        m_decodeWake.notify_one();
        // The mixing takes the DSP mutex, which setDspActive and freeDsp take before m_mutex.
        // Mixing with m_mutex held would turn that order round and could deadlock.
        lock.unlock();
        bool sounds = false;
        const int16_t *block = m_mixer->mix(m_dspMutex, &sounds);
        lock.lock();
        // Taken back meanwhile: it is mixed again from where the output stands.
        if (m_record->serial() != serial)
            continue;
        // Written under the same lock as the check above, so nothing can take the block back
        // between the two.
        m_sink->write(block, taken);
        if (sounds)
            m_record->sounded();
    }
}

// Called with m_mutex held. An end counts when the output has been heard up to endAt, not when the
// last block was mixed; a negative endAt means that no end is set. It notes the successor, queues
// the end for the telling thread, then frees channels and streams that are finished with.
void TAudioEngine::endsHeardLocked()
{
    const int64_t now = m_record->heard();
    bool told = false;
    for (const auto &[id, s] : m_state->streams) {
        if (s->endAt < 0 || s->heardToEnd || s->endAt > now)
            continue;
        // Set here so that the next turns pass this stream over and its end is queued once.
        s->heardToEnd = true;
        if (s->successor != 0) {
            const auto follower = findStream(s->successor);
            m_successions[id] = {s->successor, follower ? follower->fileName : QString()};
            while (m_successions.size() > kSuccessionsKept)
                m_successions.erase(m_successions.begin());
        }
        // The list shares ownership, so the stream is still there for the telling thread even if
        // it is released a few lines below.
        m_endsToTell.push_back(s);
        told = true;
    }
    // A channel that drained a stream heard to its end is free.
    for (TAudioChannel &c : m_state->channels) {
        if (!c.draining)
            continue;
        const auto s = findStream(c.stream);
        if (!s || s->heardToEnd)
            c = TAudioChannel();
    }
    // What the engine opened for a queue and nobody hears any more goes.
    std::vector<std::shared_ptr<TAudioStream>> done;
    // Collected first and released afterwards, so the map is not changed while it is walked. A
    // stream that is still on a channel stays until that channel lets go of it.
    for (const auto &[id, s] : m_state->streams)
        if (s->engineOwned && s->heardToEnd && m_state->channelOf(id) < 0)
            done.push_back(s);
    for (const auto &s : done)
        releaseLocked(s);
    if (told)
        m_tellWake.notify_all();
}

// Tells the ends on a thread of its own, so a slow callback does not hold up the mixing. Ends
// still waiting when the engine closes are not told.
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
        // Cleared before locking again: this may drop the last reference to a stream and so close
        // its decoder, which the other threads need not wait for. It also leaves an empty list for
        // the next swap.
        ended.clear();
        lock.lock();
    }
}

void TAudioEngine::tellEnd(const std::shared_ptr<TAudioStream> &stream)
{
    // Held until the callback has returned. setEndCallback takes the same mutex, so once it
    // returns to another thread, the callback it replaced is not running and will not be called
    // for that stream again.
    std::lock_guard callbacks(m_callbackMutex);
    EndCallback callback = nullptr;
    void *userData = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Played again since: no end to tell. (A caller's close detaches the callback.)
        if (!stream->heardToEnd)
            return;
        callback = stream->endCallback;
        userData = stream->endUserData;
    }
    // m_mutex is released by now, so the callback can ask the engine for positions or lengths.
    if (callback)
        callback(stream->id, userData);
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
    if (!s || !m_record)
        return 0;
    // Counts what has been heard, not what was decoded or mixed ahead. Frame 66150 at a rate of
    // 44100 gives 1500 ms.
    return s->frameAt(m_record->heard()) * 1000 / m_rate;
}

// The position in bytes of the file, in proportion to the time heard. Once a finished stream is
// heard up to its last frame the answer is the whole size: with 200000 ms stated but only 195000
// ms of audio, the proportion alone would stop at 97.5 percent.
int64_t TAudioEngine::position(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s || !m_record)
        return 0;
    const int64_t heard = s->frameAt(m_record->heard());
    // A container's stated duration is an estimate for some formats: the end is the end.
    if (s->finished() && s->next() > 0 && heard >= s->next())
        return s->sizeBytes;
    return unitsFromMs(heard * 1000 / m_rate, s->sizeBytes, s->durationMs);
}

int TAudioEngine::streamChannels(int stream) const
{
    std::lock_guard lock(m_mutex);
    // Every stream is decoded to stereo, whatever its file holds, so 2 also says that the stream
    // exists.
    return findStream(stream) ? 2 : 0;
}

bool TAudioEngine::setEndCallback(int stream, EndCallback callback, void *userData)
{
    // Waits for an end callback that is being told on another thread, so the old userData can be
    // let go of once this returns.
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    s->endCallback = callback;
    s->endUserData = userData;
    // What the engine queued after it tells its ends the same way.
    for (auto f = findStream(s->follower); f && f->engineOwned; f = findStream(f->follower)) {
        f->endCallback = callback;
        f->endUserData = userData;
    }
    return true;
}

int TAudioEngine::heardSuccessor(int stream, QString *fileName) const
{
    std::lock_guard lock(m_mutex);
    return heardSuccessorLocked(stream, fileName);
}

// Called with m_mutex held; returns 0 when no successor has been heard. The noted successions come
// first, since they still answer after the stream itself has been released. fileName is written
// only when there is a successor.
int TAudioEngine::heardSuccessorLocked(int stream, QString *fileName) const
{
    if (const auto it = m_successions.find(stream); it != m_successions.end()) {
        if (fileName)
            *fileName = it->second.second;
        return it->second.first;
    }
    // Heard just now, and not noted yet.
    const auto s = findStream(stream);
    if (!m_record || !s || s->successor == 0 || s->endAt < 0 || s->endAt > m_record->heard())
        return 0;
    if (fileName) {
        const auto follower = findStream(s->successor);
        *fileName = follower ? follower->fileName : QString();
    }
    return s->successor;
}

// Follows the successions to the latest stream heard: if 3 was followed by 5 and 5 by 8, asking
// for 3 gives 8. Without a successor it returns the stream itself and leaves fileName as it was.
// The limit on the steps ends the walk even if the entries led in a circle.
int TAudioEngine::heardAfter(int stream, QString *fileName) const
{
    std::lock_guard lock(m_mutex);
    int id = stream;
    for (size_t step = 0; step <= kSuccessionsKept; ++step) {
        const int next = heardSuccessorLocked(id, fileName);
        if (next == 0)
            break;
        id = next;
    }
    return id;
}

// An empty answer from renamed leaves a name as it is. It is called with the engine's lock held,
// so the mixing cannot take its next block until it is done. Streams still Pending are then opened
// under their new name.
void TAudioEngine::renameFiles(const std::function<QString(const QString &)> &renamed)
{
    std::lock_guard lock(m_mutex);
    for (const auto &entry : m_state->streams)
        if (const QString moved = renamed(entry.second->fileName); !moved.isEmpty())
            entry.second->fileName = moved;
    for (auto &entry : m_successions)
        if (const QString moved = renamed(entry.second.second); !moved.isEmpty())
            entry.second.second = moved;
}

// Takes a stream over from the engine, so endsHeardLocked no longer releases it after its end and
// the caller has to close it. False means that it is already gone.
bool TAudioEngine::adopt(int stream)
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    if (!s)
        return false;
    s->engineOwned = false;
    return true;
}

int TAudioEngine::channelOf(int stream) const
{
    std::lock_guard lock(m_mutex);
    // Stream 0 is sorted out here because free channels carry that number.
    return stream != 0 ? m_state->channelOf(stream) : -1;
}

bool TAudioEngine::heardToEnd(int stream) const
{
    std::lock_guard lock(m_mutex);
    const auto s = findStream(stream);
    return s && s->heardToEnd;
}

// Returns the unit's id, or 0 without a callback or for an unknown stream. The id is what
// setDspActive and freeDsp expect.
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
    // Units are held by shared pointers, so one may outlive its entry in the map; whoever still
    // holds it finds it switched off.
    it->second->active = false;
    m_state->dsps.erase(it);
    return true;
}

namespace {
int32_t attachEngineDsp(const MuvoltaDspStream *stream, MuvoltaDspCallback callback, int32_t priority,
                        void *userData)
{
    // The owner was set by fillDspStream to the engine itself, so the cast gives back the type
    // that was stored.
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

// Gives a DSP user a table of plain functions that lead back to this engine, so it must not be
// used after the engine is gone. For an unknown stream it returns false and leaves out untouched.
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
