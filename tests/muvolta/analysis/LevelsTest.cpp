/*
 * Builds WAV files whose levels can be worked out by hand, runs DoAnalyses over each and compares
 * what GetNormaliseValues then gives back. The results are held by the library and carry no
 * handle, so they are read straight after the pass they belong to. Constant signals and a square
 * wave fix the numbers; an empty file and one with unusual chunks test the reading of the file
 * itself.
 */
#include "MuvoltaAnalysisTest.h"

#include <cmath>
#include <ostream>

using namespace mvtest;

namespace {

struct LevelCase {
    int channels;
    int16_t left;
    // Ignored for one channel, where constantSignal writes only the left value.
    int16_t right;
    float average;
    float rms;
    int32_t peak;
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const LevelCase &c, std::ostream *os)
{
    *os << c.channels << "ch " << c.left << "/" << c.right;
}

// The TEST_F cases share this fixture but must not call GetParam, which has a value only in a
// TEST_P case.
class MuvoltaLevelsTest : public MuvoltaFileTest, public ::testing::WithParamInterface<LevelCase> {};

// The levels are those of the mono mix (L+R)/2, truncated toward zero; negative swings never
// count for the peak. A one-channel file is its own mix.
TEST_P(MuvoltaLevelsTest, ConstantSignalGivesItsLevels)
{
    const LevelCase c = GetParam();
    const std::string file =
        writeWav("constant.wav", constantSignal(c.left, c.right, 2.0, 44100, c.channels));
    DoAnalyses(file.c_str()); // a loud start may still read as one beat: only the levels matter here
    EXPECT_EQ(GetError(), nullptr);

    // No level can be -1, so an output left unwritten shows up even where 0 is expected.
    float average = -1.0f;
    float rms = -1.0f;
    int32_t peak = -1;
    ASSERT_EQ(GetNormaliseValues(&average, &rms, &peak), 1);
    EXPECT_FLOAT_EQ(average, c.average);
    EXPECT_FLOAT_EQ(rms, c.rms);
    EXPECT_EQ(peak, c.peak);
}

// The peak is the largest single sample of either channel, not of the mix: 1000/3000 mixes to 2000
// but peaks at 3000. For -3/4 the mix is 0.5, cut to 0, while the peak stays 4.
INSTANTIATE_TEST_SUITE_P(Signals, MuvoltaLevelsTest,
                         ::testing::Values(LevelCase{2, 1000, 1000, 1000.0f, 1000.0f, 1000},
                                           LevelCase{2, 1000, 3000, 2000.0f, 2000.0f, 3000},
                                           LevelCase{2, -1000, -1000, 1000.0f, 1000.0f, 0},
                                           LevelCase{2, -3, 4, 0.0f, 0.0f, 4},
                                           LevelCase{2, 32767, 32767, 32767.0f, 32767.0f, 32767},
                                           LevelCase{1, 500, 0, 500.0f, 500.0f, 500},
                                           LevelCase{1, -1200, 0, 1200.0f, 1200.0f, 0}));

TEST_F(MuvoltaLevelsTest, SquareWaveRmsAndAverage)
{
    Pcm pcm = constantSignal(0, 0, 1.0);
    for (size_t f = 0; f < pcm.frames(); ++f) {
        // Frames 0 to 99 are 4000, 100 to 199 are -3000, and so on.
        const int16_t v = (f / 100) % 2 ? int16_t(-3000) : int16_t(4000);
        pcm.samples[2 * f] = v;
        pcm.samples[2 * f + 1] = v;
    }
    const std::string file = writeWav("square.wav", pcm);
    DoAnalyses(file.c_str());
    float average = 0.0f;
    float rms = 0.0f;
    int32_t peak = 0;
    ASSERT_EQ(GetNormaliseValues(&average, &rms, &peak), 1);
    // 44100 frames: 220 full half-periods of 100 of each value plus 100 more at 4000.
    const double highs = 22100.0;
    const double lows = 22000.0;
    // Magnitudes are averaged, so the lows add 3000 rather than subtract it: about 3501.13, with
    // an RMS of about 3536.66.
    EXPECT_NEAR(average, (highs * 4000 + lows * 3000) / 44100.0, 0.01);
    EXPECT_NEAR(rms, std::sqrt((highs * 16e6 + lows * 9e6) / 44100.0), 0.01);
    EXPECT_EQ(peak, 4000);
}

TEST_F(MuvoltaLevelsTest, EmptyDataChunkGivesZerosNotADivisionByZero)
{
    const std::string file =
        writeFile("empty.wav", RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 16)).chunk("data", {}).build());
    // The 0 is no failure here: no record is left and the levels can still be read.
    EXPECT_EQ(DoAnalyses(file.c_str()), 0);
    EXPECT_EQ(GetError(), nullptr);
    float average = -1.0f;
    float rms = -1.0f;
    int32_t peak = -1;
    ASSERT_EQ(GetNormaliseValues(&average, &rms, &peak), 1);
    EXPECT_EQ(average, 0.0f);
    EXPECT_EQ(rms, 0.0f);
    EXPECT_EQ(peak, 0);
}

// Extended "fmt " chunks and odd-sized chunks with their pad byte are read past, not misread.
TEST_F(MuvoltaLevelsTest, ExtendedFormatAndPaddedChunksReadLikeThePlainFile)
{
    const Pcm pcm = clickTrack(120.0, 20.0);
    const std::string plain = writeWav("plain.wav", pcm);
    // The bodies before the samples are 5, 19 (16 fixed plus 3 extra) and 3 bytes long, so a
    // reader that skips a pad byte wrongly loses the next chunk.
    const std::string extended =
        writeFile("extended.wav", RiffBuilder()
                                      .chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
                                      .chunk("fmt ", fmtBody(2, 44100, 16, 1, {0, 0, 0xEE}))
                                      .chunk("fact", {1, 2, 3})
                                      .chunk("data", pcmBytes(pcm))
                                      .build());

    float levels[2][2];
    int32_t peaks[2];
    float bpms[2];
    const std::string files[2] = {plain, extended};
    for (int i = 0; i < 2; ++i) {
        // Tempo and levels are copied out before the next pass replaces them.
        ASSERT_EQ(DoAnalyses(files[i].c_str()), 1) << files[i];
        bpms[i] = bpmOf(80);
        ASSERT_EQ(GetNormaliseValues(&levels[i][0], &levels[i][1], &peaks[i]), 1);
    }
    EXPECT_EQ(GetError(), nullptr);
    EXPECT_NEAR(bpms[0], 120.0, 1.0);
    // Both files hold the same samples, so the results must match exactly, not just closely.
    EXPECT_EQ(bpms[1], bpms[0]);
    EXPECT_EQ(levels[1][0], levels[0][0]);
    EXPECT_EQ(levels[1][1], levels[0][1]);
    EXPECT_EQ(peaks[1], peaks[0]);
}

} // namespace
