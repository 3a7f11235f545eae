/*
 * Checks tempo detection end to end on generated audio. A test builds a signal of known tempo,
 * writes or encodes it to a file, runs DoAnalyses or DoSubtrackAnalyses, and then reads the
 * outcome with GetBpm or bpmOf. The library keeps the outcome between these calls, so a query
 * describes the pass that ran before it and the order of calls matters. Since a detected peak may
 * sit an octave away from the beat, tests fold the value by asking for 80 or divide the octave out
 * themselves.
 */
#include "MuvoltaAnalysisTest.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

class MuvoltaBpmAnalysisTest : public MuvoltaFileTest {};

// A click track is as periodic at two beats as at one, so the top peak may be either; a caller's
// range of [80, 160] (GetBpm(80)) settles it, and the unfolded value is the beat or its half.
TEST_F(MuvoltaBpmAnalysisTest, SixtySecondClickTrackAt120GivesBpmAndValuesText)
{
    const std::string file = writeWav("click120.wav", clickTrack(120.0, 60.0));
    ASSERT_EQ(DoAnalyses(file.c_str()), 1);
    EXPECT_EQ(GetError(), nullptr);

    float bpm = 0.0f;
    int32_t problematic = -1;
    char values[200];
    char report[1000];
    const float result = GetBpm(80, &bpm, &problematic, values, sizeof values, report, sizeof report);
    EXPECT_GE(result, 119.0f);
    EXPECT_LE(result, 121.0f);
    EXPECT_EQ(bpm, result);
    // A minimum of 0 turns folding off. This call overwrites bpm, so the folded value lives on in
    // result; the null buffers leave values and report as the first call filled them.
    const float unfolded = GetBpm(0, &bpm, &problematic, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(unfolded == result || unfolded * 2.0f == result) << unfolded;

    // The groups capture the ground level ratio, the first peak and the second peak. The escaped
    // dollars are literal and the bare one at the end is an anchor, so trailing text fails the
    // match.
    const QRegularExpression form(QStringLiteral(
        R"(^\$GROUNDLEVELRATIO=(\d+\.\d\d)\$FIRSTPEAKBPM=(\d+\.\d\d)\$SECONDPEAKBPM=(\d+\.\d\d)\$$)"));
    const auto match = form.match(QString::fromLatin1(values));
    ASSERT_TRUE(match.hasMatch()) << values;
    // values came from the call with 80, yet its first peak equals the unfolded figure: folding
    // changes the returned number, not the text.
    EXPECT_EQ(match.captured(2), QString::number(unfolded, 'f', 2));

    const std::string text = report;
    EXPECT_EQ(text.rfind("Top peak (most probable beat) at " + match.captured(2).toStdString() + " bpm\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("Second peak at " + match.captured(3).toStdString() + " bpm ("), std::string::npos);
    EXPECT_NE(text.find("Comments: If the ground level is above 90% of the top peak"), std::string::npos);
    EXPECT_EQ(text.find("PROBLEMATIC. Use result with great care\n") != std::string::npos, problematic == 1);
    EXPECT_TRUE(text.ends_with("Finished calculating Bpm!\n"));
}

// At 120 the peaks of one and two beats are equally high: uncertain. At 90 the two-beat lag lies
// beyond the window and the one-beat peak stands alone: a clean pass clears the flag again.
TEST_F(MuvoltaBpmAnalysisTest, ProblematicFlagBelongsToThePass)
{
    int32_t problematic = -1;
    float bpm = 0.0f;
    const std::string ambiguous = writeWav("click120.wav", clickTrack(120.0, 20.0));
    ASSERT_EQ(DoAnalyses(ambiguous.c_str()), 1);
    GetBpm(80, &bpm, &problematic, nullptr, 0, nullptr, 0);
    EXPECT_EQ(problematic, 1);

    // Both passes run in one test because the flag must go from 1 to 0 with no reset in between.
    // Two beats last 1.0 s at 120 BPM but 1.33 s at 90.
    const std::string clean = writeWav("click90.wav", clickTrack(90.0, 20.0));
    ASSERT_EQ(DoAnalyses(clean.c_str()), 1);
    EXPECT_NEAR(GetBpm(0, &bpm, &problematic, nullptr, 0, nullptr, 0), 90.0, 1.0);
    EXPECT_EQ(problematic, 0);
}

struct FoldCase {
    double truth;
    double expectedAfterFold; // folded into [80, 160]
};

class MuvoltaBpmFoldedTempoTest : public MuvoltaFileTest, public ::testing::WithParamInterface<FoldCase> {};

// Whether the top peak lands on the beat or on every second beat, GetBpm(80) folds it into
// [80, 160]: 174 becomes 87, the others stay.
TEST_P(MuvoltaBpmFoldedTempoTest, ClickTrackFoldsToTruth)
{
    const FoldCase c = GetParam();
    const std::string file = writeWav("click.wav", clickTrack(c.truth, 30.0));
    ASSERT_EQ(DoAnalyses(file.c_str()), 1);
    EXPECT_NEAR(bpmOf(80), c.expectedAfterFold, 1.0);
}

// The range leaves one answer per tempo: 85.5 stays since 171 is over 160, 128 stays since 64 is
// under 80, and 174 is halved. The values avoid 80 and 160 themselves, where both ends of the
// octave would qualify.
INSTANTIATE_TEST_SUITE_P(Tempos, MuvoltaBpmFoldedTempoTest,
                         ::testing::Values(FoldCase{85.5, 85.5}, FoldCase{100.0, 100.0},
                                           FoldCase{128.0, 128.0}, FoldCase{174.0, 87.0}));

struct DrumCase {
    double bpm;
    double swing;
    double noiseDb;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrumCase.
void PrintTo(const DrumCase &c, std::ostream *out)
{
    *out << c.bpm << " BPM, swing " << c.swing << ", noise " << c.noiseDb << " dB";
}

// GoogleTest wants unique names made of letters, digits and underscores: 75 BPM with swing 1/3 and
// noise at -12 dB becomes 75bpm_swing_noise. The cast drops fractions, so 93.0 and 93.5 with equal
// settings would collide, as would two different nonzero swings.
std::string drumCaseName(const ::testing::TestParamInfo<DrumCase> &info)
{
    std::string name = std::to_string(static_cast<int>(info.param.bpm)) + "bpm";
    if (info.param.swing > 0.0)
        name += "_swing";
    if (info.param.noiseDb < 0.0)
        name += "_noise";
    return name;
}

class MuvoltaDrumPatternTest : public MuvoltaFileTest, public ::testing::WithParamInterface<DrumCase> {};

// Kick, snare, hats and bass: the two-beat period is as strong as the beat. Below about 99 BPM
// that period lies just past the longest lag examined, and the curve still climbing towards it
// must not be taken for a peak.
TEST_P(MuvoltaDrumPatternTest, FoldsToItsTempoOrAnOctave)
{
    const DrumCase c = GetParam();
    DrumPattern pattern;
    pattern.bpm = c.bpm;
    pattern.swing = c.swing;
    pattern.noiseDb = c.noiseDb;
    pattern.seed = static_cast<uint32_t>(c.bpm * 10.0);
    const std::string file = writeWav("drums.wav", drumPattern(pattern));
    ASSERT_EQ(DoAnalyses(file.c_str()), 1);
    EXPECT_EQ(GetError(), nullptr);
    const double folded = bpmOf(80);
    // Finds the whole number of octaves between result and truth, then divides it out: 172 read as
    // 86 gives log2(0.5) = -1, and 86 / 0.5 = 172. A reading at 1.5 times the tempo rounds to one
    // octave, leaves 0.75 of the tempo and fails. A result of 0 ends as 0 / 0, a NaN, which fails
    // too.
    const double octaves = std::round(std::log2(folded / c.bpm));
    EXPECT_NEAR(folded / std::exp2(octaves), c.bpm, c.bpm * 0.015) << "folded " << folded;
}

// Six tempos, two swings and two noise levels make 24 cases. 75, 93 and 96 lie below the limit of
// about 99 BPM, the other three above it.
std::vector<DrumCase> drumCases()
{
    std::vector<DrumCase> cases;
    for (const double bpm : {75.0, 93.0, 96.0, 120.0, 140.0, 172.0})
        for (const double swing : {0.0, 1.0 / 3.0})
            for (const double noiseDb : {0.0, -12.0})
                cases.push_back({bpm, swing, noiseDb});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tempos, MuvoltaDrumPatternTest, ::testing::ValuesIn(drumCases()), drumCaseName);

TEST_F(MuvoltaBpmAnalysisTest, OtherSampleRatesAndMono)
{
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{22050, 2}, Case{48000, 2}, Case{44100, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        const std::string file = writeWav("click.wav", clickTrack(120.0, 30.0, c.rate, c.channels));
        ASSERT_EQ(DoAnalyses(file.c_str()), 1);
        EXPECT_NEAR(bpmOf(80), 120.0, 1.0);
    }
}

TEST_F(MuvoltaBpmAnalysisTest, SubtrackAnalysesOnlyItsRange)
{
    const std::string file = writeWav("two.wav", twoTempoTrack(100.0, 140.0, 20.0));
    // The two tempos meet at second 20. A pass that ignored its range would see the same audio
    // both times and could not give 100 and then 140.
    ASSERT_EQ(DoSubtrackAnalyses(file.c_str(), 0, 20), 1);
    EXPECT_NEAR(bpmOf(80), 100.0, 1.0);
    ASSERT_EQ(DoSubtrackAnalyses(file.c_str(), 20, 40), 1);
    EXPECT_NEAR(bpmOf(80), 140.0, 1.0);
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(MuvoltaBpmAnalysisTest, SubtrackWithoutUsableEndAnalysesWholeFile)
{
    const std::string file = writeWav("one.wav", clickTrack(120.0, 20.0));
    // None of these pairs has an end beyond its start. That is no error, and even a negative end
    // is accepted, whereas a negative start is refused with an error record.
    for (const auto &[start, end] : {std::pair{0, 0}, std::pair{10, 5}, std::pair{5, 5}, std::pair{3, -1}}) {
        SCOPED_TRACE(testing::Message() << start << ".." << end);
        ASSERT_EQ(DoSubtrackAnalyses(file.c_str(), start, end), 1);
        EXPECT_NEAR(bpmOf(80), 120.0, 1.0);
    }
}

TEST_F(MuvoltaBpmAnalysisTest, SilentFileGivesZeroWithoutErrorAndZeroSignature)
{
    const std::string file = writeWav("silence.wav", silence(10.0));
    // A return of 0 covers silence as well as failure; the null GetError tells a caller that
    // nothing went wrong and there was simply no tempo to find.
    EXPECT_EQ(DoAnalyses(file.c_str()), 0);
    EXPECT_EQ(GetError(), nullptr);

    float bpm = -1.0f;
    int32_t problematic = 7;
    char values[16] = "untouched";
    EXPECT_EQ(GetBpm(60, &bpm, &problematic, values, sizeof values, nullptr, 0), 0.0f);
    EXPECT_EQ(bpm, 0.0f);
    EXPECT_EQ(problematic, 7); // not a result: the caller's values stay
    EXPECT_STREQ(values, "untouched");

    unsigned char block[MUVOLTA_SIGNATURE_SIZE];
    // The fill proves that the zeros found below were written by GetSongSignature and were not
    // there by chance.
    std::memset(block, 0xAB, sizeof block);
    GetSongSignature(block);
    EXPECT_EQ(std::memcmp(block, "AM01\0\0\0\0", 8), 0);
    for (size_t i = 8; i < sizeof block; ++i)
        ASSERT_EQ(block[i], 0) << "byte " << i;
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(MuvoltaBpmAnalysisTest, FailedPassLeavesBpmZero)
{
    const std::string good = writeWav("good.wav", clickTrack(120.0, 20.0));
    // The good pass puts a nonzero tempo in place first, so the zero at the end shows that the old
    // result was dropped.
    ASSERT_EQ(DoAnalyses(good.c_str()), 1);
    ASSERT_GT(bpmOf(), 0.0f);
    const std::string missing = path("missing.wav");
    EXPECT_EQ(DoAnalyses(missing.c_str()), 0);
    EXPECT_EQ(bpmOf(), 0.0f);
}

TEST_F(MuvoltaBpmAnalysisTest, TextBuffersAreBoundedByTheCallersLength)
{
    const std::string file = writeWav("click.wav", clickTrack(120.0, 20.0));
    ASSERT_EQ(DoAnalyses(file.c_str()), 1);

    char one[4] = {'x', 'x', 'x', 'x'};
    GetBpm(0, nullptr, nullptr, one, 1, nullptr, 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'x');

    char shortValues[11];
    std::memset(shortValues, 'x', sizeof shortValues);
    char guard[8] = "guard";
    // Length 10 in an 11-byte array: nine characters and the terminator fill indexes 0 to 9, and
    // index 10 would reveal an overrun. A negative length counts as no room, so guard stays as it
    // was.
    GetBpm(0, nullptr, nullptr, shortValues, 10, guard, -5);
    EXPECT_STREQ(shortValues, "$GROUNDLE");
    EXPECT_EQ(shortValues[10], 'x');
    EXPECT_STREQ(guard, "guard");

    char report[40];
    // The first line of the report is already longer than 40 characters, so the text is cut to 39
    // plus the terminator.
    GetBpm(0, nullptr, nullptr, nullptr, 0, report, sizeof report);
    EXPECT_EQ(std::strlen(report), sizeof report - 1);
}

TEST_F(MuvoltaBpmAnalysisTest, EncodedClickTracksAnalyseLikeTheWav)
{
    struct Case {
        const char *encoder;
        const char *name;
    };
    const Pcm pcm = clickTrack(120.0, 30.0);
    // Counts the encoders found. With none present the loop would pass without checking a thing,
    // so the test then reports a skip.
    int ran = 0;
    // Only a lower-case ".wma" is refused by name; the decoder reads WMA otherwise.
    for (const Case c :
         {Case{"libmp3lame", "click.mp3"}, Case{"libvorbis", "click.ogg"}, Case{"wmav2", "click.WMA"}}) {
        SCOPED_TRACE(c.encoder);
        if (!encoderAvailable(c.encoder))
            continue;
        ++ran;
        const std::string file = path(c.name);
        ASSERT_EQ(encodeFile(pcm, file, c.encoder), "");
        ASSERT_EQ(DoAnalyses(file.c_str()), 1);
        EXPECT_NEAR(bpmOf(80), 120.0, 1.0);
        EXPECT_EQ(GetError(), nullptr);
    }
    if (ran == 0)
        GTEST_SKIP() << "no MP3 or Vorbis encoder in this libavcodec";
}

TEST_F(MuvoltaBpmAnalysisTest, EncodedSubtrackSeeksByTime)
{
    if (!encoderAvailable("libmp3lame"))
        GTEST_SKIP() << "no MP3 encoder in this libavcodec";
    const std::string file = path("two.mp3");
    ASSERT_EQ(encodeFile(twoTempoTrack(100.0, 140.0, 20.0), file, "libmp3lame"), "");
    // Both ranges stay one second clear of the tempo change at 20, so a seek that lands slightly
    // off does not mix the tempos. The later part runs first, which makes the second pass start
    // from an earlier position.
    ASSERT_EQ(DoSubtrackAnalyses(file.c_str(), 21, 39), 1);
    EXPECT_NEAR(bpmOf(80), 140.0, 1.0);
    ASSERT_EQ(DoSubtrackAnalyses(file.c_str(), 1, 19), 1);
    EXPECT_NEAR(bpmOf(80), 100.0, 1.0);
}

} // namespace
