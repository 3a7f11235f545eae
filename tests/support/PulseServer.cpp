/*
 * Runs a PulseAudio server as a child process in a temporary folder, with parec and paplay as
 * further children that reach it over its socket. m_error carries the state: it is empty once a
 * launched server has answered, and StartRecording and StartControl refuse while it is not. During
 * a recording a thread watches the file grow and keeps in m_origin the earliest estimate of when
 * the first frame was played, from which FrameAt turns clock times into frames; m_clockMutex
 * guards that value. Kill and the destructor end the sampling and the clients before the server.
 */
#include "PulseServer.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <cmath>

#include <sys/stat.h>

namespace zvtest {

namespace {

// The server and its tools see only the test's folder: no session bus, no user's server.
QProcessEnvironment privateEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, QString *output)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that hangs costs at most these 10 seconds and the wait after the kill; output is then
    // left as it was, so in Launch it keeps the answer of an earlier try.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

PulseServer::PulseServer(TStart start)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral("runtime"));
    QDir(root).mkpath(QStringLiteral("config"));
    // The XDG rules ask for a runtime folder that its owner alone can enter, whatever the umask
    // gave it.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = root + QStringLiteral("/native");
    if (start == TStart::Now)
        Launch();
    else
        m_error = QStringLiteral("not started yet");
}

void PulseServer::Launch()
{
    const QString root = m_dir.path();
    const QProcessEnvironment env = privateEnvironment(root);
    // Cleared first, so that a Restart does not keep the "killed" of the server before; each way
    // out below that fails sets it again.
    m_error.clear();
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the log of the earlier server over a Restart, so the error text below can
    // hold lines from both.
    m_server.setStandardOutputFile(root + QStringLiteral("/server.log"), QIODevice::Append);
    // -n: none of the machine's configuration; the test's CI runs as root, which the server
    // allows with a warning when it is not a system-wide instance.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=%3")
                        .arg(SinkName())
                        .arg(kRate)
                        .arg(kChannels),
                    QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket)});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return;
    }
    const QDeadlineTimer deadline(30000);
    QString answer;
    // A socket file alone does not prove that the server serves it, so pactl has to get an answer
    // too. A server that exits early ends the wait at once instead of using up the 30 seconds.
    while (!deadline.hasExpired()) {
        if (m_server.state() == QProcess::NotRunning)
            break;
        if (QFile::exists(m_socket) &&
            run(QStringLiteral("pactl"), {QStringLiteral("--server=") + Address(), QStringLiteral("info")}, env,
                &answer))
            return;
        QThread::msleep(50);
    }
    end(m_server);
    m_error = QStringLiteral("pulseaudio did not answer: ") +
              QString::fromLocal8Bit(readAll(root + QStringLiteral("/server.log"))) + answer;
}

void PulseServer::Kill()
{
    // The sampler goes first, then the clients, then the server. m_recording and m_origin stay, so
    // Recorded and FrameAt still answer for what was recorded before the kill, while the reset
    // pointers let a new recording or control start after a Restart.
    EndSampling();
    StopControl();
    if (m_recorder) {
        end(*m_recorder);
        m_recorder.reset();
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    // A killed server leaves its socket file behind; nobody listens on it.
    m_error = QStringLiteral("killed");
}

bool PulseServer::Restart()
{
    Kill();
    // With the old file gone, the existence check in Launch waits for the socket of the new
    // server.
    QFile::remove(m_socket);
    Launch();
    return Ready();
}

QString PulseServer::Pactl(const QStringList &arguments) const
{
    QString output;
    if (!run(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + Address()} + arguments,
             privateEnvironment(m_dir.path()), &output))
        return {};
    return output;
}

PulseServer::~PulseServer()
{
    // The thread has to be joined before the members go: it uses m_clockMutex and m_origin, and
    // destroying a joinable std::thread ends the program. m_dir is declared first and so is
    // destroyed last, after the processes that write into it have been ended.
    EndSampling();
    StopControl();
    if (m_recorder)
        end(*m_recorder);
    end(m_server);
}

QString PulseServer::UnreachableAddress(const QTemporaryDir &dir)
{
    return QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server-here"));
}

bool PulseServer::StartRecording()
{
    if (!Ready() || m_recorder)
        return false;
    // The milliseconds in the name give a later recording of the same server a file of its own, so
    // the size checks below do not see old samples.
    m_recording = m_dir.filePath(QStringLiteral("monitor-%1.raw").arg(qint64(QDateTime::currentMSecsSinceEpoch())));
    m_recorder = std::make_unique<QProcess>();
    m_recorder->setProcessEnvironment(privateEnvironment(m_dir.path()));
    m_recorder->setStandardOutputFile(m_recording);
    m_recorder->setStandardErrorFile(m_recording + QStringLiteral(".log"));
    m_recorder->start(QStringLiteral("parec"),
                      {QStringLiteral("--server=") + Address(), QStringLiteral("-d"),
                       SinkName() + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                       QStringLiteral("--channels=%1").arg(kChannels), QStringLiteral("--latency-msec=50")});
    if (!m_recorder->waitForStarted(10000)) {
        m_recorder.reset();
        return false;
    }
    // The stream stands once the first samples arrive.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && QFileInfo(m_recording).size() == 0 &&
           m_recorder->state() == QProcess::Running)
        QThread::msleep(20);
    if (QFileInfo(m_recording).size() == 0)
        return false;
    {
        // An origin left from an earlier recording has to go before the sampler starts: the
        // sampler only ever moves it to an earlier time, so the old one would win over each new
        // estimate.
        std::lock_guard lock(m_clockMutex);
        m_origin.reset();
    }
    // Each look says the frames there were played by now: the first of them no later than
    // now less their length. The soonest look tells it best.
    m_sampling = true;
    // The path is copied into the thread, which therefore never reads m_recording.
    m_sampler = std::thread([this, path = QFile::encodeName(m_recording)] {
        while (m_sampling) {
            struct stat status {};
            const bool seen = ::stat(path.constData(), &status) == 0;
            // After the look: the frames it saw were there by then.
            const Clock::time_point now = Clock::now();
            if (seen && status.st_size >= kChannels * 2) {
                // A frame is 4 bytes, 2 channels of 2 bytes. A file of 176400 bytes holds 44100
                // frames, or 1 s, so a look at 10.00 s puts the origin at 9.00 s. A later look
                // that finds 66150 frames at 10.52 s would give 9.02 s; that one came late, and
                // 9.00 s stays.
                const auto frames = qint64(status.st_size) / (kChannels * 2);
                const Clock::time_point origin =
                    now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / kRate));
                std::lock_guard lock(m_clockMutex);
                if (!m_origin || origin < *m_origin)
                    m_origin = origin;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    return true;
}

void PulseServer::EndSampling()
{
    // The sampler reads the flag on each round, so the join takes little more than its 2 ms sleep.
    // A second call finds nothing to join, which lets StopRecording, Kill and the destructor all
    // call this.
    m_sampling = false;
    if (m_sampler.joinable())
        m_sampler.join();
}

qint64 PulseServer::FrameAt(Clock::time_point when) const
{
    std::lock_guard lock(m_clockMutex);
    if (!m_origin)
        return -1;
    // Rounded to the nearest frame: 0.5 s after the origin is frame 22050. A moment before the
    // origin gives a negative number, and one after the end of the recording gives a frame beyond
    // it, as nothing is clamped here.
    return qint64(std::llround(std::chrono::duration<double>(when - *m_origin).count() * kRate));
}

bool PulseServer::StartControl(const QString &wavFile)
{
    // A paplay that reached the end of its file still fills m_control, so StopControl has to come
    // before another StartControl.
    if (!Ready() || m_control)
        return false;
    m_control = std::make_unique<QProcess>();
    m_control->setProcessEnvironment(privateEnvironment(m_dir.path()));
    m_control->setProcessChannelMode(QProcess::MergedChannels);
    m_control->setStandardOutputFile(m_dir.filePath(QStringLiteral("control.log")));
    m_control->start(QStringLiteral("paplay"),
                     {QStringLiteral("--server=") + Address(), QStringLiteral("-d"), SinkName(), wavFile});
    if (!m_control->waitForStarted(10000)) {
        m_control.reset();
        return false;
    }
    return true;
}

void PulseServer::StopControl()
{
    if (m_control) {
        end(*m_control);
        m_control.reset();
    }
}

QByteArray PulseServer::Recorded() const
{
    if (m_recording.isEmpty())
        return {};
    QByteArray bytes = readAll(m_recording);
    // The recorder may be in the middle of a frame when the file is read; 10 bytes are cut to 8,
    // so callers get whole frames.
    bytes.truncate(bytes.size() - bytes.size() % (kChannels * 2));
    return bytes;
}

qint64 PulseServer::RecordedFrames() const
{
    return m_recording.isEmpty() ? 0 : QFileInfo(m_recording).size() / (kChannels * 2);
}

QByteArray PulseServer::StopRecording()
{
    EndSampling();
    // Without a recorder, as after Kill, the result is empty even though Recorded can still read
    // the file.
    if (!m_recorder)
        return {};
    // The recorder has to end before the file is read, so that what it writes while ending is
    // included.
    end(*m_recorder);
    m_recorder.reset();
    return Recorded();
}

ScopedPulseServer::ScopedPulseServer(const QString &address)
    : m_wasSet(qEnvironmentVariableIsSet("PULSE_SERVER")), m_old(qgetenv("PULSE_SERVER"))
{
    qputenv("PULSE_SERVER", address.toLocal8Bit());
}

ScopedPulseServer::~ScopedPulseServer()
{
    // A variable set to an empty value and one not set both read as empty bytes, so m_wasSet
    // decides between putting back and unsetting.
    if (m_wasSet)
        qputenv("PULSE_SERVER", m_old);
    else
        qunsetenv("PULSE_SERVER");
}

} // namespace zvtest
