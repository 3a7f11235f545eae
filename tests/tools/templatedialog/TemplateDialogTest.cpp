// The template open/save dialog, driven as the user drives it.

#include "tools/TemplateDialogDriver.h"
#include "tools/TemplateTestSupport.h"

#include "tools/gui/SaveWizardTemplateDialogForm.h"

#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace templatetest;

namespace {

// Drives the template dialog with real key presses and mouse clicks, for opening and for saving.
// SetUp fills one folder with templates of several kinds and points two settings at it, so a
// dialog has to pick its own by their id. Some tests build the form themselves, prepare it for a
// mode and then show it; others call the static Execute functions or the tool, which block, and
// therefore hand their clicks to onTemplateDialog beforehand. No test writes a template through
// the dialog, which only gives back a path and a description.
class TemplateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_home.folder(QStringLiteral("renw"));
        writeMixedFolder(m_folder);
        // The description is encoded twice. The XML parser turns it into "Best &amp; only", and
        // one more decoding gives the "Best & only" that the tests expect. The dot inside the name
        // checks that only the last extension is cut off.
        ASSERT_TRUE(zvtest::writeAll(m_folder + QStringLiteral("my.best.xml"),
                                     renameTemplate("description=\"Best &amp;amp; only\"")));
        TRegZelvar settings;
        // Both kinds share the folder, so a list that went by folder alone would show the
        // templates of the other kind too.
        settings.SetRENWPath(m_folder);
        settings.SetRTWPath(m_folder);
    }

    // Turns each row into "name|description", so that one comparison covers the texts, the number
    // of rows and their order.
    static QStringList rows(const TSaveWizardTemplateDialogForm &form)
    {
        QStringList texts;
        for (int i = 0; i < form.TemplateListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = form.TemplateListView->topLevelItem(i);
            texts << item->text(0) + QLatin1Char('|') + item->text(1);
        }
        return texts;
    }

    // The point is in viewport coordinates, so mouse events that use it must be sent to the list's
    // viewport. The row must exist, as the item is not checked.
    static QPoint rowPoint(const TSaveWizardTemplateDialogForm &form, int row)
    {
        return form.TemplateListView->visualItemRect(form.TemplateListView->topLevelItem(row)).center();
    }

    static void clickRow(TSaveWizardTemplateDialogForm &form, int row)
    {
        QTest::mouseClick(form.TemplateListView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowPoint(form, row));
    }

    // A child widget counts as visible only while its window is shown, so tests that ask isVisible
    // call this first. The assert leaves only this helper: after a failure the calling test still
    // runs on.
    static void show(TSaveWizardTemplateDialogForm &form)
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    TemplateHome m_home;
    QString m_folder;
};

} // namespace

TEST_F(TemplateDialogTest, ListsTheKindsTemplatesByNameAndDecodedDescription)
{
    // The form is neither prepared nor shown here: building it for a kind is enough to fill the
    // list.
    TSaveWizardTemplateDialogForm form(nullptr, 1);
    EXPECT_EQ(rows(form),
              (QStringList{QStringLiteral("a|Artist - Title"), QStringLiteral("my.best|Best & only")}));
    EXPECT_EQ(form.TemplateListView->headerItem()->text(0), QStringLiteral("File Name"));
    EXPECT_EQ(form.TemplateListView->headerItem()->text(1), QStringLiteral("Description"));
    EXPECT_EQ(form.TemplateFolder, m_folder);
    EXPECT_EQ(form.ExpectedId, QStringLiteral("#Zelvar2_rename_template"));

    // The same folder with another kind gives another row, so the choice is made by the id in the
    // file.
    TSaveWizardTemplateDialogForm removeTags(nullptr, 2);
    EXPECT_EQ(rows(removeTags), QStringList{QStringLiteral("b|Strip all")});
}

TEST_F(TemplateDialogTest, OpenModeNeedsASelectedRowAndGivesItsFile)
{
    TSaveWizardTemplateDialogForm form(nullptr, 1);
    // The mode is set before the window is shown, and opening needs no edits, so both are hidden.
    form.PrepareOpen();
    show(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Open Template"));
    EXPECT_EQ(form.ATTitlePanel->Title(), QStringLiteral("Open a template"));
    EXPECT_FALSE(form.FilenameEdit->isVisible());
    EXPECT_FALSE(form.DescriptionEdit->isVisible());
    EXPECT_GE(form.TemplateListView->height(), 289);
    EXPECT_FALSE(form.OKButton->isEnabled());

    // Rows are in name order, so row 1 is "my.best" and row 0 is "a".
    clickRow(form, 1);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(form.ChosenFileName(), m_folder + QStringLiteral("my.best.xml"));
    EXPECT_EQ(form.ChosenDescription(), QStringLiteral("Best & only"));

    // Clicking the selected row with Ctrl held takes the selection away, and OK has to follow it
    // back to disabled.
    QTest::mouseClick(form.TemplateListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowPoint(form, 1));
    EXPECT_TRUE(form.TemplateListView->selectedItems().isEmpty());
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(TemplateDialogTest, ExecuteOpenReturnsThePathOnOKAndNothingOnCancel)
{
    // Both texts start with a value, so that a cancelled dialog which emptied or overwrote them
    // would be noticed.
    QString path = QStringLiteral("before");
    QString description = QStringLiteral("before too");
    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        // A row is selected before Cancel, so the check is stronger: a selection alone must not
        // reach the caller's variables.
        clickRow(form, 1);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteOpen(nullptr, 1, path, description), QDialog::Rejected);
    EXPECT_EQ(path, QStringLiteral("before"));
    EXPECT_EQ(description, QStringLiteral("before too"));

    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        clickRow(form, 1);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteOpen(nullptr, 1, path, description), QDialog::Accepted);
    EXPECT_EQ(path, m_folder + QStringLiteral("my.best.xml"));
    EXPECT_EQ(description, QStringLiteral("Best & only"));

    // A double click on a row is OK.
    path.clear();
    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        // The offscreen platform takes a window's very first press for no double click.
        clickRow(form, 0);
        QTest::mouseDClick(form.TemplateListView->viewport(), Qt::LeftButton, Qt::NoModifier,
                           rowPoint(form, 0));
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteOpen(nullptr, 1, path, description), QDialog::Accepted);
    EXPECT_EQ(path, m_folder + QStringLiteral("a.xml"));
    EXPECT_EQ(description, QStringLiteral("Artist - Title"));
}

TEST_F(TemplateDialogTest, SaveModeChecksTheTypedName)
{
    TSaveWizardTemplateDialogForm form(nullptr, 1);
    form.PrepareSave(QString(), QString());
    show(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Save Template"));
    EXPECT_FALSE(form.OKButton->isEnabled());

    // One row per typed name. With file set, OK is enabled and the path is the folder plus that
    // name; exists tells whether the overwrite warning shows. The name "a" becomes "a.xml", which
    // is there, so it warns but may still be saved, while "ab" only begins like an existing name
    // and gives no warning.
    const struct {
        const char *typed;
        const char *file; // nullptr: OK stays disabled
        bool exists;
    } cases[] = {
        {"Music", "Music.xml", false},
        {"name.xml", "name.xml", false},
        {"a", "a.xml", true},
        {"a.xml", "a.xml", true},
        {"my.best", "my.best.xml", true},
        {"ab", "ab.xml", false},
        {"../x", nullptr, false},
        {"a/b", nullptr, false},
        {"..", nullptr, false},
        {".", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // All text is selected so that the new keys replace the previous row's name. The empty row
        // has no keys to send, so it needs Backspace to remove the old text.
        form.FilenameEdit->selectAll();
        if (*c.typed)
            QTest::keyClicks(form.FilenameEdit, QString::fromUtf8(c.typed));
        else
            QTest::keyClick(form.FilenameEdit, Qt::Key_Backspace);
        // The edit keeps what was typed; the extension is added only in the path.
        EXPECT_EQ(form.FilenameEdit->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(form.OKButton->isEnabled(), c.file != nullptr);
        EXPECT_EQ(form.ChosenFileName(), c.file ? m_folder + QLatin1String(c.file) : QString());
        EXPECT_EQ(form.WarningLabel->isVisible(), c.exists);
        EXPECT_EQ(form.WarningImage->isVisible(), c.exists);
        // The hint about a bad name is for names that cannot be used. An empty edit also disables
        // OK, but shows no hint.
        EXPECT_EQ(form.InvalidNameLabel->isVisible(), !c.file && *c.typed);
    }
}

TEST_F(TemplateDialogTest, SelectingARowFillsTheEditsAndDeselectingEmptiesThem)
{
    TSaveWizardTemplateDialogForm form(nullptr, 1);
    form.PrepareSave(QStringLiteral("typed"), QStringLiteral("words"));
    show(form);
    EXPECT_EQ(form.FilenameEdit->text(), QStringLiteral("typed"));
    EXPECT_EQ(form.DescriptionEdit->text(), QStringLiteral("words"));
    // Choosing a row overwrites the texts that were preset, and the name appears without its
    // extension.
    clickRow(form, 0);
    EXPECT_EQ(form.FilenameEdit->text(), QStringLiteral("a"));
    EXPECT_EQ(form.DescriptionEdit->text(), QStringLiteral("Artist - Title"));
    EXPECT_TRUE(form.WarningLabel->isVisible());
    QTest::mouseClick(form.TemplateListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowPoint(form, 0));
    // Deselecting empties the edits and does not bring back "typed" and "words", so OK has no name
    // to work with.
    EXPECT_EQ(form.FilenameEdit->text(), QString());
    EXPECT_EQ(form.DescriptionEdit->text(), QString());
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(TemplateDialogTest, ExecuteSaveGivesThePathInsideTheFolderOnOKOnly)
{
    QString path = QStringLiteral("Preset");
    QString description = QStringLiteral("Preset words");
    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        EXPECT_EQ(form.FilenameEdit->text(), QStringLiteral("Preset"));
        EXPECT_EQ(form.DescriptionEdit->text(), QStringLiteral("Preset words"));
        // The name is edited before Cancel, so the unchanged variables below show that edits are
        // dropped on this way out.
        QTest::keyClicks(form.FilenameEdit, QStringLiteral("X"));
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteSave(nullptr, 1, path, description), QDialog::Rejected);
    EXPECT_EQ(path, QStringLiteral("Preset"));
    EXPECT_EQ(description, QStringLiteral("Preset words"));

    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        form.FilenameEdit->clear();
        QTest::keyClicks(form.FilenameEdit, QStringLiteral("Music"));
        form.DescriptionEdit->clear();
        QTest::keyClicks(form.DescriptionEdit, QStringLiteral("All my music"));
        // Return in the name edit acts like OK as long as the name is usable.
        QTest::keyClick(form.FilenameEdit, Qt::Key_Return);
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteSave(nullptr, 1, path, description), QDialog::Accepted);
    EXPECT_EQ(path, m_folder + QStringLiteral("Music.xml"));
    EXPECT_EQ(description, QStringLiteral("All my music"));
    // The caller writes the file.
    EXPECT_FALSE(QFileInfo::exists(path));

    // Return with a name that would leave the folder does nothing.
    path = QStringLiteral("kept");
    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        // The slash alone rules the name out, whether these keys follow the preset "kept" or
        // replace it.
        QTest::keyClicks(form.FilenameEdit, QStringLiteral("../escape"));
        QTest::keyClick(form.FilenameEdit, Qt::Key_Return);
        // Return must leave the dialog open. The steps end here without pressing a button, and the
        // call below still comes back as rejected, with the path unchanged.
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteSave(nullptr, 1, path, description), QDialog::Rejected);
    EXPECT_EQ(path, QStringLiteral("kept"));
}

TEST_F(TemplateDialogTest, KindsWithoutTemplatesListNothingAndCannotSave)
{
    // Neither number belongs to a kind with templates, so there is no folder to list or to save
    // in.
    for (int kind : {0, 9}) {
        SCOPED_TRACE(kind);
        TSaveWizardTemplateDialogForm form(nullptr, kind);
        // "Music" is accepted for a kind that has a folder, as the table of typed names shows, so
        // here the kind must be what disables OK.
        form.PrepareSave(QStringLiteral("Music"), QString());
        show(form);
        EXPECT_EQ(form.TemplateListView->topLevelItemCount(), 0);
        EXPECT_FALSE(form.OKButton->isEnabled());
        EXPECT_TRUE(form.ChosenFileName().isEmpty());
        // Typing makes the dialog judge the name again, and this must not enable OK either.
        QTest::keyClicks(form.FilenameEdit, QStringLiteral("x"));
        EXPECT_FALSE(form.OKButton->isEnabled());
    }
}

TEST_F(TemplateDialogTest, TheToolListsAndOpensThroughTheSameDialog)
{
    TTemplateDialogTool tool(nullptr);
    QStringList names;
    QStringList files;
    // The first list receives the descriptions and the second the full paths, entry by entry in
    // the same order.
    tool.ListTemplates(1, names, files);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Artist - Title"), QStringLiteral("Best & only")}));
    EXPECT_EQ(files,
              (QStringList{m_folder + QStringLiteral("a.xml"), m_folder + QStringLiteral("my.best.xml")}));

    // The lists still hold the two rename templates at this point, so the single entry shows that
    // they are emptied before being filled.
    tool.ListTemplates(7, names, files);
    EXPECT_EQ(names, QStringList{QStringLiteral("English")});

    QString path;
    QString description;
    onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        EXPECT_EQ(form.Kind, 2);
        clickRow(form, 0);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    // The kind passes through the tool into the form, which is why row 0 is now "b" although the
    // folder is the same.
    EXPECT_EQ(tool.ExecuteOpen(2, path, description), QDialog::Accepted);
    EXPECT_EQ(path, m_folder + QStringLiteral("b.xml"));
    EXPECT_TRUE(m_home.Messages.isEmpty()) << m_home.Messages.join(QLatin1Char('\n')).toStdString();
}
