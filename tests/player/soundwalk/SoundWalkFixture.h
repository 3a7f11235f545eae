#pragma once

// What the sound tests of the player share: the program started with its own bus name and a
// private sound server, files of known tones, the record of when its engine took each command,
// and the ways of reading a recording of its sink.

#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/SingleInstance.h"
#include "platform/dbus/OrsenBusNames.h"

#include "player/OrsenProgramWorld.h"
#include "player/OrsenTestEnv.h"
#include "player/core/OrsenSettings.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include "platform/audio/AudioDecoder.h"

#include "AudioFixtures.h"
#include "support/BusyLoops.h"
#include "support/PulseServer.h"
#include "support/ToneTimeline.h"
#include "support/XvfbServer.h"

#include "WindowKeys.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sched.h>

namespace soundwalk {

using zvtest::ToneTimeline;
using Clock = zvtest::PulseServer::Clock;

// The files' tones; the second file changes its tone halfway, so a seek is heard too.
enum Tone { ToneA, ToneB1, ToneB2, ToneC };
inline const std::vector<double> kTones = {400.0, 560.0, 1000.0, 750.0};
// The control stream's, on the other side.
constexpr double kControlTone = 300.0;
inline const QStringList kToneNames = {QStringLiteral("A"), QStringLiteral("B (first half)"),
                                       QStringLiteral("B (second half)"), QStringLiteral("C")};

// The engine's command that carries out each kind of user's command: a start or a resume lets
// the channel sound, a pause or a stop comes once the fade began.
inline const QStringList kStarts = {QStringLiteral("resume"), QStringLiteral("start")};
inline const QStringList kPauses = {QStringLiteral("pause")};
inline const QStringList kStops = {QStringLiteral("stop")};
inline const QStringList kSeeks = {QStringLiteral("seek")};

// Whether the control stream broke in [from, until): then the sound server or the recording
// stalled there, for every stream alike.
inline bool controlBroke(const ToneTimeline &control, size_t from, size_t until)
{
    return control.LongestGapIn(from, until, 0) > 0;
}

// Whether the other program's tone broke in [from, until) of the running recording (frames): the
// sound server or the recording stalled there.
inline bool stalledIn(const zvtest::PulseServer &server, qint64 from, qint64 until)
{
    const ToneTimeline control(server.Recorded(), zvtest::PulseServer::kRate, {kControlTone}, 800, 1);
    return controlBroke(control, control.WindowOf(from), control.WindowOf(until));
}

// How long, in ns, each of the player's threads that carry a command to the sound (its main
// thread and the audio engine's mixing) has waited for a processor while it had work, as the
// kernel counts it (its run delay). Where one waited long near a command, the machine held the
// player up: no player is heard sooner than it runs. (A stall of the sound server or of the
// recording shows in the control stream.)
inline std::map<qint64, qint64> waitedForProcessor(qint64 player)
{
    std::map<qint64, qint64> waited;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(player));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (task.toLongLong() == player || comm.readAll().trimmed() == "zv-audio-mix")
            waited[task.toLongLong()] = stat.readAll().split(' ').value(1).toLongLong();
    }
    return waited;
}

// The longest wait of one of those threads between two looks, in ms.
inline qint64 longestWaitMs(const std::map<qint64, qint64> &before, const std::map<qint64, qint64> &after)
{
    qint64 longest = 0;
    for (const auto &[task, ns] : after)
        if (const auto was = before.find(task); was != before.end())
            longest = std::max(longest, (ns - was->second) / 1000000);
    return longest;
}

// The processors a test keeps the player, its sound server and its own busy loops to, for a busy
// two-core machine: the last two this process may run on (a machine of two, or the two it was
// given with taskset), so that processors outside them stay free for whoever else shares the
// machine.
inline std::vector<int> twoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return cores;
    for (int core = CPU_SETSIZE - 1; core >= 0 && cores.size() < 2; --core)
        if (CPU_ISSET(core, &allowed))
            cores.insert(cores.begin(), core);
    return cores;
}

// Every thread of a process runs on those processors only from now on (threads it makes later
// inherit it); false when a thread could not be moved.
inline bool confineProcess(qint64 pid, const std::vector<int> &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores)
        CPU_SET(core, &set);
    bool all = true;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setaffinity(pid_t(task.toLongLong()), sizeof set, &set) == 0 && all;
    return all && !tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

// This process (and what it starts from now on: the sound server, the recorder, the player) runs
// on those processors only, for as long as the object lives.
class ConfinedToCores {
public:
    explicit ConfinedToCores(const std::vector<int> &cores)
    {
        m_kept = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        m_all = confineProcess(QCoreApplication::applicationPid(), cores);
    }
    ~ConfinedToCores()
    {
        if (!m_kept)
            return;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(pid_t(task.toLongLong()), sizeof m_before, &m_before);
    }
    ConfinedToCores(const ConfinedToCores &) = delete;
    ConfinedToCores &operator=(const ConfinedToCores &) = delete;
    bool Confined() const { return m_all; }

private:
    cpu_set_t m_before{};
    bool m_kept = false;
    bool m_all = false;
};

// The processor time each thread of a process has had, in ns, as the kernel counts it, by thread
// id (with its name).
inline std::map<qint64, std::pair<QString, qint64>> processorTimes(qint64 pid)
{
    std::map<qint64, std::pair<QString, qint64>> times;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (stat.open(QIODevice::ReadOnly) && comm.open(QIODevice::ReadOnly))
            times[task.toLongLong()] = {QString::fromUtf8(comm.readAll().trimmed()),
                                        stat.readAll().split(' ').value(0).toLongLong()};
    }
    return times;
}

class OrsenSoundWalkTest : public ::testing::Test {
protected:
    OrsenSoundWalkTest()
    {
        qputenv("ZV_NO_MESSAGE_BOXES", "1");
        // The world plays into the null output; this test listens.
        qunsetenv("ZV_AUDIO_OUTPUT");
        m_service = QStringLiteral("com.calverin.OrsenWalk%1").arg(QCoreApplication::applicationPid());
        qputenv("ZV_PLAYER_BUS_NAME", m_service.toUtf8());
        m_trace = m_world->File(QStringLiteral("sound-commands.txt"));
    }
    ~OrsenSoundWalkTest() override
    {
        if (m_player && m_player->state() != QProcess::NotRunning) {
            m_player->kill();
            m_player->waitForFinished(10000);
        }
        qunsetenv("ZV_PLAYER_BUS_NAME");
    }

    // An MP3 file (or an Ogg file, by its name) of the tones given, one after another, each that
    // long, on the left: the right is the control stream's (StartControl).
    // `decayMs`: the file's last ms fall to silence, as a song's last note does.
    QString toneFile(const char *name, const std::vector<std::pair<double, double>> &parts, int decayMs = 0)
    {
        mvtest::Pcm pcm;
        for (const auto &[hz, seconds] : parts) {
            const mvtest::Pcm part = mvtest::tone(hz, seconds);
            pcm.samples.insert(pcm.samples.end(), part.samples.begin(), part.samples.end());
        }
        const size_t decay = size_t(pcm.rate) * size_t(decayMs) / 1000;
        for (size_t frame = 0; frame < pcm.frames(); ++frame) {
            pcm.samples[frame * 2 + 1] = 0;
            if (const size_t left = pcm.frames() - frame; left <= decay)
                pcm.samples[frame * 2] = int16_t(pcm.samples[frame * 2] * double(left) / double(decay + 1));
        }
        const QString file = m_world->File(QLatin1String(name));
        const char *encoder = file.endsWith(QLatin1String(".ogg")) ? "libvorbis" : "libmp3lame";
        EXPECT_EQ(mvtest::encodeFile(pcm, file.toStdString(), encoder), std::string());
        return file;
    }

    // Another program's steady tone on the right, in the same sink, for as long as a test runs:
    // where it breaks too, the sound server or the recording stalled, not the player.
    void StartControl(zvtest::PulseServer &server)
    {
        mvtest::Pcm tone = mvtest::tone(kControlTone, 120.0);
        for (size_t frame = 0; frame < tone.frames(); ++frame)
            tone.samples[frame * 2] = 0;
        const QString file = m_world->File(QStringLiteral("control.wav"));
        ASSERT_TRUE(mvtest::writeBytes(file.toStdString(), mvtest::wavBytes(tone)));
        ASSERT_TRUE(server.StartControl(file));
    }

    void startPlayer(const QString &serverAddress, bool continuous = false)
    {
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.Continious = continuous;
        WriteStore(m_world->SettingsFile(), settings);
        qputenv("PULSE_SERVER", serverAddress.toLocal8Bit());
        qputenv("ZV_AUDIO_TRACE", QFile::encodeName(m_trace));
        m_player = std::make_unique<QProcess>();
        // ZV_TEST_ORSEN walks another build's player (an older one, to see what it did).
        m_player->setProgram(qEnvironmentVariable("ZV_TEST_ORSEN", QStringLiteral(ORSEN_PROGRAM)));
        // Its standard error is kept: what it tells the user goes there (no message boxes here).
        m_player->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_player->start();
        qunsetenv("PULSE_SERVER");
        qunsetenv("ZV_AUDIO_TRACE");
        ASSERT_TRUE(m_player->waitForStarted(20000));
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDeadlineTimer up(90000);
        while (!up.hasExpired() && !bus.interface()->isServiceRegistered(m_service).value())
            QThread::msleep(50);
        ASSERT_TRUE(bus.interface()->isServiceRegistered(m_service).value());
    }

    // Ends the player as a logout's SIGTERM does: it exits normally, with 0.
    void endPlayer()
    {
        m_player->terminate();
        ASSERT_TRUE(m_player->waitForFinished(60000));
        EXPECT_EQ(m_player->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_player->exitCode(), 0);
    }

    // The evening's three files, twelve seconds each.
    QStringList eveningFiles()
    {
        return {toneFile("a.mp3", {{kTones[ToneA], 12.0}}),
                toneFile("b.mp3", {{kTones[ToneB1], 6.0}, {kTones[ToneB2], 6.0}}),
                toneFile("c.mp3", {{kTones[ToneC], 12.0}})};
    }

    QDBusInterface player(const char *interface = OrsenBus::kPlayerInterface) const
    {
        return QDBusInterface(m_service, QStringLiteral("/Player"), QLatin1String(interface),
                              QDBusConnection::sessionBus());
    }
    // A bus call that must be answered without an error.
    void call(const char *interface, const QString &method, const QVariantList &arguments = {})
    {
        QDBusInterface target = player(interface);
        const QDBusMessage answer = target.callWithArgumentList(QDBus::Block, method, arguments);
        EXPECT_NE(answer.type(), QDBusMessage::ErrorMessage)
            << method.toStdString() << ": " << answer.errorMessage().toStdString();
    }
    // As zelvar2 fills the player: the playlist made active (and emptied), the files, the order.
    void fillPlaylist(const QStringList &files)
    {
        call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
             {QStringLiteral("Orsen Playlist"), QStringLiteral("Orsen Playlist")});
        for (const QString &file : files)
            call(OrsenBus::kPlayerInterface, QStringLiteral("AddFileToPlaylist"),
                 {QStringLiteral("Orsen Playlist"), file});
        call(OrsenBus::kPlayerInterface, QStringLiteral("ReInitActivePlaylist"));
    }
    // As zelvar2 adds entries it then plays by their identity: the playlist made active (and
    // emptied), each file added as an entry of the active playlist, the order. Their identities.
    QStringList fillPlaylistWithIds(const QStringList &files)
    {
        call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
             {QStringLiteral("Orsen Playlist"), QStringLiteral("Orsen Playlist")});
        QStringList ids;
        for (const QString &file : files) {
            QDBusInterface target = player();
            const QDBusMessage answer = target.callWithArgumentList(
                QDBus::Block, QStringLiteral("AddItemToInternalPlaylist"),
                {file, QString(), QFileInfo(file).completeBaseName(), QString(), QString(), 0, QString(),
                 QString(), QString(), QString(), QString(), 0, QString(), QString(), 0});
            EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
            ids << answer.arguments().value(0).toString();
        }
        call(OrsenBus::kPlayerInterface, QStringLiteral("ReInitActivePlaylist"));
        return ids;
    }

    // The first frame of the recording from `from` on where the player's side (channel 0) is not
    // silent, waited for up to `ms`; -1 when none came.
    static qint64 soundFrom(const zvtest::PulseServer &server, qint64 from, int ms)
    {
        const QDeadlineTimer deadline(ms);
        qint64 frame = std::max<qint64>(from, 0);
        do {
            const QByteArray recording = server.Recorded();
            for (; (frame + 1) * 4 <= recording.size(); ++frame) {
                int16_t value = 0;
                std::memcpy(&value, recording.constData() + frame * 4, 2);
                if (value != 0)
                    return frame;
            }
            QTest::qWait(5);
        } while (!deadline.hasExpired());
        return -1;
    }
    // When frame `frame` of the recording is heard, on the steady clock.
    static Clock::time_point whenHeard(const zvtest::PulseServer &server, qint64 frame)
    {
        const Clock::time_point now = Clock::now();
        return now + std::chrono::microseconds((frame - server.FrameAt(now)) * 1000000 /
                                               zvtest::PulseServer::kRate);
    }
    static void waitUntil(Clock::time_point when)
    {
        while (Clock::now() < when)
            QTest::qWait(int(std::clamp<qint64>(
                std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count(), 1, 10)));
    }

    QString mode() const
    {
        const QDBusReply<QString> answer = player().call(QStringLiteral("GetPlayerMode"));
        return answer.isValid() ? answer.value() : answer.error().message();
    }
    int volume() const
    {
        const QVariant value = player().property("Volume");
        return value.isValid() ? value.toInt() : -1;
    }
    void setVolume(int value) { EXPECT_TRUE(player().setProperty("Volume", value)); }

    // When the player's sound first took a command sent at `sent` (before `before`), as its
    // engine wrote it down; `sent` when it took none. A command is heard from there: how soon
    // the test or the bus got the processor is no part of it, nor how long opening a file took.
    // `kinds` names the engine's commands that count ("resume": a channel let go, as every start
    // and resume ends; "pause", "stop", "seek"; "volume"); none: any. `number`, when given, is the
    // one the command carries (a volume, a channel).
    Clock::time_point reached(Clock::time_point sent, Clock::time_point before = Clock::time_point::max(),
                              const QStringList &kinds = {}, std::optional<int> number = std::nullopt) const
    {
        QFile file(m_trace);
        if (!file.open(QIODevice::ReadOnly))
            return sent;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
            if (fields.size() < 3)
                continue;
            const Clock::time_point at{std::chrono::nanoseconds(fields[0].toLongLong())};
            if (at >= sent && at < before &&
                (kinds.isEmpty() || kinds.contains(QString::fromLatin1(fields[1]))) &&
                (!number || fields[2].toInt() == *number))
                return at;
        }
        return sent;
    }

    orsentest::OrsenProgramWorld m_world;
    QString m_service;
    QString m_trace;
    std::unique_ptr<QProcess> m_player;
};

// Writes a rating into the file as zelvar2 does: through a side file, the player letting go of
// the file it plays for the write and playing on from the same place.
inline void rate(const QString &file, int stars)
{
    orsentest::EditAsTheEditorsDo(file, [stars](TMP3Object &tag) { tag.SetRating(stars); });
}

// Whether the sound that starts in [from, until) comes in with a fade: empty when it does.
inline QString fadeInFault(const ToneTimeline &heard, size_t from, size_t until)
{
    size_t first = from;
    while (first < until && heard.At(first) == ToneTimeline::kSilent)
        ++first;
    const size_t steady = first + 50; // half a second on, the fade has long ended
    if (steady >= until)
        return QStringLiteral("the recording is too short to hear the fade-in");
    const double start = std::max({heard.Level(first), heard.Level(first + 1), heard.Level(first + 2)});
    if (start <= heard.Level(steady) * 0.6)
        return {};
    return QStringLiteral("it starts at %1 % of its level instead of fading in")
        .arg(qRound(100 * start / heard.Level(steady)));
}

// A table of cases as heard, then the faults (failing the test) and the cases where the control
// stream broke too (the sound server or the recording stalled, not the player: only told).
inline void reportCases(const QStringList &table, const QStringList &faults, const QStringList &stalls)
{
    if (!table.isEmpty())
        std::cerr << table.join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    if (!stalls.isEmpty())
        std::cerr << "Where the control stream broke too (the server's or the recording's stall):\n"
                  << stalls.join(QLatin1Char('\n')).toStdString() << std::endl;
}

// A file's sound as the engine decodes it: stereo 16-bit frames at the server's rate.
inline QByteArray decoded(const QString &file)
{
    TAudioDecoder decoder(zvtest::PulseServer::kRate, TAudioDecoder::TChannels::Stereo);
    EXPECT_EQ(decoder.open(QFile::encodeName(file).toStdString()), std::string());
    QByteArray pcm;
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (int got; (got = decoder.read(block.data(), int(block.size()))) > 0;)
        pcm.append(block.constData(), got);
    return pcm;
}

// How many windows at the start and at the end of a file are not its tone: the silence the file
// brings itself to a change of track (an encoder's delay and padding, where the decoder keeps any).
inline std::pair<size_t, size_t> ownSilence(const QString &file, int tone)
{
    const ToneTimeline own(decoded(file), zvtest::PulseServer::kRate, kTones);
    size_t first = 0;
    while (first < own.Windows() && own.At(first) != tone)
        ++first;
    size_t last = own.Windows();
    while (last > first && own.At(last - 1) != tone)
        --last;
    return {first, own.Windows() - last};
}

// How long a file's own tone is heard in it, at full level.
inline double toneSeconds(const QString &file, int tone)
{
    const ToneTimeline own(decoded(file), zvtest::PulseServer::kRate, kTones);
    return ToneTimeline::Seconds(own.Count(0, own.Windows(), tone));
}

// What is heard, tone by tone: runs of three windows or more; a window or two where two tones
// meet (read as neither, or as a third) do not break the run they fall in.
struct ToneRun {
    int kind;
    size_t first, end;
};

inline std::vector<ToneRun> toneRuns(const ToneTimeline &heard)
{
    std::vector<ToneRun> runs;
    for (size_t w = 0; w < heard.Windows(); ++w) {
        const int kind = heard.At(w);
        if (kind < 0)
            continue;
        if (runs.empty() || runs.back().kind != kind || runs.back().end != w)
            runs.push_back({kind, w, w});
        runs.back().end = w + 1;
    }
    std::vector<ToneRun> tones;
    for (const ToneRun &run : runs) {
        if (run.end - run.first < 3)
            continue;
        if (!tones.empty() && tones.back().kind == run.kind && run.first - tones.back().end <= 2)
            tones.back().end = run.end;
        else
            tones.push_back(run);
    }
    return tones;
}

inline QString describe(const std::vector<ToneRun> &runs)
{
    QStringList order;
    for (size_t i = 0; i < runs.size(); ++i)
        order << QStringLiteral("%1 %2 s (then %3 s)")
                     .arg(kToneNames[runs[i].kind])
                     .arg(ToneTimeline::Seconds(runs[i].end - runs[i].first), 0, 'f', 2)
                     .arg(i + 1 < runs.size() ? ToneTimeline::Seconds(runs[i + 1].first - runs[i].end) : 0.0,
                          0, 'f', 2);
    return order.join(QStringLiteral(", "));
}

// Files played one after another: the runs heard are the files in that order, each whole (the
// first comes in with a fade, whose start is below the tone's level; the last may be cut by a
// stop), and between two of them no more than the files' own silence and a window or two where
// they meet.
inline void expectGapless(const std::vector<ToneRun> &runs, const std::vector<int> &files,
                          const std::map<int, double> &seconds,
                          const std::map<int, std::pair<size_t, size_t>> &own, bool firstFadesIn = true)
{
    const std::string told = describe(runs).toStdString();
    ASSERT_EQ(runs.size(), files.size()) << told;
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(runs[i].kind, files[i]) << told;
        if (i + 1 == files.size())
            continue;
        const double whole = ToneTimeline::Seconds(runs[i].end - runs[i].first);
        if (i == 0 && firstFadesIn)
            EXPECT_NEAR(whole, seconds.at(files[i]) - 0.1, 0.1) << told;
        else
            EXPECT_NEAR(whole, seconds.at(files[i]), 0.05) << told;
        const size_t allowed = own.at(files[i]).second + own.at(files[i + 1]).first + 3;
        EXPECT_LE(runs[i + 1].first - runs[i].end, allowed) << told;
    }
}

// A rising sweep: its pitch tells which moment of the file is heard. From 300 Hz, 400 Hz more
// every second.
constexpr double kSweepFrom = 300.0;
constexpr double kSweepRise = 400.0;

inline mvtest::Pcm sweep(double seconds)
{
    mvtest::Pcm pcm;
    const size_t frames = size_t(seconds * pcm.rate);
    pcm.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / pcm.rate;
        // On the left; the right is the control stream's.
        pcm.samples[i * 2] =
            int16_t(std::lround(12000 * std::sin(2 * M_PI * (kSweepFrom * t + kSweepRise * t * t / 2))));
        pcm.samples[i * 2 + 1] = 0;
    }
    return pcm;
}

// The moment of the sweep heard in [from, from + frames) of channel 0, in seconds of the file:
// its pitch from rising zero crossings, quiet or loud alike.
inline std::optional<double> sweepMoment(const QByteArray &recording, qint64 from, qint64 frames)
{
    const auto sample = [&](qint64 frame) {
        int16_t value = 0;
        std::memcpy(&value, recording.constData() + frame * 4, 2);
        return value;
    };
    double first = -1, last = -1;
    int periods = -1;
    for (qint64 i = std::max<qint64>(from, 0) + 1; i < from + frames && (i + 1) * 4 <= recording.size();
         ++i) {
        const int16_t before = sample(i - 1), now = sample(i);
        if (before < 0 && now >= 0) {
            const double at = double(i - 1) + double(-before) / double(now - before);
            if (first < 0)
                first = at;
            last = at;
            ++periods;
        }
    }
    if (periods < 2)
        return std::nullopt;
    const double hz = periods * zvtest::PulseServer::kRate / (last - first);
    return (hz - kSweepFrom) / kSweepRise;
}

// The moment of the sweep at output frame `edge` of the recording (a silence's start or end),
// from 100 ms of sound before it (direction -1) or after it (1), a window at a time: the moment
// goes on as the recording does. None when too little of the sweep is heard there.
inline std::optional<double> sweepMomentBeside(const QByteArray &recording, qint64 edge, int direction)
{
    const qint64 window = zvtest::PulseServer::kRate / 100;
    double sum = 0;
    int count = 0;
    for (int w = 1; w <= 10; ++w) {
        const qint64 start = direction < 0 ? edge - qint64(w + 1) * window : edge + qint64(w) * window;
        if (const std::optional<double> moment = sweepMoment(recording, start, window)) {
            sum += *moment - double(start + window / 2 - edge) / zvtest::PulseServer::kRate;
            ++count;
        }
    }
    return count >= 5 ? std::optional(sum / count) : std::nullopt;
}

// The frames of a file's sound on channel 0 as the engine decodes it: from its first sample
// that is not silent to its last.
inline qint64 soundFrames(const QString &file)
{
    const QByteArray pcm = decoded(file);
    qint64 first = -1, last = -1;
    for (qint64 frame = 0; (frame + 1) * 4 <= pcm.size(); ++frame) {
        int16_t value = 0;
        std::memcpy(&value, pcm.constData() + frame * 4, 2);
        if (value != 0) {
            first = first < 0 ? frame : first;
            last = frame;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace soundwalk
