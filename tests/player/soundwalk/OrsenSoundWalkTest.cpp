// The player as a user meets it over an evening: files played one after another, sought,
// paused, resumed, rated and stopped, round after round, through the bus that zelvar2 drives.
// Every file is a tone of its own, so the recording of the sound server's sink tells which
// file was heard when, and whether each command was heard at once.

#include "SoundWalkFixture.h"

namespace {

using namespace soundwalk;

constexpr int kRounds = 3;

struct Command {
    QString what;
    int round = 0;
    Clock::time_point sent; // just before the command went out
    int heard = ToneTimeline::kSilent;
    QStringList took; // the engine's commands that carry it out (OrsenSoundWalkTest::reached)
    int longestDropMs = ToneTimeline::kLongestDropMs;
    // Of the recording: where the player's sound first took the command (a fade, a stop of the
    // track before), and where it carried it out (its file opened, its fade heard).
    qint64 began = 0;
    qint64 frame = 0;
};

TEST_F(OrsenSoundWalkTest, EveryCommandOfAnEveningIsHeardAtOnceAndPlayingAlwaysMeansSound)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QStringList files = eveningFiles();
    const QString &a = files[0], &b = files[1], &c = files[2];
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({a, b, c});

    // zelvar2's link, through which the rating is written as the main program writes it.
    TPlayerLink link;
    link.SetStartupBound(90000);
    ASSERT_TRUE(link.GetPlayer());
    const TagModelServices::ScopedServices services(nullptr, nullptr, &link);

    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    std::vector<Command> commands;
    QStringList modes;
    // Gives a command and lets it play a while; the mode the bus tells must match what is heard.
    const auto give = [&](int round, const QString &what, int heard, const QStringList &took,
                          const std::function<void()> &act, int longestDropMs = ToneTimeline::kLongestDropMs) {
        commands.push_back({what, round, Clock::now(), heard, took, longestDropMs});
        act();
        QTest::qWait(150);
        const QString now = mode();
        const QString wanted =
            heard == ToneTimeline::kSilent
                ? (what == QLatin1String("pause") ? QStringLiteral("Paused: ") : QStringLiteral("Stopped: "))
                : QStringLiteral("Playing: ");
        if (now != wanted)
            modes << QStringLiteral("round %1, %2: the bus says \"%3\"").arg(round).arg(what, now);
        QTest::qWait(650);
    };
    for (int round = 1; round <= kRounds; ++round) {
        give(round, QStringLiteral("play A"), ToneA, kStarts, [&] {
            call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
        });
        give(round, QStringLiteral("play B"), ToneB1, kStarts, [&] {
            call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {b, 0});
        });
        give(round, QStringLiteral("seek into B's second half"), ToneB2, kSeeks,
             [&] { call(OrsenBus::kPlayer3Interface, QStringLiteral("GotoSongPosition"), {7000}); });
        give(round, QStringLiteral("pause"), ToneTimeline::kSilent, kPauses,
             [&] { call(OrsenBus::kPlayerInterface, QStringLiteral("Pause")); });
        // Resumed by the pause key, or (as zelvar2's side bar does) by playing the paused file.
        give(round, QStringLiteral("resume"), ToneB2, kStarts, [&] {
            if (round % 2)
                call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
            else
                call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {b, 0});
        });
        give(round, QStringLiteral("play C"), ToneC, kStarts, [&] {
            call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {c, 0});
        });
        // The player lets go of C for the write and plays it on: a short silence, then C.
        give(
            round, QStringLiteral("rate C"), ToneC, {}, [&] { rate(c, 1 + round % 5); }, 500);
        give(round, QStringLiteral("stop"), ToneTimeline::kSilent, kStops,
             [&] { call(OrsenBus::kPlayerInterface, QStringLiteral("Stop")); });
    }
    QTest::qWait(300);
    const QByteArray recording = server.StopRecording();
    server.StopControl();
    const ToneTimeline heard(recording, zvtest::PulseServer::kRate, kTones);
    const ToneTimeline control(recording, zvtest::PulseServer::kRate, {kControlTone}, 800, 1);
    link.Disconnect();
    for (size_t i = 0; i < commands.size(); ++i) {
        const Clock::time_point next = i + 1 < commands.size() ? commands[i + 1].sent : Clock::time_point::max();
        const Clock::time_point began = reached(commands[i].sent, next);
        commands[i].began = server.FrameAt(began);
        commands[i].frame =
            commands[i].took.isEmpty() ? commands[i].began : server.FrameAt(reached(began, next, commands[i].took));
    }

    QStringList faults = modes;
    QStringList stalls;
    for (size_t i = 0; i < commands.size(); ++i) {
        // Up to where the next command began to be carried out (a fade, a file let go of).
        const size_t until =
            i + 1 < commands.size() ? heard.WindowOf(commands[i + 1].began) : heard.Windows();
        const size_t from = heard.WindowOf(commands[i].frame);
        QString fault = heard.Judge(from, until, commands[i].heard, kToneNames, commands[i].longestDropMs);
        // After a stop or a pause the sound fades in: its first 30 ms are not at full level.
        if (fault.isEmpty() &&
            (commands[i].what == QLatin1String("play A") || commands[i].what == QLatin1String("resume")))
            fault = fadeInFault(heard, from, until);
        if (fault.isEmpty())
            continue;
        const QString told = QStringLiteral("round %1, %2 at %3 s: %4")
                                 .arg(commands[i].round)
                                 .arg(commands[i].what)
                                 .arg(ToneTimeline::Seconds(from), 0, 'f', 2)
                                 .arg(fault);
        (controlBroke(control, from, until) ? stalls : faults) << told;
    }
    reportCases({}, faults, stalls);

    endPlayer();
}

// A file cut short (its header says five seconds, the rest is gone), played from outside the
// playlist in continuous play: where its sound ends the player stops, and says so; it never
// says it plays while nothing is heard.
TEST_F(OrsenSoundWalkTest, ACutFilePlayedAloneStopsWhereItsSoundEnds)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString whole = toneFile("whole.mp3", {{kTones[ToneA], 5.0}});
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header frame and 0.78 s of 128 kbit/s sound.
    const QString cut = m_world->WriteFile(QStringLiteral("cut.mp3"), file.read(417 + 128000 / 8 * 78 / 100));
    file.close();
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist({});
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {cut, 0});
    QTest::qWait(300);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));
    const QDeadlineTimer ends(3000);
    while (!ends.hasExpired() && mode() == QStringLiteral("Playing: "))
        QTest::qWait(50);
    EXPECT_EQ(mode(), QStringLiteral("Stopped: "));
    QTest::qWait(500);
    const QByteArray bytes = server.StopRecording();
    mvtest::Pcm heard;
    heard.samples.resize(size_t(bytes.size()) / 2);
    std::memcpy(heard.samples.data(), bytes.constData(), heard.samples.size() * 2);
    const double loud = double(mvtest::loudSpan(heard, 800).loudFrames) / zvtest::PulseServer::kRate;
    EXPECT_GT(loud, 0.4);
    EXPECT_LT(loud, 0.9);
}

// The user logs out while a file plays: the display goes away under the player, which ends
// without a crash, whatever its sound threads were doing.
TEST_F(OrsenSoundWalkTest, TheDisplayGoingAwayEndsThePlayerWithoutACrash)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 20.0}});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        zvtest::XvfbServer display;
        const QString name = display.Start(QStringLiteral("1024x768x24"));
        ASSERT_FALSE(name.isEmpty());
        qputenv("DISPLAY", name.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        startPlayer(server.Address());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("DISPLAY");
        ASSERT_FALSE(HasFatalFailure());
        fillPlaylist({a});
        call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
        QTest::qWait(600 + 300 * round);
        EXPECT_EQ(mode(), QStringLiteral("Playing: "));

        display.Stop();
        ASSERT_TRUE(m_player->waitForFinished(30000));
        EXPECT_EQ(m_player->exitStatus(), QProcess::NormalExit);
        // Qt ends a program whose display broke with 1.
        EXPECT_EQ(m_player->exitCode(), 1);
    }
}

// The sound server dies while a file plays and is started again: the player says so once, plays
// on in silence (it keeps saying it plays, and its clock goes on), and is heard again once the
// server is back, without a command from the user.
TEST_F(OrsenSoundWalkTest, ALostSoundServerIsSaidOnceAndThePlayerIsHeardAgainWhenItIsBack)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 30.0}});
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({a});
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
    QTest::qWait(1500);

    server.Kill();
    QTest::qWait(2500);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));
    const uint before = QDBusReply<uint>(player().call(QStringLiteral("GetTimeAsCardinal"))).value();
    QTest::qWait(2000);
    const uint after = QDBusReply<uint>(player().call(QStringLiteral("GetTimeAsCardinal"))).value();
    EXPECT_GE(after, before + 1000);

    ASSERT_TRUE(server.Restart()) << server.Error().toStdString();
    ASSERT_TRUE(server.StartRecording());
    QTest::qWait(3000);
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    EXPECT_GT(heard.Count(0, heard.Windows(), ToneA), 100u);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));

    endPlayer();
    const QString errors = QString::fromLocal8Bit(m_player->readAllStandardError());
    EXPECT_EQ(errors.count(QLatin1String("The sound output was lost")), 1) << errors.toStdString();
}

// Commands one after another faster than a sound can finish starting, as a user clicking Next
// through a playlist, tapping the pause key or dragging the position does: after each burst
// what the last command asked for is heard at once and holds.
TEST_F(OrsenSoundWalkTest, CommandsInQuickSuccessionLeaveTheLastOneHeard)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QStringList files = eveningFiles();
    const QString &a = files[0], &b = files[1], &c = files[2];
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({a, b, c});

    TPlayerLink link;
    link.SetStartupBound(90000);
    ASSERT_TRUE(link.GetPlayer());
    const TagModelServices::ScopedServices services(nullptr, nullptr, &link);

    const auto bus = [&](const QString &method, const QVariantList &arguments = {}) {
        const char *interface = method == QLatin1String("GotoSongPosition") ? OrsenBus::kPlayer3Interface
                                                                            : OrsenBus::kPlayerInterface;
        return [=, this] { call(interface, method, arguments); };
    };
    const QString next = QStringLiteral("Next"), previous = QStringLiteral("Previous"),
                  pause = QStringLiteral("Pause"), stop = QStringLiteral("Stop"),
                  play = QStringLiteral("Play"), seek = QStringLiteral("GotoSongPosition");
    struct Burst {
        QString what;
        std::vector<std::function<void()>> steps;
        int heard;
        QString mode;
        QStringList took; // what carries out the last command (reached)
        // The player lets go of a file for a write and plays on: a short silence.
        int longestDropMs = ToneTimeline::kLongestDropMs;
    };
    // Next and Previous walk the playlist's order; playing a file by name leaves its place there.
    const QString playing = QStringLiteral("Playing: ");
    const std::vector<Burst> bursts = {
        {QStringLiteral("next three times, previous"),
         {bus(next), bus(next), bus(next), bus(previous)},
         ToneB1,
         playing,
         kStarts},
        {QStringLiteral("pause three times"),
         {bus(pause), bus(pause), bus(pause)},
         ToneTimeline::kSilent,
         QStringLiteral("Paused: "),
         kPauses},
        {QStringLiteral("pause again"), {bus(pause)}, ToneB1, playing, kStarts},
        {QStringLiteral("three seeks"),
         {bus(seek, {7000}), bus(seek, {1000}), bus(seek, {8000})},
         ToneB2,
         playing,
         kSeeks},
        {QStringLiteral("next, stop, play C"), {bus(next), bus(stop), bus(play, {c, 0})}, ToneC, playing, kStarts},
        {QStringLiteral("previous twice"), {bus(previous), bus(previous)}, ToneA, playing, kStarts},
        {QStringLiteral("ten nexts and previouses"),
         {bus(next), bus(previous), bus(next), bus(previous), bus(next), bus(previous), bus(next),
          bus(previous), bus(next), bus(previous)},
         ToneA,
         playing,
         kStarts},
        {QStringLiteral("stop, play A, stop"),
         {bus(stop), bus(play, {a, 0}), bus(stop)},
         ToneTimeline::kSilent,
         QStringLiteral("Stopped: "),
         kStops},
        {QStringLiteral("play B, pause, play C"),
         {bus(play, {b, 0}), bus(pause), bus(play, {c, 0})},
         ToneC,
         playing,
         kStarts},
        {QStringLiteral("rate C"), {[&] { rate(c, 2); }}, ToneC, playing, {}, 500},
        {QStringLiteral("rate C again"), {[&] { rate(c, 3); }}, ToneC, playing, {}, 500},
        {QStringLiteral("rate C a third time"), {[&] { rate(c, 4); }}, ToneC, playing, {}, 500},
        {QStringLiteral("next, pause, pause"), {bus(next), bus(pause), bus(pause)}, ToneB1, playing, kStarts},
        {QStringLiteral("skip forwards"), {bus(QStringLiteral("SkipForwards"))}, ToneB2, playing, kSeeks},
        {QStringLiteral("skip back twice"),
         {bus(QStringLiteral("SkipBackWards")), bus(QStringLiteral("SkipBackWards"))},
         ToneB1,
         playing,
         kSeeks},
        {QStringLiteral("stop and store, resume"),
         {bus(QStringLiteral("StopAndStore")), bus(QStringLiteral("ResumeStopped"))},
         ToneB1,
         playing,
         kStarts},
        {QStringLiteral("jump"), {bus(QStringLiteral("JumpToPosition"), {7000})}, ToneB2, playing, kSeeks},
        {QStringLiteral("stop and store"),
         {bus(QStringLiteral("StopAndStore"))},
         ToneTimeline::kSilent,
         QStringLiteral("Stopped: "),
         kStops},
        {QStringLiteral("resume stopped"), {bus(QStringLiteral("ResumeStopped"))}, ToneB2, playing, kStarts},
        {QStringLiteral("stop"), {bus(stop)}, ToneTimeline::kSilent, QStringLiteral("Stopped: "), kStops},
    };

    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    std::vector<Clock::time_point> firstCommand, lastCommand;
    QStringList faults;
    for (const Burst &burst : bursts) {
        for (size_t i = 0; i < burst.steps.size(); ++i) {
            if (i > 0)
                QTest::qWait(40 + 30 * int(i % 3));
            if (i == 0)
                firstCommand.push_back(Clock::now());
            if (i + 1 == burst.steps.size())
                lastCommand.push_back(Clock::now());
            burst.steps[i]();
        }
        QTest::qWait(200);
        const QString now = mode();
        if (now != burst.mode)
            faults << QStringLiteral("%1: the bus says \"%2\"").arg(burst.what, now);
        QTest::qWait(1200);
    }
    const QByteArray recording = server.StopRecording();
    server.StopControl();
    const ToneTimeline heard(recording, zvtest::PulseServer::kRate, kTones);
    const ToneTimeline control(recording, zvtest::PulseServer::kRate, {kControlTone}, 800, 1);
    link.Disconnect();
    QStringList stalls;
    for (size_t i = 0; i < bursts.size(); ++i) {
        const Clock::time_point next = i + 1 < bursts.size() ? firstCommand[i + 1] : Clock::time_point::max();
        // From where the last command was carried out, up to where the next burst's first began.
        const Clock::time_point began = reached(lastCommand[i], next);
        const size_t from = heard.WindowOf(
            server.FrameAt(bursts[i].took.isEmpty() ? began : reached(began, next, bursts[i].took)));
        const size_t until =
            i + 1 < bursts.size() ? heard.WindowOf(server.FrameAt(reached(next))) : heard.Windows();
        const QString fault = heard.Judge(from, until, bursts[i].heard, kToneNames, bursts[i].longestDropMs);
        if (fault.isEmpty())
            continue;
        const QString told =
            QStringLiteral("%1 at %2 s: %3").arg(bursts[i].what).arg(ToneTimeline::Seconds(from), 0, 'f', 2).arg(fault);
        (controlBroke(control, from, until) ? stalls : faults) << told;
    }
    reportCases({}, faults, stalls);

    endPlayer();
}

// A playlist in continuous play (and repeated, as it is by default): each file is heard to its
// end and the next one follows at once, with no more silence between them than the files bring
// themselves, and with nothing of the one before.
TEST_F(OrsenSoundWalkTest, AContinuousPlaylistIsHeardFileAfterFileWithoutAGap)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 2.0}});
    const QString b = toneFile("b.mp3", {{kTones[ToneB1], 2.0}});
    const QString c = toneFile("c.mp3", {{kTones[ToneC], 2.0}});
    const std::map<int, std::pair<size_t, size_t>> own = {
        {ToneA, ownSilence(a, ToneA)}, {ToneB1, ownSilence(b, ToneB1)}, {ToneC, ownSilence(c, ToneC)}};
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist({a, b, c});
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Next"));
    QTest::qWait(9000);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    QTest::qWait(400);
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    // A, B, C and A again, each whole, then the stop in the second B.
    expectGapless(toneRuns(heard), {ToneA, ToneB1, ToneC, ToneA, ToneB1}, {{ToneA, 2.0}, {ToneB1, 2.0}, {ToneC, 2.0}},
                  own);

    endPlayer();
}

// Tracks of a second or less in continuous play follow each other as longer ones do, and with
// repeat on (as it is by default) so does the first after the last; the first, started by Next
// from Stopped, rises with its fade to the level of the others, however little of it is left
// after the fade, also while every core of the machine is busy. MP3 and Ogg alike.
TEST_F(OrsenSoundWalkTest, ShortTracksAndTheWrapToTheFirstFollowWithoutAGap)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const std::map<int, double> seconds = {{ToneA, 0.3}, {ToneB1, 0.7}, {ToneC, 1.0}};
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    struct Round {
        const char *extension;
        bool busy;
    };
    for (const Round round : {Round{"mp3", false}, Round{"ogg", false}, Round{"mp3", true}, Round{"ogg", true}}) {
        const char *extension = round.extension;
        SCOPED_TRACE(std::string(extension) + (round.busy ? ", every core busy" : ""));
        const auto file = [&](const char *name, int tone) {
            return toneFile(QByteArray(name).append('.').append(extension).constData(),
                            {{kTones[tone], seconds.at(tone)}});
        };
        const QString a = file("a", ToneA), b = file("b", ToneB1), c = file("c", ToneC);
        const std::map<int, std::pair<size_t, size_t>> own = {
            {ToneA, ownSilence(a, ToneA)}, {ToneB1, ownSilence(b, ToneB1)}, {ToneC, ownSilence(c, ToneC)}};
        fillPlaylist({a, b, c});
        ASSERT_TRUE(server.StartRecording());
        qint64 waited = 0;
        {
            // The first track and the change to the second, on a machine whose every core is busy
            // in the second round.
            std::optional<zvtest::BusyLoops> loops;
            if (round.busy)
                loops.emplace();
            const std::map<qint64, qint64> before = waitedForProcessor(m_player->processId());
            call(OrsenBus::kPlayerInterface, QStringLiteral("Next"));
            QTest::qWait(500);
            waited = longestWaitMs(before, waitedForProcessor(m_player->processId()));
            QTest::qWait(1000);
        }
        // Twice round, and into the third.
        QTest::qWait(3000);
        EXPECT_EQ(mode(), QStringLiteral("Playing: "));
        call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
        QTest::qWait(400);
        const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
        const std::vector<ToneRun> runs = toneRuns(heard);
        ASSERT_GE(runs.size(), 7u) << describe(runs).toStdString();
        std::vector<int> files;
        for (size_t i = 0; i < runs.size(); ++i)
            files.push_back(std::vector<int>{ToneA, ToneB1, ToneC}[i % 3]);
        expectGapless(runs, files, seconds, own);
        // Its fade rises to the level of the second (the same tone level in each file) before it ends.
        const auto level = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t w = from; w < to; ++w)
                sum += heard.Level(w);
            return sum / double(to - from);
        };
        ASSERT_EQ(runs[0].kind, ToneA) << "the first track is not heard: " << describe(runs).toStdString();
        double first = 0;
        for (size_t w = runs[0].first; w + 3 < runs[0].end; ++w)
            first = std::max(first, level(w, w + 3));
        const double second = level(runs[1].first + 10, runs[1].end - 10);
        const std::string told = "the first track rises to " + std::to_string(qRound(100 * first / second)) +
                                 " % of the second's level: " + describe(runs).toStdString();
        // Unless the machine kept the player from its fade (no player is heard sooner than it runs).
        if (waited <= 150)
            EXPECT_NEAR(first / second, 1.0, 0.1) << told;
        else if (std::abs(first / second - 1.0) > 0.1)
            std::cerr << told << " (the player waited " << waited << " ms for a processor)" << std::endl;
    }

    endPlayer();
}

// The file continuous play goes on with is renamed (zelvar2 tells the player) in the last two
// seconds of the playing track, when the output holds the track's end and the start of that file
// already: the track is heard to its end, and the renamed file follows it at once.
TEST_F(OrsenSoundWalkTest, TheNextFileRenamedNearTheEndLeavesThePlayingTrackWhole)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 6.0}});
    const QString b = toneFile("b.mp3", {{kTones[ToneB1], 3.0}});
    const std::map<int, std::pair<size_t, size_t>> own = {{ToneA, ownSilence(a, ToneA)},
                                                          {ToneB1, ownSilence(b, ToneB1)}};
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist({a, b});
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Next"));
    QTest::qWait(4500);
    const QString renamed = m_world->File(QStringLiteral("b renamed.mp3"));
    ASSERT_TRUE(QFile::rename(b, renamed));
    call(OrsenBus::kPlayer3Interface, QStringLiteral("FollowRenamedFile"), {b, renamed});
    QTest::qWait(3000);
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    QTest::qWait(400);
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    expectGapless(toneRuns(heard), {ToneA, ToneB1}, {{ToneA, 6.0}, {ToneB1, 3.0}}, own);

    endPlayer();
}

// The volume the user sets through the bus (as zelvar2 does) is the one heard after every
// change of track, resume and start that follows, whatever the state it was set in, the one the
// bus reads back, and the one the exit saves.
TEST_F(OrsenSoundWalkTest, TheVolumeSetIsTheOneHeardAfterEveryChangeAndTheOneSaved)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QStringList files = eveningFiles();
    const QString &a = files[0], &b = files[1], &c = files[2];
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({a, b, c});
    QDBusInterface orsen = player();
    ASSERT_TRUE(server.StartRecording());
    struct Step {
        const char *what;
        int volume; // set before the command (-1: none)
        std::function<void()> command;
        int heard;  // the volume then heard
    };
    const auto bus = [&](const char *method, const QVariantList &arguments = {}) {
        return [=, this] { call(OrsenBus::kPlayerInterface, QLatin1String(method), arguments); };
    };
    const std::vector<Step> steps = {
        {"play A at the saved volume", -1, bus("Play", {a, 0}), 192},
        {"set while playing, then play B", 255, bus("Play", {b, 0}), 255},
        {"set while paused, then the pause key", 96, bus("Pause"), 96},
        {"Next", -1, bus("Next"), 96},
        {"set while stopped, then play A", 144, bus("Play", {a, 0}), 144},
        {"set while paused, then play of the paused file", 210, bus("Play", {a, 0}), 210},
        {"Previous", -1, bus("Previous"), 210},
    };
    // Each step's moment in the recording, a second after its command.
    std::vector<Clock::time_point> heardAt;
    QStringList reads;
    for (const Step &step : steps) {
        const QString what = QLatin1String(step.what);
        if (what.contains(QLatin1String("while paused")))
            call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        if (what.contains(QLatin1String("while stopped")))
            call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
        QTest::qWait(300);
        if (step.volume >= 0)
            EXPECT_TRUE(orsen.setProperty("Volume", step.volume));
        QTest::qWait(200);
        step.command();
        QTest::qWait(1000);
        heardAt.push_back(Clock::now());
        QTest::qWait(200);
        if (const int read = orsen.property("Volume").toInt(); read != step.heard)
            reads << QStringLiteral("%1: the bus reads %2").arg(what).arg(read);
    }
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    // The tone's level over 100 ms before each moment, against the first step's at 192.
    const auto level = [&](Clock::time_point at) {
        const size_t end = heard.WindowOf(server.FrameAt(at));
        double sum = 0;
        for (size_t w = end - 10; w < end; ++w)
            sum += heard.Level(w);
        return sum / 10;
    };
    const double reference = level(heardAt[0]) / 192;
    QStringList faults = reads;
    for (size_t i = 1; i < steps.size(); ++i) {
        const double volume = level(heardAt[i]) / reference;
        if (std::abs(volume - steps[i].heard) > steps[i].heard * 0.06)
            faults << QStringLiteral("%1: heard at %2, set %3").arg(QLatin1String(steps[i].what)).arg(qRound(volume)).arg(steps[i].heard);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    endPlayer();
    TOrsenSettings saved;
    ASSERT_NO_THROW(ReadStore(m_world->SettingsFile(), saved));
    EXPECT_EQ(saved.Volume, 210);
}

// The player starts before the sound server (a login whose player comes up first): it says
// once that the sound server is not running yet, plays on unheard, and the file it plays is heard as soon
// as the server is there; so is the next file the user plays.
TEST_F(OrsenSoundWalkTest, APlayerStartedBeforeItsSoundServerIsHeardOnceTheServerComes)
{
    zvtest::PulseServer server(zvtest::PulseServer::TStart::Later);
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 30.0}});
    const QString c = toneFile("c.mp3", {{kTones[ToneC], 30.0}});
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({a, c});
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
    QTest::qWait(1000);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));

    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.StartRecording());
    QTest::qWait(3000);
    EXPECT_EQ(mode(), QStringLiteral("Playing: "));
    const Clock::time_point sent = Clock::now();
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {c, 0});
    QTest::qWait(1500);
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    const size_t played = heard.WindowOf(server.FrameAt(reached(sent)));
    EXPECT_GT(heard.Count(0, played, ToneA), 100u);
    const QString fault = heard.Judge(played, heard.Windows(), ToneC, kToneNames);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();

    endPlayer();
    const QString errors = QString::fromLocal8Bit(m_player->readAllStandardError());
    // The server is only late: that is what the start says, not that there is no device.
    EXPECT_EQ(errors.count(QLatin1String("The sound server is not running yet.")), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1String("is heard as soon as it is there")), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1String("Could not find a proper output device.")), 0) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1String("The sound output was lost")), 0) << errors.toStdString();
}

// Pause and resume, by the pause key and by playing the paused file: the music goes on where the
// pause was heard, faded out and in, with nothing of it skipped (nor heard twice) beyond the few
// ms the sweep's pitch cannot tell. Neither a pause nor the stop clicks: the fade is heard down to
// silence before the sound stops, and every resume starts from silence.
TEST_F(OrsenSoundWalkTest, APauseAndItsResumeLoseNoMusicAndNoneOfThemClicks)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString file = m_world->File(QStringLiteral("sweep.mp3"));
    ASSERT_EQ(mvtest::encodeFile(sweep(9.0), file.toStdString(), "libmp3lame", 192000), std::string());
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({file});
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {file, 0});
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(1200);
        call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        QTest::qWait(700);
        if (round == 1)
            call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {file, 0});
        else
            call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
    }
    QTest::qWait(1000);
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    QTest::qWait(300);
    const QByteArray recording = server.StopRecording();
    server.StopControl();
    const ToneTimeline control(recording, zvtest::PulseServer::kRate, {kControlTone}, 800, 1);
    const qint64 frames = recording.size() / 4;
    const auto sample = [&](qint64 frame) {
        int16_t value = 0;
        std::memcpy(&value, recording.constData() + frame * 4, 2);
        return value;
    };
    // Where the sound stops and starts again: runs of more than 20 ms of zeros, but where the
    // control stream broke as well (the recording lost frames, or the server stalled).
    std::vector<std::pair<qint64, qint64>> pauses;
    QStringList stalls;
    const qint64 quiet = zvtest::PulseServer::kRate / 50;
    qint64 run = 0;
    qint64 firstSound = -1;
    qint64 lastSound = -1;
    for (qint64 i = 0; i < frames; ++i) {
        if (sample(i) == 0) {
            ++run;
            continue;
        }
        if (firstSound < 0) {
            firstSound = i;
        } else if (run > quiet) {
            const size_t window = size_t((i - run) / (zvtest::PulseServer::kRate / 100));
            if (controlBroke(control, window > 0 ? window - 1 : 0, window + size_t(run / 441) + 2))
                stalls << QStringLiteral("%1 ms of silence at %2 s").arg(run * 1000 / zvtest::PulseServer::kRate)
                              .arg(double(i - run) / zvtest::PulseServer::kRate, 0, 'f', 2);
            else
                pauses.push_back({i - run, i});
        }
        lastSound = i;
        run = 0;
    }
    if (!stalls.isEmpty())
        std::cerr << "Where the control stream broke too: " << stalls.join(QStringLiteral(", ")).toStdString()
                  << std::endl;
    ASSERT_EQ(pauses.size(), 3u);
    ASSERT_GT(lastSound, pauses.back().second);
    // No click: the last 5 ms before each silence (the pauses' and the stop's) and the first 5 ms
    // after each (the resumes) stay below 1 % of full scale.
    const qint64 fiveMs = zvtest::PulseServer::kRate / 200;
    const auto peak = [&](qint64 from, qint64 to) {
        int loudest = 0;
        for (qint64 i = std::max<qint64>(from, 0); i < std::min(to, frames); ++i)
            loudest = std::max(loudest, std::abs(int(sample(i))));
        return loudest;
    };
    constexpr int kClick = 328;
    QStringList clicks;
    for (size_t p = 0; p < pauses.size(); ++p) {
        if (const int before = peak(pauses[p].first - fiveMs, pauses[p].first); before >= kClick)
            clicks << QStringLiteral("pause %1 ends at %2").arg(p + 1).arg(before);
        if (const int after = peak(pauses[p].second, pauses[p].second + fiveMs); after >= kClick)
            clicks << QStringLiteral("resume %1 starts at %2").arg(p + 1).arg(after);
    }
    if (const int before = peak(lastSound + 1 - fiveMs, lastSound + 1); before >= kClick)
        clicks << QStringLiteral("the stop ends at %1").arg(before);
    EXPECT_TRUE(clicks.isEmpty()) << "of a peak of 12000: " << clicks.join(QStringLiteral(", ")).toStdString();
    QStringList faults;
    for (size_t p = 0; p < pauses.size(); ++p) {
        const std::optional<double> before = sweepMomentBeside(recording, pauses[p].first, -1);
        const std::optional<double> after = sweepMomentBeside(recording, pauses[p].second, 1);
        if (!before || !after) {
            faults << QStringLiteral("pause %1: the sweep is not heard next to it").arg(p + 1);
            continue;
        }
        const double skipped = *after - *before;
        if (std::abs(skipped) > 0.04)
            faults << QStringLiteral("pause %1 at %2 s of the file: %3 ms %4")
                          .arg(p + 1)
                          .arg(*before, 0, 'f', 3)
                          .arg(qRound(std::abs(skipped) * 1000))
                          .arg(skipped > 0 ? QStringLiteral("skipped") : QStringLiteral("heard twice"));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    endPlayer();
}

// A command given in a track's last seconds is heard as it is in its middle, on a machine whose
// every core is busy. A pause or a stop fades to silence at once and ends without a click; the
// pause holds (the next track does not start), and so does the stop; a resume rises to the track's
// level at once; a volume step is heard at once and stays, on the next track too; Next changes to
// the next track at its level, the two never louder together than either alone. Each case starts
// with a Play of the same file (Next's as a double-click in the manager plays it), which is heard whole up to its command: nothing of the case before
// acts on it. Where each command falls is taken from the recording (the track's first sound), and
// a case the machine held up is excused only its lateness, never a click, a wrong level or word.
TEST_F(OrsenSoundWalkTest, ACommandInATracksLastSecondsIsHeardAsInItsMiddle)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    constexpr int kRate = zvtest::PulseServer::kRate;
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 4.0}}, 100);
    const QString b = toneFile("b.mp3", {{kTones[ToneC], 3.0}}, 100);
    const qint64 aFrames = soundFrames(a);
    // Continuous play, as it is by default: B follows A.
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    const QStringList ids = fillPlaylistWithIds({a, b});
    ASSERT_EQ(ids.size(), 2);
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());

    enum Kind { Pause, Stop, Resume, Step, Next };
    const QStringList kindNames = {QStringLiteral("pause"), QStringLiteral("stop"), QStringLiteral("resume"),
                                   QStringLiteral("volume step"), QStringLiteral("next")};
    // Seconds before the end; the first is the middle of the track, as far as the output is concerned.
    const std::vector<double> positions = {3.2, 2.5, 1.6, 0.9, 0.3};
    constexpr int kVolume = 200;
    constexpr int kStepTo = 80;
    // A pause before a resume: that long before the resume's position (its fade), and for that long.
    constexpr double kPauseAhead = 0.25;
    constexpr int kPausedMs = 600;
    // Half the time a command has to be heard in.
    constexpr qint64 kHeldUpMs = 150;
    struct Case {
        Kind kind;
        Clock::time_point asked;   // just before the Play
        qint64 startFrame = -1;    // its first sound in the recording: the fade-in's first step
        Clock::time_point paused;  // the pause before a resume (its fade's first step)
        Clock::time_point command; // the engine took it (a fade's first step, the volume)
        Clock::time_point stopped; // the stop that ends the case
        QString mode;              // the bus's word before that stop
        qint64 waited = 0;         // ms one of the player's threads waited for a processor then
    };
    std::vector<Case> cases;
    const auto seconds = [](double s) { return std::chrono::microseconds(qint64(s * 1e6)); };
    int loops = 0;
    {
        const zvtest::BusyLoops busy;
        loops = busy.Count();
        for (const Kind kind : {Pause, Stop, Resume, Step, Next})
            for (const double before : positions) {
                Case c{kind, {}, -1, {}, {}, {}, {}, 0};
                setVolume(kVolume);
                QTest::qWait(100);
                const Clock::time_point sent = Clock::now();
                c.asked = sent;
                // Next goes from A as a double-click in the manager plays it: its entry current.
                if (kind == Next)
                    call(OrsenBus::kPlayerInterface, QStringLiteral("SetCurrentEntryAndPlay"), {ids[0]});
                else
                    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
                // Where it ends as the listener hears it: from its first sound in the recording.
                c.startFrame = soundFrom(server, server.FrameAt(sent), 3000);
                if (c.startFrame < 0) {
                    cases.push_back(c);
                    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
                    continue;
                }
                Clock::time_point end = whenHeard(server, c.startFrame + aFrames);
                if (kind == Resume) {
                    waitUntil(end - seconds(before + kPauseAhead));
                    const Clock::time_point pause = Clock::now();
                    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                    c.paused = reached(pause);
                    QTest::qWait(kPausedMs);
                    end += Clock::now() - pause;
                } else {
                    waitUntil(end - seconds(before));
                }
                const std::map<qint64, qint64> waitedBefore = waitedForProcessor(m_player->processId());
                const Clock::time_point given = Clock::now();
                if (kind == Step) {
                    setVolume(kStepTo);
                    c.command = reached(given, Clock::time_point::max(), {QStringLiteral("volume")}, kStepTo);
                } else {
                    call(OrsenBus::kPlayerInterface, kind == Stop   ? QStringLiteral("Stop")
                                                     : kind == Next ? QStringLiteral("Next")
                                                                    : QStringLiteral("Pause"));
                    c.command = reached(given);
                }
                // What the player and the server waited for a processor while the command was
                // carried out and heard.
                waitUntil(given + seconds(0.5));
                c.waited = longestWaitMs(waitedBefore, waitedForProcessor(m_player->processId()));
                // Past the track's end, where a lost pause would let the next track in.
                waitUntil(std::max(given + seconds(1.0), end + seconds(0.5)));
                c.mode = mode();
                const Clock::time_point stop = Clock::now();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
                c.stopped = reached(stop);
                cases.push_back(c);
                QTest::qWait(300);
            }
    }
    QTest::qWait(300);
    const QByteArray recording = server.StopRecording();
    server.StopControl();
    const ToneTimeline heard(recording, kRate, kTones);
    const ToneTimeline control(recording, kRate, {kControlTone}, 800, 1);
    const qint64 frames = recording.size() / 4;
    const auto sample = [&](qint64 frame) {
        int16_t value = 0;
        if (frame >= 0 && frame < frames)
            std::memcpy(&value, recording.constData() + frame * 4, 2);
        return value;
    };
    // Where the sound stops after a frame: where channel 0 falls to zeros for 20 ms.
    const auto silenceAfter = [&](qint64 from) {
        qint64 frame = from;
        for (qint64 run = 0; frame < frames && run < kRate / 50; ++frame)
            run = sample(frame) == 0 ? run + 1 : 0;
        return frame - kRate / 50;
    };
    const auto windows = [](double s) { return size_t(s * 1000) / ToneTimeline::kWindowMs; };
    // A window inside a run of one of the tracks' tones, not where the sound starts, nor in the
    // last 0.1 s before it ends (where the files fall silent themselves).
    const auto inTone = [&](size_t w) {
        const int kind = heard.At(w);
        if ((kind != ToneA && kind != ToneC) || w == 0 || heard.At(w - 1) != kind)
            return false;
        for (size_t next = w + 1; next <= w + 10; ++next)
            if (heard.At(next) != kind)
                return false;
        return true;
    };
    // The mean level of the first five such windows from `from` on, before `until`.
    const auto levelFrom = [&](size_t from, size_t until) -> std::optional<double> {
        double sum = 0;
        int count = 0;
        for (size_t w = from; w < until && count < 5; ++w)
            if (inTone(w)) {
                sum += heard.Level(w);
                ++count;
            }
        return count == 5 ? std::optional(sum / count) : std::nullopt;
    };
    const auto meanLevel = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t w = from; w < to; ++w)
            sum += heard.Level(w);
        return sum / double(std::max<size_t>(1, to - from));
    };
    // A level against the level before the command; never divided by a silent one.
    const auto percent = [](double level, double of) {
        return of > 1.0 ? QStringLiteral("%1 %").arg(qRound(100 * level / of)) : QStringLiteral("(nothing before)");
    };
    QStringList table, faults, stalls;
    for (const Case &c : cases) {
        if (c.startFrame < 0) {
            faults << QStringLiteral("%1: the Play is not heard").arg(kindNames[c.kind]);
            continue;
        }
        const qint64 startFrame = c.startFrame;
        const qint64 commandFrame = server.FrameAt(c.command);
        // A resumed track goes on from where its pause fell silent.
        const double at = double(startFrame + aFrames -
                                 (c.kind == Resume ? silenceAfter(server.FrameAt(c.paused)) : commandFrame)) /
                          kRate;
        // Where the command fell as heard; after the end when the track was heard to end before it.
        const QString where = at >= 0 ? QStringLiteral("%1 s before the end").arg(at, 0, 'f', 2)
                                      : QStringLiteral("%1 s after the end").arg(-at, 0, 'f', 2);
        const size_t command = heard.WindowOf(commandFrame);
        const size_t until = heard.WindowOf(server.FrameAt(c.stopped));
        // What a player held up by the machine may be late with (no player is heard sooner than it
        // runs), and what it may never get wrong whatever held it up.
        QStringList late, wrong;
        if (at <= 0)
            wrong << QStringLiteral("the command came %1 s after the track was heard to its end").arg(-at, 0, 'f', 2);
        // Whole from its fade-in up to its command (or the pause before it).
        const size_t start = heard.WindowOf(startFrame);
        const size_t lastWhole =
            std::min(heard.WindowOf(c.kind == Resume ? server.FrameAt(c.paused) : commandFrame),
                     heard.WindowOf(startFrame + aFrames) - 5);
        if (const size_t gap = heard.LongestGapIn(start + 30, lastWhole - 3, ToneA);
            gap > windows(ToneTimeline::kLongestDropMs / 1000.0)) {
            size_t end = start + 30;
            for (size_t run = 0; end < lastWhole && run < gap; ++end)
                run = heard.At(end) == ToneA ? 0 : run + 1;
            wrong << QStringLiteral("before the command it has a gap of %1 s (%2 s of it silent) %3 s after its start")
                         .arg(ToneTimeline::Seconds(gap))
                         .arg(ToneTimeline::Seconds(heard.Count(end - gap, end, ToneTimeline::kSilent)))
                         .arg(ToneTimeline::Seconds(end - gap - start));
        }
        const size_t reference = c.kind == Resume ? heard.WindowOf(server.FrameAt(c.paused)) : command;
        const double before = meanLevel(reference - 15, reference - 2);
        if (before <= 1.0)
            wrong << QStringLiteral("nothing is heard before the command");
        if (c.kind == Pause || c.kind == Stop) {
            // The fade (a step a ms from the volume) is heard to its end 0.3 s after the command.
            const double later = meanLevel(command + windows(0.3), command + windows(0.4));
            const qint64 quiet = silenceAfter(commandFrame);
            int last5 = 0;
            for (qint64 frame = quiet - kRate / 200; frame < quiet; ++frame)
                last5 = std::max(last5, std::abs(int(sample(frame))));
            table << QStringLiteral("%1 at %2: 0.3 s later %3, silent after %4 s, the last 5 ms "
                                    "before it %5, then %6 (waited %7 ms; the Play heard after %8 s)")
                         .arg(kindNames[c.kind])
                         .arg(where)
                         .arg(percent(later, before))
                         .arg(double(quiet - commandFrame) / kRate, 0, 'f', 2)
                         .arg(last5)
                         .arg(c.mode)
                         .arg(c.waited)
                         .arg(double(startFrame - server.FrameAt(c.asked)) / kRate, 0, 'f', 2);
            if (later > before * 0.1)
                late << QStringLiteral("0.3 s later it is at %1").arg(percent(later, before));
            if (quiet < commandFrame || quiet - commandFrame > kRate)
                wrong << QStringLiteral("it is not silent within a second of the command");
            else if (quiet - commandFrame > kRate * 45 / 100)
                late << QStringLiteral("the silence comes %1 s after the command")
                            .arg(double(quiet - commandFrame) / kRate, 0, 'f', 2);
            if (last5 >= 328)
                wrong << QStringLiteral("its last 5 ms before the silence reach %1 of 32,767").arg(last5);
            const QString after =
                heard.Judge(heard.WindowOf(quiet) + 1, until, ToneTimeline::kSilent, kToneNames);
            if (!after.isEmpty())
                wrong << QStringLiteral("the silence does not hold: %1").arg(after);
            const QString wanted = c.kind == Pause ? QStringLiteral("Paused: ") : QStringLiteral("Stopped: ");
            if (c.mode != wanted)
                wrong << QStringLiteral("the bus says \"%1\"").arg(c.mode);
        } else {
            // A resume's fade-in, a step and Next are heard 0.3 s after the command, on the track
            // or the next one, and so it stays.
            const double want = c.kind == Step ? double(kStepTo) / kVolume : 1.0;
            const std::optional<double> later = levelFrom(command + windows(0.3), until);
            // Once any hold-up is over, the level wanted is heard, and holds.
            double lowest = 1e9, highest = 0;
            for (size_t w = command + windows(0.7); w < until; ++w)
                if (inTone(w)) {
                    lowest = std::min(lowest, heard.Level(w));
                    highest = std::max(highest, heard.Level(w));
                }
            table << QStringLiteral("%1 at %2: 0.3 s later %3 (wanted %4 %), then %5, %6 "
                                    "(waited %7 ms; the Play heard after %8 s)")
                         .arg(kindNames[c.kind])
                         .arg(where)
                         .arg(later ? percent(*later, before) : QStringLiteral("nothing"))
                         .arg(qRound(100 * want))
                         .arg(highest == 0 ? QStringLiteral("nothing")
                                           : percent(lowest, before) + QStringLiteral(" to ") + percent(highest, before))
                         .arg(c.mode)
                         .arg(c.waited)
                         .arg(double(startFrame - server.FrameAt(c.asked)) / kRate, 0, 'f', 2);
            if (!later || before <= 1.0 || std::abs(*later / before - want) > 0.06 * std::max(want, 0.5))
                late << QStringLiteral("0.3 s later it is at %1")
                            .arg(later ? percent(*later, before) : QStringLiteral("nothing"));
            if (highest == 0)
                wrong << QStringLiteral("0.7 s after the command nothing of the tracks is heard");
            else if (before > 1.0 && (lowest / before < want * 0.9 || highest / before > want * 1.1))
                wrong << QStringLiteral("0.7 s after the command it goes from %1 to %2 (wanted %3 %)")
                             .arg(percent(lowest, before), percent(highest, before))
                             .arg(qRound(100 * want));
            if (c.mode != QStringLiteral("Playing: "))
                wrong << QStringLiteral("the bus says \"%1\"").arg(c.mode);
            if (c.kind == Next) {
                // Where one track gives way to the other, neither is heard above its own level:
                // the loudest sample of the change against the loudest of each track on its own.
                const auto peak = [&](qint64 from, qint64 to) {
                    int loudest = 0;
                    for (qint64 frame = from; frame < to; ++frame)
                        loudest = std::max(loudest, std::abs(int(sample(frame))));
                    return loudest;
                };
                const int steady = std::max(peak(commandFrame - kRate / 5, commandFrame - kRate / 10),
                                            peak(commandFrame + kRate / 2, commandFrame + kRate * 6 / 10));
                const int change = peak(commandFrame, commandFrame + kRate * 4 / 10);
                table.back() += QStringLiteral("; the change peaks at %1 against %2 on their own").arg(change).arg(steady);
                if (change > steady * 11 / 10)
                    wrong << QStringLiteral("the change peaks at %1, the tracks on their own at %2")
                                 .arg(change)
                                 .arg(steady);
            }
        }
        if (wrong.isEmpty() && late.isEmpty())
            continue;
        const bool heldUp = c.waited > kHeldUpMs;
        const QString told = QStringLiteral("%1 at %2: %3%4")
                                 .arg(kindNames[c.kind])
                                 .arg(where)
                                 .arg((wrong + late).join(QStringLiteral("; ")))
                                 .arg(heldUp ? QStringLiteral(" (the player waited %1 ms for a processor)").arg(c.waited)
                                             : QString());
        // Only lateness is excused, and only where the machine or the server held the sound up.
        (wrong.isEmpty() && (heldUp || controlBroke(control, start, until)) ? stalls : faults) << told;
    }
    std::cerr << "Beside " << loops << " busy threads:\n" << table.join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    if (!stalls.isEmpty())
        std::cerr << "Where the machine held the player up, or the control stream broke too (the server's or "
                     "the recording's stall):\n"
                  << stalls.join(QLatin1Char('\n')).toStdString() << std::endl;
    // Held up now and then, not all the time: the table says something of the player.
    EXPECT_LE(stalls.size(), cases.size() / 4) << "the machine held up too many cases to judge the player";

    endPlayer();
}

// A rating key pressed in the player's window while its track is paused (the player lets go of
// the file for the write and takes it back paused): the rating is written, the track stays
// paused, the bus reads the user's volume as after any pause, and the resume rises to it.
TEST_F(OrsenSoundWalkTest, ARatingKeyWhilePausedLeavesTheUsersVolumeAndTheResumeRisesToIt)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    zvtest::XvfbServer display;
    const QString name = display.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(name.isEmpty()) << "no X server could be started";
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 20.0}});
    qputenv("DISPLAY", name.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    startPlayer(server.Address());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    ASSERT_FALSE(HasFatalFailure());
    fillPlaylist({a});
    soundwalk::WindowKeys keys(name);
    ASSERT_TRUE(keys.Ok());
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    constexpr int kVolume = 200;
    Clock::time_point paused, resumed;
    int pausedVolume = -1, ratedVolume = -1;
    qint64 waited = 0; // ms the player waited for a processor as it resumed
    QString ratedMode;
    {
        const zvtest::BusyLoops busy;
        setVolume(kVolume);
        call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
        QTest::qWait(1500);
        paused = Clock::now();
        call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        QTest::qWait(500);
        pausedVolume = volume();
        ASSERT_TRUE(keys.FocusWindowOf(m_player->processId(), QStringLiteral("Orsen - Playlist Manager")));
        QTest::qWait(300);
        // Ctrl+Shift+X: four stars.
        keys.Chord({soundwalk::WindowKeys::kControlL, soundwalk::WindowKeys::kShiftL, xcb_keysym_t('x')});
        const QDeadlineTimer written(20000);
        int rating = -1;
        while (!written.hasExpired() && rating != 4) {
            QTest::qWait(200);
            TMP3Object tag;
            if (tag.LoadTags(a, false, true, false, true))
                rating = tag.GetRating();
        }
        ASSERT_EQ(rating, 4) << "the key did not rate the playing file";
        QTest::qWait(500);
        ratedMode = mode();
        ratedVolume = volume();
        const std::map<qint64, qint64> before = waitedForProcessor(m_player->processId());
        resumed = Clock::now();
        call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        QTest::qWait(500);
        waited = longestWaitMs(before, waitedForProcessor(m_player->processId()));
        QTest::qWait(700);
    }
    const Clock::time_point stopped = Clock::now();
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    QTest::qWait(300);
    const QByteArray recording = server.StopRecording();
    server.StopControl();
    EXPECT_EQ(pausedVolume, kVolume);
    EXPECT_EQ(ratedMode, QStringLiteral("Paused: "));
    EXPECT_EQ(ratedVolume, kVolume) << "the bus reads the volume after the rating";
    // Heard: silence from the pause to the resume, then the track at the level it had before.
    const ToneTimeline heard(recording, zvtest::PulseServer::kRate, kTones);
    const size_t pause = heard.WindowOf(server.FrameAt(reached(paused)));
    const size_t resume = heard.WindowOf(server.FrameAt(reached(resumed)));
    // From the end of its fade.
    const QString silent = heard.Judge(pause + 25, resume, ToneTimeline::kSilent, kToneNames);
    EXPECT_TRUE(silent.isEmpty()) << "while paused: " << silent.toStdString();
    const auto level = [&](size_t from) {
        double sum = 0;
        for (size_t w = from; w < from + 10; ++w)
            sum += heard.Level(w);
        return sum / 10;
    };
    const double before = level(pause - 15);
    const double after = level(resume + 40);
    const QString resumedFault =
        heard.Judge(resume, heard.WindowOf(server.FrameAt(reached(stopped))), ToneA, kToneNames);
    // Unless the machine kept the player from its fade-in (no player is heard sooner than it runs).
    if (waited <= 150) {
        EXPECT_NEAR(after / before, 1.0, 0.06) << "the resume is heard at " << qRound(100 * after / before)
                                               << " % of the level before the pause";
        EXPECT_TRUE(resumedFault.isEmpty()) << "after the resume: " << resumedFault.toStdString();
    } else if (std::abs(after / before - 1.0) > 0.06 || !resumedFault.isEmpty()) {
        std::cerr << "The resume is heard at " << qRound(100 * after / before) << " % of the level before the pause "
                  << resumedFault.toStdString() << " (the player waited " << waited << " ms for a processor)"
                  << std::endl;
    }

    endPlayer();
}

// Steady play on a machine busy with twice as many spinning threads as it has cores, beside
// another program's stream in the same sink: the player's stream plays on without a drop, as the
// other program's does, while the player says it plays.
TEST_F(OrsenSoundWalkTest, SteadyPlayOnABusyMachineHasNoDropouts)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    // The player on the left, the other program on the right.
    mvtest::Pcm ours = mvtest::tone(500.0, 25.0);
    mvtest::Pcm theirs = mvtest::tone(700.0, 25.0);
    for (size_t frame = 0; frame < ours.frames(); ++frame) {
        ours.samples[frame * 2 + 1] = 0;
        theirs.samples[frame * 2] = 0;
    }
    const QString file = m_world->File(QStringLiteral("left.mp3"));
    ASSERT_EQ(mvtest::encodeFile(ours, file.toStdString(), "libmp3lame", 192000), std::string());
    const QString control = m_world->File(QStringLiteral("right.wav"));
    ASSERT_TRUE(mvtest::writeBytes(control.toStdString(), mvtest::wavBytes(theirs)));
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address()));
    fillPlaylist({file});
    ASSERT_TRUE(server.StartControl(control));
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {file, 0});
    QStringList modes;
    int loops = 0;
    {
        const zvtest::BusyLoops busy;
        loops = busy.Count();
        for (int second = 0; second < 16; ++second) {
            QTest::qWait(1000);
            if (mode() != QStringLiteral("Playing: "))
                modes << mode();
        }
    }
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    server.StopControl();
    const QByteArray bytes = server.StopRecording();
    const ToneTimeline heard(bytes, zvtest::PulseServer::kRate, {500.0}, 800, 0);
    const ToneTimeline other(bytes, zvtest::PulseServer::kRate, {700.0}, 800, 1);
    const auto dropsOf = [](const ToneTimeline &timeline, size_t *from, size_t *to) {
        const std::optional<size_t> first = timeline.FirstRun(0, timeline.Windows(), 0);
        size_t last = timeline.Windows();
        while (last > 0 && timeline.At(last - 1) != 0)
            --last;
        *from = first ? *first + 1 : 0;
        *to = last > *from + 1 ? last - 1 : *from;
        int drops = 0;
        for (size_t w = *from + 1; w < *to; ++w)
            drops += timeline.At(w) != 0 && timeline.At(w - 1) == 0 ? 1 : 0;
        return drops;
    };
    size_t from = 0, to = 0, otherFrom = 0, otherTo = 0;
    const int drops = dropsOf(heard, &from, &to);
    const int otherDrops = dropsOf(other, &otherFrom, &otherTo);
    ASSERT_GT(ToneTimeline::Seconds(to - from), 14.0) << "the player was hardly heard";
    EXPECT_EQ(drops, 0) << "beside " << loops << " busy threads; the longest drop lasted "
                        << ToneTimeline::Seconds(heard.LongestGapIn(from, to, 0))
                        << " s; the other program's stream had " << otherDrops << " drops";
    EXPECT_TRUE(modes.isEmpty()) << modes.join(QStringLiteral(", ")).toStdString();

    endPlayer();
}

} // namespace
