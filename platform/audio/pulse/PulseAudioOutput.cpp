#include "PulseAudioOutput.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioTrace.h"
#include "platform/audio/MixingPriority.h"
#include "platform/audio/PriorityMutex.h"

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
// How often the server asks for frames.
constexpr pa_usec_t kRequestUsec = 10 * PA_USEC_PER_MSEC;
// See holdAfterMs.
constexpr int kHoldAfterMs = 250;
// Beyond what the server and the device have taken, so a rewind is never late. Between its
// timing updates the server's place is an estimate, and the sink renders ahead of it in blocks:
// a take-back 15 ms from it landed now and then on frames already rendered, and the change was
// heard as a step (the old sound cut, the new at full level). Much more puts a pause given near a
// track's end past it.
constexpr pa_usec_t kRewindMarginUsec = 30 * PA_USEC_PER_MSEC;
// How long a change waits for the server to say where it stopped for a hold (see settleHoldLocked).
constexpr auto kHoldPatience = std::chrono::seconds(1);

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

// One playback stream on the server for the life of the engine, holding a little ahead of the
// listener. The engine's mixing thread writes (under the engine's lock) and keeps the connection;
// what is heard is asked of the server's own timing. Lock order: the engine's, m_connection, the
// main loop's own lock, then m_wakeMutex (the only one the loop's callbacks take).
class PulseSink final : public IAudioSink {
public:
    // An empty device name plays where the server sends new streams (the desktop's default).
    explicit PulseSink(std::string device) : m_device(std::move(device)), m_unheard(true) {}
    ~PulseSink() override { stop(); }

    QString start(int rate, int channels, int latencyMs) override
    {
        m_spec.format = PA_SAMPLE_S16LE;
        m_spec.rate = static_cast<uint32_t>(rate);
        m_spec.channels = static_cast<uint8_t>(channels);
        if (!pa_sample_spec_valid(&m_spec))
            return QStringLiteral("The sound server does not take %1 channels at %2 Hz.")
                .arg(channels)
                .arg(rate);
        m_frameBytes = pa_frame_size(&m_spec);
        m_latencyMs = std::max(latencyMs, 20);
        m_stopped = false;
        // Unheard, the player's clock runs with the frames it takes, as far ahead as when heard.
        const QString error = m_unheard.start(rate, channels, m_latencyMs);
        if (!error.isEmpty())
            return error;
        Connection fresh;
        const QString refused = open(fresh, kConnectTimeout);
        std::lock_guard connection(m_connection);
        m_server = fresh;
        m_written = 0;
        m_base = 0;
        m_seek = 0;
        m_corked = false;
        m_holdUnsettled = false;
        if (!refused.isEmpty()) {
            // Not there yet: played unheard, and the server is asked for again as when it is lost.
            m_lost = true;
            m_retryAt = Clock::now();
        }
        return {};
    }

    bool audible() const override { return !m_lost; }
    bool reportsRoom() const override { return true; }
    // The server's time is interpolated between its words, and may run ahead under load.
    int holdAfterMs() const override { return kHoldAfterMs; }
    // While the server is gone, it is asked for again now and then.
    int maintainWithinMs() const override
    {
        return m_lost ? static_cast<int>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(kRetryInterval).count())
                      : -1;
    }

    int64_t writable() override
    {
        std::lock_guard connection(m_connection);
        if (m_lost)
            return m_unheard.writable();
        if (m_broken || !m_server.loop)
            return 0;
        pa_threaded_mainloop_lock(m_server.loop);
        const size_t room = pa_stream_get_state(m_server.stream) == PA_STREAM_READY
                                ? pa_stream_writable_size(m_server.stream)
                                : 0;
        pa_threaded_mainloop_unlock(m_server.loop);
        if (room == static_cast<size_t>(-1)) {
            m_broken = true;
            return 0;
        }
        return static_cast<int64_t>(room / m_frameBytes);
    }

    void write(const int16_t *samples, int frames) override
    {
        std::lock_guard connection(m_connection);
        if (m_lost) {
            m_unheard.write(samples, frames);
        } else if (!m_broken && m_server.loop) {
            pa_threaded_mainloop_lock(m_server.loop);
            // Where the engine's count puts them: back after a rewind.
            const int64_t seek = std::exchange(m_seek, 0) * static_cast<int64_t>(m_frameBytes);
            if (pa_stream_write(m_server.stream, samples, static_cast<size_t>(frames) * m_frameBytes, nullptr,
                                seek, PA_SEEK_RELATIVE) < 0)
                m_broken = true;
            // Held, it plays again from where it stood, now that it has something to play.
            if (m_corked && !m_broken) {
                corkLocked(false);
                AudioTrace::note("output-goes-on", 0);
            }
            pa_threaded_mainloop_unlock(m_server.loop);
        }
        // A broken connection loses them: the engine's clock goes on as if they were heard.
        m_written += frames;
    }

    int64_t written() override
    {
        std::lock_guard connection(m_connection);
        return m_written;
    }

    int64_t heardFrame() override
    {
        std::lock_guard connection(m_connection);
        return heardLocked();
    }

    int64_t earliestRewind() override
    {
        std::lock_guard connection(m_connection);
        return earliestLocked();
    }

    bool rewindTo(int64_t frame) override
    {
        std::lock_guard connection(m_connection);
        // The engine took `frame` from earliestRewind() a moment ago: it is late only once heard.
        if (frame > m_written || frame < heardLocked())
            return false;
        if (m_lost && !m_unheard.rewindTo(frame))
            return false;
        m_seek -= m_written - frame;
        m_written = frame;
        return true;
    }

    void hold() override
    {
        std::lock_guard connection(m_connection);
        // A stream that has played nothing yet is left as it is: corked before it ever started,
        // the server asks for too little after it goes on, and a busy machine finds it dry.
        if (m_lost || !m_server.loop || m_broken || m_written == 0)
            return;
        pa_threaded_mainloop_lock(m_server.loop);
        // The server asks for nothing while the stream is corked: it never runs dry under a pause
        // (which would lose the first frames of what follows), and nothing wakes meanwhile.
        if (!m_corked && pa_stream_get_state(m_server.stream) == PA_STREAM_READY) {
            corkLocked(true);
            m_holdUnsettled = true;
            AudioTrace::note("output-holds", 0);
        }
        pa_threaded_mainloop_unlock(m_server.loop);
    }

    void maintain() override
    {
        QString lostReason;
        bool retry = false;
        {
            std::lock_guard connection(m_connection);
            if (m_stopped)
                return;
            if (!m_lost && (m_broken || !m_server.loop)) {
                lostReason = brokenReason();
                close(m_server);
                m_lost = true;
                // What the server held is taken as heard; the clock goes on from there.
                m_unheard.restartAt(m_written);
                m_seek = 0;
                m_retryAt = Clock::now() + kRetryInterval;
            }
            retry = m_lost && Clock::now() >= m_retryAt;
        }
        if (!lostReason.isEmpty())
            reportStatus(false, lostReason);
        if (retry && reconnect())
            reportStatus(true, QString());
    }

    void stop() override
    {
        m_stopped = true;
        m_unheard.stop();
        wake();
        std::lock_guard connection(m_connection);
        close(m_server);
    }

private:
    // A new connection while the old one is gone; made without the lock, so the engine never
    // waits for a server that is slow to answer.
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
        // The new stream's first frame is the next one written.
        m_base = m_written;
        m_heard = std::max(m_heard, m_unheard.heardFrame());
        m_seek = 0;
        m_corked = false;
        m_holdUnsettled = false;
        m_broken = false;
        m_lost = false;
        return true;
    }

    // Under m_connection: the frame heard now, as the server's timing tells it (the time it plays
    // at, interpolated since its last word), or once it stopped for want of frames, all it read.
    int64_t heardLocked()
    {
        if (m_lost) {
            m_heard = std::max(m_heard, m_unheard.heardFrame());
            return std::min(m_heard, m_written);
        }
        if (m_broken || !m_server.loop)
            return std::min(m_heard, m_written);
        pa_threaded_mainloop_lock(m_server.loop);
        if (pa_stream_get_state(m_server.stream) == PA_STREAM_READY) {
            const pa_timing_info *timing = pa_stream_get_timing_info(m_server.stream);
            pa_usec_t usec = 0;
            if (timing && !timing->playing && !timing->read_index_corrupt)
                m_heard = std::max(m_heard, m_base + timing->read_index / static_cast<int64_t>(m_frameBytes));
            else if (pa_stream_get_time(m_server.stream, &usec) == 0)
                m_heard = std::max(m_heard, m_base + framesOf(usec));
        }
        pa_threaded_mainloop_unlock(m_server.loop);
        m_heard = std::min(m_heard, m_written);
        return m_heard;
    }

    // Under m_connection: what the server (and the device behind it) has taken already plays
    // whatever is written over it; the rest can still be taken back.
    int64_t earliestLocked()
    {
        settleHoldLocked();
        const int64_t heard = heardLocked();
        if (m_lost || m_broken || !m_server.loop)
            return heard;
        pa_threaded_mainloop_lock(m_server.loop);
        const pa_timing_info *timing = pa_stream_get_timing_info(m_server.stream);
        const pa_usec_t device = timing ? timing->sink_usec + timing->transport_usec : 0;
        pa_threaded_mainloop_unlock(m_server.loop);
        return heard + framesOf(device + kRewindMarginUsec);
    }

    // Under m_connection: held, the server plays on until it takes the hold, which on a busy
    // machine (its device thread running, the one that takes commands waiting) comes long after
    // it was asked; where it stopped is known only from its word after it. A change taken back
    // from the place the hold was asked at would be written over frames it played meanwhile, and
    // it drops those: the first frames of what starts. So the change waits for that word. It
    // costs the listener nothing: the server takes what is written after only once it took the
    // hold. A server that does not answer in time is waited for once.
    void settleHoldLocked()
    {
        if (!m_corked || !m_holdUnsettled || m_lost || m_broken || !m_server.loop)
            return;
        m_holdUnsettled = false;
        pa_threaded_mainloop_lock(m_server.loop);
        pa_operation *asked = pa_stream_update_timing_info(m_server.stream, &PulseSink::timingCame, this);
        pa_threaded_mainloop_unlock(m_server.loop);
        bool answered = false;
        if (asked) {
            waitUntil(
                m_server, [&] { return pa_operation_get_state(asked) != PA_OPERATION_RUNNING; },
                Clock::now() + kHoldPatience);
            pa_threaded_mainloop_lock(m_server.loop);
            answered = pa_operation_get_state(asked) == PA_OPERATION_DONE;
            // Unanswered, its answer wakes nobody later.
            if (pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
                pa_operation_cancel(asked);
            pa_operation_unref(asked);
            pa_threaded_mainloop_unlock(m_server.loop);
        }
        if (!answered)
            TAudioEngine::journalLine(QStringLiteral("Audio output: the sound server did not say where it "
                                                     "stopped for a silence; what plays next may lose its "
                                                     "first frames"),
                                      true);
    }

    // Under m_connection and the loop's lock.
    void corkLocked(bool cork)
    {
        if (pa_operation *op = pa_stream_cork(m_server.stream, cork ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
        else
            m_broken = true;
        m_corked = cork;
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
        // The loop's thread is the one that hands the written frames to the server: with the
        // server holding little, it runs as promptly as the mixing.
        pa_threaded_mainloop_lock(c.loop);
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(c.loop);
        api->defer_new(
            api,
            [](pa_mainloop_api *loopApi, pa_defer_event *event, void *) {
                QString got;
                const bool realTime = MixingPriority::raiseCallingThread(&got);
                TAudioEngine::journalLine(
                    QStringLiteral("Audio output: the sound server's client runs at %1 priority").arg(got),
                    !realTime);
                loopApi->defer_free(event);
            },
            nullptr);
        pa_threaded_mainloop_unlock(c.loop);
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
            pa_stream_set_underflow_callback(
                c.stream, [](pa_stream *, void *) { AudioTrace::note("server-dry", 0); }, nullptr);
            // The server holds what the latency allows and asks for more in small steps (early
            // requests): its device takes only a step ahead, so all the rest can still be written
            // over. It starts again as soon as a step is there. Its timing is kept up to date and
            // interpolated in between, so what is heard is known at any moment.
            pa_buffer_attr buffer;
            buffer.maxlength = static_cast<uint32_t>(-1);
            buffer.tlength =
                static_cast<uint32_t>(pa_usec_to_bytes(pa_usec_t(m_latencyMs) * PA_USEC_PER_MSEC, &m_spec));
            buffer.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestUsec, &m_spec));
            buffer.prebuf = buffer.minreq;
            buffer.fragsize = static_cast<uint32_t>(-1);
            const auto flags = static_cast<pa_stream_flags_t>(
                PA_STREAM_EARLY_REQUESTS | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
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
            pa_stream_set_underflow_callback(c.stream, nullptr, nullptr);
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

    // The loop's callbacks, on its thread with its lock held.
    static void timingCame(pa_stream *, int, void *self) { static_cast<PulseSink *>(self)->wake(); }
    // A connection or stream that ends wakes the engine too, which then finds it lost.
    static void contextChanged(pa_context *context, void *self)
    {
        auto *sink = static_cast<PulseSink *>(self);
        if (contextEnded(pa_context_get_state(context))) {
            sink->m_broken = true;
            sink->reportRoom();
        }
        sink->wake();
    }
    static void streamChanged(pa_stream *stream, void *self)
    {
        auto *sink = static_cast<PulseSink *>(self);
        if (streamEnded(pa_stream_get_state(stream))) {
            sink->m_broken = true;
            sink->reportRoom();
        }
        sink->wake();
    }
    static void roomChanged(pa_stream *, size_t, void *self)
    {
        auto *sink = static_cast<PulseSink *>(self);
        sink->wake();
        sink->reportRoom();
    }

    const std::string m_device;
    pa_sample_spec m_spec{};
    size_t m_frameBytes = 4;
    int m_latencyMs = 100;

    TPriorityMutex m_connection; // what follows up to the wake state
    Connection m_server;
    int64_t m_written = 0;           // the output frame the next write goes to
    int64_t m_base = 0;              // the output frame at the start of the server's stream
    int64_t m_seek = 0;              // where the next write goes from the server's write index
    int64_t m_heard = 0;             // the last frame heard: it never goes back
    bool m_corked = false;           // held: the server asks for nothing until the next write
    bool m_holdUnsettled = false;    // held, and no change has waited for the server's word since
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
