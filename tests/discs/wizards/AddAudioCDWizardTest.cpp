// The add-audio-CD wizard driven by its buttons offscreen: a disc image in the
// only drive, the CDDB server on loopback, the library and volume made on its
// page, the tracks edited and stored with the album's picture.
#include "WizardTestSupport.h"

#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "discs/core/CddbControlUi.h"
#include "discs/gui/AddAudioCDWizardDialog.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Page = TAddAudioCDResultWizardPageFrame;

// Drives the add-audio-CD wizard from its welcome page over the choice of library and volume to
// the results, and checks the page it lands on, the messages and the rows in the library database.
// Leaving the library page starts the look-up: success leads to the results, failure back to the
// welcome page. Some tests use a disc image and a loopback server, others the scripted client
// whose answers come from Control and Prompts. Those states, the drives and the proxy setting have
// to be set before the query starts.
class AddAudioCDWizardTest : public wizardtest::WizardTest {
protected:
    void TearDown() override
    {
        // Destroyed here and not with the fixture's members, which would be after the base
        // TearDown has taken away what the wizard works on.
        wizard.reset();
        WizardTest::TearDown();
    }

    TAddAudioCDWizardDialog &open()
    {
        // The new dialog is built before the assignment drops an earlier one, so tests that open
        // twice reset the wizard in between.
        wizard = std::make_unique<TAddAudioCDWizardDialog>(nullptr);
        wizard->show();
        return *wizard;
    }
    void next() { QTest::mouseClick(wizard->NextButton, Qt::LeftButton); }
    QTreeWidget &rows() const { return *wizard->Result()->ResultList; }
    // Types the name into the next new-library or new-volume dialog and confirms it.
    static void nameNextDialog(const QString &name)
    {
        // Call this before the click that opens the dialog. The click doesn't return while the
        // dialog is open, so only a callback queued beforehand can fill it in.
        dialogtest::onNextModal([name](QWidget *modal) {
            ASSERT_TRUE(modal);
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("NameComboBox"));
            ASSERT_TRUE(combo);
            QTest::keyClicks(combo->lineEdit(), name);
            modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
    }
    // From the welcome page to the query with library 1 and volume 1 chosen.
    void queryWithVolume1()
    {
        // Stops right after the step that runs the look-up and doesn't check where it led, so that
        // tests of success and of failure can both use it.
        open();
        next();
        ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::LibraryPage);
        wizard->LibraryVolume()->SelectLibraryVolume(1, 1);
        ASSERT_TRUE(wizard->NextButton->isEnabled());
        next();
    }

    std::unique_ptr<TAddAudioCDWizardDialog> wizard;
};

TEST_F(AddAudioCDWizardTest, TheDiscInTheDriveBecomesTracksOfANewVolumeWithTheAlbumPicture)
{
    // The answer is made for 12 tracks, the number the image below has.
    disctest::TFakeCddbServer server(
        [](const disctest::TSeenRequest &r) { return wizardtest::cddbAnswer(r, 12); });
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    const QString sheet =
        disctest::writeEvenImage(lib.home.file(QStringLiteral("disc")), QStringLiteral("cd"), 12, 20);
    ASSERT_FALSE(sheet.isEmpty());
    disctest::ScopedCueDevices devices({sheet});

    open();
    EXPECT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::WelcomePage);
    EXPECT_FALSE(wizard->PreviousButton->isEnabled());
    next();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::LibraryPage);
    EXPECT_TRUE(wizard->PreviousButton->isEnabled());
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    nameNextDialog(QStringLiteral("Discs"));
    wizard->LibraryVolume()->NewLibraryButton->click();
    EXPECT_FALSE(wizard->NextButton->isEnabled()) << "a library alone is not enough";
    nameNextDialog(QStringLiteral("CD shelf"));
    wizard->LibraryVolume()->NewVolumeButton->click();
    // The id is read back from the database, as the wizard was only given a name. Volumes 1 and 2
    // are there from the start, so a new one must have a higher id.
    const int volume =
        lib.scalar(QStringLiteral("SELECT alias_id FROM tblAliases WHERE DisplayName = 'CD shelf'")).toInt();
    ASSERT_GT(volume, 2);
    EXPECT_EQ(wizard->GetVolumeId(), volume);
    ASSERT_TRUE(wizard->NextButton->isEnabled());

    next();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::ResultPage)
        << texts().join('\n').toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    // The results are the last page, and the Next button serves as Finish there.
    EXPECT_EQ(wizard->NextButton->text(), wizard->GetFinishCaption());
    EXPECT_EQ(wizard->Result()->DiscTitleLabel->text(), QStringLiteral("test artist - test album"));
    ASSERT_EQ(rows().topLevelItemCount(), 12);
    // File names and track numbers are padded and titles are not: i = 0 gives "Track01.cda",
    // "01/12" and "SONG 1".
    for (int i = 0; i < 12; ++i) {
        const QTreeWidgetItem *row = rows().topLevelItem(i);
        EXPECT_EQ(row->text(Page::FileNameColumn),
                  QStringLiteral("Track%1.cda").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(row->text(Page::PathColumn), sheet);
        // The length is kept as a number of seconds under a role of its own, apart from the text
        // the column shows.
        EXPECT_EQ(row->data(Page::TrackColumn, Page::LengthRole).toInt(), 20) << i;
        EXPECT_EQ(row->text(Page::TrackColumn), QStringLiteral("%1/12").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(row->text(Page::TitleColumn), QStringLiteral("SONG %1").arg(i + 1));
        EXPECT_EQ(row->text(Page::ReleaseYearColumn), QStringLiteral("2001"));
    }

    // "Apply" copies the focused row's album into every row; not on the Track column.
    rows().topLevelItem(3)->setText(Page::AlbumColumn, QStringLiteral("Box Set"));
    rows().setCurrentItem(rows().topLevelItem(3));
    wizard->Result()->ChooseColumn(Page::TrackColumn);
    EXPECT_FALSE(wizard->Result()->ApplyButton->isEnabled());
    // Sends the header's own signal, so the column is chosen by the route a click takes and not by
    // a direct call as above.
    emit rows().header()->sectionClicked(Page::AlbumColumn);
    ASSERT_TRUE(wizard->Result()->ApplyButton->isEnabled());
    wizard->Result()->ApplyButton->click();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows().topLevelItem(i)->text(Page::AlbumColumn), QStringLiteral("Box Set")) << i;

    // The local variable hides the fixture's method of the same name, hence the this.
    const QString cover = this->cover(QStringLiteral("cover.jpg"));
    wizard->Result()->PictureEdit->setText(cover);
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(wizard->Changed());
    EXPECT_EQ(
        lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {volume}).toInt(),
        12);
    // Padded names sort as text in track order, so index 11 is the last track. value() gives an
    // empty string if there are fewer rows, and the check then fails without a crash.
    EXPECT_EQ(
        lib.column(QStringLiteral("SELECT filename FROM tblDetail WHERE alias_id = ? ORDER BY filename"),
                   {volume})
            .value(11),
        QStringLiteral("Track12.cda"));
    // DISTINCT leaves a single row only if the applied album was stored for all the tracks.
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DISTINCT album FROM tblDetail WHERE alias_id = ?"), {volume}),
              QStringList{QStringLiteral("Box Set")});
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT min(songlength) FROM tblDetail WHERE alias_id = ?"), {volume})
                  .toInt(),
              20);
    // The picture is filed under the disc's own artist and title, not under the "Box Set" typed
    // into the rows.
    const QStringList guids = lib.column(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Album = ?"),
                                         {QStringLiteral("test artist - test album")});
    ASSERT_EQ(guids.size(), 1);
    EXPECT_FALSE(thumbnail(guids[0]).isEmpty());
    // One distinct id means that the tracks share the stored picture instead of having a copy
    // each.
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(DISTINCT PictureID) FROM tblDetail WHERE alias_id = ?"),
                         {volume})
                  .toInt(),
              1);
}

TEST_F(AddAudioCDWizardTest, TheQueryTakesTheProxySettingOnAndOff)
{
    disctest::TFakeCddbServer server(
        [](const disctest::TSeenRequest &r) { return wizardtest::cddbAnswer(r, 3); });
    disctest::TLoopbackProxy proxy;
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    const QString sheet =
        disctest::writeEvenImage(lib.home.file(QStringLiteral("disc")), QStringLiteral("cd"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    disctest::ScopedCueDevices devices({sheet});
    disctest::setProxySetting(true, proxy.Port());

    queryWithVolume1();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::ResultPage)
        << texts().join('\n').toStdString();
    // A query and a read make two requests for one look-up.
    EXPECT_EQ(proxy.Forwarded().size(), 2);
    // The second look-up gets a wizard of its own, made after the setting has changed.
    wizard.reset();

    disctest::setProxySetting(false, proxy.Port());
    queryWithVolume1();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::ResultPage)
        << texts().join('\n').toStdString();
    EXPECT_EQ(proxy.Forwarded().size(), 2);
    // Two requests came through the proxy and two directly; the proxy's count staying at 2 shows
    // that the second pair went past it.
    EXPECT_EQ(server.Requests().size(), 4);
}

TEST_F(AddAudioCDWizardTest, AFailedLookUpLeadsBackToTheWelcomePageWithItsMessage)
{
    scriptHandlers();
    // result only labels a case in the failure output and picks the extra checks below; it isn't
    // compared with anything the wizard returns. An empty message means that the wizard is to show
    // no box.
    const struct {
        int result;
        std::function<void(handlertest::TFakeControlState &)> script;
        QString message;
    } cases[] = {
        {1, [](auto &c) { c.Registered = false; }, QStringLiteral("Not registered")},
        {2, [](auto &c) { c.TocReads = {QString()}; }, QString()},
        {3,
         [](auto &c) {
             // No match together with the status that allows submitting: this is the case in which
             // the disc's table of contents is sent in, as checked below.
             c.LookupAnswer = TCddbControl::NoMatch;
             c.StatusFlags = TCddbControl::kStatusCanSubmit;
         },
         QString()},
        {4, [](auto &c) { c.LookupAnswer = 0; }, QStringLiteral("Not found")},
        // The handler has shown why; the wizard adds no box of its own.
        {5, [](auto &c) { c.ThrowOnLookup = QStringLiteral("boom"); }, QString()},
        {6,
         [](auto &c) {
             // Two candidates call for a choice, and with the prompts left at their defaults the
             // look-up ends as cancelled.
             c.LookupAnswer = TCddbControl::Candidates;
             c.Candidates = {handlertest::makeDisc(3), handlertest::makeDisc(3)};
         },
         QStringLiteral("Cancled")},
    };
    for (const auto &c : cases) {
        // Both states start afresh for each case, or a setting such as Registered = false would
        // carry over into the next. The script has to run after this and before the query.
        Control = handlertest::TFakeControlState();
        Prompts = handlertest::TFakePromptsState();
        c.script(Control);
        Messages.clear();
        queryWithVolume1();
        EXPECT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::WelcomePage) << c.result;
        EXPECT_TRUE(wizard->isVisible()) << c.result;
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.result;
        // Three track starts and the end of the disc, 75 frames to a second: the first track lasts
        // (1650 - 150) / 75 = 20 seconds.
        if (c.result == 3)
            EXPECT_EQ(Control.SubmittedTocs, QStringList{QStringLiteral("150 1650 3525 7200")});
        // The handler's box goes through the prompts and not into texts(), so the two checks
        // together show that the user is told exactly once.
        if (c.result == 5)
            EXPECT_EQ(Prompts.Boxes, QStringList{QStringLiteral("(CDDB) An error occured\r\n\r\nboom")});
        wizard.reset();
    }
    // Checked after all the cases: none of the failed look-ups may leave a track behind.
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 0);
}

TEST_F(AddAudioCDWizardTest, WithoutADriveThePathsStayEmptyAndTheNamesAreUntitled)
{
    scriptHandlers();
    // The scripted client still delivers its three tracks; only the drive is missing, and with it
    // the path and the name taken from it.
    disctest::ScopedCueDevices none(QStringList{});
    queryWithVolume1();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::ResultPage);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    ASSERT_EQ(rows().topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows().topLevelItem(i)->text(Page::PathColumn).isEmpty());
        // Untitled names count from 0, so the first is "Untitled00.cda", whereas tracks from a
        // drive begin at "Track01.cda".
        EXPECT_EQ(rows().topLevelItem(i)->text(Page::FileNameColumn),
                  QStringLiteral("Untitled%1.cda").arg(i, 2, 10, QLatin1Char('0')));
    }
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(
        lib.column(QStringLiteral("SELECT filename FROM tblDetail WHERE alias_id = 1 ORDER BY filename")),
        QStringList({QStringLiteral("Untitled00.cda"), QStringLiteral("Untitled01.cda"),
                     QStringLiteral("Untitled02.cda")}));
}

// Without a drive nothing of the wizard can work: the command says so first, before
// any page or the CDDB client's profile question, and opens nothing. With a drive
// the wizard opens as before.
TEST_F(AddAudioCDWizardTest, WithoutADriveTheCommandSaysSoBeforeAnything)
{
    // Installed before scriptHandlers, so that the scripted client has the last word over the one
    // the program would use.
    InstallDiscTools();
    scriptHandlers();
    // A client without a profile asks for one as soon as the wizard's handler is made.
    Control.Registered = false;
    {
        disctest::ScopedCueDevices none(QStringList{});
        EXPECT_EQ(ToolFactory().AudioCDWizard.Create(), nullptr);
        EXPECT_EQ(texts(), QStringList{TCddbControl::NoDriveText()});
        // Calls with other arguments are allowed; the one with 1 is what the test takes for the
        // question to the user.
        EXPECT_FALSE(Control.RegisteredCalls.contains(1)) << "no profile question";
        EXPECT_EQ(Control.RegistrationCalls, 0);
    }
    const QString sheet =
        disctest::writeEvenImage(lib.home.file(QStringLiteral("disc")), QStringLiteral("cd"), 3, 20);
    ASSERT_FALSE(sheet.isEmpty());
    // Registered is still false here, so the drive is the only thing that differs from the block
    // above.
    disctest::ScopedCueDevices drive({sheet});
    Messages.clear();
    EXPECT_NE(ToolFactory().AudioCDWizard.Create(), nullptr);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    // Clears what InstallDiscTools registered, so that later tests don't find it.
    ToolFactory().Reset();
    CddbControlUi::SetFactory({});
    CDDBHandlerPrompts::SetFactory({});
}

TEST_F(AddAudioCDWizardTest, AFailureHalfWayLeavesNeitherTracksNorTheirAlbum)
{
    scriptHandlers();
    // Having no drive fixes the names as Untitled00 to Untitled02, and the trigger below relies on
    // that: it refuses Untitled01, by which time the first track has been inserted.
    disctest::ScopedCueDevices none(QStringList{});
    const auto rowsBefore = lib.count(QStringLiteral("tblDetail"));
    const auto albumsBefore = lib.count(QStringLiteral("tblPictures"));
    // The second track cannot be stored.
    ASSERT_TRUE(db().Exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_second_track BEFORE INSERT ON tblDetail "
        "WHEN NEW.filename = 'Untitled01.cda' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")))
        << qPrintable(db().LastError());
    // A TEMP trigger exists only on the connection that created it, so the failure depends on the
    // wizard storing through the same connection as db().
    queryWithVolume1();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::ResultPage);
    next();
    ASSERT_EQ(texts().size(), 1) << texts().join('\n').toStdString();
    EXPECT_TRUE(texts()[0].contains(QLatin1String("injected failure"))) << texts()[0].toStdString();
    // The wizard stays open with its rows, which is what lets Finish be pressed again further
    // down.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->Changed());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), rowsBefore) << "the first track went back out";
    EXPECT_EQ(lib.count(QStringLiteral("tblPictures")), albumsBefore) << "and so did its album";

    // Once the cause is gone the same Finish stores the whole disc.
    ASSERT_TRUE(db().Exec(QStringLiteral("DROP TRIGGER refuse_second_track")));
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // Three tracks and one album more than at the start: nothing of the failed attempt is counted
    // twice.
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), rowsBefore + 3);
    EXPECT_EQ(lib.count(QStringLiteral("tblPictures")), albumsBefore + 1);
}

TEST_F(AddAudioCDWizardTest, RemovingTheChosenVolumeAsksNothingAndChoosesTheNextNode)
{
    scriptHandlers();
    open();
    next();
    ASSERT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::LibraryPage);
    wizard->LibraryVolume()->SelectLibraryVolume(1, 1);
    ASSERT_EQ(wizard->GetVolumeId(), 1);
    int boxes = 0;
    // The callback also runs when no dialog has come up, and then gets a null pointer. A box that
    // did appear is closed, so that the click below can't hang.
    dialogtest::onNextModal([&boxes](QWidget *modal) {
        if (modal) {
            ++boxes;
            modal->close();
        }
    });
    QTest::mouseClick(wizard->LibraryVolume()->RemoveButton, Qt::LeftButton);
    // Gives the queued callback its turn before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, 0) << "Remove asks nothing";
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM tblAliases WHERE alias_id = 1")).toInt(), 0);
    // Volume 1 is gone, so the tree's current node must now carry the name of volume 2.
    EXPECT_EQ(wizard->LibraryVolume()->VST->currentItem()->text(0),
              lib.scalar(QStringLiteral("SELECT DisplayName FROM tblAliases WHERE alias_id = 2")).toString());
    EXPECT_EQ(wizard->GetVolumeId(), 2) << "the next node is the chosen volume now";
    EXPECT_TRUE(wizard->NextButton->isEnabled());
}

TEST_F(AddAudioCDWizardTest, TheWelcomeBoxSkipsToTheLibraryPageNextTime)
{
    scriptHandlers();
    open();
    wizard->Welcome()->HideStartDialogCheckBox->setChecked(true);
    // The first wizard is gone before the second is built, so the choice can only have come from a
    // setting kept outside the dialog.
    wizard.reset();
    open();
    EXPECT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::LibraryPage);
    // The welcome page is skipped and not removed: Previous still leads to it.
    QTest::mouseClick(wizard->PreviousButton, Qt::LeftButton);
    EXPECT_EQ(wizard->GetPageIndex(), TAddAudioCDWizardDialog::WelcomePage);
}

} // namespace
