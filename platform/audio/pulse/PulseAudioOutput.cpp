#include "PulseAudioOutput.h"

#include "platform/audio/AudioEngine.h"

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kListTimeout = std::chrono::seconds(3);
// While the server is gone a new connection is tried this often; the attempt to a server that
// is not there fails at once.
constexpr auto kRetryInterval = std::chrono::seconds(1);
// How often the server asks for frames, and how far ahead of the speaker it mixes them itself:
// what a flush cannot take back, and the least a volume step waits to be heard.
constexpr pa_usec_t kRequestUsec = 20 * PA_USEC_PER_MSEC;
// How far ahead of real time the frames go while nothing hears them.
constexpr int kUnheardBufferMs = 100;
// How old the server's word on what it holds may be.
constexpr pa_usec_t kTimingFreshUsec = 30 * PA_USEC_PER_MSEC;
// What is never written again: the server may be mixing it into the device already.
constexpr pa_usec_t kRewriteGuardUsec = 30 * PA_USEC_PER_MSEC;
// How long a question on what the server holds waits for its answer.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(100);

QByteArray clientName()
{
    const QString name = QCoreApplication::applicationName();
    return (name.isEmpty() ? QStringLiteral("zelvar2") : name).toUtf8();
}

pa_proplist *clientProperties()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName().constData());
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    return properties;
}

bool contextEnded(pa_context_state_t state)
{
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool streamEnded(pa_stream_state_t state)
{
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

struct SinkEntry {
    std::string name;
    QString description;
};

// The server's outputs, its default first; none when no server answers in time. A main loop of
// its own, run here, so a question never waits on another thread.
std::vector<SinkEntry> listSinks()
{
    struct Answers {
        std::vector<SinkEntry> sinks;
        std::string defaultName;
    } answers;
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_proplist *properties = clientProperties();
    pa_context *context =
        pa_context_new_with_proplist(pa_mainloop_get_api(loop), clientName().constData(), properties);
    pa_proplist_free(properties);
    const auto deadline = Clock::now() + kListTimeout;
    // One turn of the loop, waiting at most 50 ms; false when the loop failed or time is up.
    const auto turn = [&] {
        return Clock::now() < deadline && pa_mainloop_prepare(loop, 50000) >= 0 &&
               pa_mainloop_poll(loop) >= 0 && pa_mainloop_dispatch(loop) >= 0;
    };
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (pa_context_get_state(context) != PA_CONTEXT_READY &&
               !contextEnded(pa_context_get_state(context)) && turn()) {
        }
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            pa_operation *server = pa_context_get_server_info(
                context,
                [](pa_context *, const pa_server_info *info, void *data) {
                    if (info && info->default_sink_name)
                        static_cast<Answers *>(data)->defaultName = info->default_sink_name;
                },
                &answers);
            pa_operation *sinks = pa_context_get_sink_info_list(
                context,
                [](pa_context *, const pa_sink_info *info, int last, void *data) {
                    if (last == 0 && info)
                        static_cast<Answers *>(data)->sinks.push_back(
                            {info->name ? info->name : "",
                             QString::fromUtf8(info->description ? info->description : info->name)});
                },
                &answers);
            const auto running = [](pa_operation *op) {
                return op && pa_operation_get_state(op) == PA_OPERATION_RUNNING;
            };
            while ((running(server) || running(sinks)) && turn()) {
            }
            // Unfinished answers are no answers: a half list would number the outputs wrongly.
            if (!server || !sinks || running(server) || running(sinks))
                answers.sinks.clear();
            for (pa_operation *op : {server, sinks})
                if (op)
                    pa_operation_unref(op);
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    const auto preferred =
        std::find_if(answers.sinks.begin(), answers.sinks.end(),
                     [&](const SinkEntry &sink) { return sink.name == answers.defaultName; });
    if (preferred != answers.sinks.end())
        std::rotate(answers.sinks.begin(), preferred, preferred + 1);
    return answers.sinks;
}

// What one connection to the server is made of; all null when there is none.
struct Connection {
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
};

// One playback stream on the server for the life of the engine. The engine's mixing thread
// writes; a flush, a stop or an idle comes from other threads. Lock order: m_connection, then
// the main loop's own lock, then m_wakeMutex (the only one the loop's callbacks take).
class PulseSink final : public IAudioSink {
public:
    // An empty device name plays where the server sends new streams (the desktop's default).
    explicit PulseSink(std::string device) : m_device(std::move(device)), m_unheard(true) {}
    ~PulseSink() override { stop(); }

    QString start(int rate, int channels, int bufferMs) override
    {
        m_spec.format = PA_SAMPLE_S16LE;
        m_spec.rate = static_cast<uint32_t>(rate);
        m_spec.channels = static_cast<uint8_t>(channels);
        if (!pa_sample_spec_valid(&m_spec))
            return QStringLiteral("The sound server does not take %1 channels at %2 Hz.")
                .arg(channels)
                .arg(rate);
        m_frameBytes = pa_frame_size(&m_spec);
        m_bufferMs = std::max(bufferMs, 10);
        m_stopped = false;
        // Unheard, the player's clock runs with the frames it takes: little ahead of real time.
        const QString error = m_unheard.start(rate, channels, std::min(m_bufferMs, kUnheardBufferMs));
        if (!error.isEmpty())
            return error;
        Connection fresh;
        const QString refused = open(fresh, kConnectTimeout);
        std::lock_guard connection(m_connection);
        m_server = fresh;
        ++m_serverSerial;
        m_written = 0;
        if (!refused.isEmpty()) {
            // Not there yet: played unheard, and the server is asked for again as when it is lost.
            m_lost = true;
            m_retryAt = Clock::now();
        }
        return {};
    }

    bool heard() const override { return !m_lost; }

    void write(const int16_t *samples, int frames, uint64_t generation) override
    {
        const char *data = reinterpret_cast<const char *>(samples);
        size_t left = static_cast<size_t>(frames) * m_frameBytes;
        while (left > 0 && !m_stopped) {
            uint64_t seen = 0;
            bool unheard = false;
            bool retry = false;
            QString lostReason;
            {
                std::lock_guard connection(m_connection);
                if (generation != m_generation)
                    return;
                if (!m_lost && (m_broken || !m_server.loop)) {
                    m_lost = true;
                    lostReason = brokenReason();
                    close(m_server);
                    m_retryAt = Clock::now() + kRetryInterval;
                }
                unheard = m_lost;
                retry = m_lost && Clock::now() >= m_retryAt;
                if (!unheard) {
                    pa_threaded_mainloop_lock(m_server.loop);
                    seen = wakeCount();
                    const size_t room = pa_stream_writable_size(m_server.stream);
                    if (room == static_cast<size_t>(-1)) {
                        m_broken = true;
                    } else if (const size_t take = std::min(room, left) / m_frameBytes * m_frameBytes;
                               take > 0) {
                        // The first frames go where the last write ended for the player: back
                        // after a rewind, on past what a rewrite left in place.
                        const int64_t seek = std::exchange(m_seekFrames, 0) * static_cast<int64_t>(m_frameBytes);
                        if (pa_stream_write(m_server.stream, data, take, nullptr, seek, PA_SEEK_RELATIVE) < 0) {
                            m_broken = true;
                        } else {
                            data += take;
                            left -= take;
                            if (m_written == 0)
                                m_firstWrite = Clock::now();
                            m_written += static_cast<int64_t>(take / m_frameBytes);
                        }
                    }
                    pa_threaded_mainloop_unlock(m_server.loop);
                }
            }
            if (!lostReason.isEmpty())
                reportStatus(false, lostReason);
            if (retry && reconnect()) {
                reportStatus(true, QString());
                continue;
            }
            if (unheard) {
                // Time goes on as if heard, so the player's clock and its track ends do too.
                m_unheard.write(reinterpret_cast<const int16_t *>(data),
                                static_cast<int>(left / m_frameBytes), generation);
                return;
            }
            if (left > 0 && !m_broken)
                waitForWake(seen);
        }
    }

    int64_t flush(uint64_t generation) override
    {
        int64_t dropped = 0;
        {
            std::lock_guard connection(m_connection);
            m_generation = generation;
            if (!m_lost && m_server.loop && !m_broken) {
                pa_threaded_mainloop_lock(m_server.loop);
                if (pa_stream_get_state(m_server.stream) == PA_STREAM_READY) {
                    // What the server holds and has not mixed into the device yet: the frames the
                    // flush takes back (what it mixed already plays).
                    dropped = queuedFrames();
                    if (pa_operation *op = pa_stream_flush(m_server.stream, nullptr, nullptr))
                        pa_operation_unref(op);
                    else
                        m_broken = true;
                }
                m_written = 0;
                m_seekFrames = 0;
                pa_threaded_mainloop_unlock(m_server.loop);
            }
            m_unheard.flush(generation);
        }
        wake();
        return dropped;
    }

    void stop() override
    {
        m_stopped = true;
        m_unheard.stop();
        wake();
        std::lock_guard connection(m_connection);
        close(m_server);
    }

    bool writableNow(int frames) override
    {
        std::lock_guard connection(m_connection);
        // Unheard, the frames are taken on the player's own clock.
        if (m_lost || !m_server.loop || m_broken)
            return true;
        pa_threaded_mainloop_lock(m_server.loop);
        const size_t room = pa_stream_writable_size(m_server.stream);
        pa_threaded_mainloop_unlock(m_server.loop);
        return room == static_cast<size_t>(-1) || room >= static_cast<size_t>(frames) * m_frameBytes;
    }

    // What the server still holds; the little it mixed into the device already counts as played.
    int64_t unplayed() override
    {
        std::lock_guard connection(m_connection);
        if (m_lost || !m_server.loop || m_broken)
            return 0;
        pa_threaded_mainloop_lock(m_server.loop);
        const int64_t queued = pa_stream_get_state(m_server.stream) == PA_STREAM_READY ? queuedFrames() : 0;
        pa_threaded_mainloop_unlock(m_server.loop);
        return queued;
    }

    std::optional<int64_t> unplayedNow() override
    {
        uint64_t serial = 0;
        {
            std::lock_guard connection(m_connection);
            if (m_lost || !m_server.loop || m_broken)
                return 0;
            pa_threaded_mainloop_lock(m_server.loop);
            pa_operation *asked = nullptr;
            if (pa_stream_get_state(m_server.stream) == PA_STREAM_READY) {
                m_timingAnswered = false;
                asked = pa_stream_update_timing_info(
                    m_server.stream,
                    [](pa_stream *, int, void *self) {
                        auto *sink = static_cast<PulseSink *>(self);
                        sink->m_timingAnswered = true;
                        sink->m_timingAsked = false;
                        sink->noteAnswer();
                        sink->wake();
                    },
                    this);
                if (asked) {
                    m_timingAsked = true;
                    m_askedAt = Clock::now();
                    // The answer is told to the callback; the operation itself is not waited on.
                    pa_operation_unref(asked);
                }
            }
            pa_threaded_mainloop_unlock(m_server.loop);
            if (!asked)
                return 0;
            serial = m_serverSerial;
        }
        // Waited for without the output's lock, so the mixing writes on meanwhile. A server too
        // busy to answer soon gives no answer.
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait_for(lock, kAnswerTimeout, [&] { return m_timingAnswered || m_stopped || m_broken; });
        }
        std::lock_guard connection(m_connection);
        if (!m_timingAnswered || serial != m_serverSerial || m_lost || !m_server.loop || m_broken)
            return std::nullopt;
        pa_threaded_mainloop_lock(m_server.loop);
        const int64_t queued = pa_stream_get_state(m_server.stream) == PA_STREAM_READY ? queuedFrames() : 0;
        pa_threaded_mainloop_unlock(m_server.loop);
        return queued;
    }

    int64_t rewritable() override
    {
        std::lock_guard connection(m_connection);
        if (m_lost || !m_server.loop || m_broken)
            return 0;
        pa_threaded_mainloop_lock(m_server.loop);
        const int64_t room = pa_stream_get_state(m_server.stream) == PA_STREAM_READY ? rewritableLocked() : 0;
        pa_threaded_mainloop_unlock(m_server.loop);
        return room;
    }

    void rewindWrite(int64_t frames) override
    {
        std::lock_guard connection(m_connection);
        if (m_lost || !m_server.loop || m_broken || frames <= 0)
            return;
        const int64_t back = std::min(frames, m_written);
        m_seekFrames -= back;
        m_written -= back;
    }

    bool rewrite(const int16_t *samples, int frames, uint64_t generation, int64_t after) override
    {
        std::lock_guard connection(m_connection);
        if (generation != m_generation || m_lost || !m_server.loop || m_broken || frames <= 0 || after < 0 ||
            frames + after > m_written)
            return false;
        const size_t bytes = static_cast<size_t>(frames) * m_frameBytes;
        // From where the server's write stands (the last write's end, or that of the last rewrite).
        const int64_t offset = (m_seekFrames - after - frames) * static_cast<int64_t>(m_frameBytes);
        pa_threaded_mainloop_lock(m_server.loop);
        bool written = false;
        // In place of frames written: the server plays the new ones from where it is, and those
        // after them as they were. Not when it may be mixing the first of them already: a
        // rewrite half heard would be heard as a jump.
        if (pa_stream_get_state(m_server.stream) == PA_STREAM_READY && frames + after <= rewritableLocked()) {
            written = pa_stream_write(m_server.stream, samples, bytes, nullptr, offset, PA_SEEK_RELATIVE) >= 0;
            if (written)
                m_seekFrames = after;
            else
                m_broken = true;
        }
        pa_threaded_mainloop_unlock(m_server.loop);
        return written;
    }

    void idle() override
    {
        std::lock_guard connection(m_connection);
        if (m_lost || !m_server.loop || m_broken)
            return;
        pa_threaded_mainloop_lock(m_server.loop);
        // The server waits for a buffer's worth before it starts a stream: the last little
        // of a track (or of a seek near its end) plays now instead of waiting for more.
        if (pa_stream_get_state(m_server.stream) == PA_STREAM_READY) {
            if (pa_operation *op = pa_stream_trigger(m_server.stream, nullptr, nullptr))
                pa_operation_unref(op);
            else
                m_broken = true;
        }
        pa_threaded_mainloop_unlock(m_server.loop);
    }

private:
    // A new connection while the old one is gone; made without the lock, so a flush or a stop
    // never waits for a server that is slow to answer.
    bool reconnect()
    {
        Connection fresh;
        const bool made = open(fresh, kConnectTimeout / 5).isEmpty();
        std::lock_guard connection(m_connection);
        if (!made || m_stopped) {
            close(fresh);
            m_retryAt = Clock::now() + kRetryInterval;
            return false;
        }
        m_server = fresh;
        ++m_serverSerial;
        m_written = 0;
        m_seekFrames = 0;
        m_timingAsked = false;
        m_broken = false;
        m_lost = false;
        return true;
    }

    // Under the loop's lock: what can be written again. A server slow to answer (a busy machine)
    // takes the new frames that much later: it may be mixing further on by then.
    int64_t rewritableLocked()
    {
        return std::max<int64_t>(0, queuedFrames() - framesOf(kRewriteGuardUsec + m_answerUsec));
    }

    // Under the loop's lock: how many of the frames written since the connection or the last
    // flush the server holds and has not yet mixed into the device.
    int64_t queuedFrames()
    {
        // As the server said a moment ago, less what it has taken since; an older word is asked
        // for again.
        const pa_timing_info *timing = pa_stream_get_timing_info(m_server.stream);
        const pa_usec_t age = timing ? pa_timeval_age(&timing->timestamp) : PA_USEC_INVALID;
        if (age > kTimingFreshUsec && !m_timingAsked) {
            if (pa_operation *op = pa_stream_update_timing_info(
                    m_server.stream,
                    [](pa_stream *, int, void *self) {
                        auto *sink = static_cast<PulseSink *>(self);
                        sink->m_timingAsked = false;
                        sink->noteAnswer();
                    },
                    this)) {
                m_timingAsked = true;
                m_askedAt = Clock::now();
                pa_operation_unref(op);
            }
        }
        if (timing && age <= 2 * kTimingFreshUsec && !timing->write_index_corrupt &&
            !timing->read_index_corrupt) {
            // Up to where the player's last write ended: what a rewind still to be written will
            // write over does not count, and what a rewrite left in place after it does.
            const int64_t held =
                (timing->write_index - timing->read_index) / static_cast<int64_t>(m_frameBytes) + m_seekFrames;
            return std::clamp<int64_t>(held - framesOf(age), 0, m_written);
        }
        // Without a fresh word (just after a start or a flush): it plays no faster than real time.
        if (m_written == 0)
            return 0;
        const double played =
            std::chrono::duration<double>(Clock::now() - m_firstWrite).count() * m_spec.rate;
        return std::max<int64_t>(0, m_written - static_cast<int64_t>(played));
    }

    // Under the loop's lock, as the server answers a question on what it holds: how long it
    // takes to answer, the longest of late (forgotten slowly).
    void noteAnswer()
    {
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_askedAt).count();
        m_answerUsec = std::max<pa_usec_t>(pa_usec_t(std::max<int64_t>(took, 0)), m_answerUsec * 15 / 16);
    }

    int64_t framesOf(pa_usec_t usec) const
    {
        return static_cast<int64_t>(usec * m_spec.rate / PA_USEC_PER_SEC);
    }

    // Makes the main loop, the connection and the stream; on failure nothing of them is left
    // and the reason is returned.
    QString open(Connection &c, Clock::duration patience)
    {
        c.loop = pa_threaded_mainloop_new();
        if (!c.loop)
            return QStringLiteral("The sound server's client could not start.");
        pa_proplist *properties = clientProperties();
        c.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c.loop),
                                                 clientName().constData(), properties);
        pa_proplist_free(properties);
        if (!c.context) {
            close(c);
            return QStringLiteral("The sound server's client could not start.");
        }
        pa_context_set_state_callback(c.context, &PulseSink::contextChanged, this);
        if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(c.loop) < 0) {
            const QString error = contextError(c, QStringLiteral("The sound server could not be reached"));
            close(c);
            return error;
        }
        const auto deadline = Clock::now() + patience;
        const bool connected = waitUntil(
            c,
            [&] {
                const pa_context_state_t state = pa_context_get_state(c.context);
                return state == PA_CONTEXT_READY || contextEnded(state);
            },
            deadline);
        pa_threaded_mainloop_lock(c.loop);
        QString error;
        if (!connected) {
            error = QStringLiteral("The sound server did not answer.");
        } else if (pa_context_get_state(c.context) != PA_CONTEXT_READY) {
            error = contextError(c, QStringLiteral("The sound server could not be reached"));
        } else if (!(c.stream = pa_stream_new(c.context, "Playback", &m_spec, nullptr))) {
            error = contextError(c, QStringLiteral("The sound server refused the stream"));
        } else {
            pa_stream_set_state_callback(c.stream, &PulseSink::streamChanged, this);
            pa_stream_set_write_callback(c.stream, &PulseSink::roomChanged, this);
            // The server holds the whole buffer, and asks for more in small steps: late frames from
            // a busy machine find it still full. What it mixes into the device ahead is only a
            // step (early requests), so a flush or a rewrite is heard that soon; after a flush it
            // starts again as soon as a step is there.
            pa_buffer_attr buffer;
            buffer.maxlength = static_cast<uint32_t>(-1);
            buffer.tlength =
                static_cast<uint32_t>(pa_usec_to_bytes(pa_usec_t(m_bufferMs) * PA_USEC_PER_MSEC, &m_spec));
            buffer.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestUsec, &m_spec));
            buffer.prebuf = buffer.minreq;
            buffer.fragsize = static_cast<uint32_t>(-1);
            const auto flags =
                static_cast<pa_stream_flags_t>(PA_STREAM_EARLY_REQUESTS | PA_STREAM_AUTO_TIMING_UPDATE);
            if (pa_stream_connect_playback(c.stream, m_device.empty() ? nullptr : m_device.c_str(), &buffer,
                                           flags, nullptr, nullptr) < 0)
                error = contextError(c, QStringLiteral("The sound server refused the stream"));
        }
        pa_threaded_mainloop_unlock(c.loop);
        if (error.isEmpty()) {
            const bool answered = waitUntil(
                c,
                [&] {
                    const pa_stream_state_t state = pa_stream_get_state(c.stream);
                    return state == PA_STREAM_READY || streamEnded(state);
                },
                deadline);
            pa_threaded_mainloop_lock(c.loop);
            if (!answered)
                error = QStringLiteral("The sound server did not open the stream.");
            else if (pa_stream_get_state(c.stream) != PA_STREAM_READY)
                error = contextError(c, QStringLiteral("The sound server refused the stream"));
            pa_threaded_mainloop_unlock(c.loop);
        }
        if (!error.isEmpty())
            close(c);
        return error;
    }

    // Never on the loop's own thread.
    static void close(Connection &c)
    {
        if (!c.loop)
            return;
        pa_threaded_mainloop_lock(c.loop);
        if (c.stream) {
            pa_stream_set_state_callback(c.stream, nullptr, nullptr);
            pa_stream_set_write_callback(c.stream, nullptr, nullptr);
            if (pa_stream_get_state(c.stream) == PA_STREAM_READY)
                pa_stream_disconnect(c.stream);
            pa_stream_unref(c.stream);
        }
        if (c.context) {
            pa_context_set_state_callback(c.context, nullptr, nullptr);
            pa_context_disconnect(c.context);
            pa_context_unref(c.context);
        }
        pa_threaded_mainloop_unlock(c.loop);
        pa_threaded_mainloop_stop(c.loop);
        pa_threaded_mainloop_free(c.loop);
        c = Connection();
    }

    // Waits until `done` (asked under the loop's lock) holds or the deadline passes.
    bool waitUntil(const Connection &c, const std::function<bool()> &done, Clock::time_point deadline)
    {
        for (;;) {
            pa_threaded_mainloop_lock(c.loop);
            const bool finished = done();
            const uint64_t seen = wakeCount();
            pa_threaded_mainloop_unlock(c.loop);
            if (finished)
                return true;
            if (Clock::now() >= deadline)
                return false;
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)),
                              [&] { return m_wakeCount != seen; });
        }
    }

    // Under the loop's lock (or before its thread runs).
    static QString contextError(const Connection &c, const QString &what)
    {
        const int code = c.context ? pa_context_errno(c.context) : PA_ERR_UNKNOWN;
        return QStringLiteral("%1: %2.").arg(what, QString::fromUtf8(pa_strerror(code)));
    }

    // Under m_connection, before the broken connection goes.
    QString brokenReason()
    {
        if (!m_server.loop)
            return QStringLiteral("The sound server is not connected.");
        pa_threaded_mainloop_lock(m_server.loop);
        const QString reason =
            contextError(m_server, QStringLiteral("The connection to the sound server was lost"));
        pa_threaded_mainloop_unlock(m_server.loop);
        return reason;
    }

    uint64_t wakeCount()
    {
        std::lock_guard lock(m_wakeMutex);
        return m_wakeCount;
    }

    void wake()
    {
        {
            std::lock_guard lock(m_wakeMutex);
            ++m_wakeCount;
        }
        m_wake.notify_all();
    }

    // Until the server asks for more or a flush or stop comes; never long, so a server that
    // went away without a word is noticed too.
    void waitForWake(uint64_t seen)
    {
        std::unique_lock lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(20),
                        [&] { return m_wakeCount != seen || m_stopped; });
    }

    // The loop's callbacks, on its thread with its lock held.
    static void contextChanged(pa_context *context, void *self)
    {
        auto *sink = static_cast<PulseSink *>(self);
        if (contextEnded(pa_context_get_state(context)))
            sink->m_broken = true;
        sink->wake();
    }
    static void streamChanged(pa_stream *stream, void *self)
    {
        auto *sink = static_cast<PulseSink *>(self);
        if (streamEnded(pa_stream_get_state(stream)))
            sink->m_broken = true;
        sink->wake();
    }
    static void roomChanged(pa_stream *, size_t, void *self) { static_cast<PulseSink *>(self)->wake(); }

    const std::string m_device;
    pa_sample_spec m_spec{};
    size_t m_frameBytes = 4;
    int m_bufferMs = 100;

    std::mutex m_connection; // what follows up to the wake state
    Connection m_server;
    uint64_t m_generation = 0;
    bool m_timingAsked = false;      // under the loop's lock
    std::atomic<bool> m_timingAnswered{false};
    uint64_t m_serverSerial = 0;     // of the connection m_server holds
    Clock::time_point m_askedAt;     // under the loop's lock: when the server was last asked
    pa_usec_t m_answerUsec = 0;      // under the loop's lock: how long it takes to answer
    int64_t m_written = 0;           // frames the server took since the connection or the last flush
    int64_t m_seekFrames = 0;        // where the next write goes from where the server's write stands
    Clock::time_point m_firstWrite;  // of those
    std::atomic<bool> m_lost{false}; // the server went away or never came: frames go to m_unheard
    Clock::time_point m_retryAt;

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    uint64_t m_wakeCount = 0;

    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_broken{false}; // the connection or the stream failed
    TNullAudioSink m_unheard;
};

} // namespace

QStringList TPulseAudioDeviceOutput::deviceNames() const
{
    QStringList names;
    for (const SinkEntry &sink : listSinks())
        names << sink.description;
    return names;
}

std::unique_ptr<IAudioSink> TPulseAudioDeviceOutput::createSink(int deviceIndex) const
{
    // The first is the desktop's default: it goes where the server sends new streams, so a
    // change of default made there is followed. An index kept from another machine does so too,
    // and so does any index while no server answers (the sink waits for one).
    const std::vector<SinkEntry> sinks = deviceIndex > 0 ? listSinks() : std::vector<SinkEntry>();
    const bool chosen = deviceIndex > 0 && deviceIndex < static_cast<int>(sinks.size());
    return std::make_unique<PulseSink>(chosen ? sinks[static_cast<size_t>(deviceIndex)].name : std::string());
}

void TPulseAudioDeviceOutput::install()
{
    TAudioEngine::setDeviceOutput(std::make_shared<TPulseAudioDeviceOutput>());
}
