/*
 * Checks how a stored tempo is folded into the range from a minimum to twice that minimum, and how
 * GetBpm hands the result out. The table drives foldBpm directly. The other tests write the
 * module's shared results by hand instead of analysing audio, then look at return value, outputs,
 * error list and stored flag. Because that state outlives a test, the fixture resets it each time,
 * and a test that needs a finished pass must call storePass before reading.
 */
#include "Analysis.h"
#include "muvolta.h"

#include <gtest/gtest.h>

#include <cstring>

using muvolta::analysisResults;
using muvolta::foldBpm;

namespace {

// failed is separate from the value because 0 is also the good result for a stored 0, where
// nothing was found.
struct FoldCase {
    float stored;
    int minBpm;
    float expected;
    bool failed;
};

class MuvoltaBpmFoldTableTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(MuvoltaBpmFoldTableTest, Folds)
{
    const FoldCase c = GetParam();
    const muvolta::FoldedBpm folded = foldBpm(c.stored, c.minBpm);
    EXPECT_FLOAT_EQ(folded.value, c.expected);
    EXPECT_EQ(folded.failed, c.failed);
}

// Doubling stops after five steps and still succeeds: 1.0 ends at 32 although the minimum is 60.
// Halving goes on while the value is above twice the minimum, and needing a tenth step is a
// failure: 61440 / 512 is exactly 120 and passes, while 61441 / 512 is still just above 120 and
// gives 0 with failed set.
INSTANTIATE_TEST_SUITE_P(Table, MuvoltaBpmFoldTableTest,
                         ::testing::Values(FoldCase{30.0f, 60, 60.0f, false},   // one doubling
                                           FoldCase{240.0f, 60, 120.0f, false}, // one halving
                                           FoldCase{120.0f, 60, 120.0f, false}, // 2*min stays
                                           FoldCase{60.0f, 60, 60.0f, false},   // min stays
                                           FoldCase{1.0f, 60, 32.0f,
                                                    false}, // five doublings, still below: a success
                                           FoldCase{0.5f, 60, 16.0f, false}, //
                                           FoldCase{0.0f, 60, 0.0f, false},  // nothing found stays nothing
                                           FoldCase{126.03f, 0, 126.03f, false},  // minimum 0: as stored
                                           FoldCase{3.5f, 0, 3.5f, false},        //
                                           FoldCase{61440.0f, 60, 120.0f, false}, // nine halvings
                                           FoldCase{61441.0f, 60, 0.0f, true},    // ten halvings
                                           FoldCase{1.0e9f, 60, 0.0f, true},      // far more
                                           FoldCase{63.02f, 100, 126.04f, false}, //
                                           FoldCase{174.0f, 80, 87.0f, false}));

// The module state stands in for a finished pass.
class MuvoltaGetBpmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fresh results count as no pass at all, which the tests that expect a failure rely on.
        analysisResults() = muvolta::AnalysisResults{};
        ClearError();
    }
    // The two texts are fixed and do not follow bpm, so tests may compare them with what is stored
    // but not with the tempo they passed in.
    void storePass(float bpm, bool problematic)
    {
        auto &r = analysisResults();
        r.typeOfAnalysis = 2;
        r.bpm = bpm;
        r.problematic = problematic;
        std::strcpy(r.valuesText, "$GROUNDLEVELRATIO=0.62$FIRSTPEAKBPM=126.03$SECONDPEAKBPM=63.02$");
        std::strcpy(r.report, "Top peak (most probable beat) at 126.03 bpm\n");
    }
};

TEST_F(MuvoltaGetBpmTest, BeforeAnyPassFailsAndLeavesTheCallersValues)
{
    // The outputs start with values the call would not produce, so an output written on the
    // failure path shows up.
    float bpm = 7.0f;
    int32_t problematic = 7;
    char values[8] = "keep";
    char report[8] = "keep";
    EXPECT_EQ(GetBpm(60, &bpm, &problematic, values, sizeof values, report, sizeof report), 0.0f);
    EXPECT_EQ(bpm, 7.0f);
    EXPECT_EQ(problematic, 7);
    EXPECT_STREQ(values, "keep");
    EXPECT_STREQ(report, "keep");
    const ErrorRecord *r = GetError();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->expression, "c_typeOfAnalysis>0");
    EXPECT_STREQ(r->text, "Attempted to extract bpm without analysing the file first");
    EXPECT_EQ(r->next, nullptr);
}

TEST_F(MuvoltaGetBpmTest, NormaliseValuesBeforeAnyPassFailUntouched)
{
    // The same precondition as for GetBpm, but with its own error text and an integer 0 as the
    // result.
    float average = 3.0f;
    float rms = 4.0f;
    int32_t peak = 5;
    EXPECT_EQ(GetNormaliseValues(&average, &rms, &peak), 0);
    EXPECT_EQ(average, 3.0f);
    EXPECT_EQ(rms, 4.0f);
    EXPECT_EQ(peak, 5);
    ASSERT_NE(GetError(), nullptr);
    EXPECT_STREQ(GetError()->text, "Attempted to extract normalise values without analysing the file first");
}

TEST_F(MuvoltaGetBpmTest, ResultAndTextsGoToTheCaller)
{
    storePass(126.03f, false);
    float bpm = 0.0f;
    int32_t problematic = -1;
    char values[200];
    char report[1000];
    EXPECT_FLOAT_EQ(GetBpm(100, &bpm, &problematic, values, sizeof values, report, sizeof report), 126.03f);
    EXPECT_FLOAT_EQ(bpm, 126.03f);
    EXPECT_EQ(problematic, 0);
    EXPECT_STREQ(values, analysisResults().valuesText);
    EXPECT_STREQ(report, analysisResults().report);
    // Any number of read-outs of one pass, each with its own range.
    EXPECT_FLOAT_EQ(GetBpm(40, &bpm, &problematic, nullptr, 0, nullptr, 0), 63.015f);
}

TEST_F(MuvoltaGetBpmTest, FailedFoldGivesZeroSetsTheFlagButFillsNothing)
{
    // 61441 with minimum 60 would need a tenth halving, so the fold fails.
    storePass(61441.0f, false);
    float bpm = -1.0f;
    int32_t problematic = -1;
    char values[16] = "keep";
    EXPECT_EQ(GetBpm(60, &bpm, &problematic, values, sizeof values, nullptr, 0), 0.0f);
    // The tempo is the one output written on this path. The caller's flag and text keep their old
    // contents, and no error record is added.
    EXPECT_EQ(bpm, 0.0f);
    EXPECT_EQ(problematic, -1);
    EXPECT_STREQ(values, "keep");
    EXPECT_TRUE(analysisResults().problematic);
    EXPECT_EQ(GetError(), nullptr);

    // The flag stays with the pass and shows on the next successful read-out.
    EXPECT_FLOAT_EQ(GetBpm(0, &bpm, &problematic, nullptr, 0, nullptr, 0), 61441.0f);
    EXPECT_EQ(problematic, 1);
}

TEST_F(MuvoltaGetBpmTest, NullOutputsAreSkipped)
{
    storePass(120.0f, true);
    // The sizes are deliberately not 0: the null pointer alone must be enough to skip a text. The
    // tempo still comes back as the return value, and 120 stays because it is exactly twice the
    // minimum.
    EXPECT_FLOAT_EQ(GetBpm(60, nullptr, nullptr, nullptr, 200, nullptr, 1000), 120.0f);
}

} // namespace
