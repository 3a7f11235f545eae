// The subtrack wizard on its widgets over a fresh library: the ways in from the
// start page, the subtrack page's fields going into the list, Finish writing or
// removing the mix tag (read back with TagLib), and the toolbar's commands.
#include "tageditor/StandInAnalysis.h"
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"
#include "tageditor/wizard/WizardTestSupport.h"

#include "tageditor/gui/BPMCounterToolBaseForm.h"
#include "tageditor/gui/SubtrackWizardDialogUnit.h"
#include "tageditor/gui/SubtrackWizardTool.h"

#include "controls/CLVCombo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "foundation/helpers/QtPrinters.h"
#include "mainwindow/gui/ToolFactory.h"
#include "mainwindow/gui/ViewTestSupport.h"
#include "tagmodel/cachehandler/CacheFakes.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using wizardtest::WizardTest;

const QString kMixKey = QStringLiteral("TXXX:#Zelvar2 MixTag");

// The length is in seconds: 100 shows on the page as 00:01:40. A year of -1 means that none is
// set.
TSubtrack subtrack(const QString &artist, qint32 length, qint32 releaseYear = -1)
{
    TSubtrack s;
    s.Artist = artist;
    s.SongLength = length;
    s.ReleaseYear = releaseYear;
    return s;
}

// The subtracks a file's mix tag holds, as TagLib reads the frame.
QList<TSubtrack> storedSubtracks(const QString &path)
{
    // The entries are copied into the list because the manager that hands out the pointers ends
    // with this function.
    const TSubtrackManager manager(taglibview::readMpeg(path).Text(kMixKey));
    QList<TSubtrack> list;
    for (int i = 0; i < manager.GetCount(); ++i)
        list << *manager.GetSubtrack(i);
    return list;
}

// Lets a test set the playing position, in seconds from the start of the recording.
class PositionPlayer : public viewtest::FakeOrsenPlayer3 {
public:
    uint Position = 0;
    uint GetTimeAsCardinal() override { return Position; }
};

class SubtrackWizardTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // With the tagging time on, Finish could change TDTG as well, and the tests that expect
        // the mix tag as the one changed frame would fail.
        settings().SetSaveTDTG(false);
    }
    void TearDown() override
    {
        // The wizard goes before the base fixture is taken down. The player link is dropped too:
        // it was given the address of a player that is local to a test body and no longer exists
        // by now.
        wizard.reset();
        ZvGlobal()->SetPlayerLink(nullptr);
        WizardTest::TearDown();
    }

    // An MP3 file, with a mix tag of the subtracks when there are any.
    QString file(const QList<TSubtrack> &subtracks = {})
    {
        using namespace mp3fixture;
        QByteArray frames = editfixtures::richFrames();
        // Without subtracks the frame is left out altogether, so the wizard meets a file with no
        // mix tag rather than one with an empty list.
        if (!subtracks.isEmpty())
            frames += txxxFrame23("#Zelvar2 MixTag", BuildTracksXML(subtracks).toLatin1());
        // The path is the same on each call, so one test can have only one such file at a time.
        const QString path = m_lib->home.file(QStringLiteral("music/mix.mp3"));
        EXPECT_TRUE(zvtest::writeAll(path, id3v23(frames, 512) + mpegFrames(60)));
        return path;
    }
    // The window has to be active before a test types, since a field gets keyboard focus only in
    // an active window. This method, like next, back and type below, hides the base fixture's one
    // of the same name. A test that needs the tag editor's wizard must write WizardTest:: in
    // front.
    TSubtrackWizardDialog &open(const QString &path)
    {
        wizard = std::make_unique<TSubtrackWizardDialog>();
        wizard->LoadFile(path);
        wizard->show();
        QApplication::setActiveWindow(wizard.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
        return *wizard;
    }
    void next() { QTest::mouseClick(wizard->NextButton, Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard->PreviousButton, Qt::LeftButton); }
    TSubtrackWizardPageFrame &page() { return *wizard->SubtrackPage(); }
    void type(TCLVCombo *combo, const QString &text)
    {
        QLineEdit *line = combo->Combo()->lineEdit();
        line->setFocus();
        // With the old text selected, the keys replace it instead of adding to it. Real key events
        // are sent because setting the text from code would not count as an edit by the user.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    void clickTool(const char *name)
    {
        auto *button = wizard->findChild<QToolButton *>(QLatin1String(name));
        // A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<TSubtrackWizardDialog> wizard;
};

TEST_F(SubtrackWizardTest, TwoSubtracksAddedByHandBecomeTheMixTag)
{
    const QString path = file();
    const taglibview::TMpegView before = taglibview::readMpeg(path);
    open(path);
    EXPECT_EQ(wizard->GetPageIndex(), 0);
    // The toolbar's commands work on the subtrack list, so it stays hidden until the subtrack page
    // is reached.
    EXPECT_FALSE(wizard->CoolBar->isVisible());
    next();
    ASSERT_EQ(wizard->GetPageIndex(), 1);
    // Nothing stored: the cue sheet is offered first, without a file no Next.
    EXPECT_TRUE(wizard->StartPage()->CUERadioButton->isChecked());
    EXPECT_FALSE(wizard->StartPage()->ModifyRadioButton->isEnabled());
    EXPECT_FALSE(wizard->NextButton->isEnabled());

    // On its caption: the button takes clicks on its circle and caption only.
    QTest::mouseClick(wizard->StartPage()->ManualRadioButton, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(wizard->StartPage()->ManualRadioButton->isChecked());
    EXPECT_TRUE(wizard->NextButton->isEnabled());
    QSpinBox *tracks = wizard->StartPage()->TracksSpinEdit;
    tracks->setFocus();
    // Selected first, so that the 2 replaces the preset number of tracks.
    tracks->selectAll();
    QTest::keyClicks(tracks, QStringLiteral("2"));
    EXPECT_TRUE(wizard->NextButton->isEnabled());
    next();
    ASSERT_EQ(wizard->GetPageIndex(), 2);
    EXPECT_EQ(wizard->Subtracks().size(), 2);
    EXPECT_EQ(wizard->GetCurrentIndex(), 0);
    EXPECT_TRUE(wizard->CoolBar->isVisible());
    // The index counts from 0, the title from 1.
    EXPECT_EQ(wizard->ATTitlePanel->Title(), QStringLiteral("Subtrack 1 of 2"));

    type(page().ArtistCombo, QStringLiteral("Someone"));
    // On the subtrack page Next stores the fields in the list and moves on by one subtrack. On the
    // last subtrack the same button reads Finish, and the next click writes the file.
    next();
    EXPECT_EQ(wizard->GetCurrentIndex(), 1);
    EXPECT_EQ(wizard->ATTitlePanel->Title(), QStringLiteral("Subtrack 2 of 2"));
    EXPECT_EQ(wizard->NextButton->text(), QStringLiteral("&Finish"));
    next();

    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_TRUE(wizard->Written());
    const QList<TSubtrack> stored = storedSubtracks(path);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).Artist, QStringLiteral("Someone"));
    // The second subtrack was never filled in. It is stored all the same, with an empty artist, so
    // the count stays at two.
    EXPECT_TRUE(stored.at(1).Artist.isEmpty());
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    EXPECT_EQ(taglibview::changedFrames(before, after), QStringList{kMixKey});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    // The typed artist went into the standard database's list.
    QStringList artists;
    m_global.Standard->GetArtists(artists);
    EXPECT_TRUE(artists.contains(QStringLiteral("Someone")));
}

TEST_F(SubtrackWizardTest, AStoredYearOf9999ShowsAs2003UnsavedAndACDWithoutItsSwitchIsStoredAsMinusOne)
{
    // A stored 9999 is not taken as a real year: the page shows 2003 with the save switch off. As
    // Next reads the page back into the list, the year then becomes -1. The second subtrack's 1995
    // is the counter-example, shown as it is with the switch on.
    TSubtrack first = subtrack(QStringLiteral("One"), 100, 9999);
    first.CurrentCD = 1;
    first.TotalCD = 2;
    const QString path = file({first, subtrack(QStringLiteral("Two"), 80, 1995)});
    open(path);
    next();
    // Stored subtracks: "Modify" is chosen.
    EXPECT_TRUE(wizard->StartPage()->ModifyRadioButton->isChecked());
    next();
    ASSERT_EQ(wizard->GetPageIndex(), 2);
    EXPECT_EQ(page().ArtistCombo->EditText(), QStringLiteral("One"));
    EXPECT_EQ(page().ReleaseYearSpin->Value(), 2003);
    EXPECT_FALSE(page().ReleaseYearSpin->SaveField());
    EXPECT_TRUE(page().CDTrack->SaveField());
    EXPECT_EQ(page().SongLengthEdit->text(), QStringLiteral("00:01:40"));

    // One switch covers both CD numbers: once it is off, Next puts -1 in the current and in the
    // total one.
    page().CDTrack->SetSaveField(false);
    next();
    EXPECT_EQ(wizard->Subtracks().at(0).CurrentCD, -1);
    EXPECT_EQ(wizard->Subtracks().at(0).TotalCD, -1);
    EXPECT_EQ(wizard->Subtracks().at(0).ReleaseYear, -1);
    EXPECT_EQ(page().ReleaseYearSpin->Value(), 1995);
    EXPECT_TRUE(page().ReleaseYearSpin->SaveField());
    // A CD number of -1 is left out of the XML, not written as a number.
    EXPECT_FALSE(wizard->BuildTracksXML().contains(QStringLiteral("CurrentCD")));
    next();
    const QList<TSubtrack> stored = storedSubtracks(path);
    ASSERT_EQ(stored.size(), 2);
    // No CD reads back as 0, though the wizard's list held -1: that is what a missing CurrentCD
    // gives. The year does come back as -1, so code that tests for "not set" has to treat the two
    // differently.
    EXPECT_EQ(stored.at(0).CurrentCD, 0);
    EXPECT_EQ(stored.at(0).ReleaseYear, -1);
    EXPECT_EQ(stored.at(1).ReleaseYear, 1995);
}

TEST_F(SubtrackWizardTest, FinishingWithEveryStoredSubtrackDeletedRemovesTheMixTag)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100), subtrack(QStringLiteral("Two"), 80)});
    const taglibview::TMpegView before = taglibview::readMpeg(path);
    open(path);
    next();
    next();
    // The scripted reply to the next question. It must be set before the click, because the
    // question is asked and answered while the click is handled.
    Answer = true;
    clickTool("DeleteAllToolButton");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first().Text, QStringLiteral("Delete all subtracks?"));
    EXPECT_TRUE(wizard->Subtracks().isEmpty());
    // With an empty list there is no current subtrack, and the fields are disabled because nothing
    // could take what is typed.
    EXPECT_EQ(wizard->GetCurrentIndex(), -1);
    EXPECT_FALSE(page().ArtistCombo->Combo()->isEnabled());
    // With no subtrack left to step to, Next finishes at once. An empty list removes the frame
    // instead of writing an empty one.
    next();
    EXPECT_TRUE(wizard->IsFinishing());
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    EXPECT_FALSE(after.Has(kMixKey));
    EXPECT_EQ(taglibview::changedFrames(before, after), QStringList{kMixKey});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
}

TEST_F(SubtrackWizardTest, ASideFileThatCannotBeWrittenLeavesTheFileUntouched)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100)});
    const QByteArray bytes = zvtest::readAll(path);
    mp3fixture::ScriptedUi ui;
    cachefakes::CacheSettings cache;
    // A plain file in place of the cache folder keeps the side file from being created.
    cache.cachePath = m_lib->home.file(QStringLiteral("not-a-folder"));
    ASSERT_TRUE(zvtest::writeAll(cache.cachePath, "x"));
    const TagModelServices::ScopedServices blocked(&cache, &ui);
    open(path);
    next();
    next();
    // A real change, so the untouched bytes below cannot be explained by there being nothing new
    // to write.
    type(page().TitleCombo, QStringLiteral("Changed"));
    next();
    EXPECT_TRUE(wizard->IsFinishing());
    // Finishing and having written are told apart: the wizard does go through Finish, and this
    // value is what tells that the file was not changed.
    EXPECT_FALSE(wizard->Written());
    EXPECT_EQ(zvtest::readAll(path), bytes);
    EXPECT_EQ(ui.errors.size(), 1);
}

TEST_F(SubtrackWizardTest, ACueSheetOnTheStartPageBecomesTheList)
{
    const QString path = file();
    const QString cue = m_lib->home.file(QStringLiteral("music/mix.cue"));
    // The sheet starts with a byte order mark and holds a name in UTF-8, so the text's decoding is
    // tested on the way through the wizard too.
    ASSERT_TRUE(zvtest::writeAll(cue, "\xEF\xBB\xBFPERFORMER \"Album\"\r\nFILE \"mix.mp3\" MP3\r\n"
                                      "TRACK 01 AUDIO\r\n PERFORMER \"Bj\xC3\xB6rk\"\r\n TITLE \"First\"\r\n"
                                      " INDEX 01 00:00:00\r\n"
                                      "TRACK 02 AUDIO\r\n TITLE \"Second\"\r\n INDEX 01 00:01:00\r\n"));
    open(path);
    next();
    wizard->StartPage()->CUEFilenameEdit->setText(cue);
    // The name was set from code, so the page is told to look at its fields again. The cue sheet
    // is the preset choice for a file without a mix tag, and Next stays disabled until a sheet is
    // named.
    wizard->StartPage()->UpdateControls();
    ASSERT_TRUE(wizard->NextButton->isEnabled());
    next();
    ASSERT_EQ(wizard->Subtracks().size(), 2);
    EXPECT_EQ(wizard->Subtracks().at(0).Artist, QStringLiteral("Bj\u00f6rk"));
    EXPECT_EQ(wizard->Subtracks().at(0).Title, QStringLiteral("First"));
    // 00:01:00 in a cue sheet is one second, not one minute, so the first track runs from 0 to 1.
    EXPECT_EQ(wizard->Subtracks().at(0).SongLength, 1);
    EXPECT_TRUE(wizard->Subtracks().at(1).Artist.isEmpty());
    EXPECT_EQ(wizard->Subtracks().at(1).Title, QStringLiteral("Second"));
    // The recording is shorter than the second start: no length, never below 0.
    EXPECT_EQ(wizard->Subtracks().at(1).SongLength, 0);
    EXPECT_EQ(page().TitleCombo->EditText(), QStringLiteral("First"));
    EXPECT_EQ(page().ArtistCombo->EditText(), QStringLiteral("Bj\u00f6rk"));
}

// A sheet with a time out of range says so and leaves the stored list alone,
// without asking to delete it first.
TEST_F(SubtrackWizardTest, ACueSheetWithATimeOutOfRangeIsRefusedAndTheListStays)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100), subtrack(QStringLiteral("Two"), 80)});
    const QString cue = m_lib->home.file(QStringLiteral("music/far.cue"));
    ASSERT_TRUE(zvtest::writeAll(cue, "FILE \"mix.mp3\" MP3\r\nTRACK 01 AUDIO\r\n TITLE \"Far\"\r\n"
                                      " INDEX 01 99999999:00:00\r\n"));
    open(path);
    // Yes is the reply that would delete the list. If the wizard did ask, the stored subtracks
    // would be lost and the checks below would notice.
    Answer = true;
    EXPECT_FALSE(wizard->ImportCue(cue));
    EXPECT_TRUE(Questions.isEmpty());
    ASSERT_EQ(Messages.size(), 1);
    // The message is the sheet's path, a carriage return and then the parser's own text.
    EXPECT_EQ(Messages.first(),
              cue + QStringLiteral("\rTrack 01 starts at \"99999999:00:00\", which is no time a "
                                   "subtrack can start at. No subtrack was imported."));
    ASSERT_EQ(wizard->Subtracks().size(), 2);
    EXPECT_EQ(wizard->Subtracks().at(0).Artist, QStringLiteral("One"));
}

TEST_F(SubtrackWizardTest, RevertPutsTheStoredListInPlaceOfTheEditedOne)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100), subtrack(QStringLiteral("Two"), 80)});
    open(path);
    next();
    next();
    clickTool("AddToolButton");
    EXPECT_EQ(wizard->Subtracks().size(), 3);
    // When Revert is clicked this name is still in the field and Next has not stored it. It must
    // not find its way into the restored list, so both the list and the field are checked.
    type(page().ArtistCombo, QStringLiteral("Edited"));
    clickTool("RevertToolButton");
    ASSERT_EQ(wizard->Subtracks().size(), 2);
    EXPECT_EQ(wizard->Subtracks().at(0).Artist, QStringLiteral("One"));
    EXPECT_EQ(page().ArtistCombo->EditText(), QStringLiteral("One"));
    EXPECT_EQ(wizard->GetCurrentIndex(), 0);
}

TEST_F(SubtrackWizardTest, TheTimeMarkerEndsTheSubtrackAtThePlayersPosition)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100), subtrack(QStringLiteral("Two"), 80)});
    open(path);
    next();
    next();
    // The third click goes from the first subtrack to the second, which starts at 100 because the
    // first is 100 seconds long.
    next();
    ASSERT_EQ(wizard->GetCurrentIndex(), 1);
    // No player: nothing changes, and none is started.
    clickTool("TimeMarkerToolButton");
    EXPECT_EQ(page().SongLengthEdit->text(), QStringLiteral("00:01:20"));

    PositionPlayer player;
    player.Position = 250;
    // The link is handed over to the global object, while the player itself stays a local of this
    // test.
    ZvGlobal()->SetPlayerLink(std::make_unique<viewtest::FakePlayerLink>(&player));
    clickTool("TimeMarkerToolButton");
    // The position counts from the start of the recording, the length from the start of the
    // subtrack: 250 - 100 = 150 seconds, which is 00:02:30. The range below is in recording time
    // again, from 100 to 250.
    EXPECT_EQ(page().SongLengthEdit->text(), QStringLiteral("00:02:30"));
    qint32 start = 0;
    qint32 end = 0;
    wizard->GetCurrentRange(start, end);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(end, 250);
}

TEST_F(SubtrackWizardTest, GetBPMAnalysesTheCurrentSubtrackOrCountsTaps)
{
    // The folders are static and outlive the wizard, so they are emptied again at the end of the
    // test.
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_FULL_DIR)});
    const QString path = file({subtrack(QStringLiteral("One"), 100), subtrack(QStringLiteral("Two"), 80)});
    // The setting decides which kind of count is checked on the page: 80 is the medium one, 120
    // the fast one, and 0 is stored for tapping. It is set before the wizard opens so that the
    // page comes up with medium checked.
    settings().SetMinBPM(80);
    open(path);
    next();
    next();
    next();
    ASSERT_EQ(wizard->GetCurrentIndex(), 1);
    EXPECT_TRUE(page().actAutoMedium->isChecked());

    // The main part of the split button runs Get BPM.
    QTest::mouseClick(page().BPMButton, Qt::LeftButton, {}, QPoint(4, page().BPMButton->height() / 2));
    // The field uses the system's decimal sign, so the expected text is built with it and not with
    // a fixed point.
    const QString separator = QLocale().decimalPoint();
    EXPECT_EQ(page().BPMEdit->EditFullText(), QStringLiteral("128") + separator + QStringLiteral("50"));
    EXPECT_TRUE(page().BPMEdit->SaveField());
    standin::TCalls calls = standin::readCalls(QStringLiteral(ZV_STANDIN_FULL_DIR));
    EXPECT_EQ(calls.FileName, path.toUtf8());
    // The range handed to the analysis is that of the second subtrack alone: it starts after the
    // first one's 100 seconds and ends at 100 + 80 = 180.
    EXPECT_EQ(calls.Start, 100);
    EXPECT_EQ(calls.End, 180);
    EXPECT_EQ(calls.MinBPM, 80);

    // Choosing a kind stores it and counts at once.
    page().actAutoFast->trigger();
    EXPECT_EQ(settings().GetMinBPM(), 120);
    EXPECT_EQ(standin::readCalls(QStringLiteral(ZV_STANDIN_FULL_DIR)).MinBPM, 120);

    // Tapping: OK without a beat leaves the field as it is.
    page().BPMEdit->SetEditMaskText(QStringLiteral("097") + separator + QStringLiteral("00"));
    // The tapping window is modal and holds up the trigger call below until it is closed. The
    // click on OK therefore has to be queued beforehand, to run from that window's own event loop.
    QTimer::singleShot(0, [] {
        auto *counter = qobject_cast<TBPMCounterToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(counter, nullptr);
        QTest::mouseClick(counter->OKButton, Qt::LeftButton);
    });
    page().actManualBPM->trigger();
    EXPECT_EQ(settings().GetMinBPM(), 0);
    EXPECT_EQ(page().BPMEdit->EditFullText(), QStringLiteral("097") + separator + QStringLiteral("00"));
    TGetBPM::SetLibraryFolders({});
}

TEST_F(SubtrackWizardTest, ClosingOffTheSubtrackPageWithSubtracksAsksFirst)
{
    const QString path = file({subtrack(QStringLiteral("One"), 100)});
    open(path);
    next();
    // Answering no keeps the wizard open. The test is on the start page here, with one subtrack
    // loaded.
    Answer = false;
    wizard->reject();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first().Text,
              QStringLiteral("Close the subtrack editor? The subtracks you edited are not saved."));
    EXPECT_TRUE(wizard->isVisible());
    next();
    wizard->reject();
    // From the subtrack page it closes without asking, so the count stays at the one question from
    // before.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->IsFinishing());
}

TEST_F(SubtrackWizardTest, TheCommandMakesTheWizardThroughTheToolFactory)
{
    InstallTagEditorTools();
    const std::unique_ptr<ISubtrackWizard> tool = ToolFactory().SubtrackWizard.Create(nullptr);
    // The tool has been made by now and no longer needs the factories. They are emptied before the
    // first ASSERT, so a failure below cannot leave them filled for other tests.
    ToolFactory().Reset();
    TagEditorTools().Reset();
    ASSERT_NE(tool, nullptr);
    auto *wizardTool = dynamic_cast<TSubtrackWizardTool *>(tool.get());
    ASSERT_NE(wizardTool, nullptr);
    EXPECT_EQ(TSubtrackWizardDialog::Instance(), wizardTool->Dialog());
    tool->LoadFile(file({subtrack(QStringLiteral("One"), 100)}));
    EXPECT_EQ(wizardTool->Dialog()->Subtracks().size(), 1);
    // Loading a file alone does not count as a change.
    EXPECT_FALSE(tool->Changed());
}

// The tag editor's subtrack button: the step is stored first, the wizard writes
// the file, and Finish commits the step's side file without putting the old mix
// tag back, though that side file was written before the wizard ran.
TEST_F(SubtrackWizardTest, TheTagEditorsSubtrackButtonKeepsTheStepsEditsAndTheWizardsMixTag)
{
    const QString path = file({subtrack(QStringLiteral("Stored"), 100)});
    const QString other = mp3(QStringLiteral("other.mp3"), "Other");
    const taglibview::TMpegView before = taglibview::readMpeg(path);
    // The base fixture's wizard, the tag editor, over two files: the second gives the test a step
    // to go to and come back from.
    TTagEditorWizardDialog &dialog = WizardTest::open({path, other});
    toFirstFile();
    WizardTest::type("TITL", QStringLiteral("Typed title"));
    // Leaving and coming back: the step now loads from its side file.
    WizardTest::next();
    WizardTest::back();
    ASSERT_EQ(dialog.GetPageIndex(), 2);
    WizardTest::type("TCOM", QStringLiteral("Typed composer"));

    auto *button = dialog.findChild<QToolButton *>(QStringLiteral("ToolButton12"));
    ASSERT_NE(button, nullptr);
    // On the tool bar (behind its extension arrow when the bar is narrow).
    bool onToolBar = false;
    for (QAction *action : dialog.ToolBar->actions())
        onToolBar = onToolBar || (dialog.ToolBar->widgetForAction(action) == button && action->isVisible());
    ASSERT_TRUE(onToolBar);
    bool driven = false;
    // The subtrack wizard opens modally inside the click below, so its steps are queued first. An
    // ASSERT in here ends the lambda only; the flag, set once the wizard is found, lets the test
    // itself stop when it never came up.
    QTimer::singleShot(0, [&driven] {
        auto *subtracks = qobject_cast<TSubtrackWizardDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(subtracks, nullptr);
        driven = true;
        // Two clicks lead to the subtrack page, as the file has a stored subtrack and "Modify" is
        // preset. With a single subtrack the last click is already Finish, which closes the window
        // and lets the button's click return.
        QTest::mouseClick(subtracks->NextButton, Qt::LeftButton);
        QTest::mouseClick(subtracks->NextButton, Qt::LeftButton);
        ASSERT_EQ(subtracks->GetPageIndex(), 2);
        QLineEdit *line = subtracks->SubtrackPage()->ArtistCombo->Combo()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("From the wizard"));
        QTest::mouseClick(subtracks->NextButton, Qt::LeftButton);
    });
    button->click();
    ASSERT_TRUE(driven);
    // Read before the tag editor finishes: the subtrack wizard has written the file by itself.
    ASSERT_EQ(storedSubtracks(path).size(), 1);
    EXPECT_EQ(storedSubtracks(path).at(0).Artist, QStringLiteral("From the wizard"));
    // The typed fields are still shown, and the step was stored.
    QString text;
    dialog.EditPage()->GetFieldText(QStringLiteral("TCOM"), text);
    EXPECT_EQ(text, QStringLiteral("Typed composer"));
    EXPECT_TRUE(dialog.GetFileList()->GetProcessed(0));

    // One click for the second file's step and one to finish, which writes the stored steps to the
    // files.
    WizardTest::next();
    WizardTest::next();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    EXPECT_EQ(after.Text(QStringLiteral("TIT2")), QStringLiteral("Typed title"));
    EXPECT_EQ(after.Text(QStringLiteral("TCOM")), QStringLiteral("Typed composer"));
    // Looked at once more after the commit: the first file's side file dates from when the mix tag
    // still said "Stored", and that must not come back.
    ASSERT_EQ(storedSubtracks(path).size(), 1);
    EXPECT_EQ(storedSubtracks(path).at(0).Artist, QStringLiteral("From the wizard"));
    // The two typed fields and the mix tag, nothing else. The title typed into the field "TITL"
    // ends up in the frame TIT2.
    EXPECT_EQ(taglibview::changedFrames(before, after), (QStringList{"TCOM", "TIT2", kMixKey}));
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
}

TEST_F(SubtrackWizardTest, FinishOnAFileThatIsNoMP3SaysSoAndChangesNothing)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Kept", "ALBUM=Album", "DATE=2001"};
    const QString path = m_lib->home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(path, oggtest::buildFile(spec)));
    const QByteArray bytes = zvtest::readAll(path);
    open(path);
    next();
    QTest::mouseClick(wizard->StartPage()->ManualRadioButton, Qt::LeftButton, {}, QPoint(8, 8));
    next();
    ASSERT_EQ(wizard->GetPageIndex(), 2);
    // Finishes straight from the subtrack page, without stepping through the list.
    wizard->All();
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_FALSE(wizard->Written());
    EXPECT_EQ(zvtest::readAll(path), bytes);
    // The pages could be used as for an MP3, and the refusal comes at Finish, as a single message
    // that gives the reason and names the file.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("MP3 files only"))) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(path));
}

} // namespace
