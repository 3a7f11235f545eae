#pragma once

// A private PulseAudio server for sound tests: one null sink, reached through a socket of its
// own, started by the test and ended with it, and recordings of what the sink plays (its
// monitor, through parec). Nothing of the machine's own sound server is touched.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zvtest {

class PulseServer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    using Clock = std::chrono::steady_clock;

    // Starts the server and waits until it answers; Error() says why when it does not. Made
    // Later, it has its socket's name but nobody listens there until Start.
    enum class TStart { Now, Later };
    explicit PulseServer(TStart start = TStart::Now);
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool Ready() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // The address a client takes in PULSE_SERVER.
    QString Address() const { return QStringLiteral("unix:") + m_socket; }
    QString SinkName() const { return QStringLiteral("zvtest"); }
    // An address where no server listens, for the tests of a desktop without sound.
    static QString UnreachableAddress(const QTemporaryDir &dir);

    // Records the sink's monitor, signed 16-bit stereo at kRate, from now on; StopRecording
    // ends it and gives the samples.
    bool StartRecording();
    QByteArray StopRecording();
    // What the running recording holds so far, and how many frames that is.
    QByteArray Recorded() const;
    qint64 RecordedFrames() const;
    // The frame of the recording that the sink played at `when`. The sink keeps the steady
    // clock, as the programs under test do; where the recording stands in it is read from the
    // moments its frames came soonest, so a recorder or a test that gets the processor late
    // moves nothing. -1 before the recording holds a frame; kept after StopRecording.
    qint64 FrameAt(Clock::time_point when) const;

    // Plays a WAV file into the sink as another program of the desktop does (paplay), beside
    // what is tested; StopControl (or the end of the file) ends it.
    bool StartControl(const QString &wavFile);
    void StopControl();

    // Ends the server at once, as a crash would (a running recording ends with it), and
    // starts it again on the same socket; Start is Restart for a server made Later.
    void Kill();
    bool Restart();
    bool Start() { return Restart(); }
    // The server's process, for a test that holds it up as a busy machine does (SIGSTOP).
    qint64 ProcessId() const { return m_server.processId(); }
    // pactl's answer to a question to this server; empty when it fails.
    QString Pactl(const QStringList &arguments) const;

private:
    void Launch();
    void EndSampling();

    QTemporaryDir m_dir;
    QString m_socket;
    QString m_error;
    QProcess m_server;
    std::unique_ptr<QProcess> m_recorder;
    std::unique_ptr<QProcess> m_control;
    QString m_recording;
    // The steady clock's time of the recording's first frame, as its soonest moments tell.
    mutable std::mutex m_clockMutex;
    std::optional<Clock::time_point> m_origin;
    std::atomic<bool> m_sampling{false};
    std::thread m_sampler;
};

// Points PULSE_SERVER at an address for the life of the object, then restores it.
class ScopedPulseServer {
public:
    explicit ScopedPulseServer(const QString &address);
    ~ScopedPulseServer();
    ScopedPulseServer(const ScopedPulseServer &) = delete;
    ScopedPulseServer &operator=(const ScopedPulseServer &) = delete;

private:
    bool m_wasSet = false;
    QByteArray m_old;
};

} // namespace zvtest
