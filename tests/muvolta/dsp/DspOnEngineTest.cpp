// The analysis library's DSP units hung onto streams of the audio engine, heard through the
// null sink's tap.
#include "AudioFixtures.h"
#include "muvolta/muvolta.h"
#include "platform/audio/AudioEngine.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace mvtest;

namespace {

template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void countEnd(int, void *userData)
{
    ++*static_cast<std::atomic<int> *>(userData);
}

class DspOnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ClearError();
        TNullAudioSink::setTapForTesting([this](const int16_t *samples, int frames, int channels) {
            std::lock_guard lock(m_mutex);
            m_heard.insert(m_heard.end(), samples, samples + frames * channels);
        });
        ASSERT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_NOSOUND_NONREALTIME));
        ASSERT_EQ(m_engine.init(44100), QString());
    }
    void TearDown() override
    {
        m_engine.close();
        TNullAudioSink::setTapForTesting({});
        EXPECT_EQ(GetError(), nullptr) << (GetError() ? GetError()->message : "");
        ClearError();
    }
    int open(const char *name, const Pcm &pcm, MuvoltaDspStream &dspStream)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeBytes(path.toStdString(), wavBytes(pcm)));
        const int stream = m_engine.openStream(path, nullptr);
        EXPECT_NE(stream, 0);
        EXPECT_TRUE(m_engine.fillDspStream(stream, &dspStream));
        EXPECT_TRUE(m_engine.setEndCallback(stream, countEnd, &m_ends));
        return stream;
    }
    std::vector<int16_t> heard()
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }

    QTemporaryDir m_dir;
    TAudioEngine m_engine;
    std::mutex m_mutex;
    std::vector<int16_t> m_heard;
    std::atomic<int> m_ends{0};
};

TEST_F(DspOnEngine, UnknownStreamFillsNothing)
{
    MuvoltaDspStream s{};
    EXPECT_FALSE(m_engine.fillDspStream(12345, &s));
    EXPECT_EQ(s.attachDsp, nullptr);
}

TEST_F(DspOnEngine, GainUnitHalvesWhatTheSinkGets)
{
    MuvoltaDspStream s{};
    const int stream = open("c.wav", constantSignal(10000, -8001, 1.0), s);
    EXPECT_EQ(s.channels, 2);
    const int unit = CreateNormaliserDsp(&s);
    ASSERT_NE(unit, 0);
    EXPECT_EQ(SetNormaliserDspValues(0.5f), 0);
    ASSERT_GE(m_engine.play(stream), 0);
    ASSERT_TRUE(waitUntil([&] { return m_ends > 0; }));
    const std::vector<int16_t> out = heard();
    ASSERT_EQ(out.size(), size_t(44100 * 2));
    for (size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], 5000) << i;
        ASSERT_EQ(out[i + 1], -4000) << i;
    }
    EXPECT_EQ(s.detachDsp(&s, unit), 1);
    EXPECT_EQ(s.detachDsp(&s, unit), 0);
}

TEST_F(DspOnEngine, StretchUnitPassesAToneAfterItsSilence)
{
    MuvoltaDspStream s{};
    const int stream = open("t.wav", tone(1000.0, 4.0), s);
    const int unit = CreateStretcherDsp(&s);
    ASSERT_NE(unit, 0);
    const int channel = m_engine.play(stream, TAudioEngine::kFree, true);
    ASSERT_EQ(channel, 0);
    EXPECT_EQ(SetStretcherDspValues(1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(m_engine.frequency(0), 44100);
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitUntil([&] { return m_ends > 0; }));
    const std::vector<int16_t> out = heard();
    ASSERT_GE(out.size(), size_t(44100 * 4 * 2));
    for (size_t i = 0; i < 8192 * 2; ++i)
        ASSERT_EQ(out[i], 0) << i;
    // Past the rings and the engine's own latency the tone is back, at its pitch.
    EXPECT_NEAR(measuredFrequency(Pcm{44100, 2, out}, 44100, 88200), 1000.0, 1.0);
    int16_t loudest = 0;
    for (size_t i = 44100 * 2; i < 44100 * 6; ++i)
        loudest = std::max<int16_t>(loudest, out[i]);
    EXPECT_GT(loudest, 9000);
    EXPECT_EQ(s.detachDsp(&s, unit), 1);
}

// The unit's frequency is the 44,100 Hz file's own speed on any output: on a 48,000 Hz output
// the tone keeps its pitch and the file its length.
TEST_F(DspOnEngine, StretchUnitKeepsPitchAndLengthOnA48000HzOutput)
{
    m_engine.close();
    ASSERT_EQ(m_engine.init(48000), QString());
    MuvoltaDspStream s{};
    const int stream = open("t48.wav", tone(440.0, 3.0), s);
    const int unit = CreateStretcherDsp(&s);
    ASSERT_NE(unit, 0);
    const int channel = m_engine.play(stream, TAudioEngine::kFree, true);
    ASSERT_EQ(channel, 0);
    EXPECT_EQ(SetStretcherDspValues(1.0f, 1.0f, 1.0f), 0);
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitUntil([&] { return m_ends > 0; }));
    const Pcm out{48000, 2, heard()};
    EXPECT_NEAR(double(out.frames()) / 48000.0, 3.0, 0.03);
    EXPECT_NEAR(measuredFrequency(out, 48000, 96000), 440.0, 1.0);
    EXPECT_EQ(s.detachDsp(&s, unit), 1);
}

// A unit of the test's own, run before the library's, that lets the mixing go on only as far as
// the test allows: the stream cannot play to its end (and let channel 0 go) while the test still
// sets values, however long the mixing thread has the processor to itself.
class MixingLeash {
public:
    static void *callback(void *, void *work, int32_t frames, void *userData)
    {
        auto *leash = static_cast<MixingLeash *>(userData);
        std::unique_lock lock(leash->m_mutex);
        leash->m_moved.wait(lock, [&] { return leash->m_passed < leash->m_allowed; });
        leash->m_passed += std::max(frames, 0);
        leash->m_moved.notify_all();
        return work;
    }
    void allow(int64_t frames)
    {
        std::lock_guard lock(m_mutex);
        m_allowed = std::max(m_allowed, frames);
        m_moved.notify_all();
    }
    // Waits until the mixing has taken what is allowed (give or take one block).
    bool caughtUp(int64_t block)
    {
        std::unique_lock lock(m_mutex);
        return m_moved.wait_for(lock, std::chrono::seconds(20),
                                [&] { return m_passed + block >= m_allowed; });
    }
    int64_t passed()
    {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_moved;
    int64_t m_allowed = 0;
    int64_t m_passed = 0;
};

// The set calls hold the units' lock while the mixing thread runs the callbacks; the callback
// only tries it, so neither side waits on the other (the sanitizers watch the rest). The mixing
// moves on in step with the calls, so they race the callbacks all through, on channel 0 still
// playing.
TEST_F(DspOnEngine, SetCallsRaceTheCallbacks)
{
    MuvoltaDspStream s{};
    const int stream = open("r.wav", tone(440.0, 3.0), s);
    ASSERT_NE(CreateStretcherDsp(&s), 0);
    ASSERT_NE(CreateNormaliserDsp(&s), 0);
    MixingLeash leash;
    const int leashUnit = s.attachDsp(&s, MixingLeash::callback, 0, &leash);
    ASSERT_NE(leashUnit, 0);
    // On every way out: the mixing let go before the unit goes, and the unit before the leash.
    const auto letGo = qScopeGuard([&] {
        leash.allow(std::numeric_limits<int64_t>::max());
        EXPECT_EQ(s.detachDsp(&s, leashUnit), 1);
    });
    constexpr int kCalls = 10000;
    constexpr int kBlock = 1024;
    // Two of the file's three seconds while the calls run, a block more at each step.
    const auto allowedAt = [](int call) { return kBlock + int64_t(call) * 2 * 44100 / kCalls; };
    leash.allow(allowedAt(0));
    ASSERT_GE(m_engine.play(stream), 0);
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(SetStretcherDspValues(1.0f, 1.0f, 1.0f), 0);
        ASSERT_EQ(SetNormaliserDspValues(i % 2 ? 1.0f : 0.999f), 0);
        leash.allow(allowedAt(i + 1));
        // Now and then the calls wait for the mixing, so neither runs far ahead of the other.
        if (i % 1000 == 999)
            ASSERT_TRUE(leash.caughtUp(kBlock)) << "mixed " << leash.passed() << " frames by call " << i;
    }
    EXPECT_EQ(m_engine.frequency(0), 44100);
    EXPECT_EQ(GetError(), nullptr) << (GetError() ? GetError()->message : "");
    leash.allow(std::numeric_limits<int64_t>::max());
    ASSERT_TRUE(waitUntil([&] { return m_ends > 0; }));
    EXPECT_EQ(heard().size(), size_t(44100 * 3 * 2));
    // Played to its end, the stream has let channel 0 go: a call now is refused, and says so.
    EXPECT_EQ(SetStretcherDspValues(1.0f, 1.0f, 1.0f), 0);
    ASSERT_NE(GetError(), nullptr);
    EXPECT_STREQ(GetError()->message, "Error when changing pitch/tempo/rate in DSP.");
    ASSERT_NE(GetError()->next, nullptr);
    EXPECT_STREQ(GetError()->next->expression, "setFrequency");
    ClearError();
}

TEST_F(DspOnEngine, BadValuesAreRefusedWithARecord)
{
    MuvoltaDspStream s{};
    const int stream = open("b.wav", tone(440.0, 0.2), s);
    ASSERT_NE(CreateStretcherDsp(&s), 0);
    ASSERT_GE(m_engine.play(stream, TAudioEngine::kFree, true), 0);
    EXPECT_EQ(SetStretcherDspValues(1.0f, 0.0f, 1.0f), 0);
    ASSERT_NE(GetError(), nullptr);
    EXPECT_STREQ(GetError()->message, "Error when changing pitch/tempo/rate in DSP.");
    ClearError();
    EXPECT_EQ(CreateNormaliserDsp(nullptr), 0);
    ASSERT_NE(GetError(), nullptr);
    ClearError();
}

} // namespace
