// What a listener hears of the changes a user makes while music plays, from the program orsen
// driven over the bus, its sound server's sink recorded: a change of track or of place on steady
// tones bends the wave no more than the tones themselves do; a pause near the end of a file played
// by its name, on a busy machine of two processors, resumes where it fell silent; and a paused
// player leaves the processor alone.

#include "SoundWalkFixture.h"

namespace {

using namespace soundwalk;

class OrsenChangesHeardTest : public OrsenSoundWalkTest {
protected:
    static int leftAt(const QByteArray &pcm, qint64 frame)
    {
        int16_t value = 0;
        if (frame >= 0 && (frame + 1) * 4 <= pcm.size())
            std::memcpy(&value, pcm.constData() + frame * 4, 2);
        return value;
    }
    // The largest second difference of the player's side (the left) in [from, to).
    static int largestBend(const QByteArray &pcm, qint64 from, qint64 to)
    {
        int largest = 0;
        for (qint64 frame = std::max<qint64>(from, 2); frame < to && (frame + 1) * 4 <= pcm.size(); ++frame)
            largest = std::max(
                largest, std::abs(leftAt(pcm, frame) - 2 * leftAt(pcm, frame - 1) + leftAt(pcm, frame - 2)));
        return largest;
    }
    // A steady tone's own: its largest second difference as decoded, away from its first and last
    // tenth of a second.
    static int ownBend(const QString &file)
    {
        const QByteArray pcm = decoded(file);
        const qint64 frames = pcm.size() / 4;
        return largestBend(pcm, zvtest::PulseServer::kRate / 10, frames - zvtest::PulseServer::kRate / 10);
    }
    static double seconds(qint64 frames) { return double(frames) / zvtest::PulseServer::kRate; }
    static qint64 frames(double seconds) { return qint64(seconds * zvtest::PulseServer::kRate); }
    // Waits until the running recording holds frame `frame`.
    static void recordedTo(const zvtest::PulseServer &server, qint64 frame)
    {
        const QDeadlineTimer deadline(5000);
        while (server.RecordedFrames() <= frame && !deadline.hasExpired())
            QTest::qWait(20);
    }
};

// A playlist of steady low tones (250 and 350 Hz, one after the other), continuous play on, the
// next files waiting in the engine: mid-track Next, Previous, Play of a file, the manager's
// double-click, a seek, a volume step, a pause and its resume. In the 0.45 s after each, the wave
// bends no more than three times as sharply as the tones' own steepest: the sound heard falls and
// the new one rises under it, with no step.
TEST_F(OrsenChangesHeardTest, AChangeOfTrackOrPlaceOnSteadyTonesBendsTheWaveNoMoreThanTheTones)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QStringList files = {toneFile("low1.mp3", {{250.0, 10.0}}), toneFile("high1.mp3", {{350.0, 10.0}}),
                               toneFile("low2.mp3", {{250.0, 10.0}}), toneFile("high2.mp3", {{350.0, 10.0}})};
    int own = 0;
    for (const QString &file : files)
        own = std::max(own, ownBend(file));
    ASSERT_GT(own, 0);
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    const QStringList ids = fillPlaylistWithIds(files);
    ASSERT_EQ(ids.size(), files.size());
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("SetCurrentEntryAndPlay"), {ids[0]});
    QTest::qWait(1200);

    const auto bus = [this](const char *interface, const QString &method,
                            const QVariantList &arguments = {}) {
        return [=, this] { call(interface, method, arguments); };
    };
    const char *player = OrsenBus::kPlayerInterface;
    // A seek into the middle of whichever file plays (the slider's units are its bytes).
    const auto seek = [&](double fraction) {
        return bus(OrsenBus::kPlayer3Interface, QStringLiteral("GotoSongPosition"),
                   {int(QFileInfo(files[0]).size() * fraction)});
    };
    struct Case {
        QString what;
        std::function<void()> change;
    };
    std::vector<Case> cases;
    for (int round = 0; round < 3; ++round) {
        cases.push_back({QStringLiteral("Next"), bus(player, QStringLiteral("Next"))});
        cases.push_back({QStringLiteral("Previous"), bus(player, QStringLiteral("Previous"))});
        cases.push_back({QStringLiteral("Play of a file"),
                         bus(player, QStringLiteral("Play"), {files[1 + round % 2], 0})});
        cases.push_back({QStringLiteral("double-click"),
                         bus(player, QStringLiteral("SetCurrentEntryAndPlay"), {ids[round % 2 ? 0 : 3]})});
        cases.push_back({QStringLiteral("seek"), seek(0.3 + 0.15 * round)});
    }
    cases.push_back({QStringLiteral("volume step"), [this] { setVolume(120); }});
    cases.push_back({QStringLiteral("volume step back"), [this] { setVolume(255); }});
    cases.push_back({QStringLiteral("pause"), bus(player, QStringLiteral("Pause"))});
    cases.push_back({QStringLiteral("resume"), bus(player, QStringLiteral("Pause"))});

    QStringList table, faults;
    constexpr int kTries = 3;
    const int limit = 3 * own;
    for (const Case &c : cases) {
        for (int attempt = 1;; ++attempt) {
            const Clock::time_point sent = Clock::now();
            c.change();
            const qint64 from = server.FrameAt(sent);
            const qint64 to = from + frames(0.45);
            QTest::qWait(800);
            recordedTo(server, to);
            const QByteArray recording = server.Recorded();
            const int bend = largestBend(recording, from, to);
            table << QStringLiteral("%1: the wave bends %2 at most (the tones %3)")
                         .arg(c.what)
                         .arg(bend)
                         .arg(own);
            if (bend <= limit)
                break;
            // The sound server or the recording stalled (the other program's tone broke too): the
            // case is heard again, never excused.
            const bool stalled = stalledIn(server, from, to);
            if (stalled && attempt < kTries) {
                table.back() += QStringLiteral("; the other program's tone broke too: heard again");
                continue;
            }
            faults << QStringLiteral("%1: a step, the wave bends %2 (the tones %3, at most %4 allowed)")
                          .arg(c.what)
                          .arg(bend)
                          .arg(own)
                          .arg(limit);
            break;
        }
    }
    server.StopRecording();
    server.StopControl();
    reportCases(table, faults, {});

    endPlayer();
}

// A file played by its name (as zelvar2 and `orsen FILE` do), MP3 and Ogg, paused 0.45, 0.4 and
// 0.3 s before its end, while the player, its sound server, this test and two busy loops share
// two processors, continuous play on: after the resume it is heard again within 0.05 s of where it
// fell silent, or, with nothing left of it, what follows it plays and the player names that.
TEST_F(OrsenChangesHeardTest, APauseNearTheEndOfAFilePlayedByItsNameResumesWhereItFellSilent)
{
    // The test itself, its recorder, the sound server and the player share the two processors.
    const std::vector<int> cores = twoCores();
    ASSERT_EQ(cores.size(), 2u) << "this test needs two processors";
    const ConfinedToCores confined(cores);
    ASSERT_TRUE(confined.Confined());
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    constexpr double kLength = 3.0;
    QStringList files;
    for (const char *name : {"sweep.mp3", "sweep.ogg"}) {
        const QString file = m_world->File(QLatin1String(name));
        ASSERT_EQ(mvtest::encodeFile(sweep(kLength), file.toStdString(),
                                     file.endsWith(QLatin1String(".ogg")) ? "libvorbis" : "libmp3lame"),
                  std::string());
        files << file;
    }
    // Continuous play, as it is by default, each file followed in the playlist by a steady low
    // tone (below where the sweep starts, so what follows is told from the sweep).
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist(
        {files[0], toneFile("after1.mp3", {{200.0, 2.0}}), files[1], toneFile("after2.ogg", {{200.0, 2.0}})});
    ASSERT_TRUE(server.StartRecording());

    struct Case {
        QString file;
        double before;
        qint64 pause = -1, resume = -1;
        QString modeAfter = {};
        QString namedAfter = {};
        QStringList notes = {};
    };
    std::vector<Case> cases;
    for (const QString &file : files)
        for (const double before : {0.45, 0.4, 0.3})
            cases.push_back({file, before});
    // A case whose pause the test itself sent late asks nothing of the player at its point: it is
    // run again (and said so), never excused.
    constexpr int kTries = 3;
    constexpr double kLateBy = 0.02;
    {
        // Two busy loops, made here, share the two processors too.
        const zvtest::BusyLoops busy(2);
        for (Case &c : cases) {
            const qint64 own = soundFrames(c.file);
            for (int attempt = 1; attempt <= kTries; ++attempt) {
                const Clock::time_point sent = Clock::now();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {c.file, 0});
                const qint64 start = soundFrom(server, server.FrameAt(sent), 3000);
                ASSERT_GE(start, 0) << "the sweep is not heard";
                const Clock::time_point target = whenHeard(server, start + own - frames(c.before));
                waitUntil(target);
                const Clock::time_point given = Clock::now();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                QTest::qWait(1000);
                const Clock::time_point resume = Clock::now();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                c.pause = server.FrameAt(reached(given, resume, kPauses));
                c.resume = server.FrameAt(reached(resume, Clock::time_point::max(), kStarts));
                QTest::qWait(1000);
                c.modeAfter = mode();
                c.namedAfter = player().property("PlayingFilename").toString();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
                QTest::qWait(300);
                const double late = std::chrono::duration<double>(given - target).count();
                if (late <= kLateBy)
                    break;
                c.notes
                    << QStringLiteral("the test sent the pause %1 s late: run again").arg(late, 0, 'f', 3);
            }
        }
    }
    const QByteArray recording = server.StopRecording();
    QStringList table, faults;
    for (const Case &c : cases) {
        const QString what = QStringLiteral("%1 paused %2 s before its end")
                                 .arg(QFileInfo(c.file).suffix())
                                 .arg(c.before, 0, 'f', 2);
        // The pause's silence: from where its fade ends to where the resume's begins.
        qint64 quiet = -1;
        for (qint64 frame = c.pause, run = 0; frame < c.resume && quiet < 0; ++frame) {
            run = leftAt(recording, frame) == 0 ? run + 1 : 0;
            if (run == frames(0.02))
                quiet = frame + 1 - run;
        }
        qint64 back = -1;
        for (qint64 frame = std::max(quiet, c.resume - frames(0.05));
             quiet >= 0 && back < 0 && frame < c.resume + frames(1.0); ++frame)
            if (leftAt(recording, frame) != 0)
                back = frame;
        const std::optional<double> stopped =
            quiet < 0 ? std::nullopt : sweepMomentBeside(recording, quiet, -1);
        std::optional<double> resumed = back < 0 ? std::nullopt : sweepMomentBeside(recording, back, 1);
        // The steady tone that follows reads as a moment before the sweep's start: not the sweep.
        if (resumed && *resumed < -0.05)
            resumed.reset();
        QString heard = QStringLiteral("%1: silent at %2 s of the file, ")
                            .arg(what)
                            .arg(stopped ? QString::number(*stopped, 'f', 3) : QStringLiteral("?"));
        heard += resumed ? QStringLiteral("resumed at %1 s").arg(*resumed, 0, 'f', 3)
                         : QStringLiteral("not heard again, the player says \"%1\" of \"%2\"")
                               .arg(c.modeAfter, QFileInfo(c.namedAfter).fileName());
        if (!c.notes.isEmpty())
            heard += QStringLiteral(" (%1)").arg(c.notes.join(QStringLiteral("; ")));
        table << heard;
        if (quiet < 0 || !stopped) {
            faults << QStringLiteral("%1: it does not fall silent at the pause").arg(what);
            continue;
        }
        if (resumed) {
            if (std::abs(*resumed - *stopped) > 0.05)
                faults << QStringLiteral("%1: silent at %2 s of the file, but resumed at %3 s")
                              .arg(what)
                              .arg(*stopped, 0, 'f', 3)
                              .arg(*resumed, 0, 'f', 3);
            continue;
        }
        // Nothing left to hear after the resume: only where it fell silent at its end, and then the
        // player says so (what follows plays).
        if (*stopped < kLength - 0.1 || c.namedAfter == c.file)
            faults << QStringLiteral(
                          "%1: silent at %2 s of the file, and after the resume nothing of it, the "
                          "player saying \"%3\" of \"%4\"")
                          .arg(what)
                          .arg(*stopped, 0, 'f', 3)
                          .arg(c.modeAfter, QFileInfo(c.namedAfter).fileName());
    }
    reportCases(table, faults, {});

    endPlayer();
}

// Continuous play of short files: the bus's PlayingFilename names each file from the moment it is
// heard (within the time a call over the bus takes), never before, and not the one before it once
// it is heard.
TEST_F(OrsenChangesHeardTest, TheBusNamesTheFollowerAsSoonAsItIsHeard)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const std::vector<int> order = {ToneA, ToneB1, ToneC, ToneA, ToneB1, ToneC};
    QStringList files;
    for (size_t i = 0; i < order.size(); ++i)
        files << toneFile(QByteArray::number(qulonglong(i)).append(".mp3").constData(),
                          {{kTones[order[i]], 1.0}});
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist(files);
    ASSERT_TRUE(server.StartRecording());
    struct Asked {
        Clock::time_point sent, answered;
        QString named;
    };
    std::vector<Asked> asked;
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {files[0], 0});
    const QDeadlineTimer playing(int(order.size()) * 1000 + 500);
    while (!playing.hasExpired()) {
        Asked a;
        a.sent = Clock::now();
        a.named = player().property("PlayingFilename").toString();
        a.answered = Clock::now();
        asked.push_back(a);
        QTest::qWait(10);
    }
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    const std::vector<ToneRun> runs = toneRuns(heard);
    ASSERT_GE(runs.size(), order.size()) << describe(runs).toStdString();
    // A call over the bus, the window where two files meet, and what the recording's clock and
    // the server's own estimate of the frame heard may differ by (the sink renders ahead of
    // that estimate, and a loaded machine makes the two drift by tens of ms): a name 0.1 s late
    // is a fault, 35 ms is the measurement.
    constexpr auto kAnswerWithin = std::chrono::milliseconds(60);
    QStringList table, faults;
    const auto heardFrom = [&](size_t run) {
        return whenHeard(server, qint64(runs[run].first) * zvtest::PulseServer::kRate *
                                     ToneTimeline::kWindowMs / 1000);
    };
    for (size_t i = 1; i < order.size(); ++i) {
        // From when the file begins to be heard to when the next one does, the bus names it.
        const Clock::time_point begins = heardFrom(i), ends = i + 1 < runs.size() ? heardFrom(i + 1) : begins;
        qint64 lateMs = -1;
        for (const Asked &a : asked) {
            if (a.named == files[int(i)] && a.answered < begins - kAnswerWithin)
                faults << QStringLiteral("file %1 is named %2 ms before it is heard")
                              .arg(i + 1)
                              .arg(std::chrono::duration_cast<std::chrono::milliseconds>(begins - a.answered)
                                       .count());
            if (a.sent > begins + kAnswerWithin && a.sent < ends - kAnswerWithin &&
                a.named != files[int(i)] && lateMs < 0)
                lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(a.sent - begins).count();
        }
        table << QStringLiteral("file %1: %2")
                     .arg(i + 1)
                     .arg(lateMs < 0
                              ? QStringLiteral("named as it is heard")
                              : QStringLiteral("another is named %1 ms after it is heard").arg(lateMs));
        if (lateMs >= 0)
            faults << table.back();
    }
    reportCases(table, faults, {});

    endPlayer();
}

// A paused player, its fade heard out, takes less than a hundredth of a processor over ten seconds:
// none of its threads wakes on its own while nothing is to be heard. After that, the resume is
// heard at once.
TEST_F(OrsenChangesHeardTest, APausedPlayerLeavesTheProcessorAlone)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString file = toneFile("a.mp3", {{kTones[ToneA], 6.0}});
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), false));
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {file, 0});
    QTest::qWait(1000);
    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
    QTest::qWait(1500);
    ASSERT_EQ(mode(), QStringLiteral("Paused: "));
    const qint64 pid = m_player->processId();
    const auto before = processorTimes(pid);
    const auto from = Clock::now();
    QTest::qWait(10000);
    const auto after = processorTimes(pid);
    const double elapsed =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count());
    qint64 used = 0;
    QStringList threads;
    for (const auto &[task, time] : after) {
        const auto was = before.find(task);
        const qint64 ns = time.second - (was == before.end() ? 0 : was->second.second);
        used += ns;
        if (ns > 0)
            threads << QStringLiteral("%1 %2 %").arg(time.first).arg(100.0 * double(ns) / elapsed, 0, 'f', 3);
    }
    const double share = double(used) / elapsed;
    std::cerr << "Paused for 10 s, the player took " << QString::number(100 * share, 'f', 2).toStdString()
              << " % of a processor: " << threads.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_LT(share, 0.01);
    const Clock::time_point resume = Clock::now();
    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
    EXPECT_GE(soundFrom(server, server.FrameAt(resume), ToneTimeline::kPromptMs), 0)
        << "the resume is not heard";
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    server.StopRecording();

    endPlayer();
}

} // namespace
