#include "player/core/FMODClass.h"

#include "foundation/core/MessageService.h"
#include "platform/audio/AudioEngine.h"

#include "AudioFixtures.h"
#include "player/NullSinkHeard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace mvtest;

namespace {

template <typename Condition> bool processUntil(Condition condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void processFor(int ms)
{
    processUntil([] { return false; }, ms);
}

// The data module as the engine sees it.
struct FakeDataModule : QObject, IOrsenPlayerImpl {
    TFMODClass *player = nullptr;
    int streamEnds = 0;
    int tracksFinished = 0;
    int ticks = 0;
    bool endOffGuiThread = false;
    QStringList elapsedTexts;
    QList<int> endedStreams;
    void HandleStreamEnd(int stream) override
    {
        ++streamEnds;
        endedStreams << stream;
        endOffGuiThread = endOffGuiThread || QThread::currentThread() != qApp->thread();
        if (!player->IsStopped())
            player->EnableEndTimer();
    }
    bool skipAtTrackFinished = false;
    void TrackFinished() override
    {
        ++tracksFinished;
        skipAtTrackFinished = player->SkipNextTick();
        // As the data module does when it moves on: the old track's ticks end here.
        player->StopPositionTimer();
    }
    void PositionTick() override
    {
        ++ticks;
        elapsedTexts << player->ElapsedTimeText();
    }
};

struct Message {
    TMessageKind kind;
    QString caption;
    QString text;
};

class PlaybackEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MessageService::setHandler([this](TMessageKind kind, const QString &caption, const QString &text) {
            m_messages.push_back({kind, caption, text});
        });
        TNullAudioSink::setTapForTesting(
            [this](const int16_t *, int frames, int) { m_sinkFrames += frames; });
        m_module.player = &m_player;
    }
    void TearDown() override
    {
        MessageService::setHandler({});
        TNullAudioSink::setTapForTesting({});
        TNullAudioSink::setSpeedForTesting(1.0);
    }
    QString wav(const QString &name, double seconds)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeBytes(path.toStdString(), wavBytes(clickTrack(120.0, seconds, 44100, 2))));
        return path;
    }
    void init(int output = TFMODClass::FSOUND_OUTPUT_NOSOUND)
    {
        m_player.InitSound(output, 0, 0, 44100, 100);
        ASSERT_TRUE(m_player.IsInitialised());
    }

    QTemporaryDir m_dir;
    std::vector<Message> m_messages;
    std::atomic<int64_t> m_sinkFrames{0};
    TAudioEngine m_engine;
    FakeDataModule m_module;
    TFMODClass m_player{&m_module, &m_module, 0, &m_engine};
};

TEST_F(PlaybackEngineTest, EndOfStreamReachesTheGuiThreadOnce)
{
    TAudioEngine::setDeviceOutput(nullptr);
    // The settings' default output finds no device here: told, and the null sink plays.
    init(TFMODClass::FSOUND_OUTPUT_WINMM);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, TMessageKind::Information);
    EXPECT_EQ(m_messages[0].caption, "Orsen");
    EXPECT_TRUE(m_messages[0].text.startsWith("Could not find a proper output device."));

    TNullAudioSink::setSpeedForTesting(50.0);
    m_player.PlayFile(wav("two.wav", 2.0));
    ASSERT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    const int stream = m_player.Stream();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(processUntil([&] { return m_module.tracksFinished > 0; }));
    // 2 s at x50 and the 200 ms end timer.
    EXPECT_LT(timer.elapsed(), 1000);
    processFor(500);
    EXPECT_EQ(m_module.streamEnds, 1);
    EXPECT_EQ(m_module.endedStreams, QList<int>{stream});
    EXPECT_EQ(m_module.tracksFinished, 1);
    EXPECT_FALSE(m_module.endOffGuiThread);
    EXPECT_FALSE(m_player.IsEndTimerActive());

    // The tick right after the end only clears the skip.
    EXPECT_TRUE(m_module.skipAtTrackFinished);
    const int ticks = m_module.ticks;
    ASSERT_TRUE(m_player.SkipNextTick());
    m_player.PositionTick();
    EXPECT_FALSE(m_player.SkipNextTick());
    EXPECT_EQ(m_module.ticks, ticks);
    m_player.PositionTick();
    EXPECT_EQ(m_module.ticks, ticks + 1);
}

// Which output the engine took goes to the program's journal, installed by its start: making a
// player engine does not take it over.
TEST_F(PlaybackEngineTest, TheEnginesJournalStaysTheProgramsOwn)
{
    QStringList journal;
    TAudioEngine::setJournal([&journal](const QString &text, bool) { journal << text; });
    TAudioEngine::setDeviceOutput(nullptr);
    TAudioEngine engine;
    FakeDataModule module;
    TFMODClass player(&module, &module, 0, &engine);
    module.player = &player;
    player.InitSound(TFMODClass::FSOUND_OUTPUT_WINMM, 0, 0, 44100, 100);
    TAudioEngine::setJournal({});
    EXPECT_TRUE(journal.contains(QStringLiteral("Audio output: no audio device, playing without one")))
        << journal.join(QLatin1Char('|')).toStdString();
}

TEST_F(PlaybackEngineTest, TwoEndSignalsGiveOneEndCheck)
{
    init();
    m_player.PlayFile(wav("long.wav", 3.0));
    std::thread engineThread([] {
        TFMODClass::StreamEndCallback(0, nullptr);
        TFMODClass::StreamEndCallback(0, nullptr);
    });
    engineThread.join();
    ASSERT_TRUE(processUntil([&] { return m_module.tracksFinished > 0; }));
    processFor(500);
    EXPECT_EQ(m_module.streamEnds, 2);
    EXPECT_EQ(m_module.tracksFinished, 1);
}

// Signals raised while the link is cleared never reach the module, not even those already
// on their way to the GUI thread.
TEST_F(PlaybackEngineTest, ClearedLinkStopsEveryEndSignal)
{
    init();
    std::atomic<bool> cleared{false};
    std::thread engineThread([&] {
        for (int i = 0; i < 2000; ++i)
            TFMODClass::StreamEndCallback(0, nullptr);
        while (!cleared)
            TFMODClass::StreamEndCallback(0, nullptr);
    });
    QThread::msleep(5);
    TFMODClass::ClearEndLink();
    cleared = true;
    engineThread.join();
    processFor(100);
    EXPECT_EQ(m_module.streamEnds, 0);
}

TEST_F(PlaybackEngineTest, FailedPlaysLeaveTheStateStopped)
{
    // Before InitSound nothing plays.
    m_player.PlayFile(wav("early.wav", 1.0));
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psStopped);

    init();
    const QString good = wav("good.wav", 3.0);
    m_player.PlayFile(good);
    ASSERT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    const int stream = m_player.Stream();

    // A missing file changes nothing of the stream that plays.
    m_player.PlayFile(m_dir.filePath("missing.mp3"));
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psStopped);
    EXPECT_EQ(m_player.Stream(), stream);
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_TRUE(m_messages.empty());

    // Bytes no decoder takes: one error, stopped, and no end will be waited for.
    const QString noise = m_dir.filePath("x.mp3");
    ASSERT_TRUE(writeBytes(noise.toStdString(), std::vector<uint8_t>(4000, 0x5A)));
    m_player.PlayFile(noise);
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psStopped);
    EXPECT_TRUE(m_player.IsStopped());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, TMessageKind::Error);
    EXPECT_EQ(m_messages[0].caption, "Orsen");
    EXPECT_FALSE(m_messages[0].text.isEmpty());
    processFor(300);
    EXPECT_FALSE(m_player.IsEndTimerActive());
    EXPECT_EQ(m_module.streamEnds, 0);
}

TEST_F(PlaybackEngineTest, PauseToggleAndStop)
{
    init();
    m_player.PlayFile(wav("p.wav", 3.0));
    ASSERT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    m_player.PauseToggle();
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psPaused);
    EXPECT_TRUE(m_player.IsPaused());
    m_player.PauseToggle();
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    EXPECT_FALSE(m_player.IsPaused());
    m_player.Stop();
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psStopped);
    EXPECT_TRUE(m_player.IsStopped());
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_FALSE(m_player.IsPositionTimerActive());
}

// As the player drives it: real time, ticks every 500 ms, a WAV and then an MP3.
TEST_F(PlaybackEngineTest, PlaysInRealTimeWithRisingTimes)
{
    init();
    QStringList files{wav("rt.wav", 3.0)};
    if (encoderAvailable("libmp3lame")) {
        const QString mp3 = m_dir.filePath("rt.mp3");
        ASSERT_EQ(encodeFile(clickTrack(120.0, 3.0, 44100, 2), mp3.toStdString(), "libmp3lame"), "");
        files << mp3;
    }
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        m_module.elapsedTexts.clear();
        m_player.SetTotalSeconds(3);
        m_player.PlayFile(file);
        ASSERT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
        ASSERT_TRUE(processUntil([&] { return m_module.elapsedTexts.size() >= 3; }, 3000));
        EXPECT_EQ(m_module.elapsedTexts.first(), "00:00");
        EXPECT_GE(m_module.elapsedTexts.last(), "00:01");
        EXPECT_GT(m_player.StreamPosition(), 0);
        EXPECT_EQ(m_player.StreamLength(), QFileInfo(file).size());
        // Real time: about 1.5 s of frames, not the whole file.
        EXPECT_LT(m_sinkFrames.load(), int64_t(2.6 * 44100));

        m_player.Stop();
        processFor(150);
        const int64_t halted = m_sinkFrames;
        processFor(500);
        EXPECT_EQ(m_sinkFrames.load(), halted);
        m_sinkFrames = 0;
    }
}

TEST_F(PlaybackEngineTest, VolumeAndSeekReachTheStream)
{
    init();
    m_player.SetVolume(128);
    EXPECT_EQ(m_player.GetVolume(), 128);
    m_player.PlayFile(wav("v.wav", 3.0));
    EXPECT_EQ(m_engine.volume(m_player.Channel()), 128);
    m_player.UpdateLength();
    m_player.SetTotalSeconds(3);
    m_player.SetPosition(m_player.StreamLength() / 2, true);
    EXPECT_EQ(m_module.ticks, 1);
    EXPECT_EQ(m_player.ElapsedTimeText(), "00:01");
    EXPECT_NEAR(m_player.PositionSeconds(), 1, 1);
}

// The fades run in the engine, frame by frame, a volume step a millisecond, whatever the calling
// thread does meanwhile: a start rises from the fade's start to the volume, a pause after a fade
// out falls silent where that fade ends and holds, and the resume rises again from silence.
TEST_F(PlaybackEngineTest, FadesRunFrameByFrameWhateverTheCallingThreadDoes)
{
    init();
    const orsentest::NullSinkHeard heard;
    const QString path = m_dir.filePath(QStringLiteral("level.wav"));
    ASSERT_TRUE(writeBytes(path.toStdString(), wavBytes(constantSignal(10000, 10000, 4.0))));
    constexpr int kVolume = 200;
    const double full = 10000.0 * kVolume / 255;
    m_player.SetVolume(kVolume);
    m_player.SetFadeIn(0);
    m_player.PlayFile(path);
    ASSERT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    // The calling thread is held up longer than the fade takes, as a busy GUI thread is.
    QThread::msleep(400);
    m_player.FadeOut();
    m_player.PauseToggle();
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psPaused);
    EXPECT_TRUE(m_engine.paused(m_player.Channel()));
    QThread::msleep(500);
    std::vector<int16_t> frames = heard.Left();
    // The level after `ms` of the first sound, and the frames that came in all.
    const auto levelAt = [&](double ms) {
        const size_t at = size_t(ms * 44.1);
        return at < frames.size() ? frames[at] / full : -1.0;
    };
    ASSERT_GT(frames.size(), 44100u * 3 / 10);
    EXPECT_NEAR(levelAt(50), 0.25, 0.03);
    EXPECT_NEAR(levelAt(100), 0.5, 0.03);
    EXPECT_NEAR(levelAt(150), 0.75, 0.03);
    EXPECT_NEAR(levelAt(250), 1.0, 0.01);
    // The fade out ends at silence, a step a millisecond, and nothing comes after it.
    size_t loud = frames.size();
    while (loud > 0 && frames[loud - 1] == 0)
        --loud;
    size_t fall = loud;
    while (fall > 0 && frames[fall - 1] < full * 0.99)
        --fall;
    EXPECT_NEAR(double(loud - fall) / 44.1, 200.0, 10.0);
    EXPECT_LT(std::abs(frames[loud - 1]), 100);
    const size_t pausedAt = frames.size();

    m_player.SetFadeIn(0);
    m_player.PauseToggle();
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    QThread::msleep(400);
    frames = heard.Left();
    size_t first = pausedAt;
    while (first < frames.size() && frames[first] == 0)
        ++first;
    ASSERT_LT(first + 44100 / 4, frames.size());
    EXPECT_NEAR(frames[first + 4410] / full, 0.5, 0.03) << "100 ms after the resume";
    EXPECT_NEAR(frames[first + 44100 / 4] / full, 1.0, 0.01);
    m_player.Stop();
}

// Continuous play's next file, queued, is opened by the engine and takes over the channel the
// moment the playing one ends, without this thread; the player takes it as it plays, from where it
// is, and the bus names it as soon as it is heard.
TEST_F(PlaybackEngineTest, AQueuedFileFollowsTheEndAndIsTakenAsItPlays)
{
    init();
    // Slow enough that the queue comes before the first file has played, on a busy machine too.
    TNullAudioSink::setSpeedForTesting(4.0);
    const QString first = wav("first.wav", 3.0);
    const QString second = wav("second.wav", 4.0);
    m_player.PlayFile(first);
    const int channel = m_player.Channel();
    const int stream = m_player.Stream();
    m_player.SetQueue({second});
    EXPECT_EQ(m_player.PreloadedFile(), second);
    // Queueing the same again changes nothing.
    m_player.SetQueue({second});
    EXPECT_EQ(m_player.GetFileName(), first);
    ASSERT_TRUE(processUntil([&] { return m_module.streamEnds > 0; }));
    EXPECT_EQ(m_module.endedStreams, QList<int>{stream});
    // It plays already, on the same channel, though nobody started it; it is the file heard.
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_FALSE(m_engine.paused(channel));
    EXPECT_EQ(m_player.GetFileName(), second);
    ASSERT_TRUE(m_player.TakeHeardFollower());
    EXPECT_FALSE(m_player.TakeHeardFollower());
    ASSERT_TRUE(processUntil([&] { return m_engine.timeMs(m_player.Stream()) > 200; }));
    const int64_t before = m_sinkFrames;
    m_player.PlayFile(second);
    EXPECT_NE(m_player.Stream(), stream);
    EXPECT_EQ(m_player.Channel(), channel);
    EXPECT_EQ(m_engine.channelOf(m_player.Stream()), channel);
    EXPECT_EQ(m_player.GetState(), TPlayerBaseClass::psPlaying);
    // Taken where it is, not started again: it has played a while already.
    m_player.UpdatePosition();
    EXPECT_GT(m_player.StreamPosition(), 0);
    EXPECT_GT(m_engine.timeMs(m_player.Stream()), 200);
    ASSERT_TRUE(processUntil([&] { return m_sinkFrames > before + 4410; }));

    // A change of mind: another file plays, and what was queued is let go.
    m_player.SetQueue({first});
    ASSERT_EQ(m_player.PreloadedFile(), first);
    m_player.PlayFile(wav("third.wav", 2.0));
    EXPECT_TRUE(m_player.PreloadedFile().isEmpty());
    EXPECT_EQ(m_engine.channelOf(m_player.Stream()), m_player.Channel());
    m_player.SetQueue({first});
    m_player.Stop();
    EXPECT_TRUE(m_player.PreloadedFile().isEmpty());
    EXPECT_FALSE(m_player.IsPlaying());
}

// Time texts from the total seconds and the ratio of position to length.
class TimeProbe : public TFMODClass {
public:
    using TFMODClass::TFMODClass;
    void set(qint64 position, qint64 length, quint32 total)
    {
        m_streamPosition = position;
        m_streamLength = length;
        SetTotalSeconds(total);
    }
};

TEST(PlaybackTimeTexts, FollowPositionAndLength)
{
    struct Case {
        qint64 position, length;
        quint32 total;
        const char *elapsed, *remaining, *totalText;
    };
    const qint64 fiveGB = 5'000'000'000;
    TAudioEngine engine;
    FakeDataModule module;
    TimeProbe probe(&module, &module, 0, &engine);
    for (const Case &c :
         {Case{0, 1000, 200, "00:00", "-03:20", "03:20"}, Case{999, 1000, 200, "03:19", "-00:01", "03:20"},
          Case{500, 0, 200, "00:00", "-03:20", "03:20"}, Case{0, 1000, 3599, "00:00", "-59:59", "59:59"},
          Case{0, 1000, 3600, "00:00", "-01:00:00", "01:00:00"},
          Case{1000, 1000, 3600, "01:00:00", "-00:00", "01:00:00"},
          Case{fiveGB / 2, fiveGB, 7200, "01:00:00", "-01:00:00", "02:00:00"}}) {
        SCOPED_TRACE(c.position);
        probe.set(c.position, c.length, c.total);
        EXPECT_EQ(probe.ElapsedTimeText(), c.elapsed);
        EXPECT_EQ(probe.RemainingTimeText(), c.remaining);
        EXPECT_EQ(probe.TotalTimeText(), c.totalText);
        EXPECT_EQ(probe.TimeTextAt(c.position), c.elapsed);
    }
}

} // namespace
