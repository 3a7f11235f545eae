// The CDDB wizard driven by its buttons offscreen: the look-up through a loopback
// server or a scripted client, the results grid, Finish into the files and the
// library, the outcomes of a failed look-up, and the proxy dialog.
#include "WizardTestSupport.h"

#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/id3v1lyrics/RecordingUi.h"

#include "controls/CLVStringGrid.h"
#include "discs/gui/CDDBProxyToolBaseForm.h"
#include "discs/gui/CDDBWizardForm.h"
#include "foundation/core/SecretStore.h"
#include "foundation/gui/TitlePanel.h"
#include "mainwindow/gui/ToolFactory.h"
#include "support/Mnemonics.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace CDDBWizardColumns;

namespace {

// Holds one wizard at a time and moves it by clicks, so the tests pass through the same button
// states as a user. The base class supplies the library, the settings and the recorded boxes.
class CDDBWizardTest : public wizardtest::WizardTest {
protected:
    // The wizard works on the library data of the base fixture, so it has to be gone before the
    // base class tears that down.
    void TearDown() override
    {
        wizard.reset();
        WizardTest::TearDown();
    }

    // Settings that the wizard reads when it opens must be stored before this call. The wizard is
    // really shown because the tests ask isVisible() and send it mouse events.
    TCDDBW_BaseForm &open(const QStringList &files)
    {
        wizard = TToolBaseForm::CreateTool<TCDDBW_BaseForm>(nullptr, nullptr, &lib.data());
        for (const QString &file : files)
            wizard->AddFile(file, -1);
        wizard->ShowResults();
        wizard->show();
        return *wizard;
    }
    // A disabled button ignores the click and the wizard stays on its step, so the tests check
    // Step() after moving on.
    void next() { QTest::mouseClick(wizard->NextButton, Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard->BackButton, Qt::LeftButton); }
    void cancel() { QTest::mouseClick(wizard->CancelButton, Qt::LeftButton); }
    // Takes 0 for the audio CD, 1 for the audio files and 2 for direct reading; no other value is
    // valid, as it indexes the array. The check afterwards makes sure the frame numbers its
    // buttons in the same way. A failed ASSERT leaves this helper only, not the test that called
    // it.
    void chooseSource(int source)
    {
        QRadioButton *buttons[] = {wizard->SelectTOCFrame->AudioCDRadioButton,
                                   wizard->SelectTOCFrame->AudioFilesRadioButton,
                                   wizard->SelectTOCFrame->DirectReadingRadioButton};
        buttons[source]->click();
        ASSERT_EQ(wizard->SelectTOCFrame->Source(), source);
    }
    TCLVStringGrid &grid() const { return *wizard->ResultsFrame->Grid; }
    // Types into the cell as a person does: the editor opened by a key, Enter commits.
    void type(int column, int row, const QString &text)
    {
        grid().SelectCell(column, row);
        // The grid counts its heading as row 0, the model starts with the first track. Grid row 2
        // is therefore model row 1.
        grid().edit(grid().model()->index(row - 1, column));
        QLineEdit *editor = grid().InplaceEditor();
        ASSERT_TRUE(editor);
        // With the old text selected, the typed one replaces it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    std::unique_ptr<TCDDBW_BaseForm> wizard;
};

TEST_F(CDDBWizardTest, FromTheFilesPlayTimesToTheFilesTagsAndTheLibrary)
{
    // The whole way with nothing scripted inside the wizard: the real client asks a loopback
    // server, and the answer runs through the grid into the files and the library. The profile has
    // to name the server's address before the wizard opens.
    disctest::TFakeCddbServer server(
        [](const disctest::TSeenRequest &r) { return wizardtest::cddbAnswer(r); });
    TCddbControl::SaveProfile({server.Address(), QString(), QStringLiteral("me@example.org")});
    const QStringList files{track(QStringLiteral("a/1.mp3"), 20, "Old 1"),
                            track(QStringLiteral("a/2.mp3"), 25, "Old 2"),
                            track(QStringLiteral("a/3.mp3"), 30, "Old 3")};
    open(files);
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::WelcomeStep);
    EXPECT_FALSE(wizard->TopWhitePanel->isVisible());
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::SourceStep);
    chooseSource(1);
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep) << texts().join('\n').toStdString();
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(wizard->NextButton->text(), text("AbstractAssistForm", 1));
    // One heading row and three tracks.
    ASSERT_EQ(grid().RowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid().Cells(Title, row), QStringLiteral("SONG %1").arg(row));
        EXPECT_EQ(grid().Cells(Album, row), QStringLiteral("TEST ALBUM"));
        EXPECT_EQ(grid().Cells(Artist, row), QStringLiteral("TEST ARTIST"));
        // Row 1 is expected as "01/03": number and total both have two digits.
        EXPECT_EQ(grid().Cells(Track, row), QStringLiteral("0%1/03").arg(row));
        EXPECT_EQ(grid().Cells(RelYear, row), QStringLiteral("2001"));
    }
    // Row 2 belongs to the second file, files[1]. The title typed next differs from the server's,
    // so the checks after Finish show that the edited cell is what gets written.
    grid().SelectCell(Title, 2);
    EXPECT_EQ(wizard->ResultsFrame->FileNameEdit->text(), files[1]);
    type(Title, 2, QStringLiteral("typed title"));
    // The typed text is turned to capitals like the looked-up ones.
    EXPECT_EQ(grid().Cells(Title, 2), QStringLiteral("TYPED TITLE"));

    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(wizard->Changed());
    // File i belongs to grid row i + 1. Comparing with the grid instead of fixed texts covers the
    // typed title in row 2 together with the two untouched rows.
    for (int i = 0; i < 3; ++i) {
        const auto view = taglibview::readMpeg(files[i]);
        EXPECT_EQ(view.Text(QStringLiteral("TIT2")), grid().Cells(Title, i + 1)) << i;
        EXPECT_EQ(view.Text(QStringLiteral("TALB")), QStringLiteral("TEST ALBUM")) << i;
        EXPECT_EQ(view.Text(QStringLiteral("TRCK")), grid().Cells(Track, i + 1)) << i;
        EXPECT_TRUE(view.Has(QStringLiteral("PRIV")) && !view.Has(QStringLiteral("PRIV#2"))) << i;
        EXPECT_EQ(quint8(zvtest::readAll(files[i]).back()), 255) << "ID3v1 genre of " << i;
        // The library must show the new title as well, without a separate scan. The row is found
        // by the bare file name, which is unique among these files.
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT title FROM tblDetail WHERE filename = ?"),
                             {QFileInfo(files[i]).fileName()})
                      .toString(),
                  grid().Cells(Title, i + 1))
            << i;
    }
    EXPECT_TRUE(zvtest::readAll(files[0]).contains(QByteArray("Zelvar12ID\0Tagged With Zelvar2", 30)));
}

TEST_F(CDDBWizardTest, SkippingTheWelcomeBackAndCancel)
{
    scriptHandlers();
    settings().SetCDDBSkipFirstStep(true);
    const QStringList files{track(QStringLiteral("1.mp3"), 20, "A"), track(QStringLiteral("2.mp3"), 20, "B"),
                            track(QStringLiteral("3.mp3"), 20, "C")};
    open(files);
    EXPECT_EQ(wizard->Step(), TCDDBW_BaseForm::SourceStep);
    // With the welcome skipped, the source step is the first one, so there is nothing to go back
    // to.
    EXPECT_FALSE(wizard->BackButton->isEnabled());
    EXPECT_EQ(wizard->NextButton->text(), text("AbstractAssistForm", 2));
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep);
    EXPECT_TRUE(wizard->BackButton->isEnabled());
    back();
    EXPECT_EQ(wizard->Step(), TCDDBW_BaseForm::SourceStep);
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep);

    // Cancel on the results asks; No stays, Yes closes with Cancel.
    cancel();
    // The size is asserted first because the next line reads the first entry, which an empty list
    // does not have.
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], text("Tag Editor Strings", 9));
    EXPECT_TRUE(wizard->isVisible());
    QuestionAnswer = true;
    cancel();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->Changed());

    // On the source step Cancel closes at once; the box and the source are kept.
    wizard->SelectTOCFrame->SetSource(2);
    // Destroying the wizard before looking at the settings shows that the source outlives it. The
    // choice was made after Cancel, so it does not depend on the wizard being finished.
    wizard.reset();
    EXPECT_TRUE(settings().GetCDDBSkipFirstStep());
    EXPECT_EQ(settings().GetCDDBTOCMode(), 2);
    // Drops the questions of the first wizard, so that the empty list below speaks for the second
    // one alone.
    Questions.clear();
    open(files);
    EXPECT_TRUE(wizard->SelectTOCFrame->DirectReadingRadioButton->isChecked());
    cancel();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

// On each step the wizard shows, every underlined letter is one control's.
TEST_F(CDDBWizardTest, EachStepUnderlinesALetterOnce)
{
    scriptHandlers();
    // Set explicitly, as the loop counts on the welcome step coming first and clicks Next only for
    // the two steps after it.
    settings().SetCDDBSkipFirstStep(false);
    open({track(QStringLiteral("1.mp3"), 20, "A"), track(QStringLiteral("2.mp3"), 20, "B")});
    for (const int step : {int(TCDDBW_BaseForm::WelcomeStep), int(TCDDBW_BaseForm::SourceStep),
                           int(TCDDBW_BaseForm::ResultsStep)}) {
        if (step != TCDDBW_BaseForm::WelcomeStep)
            next();
        ASSERT_EQ(wizard->Step(), step);
        // The result names the clashing letters, so comparing with an empty string also prints
        // them when the check fails.
        EXPECT_EQ(zvtest::MnemonicClashes(wizard.get()), QString()) << step;
    }
}

TEST_F(CDDBWizardTest, AFailedLookUpSaysWhyAndGoesBackToTheSourceStep)
{
    scriptHandlers();
    const QStringList files{track(QStringLiteral("1.mp3"), 20, "A"), track(QStringLiteral("2.mp3"), 20, "B")};
    // Each case scripts the client into one way of failing. The number in front labels the case in
    // the output and picks the extra checks below. Cases 3 and 4 both find no match: in case 3 the
    // client may submit, so the disc's table of contents is sent in without a message, while case
    // 4, read from the files, tells the user.
    const struct {
        int result;
        int source;
        std::function<void(handlertest::TFakeControlState &)> script;
        QString message; // empty: none
    } cases[] = {
        {1, 0, [](auto &c) { c.Registered = false; }, text("CDDBW_BaseForm", 13)},
        {2, 0, [](auto &c) { c.TocReads = {QString()}; }, text("CDDBW_BaseForm", 14)},
        {3, 0,
         [](auto &c) {
             c.LookupAnswer = TCddbControl::NoMatch;
             c.StatusFlags = TCddbControl::kStatusCanSubmit;
         },
         QString()},
        {4, 1, [](auto &c) { c.LookupAnswer = TCddbControl::NoMatch; }, text("CDDBW_BaseForm", 15)},
        // The handler's own box says why; the wizard adds none.
        {5, 0, [](auto &c) { c.ThrowOnLookup = QStringLiteral("boom"); }, QString()},
        {6, 0,
         [](auto &c) {
             // Two candidates need a choice, and none is scripted here, so the look-up ends
             // without a disc.
             c.LookupAnswer = TCddbControl::Candidates;
             c.Candidates = {handlertest::makeDisc(3), handlertest::makeDisc(3)};
         },
         text("CDDB", 1)},
    };
    for (const auto &c : cases) {
        // Client, prompts and messages start fresh for each case; otherwise the counts below would
        // include those of earlier ones. The script runs before the wizard opens, so it already
        // meets the scripted client.
        Control = handlertest::TFakeControlState();
        Prompts = handlertest::TFakePromptsState();
        c.script(Control);
        Messages.clear();
        open(files);
        next();
        wizard->SelectTOCFrame->SetSource(c.source);
        next();
        EXPECT_EQ(wizard->Step(), TCDDBW_BaseForm::SourceStep) << c.result;
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.result;
        // After a failure the user must be able to try again or go back, so neither button may
        // stay disabled.
        EXPECT_TRUE(wizard->NextButton->isEnabled() && wizard->BackButton->isEnabled()) << c.result;
        if (c.result == 3)
            EXPECT_EQ(Control.SubmittedTocs, QStringList{QStringLiteral("150 1650 3525 7200")});
        if (c.result == 5) {
            ASSERT_EQ(Prompts.Boxes.size(), 1);
            EXPECT_TRUE(Prompts.Boxes[0].contains(QLatin1String("boom")));
        }
        // Closes this wizard before the next round replaces the client state it works with.
        wizard.reset();
    }
}

TEST_F(CDDBWizardTest, AProxyTurnedOffInTheSettingsIsNotUsed)
{
    scriptHandlers();
    // What the client had from an earlier run, and the values the setting keeps while off.
    Control.Options.ProxyServer = QStringLiteral("stale.example.org");
    // Two traps at once: the client still carries an old proxy, and the settings hold an address
    // although the proxy is off. Leaving the client's options alone would keep the first, and
    // passing on the stored address would bring in the second. An empty server has to be set
    // explicitly.
    Control.Options.ProxyServerPort = 3128;
    settings().SetProxyAddress(QStringLiteral("proxy.example.org"));
    settings().SetUseProxy(false);
    open({track(QStringLiteral("1.mp3"), 20, "A")});
    next();
    wizard->SelectTOCFrame->SetSource(0);
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep) << texts().join('\n').toStdString();
    ASSERT_FALSE(Control.SetOptionsCalls.isEmpty());
    EXPECT_EQ(Control.SetOptionsCalls.last().ProxyServer, QString());
    EXPECT_EQ(Control.Options.ProxyServer, QString()) << "the look-up went without a proxy";
}

TEST_F(CDDBWizardTest, AFileWithoutAResultAndAnUneditedPlaceholderKeepTheirBytes)
{
    scriptHandlers();
    // Four files against a disc of three tracks. The mismatch is told once, the grid gets three
    // rows below its heading, and the fourth file has no row, so Finish must not touch it.
    const QStringList files{track(QStringLiteral("1.mp3"), 20, "A"), track(QStringLiteral("2.mp3"), 20, "B"),
                            track(QStringLiteral("3.mp3"), 20, "C"), track(QStringLiteral("4.mp3"), 20, "D")};
    const QByteArray fourth = zvtest::readAll(files[3]);
    open(files);
    next();
    chooseSource(1);
    next();
    ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep);
    EXPECT_EQ(Prompts.Boxes.size(), 1) << "the count mismatch is told";
    EXPECT_EQ(grid().RowCount(), 4);
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(zvtest::readAll(files[3]), fourth);
    EXPECT_EQ(taglibview::readMpeg(files[2]).Text(QStringLiteral("TIT2")), QStringLiteral("TRACK 3"));
}

// Direct reading, where each file knows its own disc. The three files give one matched MP3, one
// MP3 without a disc and one matched Ogg file, which stand in grid rows 1, 2 and 3.
class CDDBWizardOwnDiscTest : public CDDBWizardTest {
protected:
    void SetUp() override
    {
        CDDBWizardTest::SetUp();
        scriptHandlers();
        matched = track(QStringLiteral("1.mp3"), 20, "A");
        unmatched = track(QStringLiteral("2.mp3"), 20, "B");
        ogg = music(QStringLiteral("3.ogg"));
        ASSERT_TRUE(zvtest::writeAll(ogg, editfixtures::oggFile()));
        // The number next to the disc is the track on it. The Ogg file stands in the third row but
        // is track 2, so its title must follow the disc and not the row. The second MP3 gets no
        // entry and ends up as the placeholder.
        Control.FileDiscs.insert(QStringLiteral("1.mp3"), {handlertest::makeDisc(3), 1});
        Control.FileDiscs.insert(QStringLiteral("3.ogg"), {handlertest::makeDisc(3), 2});
    }
    void runToResults()
    {
        open({matched, unmatched, ogg});
        next();
        chooseSource(2);
        next();
        ASSERT_EQ(wizard->Step(), TCDDBW_BaseForm::ResultsStep) << texts().join('\n').toStdString();
        // The tests below rely on row 2 being the placeholder; the grid shows its album in
        // capitals, hence toUpper().
        ASSERT_EQ(grid().Cells(Album, 2), TCDDBHandler::PlaceholderAlbum().toUpper());
    }
    QString matched, unmatched, ogg;
};

TEST_F(CDDBWizardOwnDiscTest, ThePlaceholderStaysAsItIsAndTheOggFileGetsItsComments)
{
    // Taken before the wizard runs, so a change made at any point on the way would show.
    const QByteArray before = zvtest::readAll(unmatched);
    runToResults();
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(zvtest::readAll(unmatched), before);
    EXPECT_EQ(taglibview::readMpeg(matched).Text(QStringLiteral("TIT2")), QStringLiteral("TRACK 1"));
    const auto view = taglibview::readOgg(ogg);
    EXPECT_EQ(view.Comments.value(QStringLiteral("TITLE")), QStringList{QStringLiteral("TRACK 2")});
    EXPECT_EQ(view.Comments.value(QStringLiteral("ALBUM")), QStringList{QStringLiteral("DISC TITLE")});
}

TEST_F(CDDBWizardOwnDiscTest, AnEditedPlaceholderIsWrittenAndAFailedOggFileIsNamedAtTheEnd)
{
    const QByteArray oggBefore = zvtest::readAll(ogg);
    runToResults();
    // One edited cell is enough to turn the placeholder into a row to be written; left alone, the
    // same row keeps its file as it is.
    type(Title, 2, QStringLiteral("found it"));
    // The writer belongs to the wizard, so its commit can be replaced only after runToResults()
    // has opened one.
    wizard->Writer.Commit = [this](TMP3Object &tag, const QString &fileName) {
        if (fileName == ogg)
            return TTagSideFileOutcome::Failed(TTagSideFileOutcome::CommitFailed, QStringLiteral("no room"),
                                               6);
        return CommitTagSideFiles(tag, fileName, true);
    };
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(taglibview::readMpeg(unmatched).Text(QStringLiteral("TIT2")), QStringLiteral("FOUND IT"));
    EXPECT_EQ(zvtest::readAll(ogg), oggBefore);
    // One box at the end sums up the failures, with path and reason for each. The wizard still
    // closes as accepted, because the other files were written.
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(text("Tag Editor Strings", 10)));
    EXPECT_TRUE(texts()[0].contains(ogg + QStringLiteral(": no room")));
    EXPECT_FALSE(texts()[0].contains(matched));
}

TEST_F(CDDBWizardOwnDiscTest, AnOggFileTheTagModelCannotWriteIsNamedOnceInTheSummary)
{
    // Declared before the services that point to it. Locals are destroyed in reverse order, so the
    // services are put back while this object still exists.
    RecordingUi ui; // the tag model's own boxes
    const TagModelServices::ScopedServices services(nullptr, &ui);
    runToResults();
    // The file is overwritten with 4096 bytes that are no Ogg stream and then handed to the real
    // commit. The failure thus arises in the tag model itself and is not made up by the test, as
    // in the test before.
    wizard->Writer.Commit = [this](TMP3Object &tag, const QString &fileName) {
        // The stream breaks between reading the tags and writing them.
        if (fileName == ogg)
            EXPECT_TRUE(zvtest::writeAll(ogg, QByteArray(4096, 'x')));
        return CommitTagSideFiles(tag, fileName, true);
    };
    next();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // The tag model could report the failure in a box of its own, and the user would then read of
    // it twice. Only the wizard's summary may speak.
    EXPECT_EQ(ui.errors + ui.infos, QStringList()) << "no box of the tag model's own";
    ASSERT_EQ(texts().size(), 1) << texts().join('\n').toStdString();
    EXPECT_TRUE(texts()[0].startsWith(text("Tag Editor Strings", 10)));
    EXPECT_TRUE(texts()[0].contains(ogg + QStringLiteral(": "))) << texts()[0].toStdString();
    EXPECT_FALSE(texts()[0].contains(matched));
    EXPECT_EQ(taglibview::readMpeg(matched).Text(QStringLiteral("TIT2")), QStringLiteral("TRACK 1"));
}

TEST_F(CDDBWizardTest, TheProxyDialogStoresItsValuesAndThePasswordOnlyAsASecret)
{
    scriptHandlers();
    open({track(QStringLiteral("1.mp3"), 20, "A")});
    bool shown = false;
    // Has to be arranged before EditProxy() is called, since the modal dialog holds that call
    // until it closes. An ASSERT in here leaves the lambda only, so the flag tells the test
    // whether the right dialog came up.
    wizardtest::whenModalShows([&shown](QWidget *modal) {
        auto *dialog = qobject_cast<TCDDBProxyToolBaseForm *>(modal);
        ASSERT_TRUE(dialog);
        shown = true;
        EXPECT_EQ(dialog->PortSpinEdit->value(), 8080);
        // The list type is written out because the fields are of different classes and share only
        // QWidget as their base.
        for (QWidget *field : std::initializer_list<QWidget *>{dialog->AddressEdit, dialog->PortSpinEdit,
                                                               dialog->UserEdit, dialog->PasswordEdit})
            EXPECT_FALSE(field->isEnabled());
        dialog->UseProxyCheckBox->click();
        for (QWidget *field : std::initializer_list<QWidget *>{dialog->AddressEdit, dialog->PortSpinEdit,
                                                               dialog->UserEdit, dialog->PasswordEdit})
            EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(dialog->PasswordEdit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->AddressEdit, QStringLiteral("proxy.example.org"));
        dialog->PortSpinEdit->setValue(3128);
        QTest::keyClicks(dialog->UserEdit, QStringLiteral("walker"));
        QTest::keyClicks(dialog->PasswordEdit, QStringLiteral("s3cret-Pw"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    wizard->EditProxy();
    ASSERT_TRUE(shown);
    EXPECT_EQ(settings().GetProxyAddress(), QStringLiteral("proxy.example.org"));
    EXPECT_EQ(settings().GetProxyPort(), 3128);
    EXPECT_EQ(settings().GetProxyUser(), QStringLiteral("walker"));
    EXPECT_TRUE(settings().GetUseProxy());
    // In the place of the password the preferences hold just a marker, while GetProxyPassword()
    // still returns the real text.
    EXPECT_EQ(settings().ReadStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"),
                                         QStringLiteral("Proxy PWD"), QString()),
              TRegZelvar::protectedPasswordMarker());
    EXPECT_EQ(settings().GetProxyPassword(), QStringLiteral("s3cret-Pw"));
    // Searches every file under the test's home folder for the password in clear text. Files with
    // "secret" in their path are left out, as that is where it is meant to be kept.
    QDirIterator it(lib.home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.contains(QLatin1String("secret")))
            EXPECT_FALSE(zvtest::readAll(file).contains("s3cret-Pw")) << file.toStdString();
    }
    // The handler's client now goes through the proxy.
    ASSERT_FALSE(Control.SetOptionsCalls.isEmpty());
    EXPECT_EQ(Control.SetOptionsCalls.last().ProxyServer, QStringLiteral("proxy.example.org"));
    EXPECT_EQ(Control.SetOptionsCalls.last().ProxyServerPort, 3128);
}

// A settings dialog without a window: it notes the page it was asked for, stores a new source as
// the real page would and reports OK. The list belongs to the test and is held by reference, so it
// can still be read once the dialog is gone.
class TPageSettingsDialog : public ISettingsDialog {
public:
    explicit TPageSettingsDialog(QList<int> &pages) : m_pages(pages) {}
    int ExecuteAtPage(int page) override
    {
        m_pages << page;
        // What the CDDB wizard's page stores on OK.
        ZvGlobal()->Settings().SetCDDBTOCMode(1);
        return QDialog::Accepted;
    }

private:
    QList<int> &m_pages;
};

TEST_F(CDDBWizardTest, SettingsOpensTheWizardsPageAndItsChoicesAreReadAgain)
{
    scriptHandlers();
    QList<int> pages;
    ToolFactory().Settings.Set([&pages](QWidget *) { return std::make_unique<TPageSettingsDialog>(pages); });
    open({track(QStringLiteral("1.mp3"), 20, "A")});
    next();
    // The source before the click must differ from the one the dialog stores. Otherwise the check
    // at the end would pass even if the wizard never read the setting again.
    ASSERT_TRUE(wizard->SelectTOCFrame->AudioCDRadioButton->isChecked());
    wizard->SelectTOCFrame->SettingsButton->click();
    // The factory holds a reference to the local list, so it is removed before the test can end.
    ToolFactory().Reset();
    EXPECT_EQ(pages, QList<int>{28});
    EXPECT_TRUE(wizard->SelectTOCFrame->AudioFilesRadioButton->isChecked());
}

TEST_F(CDDBWizardTest, TurningTheProxyOffStopsTheClientUsingIt)
{
    scriptHandlers();
    settings().SetProxyAddress(QStringLiteral("proxy.example.org"));
    settings().SetUseProxy(true);
    open({track(QStringLiteral("1.mp3"), 20, "A")});
    ASSERT_FALSE(Control.SetOptionsCalls.isEmpty()) << "the stored proxy is applied when the wizard opens";
    EXPECT_EQ(Control.SetOptionsCalls.last().ProxyServer, QStringLiteral("proxy.example.org"));
    // The opposite way to the test above: the dialog opens with the proxy on and its fields
    // enabled, and one click turns it off.
    wizardtest::whenModalShows([](QWidget *modal) {
        auto *dialog = qobject_cast<TCDDBProxyToolBaseForm *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->AddressEdit->isEnabled());
        EXPECT_EQ(dialog->AddressEdit->text(), QStringLiteral("proxy.example.org"));
        dialog->UseProxyCheckBox->click();
        EXPECT_FALSE(dialog->AddressEdit->isEnabled());
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    wizard->EditProxy();
    EXPECT_FALSE(settings().GetUseProxy());
    // Turning the proxy off keeps its address for later use. The client, however, must get an
    // empty server at once, not only when the wizard opens next.
    EXPECT_EQ(settings().GetProxyAddress(), QStringLiteral("proxy.example.org"));
    EXPECT_TRUE(Control.SetOptionsCalls.last().ProxyServer.isEmpty());
}

} // namespace
