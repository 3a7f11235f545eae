// The ends of tracks as a listener hears them from the program orsen, driven over the bus, its
// sound server's sink recorded: a track played out with continuous play off, a pause in an Ogg
// track's last second, short tracks on a busy machine, a pause or a stop in a track's last
// quarter second before its follower, and what follows a file played by its name.

#include "SoundWalkFixture.h"

namespace {

using namespace soundwalk;

class OrsenTrackEndsTest : public OrsenSoundWalkTest {
protected:
    // The loudest sample of the player's side in [from, to) of the recording.
    static int peakIn(const QByteArray &recording, qint64 from, qint64 to)
    {
        int peak = 0;
        for (qint64 frame = std::max<qint64>(from, 0); frame < to && (frame + 1) * 4 <= recording.size();
             ++frame) {
            int16_t value = 0;
            std::memcpy(&value, recording.constData() + frame * 4, 2);
            peak = std::max(peak, std::abs(int(value)));
        }
        return peak;
    }
    // The last frame of the player's side in [from, to) that is not silent; -1 when all is.
    static qint64 lastSoundIn(const QByteArray &recording, qint64 from, qint64 to)
    {
        for (qint64 frame = std::min<qint64>(to, recording.size() / 4) - 1;
             frame >= std::max<qint64>(from, 0); --frame) {
            int16_t value = 0;
            std::memcpy(&value, recording.constData() + frame * 4, 2);
            if (value != 0)
                return frame;
        }
        return -1;
    }
    // The first frame of the player's side from `from` on that is not silent; -1 when none is.
    static qint64 firstSoundIn(const QByteArray &recording, qint64 from)
    {
        for (qint64 frame = std::max<qint64>(from, 0); (frame + 1) * 4 <= recording.size(); ++frame) {
            int16_t value = 0;
            std::memcpy(&value, recording.constData() + frame * 4, 2);
            if (value != 0)
                return frame;
        }
        return -1;
    }
    // The first run of `run` silent frames on the player's side from `from` on: its first frame.
    static qint64 silenceFrom(const QByteArray &recording, qint64 from, qint64 run)
    {
        qint64 length = 0;
        for (qint64 frame = std::max<qint64>(from, 0); (frame + 1) * 4 <= recording.size(); ++frame) {
            int16_t value = 0;
            std::memcpy(&value, recording.constData() + frame * 4, 2);
            length = value == 0 ? length + 1 : 0;
            if (length == run)
                return frame + 1 - run;
        }
        return -1;
    }
    static double seconds(qint64 frames) { return double(frames) / zvtest::PulseServer::kRate; }
    static qint64 frames(double seconds) { return qint64(seconds * zvtest::PulseServer::kRate); }
};

// With continuous play off, a track played out is heard to its last tenth of a second: it ends as
// the file does, never cut, and the player says it stopped only once its end has been heard.
// Every start after a track's own end fades in as the first start does. Started by Next, by the
// command a double-click in the manager gives (SetCurrentEntryAndPlay) and by Play; MP3 and Ogg.
// A pause in a track's last seconds is taken at once, and the resume plays the rest of it.
TEST_F(OrsenTrackEndsTest, WithContinuousPlayOffATrackIsHeardToItsEnd)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    constexpr double kLength = 3.0;
    // Their last note falls to silence over 0.2 s, as a song's does: what is heard of its tone is
    // what the file holds of it, and its last 5 ms are quiet unless it is cut.
    const QString a = toneFile("a.mp3", {{kTones[ToneA], kLength}}, 200);
    const QString c = toneFile("c.ogg", {{kTones[ToneC], kLength}}, 200);
    const std::map<int, qint64> sound = {{ToneA, soundFrames(a)}, {ToneC, soundFrames(c)}};
    const std::map<int, double> ownTone = {{ToneA, toneSeconds(a, ToneA)}, {ToneC, toneSeconds(c, ToneC)}};
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), false));
    const QStringList ids = fillPlaylistWithIds({a, c});
    ASSERT_EQ(ids.size(), 2);
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());

    const auto bus = [&](const QString &method, const QVariantList &arguments = {}) {
        return [=, this] { call(OrsenBus::kPlayerInterface, method, arguments); };
    };
    struct Case {
        QString what;
        std::function<void()> start;
        int tone;
        double pauseBefore = 0; // a pause this long before the end (as heard), resumed after 0.8 s
        // Before the case is heard again: the playlist back where it stood for it.
        std::function<void()> again = [] {};
    };
    const QString next = QStringLiteral("Next"), byId = QStringLiteral("SetCurrentEntryAndPlay"),
                  play = QStringLiteral("Play");
    // The entry before the one Next is to play made current again (played and stopped at once).
    const auto after = [&](const QString &id) {
        return [=, this] {
            call(OrsenBus::kPlayerInterface, byId, {id});
            call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
            QTest::qWait(400);
        };
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Next, MP3"), bus(next), ToneA, 0, after(ids[1])},
        {QStringLiteral("Next, Ogg"), bus(next), ToneC, 0, after(ids[0])},
        {QStringLiteral("double-click, MP3"), bus(byId, {ids[0]}), ToneA},
        {QStringLiteral("double-click, Ogg"), bus(byId, {ids[1]}), ToneC},
        {QStringLiteral("Play, MP3"), bus(play, {a, 0}), ToneA},
        {QStringLiteral("Play, Ogg"), bus(play, {c, 0}), ToneC},
        {QStringLiteral("Play, MP3, paused 1.2 s before its end"), bus(play, {a, 0}), ToneA, 1.2},
        {QStringLiteral("Play, Ogg, paused 0.5 s before its end"), bus(play, {c, 0}), ToneC, 0.5},
    };
    struct Heard {
        qint64 start = -1;   // the first sound after the command
        qint64 paused = -1;  // where the engine took the pause
        qint64 stopped = -1; // where the bus first said "Stopped: "
        QString resumedMode; // what the bus said after the resume
    };
    const qint64 fiveMs = zvtest::PulseServer::kRate / 200;
    // What the case was heard as, from its command to `until`: empty when all is right.
    const auto judge = [&](const Case &c, const Heard &h, qint64 until, QStringList &table) {
        QStringList wrong;
        if (h.start < 0)
            return QStringList{QStringLiteral("nothing is heard")};
        const QByteArray recording = server.Recorded();
        const ToneTimeline heard(recording, zvtest::PulseServer::kRate, kTones);
        const qint64 last = lastSoundIn(recording, h.start, until);
        const double own = ownTone.at(c.tone);
        const double toneHeard =
            ToneTimeline::Seconds(heard.Count(heard.WindowOf(h.start), heard.WindowOf(until), c.tone));
        const int lastPeak = peakIn(recording, last + 1 - fiveMs, last + 1);
        const double reportedAfter = h.stopped < 0 ? -1 : seconds(h.stopped - last);
        table << QStringLiteral("%1: %2 s of its %3 s heard, its last 5 ms at %4, \"Stopped: \" %5")
                     .arg(c.what)
                     .arg(toneHeard, 0, 'f', 2)
                     .arg(own, 0, 'f', 2)
                     .arg(lastPeak)
                     .arg(h.stopped < 0
                              ? QStringLiteral("never")
                              : QStringLiteral("%1 s after its last sound").arg(reportedAfter, 0, 'f', 2));
        if (toneHeard < own - 0.1)
            wrong
                << QStringLiteral("%1 s of its %2 s are heard").arg(toneHeard, 0, 'f', 2).arg(own, 0, 'f', 2);
        // Its last note falls to silence: a cut from its level clicks.
        if (lastPeak >= 328)
            wrong << QStringLiteral("it is cut: its last 5 ms reach %1 of 32,767").arg(lastPeak);
        // Asked every 20 ms, the bus's word comes that much after the end at most; before it, the
        // player told the end before it was heard.
        if (h.stopped < 0)
            wrong << QStringLiteral("the bus never says \"Stopped: \"");
        else if (h.stopped < last - frames(0.03))
            wrong << QStringLiteral("the bus says \"Stopped: \" %1 s before its last sound")
                         .arg(-reportedAfter, 0, 'f', 2);
        const size_t startWindow = heard.WindowOf(h.start);
        const size_t firstPause = c.pauseBefore > 0 ? heard.WindowOf(h.paused) : heard.WindowOf(until);
        if (const QString fade = fadeInFault(heard, startWindow, firstPause); !fade.isEmpty())
            wrong << fade;
        if (c.pauseBefore > 0) {
            const qint64 quiet = silenceFrom(recording, h.paused, zvtest::PulseServer::kRate / 50);
            if (quiet < 0 || quiet - h.paused > frames(0.45))
                wrong << QStringLiteral("the pause is silent %1")
                             .arg(quiet < 0 ? QStringLiteral("never")
                                            : QStringLiteral("%1 s after it was taken")
                                                  .arg(seconds(quiet - h.paused), 0, 'f', 2));
            if (h.resumedMode != QStringLiteral("Playing: "))
                wrong << QStringLiteral("after the resume the bus says \"%1\"").arg(h.resumedMode);
        }
        return wrong;
    };
    QStringList table, faults;
    // A case heard wrong while the other program's tone broke too (the sound server or the
    // recording stalled) is heard again, and said so; never excused.
    constexpr int kTries = 3;
    for (const Case &c : cases) {
        for (int attempt = 1;; ++attempt) {
            Heard h;
            const Clock::time_point sent = Clock::now();
            const qint64 from = server.FrameAt(sent);
            c.start();
            h.start = soundFrom(server, from, 3000);
            if (h.start >= 0) {
                const qint64 own = sound.at(c.tone);
                if (c.pauseBefore > 0) {
                    waitUntil(whenHeard(server, h.start + own - frames(c.pauseBefore)));
                    const Clock::time_point pause = Clock::now();
                    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                    h.paused = server.FrameAt(reached(pause));
                    QTest::qWait(800);
                    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                    QTest::qWait(150);
                    h.resumedMode = mode();
                }
                // The bus is asked every 20 ms: the first "Stopped: " is at most that late.
                const QDeadlineTimer ends(int(kLength * 1000) + 4000);
                while (!ends.hasExpired() && mode() != QStringLiteral("Stopped: "))
                    QTest::qWait(20);
                h.stopped = mode() == QStringLiteral("Stopped: ") ? server.FrameAt(Clock::now()) : -1;
            }
            QTest::qWait(600);
            const qint64 until = server.FrameAt(Clock::now());
            const QStringList wrong = judge(c, h, until, table);
            if (wrong.isEmpty())
                break;
            if (stalledIn(server, from, until) && attempt < kTries) {
                table.back() += QStringLiteral("; the other program's tone broke too: heard again");
                c.again();
                continue;
            }
            faults << QStringLiteral("%1: %2").arg(c.what, wrong.join(QStringLiteral("; ")));
            break;
        }
    }
    server.StopRecording();
    server.StopControl();
    reportCases(table, faults, {});

    endPlayer();
}

// An Ogg track paused in its last second resumes where it was heard to fall silent: the sweep's
// moment after the resume is the one before the pause, within 0.05 s.
TEST_F(OrsenTrackEndsTest, AnOggPausedInItsLastSecondResumesWhereItWasHeardToStop)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    constexpr double kLength = 2.5;
    const QString file = m_world->File(QStringLiteral("sweep.ogg"));
    ASSERT_EQ(mvtest::encodeFile(sweep(kLength), file.toStdString(), "libvorbis"), std::string());
    const qint64 own = soundFrames(file);
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), false));
    fillPlaylist({file});
    ASSERT_TRUE(server.StartRecording());
    struct Case {
        double before;
        qint64 pause = -1, resume = -1;
    };
    std::vector<Case> cases = {{0.9}, {0.6}, {0.4}};
    for (Case &c : cases) {
        const Clock::time_point sent = Clock::now();
        call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {file, 0});
        const qint64 start = soundFrom(server, server.FrameAt(sent), 3000);
        ASSERT_GE(start, 0) << "the sweep is not heard";
        waitUntil(whenHeard(server, start + own - frames(c.before)));
        const Clock::time_point pause = Clock::now();
        call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        QTest::qWait(1000);
        const Clock::time_point resume = Clock::now();
        call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
        c.pause = server.FrameAt(reached(pause));
        c.resume = server.FrameAt(reached(resume));
        QTest::qWait(int(c.before * 1000) + 600);
        call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
        QTest::qWait(400);
    }
    const QByteArray recording = server.StopRecording();
    QStringList table, faults;
    for (const Case &c : cases) {
        const QString what = QStringLiteral("paused %1 s before its end").arg(c.before, 0, 'f', 1);
        // The pause's silence: from where its fade ends to where the resume's begins.
        const qint64 quiet = silenceFrom(recording, c.pause, zvtest::PulseServer::kRate / 50);
        const qint64 back =
            quiet < 0 ? -1 : firstSoundIn(recording, std::max(quiet, c.resume - frames(0.05)));
        if (quiet < 0 || back < 0 || quiet > c.resume) {
            faults << QStringLiteral("%1: no silence between the pause and the resume").arg(what);
            continue;
        }
        const std::optional<double> stopped = sweepMomentBeside(recording, quiet, -1);
        const std::optional<double> resumed = sweepMomentBeside(recording, back, 1);
        if (!stopped || !resumed) {
            faults << QStringLiteral("%1: the sweep is not heard next to the pause").arg(what);
            continue;
        }
        table << QStringLiteral("%1: silent at %2 s of the file, resumed at %3 s")
                     .arg(what)
                     .arg(*stopped, 0, 'f', 3)
                     .arg(*resumed, 0, 'f', 3);
        if (std::abs(*resumed - *stopped) > 0.05)
            faults << QStringLiteral("%1: silent at %2 s of the file, but resumed at %3 s")
                          .arg(what)
                          .arg(*stopped, 0, 'f', 3)
                          .arg(*resumed, 0, 'f', 3);
    }
    reportCases(table, faults, {});

    endPlayer();
}

// Short tracks in continuous play while every core of the machine is busy: each is heard whole,
// in its order, with no gap of more than 50 ms between two, and play goes on; the first, started from Stopped
// by Next or by Play, rises with its fade to the level of the others however late the player's GUI thread
// gets the processor.
TEST_F(OrsenTrackEndsTest, ShortTracksOnABusyMachineAreEachHeardWholeAndPlayGoesOn)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    struct Round {
        const char *extension;
        std::vector<double> seconds;
        bool byNext; // else Play of the first file
    };
    const std::vector<int> order = {ToneA, ToneB1, ToneC, ToneA, ToneB1, ToneC};
    const std::vector<Round> rounds = {{"mp3", {0.7, 0.7, 0.7, 0.7, 0.7, 0.7}, true},
                                       {"ogg", {0.3, 0.7, 1.0, 0.3, 0.7, 1.0}, false},
                                       {"mp3", {0.7, 0.7, 0.7, 0.7, 0.7, 0.7}, false},
                                       {"ogg", {0.3, 0.7, 1.0, 0.3, 0.7, 1.0}, true}};
    int loops = 0;
    for (size_t r = 0; r < rounds.size(); ++r) {
        const Round &round = rounds[r];
        const std::string what = std::string(round.extension) + (round.byNext ? ", Next" : ", Play");
        SCOPED_TRACE(what);
        QStringList files;
        std::vector<std::pair<size_t, size_t>> own; // each file's own silence at its start and end
        double total = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            const QByteArray name = QByteArray::number(qulonglong(r * 10 + i)) + '.' + round.extension;
            files << toneFile(name.constData(), {{kTones[order[i]], round.seconds[i]}});
            own.push_back(ownSilence(files.back(), order[i]));
            total += round.seconds[i];
        }
        fillPlaylist(files);
        ASSERT_TRUE(server.StartRecording());
        QString modeAfter;
        {
            const zvtest::BusyLoops busy;
            loops = busy.Count();
            if (round.byNext)
                call(OrsenBus::kPlayerInterface, QStringLiteral("Next"));
            else
                call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {files[0], 0});
            QTest::qWait(int(total * 1000) + 900);
            modeAfter = mode();
        }
        call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
        QTest::qWait(400);
        const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
        const std::vector<ToneRun> runs = toneRuns(heard);
        const std::string told = describe(runs).toStdString();
        EXPECT_EQ(modeAfter, QStringLiteral("Playing: ")) << "beside " << loops << " busy threads: " << told;
        ASSERT_GE(runs.size(), order.size()) << "beside " << loops << " busy threads: " << told;
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(runs[i].kind, order[i]) << "track " << i + 1 << ": " << told;
            const double whole = ToneTimeline::Seconds(runs[i].end - runs[i].first);
            // The first comes in with its fade, whose first steps are below the tone's level.
            if (i == 0)
                EXPECT_NEAR(whole, round.seconds[i] - 0.06, 0.06) << "track 1: " << told;
            else
                EXPECT_NEAR(whole, round.seconds[i], 0.05) << "track " << i + 1 << ": " << told;
            // No gap of more than 50 ms beyond the silence the two files bring themselves.
            if (i + 1 < order.size()) {
                const size_t gap = runs[i + 1].first - runs[i].end;
                EXPECT_LE(gap, own[i].second + own[i + 1].first + 5)
                    << "a gap of " << ToneTimeline::Seconds(gap) << " s after track " << i + 1 << ": "
                    << told;
            }
        }
        // The first rises to the level of the second (the same tone level in each file).
        const auto level = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t w = from; w < to; ++w)
                sum += heard.Level(w);
            return sum / double(std::max<size_t>(1, to - from));
        };
        double first = 0;
        for (size_t w = runs[0].first; w + 3 <= runs[0].end; ++w)
            first = std::max(first, level(w, w + 3));
        const double second = level(runs[1].first + 5, runs[1].end - 5);
        EXPECT_NEAR(first / second, 1.0, 0.1) << "the first track rises to " << qRound(100 * first / second)
                                              << " % of the second's level: " << told;
    }

    endPlayer();
}

// A pause or a stop given in a track's last quarter second is of the track the listener hears
// then: the next track (whose first 0.45 s are a marker tone) is not heard after it; after the
// resume it is heard from its start, marker and all, rising with the resume's fade. Given in the
// last few ms, where it is heard only after the next track took over, it is of the next track:
// that falls silent at once, the player names it, and the resume goes on from where it fell
// silent (its marker heard whole between the two); the two tracks are never heard together.
TEST_F(OrsenTrackEndsTest, APauseOrStopInATracksLastQuarterSecondIsOfTheTrackHeard)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    // The track on A; the next one opens with its marker (B's second tone), then goes on in B.
    // The marker outlasts what a pause that lands just after the next track took over lets be
    // heard of it: the output's take-back margin (30 ms) and the pause's fade.
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 2.0}}, 60);
    const QString b = toneFile("b.mp3", {{kTones[ToneB2], 0.45}, {kTones[ToneB1], 1.5}});
    const qint64 aFrames = soundFrames(a);
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    const QStringList ids = fillPlaylistWithIds({a, b});
    ASSERT_EQ(ids.size(), 2);
    ASSERT_NO_FATAL_FAILURE(StartControl(server));
    ASSERT_TRUE(server.StartRecording());
    struct Case {
        bool pause; // else a stop
        double before;
        qint64 end = -1, command = -1, resume = -1, until = -1;
        QString named = {}; // the file the bus names while paused
    };
    std::vector<Case> cases = {{true, 0.25},  {true, 0.15},  {true, 0.05},  {true, 0.04},
                               {true, 0.02},  {true, 0.0},   {false, 0.15}, {false, 0.05},
                               {false, 0.04}, {false, 0.02}, {false, 0.0}};
    // A change is heard this soon after the engine took it at the most: one taken later than this
    // before the track's end may be heard after the next track took over.
    constexpr double kHeardWithin = 0.06;
    // The next track falls silent within its fade (a quarter second), and a little for the change.
    constexpr double kFallAtMost = 0.35;
    const auto judge = [&](const Case &c, QStringList &table) {
        const QString what = QStringLiteral("%1 %2 s before the end")
                                 .arg(c.pause ? QStringLiteral("pause") : QStringLiteral("stop"))
                                 .arg(c.before, 0, 'f', 2);
        const ToneTimeline heard(server.Recorded(), zvtest::PulseServer::kRate, kTones);
        const double given = seconds(c.end - c.command);
        const size_t command = heard.WindowOf(c.command);
        const size_t resume = c.pause ? heard.WindowOf(c.resume) : heard.WindowOf(c.until);
        const size_t until = heard.WindowOf(c.until);
        const size_t markerBefore = heard.Count(command, resume, ToneB2);
        const size_t before = markerBefore + heard.Count(command, resume, ToneB1);
        QStringList wrong;
        table << QStringLiteral("%1 (taken %2 s before the end as heard): %3 s of the next track before %4")
                     .arg(what)
                     .arg(given, 0, 'f', 3)
                     .arg(ToneTimeline::Seconds(before), 0, 'f', 2)
                     .arg(c.pause ? QStringLiteral("the resume") : QStringLiteral("the next command"));
        // Of the next track: only when taken in the track's last few ms, and then it falls silent.
        const bool ofTheNext = before > 0;
        if (ofTheNext && given >= kHeardWithin)
            wrong << QStringLiteral("%1 s of the next track are heard before %2")
                         .arg(ToneTimeline::Seconds(before))
                         .arg(c.pause ? QStringLiteral("the resume") : QStringLiteral("the next command"));
        else if (ofTheNext && ToneTimeline::Seconds(before) > kFallAtMost)
            wrong << QStringLiteral(
                         "the next track, which the command is of, is heard %1 s before it falls silent")
                         .arg(ToneTimeline::Seconds(before));
        // 20 ms of it: a lone window where the track's fall meets the next one's first sound
        // may pass for a tone between the two.
        if (ofTheNext && heard.FirstRun(command, resume, ToneB1, 2))
            wrong << QStringLiteral("the next track is heard past its marker before %1")
                         .arg(c.pause ? QStringLiteral("the resume") : QStringLiteral("the next command"));
        if (c.pause) {
            if (ofTheNext && c.named != b)
                wrong << QStringLiteral("paused in the next track, the player names \"%1\"").arg(c.named);
            // From where it fell silent: its marker whole over the two (the fades' first and last
            // steps aside), then the rest.
            const std::optional<size_t> marker = heard.FirstRun(resume, until, ToneB2, 3);
            const size_t markerAfter =
                marker ? heard.Count(*marker, std::min(until, *marker + 55), ToneB2) : 0;
            const size_t markerHeard = markerBefore + markerAfter;
            table.back() += QStringLiteral("; after the resume %1 s of its marker")
                                .arg(ToneTimeline::Seconds(markerAfter), 0, 'f', 2);
            if (!marker || *marker > resume + ToneTimeline::kPromptMs / ToneTimeline::kWindowMs)
                wrong << QStringLiteral("its marker does not come within 0.3 s of the resume");
            // Of its 45 windows a fade's quietest steps take up to 3 (two fades where the pause
            // split it), its end where it turns into the track's own tone up to 3, and where it
            // took over just before the command, its meeting with the track before up to 2.
            else if (markerHeard < (ofTheNext ? 34u : 39u) || markerHeard > 51)
                wrong << QStringLiteral("%1 s of its 0.45 s marker are heard in all")
                             .arg(ToneTimeline::Seconds(markerHeard), 0, 'f', 2);
            if (!heard.FirstRun(resume, until, ToneB1))
                wrong << QStringLiteral("after the resume it does not go on");
            // A resume rises with its fade, whether or not the pause's fade reached the end.
            if (const QString fade = fadeInFault(heard, resume, until); !fade.isEmpty())
                wrong << QStringLiteral("after the resume %1").arg(fade);
        }
        return wrong.isEmpty() ? QString()
                               : QStringLiteral("%1: %2").arg(what, wrong.join(QStringLiteral("; ")));
    };
    // A case whose command this test itself sent late (a busy machine woke it past the moment), or
    // heard wrong while the other program's tone broke too (the sound server or the recording
    // stalled), asks nothing of the player at its point: it is run again, and said so, never
    // excused.
    constexpr int kTries = 3;
    constexpr double kLateBy = 0.02;
    QStringList table, faults;
    for (Case &c : cases) {
        for (int attempt = 1;; ++attempt) {
            const Clock::time_point sent = Clock::now();
            // As a double-click in the manager plays it: the entry is current, its next one follows.
            call(OrsenBus::kPlayerInterface, QStringLiteral("SetCurrentEntryAndPlay"), {ids[0]});
            const qint64 start = soundFrom(server, server.FrameAt(sent), 3000);
            ASSERT_GE(start, 0) << "the track is not heard";
            c.end = start + aFrames;
            waitUntil(whenHeard(server, c.end - frames(c.before)));
            const Clock::time_point given = Clock::now();
            call(OrsenBus::kPlayerInterface, c.pause ? QStringLiteral("Pause") : QStringLiteral("Stop"));
            c.command = server.FrameAt(reached(given));
            QTest::qWait(1000);
            if (c.pause) {
                c.named = player().property("PlayingFilename").toString();
                const Clock::time_point resume = Clock::now();
                call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
                c.resume = server.FrameAt(reached(resume));
                QTest::qWait(1000);
                call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
            }
            QTest::qWait(400);
            c.until = server.FrameAt(Clock::now());
            const double late = c.before - seconds(c.end - c.command);
            const QString fault = judge(c, table);
            if (late > kLateBy && attempt < kTries) {
                table.back() +=
                    QStringLiteral("; the test sent it %1 s late: run again").arg(late, 0, 'f', 3);
                continue;
            }
            if (fault.isEmpty())
                break;
            if (stalledIn(server, c.command, c.until) && attempt < kTries) {
                table.back() += QStringLiteral("; the other program's tone broke too: run again");
                continue;
            }
            faults << fault;
            break;
        }
    }
    server.StopRecording();
    server.StopControl();
    reportCases(table, faults, {});

    endPlayer();
}

// A file played by its name (the bus's Play) that is the active playlist's first entry, while
// that playlist has no current entry, is followed in continuous play by the second entry, at
// once, not by itself again.
TEST_F(OrsenTrackEndsTest, TheFirstEntryPlayedByItsNameIsFollowedByTheSecond)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString a = toneFile("a.mp3", {{kTones[ToneA], 1.5}});
    const QString b = toneFile("b.mp3", {{kTones[ToneB1], 1.5}});
    const std::map<int, std::pair<size_t, size_t>> own = {{ToneA, ownSilence(a, ToneA)},
                                                          {ToneB1, ownSilence(b, ToneB1)}};
    ASSERT_NO_FATAL_FAILURE(startPlayer(server.Address(), true));
    fillPlaylist({a, b});
    ASSERT_TRUE(server.StartRecording());
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {a, 0});
    QTest::qWait(2600);
    call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    QTest::qWait(400);
    const ToneTimeline heard(server.StopRecording(), zvtest::PulseServer::kRate, kTones);
    expectGapless(toneRuns(heard), {ToneA, ToneB1}, {{ToneA, 1.5}, {ToneB1, 1.5}}, own);

    endPlayer();
}

} // namespace
