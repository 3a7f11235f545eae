// The data module's track operations over generated MP3 files that play into the
// null sink; the windows are fakes that record what the module tells them.

#include "TrackControlFixtures.h"
#include "player/NullSinkHeard.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenPlayer3.h"

#include "foundation/core/TranslationEngine.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using trackcontrol::processUntil;
using trackcontrol::TrackControlTest;

namespace {

QString orsenText(int number)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), number, QString());
}

// What the null sink plays: the left channel of every frame heard, as a share of `full`.
class HeardLevels {
public:
    explicit HeardLevels(double full) : m_full(full) {}
    std::vector<double> Levels() const
    {
        const std::vector<int16_t> left = m_heard.Left();
        std::vector<double> levels(left.size());
        std::transform(left.begin(), left.end(), levels.begin(), [this](int16_t v) { return v / m_full; });
        return levels;
    }
    // How long (ms) the sound took to fall from its level to silence before frame `end` (the
    // first silent one), and to rise from silence to it after frame `from` (the first sound).
    static double FallMs(const std::vector<double> &levels, size_t end)
    {
        const size_t before = end > 22050 ? end - 22050 : 0;
        const double level =
            *std::max_element(levels.begin() + std::ptrdiff_t(before), levels.begin() + std::ptrdiff_t(end));
        size_t start = end;
        while (start > 0 && levels[start - 1] < level * 0.99)
            --start;
        return double(end - start) / 44.1;
    }
    static double RiseMs(const std::vector<double> &levels, size_t from, double level)
    {
        size_t end = from;
        while (end < levels.size() && levels[end] < level * 0.99)
            ++end;
        return double(end - from) / 44.1;
    }

private:
    const double m_full;
    const orsentest::NullSinkHeard m_heard;
};

// A file of one level throughout, whose fades are read sample by sample.
QString levelFile(orsentest::OrsenWorld &world, const QString &name, double seconds)
{
    const QString path = world.File(name);
    EXPECT_TRUE(mvtest::writeBytes(path.toStdString(),
                                   mvtest::wavBytes(mvtest::constantSignal(10000, 10000, seconds))));
    return path;
}

} // namespace

TEST_F(TrackControlTest, ContinuousPlayAtTheEndOfTheOrderMovesOn)
{
    struct Case {
        const char *name;
        bool repeat;
        int playlists; // 1: A alone; 3: A, B (only a missing file), C
        bool firstOfAMissing;
        const char *expectedPlaylist;
        const char *expectedFile;
    };
    const Case cases[] = {
        {"next playlist with a file", false, 3, false, "C", "c1.mp3"},
        {"one playlist starts again", false, 1, false, "A", "a1.mp3"},
        {"repeat stays in the playlist", true, 3, true, "A", "a1.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start([](TOrsenSettings &s) { s.Continious = true; });
        m_manager.repeat = c.repeat;
        QStringList aFiles;
        if (c.firstOfAMissing)
            aFiles << m_world.File(QStringLiteral("gone.mp3"));
        aFiles << mp3(QStringLiteral("a1.mp3"), 3.0) << mp3(QStringLiteral("a2.mp3"), 3.0);
        TPlaylistItem *a = playlist(QStringLiteral("A"), aFiles);
        if (c.playlists == 3) {
            playlist(QStringLiteral("B"), {m_world.File(QStringLiteral("missing.mp3"))});
            playlist(QStringLiteral("C"),
                     {mp3(QStringLiteral("c1.mp3"), 3.0), mp3(QStringLiteral("c2.mp3"), 3.0)});
        }
        m_module->SetActive(a);
        m_module->PlayEntryAt(a->EntryCount() - 1);
        ASSERT_TRUE(waitPlaying());

        m_module->HandleStreamEnd(m_module->Player()->Stream());
        EXPECT_TRUE(m_module->IsChangingTrack());
        m_module->Player()->EndCheck();

        ASSERT_NE(m_module->ActivePlaylist(), nullptr);
        EXPECT_EQ(m_module->ActivePlaylist()->DisplayName, QLatin1String(c.expectedPlaylist));
        EXPECT_EQ(QFileInfo(m_module->PlayingFile()).fileName(), QLatin1String(c.expectedFile));
        EXPECT_TRUE(waitPlaying());
        EXPECT_FALSE(m_module->IsChangingTrack());
        EXPECT_FALSE(m_module->TrackEndedByStream());
        EXPECT_EQ(m_window.stops, 0);
        EXPECT_GT(m_manager.scrolls, 0);
        EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
        stop();
    }
}

// What continuous play goes on with is open in the engine as soon as a track starts, before any
// tick: a track shorter than the tick is mixed to its end at once and needs it then. With repeat
// on, the last entry's follower is the first; so it is where the one playlist starts again, and
// the one after the first is queued too (a first track shorter than the output holds is mixed
// to its end before it is heard and told).
TEST_F(TrackControlTest, TheFollowerIsReadyAsSoonAsATrackStarts)
{
    struct Case {
        const char *name;
        bool continuous;
        bool repeat;
        int play;           // the entry played
        const char *then;   // the file preloaded right away, "" for none
        const char *queued; // the files the engine holds to follow
    };
    const Case cases[] = {
        {"the next entry", true, true, 0, "s2.mp3", "s2.mp3 s3.mp3"},
        {"the wrap to the first", true, true, 2, "s1.mp3", "s1.mp3 s2.mp3"},
        {"the one playlist starting again", true, false, 2, "s1.mp3", "s1.mp3 s2.mp3"},
        {"nothing without continuous play", false, true, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start([&](TOrsenSettings &s) { s.Continious = c.continuous; });
        m_manager.repeat = c.repeat;
        TPlaylistItem *list = playlist(QStringLiteral("Short"), {mp3(QStringLiteral("s1.mp3"), 0.7),
                                                                 mp3(QStringLiteral("s2.mp3"), 0.7),
                                                                 mp3(QStringLiteral("s3.mp3"), 0.7)});
        m_module->SetActive(list);
        m_module->PlayEntryAt(c.play);
        EXPECT_EQ(QFileInfo(m_module->Player()->PreloadedFile()).fileName(), QLatin1String(c.then));
        QStringList queued;
        for (const QString &file : m_module->Player()->QueuedFiles())
            queued << QFileInfo(file).fileName();
        EXPECT_EQ(queued.join(QLatin1Char(' ')).toStdString(), std::string(c.queued));
        if (c.continuous) {
            // And so on after each change of track.
            m_module->Next();
            const int after = (c.play + 2) % 3;
            EXPECT_EQ(m_module->Player()->PreloadedFile(), list->EntryCollection.GetEntry(after)->Filename);
        }
        stop();
    }
}

TEST_F(TrackControlTest, PlayingAPlaylistFilledWhileActivePlaysItsFirstEntry)
{
    start();
    TPlaylistItem *list = playlist(QStringLiteral("Filled later"), {});
    m_module->SetActive(list);
    const QString first = mp3(QStringLiteral("later1.mp3"), 3.0);
    m_module->AddFileToPlaylist(QStringLiteral("Filled later"), first);
    m_module->AddFileToPlaylist(QStringLiteral("Filled later"), mp3(QStringLiteral("later2.mp3"), 3.0));
    ASSERT_EQ(list->EntryCount(), 2);

    m_module->PlayPlaylist(QStringLiteral("Filled later"));
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(m_module->PlayingFile(), first);
    EXPECT_EQ(list->PlayOrder().Count(), 2);
    stop();
}

TEST_F(TrackControlTest, AStreamThatEndsPlaysTheNextEntryThroughTheEndTimer)
{
    start([](TOrsenSettings &s) { s.Continious = true; });
    TNullAudioSink::setSpeedForTesting(20.0);
    const QString first = mp3(QStringLiteral("first.mp3"), 1.0);
    const QString second = mp3(QStringLiteral("second.mp3"), 8.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {first, second}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(processUntil([&] { return m_module->PlayingFile() == second; }, 10000));
    TNullAudioSink::setSpeedForTesting(1.0);
    EXPECT_TRUE(waitPlaying());
    EXPECT_FALSE(m_module->IsChangingTrack());
}

TEST_F(TrackControlTest, WithoutContinuousPlayTheEndStopsOnceAndFurtherEndsWaitForAPlay)
{
    start([](TOrsenSettings &s) { s.Continious = false; });
    m_module->SetActive(playlist(QStringLiteral("A"), {mp3(QStringLiteral("a1.mp3"), 5.0)}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());

    m_module->HandleStreamEnd(m_module->Player()->Stream());
    EXPECT_TRUE(m_module->Player()->IsEndTimerActive());
    m_module->Player()->EndCheck();
    EXPECT_EQ(m_window.stops, 1);

    // The fake window does not stop the engine: only the flag keeps this end out.
    m_module->HandleStreamEnd(m_module->Player()->Stream());
    EXPECT_FALSE(m_module->Player()->IsEndTimerActive());
    EXPECT_EQ(m_window.stops, 1);

    m_module->PlayEntryAt(0);
    EXPECT_FALSE(m_module->IsChangingTrack());
    m_module->HandleStreamEnd(m_module->Player()->Stream());
    EXPECT_TRUE(m_module->Player()->IsEndTimerActive());
}

TEST_F(TrackControlTest, TheSkipFlagSwallowsOneTrackFinished)
{
    start([](TOrsenSettings &s) { s.Continious = false; });
    m_module->SetSkipNextTrackFinished(true);
    m_module->TrackFinished();
    EXPECT_EQ(m_window.stops, 0);
    m_module->TrackFinished();
    EXPECT_EQ(m_window.stops, 1);
}

// Heard: the pause falls silent with a fade of a step a millisecond (192 ms from 192), and the
// Play of the paused file resumes it rising again from silence over as long.
TEST_F(TrackControlTest, PlayOfThePausedFileResumesItWithAFadeIn)
{
    start();
    HeardLevels heard(10000.0 * 192 / 255);
    const QString file = levelFile(m_world, QStringLiteral("a1.wav"), 10.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    const int stream = m_module->Player()->Stream();
    processUntil([] { return false; }, 400);

    m_module->PauseResume();
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
    // Paused; the volume read is still the user's, the one the resume returns to.
    EXPECT_TRUE(m_engine.paused(m_module->Player()->Channel()));
    EXPECT_EQ(m_module->GetVolume(), 192);
    processUntil([] { return false; }, 500);
    std::vector<double> levels = heard.Levels();
    size_t silent = levels.size();
    while (silent > 0 && levels[silent - 1] == 0)
        --silent;
    ASSERT_GT(silent, 44100u / 2);
    EXPECT_NEAR(HeardLevels::FallMs(levels, silent), 192.0, 8.0);
    const size_t pausedAt = levels.size();

    m_module->Play(file, 0);
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_module->Player()->Stream(), stream);
    EXPECT_EQ(m_module->GetVolume(), 192);
    processUntil([] { return false; }, 500);
    levels = heard.Levels();
    size_t from = pausedAt;
    while (from < levels.size() && levels[from] == 0)
        ++from;
    ASSERT_LT(from + 44100 / 4, levels.size());
    EXPECT_LT(levels[from], 0.02);
    EXPECT_NEAR(HeardLevels::RiseMs(levels, from, 1.0), 192.0, 8.0);
}

TEST_F(TrackControlTest, PreviousAtTheFirstEntryReplaysIt)
{
    start();
    const QString first = mp3(QStringLiteral("a1.mp3"), 10.0);
    TPlaylistItem *a = playlist(QStringLiteral("A"), {first, mp3(QStringLiteral("a2.mp3"), 3.0)});
    m_module->SetActive(a);
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    const int stream = m_module->Player()->Stream();

    m_module->Previous();
    EXPECT_EQ(m_module->PlayingFile(), first);
    EXPECT_EQ(a->CurrentEntry(), a->EntryCollection.GetEntry(0));
    EXPECT_NE(m_module->Player()->Stream(), stream);
    EXPECT_TRUE(waitPlaying());
}

TEST_F(TrackControlTest, VolumeMuteAndTheInvertedSlider)
{
    start();
    m_module->SetActive(playlist(QStringLiteral("A"), {mp3(QStringLiteral("a1.mp3"), 5.0)}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());

    m_module->SetVolume(150);
    EXPECT_EQ(m_module->GetVolume(), 150);
    m_module->ToggleMute();
    EXPECT_TRUE(m_module->IsMuted());
    EXPECT_EQ(m_module->GetVolume(), 0);
    m_module->SetVolume(40);
    EXPECT_EQ(m_module->GetVolume(), 40);
    m_module->ToggleMute();
    EXPECT_FALSE(m_module->IsMuted());
    EXPECT_EQ(m_module->GetVolume(), 150);

    m_module->SetVolumeInverted(true);
    m_module->SetVolume(200);
    EXPECT_EQ(m_module->GetVolume(), 55);
    m_module->SetVolumeInverted(false);
    m_module->SetVolume(200);
    EXPECT_EQ(m_module->GetVolume(), 200);
}

// The volume the user sets, in any state, is the one every later start, change of track and
// resume plays at (after its fade-in), the one read back, and the one the exit saves.
TEST_F(TrackControlTest, TheVolumeTheUserSetLastIsTheOnePlayedReadAndSaved)
{
    enum TState { Waiting, Playing, Paused, Stopped };
    struct Case {
        const char *what;
        TState state;
        std::function<void(TOrsenDataModule &, const QStringList &)> then;
        bool playsAfter = true;
    };
    const auto playEntry = [](int index) {
        return [index](TOrsenDataModule &m, const QStringList &) { m.PlayEntryAt(index); };
    };
    const auto next = [](TOrsenDataModule &m, const QStringList &) { m.Next(); };
    const auto previous = [](TOrsenDataModule &m, const QStringList &) { m.Previous(); };
    const auto pauseKey = [](TOrsenDataModule &m, const QStringList &) { m.PauseResume(); };
    const auto playByName = [](int index) {
        return [index](TOrsenDataModule &m, const QStringList &files) { m.Play(files[index], 0); };
    };
    const std::vector<Case> cases = {
        {"set while playing, then another entry", Playing, playEntry(2)},
        {"set while playing, then Next", Playing, next},
        {"set while playing, then Previous", Playing, previous},
        {"set while playing, then a file that cannot play", Playing, playByName(3), false},
        {"set while paused, then the pause key", Paused, pauseKey},
        {"set while paused, then Play of the paused file", Paused, playByName(1)},
        {"set while paused, then Next", Paused, next},
        {"set while stopped, then Play", Stopped, playByName(1)},
        {"set while stopped, then Next", Stopped, next},
        {"set while stopped and stored, then the resume", Stopped,
         [](TOrsenDataModule &m, const QStringList &) { m.ResumeStopped(); }},
        {"set while waiting, then the first play", Waiting, playEntry(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const QStringList files = {
            mp3(QStringLiteral("v1.mp3"), 8.0), mp3(QStringLiteral("v2.mp3"), 8.0),
            mp3(QStringLiteral("v3.mp3"), 8.0),
            m_world.WriteFile(QStringLiteral("v4.mp3"), QByteArray("No audio.\n").repeated(64))};
        m_module->SetActive(playlist(QStringLiteral("A"), files));
        if (c.state != Waiting) {
            m_module->PlayEntryAt(1);
            ASSERT_TRUE(waitPlaying());
            ASSERT_EQ(m_module->GetVolume(), 192);
        }
        if (c.state == Paused)
            m_module->PauseResume();
        if (c.state == Stopped)
            m_module->StopAndStore();
        m_module->SetVolume(91);
        EXPECT_EQ(m_module->GetVolume(), 91);

        c.then(*m_module, files);
        if (c.playsAfter) {
            ASSERT_TRUE(waitPlaying());
            // What the channel plays at, after the fade-in.
            EXPECT_EQ(m_engine.volume(m_module->Player()->Channel()), 91);
        }
        EXPECT_EQ(m_module->GetVolume(), 91);
        EXPECT_EQ(m_module->RememberedVolume(), 91);
        // And once more, as the player's next pause and resume would.
        if (c.playsAfter) {
            m_module->PauseResume();
            m_module->PauseResume();
            EXPECT_EQ(m_engine.volume(m_module->Player()->Channel()), 91);
        }
        stop();
        TOrsenSettings saved;
        ASSERT_NO_THROW(ReadStore(m_world.SettingsFile(), saved));
        EXPECT_EQ(saved.Volume, 91);
    }
}

// Heard: the stop falls to silence a step a millisecond (192 ms from 192), however late the
// GUI thread runs, and nothing of the file comes after it; the volume is the user's again.
TEST_F(TrackControlTest, AStopFadesOutToSilenceAndPutsTheVolumeBack)
{
    start();
    HeardLevels heard(10000.0 * 192 / 255);
    m_module->SetActive(playlist(QStringLiteral("A"), {levelFile(m_world, QStringLiteral("a1.wav"), 5.0)}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    processUntil([] { return false; }, 400);
    m_module->Stop();
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psStopped);
    EXPECT_FALSE(m_module->IsPlaying());
    EXPECT_EQ(m_module->GetVolume(), 192);
    // The GUI thread is held up longer than the fade takes.
    QThread::msleep(300);
    processUntil([] { return false; }, 300);
    const std::vector<double> levels = heard.Levels();
    size_t silent = levels.size();
    while (silent > 0 && levels[silent - 1] == 0)
        --silent;
    ASSERT_GT(silent, 44100u / 2);
    EXPECT_NEAR(HeardLevels::FallMs(levels, silent), 192.0, 8.0);
    EXPECT_LT(levels[silent - 1], 0.01);
}

TEST_F(TrackControlTest, JumpToPositionOnAStoppedFileRestartsItThenSeeks)
{
    start();
    // 60 seconds (and the encoder's few milliseconds more) in exactly 1,000,000 units (the
    // file's bytes).
    const QString file = mp3(QStringLiteral("minute.mp3"), 60.0, QByteArray(), 1000000);
    ASSERT_EQ(QFileInfo(file).size(), 1000000);
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->Play(file, 60);
    ASSERT_TRUE(waitPlaying());
    m_module->Stop();
    ASSERT_FALSE(m_module->IsPlaying());

    m_module->JumpToPosition(30000);
    EXPECT_TRUE(m_module->IsPlaying());
    ASSERT_FALSE(m_window.positions.isEmpty());
    // The second 30 of the stream: about its half, a little before it.
    EXPECT_LE(m_window.positions.last(), 500000);
    EXPECT_GE(m_window.positions.last(), 499000);
    m_module->Player()->UpdatePosition();
    // It plays on from there; how far it got meanwhile depends on the machine's load.
    EXPECT_GE(m_module->StreamPosition(), 485000);
    EXPECT_LT(m_module->StreamPosition(), 1000000);
}

// 11.5 s whose every quarter second is a tone of its own: quarter q sounds at 200 + 40 q Hz.
mvtest::Pcm quarterTones(double seconds)
{
    mvtest::Pcm pcm;
    const size_t frames = size_t(seconds * pcm.rate);
    pcm.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / pcm.rate;
        const double hz = 200.0 + 40.0 * std::floor(t * 4.0);
        pcm.samples[i * 2] = pcm.samples[i * 2 + 1] = int16_t(12000.0 * std::sin(2.0 * M_PI * hz * t));
    }
    return pcm;
}

// What the engine mixes of a stream, as a DSP unit sees it.
struct Listener {
    std::mutex mutex;
    std::vector<int16_t> samples;
    static void *heard(void *, void *work, int frames, void *self)
    {
        auto *listener = static_cast<Listener *>(self);
        const auto *in = static_cast<const int16_t *>(work);
        std::lock_guard lock(listener->mutex);
        listener->samples.insert(listener->samples.end(), in, in + size_t(frames) * 2);
        return work;
    }
    size_t frames()
    {
        std::lock_guard lock(mutex);
        return samples.size() / 2;
    }
};

// A jump in milliseconds lands on that millisecond also when the track is no whole number
// of seconds long: the second 7.00 of 11.5, not 7.33 (7 of 11 whole seconds) nor 6.71 (of
// 12). The engine says where it stands, the clock reads it, and what it plays from there
// is the tone of that quarter second.
TEST_F(TrackControlTest, AJumpInMillisecondsLandsThereOnATrackOfHalfASecondMore)
{
    start();
    const QString file = m_world.File(QStringLiteral("quarters.wav"));
    ASSERT_TRUE(mvtest::writeBytes(file.toStdString(), mvtest::wavBytes(quarterTones(11.5))));
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    TOrsenPlayer3 automation(*m_module, QDBusConnection::sessionBus());
    struct Case {
        const char *how;
        quint32 entrySeconds;
        std::function<void()> jump;
    };
    const Case cases[] = {
        {"GotoSongPosition, the seconds cut", 11, [&] { automation.GotoSongPosition(7000); }},
        {"JumpToPosition, the seconds cut", 11, [&] { m_module->JumpToPosition(7000); }},
        {"GotoSongPosition, the seconds rounded", 12, [&] { automation.GotoSongPosition(7000); }},
        {"JumpToPosition, the seconds rounded", 12, [&] { m_module->JumpToPosition(7000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        m_module->Play(file, c.entrySeconds);
        ASSERT_TRUE(waitPlaying());
        const int stream = m_module->Player()->Stream();
        ASSERT_EQ(m_engine.lengthMs(stream), 11500);
        ASSERT_EQ(m_module->TotalSeconds(), c.entrySeconds);
        m_module->PauseResume();
        ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
        c.jump();
        EXPECT_NEAR(double(m_engine.timeMs(stream)), 7000.0, 5.0);
        // And the clock says so.
        m_module->PositionTick();
        EXPECT_EQ(m_window.times.last(), QStringLiteral("00:07"));
        EXPECT_EQ(automation.GetTimeAsCardinal(), 7000u);

        Listener listener;
        const int unit = m_engine.createDsp(stream, &Listener::heard, 0, &listener);
        ASSERT_NE(unit, 0);
        m_module->PauseResume();
        EXPECT_TRUE(processUntil([&] { return listener.frames() >= 8820; }, 10000));
        m_engine.freeDsp(unit);
        mvtest::Pcm heard;
        heard.rate = m_engine.outputRate();
        {
            std::lock_guard lock(listener.mutex);
            heard.samples = listener.samples;
        }
        ASSERT_GE(heard.frames(), 8820u);
        // The first 200 ms: the quarter from 7.00 s (1320 Hz), not the one from 7.25 s (1360 Hz).
        EXPECT_NEAR(mvtest::measuredFrequency(heard, 0, 8820), 1320.0, 8.0);
    }
}

TEST_F(TrackControlTest, SliderPositionsScaleByAHundredAboveTenMillionUnits)
{
    struct Case {
        qint64 size;
        bool scaled;
    };
    for (const Case c : {Case{10000000, false}, Case{10000001, true}}) {
        SCOPED_TRACE(c.size);
        start();
        const QString file = mp3(QStringLiteral("big%1.mp3").arg(c.size), 4.0, QByteArray(), c.size);
        ASSERT_EQ(QFileInfo(file).size(), c.size);
        m_module->SetActive(playlist(QStringLiteral("P%1").arg(c.size), {file}));
        m_module->Play(file, 4);
        ASSERT_TRUE(waitPlaying());
        ASSERT_EQ(m_module->StreamLength(), c.size);

        // 4 s over the stream (and the encoder's few milliseconds more, which the times read
        // on): 99,999 slider steps are nearly all of it scaled, a hundredth not.
        EXPECT_EQ(m_module->TimeTextForPosition(99999), TPlayerBaseClass::TimeText(c.scaled ? 4 : 0));

        // 40,000 slider steps: 4,000,000 units (0.8 s into the audio) scaled, 40,000 not.
        m_module->SeekScaled(40000);
        m_module->Player()->UpdatePosition();
        if (c.scaled)
            EXPECT_GT(m_module->StreamPosition(), 3000000);
        else
            EXPECT_LT(m_module->StreamPosition(), 1500000);
        stop();
    }
}

TEST_F(TrackControlTest, APositionTickGivesTheBytesPerSecondAndLeavesTheSliderAloneMidChange)
{
    start();
    const QString file = mp3(QStringLiteral("a1.mp3"), 5.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->Play(file, 4);
    ASSERT_TRUE(waitPlaying());
    const qint64 length = QFileInfo(file).size();

    const int moves = m_window.sliderMoves;
    m_module->PositionTick();
    EXPECT_EQ(m_module->BytesPerSecond(), quint32(length / 4));
    EXPECT_EQ(m_module->BytesPerSecondDiv100(), quint32((length / 100) / 4));
    EXPECT_EQ(m_window.sliderMoves, moves + 1);
    ASSERT_FALSE(m_window.times.isEmpty());

    m_module->HandleStreamEnd(m_module->Player()->Stream());
    ASSERT_TRUE(m_module->IsChangingTrack());
    m_module->PositionTick();
    EXPECT_EQ(m_window.sliderMoves, moves + 1);

    m_module->Player()->SetTotalSeconds(0);
    m_module->PositionTick();
    EXPECT_EQ(m_module->BytesPerSecond(), 0u);
    EXPECT_EQ(m_module->BytesPerSecondDiv100(), 0u);
}

// The entry's length stands unless it is unknown or the file says otherwise by more than two
// seconds (a VBR file without its header, a truncated file): then the stream's own length
// gives the times, the jumps and the subtracks. Never the previous track's.
TEST_F(TrackControlTest, TheTrackLengthIsTheEntrysUnlessTheFileContradictsIt)
{
    struct Case {
        quint32 entrySeconds;
        double fileSeconds;
        quint32 expected;
    };
    start();
    m_module->SetActive(m_module->AddPlaylist(QStringLiteral("Lengths"), QString(), QString()));
    // The encoder's padding may add a fraction of a second, never a whole one.
    for (const Case c :
         {Case{3, 2.0, 3}, Case{0, 3.0, 3}, Case{8, 2.0, 2}, Case{1, 8.0, 8}, Case{6, 8.0, 6}}) {
        SCOPED_TRACE(testing::Message() << c.entrySeconds << " for " << c.fileSeconds);
        const QString file = mp3(QStringLiteral("len%1.mp3").arg(c.fileSeconds), c.fileSeconds);
        m_module->Play(file, c.entrySeconds);
        ASSERT_TRUE(waitPlaying());
        EXPECT_EQ(m_module->TotalSeconds(), c.expected);
        EXPECT_EQ(m_module->Player()->TotalTimeText(), TPlayerBaseClass::TimeText(c.expected));
        // Half the track's time is half its units, whichever length stands.
        m_module->JumpToPosition(qint64(c.expected) * 500);
        ASSERT_FALSE(m_window.positions.isEmpty());
        EXPECT_NEAR(double(m_window.positions.last()), double(QFileInfo(file).size()) / 2.0,
                    double(QFileInfo(file).size()) / 100.0);
        // A jump past the end stands at the end.
        m_module->JumpToPosition(qint64(c.expected) * 1000 + 5000);
        EXPECT_EQ(m_window.positions.last(), QFileInfo(file).size());
    }
}

// The stream that closes leaves nothing of its position behind: right after Next the times
// are the new track's, and the elapsed time never passes the total.
TEST_F(TrackControlTest, RightAfterNextTheTimesAreTheNewTracks)
{
    start([](TOrsenSettings &s) { s.Continious = false; });
    TNullAudioSink::setSpeedForTesting(10.0);
    const QString twelve = mp3(QStringLiteral("twelve.mp3"), 12.0);
    const QString eight = mp3(QStringLiteral("eight.mp3"), 8.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {twelve, eight}));
    m_module->Play(twelve, 12);
    ASSERT_TRUE(processUntil(
        [&] {
            m_module->Player()->UpdatePosition();
            return m_module->ElapsedSeconds() >= 9;
        },
        20000));
    TNullAudioSink::setSpeedForTesting(1.0);
    m_module->Next();
    ASSERT_EQ(m_module->PlayingFile(), eight);
    EXPECT_LE(m_module->ElapsedSeconds(), 1);
    m_module->PositionTick();
    ASSERT_FALSE(m_window.times.isEmpty());
    EXPECT_LE(m_window.times.last(), QStringLiteral("00:01"));
}

// A Stop or a Next that comes while the end timer of a track's end is armed is what the user
// gets: the timer does not start the next track over it. Played through to real ends, again
// and again, as the timing is what counts. (The file is played from outside the playlist, so
// nothing waits in the engine to follow it: its end is an end.)
TEST_F(TrackControlTest, AStopOrANextWhileTheEndTimerIsArmedIsNotOverridden)
{
    start([](TOrsenSettings &s) { s.Continious = true; });
    TNullAudioSink::setSpeedForTesting(4.0);
    const QString shortFile = mp3(QStringLiteral("short.mp3"), 1.0);
    const QString first = mp3(QStringLiteral("first.mp3"), 8.0);
    const QString second = mp3(QStringLiteral("second.mp3"), 8.0);
    const QString third = mp3(QStringLiteral("third.mp3"), 8.0);
    TPlaylistItem *list = playlist(QStringLiteral("A"), {first, second, third});
    m_module->SetActive(list);
    for (int round = 0; round < 12; ++round) {
        const bool next = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (next ? " next" : " stop"));
        list->SetCurrentEntry(list->EntryCollection.GetEntry(0));
        m_module->Play(shortFile, 0);
        ASSERT_EQ(m_module->PlayingFile(), shortFile);
        EXPECT_TRUE(m_module->Player()->QueuedFiles().isEmpty());
        ASSERT_TRUE(processUntil([&] { return m_module->Player()->IsEndTimerActive(); }, 20000));
        if (next)
            m_module->Next();
        else
            m_module->Stop();
        // Past the timer's 200 ms.
        processUntil([] { return false; }, 300);
        EXPECT_FALSE(m_module->IsChangingTrack());
        const QString expected = next ? second : shortFile;
        EXPECT_EQ(m_module->PlayingFile().toStdString(), expected.toStdString());
        EXPECT_EQ(int(m_module->GetPlayerState()),
                  next ? TPlayerBaseClass::psPlaying : TPlayerBaseClass::psStopped);
    }
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(TrackControlTest, TheEndOfAStreamThatNoLongerPlaysIsDropped)
{
    start([](TOrsenSettings &s) { s.Continious = true; });
    const QString a1 = mp3(QStringLiteral("a1.mp3"), 3.0);
    const QString a2 = mp3(QStringLiteral("a2.mp3"), 3.0);
    const QString a3 = mp3(QStringLiteral("a3.mp3"), 3.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {a1, a2, a3}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    const int first = m_module->Player()->Stream();
    m_module->Next();
    ASSERT_EQ(m_module->PlayingFile(), a2);
    ASSERT_NE(m_module->Player()->Stream(), first);

    m_module->HandleStreamEnd(first);
    EXPECT_FALSE(m_module->Player()->IsEndTimerActive());
    EXPECT_FALSE(m_module->IsChangingTrack());
    processUntil([] { return false; }, 300);
    EXPECT_EQ(m_module->PlayingFile().toStdString(), a2.toStdString());
}

// A named pipe would hold the decoder's open, and the player with it, until a writer comes;
// a folder is no file to play either. Both are refused at once, in one message naming them.
TEST_F(TrackControlTest, APipeOrAFolderIsRefusedAtOnceInOneMessageNamingIt)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        start();
        const QString path = m_world.File(pipe ? QStringLiteral("pipe.mp3") : QStringLiteral("folder.mp3"));
        ASSERT_EQ(pipe ? ::mkfifo(QFile::encodeName(path).constData(), 0600) : (QDir().mkpath(path) ? 0 : -1),
                  0);
        m_module->SetActive(playlist(QStringLiteral("A"), {path}));
        // Should the play block, a writer comes after a while and lets it go, so the test
        // fails rather than hangs.
        std::atomic<bool> returned{false};
        std::atomic<bool> released{false};
        std::thread watchdog([&] {
            QElapsedTimer waited;
            waited.start();
            while (!returned && waited.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (pipe && !returned) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    released = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        m_module->PlayEntryAt(0);
        returned = true;
        watchdog.join();
        EXPECT_FALSE(released);
        ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
        EXPECT_TRUE(m_world.Messages.back().text.contains(path)) << m_world.AllTexts().toStdString();
        EXPECT_TRUE(m_world.Messages.back().text.contains(QStringLiteral("not a regular file")));
        EXPECT_NE(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
        m_world.Messages.clear();
        stop();
    }
}

TEST_F(TrackControlTest, AFileThatCannotBePlayedIsNamedWithTheDecodersReason)
{
    start();
    const QString file = m_world.WriteFile(QStringLiteral("notes.mp3"),
                                           QByteArray("These are not frames of audio.\n").repeated(64));
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->PlayEntryAt(0);
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
    EXPECT_EQ(m_world.Messages.back().text,
              QStringLiteral("Cannot play \"%1\": Invalid data found when processing input").arg(file));
}

TEST_F(TrackControlTest, AnUntaggedFileWithoutAnEntryShowsTheUnknownTexts)
{
    start();
    ASSERT_FALSE(orsenText(29).isEmpty());
    ASSERT_FALSE(orsenText(30).isEmpty());
    ASSERT_FALSE(orsenText(31).isEmpty());
    m_module->SetActive(m_module->AddPlaylist(QStringLiteral("Empty"), QString(), QString()));
    m_module->Play(mp3(QStringLiteral("bare.mp3"), 3.0), 0);
    const TOrsenDataModule::TNowPlaying &now = m_module->NowPlaying();
    EXPECT_EQ(now.Artist, orsenText(29));
    EXPECT_EQ(now.Title, orsenText(31));
    EXPECT_EQ(now.Album, orsenText(30));
    EXPECT_TRUE(now.PictureFile.isEmpty());
    EXPECT_EQ(m_window.trackInfos, 1);
    EXPECT_EQ(m_window.subtrackSetups, 1);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(TrackControlTest, TheEntryFillsWhatTheTagsLackAndTheTagsWin)
{
    start();
    using namespace mp3fixture;
    const QString file = mp3(QStringLiteral("tagged.mp3"), 3.0,
                             id3v23(textFrame23("TIT2", "Tag title") + txxxFrame23("#Zelvar2 Rating", "4") +
                                        txxxFrame23("#Zelvar2 MixTag", "<Tracks/>"),
                                    256));
    TPlaylistItem *a = m_module->AddPlaylist(QStringLiteral("A"), QString(), QString());
    TOrsenEntryValues values;
    values.FileName = file;
    values.Artist = QStringLiteral("Entry artist");
    values.Title = QStringLiteral("Entry title");
    m_module->AddEntryValues(a, values, false);
    m_module->SetActive(a);
    m_module->PlayEntryAt(0);
    const TOrsenDataModule::TNowPlaying &now = m_module->NowPlaying();
    EXPECT_EQ(now.Artist, QStringLiteral("Entry artist"));
    EXPECT_EQ(now.Title, QStringLiteral("Tag title"));
    EXPECT_EQ(now.Album, orsenText(30));
    EXPECT_EQ(now.Rating, 4);
    EXPECT_TRUE(now.HasMix);
    EXPECT_EQ(m_module->MixText(), QStringLiteral("<Tracks/>"));
    EXPECT_EQ(now.Bitrate, 128u);
}

TEST_F(TrackControlTest, ADamagedTagIsShownAndTheTrackPlaysOn)
{
    start();
    // An ID3v2 header of a version no reader knows.
    QByteArray tag("ID3\x05\x00\x00", 6);
    tag += mp3fixture::syncSafe(20) + QByteArray(20, '\0');
    const QString file = mp3(QStringLiteral("damaged.mp3"), 3.0, tag);
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->PlayEntryAt(0);
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.Messages.back().text.startsWith(QStringLiteral("OrsenDM: Play: Error: ")));
    EXPECT_EQ(m_world.Messages.back().caption, QStringLiteral("Orsen"));
    EXPECT_TRUE(waitPlaying());
    EXPECT_EQ(m_module->PlayingFile(), file);
}

TEST_F(TrackControlTest, TheCoverOfTheSettingsTypeLandsInTheTempFolder)
{
    start([](TOrsenSettings &s) { s.PictureType = 3; });
    using namespace mp3fixture;
    const QByteArray back = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, 'b');
    const QByteArray front = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'f');
    const QString file =
        mp3(QStringLiteral("cover.mp3"), 3.0,
            id3v23(apicFrame23("image/jpeg", 4, "Back", back) + apicFrame23("image/jpeg", 3, "Front", front),
                   64));
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->PlayEntryAt(0);
    const QString picture = m_module->NowPlaying().PictureFile;
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(QFileInfo(picture).absolutePath() + QLatin1Char('/'), OrsenFolders::GetOrsenTempFolder());
    EXPECT_EQ(zvtest::readAll(picture), front);

    // The next track's cover replaces it; the old file goes.
    m_module->Play(mp3(QStringLiteral("bare.mp3"), 3.0), 0);
    EXPECT_TRUE(m_module->NowPlaying().PictureFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(picture));
}

TEST_F(TrackControlTest, StopAndStoreThenResumeStoppedComesBackToThePosition)
{
    for (bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst);
        start();
        const QString file = mp3(QStringLiteral("long.mp3"), 10.0);
        m_module->SetActive(playlist(QStringLiteral("A"), {file}));
        m_module->Play(file, 10);
        ASSERT_TRUE(waitPlaying());
        m_module->Seek(QFileInfo(file).size() * 4 / 10);
        if (pausedFirst)
            m_module->PauseResume();
        m_module->StopAndStore();
        const qint64 stored = m_module->StoredPosition();
        EXPECT_GT(stored, QFileInfo(file).size() * 3 / 10);
        EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psStopped);

        m_module->ResumeStopped();
        EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
        m_module->Player()->UpdatePosition();
        // From where it stopped, not the start (the sanitizer build on a loaded machine plays
        // on meanwhile, so only the lower side is tight).
        const double unitsPerMs = double(QFileInfo(file).size()) / 10000.0;
        EXPECT_GE(double(m_module->StreamPosition()), double(stored) - 100 * unitsPerMs);
        EXPECT_LT(m_module->StreamPosition(), QFileInfo(file).size());
        EXPECT_EQ(m_module->GetVolume(), 192);
        stop();
    }
}

TEST_F(TrackControlTest, TheEntryOperationsPlayTheEntryTheyName)
{
    start();
    const QString a1 = mp3(QStringLiteral("a1.mp3"), 3.0);
    const QString a2 = mp3(QStringLiteral("a2.mp3"), 3.0);
    const QString a3 = mp3(QStringLiteral("a3.mp3"), 3.0);
    const QString b1 = mp3(QStringLiteral("b1.mp3"), 3.0);
    const QString b2 = mp3(QStringLiteral("b2.mp3"), 3.0);
    TPlaylistItem *a = playlist(QStringLiteral("A"), {a1, a2, a3});
    TPlaylistItem *b = playlist(QStringLiteral("B"), {b1, b2});
    m_module->SetActive(a);

    m_module->PlayEntryByIDText(GuidText(a->EntryCollection.GetEntry(1)->ID()));
    EXPECT_EQ(m_module->PlayingFile(), a2);
    EXPECT_EQ(a->CurrentEntry(), a->EntryCollection.GetEntry(1));

    // An identity the playlist does not hold plays nothing.
    m_module->PlayEntryByIDText(GuidText(b->EntryCollection.GetEntry(0)->ID()));
    EXPECT_EQ(m_module->PlayingFile(), a2);
    // By identity, an unknown one falls back to the first entry.
    m_module->PlayEntryByID(QUuid::createUuid());
    EXPECT_EQ(m_module->PlayingFile(), a1);

    m_module->PlayEntryAt(-4);
    EXPECT_EQ(m_module->PlayingFile(), a1);
    m_module->PlayLastEntry();
    EXPECT_EQ(m_module->PlayingFile(), a3);

    // The named playlist's last entry plays without that playlist becoming active.
    m_module->PlayLastEntryOf(QStringLiteral("B"));
    EXPECT_EQ(m_module->PlayingFile(), b2);
    EXPECT_EQ(m_module->ActivePlaylist(), a);
    EXPECT_EQ(b->CurrentEntry(), b->EntryCollection.GetEntry(1));

    // A playlist that becomes active for the first time gets its order from the top.
    m_module->PlayPlaylist(QStringLiteral("B"));
    EXPECT_EQ(m_module->ActivePlaylist(), b);
    EXPECT_EQ(m_module->PlayingFile(), b1);

    m_module->Stop();
    m_module->PlayCurrentEntry();
    EXPECT_EQ(m_module->PlayingFile(), b1);
    EXPECT_TRUE(waitPlaying());
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(TrackControlTest, PreloadShowsAFileWithoutPlayingIt)
{
    start();
    using namespace mp3fixture;
    const QString file = mp3(QStringLiteral("pre.mp3"), 3.0,
                             id3v23(textFrame23("TPE1", "Pre artist") + textFrame23("TIT2", "Pre"), 64));
    TPlaylistItem *a = playlist(QStringLiteral("A"), {file});
    m_module->SetActive(a);
    a->SetCurrentEntry(a->EntryCollection.GetEntry(0));

    m_module->Preload(file, 3);
    EXPECT_EQ(m_module->PlayingFile(), file);
    EXPECT_EQ(m_module->NowPlaying().Artist, QStringLiteral("Pre artist"));
    EXPECT_EQ(m_module->TotalSeconds(), 3u);
    EXPECT_EQ(m_window.trackInfos, 1);
    EXPECT_FALSE(m_module->IsPlaying());
    EXPECT_NE(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
}

TEST_F(TrackControlTest, AResetShowsTheStartAndTheTotal)
{
    start();
    const QString file = mp3(QStringLiteral("a1.mp3"), 5.0);
    m_module->SetActive(playlist(QStringLiteral("A"), {file}));
    m_module->Play(file, 5);
    ASSERT_TRUE(waitPlaying());
    m_module->Seek(QFileInfo(file).size() / 2);
    m_module->ResetPosition();
    ASSERT_FALSE(m_window.times.isEmpty());
    EXPECT_EQ(m_window.times.last(), QStringLiteral("00:00:00"));
    m_module->Player()->UpdatePosition();
    EXPECT_LT(m_module->StreamPosition(), QFileInfo(file).size() / 4);
}

TEST_F(TrackControlTest, AnEndSignalFromTheEngineThreadArmsTheTimerOnTheGuiThread)
{
    start([](TOrsenSettings &s) { s.Continious = false; });
    m_module->SetActive(playlist(QStringLiteral("A"), {mp3(QStringLiteral("a1.mp3"), 5.0)}));
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    std::thread engineThread([this] {
        m_module->HandleStreamEnd(m_module->Player()->Stream());
        m_module->HandleStreamEnd(m_module->Player()->Stream());
    });
    engineThread.join();
    EXPECT_TRUE(m_module->IsChangingTrack());
    EXPECT_TRUE(m_module->TrackEndedByStream());
    ASSERT_TRUE(processUntil([&] { return m_window.stops > 0; }));
    processUntil([] { return false; }, 400);
    EXPECT_EQ(m_window.stops, 1);
}

// A file played from outside the active playlist ends in continuous play, and the play order
// has nothing to follow it with: the player stops instead of saying it plays.
TEST_F(TrackControlTest, AContinuousEndWithNothingToFollowStops)
{
    start([](TOrsenSettings &s) { s.Continious = true; });
    m_window.stopForReal = true;
    m_module->SetActive(playlist(QStringLiteral("Empty"), {}));
    m_module->Play(mp3(QStringLiteral("outside.mp3"), 3.0), 0);
    // Sped up only once it is seen playing: on a busy machine a fast track can end first.
    ASSERT_TRUE(waitPlaying());
    TNullAudioSink::setSpeedForTesting(20.0);

    EXPECT_TRUE(processUntil([&] { return m_window.stops > 0; }, 5000));
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psStopped);
}

// A file gone from under the player (renamed or deleted by another program): the play, the
// preload and the read after a write each say which file they could not read.
TEST_F(TrackControlTest, AFileThatIsGoneIsNamedInThePlaysError)
{
    struct Case {
        const char *name;
        const char *says;
        std::function<void(TOrsenDataModule &, const QString &)> run;
    };
    // The file played (or read again as it plays) is said to be gone in the user's words, not
    // with the module's own prefix.
    const Case cases[] = {
        {"play", "Cannot play ", [](TOrsenDataModule &m, const QString &f) { m.Play(f, 0); }},
        {"preload", "Preload:error: ", [](TOrsenDataModule &m, const QString &f) { m.Preload(f, 0); }},
        {"read again", "Cannot play ", [](TOrsenDataModule &m, const QString &) { m.RereadPlayingFile(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const QString file = mp3(QStringLiteral("here.mp3"), 3.0);
        TPlaylistItem *a = playlist(QStringLiteral("A"), {file});
        m_module->SetActive(a);
        a->SetCurrentEntry(a->EntryCollection.GetEntry(0));
        m_module->Preload(file, 3);
        ASSERT_TRUE(QFile::remove(file));
        m_world.Messages.clear();
        c.run(*m_module, file);
        ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
        const QString text = m_world.Messages.back().text;
        EXPECT_TRUE(text.startsWith(QLatin1String(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"%1\"").arg(file))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("OrsenDM"))) << text.toStdString();
        stop();
    }
}

// Another program renamed the file the player played: every entry of it, in every playlist,
// the playing file and the engine's take the new name, so the main window's Play (the engine's
// file) plays it there.
TEST_F(TrackControlTest, ARenamedFileIsFollowedAndPlaysUnderItsNewName)
{
    start();
    const QString old = mp3(QStringLiteral("old.mp3"), 5.0);
    const QString other = mp3(QStringLiteral("other.mp3"), 3.0);
    TPlaylistItem *a = playlist(QStringLiteral("A"), {old, other});
    TPlaylistItem *b = playlist(QStringLiteral("B"), {other, old});
    m_module->SetActive(a);
    m_module->PlayEntryAt(0);
    ASSERT_TRUE(waitPlaying());
    m_module->Stop();
    const QString renamed = m_world.File(QStringLiteral("renamed.mp3"));
    ASSERT_TRUE(QFile::rename(old, renamed));
    const int repaintsBefore = m_manager.repaints;

    m_module->FollowRenamedFile(old, renamed);
    EXPECT_EQ(a->EntryCollection.GetEntry(0)->Filename, renamed);
    EXPECT_EQ(a->EntryCollection.GetEntry(1)->Filename, other);
    EXPECT_EQ(b->EntryCollection.GetEntry(0)->Filename, other);
    EXPECT_EQ(b->EntryCollection.GetEntry(1)->Filename, renamed);
    EXPECT_EQ(m_module->PlayingFile(), renamed);
    EXPECT_EQ(m_module->Player()->GetFileName(), renamed);
    EXPECT_GT(m_manager.repaints, repaintsBefore);

    m_module->Play(m_module->Player()->GetFileName(), 0);
    EXPECT_TRUE(waitPlaying());
    EXPECT_EQ(m_module->PlayingFile(), renamed);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}
