// The engine on the sound server's device output, heard through a private PulseAudio server's
// null sink: what the sink plays is recorded from its monitor.

#include "platform/audio/pulse/PulseAudioOutput.h"
#include "platform/audio/AudioEngine.h"

#include "AudioFixtures.h"
#include "support/BusyLoops.h"
#include "support/PulseServer.h"
#include "support/ToneTimeline.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

using namespace mvtest;

namespace {

using Clock = zvtest::PulseServer::Clock;

// One server for the program's tests but the one that ends its own.
zvtest::PulseServer &server()
{
    static zvtest::PulseServer instance;
    static const bool pointed = [] {
        qputenv("PULSE_SERVER", instance.Address().toLocal8Bit());
        return true;
    }();
    Q_UNUSED(pointed);
    return instance;
}

Pcm toPcm(const QByteArray &bytes)
{
    Pcm pcm;
    pcm.rate = zvtest::PulseServer::kRate;
    pcm.channels = zvtest::PulseServer::kChannels;
    pcm.samples.resize(size_t(bytes.size()) / 2);
    std::memcpy(pcm.samples.data(), bytes.constData(), pcm.samples.size() * 2);
    return pcm;
}

double seconds(size_t frames)
{
    return double(frames) / zvtest::PulseServer::kRate;
}

// Stretches of the recording louder than the threshold, split where it is quiet for 300 ms.
std::vector<LoudSpan> loudParts(const Pcm &pcm, double threshold)
{
    std::vector<LoudSpan> parts;
    const size_t window = size_t(pcm.rate / 100);
    size_t quiet = 0;
    for (size_t start = 0; start + window <= pcm.frames(); start += window) {
        if (loudSpan(slice(pcm, start, window), threshold).loudFrames == 0) {
            ++quiet;
            continue;
        }
        if (parts.empty() || quiet >= 30)
            parts.push_back({start, start, 0, 0});
        parts.back().endFrame = start + window;
        parts.back().loudFrames += window;
        quiet = 0;
    }
    return parts;
}

void countEnd(int, void *userData)
{
    ++*static_cast<std::atomic<int> *>(userData);
}

class PulseAudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server().Ready()) << server().Error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        TPulseAudioDeviceOutput::install();
    }
    void TearDown() override
    {
        m_engine.close();
        server().StopRecording();
        TAudioEngine::setDeviceOutput(nullptr);
    }
    // The engine on the server's sink, with a buffer long enough that a late stop would show.
    void start(int bufferMs)
    {
        ASSERT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
        m_engine.setBufferSize(bufferMs);
        ASSERT_EQ(m_engine.init(44100), QString());
    }
    // Plays the file on an engine with that buffer while the sink is recorded: the channel, or
    // -1. m_played runs from just before the start.
    int playRecorded(const char *name, const Pcm &pcm, int bufferMs)
    {
        start(bufferMs);
        EXPECT_TRUE(server().StartRecording());
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeBytes(path.toStdString(), wavBytes(pcm)));
        m_stream = m_engine.openStream(path, nullptr);
        EXPECT_NE(m_stream, 0);
        EXPECT_TRUE(m_engine.setEndCallback(m_stream, countEnd, &m_ends));
        m_played.start();
        return m_engine.play(m_stream);
    }
    double playedSeconds() const { return m_played.elapsed() / 1000.0; }
    void waitForTheEnd()
    {
        QElapsedTimer waited;
        waited.start();
        while (m_ends == 0 && waited.elapsed() < 30000)
            waitMs(20);
        EXPECT_GT(m_ends, 0);
    }
    static void waitMs(int ms) { QThread::msleep(ulong(ms)); }

    QTemporaryDir m_dir;
    TAudioEngine m_engine;
    int m_stream = 0;
    QElapsedTimer m_played;
    std::atomic<int> m_ends{0};
};

TEST_F(PulseAudioOutputTest, TheServersSinkIsTheDeviceAndATonePlaysOnIt)
{
    const QStringList devices = TPulseAudioDeviceOutput().deviceNames();
    ASSERT_FALSE(devices.isEmpty());
    EXPECT_EQ(m_engine.driverNames(), devices);
    ASSERT_GE(playRecorded("a.wav", tone(440.0, 2.0), 200), 0);
    waitForTheEnd();
    waitMs(800);
    const Pcm heard = toPcm(server().StopRecording());
    const LoudSpan span = loudSpan(heard, 2000);
    EXPECT_NEAR(seconds(span.loudFrames), 2.0, 0.2);
    EXPECT_GT(span.loudestRms, 6000);
    EXPECT_NEAR(toneFrequency(heard, span.firstFrame, span.endFrame - span.firstFrame, 2000), 440.0, 2.0);

    qputenv("ZV_AUDIO_OUTPUT", "null");
    EXPECT_TRUE(m_engine.driverNames().isEmpty());
    EXPECT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
    qunsetenv("ZV_AUDIO_OUTPUT");
}

// The output holds a buffer of what was mixed; a stop, a pause or a seek drops it, so what the
// user asked for is heard at once rather than a buffer (here up to three seconds) later.
TEST_F(PulseAudioOutputTest, AStopIsHeardAtOnce)
{
    ASSERT_GE(playRecorded("s.wav", tone(440.0, 8.0), 3000), 0);
    waitMs(1500);
    ASSERT_TRUE(m_engine.stopStream(m_stream));
    const double elapsed = playedSeconds();
    waitMs(3000);
    const LoudSpan span = loudSpan(toPcm(server().StopRecording()), 2000);
    EXPECT_GT(seconds(span.loudFrames), 0.5);
    EXPECT_LT(seconds(span.loudFrames), elapsed + 0.25);
}

TEST_F(PulseAudioOutputTest, APauseIsHeardAtOnceAndTheResumeLosesNothing)
{
    const int channel = playRecorded("p.wav", tone(440.0, 4.0), 3000);
    ASSERT_GE(channel, 0);
    waitMs(1200);
    ASSERT_TRUE(m_engine.setPaused(channel, true));
    const double beforePause = playedSeconds();
    waitMs(1500);
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    waitForTheEnd();
    waitMs(1500);
    const std::vector<LoudSpan> parts = loudParts(toPcm(server().StopRecording()), 2000);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_LT(seconds(parts[0].loudFrames), beforePause + 0.25);
    // What the pause dropped from the output comes again after it: the whole file is heard.
    EXPECT_NEAR(seconds(parts[0].loudFrames + parts[1].loudFrames), 4.0, 0.25);
}

TEST_F(PulseAudioOutputTest, ASeekIsHeardAtOnce)
{
    // Three seconds of 440 Hz, then six of 880 Hz: after the seek only the higher tone may come.
    Pcm both = tone(440.0, 3.0);
    const Pcm upper = tone(880.0, 6.0);
    both.samples.insert(both.samples.end(), upper.samples.begin(), upper.samples.end());
    ASSERT_GE(playRecorded("k.wav", both, 3000), 0);
    waitMs(1500);
    ASSERT_TRUE(m_engine.setPosition(m_stream, m_engine.length(m_stream) * 2 / 3));
    const double beforeSeek = playedSeconds();
    waitMs(1500);
    ASSERT_TRUE(m_engine.stopStream(m_stream));
    const Pcm heard = toPcm(server().StopRecording());
    // The low tone lasts as long as it played before the seek, not a buffer longer.
    const size_t window = size_t(heard.rate / 20);
    size_t low = 0;
    size_t high = 0;
    for (size_t start = 0; start + window <= heard.frames(); start += window) {
        const Pcm piece = slice(heard, start, window);
        if (loudSpan(piece, 2000).loudFrames < window)
            continue;
        (measuredFrequency(piece, 0, window) < 660.0 ? low : high) += window;
    }
    EXPECT_GT(seconds(low), 0.2);
    EXPECT_LT(seconds(low), beforeSeek + 0.25);
    EXPECT_GT(seconds(high), 0.5);
}

// The server's playback streams, one line each (id, sink, client, format).
QStringList playbackStreams(const zvtest::PulseServer &on)
{
    return on.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A tone on one channel of a stereo file, the other silent: the engine's stream and another
// program's are told apart in the sink by the side they play on.
Pcm toneOn(int channel, double hz, double seconds)
{
    Pcm pcm = tone(hz, seconds);
    for (size_t frame = 0; frame < pcm.frames(); ++frame)
        pcm.samples[frame * 2 + size_t(1 - channel)] = 0;
    return pcm;
}

// A user's commands, one after another, round after round: each is heard at once, nothing of
// what went before follows it, and the output is one stream that lives through them all. Beside
// it another program's steady stream, on the other side: where that breaks too, the server or
// the recording stalled, not the engine.
TEST_F(PulseAudioOutputTest, EveryCommandOfASequenceIsHeardAtOnceOnOneStream)
{
    enum { A, B1, B2, C };
    const std::vector<double> tones = {400.0, 560.0, 1000.0, 750.0};
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B1"), QStringLiteral("B2"),
                               QStringLiteral("C")};
    Pcm b = toneOn(0, tones[B1], 5.0);
    const Pcm upper = toneOn(0, tones[B2], 5.0);
    b.samples.insert(b.samples.end(), upper.samples.begin(), upper.samples.end());
    const QString fileA = m_dir.filePath(QStringLiteral("a.wav"));
    const QString fileB = m_dir.filePath(QStringLiteral("b.wav"));
    const QString fileC = m_dir.filePath(QStringLiteral("c.wav"));
    const QString control = m_dir.filePath(QStringLiteral("control.wav"));
    ASSERT_TRUE(writeBytes(fileA.toStdString(), wavBytes(toneOn(0, tones[A], 10.0))));
    ASSERT_TRUE(writeBytes(fileB.toStdString(), wavBytes(b)));
    ASSERT_TRUE(writeBytes(fileC.toStdString(), wavBytes(toneOn(0, tones[C], 10.0))));
    ASSERT_TRUE(writeBytes(control.toStdString(), wavBytes(toneOn(1, 300.0, 30.0))));
    start(200);
    const QStringList streams = playbackStreams(server());
    ASSERT_EQ(streams.size(), 1) << streams.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(server().StartControl(control));
    ASSERT_TRUE(server().StartRecording());

    int stream = 0;
    int channel = -1;
    // When the engine was given the command (and, for a file, when the one before was stopped);
    // where that is in the recording is known once it is done. A file is played once it is
    // open: how long the machine takes to open it is no part of how soon it is heard.
    struct Mark {
        QString what;
        Clock::time_point began;
        Clock::time_point given;
        int heard;
        qint64 frame = 0;
        qint64 beganFrame = 0;
    };
    std::vector<Mark> marks;
    const auto playFile = [&](const QString &what, const QString &file, int heard) {
        const Clock::time_point began = Clock::now();
        if (stream != 0) {
            EXPECT_TRUE(m_engine.stopStream(stream));
            EXPECT_TRUE(m_engine.closeStream(stream));
        }
        stream = m_engine.openStream(file, nullptr);
        ASSERT_NE(stream, 0);
        marks.push_back({what, began, Clock::now(), heard});
        channel = m_engine.play(stream);
        ASSERT_GE(channel, 0);
        waitMs(600);
    };
    const auto give = [&](const QString &what, int heard, const std::function<void()> &act) {
        const Clock::time_point given = Clock::now();
        marks.push_back({what, given, given, heard});
        act();
        waitMs(600);
    };
    for (int round = 1; round <= 3; ++round) {
        playFile(QStringLiteral("play A"), fileA, A);
        playFile(QStringLiteral("play B"), fileB, B1);
        give(QStringLiteral("seek"), B2,
             [&] { EXPECT_TRUE(m_engine.setPosition(stream, m_engine.length(stream) * 7 / 10)); });
        give(QStringLiteral("pause"), zvtest::ToneTimeline::kSilent,
             [&] { EXPECT_TRUE(m_engine.setPaused(channel, true)); });
        give(QStringLiteral("resume"), B2, [&] { EXPECT_TRUE(m_engine.setPaused(channel, false)); });
        playFile(QStringLiteral("play C"), fileC, C);
        give(QStringLiteral("stop"), zvtest::ToneTimeline::kSilent,
             [&] { EXPECT_TRUE(m_engine.stopStream(stream)); });
    }
    // The engine's one stream, the same as before the first command, and the control's.
    const QStringList playing = playbackStreams(server());
    EXPECT_EQ(playing.size(), 2) << playing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(playing.contains(streams.value(0))) << playing.join(QLatin1Char('\n')).toStdString();
    const QByteArray recording = server().StopRecording();
    server().StopControl();
    const zvtest::ToneTimeline heard(recording, zvtest::PulseServer::kRate, tones);
    const zvtest::ToneTimeline other(recording, zvtest::PulseServer::kRate, {300.0}, 800, 1);
    for (Mark &mark : marks) {
        mark.frame = server().FrameAt(mark.given);
        mark.beganFrame = server().FrameAt(mark.began);
    }
    QStringList faults;
    QStringList stalls;
    for (size_t i = 0; i < marks.size(); ++i) {
        const size_t from = heard.WindowOf(marks[i].frame);
        const size_t until = i + 1 < marks.size() ? heard.WindowOf(marks[i + 1].beganFrame) : heard.Windows();
        const QString fault = heard.Judge(from, until, marks[i].heard, names);
        if (!fault.isEmpty())
            (other.LongestGapIn(from, until, 0) > 0 ? stalls : faults)
                << QStringLiteral("command %1 (%2): %3").arg(i).arg(marks[i].what, fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    if (!stalls.isEmpty())
        std::cerr << "Where the control stream broke too (the server's or the recording's stall):\n"
                  << stalls.join(QLatin1Char('\n')).toStdString() << std::endl;
}

// The sound server goes away while a file plays, and comes back: the loss is said once, the
// file plays on unheard in real time, and once the server is back it is heard again.
TEST_F(PulseAudioOutputTest, ALostServerIsSaidOnceAndTheFileIsHeardAgainWhenItIsBack)
{
    zvtest::PulseServer own;
    ASSERT_TRUE(own.Ready()) << own.Error().toStdString();
    const zvtest::ScopedPulseServer pointed(own.Address());
    std::atomic<int> lost{0};
    std::atomic<int> back{0};
    TAudioEngine::setOutputStatusHandler(
        [&](bool available, const QString &) { ++(available ? back : lost); });
    const auto waitFor = [](const std::function<bool()> &done, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms)
            waitMs(20);
        return done();
    };
    start(200);
    const QString path = m_dir.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(writeBytes(path.toStdString(), wavBytes(tone(440.0, 30.0))));
    m_stream = m_engine.openStream(path, nullptr);
    ASSERT_NE(m_stream, 0);
    ASSERT_GE(m_engine.play(m_stream), 0);
    waitMs(500);

    own.Kill();
    EXPECT_TRUE(waitFor([&] { return lost > 0; }, 5000));
    const int64_t before = m_engine.timeMs(m_stream);
    waitMs(1500);
    EXPECT_NEAR(double(m_engine.timeMs(m_stream) - before), 1500.0, 400.0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(back, 0);

    ASSERT_TRUE(own.Restart()) << own.Error().toStdString();
    ASSERT_TRUE(own.StartRecording());
    EXPECT_TRUE(waitFor([&] { return back > 0; }, 10000));
    waitMs(1500);
    const Pcm heard = toPcm(own.StopRecording());
    EXPECT_GT(seconds(loudSpan(heard, 2000).loudFrames), 1.0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(back, 1);
    m_engine.close();
    TAudioEngine::setOutputStatusHandler({});
}

// How many times the tone of [from, to) stops for a window or more.
int dropouts(const zvtest::ToneTimeline &heard, size_t from, size_t to, int kind)
{
    int count = 0;
    for (size_t w = from + 1; w < to; ++w)
        count += heard.At(w) != kind && heard.At(w - 1) == kind ? 1 : 0;
    return count;
}

// Steady play on a machine busy with twice as many spinning threads as it has cores, beside
// another program's stream in the same sink: the engine's stream plays on without a drop, as
// the other program's does. The mixing thread may be held up for a while; what the output
// holds covers it.
TEST_F(PulseAudioOutputTest, SteadyPlayOnABusyMachineHasNoDropouts)
{
    enum { Ours, Theirs };
    const QString control = m_dir.filePath(QStringLiteral("control.wav"));
    ASSERT_TRUE(writeBytes(control.toStdString(), wavBytes(toneOn(1, 700.0, 22.0))));
    const QString ours = m_dir.filePath(QStringLiteral("ours.wav"));
    ASSERT_TRUE(writeBytes(ours.toStdString(), wavBytes(toneOn(0, 500.0, 20.0))));
    start(200);
    ASSERT_TRUE(server().StartControl(control));
    ASSERT_TRUE(server().StartRecording());
    m_stream = m_engine.openStream(ours, nullptr);
    ASSERT_NE(m_stream, 0);
    ASSERT_GE(m_engine.play(m_stream), 0);
    int loops = 0;
    {
        const zvtest::BusyLoops busy;
        loops = busy.Count();
        waitMs(16000);
    }
    EXPECT_TRUE(m_engine.stopStream(m_stream));
    server().StopControl();
    const QByteArray bytes = server().StopRecording();
    const zvtest::ToneTimeline heard(bytes, zvtest::PulseServer::kRate, {500.0}, 800, Ours);
    const zvtest::ToneTimeline other(bytes, zvtest::PulseServer::kRate, {700.0}, 800, Theirs);
    // The span each was heard over, less a window at either end.
    const auto span = [](const zvtest::ToneTimeline &timeline) {
        const std::optional<size_t> first = timeline.FirstRun(0, timeline.Windows(), 0);
        size_t last = timeline.Windows();
        while (last > 0 && timeline.At(last - 1) != 0)
            --last;
        return first && last > *first + 2 ? std::pair(*first + 1, last - 1) : std::pair<size_t, size_t>(0, 0);
    };
    const auto [from, to] = span(heard);
    const auto [otherFrom, otherTo] = span(other);
    ASSERT_GT(zvtest::ToneTimeline::Seconds(to - from), 15.0) << "the engine's stream was hardly heard";
    const int theirs = dropouts(other, otherFrom, otherTo, 0);
    EXPECT_EQ(dropouts(heard, from, to, 0), 0)
        << "beside " << loops << " busy threads; the longest drop lasted "
        << zvtest::ToneTimeline::Seconds(heard.LongestGapIn(from, to, 0))
        << " s; the other program's stream had " << theirs << " drops";
}

// A volume step is heard soon, though the output holds much more than that ahead of the
// speaker: what it holds is written again at the new volume.
TEST_F(PulseAudioOutputTest, AVolumeStepIsHeardSoonWhateverTheOutputHolds)
{
    const int channel = playRecorded("v.wav", tone(440.0, 6.0), 200);
    ASSERT_GE(channel, 0);
    waitMs(1500);
    const Clock::time_point given = Clock::now();
    ASSERT_TRUE(m_engine.setVolume(channel, 64));
    waitMs(1500);
    ASSERT_TRUE(m_engine.stopStream(m_stream));
    const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate, {440.0}, 300);
    const size_t at = heard.WindowOf(server().FrameAt(given));
    ASSERT_GT(heard.Windows(), at + 100);
    const double before = heard.Level(at - 20);
    const double after = heard.Level(at + 100);
    EXPECT_NEAR(after / before, 64.0 / 255.0, 0.05);
    size_t quieter = at;
    while (quieter < at + 100 && heard.Level(quieter) > (before + after) / 2)
        ++quieter;
    EXPECT_LT(zvtest::ToneTimeline::Seconds(quieter - at), 0.15);
    // Nothing but the tone, without a drop, across the step.
    EXPECT_EQ(heard.LongestGapIn(at - 50, at + 100, 0), 0u);
}

// Pcm of tones one after another: (hz, seconds).
Pcm tones(const std::vector<std::pair<double, double>> &parts)
{
    Pcm pcm;
    for (const auto &[hz, length] : parts) {
        const Pcm part = tone(hz, length);
        pcm.samples.insert(pcm.samples.end(), part.samples.begin(), part.samples.end());
    }
    return pcm;
}

// A start that comes just after the output held (all there was to hear was heard) is heard from
// its first frame, however late the sound server takes the hold. Here the server is stopped as
// a busy machine holds it up; its device's clock runs on, and once it goes on its device thread
// plays the time it lost from what it holds before its other thread takes the hold and the start
// that came meanwhile.
TEST_F(PulseAudioOutputTest, AStartJustAfterTheOutputHeldIsHeardFromItsFirstFrame)
{
    enum { First, Then };
    ASSERT_GE(playRecorded("h.wav", tone(700.0, 0.3), 500), 0);
    const QString next = m_dir.filePath(QStringLiteral("n.wav"));
    ASSERT_TRUE(writeBytes(next.toStdString(), wavBytes(tones({{1000.0, 0.25}, {400.0, 0.5}}))));
    const int stream = m_engine.openStream(next, nullptr);
    ASSERT_NE(stream, 0);
    waitForTheEnd();
    const auto pid = pid_t(server().ProcessId());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // Let go from beside, whatever the start waits for meanwhile.
    int thawed = -1;
    std::thread thaw([pid, &thawed] {
        QThread::msleep(800);
        thawed = ::kill(pid, SIGCONT);
    });
    // The output holds a quarter second after the last sound was heard.
    waitMs(600);
    const int channel = m_engine.play(stream);
    thaw.join();
    ASSERT_EQ(thawed, 0) << "the server was not let go";
    ASSERT_GE(channel, 0);
    waitMs(2000);
    EXPECT_TRUE(m_engine.stopStream(stream));
    const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate, {1000.0, 400.0});
    const std::optional<size_t> first = heard.FirstRun(0, heard.Windows(), First, 2);
    ASSERT_TRUE(first) << "its first tone is not heard";
    const std::optional<size_t> then = heard.FirstRun(*first, heard.Windows(), Then);
    ASSERT_TRUE(then) << "its second tone is not heard";
    EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(*first, *then, First)), 0.25, 0.02);
    EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(*then, heard.Windows(), Then)), 0.5, 0.02);
}

// The output holds seconds ahead of the speaker, but the engine tells where the speaker is: its
// position is the one heard, the end comes when the last frame is heard, and a pause when the
// whole file is mixed already holds it there; the resume plays the rest.
TEST_F(PulseAudioOutputTest, PositionsPausesAndEndsAreWhereTheOutputPlays)
{
    enum { Low, High };
    const std::vector<double> pitches = {440.0, 880.0};
    const int channel = playRecorded("e.wav", tones({{440.0, 2.0}, {880.0, 1.0}}), 200);
    ASSERT_GE(channel, 0);
    waitMs(1000);
    // Where the speaker is, not where the mixing is (the whole file by now).
    EXPECT_NEAR(double(m_engine.timeMs(m_stream)), playedSeconds() * 1000, 200.0);
    EXPECT_TRUE(m_engine.isPlaying(channel));
    waitMs(500);
    const Clock::time_point paused = Clock::now();
    ASSERT_TRUE(m_engine.setPaused(channel, true));
    const double heardBeforePause = m_engine.timeMs(m_stream) / 1000.0;
    EXPECT_NEAR(heardBeforePause, 1.5, 0.25);
    waitMs(1000);
    EXPECT_EQ(m_ends, 0);
    const Clock::time_point resumed = Clock::now();
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    waitForTheEnd();
    const Clock::time_point ended = Clock::now();
    waitMs(300);
    const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate, pitches);
    const size_t pauseAt = heard.WindowOf(server().FrameAt(paused));
    const size_t resumeAt = heard.WindowOf(server().FrameAt(resumed));
    const size_t endAt = heard.WindowOf(server().FrameAt(ended));
    EXPECT_TRUE(heard.Judge(pauseAt, resumeAt, zvtest::ToneTimeline::kSilent, {"low", "high"}).isEmpty());
    // The rest of the file, whole: what was left of the low tone, then the high one.
    const std::optional<size_t> high = heard.FirstRun(resumeAt, heard.Windows(), High);
    ASSERT_TRUE(high.has_value());
    EXPECT_NEAR(zvtest::ToneTimeline::Seconds(*high - resumeAt), 2.0 - heardBeforePause, 0.15);
    EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(*high, heard.Windows(), High)), 1.0, 0.05);
    // The end is told once the last of it is heard, not seconds before.
    size_t last = heard.Windows();
    while (last > 0 && heard.At(last - 1) != High)
        --last;
    EXPECT_LT(std::abs(double(endAt) - double(last)) * zvtest::ToneTimeline::kWindowMs, 150.0);
    EXPECT_EQ(m_ends, 1);
}

// A follower takes over from a file mixed to its end while that end is still to be heard; the
// file is then closed (the user is done with it): the close is of what is heard, the file, which
// falls silent at once, and its follower goes with it, never heard.
TEST_F(PulseAudioOutputTest, AFileClosedBeforeItsEndIsHeardTakesItsFollowerWithIt)
{
    enum { First, SecondStart, SecondRest };
    const std::vector<double> pitches = {440.0, 620.0, 900.0};
    const QString second = m_dir.filePath(QStringLiteral("second.wav"));
    ASSERT_TRUE(writeBytes(second.toStdString(), wavBytes(tones({{620.0, 0.6}, {900.0, 3.0}}))));
    const int channel = playRecorded("first.wav", tones({{440.0, 2.5}}), 200);
    ASSERT_GE(channel, 0);
    const int follower = m_engine.openStream(second, nullptr);
    ASSERT_NE(follower, 0);
    ASSERT_TRUE(m_engine.setFollower(m_stream, follower));
    // Mixed past the first file's end: the follower has the channel, and the first is heard.
    QElapsedTimer waited;
    waited.start();
    while (m_engine.channelOf(follower) != channel && waited.elapsed() < 5000)
        waitMs(1);
    ASSERT_EQ(m_engine.channelOf(follower), channel);
    EXPECT_LT(m_engine.timeMs(m_stream), 2500);
    const Clock::time_point closed = Clock::now();
    ASSERT_TRUE(m_engine.closeStream(m_stream));
    waitMs(1200);
    const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate, pitches);
    const size_t at = heard.WindowOf(server().FrameAt(closed));
    const QString fault = heard.Judge(at, at + 100, zvtest::ToneTimeline::kSilent,
                                      {"first", "second's start", "second's rest"});
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    EXPECT_EQ(m_engine.channelOf(follower), -1);
    EXPECT_TRUE(m_engine.closeStream(follower));
    m_stream = 0;
}

// The stretches where channel 0 of the recording is all zeros for at least `frames`, after the
// first sound: (first silent frame, first frame of sound after it, or the end).
std::vector<std::pair<size_t, size_t>> silences(const Pcm &pcm, size_t frames)
{
    std::vector<std::pair<size_t, size_t>> found;
    bool sounded = false;
    size_t run = 0;
    for (size_t i = 0; i <= pcm.frames(); ++i) {
        if (i < pcm.frames() && pcm.samples[i * 2] == 0) {
            ++run;
            continue;
        }
        if (sounded && run >= frames)
            found.emplace_back(i - run, i);
        sounded = true;
        run = 0;
    }
    return found;
}

// The loudest sample of channel 0 in [from, to).
int peakIn(const Pcm &pcm, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, pcm.frames()); ++i)
        peak = std::max(peak, std::abs(int(pcm.samples[i * 2])));
    return peak;
}

// A fade as the player's: the engine moves the volume a step a millisecond, frame by frame.
void fade(TAudioEngine &engine, int channel, int from, int to)
{
    if (to == 0) {
        engine.fadeOut(channel);
    } else {
        engine.setVolume(channel, to);
        engine.fadeIn(channel, from);
    }
}

// A pause or a stop after a fade to 0 comes once the fade is heard to silence: the output is not
// cut mid-wave (a click); and a resume from 0 starts from silence.
TEST_F(PulseAudioOutputTest, AFadeIsHeardToSilenceBeforeAPauseOrAStopCutsTheOutput)
{
    const int channel = playRecorded("f.wav", tone(440.0, 10.0), 200);
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(m_engine.setVolume(channel, 192));
    waitMs(1200);
    fade(m_engine, channel, 192, 0);
    ASSERT_TRUE(m_engine.setPaused(channel, true));
    waitMs(700);
    // As the player resumes: the fade-in is asked for, then the channel let go.
    fade(m_engine, channel, 0, 192);
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    waitMs(1200);
    fade(m_engine, channel, 192, 0);
    ASSERT_TRUE(m_engine.stopStream(m_stream));
    waitMs(600);
    const Pcm heard = toPcm(server().StopRecording());
    // 1 % of full scale; the tone's own peak is 12,000 at volume 255.
    constexpr int kQuiet = 328;
    const size_t fiveMs = zvtest::PulseServer::kRate / 200;
    const auto quiet = silences(heard, zvtest::PulseServer::kRate / 50);
    ASSERT_EQ(quiet.size(), 2u) << "the pause's silence and the stop's";
    const char *what[] = {"pause", "stop"};
    for (size_t i = 0; i < quiet.size(); ++i)
        EXPECT_LT(peakIn(heard, quiet[i].first - fiveMs, quiet[i].first), kQuiet)
            << "the last 5 ms before the " << what[i] << "'s silence";
    EXPECT_LT(peakIn(heard, quiet[0].second, quiet[0].second + fiveMs), kQuiet)
        << "the first 5 ms of the resume";
    // The fade itself is heard: its last 50 ms are well below the tone at volume 192.
    EXPECT_LT(peakIn(heard, quiet[0].first - 10 * fiveMs, quiet[0].first), 12000 * 192 / 255 / 2);
}

// A file is mixed to its end long before the end is heard: a volume step in its last seconds is
// heard as soon as one in its middle, and a fade to silence there lets a pause cut without a
// click; the pause holds past where the file would have ended.
TEST_F(PulseAudioOutputTest, AStepInAFilesLastSecondsIsHeardAsSoonAsInItsMiddle)
{
    const int channel = playRecorded("n.wav", tone(440.0, 3.0), 200);
    ASSERT_GE(channel, 0);
    // 1.4 s before its end: all of it is mixed, and the output holds it.
    waitMs(1600);
    const Clock::time_point given = Clock::now();
    ASSERT_TRUE(m_engine.setVolume(channel, 64));
    waitMs(250);
    fade(m_engine, channel, 64, 0);
    EXPECT_TRUE(m_engine.setPaused(channel, true)) << "the file ended before its pause";
    waitMs(1500);
    EXPECT_EQ(m_ends, 0) << "the end came while paused";
    const QByteArray bytes = server().StopRecording();
    const zvtest::ToneTimeline heard(bytes, zvtest::PulseServer::kRate, {440.0}, 100);
    const size_t at = heard.WindowOf(server().FrameAt(given));
    ASSERT_GT(heard.Windows(), at + 20);
    const double before = heard.Level(at - 20);
    const double after = heard.Level(at + 15);
    EXPECT_NEAR(after / before, 64.0 / 255.0, 0.05) << "0.15 s after the step";
    const Pcm pcm = toPcm(bytes);
    const auto quiet = silences(pcm, zvtest::PulseServer::kRate / 50);
    ASSERT_EQ(quiet.size(), 1u) << "the pause's silence, to the end";
    const size_t fiveMs = zvtest::PulseServer::kRate / 200;
    EXPECT_LT(peakIn(pcm, quiet[0].first - fiveMs, quiet[0].first), 328)
        << "the last 5 ms before the pause's silence";
    EXPECT_EQ(quiet[0].second, pcm.frames()) << "sound after the pause";
}

// The playing file's follower took over the channel (the file is mixed to its end), and is
// closed before it is heard (what the player goes on with changed): the file is heard to its end
// and told ended there; a new follower given then follows it without a gap.
TEST_F(PulseAudioOutputTest, AFollowerDroppedBeforeItIsHeardLeavesThePlayingFileWhole)
{
    enum { First, Dropped, Next };
    const std::vector<double> pitches = {440.0, 880.0, 660.0};
    const QStringList names = {QStringLiteral("first"), QStringLiteral("dropped"), QStringLiteral("next")};
    const QString dropped = m_dir.filePath(QStringLiteral("dropped.wav"));
    const QString next = m_dir.filePath(QStringLiteral("next.wav"));
    ASSERT_TRUE(writeBytes(dropped.toStdString(), wavBytes(tone(pitches[Dropped], 3.0))));
    ASSERT_TRUE(writeBytes(next.toStdString(), wavBytes(tone(pitches[Next], 1.5))));
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "then another follower" : "dropped alone");
        m_ends = 0;
        const int channel =
            playRecorded(another ? "first2.wav" : "first1.wav", tone(pitches[First], 3.0), 200);
        ASSERT_GE(channel, 0);
        const int follower = m_engine.openStream(dropped, nullptr);
        ASSERT_NE(follower, 0);
        ASSERT_TRUE(m_engine.setFollower(m_stream, follower));
        // Mixed past the first file's end: the follower has the channel, the first is heard.
        QElapsedTimer waited;
        waited.start();
        while (m_engine.channelOf(follower) != channel && waited.elapsed() < 5000)
            waitMs(1);
        ASSERT_EQ(m_engine.channelOf(follower), channel);
        ASSERT_LT(m_engine.timeMs(m_stream), 3000) << "the first file was heard to its end already";
        ASSERT_TRUE(m_engine.setEndCallback(follower, nullptr, nullptr));
        ASSERT_TRUE(m_engine.closeStream(follower));
        EXPECT_EQ(m_engine.channelOf(m_stream), channel);
        EXPECT_TRUE(m_engine.isPlaying(channel));
        int taker = 0;
        if (another) {
            taker = m_engine.openStream(next, nullptr);
            ASSERT_NE(taker, 0);
            ASSERT_TRUE(m_engine.setFollower(m_stream, taker));
        }
        EXPECT_EQ(m_ends, 0) << "the end came before it was heard";
        waitForTheEnd();
        EXPECT_GT(playedSeconds(), 2.9);
        waitMs(another ? 2000 : 500);
        if (!another)
            EXPECT_FALSE(m_engine.isPlaying(channel)) << "the channel outlived its end";
        const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate, pitches);
        m_engine.close();
        EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(0, heard.Windows(), First)), 3.0, 0.05);
        EXPECT_EQ(heard.Count(0, heard.Windows(), Dropped), 0u);
        if (another) {
            size_t last = heard.Windows();
            while (last > 0 && heard.At(last - 1) != First)
                --last;
            const std::optional<size_t> follows = heard.FirstRun(last, heard.Windows(), Next);
            ASSERT_TRUE(follows.has_value());
            // The windows where the two meet read as neither (a pitch is read over three), but
            // none of them is quiet.
            EXPECT_LE(*follows - last, 3u);
            EXPECT_EQ(heard.Count(last, *follows, zvtest::ToneTimeline::kSilent), 0u)
                << "silence between the two";
            EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(0, heard.Windows(), Next)), 1.5, 0.05);
        }
    }
}

// A file mixed to its end already (the output holds its last 0.4 s) is paused there, as the
// player pauses, with a fade: the output is written over from what is heard, so the fade falls
// silent where it is heard, the pause holds there, and the resume plays the rest, up to its end.
TEST_F(PulseAudioOutputTest, APauseInAFilesLastHalfSecondHoldsWhereItFallsSilent)
{
    for (const char *encoder : {"libvorbis", "wav"}) {
        SCOPED_TRACE(encoder);
        m_ends = 0;
        const Pcm pcm = tones({{440.0, 1.5}, {880.0, 1.0}});
        const QString path =
            m_dir.filePath(QStringLiteral("last.%1").arg(encoder == std::string("wav") ? "wav" : "ogg"));
        if (encoder == std::string("wav"))
            ASSERT_TRUE(writeBytes(path.toStdString(), wavBytes(pcm)));
        else
            ASSERT_EQ(encodeFile(pcm, path.toStdString(), encoder), std::string());
        start(200);
        ASSERT_TRUE(server().StartRecording());
        m_stream = m_engine.openStream(path, nullptr);
        ASSERT_NE(m_stream, 0);
        ASSERT_TRUE(m_engine.setEndCallback(m_stream, countEnd, &m_ends));
        const int channel = m_engine.play(m_stream);
        ASSERT_GE(channel, 0);
        // 0.5 s before its end, as the listener hears it.
        QElapsedTimer waited;
        waited.start();
        while (m_engine.timeMs(m_stream) < 2100 && waited.elapsed() < 5000)
            waitMs(1);
        // The pause comes a moment after the fade, as it does from the player: by then the mixing
        // has mixed the fade to its end, far ahead of the listener.
        ASSERT_TRUE(m_engine.fadeOut(channel));
        waitMs(30);
        ASSERT_TRUE(m_engine.setPaused(channel, true));
        waitMs(800);
        const int64_t held = m_engine.timeMs(m_stream);
        // The fade is taken back to 30 ms beyond where the server is when it is asked, and falls
        // over its own length from there.
        EXPECT_NEAR(double(held), 2100.0 + 270, 60.0) << "where the pause holds";
        waitMs(500);
        EXPECT_EQ(m_engine.timeMs(m_stream), held) << "it moves on while paused";
        EXPECT_EQ(m_ends, 0) << "its end came while paused";
        ASSERT_TRUE(m_engine.setVolume(channel, 255));
        ASSERT_TRUE(m_engine.fadeIn(channel, 0));
        ASSERT_TRUE(m_engine.setPaused(channel, false));
        waitForTheEnd();
        waitMs(300);
        const zvtest::ToneTimeline heard(server().StopRecording(), zvtest::PulseServer::kRate,
                                         {440.0, 880.0});
        m_engine.close();
        // The high tone, whole but for the fades' quiet ends: nothing of it skipped.
        EXPECT_NEAR(zvtest::ToneTimeline::Seconds(heard.Count(0, heard.Windows(), 1)), 1.0, 0.1);
    }
}

// The sound server starts after the engine (a login whose player starts first): the engine
// says it has no device, plays unheard in real time, and is heard as soon as the server is
// there, without being told.
TEST_F(PulseAudioOutputTest, AnEngineStartedBeforeItsServerIsHeardOnceTheServerComes)
{
    zvtest::PulseServer own(zvtest::PulseServer::TStart::Later);
    const zvtest::ScopedPulseServer pointed(own.Address());
    std::atomic<int> lost{0};
    std::atomic<int> back{0};
    TAudioEngine::setOutputStatusHandler(
        [&](bool available, const QString &) { ++(available ? back : lost); });
    const auto waitFor = [](const std::function<bool()> &done, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms)
            waitMs(20);
        return done();
    };
    EXPECT_FALSE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
    m_engine.setBufferSize(200);
    ASSERT_EQ(m_engine.init(44100), QString());
    EXPECT_TRUE(m_engine.deviceWaiting());
    const QString path = m_dir.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(writeBytes(path.toStdString(), wavBytes(tone(440.0, 30.0))));
    m_stream = m_engine.openStream(path, nullptr);
    ASSERT_NE(m_stream, 0);
    ASSERT_GE(m_engine.play(m_stream), 0);
    waitMs(1500);
    EXPECT_NEAR(double(m_engine.timeMs(m_stream)), 1500.0, 500.0);

    ASSERT_TRUE(own.Start()) << own.Error().toStdString();
    ASSERT_TRUE(own.StartRecording());
    EXPECT_TRUE(waitFor([&] { return back > 0; }, 10000));
    EXPECT_FALSE(m_engine.deviceWaiting());
    waitMs(1500);
    const Pcm heard = toPcm(own.StopRecording());
    EXPECT_GT(seconds(loudSpan(heard, 2000).loudFrames), 1.0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(back, 1);
    m_engine.close();
    TAudioEngine::setOutputStatusHandler({});
}

} // namespace
