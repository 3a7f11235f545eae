/*
 * Drives the MPEG analyzer dialog through its actions and checks the outcome in the row model, the
 * widgets and the bytes on disk. A typical test writes small MP3 files, adds them to the form,
 * runs AnalyzeAll and then triggers a repair, a save, a delete or a sort. Messages pile up in one
 * list, so a test that looks at a second step clears the list first. Questions are answered from a
 * flag that the test can flip between two triggers. Quality 1 is the best rating and higher
 * numbers are worse, while 0 marks a row that was never rated.
 */
#include "MPEGAnalyzerFixtures.h"
#include "tests/tools/TagToolsTestSupport.h"

#include "tools/gui/MPEGAnalyzeForm.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QTest>
#include <QTreeView>

using namespace mpeganalyzerfixture;

namespace {

class MPEGAnalyzerDialogTest : public tagtools::Fixture {
protected:
    void SetUp() override
    {
        // TearDown does not reset this cache, so what an earlier test left in it has to go before
        // the account is validated.
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        ASSERT_NE(TZvGlobal::Create(), nullptr);
        engine = TTranslationEngine::Create();
        engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(engine->IsLoaded()) << "build zv_resources first";
        // The answer is read when the question is asked, not now. The handler points into this
        // fixture, so TearDown has to remove it.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            questions << text;
            return answer;
        });
        // Built last, when the global object and the English texts are in place; TearDown takes
        // them down in the opposite order.
        form = std::make_unique<TMPEGAnalyzeForm>();
    }
    void TearDown() override
    {
        form.reset();
        MessageService::setQuestionHandler({});
        engine.reset();
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
    }

    // Finds a file's row by its full path, so a test need not rely on the order of the list. Gives
    // -1 when the path is not listed.
    int rowOf(const QString &path) const
    {
        for (int row = 0; row < form->Model()->rowCount(); ++row)
            if (form->Model()->Row(row).FileName == path)
                return row;
        return -1;
    }
    QString cell(int row, int column) const { return form->Model()->index(row, column).data().toString(); }

    std::shared_ptr<TTranslationEngine> engine;
    std::unique_ptr<TMPEGAnalyzeForm> form;
    QStringList questions;
    bool answer = true;
};

TEST_F(MPEGAnalyzerDialogTest, OnlyMP3AndMP2NamesBecomeRows)
{
    // Case does not matter and only the last extension counts, so "e.mp3.txt" is refused; so is
    // "mp3", which has no dot. The test creates none of these files, so the decision rests on the
    // name. Three of the seven are taken.
    const struct {
        const char *name;
        bool taken;
    } cases[] = {{"a.mp3", true},      {"b.MP2", true},  {"c.Mp3", true}, {"d.ogg", false},
                 {"e.mp3.txt", false}, {"f.wma", false}, {"mp3", false}};
    int rows = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(form->AddFile(QStringLiteral("/music/") + QLatin1String(c.name), 1), c.taken) << c.name;
        rows += c.taken ? 1 : 0;
    }
    EXPECT_EQ(form->Model()->rowCount(), rows);
}

TEST_F(MPEGAnalyzerDialogTest, RepairsOfferedByWhatTheFileNeeds)
{
    // Ten stray bytes sit between the tag and a VBR stream that lacks its header, so this file has
    // two faults at once.
    const QString both =
        write(QStringLiteral("both.mp3"), ID3v2Tag(256) + QByteArray(10, 0x42) + vbrWithoutHeader());
    const QString leading = write(QStringLiteral("leading.mp3"), withLeadingBytes());
    const QString clean = write(QStringLiteral("clean.mp3"), Frames(Header(), 100));
    for (const QString &file : {both, leading, clean})
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    EXPECT_EQ(progress.Kinds, QList<int>({20}));
    EXPECT_EQ(progress.Total, 3);
    EXPECT_EQ(form->FocusedRow(), 0);

    const struct {
        QString file;
        bool correct;
        bool deleteLeading;
        // For the file with both faults only the header correction is enabled, although its
        // leading bytes are still reported as "yes". Deleting them is offered only where they are
        // the sole fault.
        QString leadingCell;
    } cases[] = {{both, true, false, "yes"}, {leading, false, true, "yes"}, {clean, false, false, "no"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int row = rowOf(c.file);
        form->FocusRow(row);
        EXPECT_EQ(form->actCorrectVBRHeader->isEnabled(), c.correct);
        EXPECT_EQ(form->actDeleteLeadingBytes->isEnabled(), c.deleteLeading);
        EXPECT_EQ(cell(row, TMPEGAnalyzerRowModel::ColLeadingBytes), c.leadingCell);
        // The form is never shown in this test, so isVisible would be false throughout;
        // isVisibleTo tells whether the panel would appear along with the form.
        EXPECT_EQ(form->HintPanel->isVisibleTo(form.get()), c.correct || c.deleteLeading);
        EXPECT_TRUE(form->actSaveReport->isEnabled());
        // Focusing a row also makes its file the one to play when nothing else is chosen.
        EXPECT_EQ(ZvGlobal()->FallbackPlayFile(), c.file);
    }
}

TEST_F(MPEGAnalyzerDialogTest, OneSyncErrorAloneIsMediumInItsColour)
{
    const QString file = write(QStringLiteral("one.mp3"), withSyncErrors(1));
    ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    const TMPEGAnalyzerRow &row = form->Model()->Row(0);
    EXPECT_EQ(row.SyncErrors, 1);
    // A single sync error already costs the top rating: quality 2 is shown as "Medium", with light
    // yellow in column 1.
    EXPECT_EQ(row.Quality, 2);
    EXPECT_EQ(form->Model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0x99));
    EXPECT_EQ(cell(0, TMPEGAnalyzerRowModel::ColSyncErrors), QStringLiteral("1"));
    EXPECT_EQ(form->QualityLabel->text(), QStringLiteral("Medium"));

    // The focused file's report and chart: one bar per bit rate.
    EXPECT_TRUE(form->ReportView->toPlainText().contains(QStringLiteral("one.mp3")));
    const QList<QAbstractSeries *> series = form->BitrateChart->chart()->series();
    ASSERT_EQ(series.size(), 1);
    // The count is that of bar sets, and this file yields one.
    EXPECT_EQ(static_cast<QAbstractBarSeries *>(series[0])->count(), 1);
    EXPECT_TRUE(form->BitrateChart->chart()->title().contains(QStringLiteral("128")));
}

TEST_F(MPEGAnalyzerDialogTest, ApplyToAllWritesTheQualityOfEveryFile)
{
    // Ordered from best to worst, so that row 0 gets quality 1, row 1 quality 2 and so on up to 4;
    // the loop below relies on this.
    const QStringList files{write(QStringLiteral("good.mp3"), Frames(Header(), 100)),
                            write(QStringLiteral("medium.mp3"), withSyncErrors(1)),
                            write(QStringLiteral("poor.mp3"), withSyncErrors(3)),
                            write(QStringLiteral("bad.mp3"), withLeadingBytes())};
    for (const QString &file : files)
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    // Analysing alone counts as no change; only writing the results does.
    EXPECT_FALSE(form->Changed());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(form->Model()->Row(row).Quality, row + 1);

    form->actApplyAll->trigger();
    EXPECT_TRUE(form->Changed());
    // The stored preference runs the other way from the quality: 1, 2, 3 and 4 become 5, 3, 2 and
    // 1. The value 4 is not produced by any of them.
    const int expected[] = {5, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(taglibview::readMpeg(files[i]).Text(QStringLiteral("COMM:Zazov-OD_Preference")),
                  SongsDBPreferenceText(expected[i]))
            << files[i].toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The analysis stops at a file it cannot read; the rows after it were never rated.
// Applying the results writes only what was measured and names the rest: a file
// never analysed keeps its stored quality and gets no ID3v1 block.
TEST_F(MPEGAnalyzerDialogTest, ApplyingSkipsAndNamesTheFilesNeverAnalysed)
{
    // Preference 4 is a value that applying qualities 1 to 4 does not write, so an overwritten tag
    // would differ from this one.
    const QByteArray stored = mp3fixture::id3v23(
        mp3fixture::commFrame23("Zazov-OD_Preference", SongsDBPreferenceText(4).toLatin1()), 64);
    const QString good = write(QStringLiteral("good.mp3"), Frames(Header(), 100));
    // This path is only named, not written, which makes the analysis fail at the second of three
    // rows.
    const QString missing = home.file(QStringLiteral("music/missing.mp3"));
    const QString rated = write(QStringLiteral("rated.mp3"), stored + Frames(Header(), 100));
    for (const QString &file : {good, missing, rated})
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(missing)) << messages[0].toStdString();
    // The row after the failure still holds 0, the mark by which applying must recognise it as
    // unrated.
    EXPECT_EQ(form->Model()->Row(2).Quality, 0);
    messages.clear();

    // Comparing whole files catches any write at all, including a block appended at the end that
    // leaves the stored preference alone.
    const QByteArray before = bytes(rated);
    form->actApplyAll->trigger();
    EXPECT_EQ(bytes(rated), before);
    EXPECT_EQ(taglibview::readMpeg(good).Text(QStringLiteral("COMM:Zazov-OD_Preference")),
              SongsDBPreferenceText(5));
    // One message names both skipped files, the unreadable one and the one never reached, while
    // the good file is written without being mentioned.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(missing) && messages[0].contains(rated)) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(good));

    messages.clear();
    // Applying to the selection alone must follow the same rule as applying to all: nothing
    // written, and the file named.
    form->FocusRow(2);
    form->actApplySelected->trigger();
    EXPECT_EQ(bytes(rated), before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(rated));
}

// A file with no MPEG frame is not "good" or "medium": it holds no audio, shows
// so, and has no quality to write.
TEST_F(MPEGAnalyzerDialogTest, AFileWithoutAudioIsToldAndGetsNoQuality)
{
    // 100 lines of 18 bytes give 1800 bytes of plain ASCII. A frame header begins with the byte
    // 0xFF, which such text cannot contain.
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "Not audio at all.\n";
    const QString notes = write(QStringLiteral("notes.mp3"), text);
    const QString empty = write(QStringLiteral("empty.mp3"), QByteArray());
    for (const QString &file : {notes, empty})
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        form->FocusRow(row);
        EXPECT_EQ(form->Model()->Row(row).Quality, TMPEGAnalyzeForm::NoAudioQuality);
        EXPECT_EQ(form->QualityLabel->text(), QStringLiteral("No MPEG audio"));
        // No sync errors are counted here, so that number alone would look like a perfect file;
        // the separate no-audio quality prevents this.
        EXPECT_EQ(cell(row, TMPEGAnalyzerRowModel::ColSyncErrors), QStringLiteral("0"));
        EXPECT_EQ(form->Model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>(),
                  QColor(0xFF, 0x99, 0xCC));
        EXPECT_TRUE(form->ReportView->toPlainText().contains(QStringLiteral("No MPEG audio was found")));
    }
    // Neither file may be touched: the empty one has to stay at zero bytes instead of gaining a
    // tag.
    form->actApplyAll->trigger();
    EXPECT_FALSE(form->Changed());
    EXPECT_EQ(bytes(notes), text);
    EXPECT_EQ(bytes(empty), QByteArray());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(notes) && messages[0].contains(empty));
}

// An encoder's VBR file whose header counts 28 frames of its 86: the length and
// bit rate from that header agree, the frames do not. The fix is offered and mends it.
TEST_F(MPEGAnalyzerDialogTest, AWrongFrameCountInTheVBRHeaderIsOfferedTheFix)
{
    QFile fixture(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/mpegchecker/lame-vbr-6s.mp3"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray patched = fixture.readAll();
    // After "Xing" come four bytes of flags and then the frame count as a big-endian number, hence
    // the offset of 8. Only this count is changed; the frames themselves stay as they were.
    PutBigEndian(patched, int(patched.indexOf("Xing")) + 8, 28);
    const QString file = write(QStringLiteral("patched.mp3"), patched);
    ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    EXPECT_NE(form->Model()->Row(0).Quality, 1);
    EXPECT_EQ(cell(0, TMPEGAnalyzerRowModel::ColVBRFixable), QStringLiteral("yes"));
    ASSERT_TRUE(form->actCorrectVBRHeader->isEnabled());

    form->BackupCheckBox->setChecked(false);
    form->actCorrectVBRHeader->trigger();
    // The whole list is compared, so a second message of any kind would fail the test as well.
    EXPECT_EQ(messages, QStringList({ZvGlobal()->GetMPEGAText(14)}));
    EXPECT_FALSE(form->Model()->Row(0).VBRFixable);
    EXPECT_EQ(form->Model()->Row(0).Quality, 1);
    // A fresh checker reads the repaired file from disk again, so the proof does not lean on what
    // the form's row says. The count must be back at 86.
    TMPEGCheckerObject checker;
    QString quality;
    checker.Analyze(file, nullptr, false, quality);
    EXPECT_EQ(checker.Info().GetFrameCount(), 86);
}

TEST_F(MPEGAnalyzerDialogTest, WriteProtectedFileIsFixedOnlyWithOverrideAndKeepsItsMode)
{
    const QString file = write(QStringLiteral("locked.mp3"), vbrWithoutHeader());
    const QByteArray original = bytes(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    // The mode is read back instead of reusing the flags set above, because Qt also reports flags
    // for the current user that were not passed in.
    const QFileDevice::Permissions locked = QFile::permissions(file);
    ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    ASSERT_TRUE(form->actCorrectVBRHeader->isEnabled());

    // With the override off, the attempt must end in one message, with the bytes unchanged and the
    // form not marked as changed.
    ZvSettings()->SetCacheOverrideReadonly(false);
    form->actCorrectVBRHeader->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file is write protected")))
        << messages[0].toStdString();
    EXPECT_EQ(bytes(file), original);
    EXPECT_FALSE(form->Changed());

    messages.clear();
    ZvSettings()->SetCacheOverrideReadonly(true);
    form->BackupCheckBox->setChecked(false);
    form->actCorrectVBRHeader->trigger();
    EXPECT_EQ(messages, QStringList({ZvGlobal()->GetMPEGAText(14)}));
    EXPECT_TRUE(bytes(file).contains("Xing"));
    // Writing to the file needs its protection lifted for a while, so the test checks that the
    // read-only mode is back afterwards.
    EXPECT_EQ(QFile::permissions(file), locked);
    EXPECT_TRUE(form->Changed());
    EXPECT_FALSE(form->Model()->Row(0).VBRFixable);
}

TEST_F(MPEGAnalyzerDialogTest, DeleteLeadingBytesMakesTheRowGood)
{
    const QString file = write(QStringLiteral("junk.mp3"), withLeadingBytes());
    ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    ASSERT_EQ(form->Model()->Row(0).Quality, 4);
    form->actDeleteLeadingBytes->trigger();
    EXPECT_EQ(messages, QStringList({ZvGlobal()->GetMPEGAText(11)}));
    EXPECT_EQ(form->Model()->Row(0).Quality, 1);
    // Only the bytes between the tag and the first frame may go: the 256-byte tag and all 100
    // frames must remain exactly.
    EXPECT_EQ(bytes(file), ID3v2Tag(256) + Frames(Header(), 100));
    // The backup checkbox is left as it starts out here, and the old content is kept next to the
    // file under the same name with "~" added.
    EXPECT_EQ(bytes(file + QLatin1Char('~')), withLeadingBytes());
    EXPECT_FALSE(form->actDeleteLeadingBytes->isEnabled());
}

TEST_F(MPEGAnalyzerDialogTest, SaveAllGivesEqualNamesTheirOwnReports)
{
    // Two files of the same name in different folders would both become x.html in one report
    // folder. The first keeps that name and the second becomes "x (2).html".
    const QString first = write(QStringLiteral("a/x.mp3"), Frames(Header(), 50));
    const QString second = write(QStringLiteral("b/x.mp3"), withSyncErrors(1));
    ASSERT_TRUE(form->AddFile(first));
    ASSERT_TRUE(form->AddFile(second));
    form->AnalyzeAll();
    const QString folder = home.file(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Stands in for the folder dialog, which would otherwise wait for a user.
    form->AskReportFolder = [folder](QWidget *) { return folder; };
    form->actSaveAll->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QString one = QString::fromLatin1(bytes(folder + QStringLiteral("/x.html")));
    const QString two = QString::fromLatin1(bytes(folder + QStringLiteral("/x (2).html")));
    // The reports are told apart by content: the first file has no errors and the second has one,
    // so a mix-up or an overwritten report would show.
    EXPECT_TRUE(one.contains(QStringLiteral("No errors located"))) << one.left(400).toStdString();
    EXPECT_FALSE(two.contains(QStringLiteral("No errors located")));

    // A single report goes where the user says; a place it cannot go is told.
    form->FocusRow(0);
    form->AskReportFile = [](QWidget *, const QString &suggested) {
        // The suggestion lies beside the audio file, with the extension replaced by html.
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("a/x.html"))) << suggested.toStdString();
        return QStringLiteral("/nonexistent/folder/x.html");
    };
    form->actSaveReport->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(ZvGlobal()->GetMPEGAText(12)));
}

TEST_F(MPEGAnalyzerDialogTest, DeleteTrashesTheSelectedFilesAfterAsking)
{
    const QStringList files{write(QStringLiteral("d1.mp3"), Frames(Header(), 20)),
                            write(QStringLiteral("d2.mp3"), Frames(Header(), 20)),
                            write(QStringLiteral("d3.mp3"), Frames(Header(), 20))};
    for (const QString &file : files)
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    // Row 0 is already selected after the analysis. Select adds to that selection instead of
    // replacing it, which gives rows 0 and 2.
    form->FileList->selectionModel()->select(form->Model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(form->SelectedRows(), QList<int>({0, 2}));

    // A refusal must leave both the list and the disk as they are, after exactly one question for
    // the two files.
    answer = false;
    form->actDelete->trigger();
    EXPECT_EQ(questions, QStringList({ZvGlobal()->GetMPEGAText(16)}));
    EXPECT_EQ(form->Model()->rowCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(files[0]));

    answer = true;
    // The chosen rows are not adjacent: once row 0 is gone, the third file moves from row 2 to row
    // 1. That d2.mp3 alone survives shows that the shift does not hit the wrong file.
    form->actDelete->trigger();
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(QFileInfo::exists(files[1]));
    EXPECT_FALSE(QFileInfo::exists(files[2]));
    ASSERT_EQ(form->Model()->rowCount(), 1);
    EXPECT_EQ(form->Model()->Row(0).FileName, files[1]);
    EXPECT_TRUE(form->Changed());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(MPEGAnalyzerDialogTest, HeaderClickSortsAndReversesButNotByPicture)
{
    const QString a = write(QStringLiteral("a.mp3"), withSyncErrors(3));
    const QString b = write(QStringLiteral("b.mp3"), Frames(Header(), 50));
    const QString c = write(QStringLiteral("c.mp3"), withSyncErrors(1));
    for (const QString &file : {a, b, c})
        ASSERT_TRUE(form->AddFile(file));
    form->AnalyzeAll();
    form->show();
    // The clicks are aimed at section positions, which need a header that has really been laid out
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QHeaderView *header = form->FileList->header();
    const auto click = [header](int column) {
        // Aims a few pixels inside the left edge of the section, at half the header's height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto names = [this] {
        QStringList out;
        for (int row = 0; row < form->Model()->rowCount(); ++row)
            out << cell(row, TMPEGAnalyzerRowModel::ColName);
        return out;
    };
    // Sorts upward by the number of errors: b has 0, c has 1 and a has 3.
    click(TMPEGAnalyzerRowModel::ColSyncErrors);
    EXPECT_EQ(names(), QStringList({"b.mp3", "c.mp3", "a.mp3"}));
    // This is the first click on the name column, yet it sorts downward, after the upward sort by
    // errors before it.
    click(TMPEGAnalyzerRowModel::ColName);
    EXPECT_EQ(names(), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
    // The picture column offers nothing to sort by, so the order of the previous click has to
    // stay.
    click(TMPEGAnalyzerRowModel::ColPicture);
    EXPECT_EQ(names(), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
}

} // namespace
