// Every change of what is heard goes one road in the engine: the output is taken back once to
// where it can still be written over, what was heard there falls silent over a few ms as the new
// sound rises under it, and a pause holds the very frame where it fell silent. Here on an output
// whose listener moves only when the test says, so what is heard is known to the frame.

#include "platform/audio/AudioEngine.h"

#include "AudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace mvtest;

namespace {

constexpr int kRate = 44100;
// What the output can still take back ahead of the listener.
constexpr int64_t kMargin = 441;
// A change is heard from the start of the engine's next block, and falls and rises over a step.
constexpr int64_t kBlock = 512;
constexpr int64_t kStep = kRate * 8 / 1000;

// The listener's clock, the output as it will be heard, and what the engine did with them.
struct HandClock {
    std::mutex mutex;
    std::condition_variable written;
    std::vector<int16_t> output; // stereo, by output frame; written again after a take-back
    int64_t writtenTo = 0;
    int64_t heard = 0;
    int64_t latency = 0;
    int holds = 0;
    bool holding = false; // told nothing is to be heard, and nothing written since
    uint64_t writes = 0;
    std::function<void()> room;
};

class HandClockSink final : public IAudioSink {
public:
    explicit HandClockSink(std::shared_ptr<HandClock> clock) : m_clock(std::move(clock))
    {
        std::lock_guard lock(m_clock->mutex);
        m_clock->room = [this] { reportRoom(); };
    }
    ~HandClockSink() override
    {
        std::lock_guard lock(m_clock->mutex);
        m_clock->room = nullptr;
    }
    QString start(int rate, int, int latencyMs) override
    {
        std::lock_guard lock(m_clock->mutex);
        m_clock->latency = int64_t(rate) * latencyMs / 1000;
        return {};
    }
    int64_t writable() override
    {
        std::lock_guard lock(m_clock->mutex);
        return std::max<int64_t>(0, m_clock->heard + m_clock->latency - m_clock->writtenTo);
    }
    void write(const int16_t *samples, int frames) override
    {
        std::lock_guard lock(m_clock->mutex);
        const size_t end = size_t(m_clock->writtenTo + frames) * 2;
        if (m_clock->output.size() < end)
            m_clock->output.resize(end);
        std::copy(samples, samples + frames * 2, m_clock->output.begin() + m_clock->writtenTo * 2);
        m_clock->writtenTo += frames;
        m_clock->holding = false;
        ++m_clock->writes;
        m_clock->written.notify_all();
    }
    int64_t written() override
    {
        std::lock_guard lock(m_clock->mutex);
        return m_clock->writtenTo;
    }
    int64_t heardFrame() override
    {
        std::lock_guard lock(m_clock->mutex);
        return m_clock->heard;
    }
    int64_t earliestRewind() override
    {
        std::lock_guard lock(m_clock->mutex);
        return m_clock->heard + kMargin;
    }
    bool rewindTo(int64_t frame) override
    {
        std::lock_guard lock(m_clock->mutex);
        if (frame < m_clock->heard || frame > m_clock->writtenTo)
            return false;
        // What was taken back is written over next.
        m_clock->writtenTo = frame;
        m_clock->holding = false;
        return true;
    }
    void hold() override
    {
        std::lock_guard lock(m_clock->mutex);
        ++m_clock->holds;
        m_clock->holding = true;
        m_clock->written.notify_all();
    }
    void stop() override {}
    bool reportsRoom() const override { return true; }

private:
    std::shared_ptr<HandClock> m_clock;
};

class HandClockOutput final : public IAudioDeviceOutput {
public:
    explicit HandClockOutput(std::shared_ptr<HandClock> clock) : m_clock(std::move(clock)) {}
    QStringList deviceNames() const override { return {QStringLiteral("by hand")}; }
    std::unique_ptr<IAudioSink> createSink(int) const override
    {
        return std::make_unique<HandClockSink>(m_clock);
    }

private:
    std::shared_ptr<HandClock> m_clock;
};

struct Ends {
    std::mutex mutex;
    std::vector<int> streams;
};

void noteEnd(int stream, void *userData)
{
    auto *ends = static_cast<Ends *>(userData);
    std::lock_guard lock(ends->mutex);
    ends->streams.push_back(stream);
}

// The S-curve a step follows, at frame k of kStep.
double curve(int64_t k)
{
    const double x = double(std::clamp<int64_t>(k, 0, kStep)) / double(kStep);
    return x * x * (3 - 2 * x);
}

class AudioEngineChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TAudioEngine::setDeviceOutput(std::make_shared<HandClockOutput>(m_clock));
        ASSERT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
        ASSERT_EQ(m_engine.init(kRate), QString());
    }
    void TearDown() override
    {
        m_engine.close();
        TAudioEngine::setDeviceOutput(nullptr);
    }
    QString write(const QString &name, const Pcm &pcm)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeBytes(path.toStdString(), wavBytes(pcm)));
        m_pcm[path] = pcm;
        return path;
    }
    int open(const QString &path)
    {
        const int stream = m_engine.openStream(path, nullptr);
        EXPECT_NE(stream, 0);
        return stream;
    }
    // The listener moves on `frames`, a hundredth of a second at a time, and the engine fills
    // the output up to its latency again (or says nothing is to be heard) each time.
    void advance(int64_t frames)
    {
        while (frames > 0) {
            const int64_t step = std::min<int64_t>(frames, kRate / 100);
            frames -= step;
            std::unique_lock lock(m_clock->mutex);
            // As an output does, it plays what it was given and then waits: the listener never
            // passes what was written.
            m_clock->heard = std::max(m_clock->heard, std::min(m_clock->heard + step, m_clock->writtenTo));
            if (m_clock->room)
                m_clock->room();
            m_clock->written.wait_for(lock, std::chrono::seconds(5), [&] {
                return m_clock->writtenTo + 256 > m_clock->heard + m_clock->latency || m_clock->holding;
            });
        }
    }
    // A command to the engine, and the first frames the engine writes for it (what it takes back is
    // written over, or the new sound begins): the listener moves only after that.
    template <typename Command> auto command(Command command)
    {
        uint64_t writes = 0;
        {
            std::lock_guard lock(m_clock->mutex);
            writes = m_clock->writes;
        }
        const auto result = command();
        std::unique_lock lock(m_clock->mutex);
        m_clock->written.wait_for(lock, std::chrono::seconds(2), [&] { return m_clock->writes != writes; });
        return result;
    }
    int64_t heard()
    {
        std::lock_guard lock(m_clock->mutex);
        return m_clock->heard;
    }
    // The left channel of the output as heard, [from, to).
    std::vector<int> heardLeft(int64_t from, int64_t to)
    {
        std::lock_guard lock(m_clock->mutex);
        std::vector<int> left;
        for (int64_t f = from; f < to; ++f)
            left.push_back(size_t(f) * 2 < m_clock->output.size() ? m_clock->output[size_t(f) * 2] : 0);
        return left;
    }
    int fileLeft(const QString &path, int64_t frame) const
    {
        const Pcm &pcm = m_pcm.at(path);
        return frame >= 0 && size_t(frame) < pcm.frames() ? pcm.samples[size_t(frame) * 2] : 0;
    }
    // The first frame of [from, to) where the output is not the file from `fileFrame` on.
    int64_t firstDifference(const QString &path, int64_t fileFrame, int64_t from, int64_t to)
    {
        const std::vector<int> left = heardLeft(from, to);
        for (size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i] - fileLeft(path, fileFrame + int64_t(i))) > 1)
                return from + int64_t(i);
        return -1;
    }
    // The output frame in [from, to) where a change took place that the output follows to the
    // sample: `model(at, k)` is what frame at + k is heard as (k from -32 to a step and a block
    // after it); -1 when no frame fits.
    int64_t findChange(int64_t from, int64_t to, const std::function<double(int64_t at, int64_t k)> &model)
    {
        const std::vector<int> left = heardLeft(from - 32, to + kStep + kBlock);
        for (int64_t at = from; at < to; ++at) {
            bool fits = true;
            for (int64_t k = -32; k < kStep + kBlock && fits; ++k)
                fits = std::abs(left[size_t(at + k - (from - 32))] - model(at, k)) <= 2.0;
            if (fits)
                return at;
        }
        return -1;
    }
    // Where the file's sound begins at or after output frame `from` (its first frame is silent:
    // a tone starts at 0).
    int64_t origin(int64_t from)
    {
        const std::vector<int> left = heardLeft(from, from + kRate);
        const auto first = std::find_if(left.begin(), left.end(), [](int v) { return v != 0; });
        return first == left.end() ? -1 : from + (first - left.begin()) - 1;
    }
    void advanceTo(int64_t frame) { advance(frame - heard()); }
    // The largest second difference of the output's left channel over [from, to).
    int largestBend(int64_t from, int64_t to)
    {
        const std::vector<int> left = heardLeft(from, to);
        int largest = 0;
        for (size_t i = 2; i < left.size(); ++i)
            largest = std::max(largest, std::abs(left[i] - 2 * left[i - 1] + left[i - 2]));
        return largest;
    }
    static int ownBend(double hz) { return int(std::ceil(12000.0 * std::pow(2 * M_PI * hz / kRate, 2))) + 1; }

    QTemporaryDir m_dir;
    std::shared_ptr<HandClock> m_clock = std::make_shared<HandClock>();
    std::map<QString, Pcm> m_pcm;
    TAudioEngine m_engine;
};

// A change of track, a seek, a volume step and a stop, one after another and once within one block:
// at each the sound heard falls and the new one rises along the same S-curve over the same frames,
// so the wave never bends more than the tones' own do at three times their steepest.
TEST_F(AudioEngineChangeTest, EveryChangeFallsAndRisesAlongOneCurveWithoutAStep)
{
    const QString low = write("low.wav", tone(250, 4.0));
    const QString high = write("high.wav", tone(350, 4.0));
    const int a = open(low);
    const int channel = command([&] { return m_engine.start(a, TAudioEngine::kFree, {}); });
    ASSERT_GE(channel, 0);
    advance(kRate / 2);
    // A new track on the same channel: the old one is heard exactly up to the change, then falls
    // as the new one rises from its first frame, over the same step; after it the new one alone.
    const int64_t asked = heard();
    const int b = open(high);
    ASSERT_EQ(command([&] { return m_engine.start(b, channel, {}); }), channel);
    advance(kRate / 2);
    const int64_t changed = findChange(asked, asked + kMargin + kBlock, [&](int64_t at, int64_t k) {
        if (k < 0)
            return double(fileLeft(low, at + k));
        return fileLeft(low, at + k) * (1 - curve(k)) + fileLeft(high, k) * curve(k);
    });
    ASSERT_GE(changed, asked + kMargin) << "not heard as one change from where it can be";
    EXPECT_EQ(firstDifference(low, 0, 0, changed), -1);
    EXPECT_EQ(firstDifference(high, kStep, changed + kStep, changed + kRate / 4), -1);

    // A seek, a volume step and another track within one block: one smooth road all the same.
    const int c = open(low);
    command([&] {
        m_engine.setPosition(b, m_engine.length(b) / 2);
        m_engine.setVolume(channel, 140);
        return m_engine.start(c, channel, {});
    });
    advance(kRate / 2);
    command([&] { return m_engine.stopChannel(channel); });
    advance(kRate / 2);
    const int limit = 3 * ownBend(350);
    EXPECT_LE(largestBend(0, heard()), limit) << "the tones bend " << ownBend(350) << " at most";
    // The stop is heard to silence, and nothing after.
    const std::vector<int> end = heardLeft(heard() - kRate / 4, heard());
    EXPECT_TRUE(std::all_of(end.begin(), end.end(), [](int v) { return v == 0; }));
}

// A seek: the sound where it was falls as the sound from the new place rises, and after the step
// it is the file from the place asked for, to the frame.
TEST_F(AudioEngineChangeTest, ASeekRisesFromTheFramesOfItsNewPlace)
{
    const QString low = write("low.wav", tone(250, 4.0));
    const int a = open(low);
    const int channel = command([&] { return m_engine.start(a, TAudioEngine::kFree, {}); });
    advance(kRate / 2);
    const int64_t asked = heard();
    // Positions are in the file's bytes; the place they stand for is a whole ms.
    const int64_t units = TAudioEngine::unitsFromMs(2500, m_engine.length(a), m_engine.lengthMs(a));
    ASSERT_TRUE(command([&] { return m_engine.setPosition(a, units); }));
    advance(kRate / 2);
    const int64_t there =
        TAudioEngine::msFromUnits(units, m_engine.length(a), m_engine.lengthMs(a)) * kRate / 1000;
    const int64_t changed = findChange(asked, asked + kMargin + kBlock, [&](int64_t at, int64_t k) {
        if (k < 0)
            return double(fileLeft(low, at + k));
        return fileLeft(low, at + k) * (1 - curve(k)) + fileLeft(low, there + k) * curve(k);
    });
    ASSERT_GE(changed, asked + kMargin);
    EXPECT_EQ(firstDifference(low, there + kStep, changed + kStep, changed + kRate / 4), -1);
    EXPECT_EQ(m_engine.channelOf(a), channel);
}

// A pause falls silent over a step and holds the stream at the very frame where it did, whether the
// stream has much left or was mixed to its end already; the resume rises from that frame, out of
// the frames decoded already, and the end is told once it is heard after the resume.
TEST_F(AudioEngineChangeTest, APauseHoldsTheFrameWhereItFellSilentAndTheResumeGoesOnFromThere)
{
    struct Case {
        const char *what;
        double seconds;  // the file's length
        double pausedAt; // where the listener is at the pause
    };
    int number = 0;
    for (const Case &c : {Case{"in the middle of a long file", 4.0, 1.0},
                          Case{"in a file mixed to its end already", 0.4, 0.2},
                          Case{"just before the end of a file mixed to its end", 0.4, 0.36}}) {
        SCOPED_TRACE(c.what);
        const QString file = write(QStringLiteral("%1.wav").arg(++number), tone(300, c.seconds));
        const int s = open(file);
        Ends ends;
        ASSERT_TRUE(m_engine.setEndCallback(s, noteEnd, &ends));
        const int64_t asked = heard();
        const int channel = command([&] { return m_engine.start(s, TAudioEngine::kFree, {}); });
        advance(kMargin + kBlock);
        const int64_t from = origin(asked);
        ASSERT_GE(from, asked);
        advanceTo(from + int64_t(c.pausedAt * kRate));
        const int64_t pausedAt = heard();
        ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, true); }));
        advance(kRate / 2);
        // It falls along the curve to silence, and stays silent: nothing of the rest, and no end.
        const int64_t fell = findChange(pausedAt, pausedAt + kMargin + kBlock, [&](int64_t at, int64_t k) {
            const double own = fileLeft(file, at + k - from);
            return k < 0 ? own : k < kStep ? own * (1 - curve(k)) : 0.0;
        });
        ASSERT_GE(fell, pausedAt + kMargin);
        const std::vector<int> held = heardLeft(fell + kStep, heard());
        EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](int v) { return v == 0; }));
        {
            std::lock_guard lock(ends.mutex);
            EXPECT_TRUE(ends.streams.empty());
        }
        // Where it fell silent is the frame the resume goes on from.
        const int64_t silentFrame = fell - from + kStep;
        const int64_t resumed = heard();
        ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, false); }));
        advance(int64_t(c.seconds * kRate) + kRate / 2);
        const int64_t rose = findChange(resumed, resumed + kMargin + kBlock, [&](int64_t, int64_t k) {
            const double own = fileLeft(file, silentFrame + k);
            return k < 0 ? 0.0 : k < kStep ? own * curve(k) : own;
        });
        ASSERT_GE(rose, resumed + kMargin) << "it does not go on from the frame where it fell silent";
        EXPECT_EQ(firstDifference(file, silentFrame + kStep, rose + kStep, heard()), -1)
            << "it is heard to its end, then silence";
        std::lock_guard lock(ends.mutex);
        EXPECT_EQ(ends.streams, std::vector<int>{s});
        m_engine.closeStream(s);
    }
}

// A track and the two queued after it, each shorter than what the output holds: the engine opens
// the files itself and the listener hears the three back to back, to the frame; each end is told in
// order, the last follower is the one heard after the first, and what the engine opened goes once
// it is heard.
TEST_F(AudioEngineChangeTest, QueuedFilesFollowToTheFrameAndTellTheirEndsInOrder)
{
    const QString one = write("one.wav", tone(250, 0.3));
    const QString two = write("two.wav", tone(350, 0.2));
    const QString three = write("three.wav", tone(450, 0.1));
    const int s = open(one);
    Ends ends;
    ASSERT_TRUE(m_engine.setEndCallback(s, noteEnd, &ends));
    const int channel = command([&] { return m_engine.start(s, TAudioEngine::kFree, {}); });
    ASSERT_TRUE(m_engine.setQueue(s, {two, three}));
    // The same again keeps them.
    ASSERT_TRUE(m_engine.setQueue(s, {two, three}));
    advance(kRate);
    EXPECT_EQ(firstDifference(one, 0, 0, int64_t(0.3 * kRate)), -1);
    EXPECT_EQ(firstDifference(two, 0, int64_t(0.3 * kRate), int64_t(0.5 * kRate)), -1);
    EXPECT_EQ(firstDifference(three, 0, int64_t(0.5 * kRate), int64_t(0.6 * kRate)), -1);
    const std::vector<int> after = heardLeft(int64_t(0.6 * kRate), heard());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int v) { return v == 0; }));
    QString file;
    const int last = m_engine.heardAfter(s, &file);
    EXPECT_NE(last, s);
    EXPECT_EQ(file, three);
    std::lock_guard lock(ends.mutex);
    ASSERT_EQ(ends.streams.size(), 3u);
    EXPECT_EQ(ends.streams[0], s);
    EXPECT_EQ(ends.streams[2], last);
    EXPECT_EQ(m_engine.length(ends.streams[1]), 0) << "what the engine opened goes once heard";
    EXPECT_FALSE(m_engine.isPlaying(channel));
}

// A pause whose change is heard after a follower took over is of the follower: the track before is
// heard to its end, the follower from its first frame until it falls silent, and it is the one
// heard; the resume goes on from where it fell silent. One heard before the hand-over is of the
// track: nothing of the follower comes before the resume, and after it the rest of the track and
// then the follower from its first frame, back to back. One heard right where the track ends finds
// nothing of it left to fall silent: after the resume the follower rises from silence from its
// first frame.
TEST_F(AudioEngineChangeTest, APauseAtAHandOverIsOfWhatIsHeardWhereItLands)
{
    enum Where { After, At, Before };
    for (const Where where : {After, At, Before}) {
        SCOPED_TRACE(where == After ? "heard after the hand-over"
                     : where == At  ? "heard at it"
                                    : "heard before it");
        const bool afterHandOver = where == After;
        const QString one = write(QStringLiteral("one%1.wav").arg(int(where)), tone(250, 0.3));
        const QString two = write(QStringLiteral("two%1.wav").arg(int(where)), tone(350, 1.0));
        const int64_t oneFrames = int64_t(0.3 * kRate);
        const int64_t asked = heard();
        const int s = open(one);
        const int channel = command([&] { return m_engine.start(s, TAudioEngine::kFree, {}); });
        ASSERT_TRUE(m_engine.setQueue(s, {two}));
        advance(kMargin + kBlock);
        const int64_t from = origin(asked);
        ASSERT_GE(from, asked);
        const int64_t end = from + oneFrames;
        // The change is heard a margin (and up to a block; at the track's end, whose frame begins a
        // block) after the listener.
        advanceTo(where == After ? end - kMargin + 64
                  : where == At  ? end - kMargin - 100
                                 : end - kMargin - kBlock - kStep - 64);
        const int64_t pausedAt = heard();
        ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, true); }));
        advance(kRate / 2);
        QString file;
        const int heardNow = m_engine.heardAfter(s, &file);
        // What falls silent, and the frame of its file where it does.
        const QString &paused = afterHandOver ? two : one;
        const int64_t pausedFrom = afterHandOver ? end : from;
        const int64_t fell = findChange(pausedAt, pausedAt + kMargin + kBlock, [&](int64_t at, int64_t k) {
            const double own = fileLeft(paused, at + k - pausedFrom);
            return k < 0 ? own : k < kStep ? own * (1 - curve(k)) : 0.0;
        });
        ASSERT_GE(fell, pausedAt + kMargin);
        EXPECT_EQ(firstDifference(one, 0, from, std::min(end, fell)), -1);
        const std::vector<int> held = heardLeft(fell + kStep, heard());
        EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](int v) { return v == 0; }));
        if (afterHandOver) {
            EXPECT_GT(fell, end);
            EXPECT_EQ(file, two);
            EXPECT_NE(heardNow, s);
        } else {
            EXPECT_LE(fell + (where == At ? 0 : kStep), end);
            EXPECT_EQ(heardNow, s);
        }
        const int64_t silentFrame =
            std::min(fell - pausedFrom + kStep, afterHandOver ? int64_t(kRate) : oneFrames);
        const int64_t resumed = heard();
        ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, false); }));
        advance(kRate + kRate / 2);
        // What follows where it fell silent: the rest of it, then (for the track) the follower.
        const auto next = [&](int64_t frame) {
            return double(afterHandOver || frame < oneFrames ? fileLeft(paused, frame)
                                                             : fileLeft(two, frame - oneFrames));
        };
        const int64_t rose = findChange(resumed, resumed + kMargin + kBlock, [&](int64_t, int64_t k) {
            return k < 0 ? 0.0 : k < kStep ? next(silentFrame + k) * curve(k) : next(silentFrame + k);
        });
        ASSERT_GE(rose, resumed + kMargin);
        // Back to back from there: the rest of the track (before the hand-over), then the follower
        // whole from its first frame, then silence.
        const int64_t restOfOne = afterHandOver ? 0 : oneFrames - silentFrame;
        const int64_t twoFrom = afterHandOver ? silentFrame : 0;
        if (!afterHandOver && restOfOne > kStep)
            EXPECT_EQ(firstDifference(one, silentFrame + kStep, rose + kStep, rose + restOfOne), -1);
        // (Past the rise, which may reach into the follower.)
        const int64_t twoAt = rose + restOfOne;
        const int64_t risen = std::max<int64_t>(0, rose + kStep - twoAt);
        EXPECT_EQ(firstDifference(two, twoFrom + risen, twoAt + risen, heard()), -1);
        EXPECT_NE(m_engine.heardAfter(s, &file), s);
        EXPECT_EQ(file, two);
        command([&] { return m_engine.stopChannel(channel); });
        advance(kRate / 2);
    }
}

// Paused or stopped, once what was heard is heard, the engine's threads sleep until told: none of
// them wakes while nothing is to be heard.
TEST_F(AudioEngineChangeTest, NothingToHearMeansTheEngineSleeps)
{
    const QString low = write("low.wav", tone(250, 4.0));
    const int s = open(low);
    const int channel = command([&] { return m_engine.start(s, TAudioEngine::kFree, {}); });
    advance(kRate / 4);
    ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, true); }));
    advance(kRate);
    {
        std::lock_guard lock(m_clock->mutex);
        ASSERT_GE(m_clock->holds, 1);
    }
    // Context switches of the engine's threads, as the kernel counts them.
    const auto switches = [] {
        int64_t total = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            QFile status(tasks.filePath(task + QStringLiteral("/status")));
            if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) ||
                !comm.readAll().startsWith("zv-audio"))
                continue;
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.contains("ctxt_switches"))
                    total += line.split(':').value(1).trimmed().toLongLong();
        }
        return total;
    };
    // What was under way as the pause came (the decoding ahead, slow on a loaded machine) may
    // still end; then a whole 0.6 s passes with none of them awake. An engine that wakes on a
    // timer never has such a stretch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QStringList woke;
    for (int window = 0; window < 10; ++window) {
        const int64_t before = switches();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const int64_t during = switches() - before;
        woke << QString::number(during);
        if (during <= 1)
            break;
    }
    EXPECT_LE(woke.constLast().toLongLong(), 1)
        << "switches in each 0.6 s: " << woke.join(QLatin1Char(' ')).toStdString();
    // Told, it wakes: the resume is heard.
    ASSERT_TRUE(command([&] { return m_engine.setPaused(channel, false); }));
    advance(kRate / 4);
    const std::vector<int> resumed = heardLeft(heard() - kRate / 8, heard());
    EXPECT_TRUE(std::any_of(resumed.begin(), resumed.end(), [](int v) { return v != 0; }));
}

} // namespace
