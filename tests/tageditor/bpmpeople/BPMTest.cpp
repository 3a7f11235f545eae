// BPM counting: the analysis through stand-ins of the analysis library, the
// tapping counter on an injected clock, and the counter dialog on its widgets.
#include "tageditor/StandInAnalysis.h"

#include "tageditor/core/BPMTapCounter.h"
#include "tageditor/core/GetBPM.h"
#include "tageditor/gui/BPMCounterToolBaseForm.h"

#include "foundation/core/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using standin::TCalls;

TCalls readCalls(const char *folder)
{
    return standin::readCalls(QLatin1String(folder));
}

// Message handler and library folders are set for the whole process, so both are put back after
// each test.
class GetBPMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects messages instead of showing them, so that a test can expect silence from the
        // analysis.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        MessageService::setHandler({});
        TGetBPM::SetLibraryFolders({});
    }
    QStringList Messages;
};

TEST_F(GetBPMTest, TheWholeFileIsAnalysedUnderItsUtf8Name)
{
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_FULL_DIR)});
    // The counts are compared with this earlier reading rather than with fixed numbers, so calls
    // made by other tests do not matter.
    const TCalls before = readCalls(ZV_STANDIN_FULL_DIR);
    const QString name = QStringLiteral("/music/\u00dcn\u00ef.mp3");
    TBPMStruct result;
    TGetBPM::AnalyseFile(name, 80, result);

    EXPECT_FLOAT_EQ(result.BPM, 128.5f);
    EXPECT_EQ(result.ReportText, QStringLiteral("128.5 beats per minute"));
    EXPECT_EQ(result.ValuesText, QStringLiteral("BPM=128.5$"));
    EXPECT_TRUE(result.ErrorText.isEmpty());
    const TCalls calls = readCalls(ZV_STANDIN_FULL_DIR);
    // The library gets the name as UTF-8 whatever the locale: U+00DC becomes C3 9C and U+00EF
    // becomes C3 AF.
    EXPECT_EQ(calls.FileName, QByteArray("/music/\xC3\x9Cn\xC3\xAF.mp3"));
    EXPECT_EQ(calls.MinBPM, 80);
    EXPECT_EQ(calls.WholeAnalyses, before.WholeAnalyses + 1);
    // A whole-file analysis frees the error list exactly once; the range analysis in the next test
    // does not free it.
    EXPECT_EQ(calls.Frees, before.Frees + 1);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(GetBPMTest, ARangeIsAnalysedBetweenItsSecondsWithoutFreeingTheErrorList)
{
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_FULL_DIR)});
    const TCalls before = readCalls(ZV_STANDIN_FULL_DIR);
    TBPMStruct result;
    // The lowest BPM comes before the start and end seconds. The three numbers differ, so a
    // swapped pair would show in the recorded call.
    TGetBPM::AnalyseRange(QStringLiteral("/music/mix.mp3"), 50, 195, 422, result);

    EXPECT_FLOAT_EQ(result.BPM, 128.5f);
    const TCalls calls = readCalls(ZV_STANDIN_FULL_DIR);
    EXPECT_EQ(calls.FileName, QByteArray("/music/mix.mp3"));
    EXPECT_EQ(calls.Start, 195);
    EXPECT_EQ(calls.End, 422);
    EXPECT_EQ(calls.MinBPM, 50);
    EXPECT_EQ(calls.RangeAnalyses, before.RangeAnalyses + 1);
    EXPECT_EQ(calls.WholeAnalyses, before.WholeAnalyses);
    EXPECT_EQ(calls.Frees, before.Frees);
}

TEST_F(GetBPMTest, WithoutTheLibraryOrItsGetBpmTheBPMIsZeroAndNothingIsSaid)
{
    QTemporaryDir empty;
    // The first folder has no library at all, the second one a library that lacks GetBpm. Both
    // must end the same way for the caller.
    const QStringList folders[] = {{empty.path()}, {QStringLiteral(ZV_STANDIN_NOGETBPM_DIR)}};
    for (const QStringList &folder : folders) {
        TGetBPM::SetLibraryFolders(folder);
        TBPMStruct whole;
        // Starts from a value that is not zero, so that the zero below must have been written by
        // the call and is not left over.
        whole.BPM = 99;
        TGetBPM::AnalyseFile(QStringLiteral("/music/song.mp3"), 120, whole);
        TBPMStruct range;
        range.BPM = 99;
        TGetBPM::AnalyseRange(QStringLiteral("/music/song.mp3"), 120, 0, 60, range);
        EXPECT_EQ(whole.BPM, 0.0f) << folder.join(',').toStdString();
        EXPECT_EQ(range.BPM, 0.0f) << folder.join(',').toStdString();
        EXPECT_TRUE(whole.ReportText.isEmpty());
    }
    // The library without GetBpm was reached all the same.
    EXPECT_EQ(readCalls(ZV_STANDIN_NOGETBPM_DIR).FileName, QByteArray("/music/song.mp3"));
    EXPECT_TRUE(Messages.isEmpty());
}

// ---- tapping

QString bpm(const char *text)
{
    // The counter writes its numbers with the decimal separator of the locale, so the expected
    // "120.00" becomes "120,00" where a comma is used.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// An empty bpm stands for no result yet; taps counts the beats accepted, which can be fewer than
// the beats given.
struct TapCase {
    const char *name;
    std::vector<qint64> beats; // clock readings in ms
    const char *bpm;
    int taps;
};

// The BPM is the number of intervals times 60000, divided by the milliseconds from first to last
// beat. Beats at 0, 400 and 1300 give 2 * 60000 / 1300 = 92.31, so the average covers the whole
// run and not the last interval alone. A second beat at the same reading would divide by zero and
// is not counted.
TEST(BPMTapCounter, BPMFromTheBeatsAndTheTimeSinceTheFirst)
{
    const TapCase cases[] = {
        {"two beats 500 ms apart", {0, 500}, "120.00", 2},
        {"a third 500 ms later", {0, 500, 1000}, "120.00", 3},
        {"a run across midnight counts forward", {86399800, 86400300}, "120.00", 2},
        {"a beat with no time elapsed is ignored", {1000, 1000}, "", 1},
        {"uneven beats", {0, 400, 1300}, "92.31", 3},
    };
    for (const TapCase &c : cases) {
        qint64 now = 0;
        // The counter reads the clock through a reference to now, so now has to be set before each
        // beat and must outlive the counter.
        TBPMTapCounter counter([&now] { return now; });
        for (qint64 beat : c.beats) {
            now = beat;
            counter.Beat();
        }
        EXPECT_EQ(counter.BPMText(), bpm(c.bpm)) << c.name;
        EXPECT_EQ(counter.Taps(), c.taps) << c.name;
    }
}

TEST(BPMTapCounter, ElapsedTimeStopAndClear)
{
    qint64 now = 5000;
    TBPMTapCounter counter([&now] { return now; });
    EXPECT_EQ(counter.ElapsedText(), QStringLiteral("00:00"));
    counter.Beat();
    // 65500 ms are 65 whole seconds, shown as 01:05: the half second is cut off, not rounded up.
    now += 65500;
    EXPECT_EQ(counter.ElapsedText(), QStringLiteral("01:05"));
    counter.Beat();
    counter.Stop();
    EXPECT_FALSE(counter.Running());
    // A beat after Stop starts a new run from its own time.
    now += 1000;
    counter.Beat();
    EXPECT_EQ(counter.Taps(), 1);
    // One interval of 250 ms in the new run gives 60000 / 250 = 240. Had the run before Stop still
    // counted, the result would be far lower.
    now += 250;
    counter.Beat();
    EXPECT_EQ(counter.BPMText(), bpm("240.00"));
    counter.Clear();
    EXPECT_EQ(counter.Taps(), 0);
    EXPECT_TRUE(counter.BPMText().isEmpty());
}

// Shorter numbers are filled with leading zeros to three digits, so "5.50" becomes "005.50". An
// empty text stays empty and does not turn into zeros.
TEST(BPMTapCounter, ResultTextHasThreeDigitsBeforeTheSeparator)
{
    const std::pair<const char *, const char *> cases[] = {
        {"98.45", "098.45"}, {"5.50", "005.50"}, {"120.00", "120.00"}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TBPMTapCounter::ResultText(bpm(in)), bpm(out)) << in;
}

// ---- the dialog

TEST(BPMCounterDialog, BeatsThroughTheButtonsShowTheBPMAndTheCount)
{
    qint64 now = 0;
    TBPMCounterToolBaseForm form(nullptr, [&now] { return now; });
    form.show();
    EXPECT_FALSE(form.StopButton->isEnabled());
    EXPECT_TRUE(form.ClearButton->isEnabled());
    // Focus can be demanded just of an active window, and some test platforms never activate one.
    EXPECT_TRUE(form.BeatButton->hasFocus() || !form.isActiveWindow());

    QTest::mouseClick(form.BeatButton, Qt::LeftButton);
    // Stop and Clear take turns: during a run Stop is enabled and Clear is not, and after Stop it
    // is Clear that can be used.
    EXPECT_TRUE(form.StopButton->isEnabled());
    EXPECT_FALSE(form.ClearButton->isEnabled());
    EXPECT_TRUE(form.Timer->isActive());
    now = 500;
    QTest::mouseClick(form.BeatButton, Qt::LeftButton);
    EXPECT_EQ(form.bpmEdit->text(), bpm("120.00"));
    // Two intervals in 1000 ms are again 120, while the label counts the three beats themselves.
    now = 1000;
    QTest::mouseClick(form.BeatButton, Qt::LeftButton);
    EXPECT_EQ(form.bpmEdit->text(), bpm("120.00"));
    EXPECT_EQ(form.beatsLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(form.ResultText(), bpm("120.00"));

    QTest::mouseClick(form.StopButton, Qt::LeftButton);
    EXPECT_FALSE(form.Timer->isActive());
    EXPECT_TRUE(form.ClearButton->isEnabled());
    QTest::mouseClick(form.ClearButton, Qt::LeftButton);
    EXPECT_TRUE(form.bpmEdit->text().isEmpty());
    EXPECT_EQ(form.timeLabel->text(), QStringLiteral("00:00"));
    EXPECT_EQ(form.beatsLabel->text(), QStringLiteral("0"));
}

TEST(BPMCounterDialog, OKWithoutABeatGivesAnEmptyText)
{
    // Execute blocks in the dialog's own event loop, so the click is queued beforehand and runs
    // once that loop has started.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TBPMCounterToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    // Filled beforehand, so that the empty text at the end shows that OK replaced it.
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(TBPMCounterToolBaseForm::Execute(text), QDialog::Accepted);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
