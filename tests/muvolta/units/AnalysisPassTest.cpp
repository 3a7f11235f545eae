#include "Analysis.h"
#include "AudioFixtures.h"
#include "muvolta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace muvolta;

namespace {

class MuvoltaAnalysisPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        analysisResults() = AnalysisResults{};
        ClearError();
        m_file = m_dir.filePath("click.wav").toStdString();
        ASSERT_TRUE(mvtest::writeBytes(m_file, mvtest::wavBytes(mvtest::clickTrack(120.0, 8.0))));
    }
    QTemporaryDir m_dir;
    std::string m_file;
};

// 1 after a range, 2 after a whole file; a pass that fails before the file is open keeps the last.
TEST_F(MuvoltaAnalysisPassTest, KindOfAnalysisFollowsTheRange)
{
    struct Step {
        int start;
        int end;
        int expected;
    };
    for (const Step s : {Step{2, 6, 1}, Step{0, 0, 2}, Step{0, 8, 1}, Step{6, 2, 2}, Step{3, 3, 2}}) {
        SCOPED_TRACE(testing::Message() << s.start << ".." << s.end);
        runAnalysisPass(m_file.c_str(), s.start, s.end);
        EXPECT_EQ(analysisResults().typeOfAnalysis, s.expected);
    }
    runAnalysisPass(m_file.c_str(), 1, 5);
    const std::string missing = m_dir.filePath("missing.wav").toStdString();
    EXPECT_EQ(runAnalysisPass(missing.c_str(), 0, 0), 0);
    EXPECT_EQ(analysisResults().typeOfAnalysis, 1);
    EXPECT_EQ(analysisResults().bpm, 0.0f);
}

// Level sums of a range count only the frames of the range.
TEST_F(MuvoltaAnalysisPassTest, RangeCountsItsOwnFrames)
{
    runAnalysisPass(m_file.c_str(), 2, 5);
    EXPECT_EQ(analysisResults().framesCounted, 3 * 44100);
    runAnalysisPass(m_file.c_str(), 0, 0);
    EXPECT_EQ(analysisResults().framesCounted, 8 * 44100);
}

} // namespace
