// The DSP units' arithmetic, driven directly with a stand-in stream that records what the
// units ask of it.
#include "ErrorList.h"
#include "NormalisationDSP.h"
#include "StretcherDSP.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The units see the stream member alone. The callbacks set up in makeFake come back from it to
// these recording fields through stream.owner, so owner must point at the FakeStream that holds
// the stream.
struct FakeStream {
    MuvoltaDspStream stream{};
    int attached = 0;
    int priority = 0;
    MuvoltaDspCallback callback = nullptr;
    int hz = 0;
};

FakeStream *fakeOf(const MuvoltaDspStream *s)
{
    return static_cast<FakeStream *>(s->owner);
}

// Returns by value, so the final address is not known here and owner is left for the caller. Each
// test sets stream.owner = &fake before it creates a unit, because attachDsp follows that pointer
// during creation.
FakeStream makeFake(int channels)
{
    FakeStream f;
    f.stream.channels = channels;
    f.stream.attachDsp = [](const MuvoltaDspStream *s, MuvoltaDspCallback callback, int32_t priority,
                            void *) {
        FakeStream *fake = fakeOf(s);
        fake->callback = callback;
        fake->priority = priority;
        // Counting up first makes the first handle 1, which keeps it apart from the 0 the tests
        // take as failure.
        return int32_t(++fake->attached);
    };
    f.stream.detachDsp = [](const MuvoltaDspStream *, int32_t) { return int32_t(1); };
    f.stream.setFrequency = [](const MuvoltaDspStream *s, int32_t hz) {
        fakeOf(s)->hz = hz;
        return int32_t(1);
    };
    return f;
}

struct GainCase {
    int channels;
    float gain;
    std::vector<int16_t> in;
    int frames;
    std::vector<int16_t> out;
};

TEST(NormaliserDsp, ScalesTruncatesAndClips)
{
    // In the first row 20000 * 2 = 40000 is clipped to 32767. In the second, 1.5 becomes 1 and
    // -1.5 becomes -1: the cut is towards zero, where rounding down would give -2.
    const GainCase cases[] = {
        {1, 2.0f, {20000, -20000, 100}, 3, {32767, -32768, 200}},
        {1, 0.5f, {3, -3, 1}, 3, {1, -1, 0}},
        // Stereo: all 2 x frames values.
        {2, 0.5f, {1000, -1000, 7, -7}, 2, {500, -500, 3, -3}},
        // No frames: untouched.
        {2, 0.0f, {1000, -1000}, 0, {1000, -1000}},
        {2, 0.0f, {1000, -1000}, -4, {1000, -1000}},
    };
    for (const GainCase &c : cases) {
        FakeStream fake = makeFake(c.channels);
        fake.stream.owner = &fake;
        ASSERT_EQ(muvolta::createNormaliserDsp(&fake.stream), 1);
        EXPECT_EQ(fake.priority, 500);
        // Set after creation, since a new unit puts the gain back to unity.
        muvolta::setNormaliserGain(c.gain);
        std::vector<int16_t> buffer = c.in;
        EXPECT_EQ(fake.callback(nullptr, buffer.data(), c.frames, nullptr), buffer.data());
        EXPECT_EQ(buffer, c.out) << "gain " << c.gain << ", channels " << c.channels;
    }
}

TEST(NormaliserDsp, NewUnitStartsAtUnity)
{
    FakeStream fake = makeFake(2);
    fake.stream.owner = &fake;
    // A gain surviving creation would turn 1234 into 3702.
    muvolta::setNormaliserGain(3.0f);
    ASSERT_NE(muvolta::createNormaliserDsp(&fake.stream), 0);
    int16_t frame[2] = {1234, -1234};
    fake.callback(nullptr, frame, 1, nullptr);
    EXPECT_EQ(frame[0], 1234);
    EXPECT_EQ(frame[1], -1234);
}

TEST(StretcherDsp, ValuesSetFrequencyAndPitch)
{
    FakeStream fake = makeFake(2);
    fake.stream.owner = &fake;
    ASSERT_NE(muvolta::createStretcherDsp(&fake.stream), 0);
    EXPECT_EQ(fake.priority, 500);
    // The rows fit 44100 times the second and third arguments for the frequency, and the first
    // divided by the second for the pitch: 1, 2, 1 gives 88200 and 0.5.
    struct {
        float a, b, c;
        int hz;
        float pitch;
    } const cases[] = {{1, 1, 1, 44100, 1.0f}, {1, 2, 1, 88200, 0.5f}, {1.5f, 1, 0.5f, 22050, 1.5f}};
    for (const auto &c : cases) {
        muvolta::setStretcherDspValues(c.a, c.b, c.c);
        EXPECT_EQ(fake.hz, c.hz);
        EXPECT_FLOAT_EQ(muvolta::stretcherPitchForTesting(), c.pitch);
    }
    // A zero speed would divide by zero: refused, recorded, nothing changed.
    muvolta::freeErrorList();
    muvolta::setStretcherDspValues(1, 0, 1);
    // Both values are still those of the last row above.
    EXPECT_EQ(fake.hz, 22050);
    EXPECT_FLOAT_EQ(muvolta::stretcherPitchForTesting(), 1.5f);
    ASSERT_NE(muvolta::newestError(), nullptr);
    EXPECT_STREQ(muvolta::newestError()->message, "Error when changing pitch/tempo/rate in DSP.");
    muvolta::freeErrorList();
}

// The engine's first output lands at the start of the output ring after the read index has
// passed it, so it is heard one lap (8192 frames) later.
TEST(StretcherDsp, FirstLapIsSilence)
{
    FakeStream fake = makeFake(2);
    fake.stream.owner = &fake;
    ASSERT_NE(muvolta::createStretcherDsp(&fake.stream), 0);
    std::vector<int16_t> block(1024 * 2);
    bool silent = true, heard = false;
    // 24 rounds of 1024 frames make three laps of 8192; rounds 0 to 7 are the first.
    for (int round = 0; round < 24; ++round) {
        for (size_t i = 0; i < block.size(); i += 2) {
            // A square wave with a period of 64 frames. i / 2 turns the sample index into a frame
            // index, and both channels get the same value.
            block[i] = int16_t((i / 2 + size_t(round) * 1024) % 64 < 32 ? 8000 : -8000);
            block[i + 1] = block[i];
        }
        // The output replaces the input in block, so the wave is filled in afresh each round.
        fake.callback(nullptr, block.data(), 1024, nullptr);
        for (int16_t v : block) {
            if (round < 8)
                silent = silent && v == 0;
            else
                heard = heard || v != 0;
        }
    }
    EXPECT_TRUE(silent);
    EXPECT_TRUE(heard);
}

} // namespace
