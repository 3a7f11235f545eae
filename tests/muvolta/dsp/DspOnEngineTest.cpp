// The analysis library's DSP units hung onto streams of the audio engine, heard through the
// null sink's tap.
#include "AudioFixtures.h"
#include "muvolta/muvolta.h"
#include "platform/audio/AudioEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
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

// The set calls hold the units' lock while the mixing thread runs the callbacks; the callback
// only tries it, so neither side waits on the other (the sanitizers watch the rest).
TEST_F(DspOnEngine, SetCallsRaceTheCallbacks)
{
    MuvoltaDspStream s{};
    const int stream = open("r.wav", tone(440.0, 3.0), s);
    ASSERT_NE(CreateStretcherDsp(&s), 0);
    ASSERT_NE(CreateNormaliserDsp(&s), 0);
    ASSERT_GE(m_engine.play(stream), 0);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(SetStretcherDspValues(1.0f, 1.0f, 1.0f), 0);
        ASSERT_EQ(SetNormaliserDspValues(i % 2 ? 1.0f : 0.999f), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return m_ends > 0; }));
    EXPECT_EQ(heard().size(), size_t(44100 * 3 * 2));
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
