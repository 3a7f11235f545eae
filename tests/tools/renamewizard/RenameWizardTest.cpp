// The file-rename wizard as the user drives it: the name-structure page and its
// field dialog, the page order of the template modes, the preview's actions and a
// whole run over generated MP3s.
#include "tools/TagToolsTestSupport.h"
#include "tools/TemplateDialogDriver.h"
#include "tools/TemplateTestSupport.h"

#include "tools/gui/FileRenameWizardCustomFolderFrame.h"
#include "tools/gui/FileRenameWizardDialog.h"
#include "tools/gui/FilerenameWizardEditForm.h"
#include "tools/gui/FilerenameWizardPreviewFrame.h"
#include "tools/gui/WizardSelectTemplatePage.h"

#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "foundation/gui/TitlePanel.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QTreeWidget>

using namespace mp3fixture;

namespace {

// The initializer is positional: the field's name, the text put before its value, the text put
// after it, then an empty string and 0. So field("Artist", " - ") followed by field("Title") makes
// the level "<Artist> - <Title>".
TFRW_Field field(const char *name, const char *suffix = "")
{
    return TFRW_Field{QString::fromUtf8(name), QString(), QString::fromUtf8(suffix), QString(), 0};
}

// Each test clicks through a real wizard window and then checks widgets, stored templates or files
// on disk. SetUp points the settings at a fresh folder tree and registers the template dialog in
// the global factory. From there open() shows a wizard, next() steps through it and feedLevels()
// answers what the modal field dialog would ask.
class RenameWizardTest : public tagtools::Fixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against missing texts. TearDown still runs.
        ASSERT_TRUE(m_texts.Engine->IsLoaded()) << "build zv_resources first";
        // Tests append file names directly, as in m_templates + "Music.xml", so this path has to
        // end in a separator.
        m_templates = m_texts.folder(QStringLiteral("templates"));
        TRegZelvar settings;
        settings.SetRENWPath(m_templates);
        settings.SetRTWPath(m_templates);
        settings.SetTemporaryPath(m_texts.folder(QStringLiteral("tmp")));
        ToolFactory().TemplateDialog.Set(
            [](QWidget *owner) -> std::unique_ptr<ITemplateDialog> { return std::make_unique<TTemplateDialogTool>(owner); });
    }
    // The factory outlives the fixture object. Without the reset, the dialog registered here would
    // still be in place for whatever test runs next.
    void TearDown() override { ToolFactory().Reset(); }

    // Writes an MP3 whose ID3v2.3 tag holds the artist in TPE1 and the title in TIT2, the values
    // that the Artist and Title fields resolve to. The name may contain a folder, as in
    // "m/01.mp3", and the full path comes back.
    QString mp3(const QString &name, const QByteArray &artist, const QByteArray &title)
    {
        return write(name, id3v23(textFrame23("TPE1", artist) + textFrame23("TIT2", title), 64) + mpegFrames(8));
    }

    // The wizard shown; the welcome page skipped by Next.
    std::unique_ptr<TFileRenameWizardDialog> open(const QStringList &files = {})
    {
        // The welcome page is still current on return, so a test leaves it with its first next().
        // Files are added before the window is shown, with numbers counting from 1.
        auto wizard = std::make_unique<TFileRenameWizardDialog>(nullptr);
        for (int i = 0; i < files.size(); ++i)
            wizard->AddFile(files.at(i), i + 1);
        wizard->show();
        // EXPECT is used because ASSERT can only return from a void function, and this one returns
        // the wizard.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        return wizard;
    }

    // The assertion leaves only this helper, not the calling test. After a disabled button the
    // test goes on with the page unchanged, which is why several tests assert the page index after
    // stepping.
    static void next(TFileRenameWizardDialog &wizard)
    {
        ASSERT_TRUE(wizard.NextButton->isEnabled()) << "at page " << wizard.GetPageIndex();
        QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    }

    // Levels come from the given fields instead of the modal field dialog.
    static void feedLevels(TFileRenameWizardCustomFolderFrame &page, QList<TFRW_NodeInfo> levels)
    {
        // The lambda owns its copy of the list and is mutable, so each call uses up one level in
        // the order given. Once the list is empty it returns false and leaves the fields
        // untouched. A later feedLevels replaces the hook together with any levels left over.
        page.EditFields = [levels](TFRW_NodeInfo &fields) mutable {
            if (levels.isEmpty())
                return false;
            fields = levels.takeFirst();
            return true;
        };
    }

    templatetest::TemplateHome m_texts;
    QString m_templates;
};

TEST_F(RenameWizardTest, TheStructurePageAllowsOneChainEndingInTheFileName)
{
    auto wizard = open();
    next(*wizard);
    // The second step leaves the template page with its default choice, which leads to the
    // structure page.
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::StructurePage);
    TFileRenameWizardCustomFolderFrame &page = *wizard->Structure();
    EXPECT_FALSE(wizard->NextButton->isEnabled());

    // The three levels are handed out in order: "Artist" and "Album" to the two folder actions,
    // the two-field level to the file action.
    feedLevels(page, {TFRW_NodeInfo{{field("Artist")}}, TFRW_NodeInfo{{field("Album")}},
                      TFRW_NodeInfo{{field("Artist", " - "), field("Title")}}});
    page.actAddFolder->trigger();
    page.actAddFolder->trigger();
    // A folder-first structure needs its destination, and a file-name level.
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    page.actAddFile->trigger();
    // The file-name level closes the chain, so neither a folder nor a second file name can follow
    // it.
    EXPECT_FALSE(page.actAddFolder->isEnabled());
    EXPECT_FALSE(page.actAddFile->isEnabled());
    // The chain is complete now, but it starts with a folder and no destination has been given, so
    // Next stays off.
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    EXPECT_EQ(page.LevelCount(), 3);
    // Levels are nested rather than listed side by side: the file name is the child of "Album",
    // which is the child of "Artist".
    QTreeWidgetItem *fileNode = page.LevelTree->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(fileNode, nullptr);
    EXPECT_EQ(fileNode->text(0), QStringLiteral("<Artist> - <Title>"));

    // Removing the first folder level removes the chain below it.
    page.LevelTree->setCurrentItem(page.LevelTree->topLevelItem(0));
    page.actRemove->trigger();
    EXPECT_EQ(page.LevelCount(), 0);
    EXPECT_EQ(page.LevelTree->topLevelItemCount(), 0);
    EXPECT_TRUE(page.actAddFile->isEnabled());
    // One question covers the whole removal, although three levels went.
    EXPECT_EQ(m_texts.Questions.size(), 1);

    // Only a file-name level: valid without a destination.
    feedLevels(page, {TFRW_NodeInfo{{field("Title")}}});
    page.actAddFile->trigger();
    EXPECT_TRUE(wizard->NextButton->isEnabled());
}

TEST_F(RenameWizardTest, SaveKeepsTheTemplatesNameAfterALevelEdit)
{
    auto wizard = open();
    next(*wizard);
    next(*wizard);
    TFileRenameWizardCustomFolderFrame &page = *wizard->Structure();
    feedLevels(page, {TFRW_NodeInfo{{field("Title")}}});
    page.actAddFile->trigger();
    // Save As names the template; a level edit and a plain Save keep that name.
    bool driven = false;
    // The handler must be registered before the click, because it has to run while the click is
    // still being handled; driven is checked directly afterwards.
    templatetest::onTemplateDialog(
        [](TSaveWizardTemplateDialogForm &form) {
            form.FilenameEdit->setText(QStringLiteral("Music"));
            form.DescriptionEdit->setText(QStringLiteral("My music"));
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        },
        &driven);
    QTest::mouseClick(page.SaveButton, Qt::LeftButton);
    ASSERT_TRUE(driven);
    // The typed name "Music" has gained the extension ".xml".
    EXPECT_EQ(page.TemplateNameEdit->text(), QStringLiteral("Music.xml"));

    feedLevels(page, {TFRW_NodeInfo{{field("Artist", " - "), field("Title")}}});
    // The edit action works on the current item, so the level is selected first.
    page.LevelTree->setCurrentItem(page.LevelTree->topLevelItem(0));
    page.actEdit->trigger();
    // No handler is waiting for a dialog this time: the template already has a file name, so Save
    // writes straight to it.
    QTest::mouseClick(page.SaveButton, Qt::LeftButton);

    // A separate handler reads the file back, so the checks see what was stored and not what the
    // page holds in memory. The template's name is the description "My music", not the file name,
    // and the two fields show that the edited level replaced the single "Title".
    TFRW_TemplateHandling saved(m_templates);
    saved.LoadTemplate(m_templates + QStringLiteral("Music.xml"));
    EXPECT_EQ(saved.Template.Name, QStringLiteral("My music"));
    EXPECT_EQ(saved.Template.FileNode.FieldsInUse(), 2);
    EXPECT_TRUE(m_texts.Messages.isEmpty()) << m_texts.Messages.join(QLatin1Char('\n')).toStdString();
}

// The wizard copies unless told to move: its first page says so.
TEST_F(RenameWizardTest, TheWelcomePageSaysTheFilesAreCopiedUnlessMoved)
{
    auto wizard = open();
    const QString page = wizard->Welcome()->EmbeddedWB->toPlainText();
    ASSERT_FALSE(page.isEmpty()) << "build zv_resources first";
    EXPECT_TRUE(page.contains(QLatin1String("copies"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("Move files"))) << page.toStdString();
    EXPECT_TRUE(wizard->Structure()->CopyRadioButton->isChecked());
}

TEST_F(RenameWizardTest, TheFieldDialogBuildsAndEditsItsList)
{
    // The dialog is tested alone, without a wizard. With no row in the list OK is off, and with no
    // field chosen nothing can be added.
    TFilerenameWizardEditForm form(nullptr);
    form.show();
    // The header says what the dialog is for.
    EXPECT_EQ(form.ATTitlePanel->Title(), QStringLiteral("Fields of the level"));
    EXPECT_FALSE(form.ATTitlePanel->Caption().isEmpty());
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.actAddField->isEnabled());
    for (const char *name : {"Artist", "Title"}) {
        form.FieldComboBox->setCurrentIndex(form.FieldComboBox->findText(QLatin1String(name)));
        // Adding a field empties the suffix edit, so "_" has to be typed again for each one.
        // keyClicks sends real key events, which also emit textEdited; setText would not.
        QTest::keyClicks(form.SuffixEdit, QStringLiteral("_"));
        form.actAddField->trigger();
        EXPECT_TRUE(form.SuffixEdit->text().isEmpty());
    }
    EXPECT_TRUE(form.OKButton->isEnabled());
    // Each field is followed by its own suffix, the last one included, hence the trailing "_".
    EXPECT_EQ(form.PreviewEdit->text(), QStringLiteral("<Artist>_<Title>_"));

    // The suffix typed while the first row is selected, then given to all.
    form.FieldsListView->setCurrentItem(form.FieldsListView->topLevelItem(0));
    // Cleared first, since the typed keys would otherwise be added to whatever text the edit
    // already holds.
    form.SuffixEdit->clear();
    QTest::keyClicks(form.SuffixEdit, QStringLiteral(" - "));
    QTest::mouseClick(form.SuffixAllButton, Qt::LeftButton);
    EXPECT_EQ(form.PreviewEdit->text(), QStringLiteral("<Artist> - <Title> - "));
    // The first row is still selected and has nothing above it. Moving it down turns Artist, Title
    // into Title, Artist.
    EXPECT_FALSE(form.actMoveUp->isEnabled());
    form.actMoveDown->trigger();
    const TFRW_NodeInfo fields = form.SaveFields();
    ASSERT_EQ(fields.Fields.size(), 2);
    EXPECT_EQ(fields.Fields[0].Name, QStringLiteral("Title"));
    // The whole field is compared, so the new suffix must sit in its own slot with the others
    // unchanged.
    EXPECT_EQ(fields.Fields[1], (TFRW_Field{QStringLiteral("Artist"), QString(), QStringLiteral(" - "), QString(), 0}));
}

TEST_F(RenameWizardTest, UseModeGoesStraightToThePreviewAndReopeningRestoresTheChoice)
{
    // The template is saved before any wizard opens, so that the template page can list it. The
    // first wizard lives in its own block and is destroyed before the second opens, so the
    // restored choice cannot come from the live object.
    const QString file = mp3(QStringLiteral("m/01.mp3"), "Abba", "Waterloo");
    {
        TFRW_TemplateHandling stored(m_templates);
        stored.Template.Name = QStringLiteral("Artist - Title");
        stored.Template.UseFolders = true;
        stored.Template.FileNode.Fields = {field("Artist", " - "), field("Title")};
        stored.SaveTemplate(QStringLiteral("at"));
    }
    {
        auto wizard = open({file});
        next(*wizard);
        TWizardSelectTemplatePage &choice = *wizard->TemplateChoice();
        choice.UseRadioButton->click();
        choice.TemplateListView->setCurrentItem(choice.TemplateListView->topLevelItem(0));
        // In use mode a single step from the template page reaches the preview, passing over the
        // structure page.
        next(*wizard);
        ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::PreviewPage);
        const TFilerenameWizardPreviewFrame &preview = *wizard->Preview();
        ASSERT_EQ(preview.Proposals().size(), 1);
        // "Abba", the suffix " - " and "Waterloo" form the name, and the extension is added. Only
        // the end is compared because the leading folder differs from run to run.
        EXPECT_TRUE(preview.Proposals()[0].NewName.endsWith(QStringLiteral("/m/Abba - Waterloo.mp3")));
        // Each file takes two rows in the preview: the first carries the proposal and its action,
        // the second the present name.
        EXPECT_EQ(preview.Model->item(1, 0)->text(), QStringLiteral("01.mp3"));
        // Going back skips the structure page as well.
        QTest::mouseClick(wizard->PreviousButton, Qt::LeftButton);
        EXPECT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::TemplatePage);
        // The wizard is cancelled, not finished, and the choice must be remembered all the same.
        wizard->reject();
    }
    auto again = open();
    next(*again);
    EXPECT_EQ(again->TemplateChoice()->GetMode(), TWizardSelectTemplatePage::UseMode);
    EXPECT_EQ(again->TemplateChoice()->GetSelectedTemplateFile(), m_templates + QStringLiteral("at.xml"));
}

TEST_F(RenameWizardTest, FinishRenamesTheFilesOfTheRenameRows)
{
    const QString a = mp3(QStringLiteral("m/01.mp3"), "Abba", "Waterloo");
    const QString b = mp3(QStringLiteral("m/02.mp3"), "Abba", "SOS");
    const QString c = mp3(QStringLiteral("m/03.mp3"), "Abba", "Fernando");
    const QString folder = QFileInfo(a).absolutePath() + QLatin1Char('/');
    auto wizard = open({a, b, c});
    next(*wizard);
    next(*wizard);
    TFileRenameWizardCustomFolderFrame &page = *wizard->Structure();
    feedLevels(page, {TFRW_NodeInfo{{field("Artist", " - "), field("Title")}}});
    page.actAddFile->trigger();
    // Without this click the files would be copied and the original of the first file would still
    // exist at the end.
    page.MoveRadioButton->click();
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::PreviewPage);

    TFilerenameWizardPreviewFrame &preview = *wizard->Preview();
    // Three files at two rows each.
    EXPECT_EQ(preview.Model->rowCount(), 6);
    // For a screenshot of the preview under a real display.
    if (const int hold = qEnvironmentVariableIntValue("ZV_RENAME_PREVIEW_HOLD_MS"))
        QTest::qWait(hold);
    // Outside the database view the volume controls are off.
    EXPECT_FALSE(preview.MoveToVolumeCheckBox->isEnabled());
    // "Leave" chosen for the first row, then given to all, then the third renamed.
    preview.PreviewList->setCurrentIndex(preview.Model->index(0, 0));
    EXPECT_TRUE(preview.ApplyToAllButton->isEnabled());
    // Entry 1 of the box is "Leave", as the loop below confirms. Choosing it affects the selected
    // file; the button then passes it on to the others.
    preview.ActionComboBox->setCurrentIndex(1);
    QTest::mouseClick(preview.ApplyToAllButton, Qt::LeftButton);
    for (const TRenameProposal &p : preview.Proposals())
        EXPECT_EQ(p.Action, TRenameProposal::Leave);
    // Model row 2 is the first row of the second file.
    EXPECT_EQ(preview.Model->item(2, 1)->text(), QStringLiteral("Leave"));
    // Row 1 shows the first file's present name and has no action of its own to choose.
    preview.PreviewList->setCurrentIndex(preview.Model->index(1, 0));
    EXPECT_FALSE(preview.ActionComboBox->isEnabled());
    // SetAction counts files, not model rows: 0 and 2 are the first and third file, whose rows
    // start at 0 and 4.
    preview.SetAction(0, TRenameProposal::Rename);
    preview.SetAction(2, TRenameProposal::Rename);

    // On the preview page, the last one, Next carries out the proposals and closes the wizard.
    next(*wizard);
    EXPECT_TRUE(wizard->Changed());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Abba - Waterloo.mp3")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Abba - Fernando.mp3")));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    const TToolFileList &files = wizard->GetFileList();
    // The list marks only files that were acted on, and keeps the old name beside the new one.
    EXPECT_TRUE(files.GetProcessed(0));
    EXPECT_FALSE(files.GetProcessed(1));
    EXPECT_EQ(files.GetOldFileName(0), a);
    EXPECT_EQ(files.GetFileName(0), folder + QStringLiteral("Abba - Waterloo.mp3"));
    // No failure: no log.
    EXPECT_FALSE(QFile::exists(m_texts.Home.file(QStringLiteral("tmp/ffwlog.html"))));
}

// The field "Filename" holds the file's name with its extension: a name that ends in the
// extension already gets no second one, in the preview and on disk.
TEST_F(RenameWizardTest, TheFilenameFieldBringsItsExtensionOnce)
{
    const QString a = mp3(QStringLiteral("m/01 Abba - Waterloo 01.mp3"), "Abba", "Waterloo");
    const QString folder = QFileInfo(a).absolutePath() + QLatin1Char('/');
    auto wizard = open({a});
    next(*wizard);
    next(*wizard);
    TFileRenameWizardCustomFolderFrame &page = *wizard->Structure();
    // The second slot is the text put before the value, so "R-" and "01 Abba - Waterloo 01.mp3"
    // give "R-01 Abba - Waterloo 01.mp3".
    feedLevels(page, {TFRW_NodeInfo{{TFRW_Field{QStringLiteral("Filename"), QStringLiteral("R-"), QString(), QString(), 0}}}});
    page.actAddFile->trigger();
    page.MoveRadioButton->click();
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::PreviewPage);
    const QString renamed = folder + QStringLiteral("R-01 Abba - Waterloo 01.mp3");
    ASSERT_EQ(wizard->Preview()->Proposals().size(), 1);
    EXPECT_EQ(wizard->Preview()->Proposals().first().NewName, renamed);

    next(*wizard);
    EXPECT_TRUE(QFile::exists(renamed));
    // A doubled extension would leave exactly this file.
    EXPECT_FALSE(QFile::exists(renamed + QStringLiteral(".mp3")));
    EXPECT_FALSE(QFile::exists(a));
}

// A wizard over the preview page alone, as the database view would open it.
class PreviewWizard : public TAbstractWizardDialog, public IFileRenameWizardForm {
public:
    PreviewWizard()
    {
        // Files and Preview are initialized before this body runs, so the page can already ask its
        // owner for the file list while it is being built.
        Preview = new TFilerenameWizardPreviewFrame(this);
        AddPage(Preview);
    }
    TToolFileList &GetFiles() override { return Files; }
    quint8 GetMode() const override { return 1; }
    // Finishing only sets the flag; no file is touched.
    void FinishWizard() override { SetFinishing(true); }

    TToolFileList Files;
    TFilerenameWizardPreviewFrame *Preview = nullptr;
};

TEST_F(RenameWizardTest, MovingToAVolumeNeedsAVolume)
{
    PreviewWizard wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    TFilerenameWizardPreviewFrame &preview = *wizard.Preview;
    // Until the move option is ticked, no volume is needed and Next is free.
    EXPECT_TRUE(wizard.NextButton->isEnabled());
    EXPECT_FALSE(preview.SelectVolumeButton->isEnabled());
    preview.MoveToVolumeCheckBox->click();
    EXPECT_TRUE(preview.SelectVolumeButton->isEnabled());
    EXPECT_FALSE(wizard.NextButton->isEnabled());
    // The volume is set directly by its number, without a selection dialog; that satisfies the
    // ticked option.
    preview.SelectVolume(4);
    EXPECT_TRUE(wizard.NextButton->isEnabled());
    // The second click unticks the option, so clearing the volume with -1 no longer blocks Next.
    preview.MoveToVolumeCheckBox->click();
    preview.SelectVolume(-1);
    EXPECT_TRUE(wizard.NextButton->isEnabled());
    EXPECT_EQ(preview.VolumeNameLabel->text(), QStringLiteral("<No Volume Selected>"));

    // Outside the database view nothing of it can be chosen.
    preview.DisableMoveToVolume();
    EXPECT_FALSE(preview.MoveToVolumeCheckBox->isEnabled());
    EXPECT_FALSE(preview.SelectVolumeButton->isEnabled());
    // With the option switched off altogether, the missing volume does not hold the page back.
    EXPECT_TRUE(preview.CanEnableNext());
}

} // namespace
