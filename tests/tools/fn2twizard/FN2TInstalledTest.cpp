// The real engine where the program puts it: the tag editor's panel, the quick tag
// editor's button, the library's adding of untagged files and the picture matching.
#include "tageditor/wizard/WizardTestSupport.h"

#include "mainwindow/FakeMainForm.h"
#include "tageditor/TagEditorWriteFixtures.h"

#include "database/core/AlbumMatcher.h"
#include "tageditor/gui/QTEEmbedFrameUnit.h"
#include "tageditor/gui/QuickTagEditorFrameUnit.h"
#include "tools/core/FilenameToTag.h"
#include "tools/gui/FilenameToTagTools.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/CLVTrack.h"
#include "controls/CLVTrackEx.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace wizardtest;

namespace {

// Runs the filename parser where users meet it: in the wizard's panel, in the quick tag editor,
// while adding files to the library, and in picture matching. SetUp points the settings at an
// empty template folder inside the test library's home and then calls InstallFilenameToTag, which
// registers the parser for those places. The wizard, quick editor and library tests each write a
// file, let the parser read its name and check the resulting fields or database row. The picture
// test works on bare path strings. TearDown clears the registrations again, because they are not
// tied to one fixture object.
class FN2TInstalledTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on to use a library that may not have been set up.
        if (HasFatalFailure())
            return;
        templateFolder = m_lib->home.file(QStringLiteral("fn2t"));
        ASSERT_TRUE(QDir().mkpath(templateFolder));
        settings().SetFN2TTemplatePath(templateFolder);
        settings().SetFN2TAutomaticFilenameReading(true);
        settings().SetFN2TUseFullPath(false);
        settings().SetFN2TVisible(true);
        InstallFilenameToTag();
    }
    void TearDown() override
    {
        // Both registrations are emptied before the base class tears down its part, so a later
        // test starts without a parser factory or template chooser from here.
        SetFilenameParserFactory({});
        TFilenameToTag::SetTemplateChooser({});
        WizardTest::TearDown();
    }
    QString text(const char *code)
    {
        QString value;
        m_dialog->EditPage()->GetFieldText(QLatin1String(code), value);
        return value;
    }
    QString openUntagged(const QString &name)
    {
        // The tag values are written empty, so whatever a test later finds in the fields has to
        // come from the file name.
        const QString path = m_lib->write(name, {"", "", "", "", ""});
        open({path}, TTagEditorWizardDialog::ExplorerView);
        toFirstFile();
        return path;
    }
    QAction *action(const char *name) { return m_dialog->Action(QLatin1String(name)); }

    QString templateFolder;
};

TEST_F(FN2TInstalledTest, TheWizardFillsArtistAndTitleFromTheName)
{
    openUntagged(QStringLiteral("01 - Abba - Waterloo.mp3"));
    ASSERT_TRUE(m_dialog->UseFN2TButton->isEnabled());
    QTest::mouseClick(m_dialog->UseFN2TButton, Qt::LeftButton);
    EXPECT_EQ(text("TART"), QStringLiteral("Abba"));
    EXPECT_EQ(text("TITL"), QStringLiteral("Waterloo"));
    EXPECT_EQ(container<TTrackContainer>("TRCK")->Track()->CurrentTrack(), 1);
    // The template explains the three values: "01 - Abba - Waterloo" against "%ctr - %art - %tit"
    // gives track 1, artist Abba and title Waterloo.
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QStringLiteral("%ctr - %art - %tit"));
    EXPECT_TRUE(m_dialog->GreenImage->isVisible());
    EXPECT_TRUE(QFileInfo::exists(templateFolder + QStringLiteral("/fn2tsettings.xml")));
}

TEST_F(FN2TInstalledTest, ThePanelShowsTheCleanedNameAndKeepsSavedTemplates)
{
    openUntagged(QStringLiteral("My_Song-aft.mp3"));
    action("actUseFilenameToTag")->trigger();
    // The name is cleaned before it is matched: the underscore of "My_Song-aft" becomes a blank
    // and the ending "-aft" goes, leaving "My Song" to be split into artist and title.
    EXPECT_EQ(m_dialog->StrippedFilenameEdit->text(), QStringLiteral("My Song"));
    EXPECT_EQ(text("TART"), QStringLiteral("My"));
    EXPECT_EQ(text("TITL"), QStringLiteral("Song"));

    action("actManualFilenameReading")->trigger();
    // A template may hold fixed text. Here "My " has to stand in the name as written and the rest,
    // "Song", is the title, so the green image shows a match.
    m_dialog->TemplateCombo->setEditText(QStringLiteral("My %tit"));
    EXPECT_TRUE(m_dialog->GreenImage->isVisible());
    action("actSaveFN2TTemplate")->trigger();
    EXPECT_EQ(m_dialog->TemplateCombo->findText(QStringLiteral("My %tit")), 0);
    m_dialog->close();
    m_dialog.reset();

    // A separate parser object reads the folder again, so this checks what was stored there and
    // not what the closed dialog still held.
    TFilenameToTagSubClass reread(templateFolder, false);
    EXPECT_EQ(reread.UserTemplates, QStringList{QStringLiteral("My %tit")});
    openUntagged(QStringLiteral("Other.mp3"));
    // The saved template is offered for a different file too, and it is the single entry in the
    // list.
    ASSERT_EQ(m_dialog->TemplateCombo->count(), 1);
    EXPECT_EQ(m_dialog->TemplateCombo->itemText(0), QStringLiteral("My %tit"));
}

TEST_F(FN2TInstalledTest, TheQuickTagEditorFillsFromTheBareName)
{
    mainformtest::FakeMainForm host;
    host.resize(320, 900);
    auto *editor = new TQuickTagEditorFrame(&host);
    (new QVBoxLayout(&host))->addWidget(editor);
    editor->LoadValueLists();
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    const QString path = m_lib->home.file(QStringLiteral("music/01 - Abba - Waterloo.mp3"));
    ASSERT_TRUE(zvtest::writeAll(path, editfixtures::richMp3()));
    editor->LoadFile(path, nullptr, -1);
    // The file starts with a title of its own. Asserting it first shows that the click below
    // replaces existing values and does not merely fill empty ones.
    ASSERT_EQ(editor->FieldPanel()->TitleComboBox->currentText(), QStringLiteral("Old title"));
    ASSERT_TRUE(editor->actFN2T->isEnabled());
    QTest::mouseClick(editor->FilenameToTagToolButton, Qt::LeftButton);
    TQTEEmbedFrame &panel = *editor->FieldPanel();
    EXPECT_EQ(panel.ArtistCombobox->currentText(), QStringLiteral("Abba")) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(panel.TitleComboBox->currentText(), QStringLiteral("Waterloo"));
    EXPECT_EQ(panel.TrackCLVTrackEx->Current(), 1);
    // The editor is a child of host, which lives on the stack. Deleting it here takes it out of
    // the parent's child list, so host does not delete it a second time.
    delete editor;
}

// The library's switch "Detect Tags" on, and the template folder of the test.
class DetectingSettings : public addfiles::Settings {
public:
    DetectingSettings(const QString &temp, const QString &templates) : addfiles::Settings(temp), m_templates(templates)
    {
        DetectTags = true;
    }
    QString GetFN2TTemplatePath() override { return m_templates; }

private:
    QString m_templates;
};

TEST_F(FN2TInstalledTest, AddingAnUntaggedFileStoresWhatItsNameSays)
{
    DetectingSettings management(m_lib->home.file(QStringLiteral("temp")), templateFolder);
    TManagementHost host;
    host.Base = dbtest::recordingHost(m_lib->rec);
    // The module is declared after the settings and the host it is given, so it is destroyed
    // before them.
    TManagementDataModule module(m_lib->db(), management, host);
    const QString path = m_lib->write(QStringLiteral("07 - Abba - Waterloo.mp3"), {"", "", "", "", ""});
    ASSERT_TRUE(module.AddFiles(1, {path}, false, false));
    EXPECT_EQ(m_lib->scalar(QStringLiteral("SELECT artist FROM tblDetail WHERE filename = ?"), {QFileInfo(path).fileName()})
                  .toString(),
              QStringLiteral("Abba"));
    EXPECT_EQ(m_lib->scalar(QStringLiteral("SELECT title FROM tblDetail WHERE filename = ?"), {QFileInfo(path).fileName()})
                  .toString(),
              QStringLiteral("Waterloo"));
    // The track column keeps the text of the name, "07" with its leading zero, unlike the editors
    // above, which hand back a number.
    EXPECT_EQ(m_lib->scalar(QStringLiteral("SELECT track FROM tblDetail WHERE filename = ?"), {QFileInfo(path).fileName()})
                  .toString(),
              QStringLiteral("07"));
}

TEST_F(FN2TInstalledTest, PictureMatchingReadsTheAlbumFromThePictureName)
{
    // FilenameParserFactory() returns what SetUp installed, so the matcher works with the real
    // parser.
    TAlbumMatcher matcher(templateFolder, TAlbumMatcherSettings{}, FilenameParserFactory());
    QStringList candidates = {QStringLiteral("/pics/misc/Queen - A Night at the Opera - Front.jpg"),
                              QStringLiteral("/pics/misc/Other Band - Another Record - Front.jpg")};
    matcher.Prepare(candidates);
    // Both pictures lie in "misc", which says nothing about an album. The index 0 can therefore
    // only come from the middle part of the first name.
    EXPECT_EQ(matcher.Match(QStringLiteral("A Night at the Opera"), candidates), 0);
    EXPECT_EQ(matcher.MatchFile, QStringLiteral("/pics/misc/Queen - A Night at the Opera - Front.jpg"));
}

} // namespace
