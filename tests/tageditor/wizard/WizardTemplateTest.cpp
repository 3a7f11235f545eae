// The adjust page through its buttons, and where the dialog's templates live.
#include "WizardTestSupport.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateFiles.h"
#include "tageditor/core/DTETemplateHandlerUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace wizardtest;

namespace {

// Works the adjust page and follows a template from there to disk and into the edit page. The tree
// of active fields holds the fields of every tab and hides those of the tabs not shown, which is
// why the helpers count visible rows and find a field by the code in its user data. Going on with
// next() writes the template into the data folder and builds the edit page from it. The program
// folder is only read, so several tests compare its contents before and after.
int shownRows(const QTreeWidget *tree)
{
    int rows = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows += tree->topLevelItem(i)->isHidden() ? 0 : 1;
    return rows;
}

// Finds hidden rows as well, so a hit does not mean that the field is on the shown tab. The result
// is null when the field stands in the other tree; callers that use it at once rely on the code
// being there.
QTreeWidgetItem *itemOf(const QTreeWidget *tree, const QString &code)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == code)
            return tree->topLevelItem(i);
    return nullptr;
}

// Answers the next text query with the text, as the user types it and presses OK.
void answerTextQuery(const QString &text)
{
    // Must be queued before the click that opens the query, because that click does not return
    // until the query is closed. The timer fires in the query's own event loop.
    QTimer::singleShot(0, [text] {
        auto *query = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->objectName(), QStringLiteral("TabNameQuery"));
        query->setTextValue(text);
        query->accept();
    });
}

// The files of the program folder with their sizes and times.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // The list comes sorted by name, so two snapshots can be compared directly. The time in
    // milliseconds also shows a file that was written again with the same size.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.fileName())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    return entries;
}

} // namespace

TEST_F(WizardTest, TheAdjustPageEditsTabsByPlaceAndIdAndTheEditPageFollows)
{
    const QString programFolder = AppFolders::resourcesFolder();
    const QStringList before = snapshot(programFolder);
    const QString only = mp3(QStringLiteral("only.mp3"), "Only");
    TTagEditorWizardDialog &dialog = open({only});
    next();
    TTagEditorAdjustWizardPageFrame *page = dialog.AdjustPage();
    ASSERT_TRUE(page->isVisible());

    // The shipped default, copied to the data folder and upgraded there.
    EXPECT_EQ(page->TemplateFileName(), DTETemplateFiles::DataFolder() + QStringLiteral("/dte.xml"));
    EXPECT_EQ(settings().GetDynamicLastTemplate(), page->TemplateFileName());
    EXPECT_EQ(page->TemplateNameLabel->text(), QStringLiteral("dte.xml (no description)"));
    ASSERT_EQ(page->TabsComboBox->count(), 3);
    // The three tabs show 13, 1 and 27 fields. The 13 unused fields belong to no tab and stay the
    // same whichever one is chosen.
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 13);
    page->TabsComboBox->setCurrentIndex(1);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 1);
    page->TabsComboBox->setCurrentIndex(2);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 27);
    EXPECT_EQ(page->UnusedFieldsTree->topLevelItemCount(), 13);

    page->TabsComboBox->setCurrentIndex(0);
    itemOf(page->ActiveFieldsTree, QStringLiteral("TFEA"))->setSelected(true);
    // The label speaks for the selection in its own tree: the one beside the unused fields stays
    // empty, and this one is cleared with the selection.
    EXPECT_EQ(page->ActiveInfoLabel->text(), QStringLiteral("Supported tags: ID3v2, Ogg"));
    EXPECT_TRUE(page->UnusedInfoLabel->text().isEmpty());
    page->ActiveFieldsTree->clearSelection();
    EXPECT_TRUE(page->ActiveInfoLabel->text().isEmpty());

    // Two tabs of one name, each with a field of its own.
    answerTextQuery(QStringLiteral("X"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("NewTabButton")), Qt::LeftButton);
    // Ids count on from the three shipped tabs, so the new tab has id 4, while its place, counted
    // from 0, is 3.
    EXPECT_EQ(page->Model().Tab(3).Id, 4);
    EXPECT_EQ(page->TabsComboBox->currentIndex(), 3);
    itemOf(page->UnusedFieldsTree, QStringLiteral("TLAN"))->setSelected(true);
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("AddSelectedButton")), Qt::LeftButton);
    // The same name once more. From here on only id and place tell the two tabs apart, and
    // anything that looked a tab up by name would mix up their fields.
    answerTextQuery(QStringLiteral("X"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("NewTabButton")), Qt::LeftButton);
    itemOf(page->UnusedFieldsTree, QStringLiteral("TQUAL"))->setSelected(true);
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("AddSelectedButton")), Qt::LeftButton);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 1);
    EXPECT_FALSE(itemOf(page->ActiveFieldsTree, QStringLiteral("TQUAL"))->isHidden());
    // TLAN is still in the tree, but it belongs to the first X and is hidden while the second is
    // shown.
    EXPECT_TRUE(itemOf(page->ActiveFieldsTree, QStringLiteral("TLAN"))->isHidden());

    // Going on writes the template first, then builds the edit page from it.
    next();
    // Read back from disk rather than from the page's model, which proves that the template was
    // saved before the edit page was built.
    const TDTETemplateContent written =
        TDTETemplateContent::Load(page->TemplateFileName(), TTEFieldNameTranslator());
    ASSERT_EQ(written.Tabs.size(), 5);
    EXPECT_EQ(written.Tabs.at(3).Name, QStringLiteral("X"));
    EXPECT_EQ(written.Tabs.at(4).Name, QStringLiteral("X"));
    TTagEditorEditWizardPageFrame *edit = dialog.EditPage();
    ASSERT_EQ(edit->TabCount(), 5);
    EXPECT_EQ(dialog.TabControl->count(), 5);
    // Each field sits on its own X tab, at places 3 and 4. Matching by name would have put both on
    // one tab.
    EXPECT_TRUE(edit->Tab(3)->Content()->isAncestorOf(combo("TLAN")));
    EXPECT_TRUE(edit->Tab(4)->Content()->isAncestorOf(combo("TQUAL")));
    dialog.TabControl->setCurrentIndex(4);
    EXPECT_EQ(edit->ShownTab(), 4);

    // Taken down before the second snapshot, so that anything written while the dialog closes is
    // covered too.
    m_dialog.reset();
    EXPECT_EQ(snapshot(programFolder), before);
}

TEST_F(WizardTest, FieldCommandsOfTheAdjustPage)
{
    open({mp3(QStringLiteral("only.mp3"), "Only")});
    next();
    TTagEditorAdjustWizardPageFrame *page = m_dialog->AdjustPage();
    QAction *up = page->Action(QStringLiteral("actMoveUp"));
    QAction *down = page->Action(QStringLiteral("actMoveDown"));
    // Nothing is selected yet, so there is no field to move in either direction.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    itemOf(page->ActiveFieldsTree, QStringLiteral("TFEA"))->setSelected(true);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("FieldUpButton")), Qt::LeftButton);
    EXPECT_EQ(page->ActiveFieldsTree->topLevelItem(0)->data(0, Qt::UserRole).toString(),
              QStringLiteral("TFEA"));
    // The selection moves along with the field, so the command can be repeated. At row 0 there is
    // nothing above, and moving up is switched off.
    EXPECT_TRUE(page->ActiveFieldsTree->topLevelItem(0)->isSelected());
    EXPECT_FALSE(up->isEnabled());

    // A double click sends a field across.
    QTreeWidgetItem *title = itemOf(page->ActiveFieldsTree, QStringLiteral("TITL"));
    const QRect rect = page->ActiveFieldsTree->visualItemRect(title);
    // An item view accepts a double click only on the row that was pressed before; without the
    // press it would be taken as a simple press. Both go to the viewport, whose coordinates the
    // rectangle uses.
    QTest::mousePress(page->ActiveFieldsTree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(page->ActiveFieldsTree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(itemOf(page->ActiveFieldsTree, QStringLiteral("TITL")), nullptr);
    ASSERT_NE(itemOf(page->UnusedFieldsTree, QStringLiteral("TITL")), nullptr);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 12);

    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("RemoveAllButton")), Qt::LeftButton);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 0);
    // The 13 unused fields from the start, the title sent across and the 12 left on this tab make
    // 26. The fields of the other tabs are not touched, and adding all brings the 26 to the shown
    // tab.
    EXPECT_EQ(page->UnusedFieldsTree->topLevelItemCount(), 26);
    EXPECT_FALSE(page->Action(QStringLiteral("actRemoveAll"))->isEnabled());
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("AddAllButton")), Qt::LeftButton);
    EXPECT_EQ(page->UnusedFieldsTree->topLevelItemCount(), 0);
    EXPECT_EQ(shownRows(page->ActiveFieldsTree), 26);

    // The last tab stays.
    QToolButton *remove = page->findChild<QToolButton *>(QStringLiteral("DeleteTabButton"));
    // Three tabs allow two deletions without a message. The third attempt is refused: the count
    // stays at 1 and the user is told why.
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(page->TabsComboBox->count(), 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(),
              QStringLiteral("A template needs at least one tab: the last tab cannot be deleted."));
}

TEST_F(WizardTest, WithoutLastTemplateTheDefaultIsGeneratedInTheDataFolderOnly)
{
    const QString programFolder = AppFolders::resourcesFolder();
    const QStringList before = snapshot(programFolder);
    open({mp3(QStringLiteral("only.mp3"), "Only")});
    // Cleared after opening, because opening itself stores the path of the template it has loaded.
    // LoadTemplate() then finds no last template.
    settings().SetDynamicLastTemplate(QString());
    m_dialog->LoadTemplate();
    const QString generated = DTETemplateFiles::DataFolder() + QStringLiteral("/dtegenerated.xml");
    EXPECT_EQ(zvtest::readAll(generated), BuiltInDTETemplate());
    // The generated file is used but not remembered here. A last template that is named but
    // missing is handled differently: the generated path then takes its place in the settings.
    EXPECT_TRUE(settings().GetDynamicLastTemplate().isEmpty());
    EXPECT_EQ(m_dialog->EditPage()->TabCount(), 3);
    EXPECT_EQ(m_dialog->TabControl->count(), 3);
    m_dialog.reset();
    EXPECT_EQ(snapshot(programFolder), before);
}

TEST_F(WizardTest, WithoutAnyTemplateTheBuiltInDefaultOpensTheEditor)
{
    QTemporaryDir emptyProgram;
    const QByteArray saved = qgetenv("ZV_RESOURCES_DIR");
    // An empty folder takes the place of the program folder, so there is no shipped template to
    // copy. It has to be set before open(), which loads the template, and is put back right
    // afterwards for everything that follows.
    qputenv("ZV_RESOURCES_DIR", emptyProgram.path().toLocal8Bit());
    settings().SetDynamicLastTemplate(m_lib->home.file(QStringLiteral("gone.xml")));
    open({mp3(QStringLiteral("only.mp3"), "Only")});
    qputenv("ZV_RESOURCES_DIR", saved);
    const QString generated = DTETemplateFiles::DataFolder() + QStringLiteral("/dtegenerated.xml");
    EXPECT_EQ(m_dialog->AdjustPage()->TemplateFileName(), generated);
    EXPECT_EQ(settings().GetDynamicLastTemplate(), generated);
    EXPECT_EQ(m_dialog->AdjustPage()->TabsComboBox->count(), 3);
    // The generated template went to the data folder; nothing was put into the program folder,
    // although that is where the shipped one was missing.
    EXPECT_TRUE(QDir(emptyProgram.path()).isEmpty());
    toFirstFile();
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Only"));
}

TEST_F(WizardTest, AReadOnlyTemplateIsCopiedBeforeItIsUpgradedOrSaved)
{
    const QString mine = m_lib->home.file(QStringLiteral("mine.xml"));
    ASSERT_TRUE(zvtest::writeAll(mine, BuiltInDTETemplate()));
    // Written first and locked afterwards. The built-in content serves as the user's own template,
    // so the last check can compare against it.
    makeReadOnly(mine);
    settings().SetDynamicLastTemplate(mine);
    open({mp3(QStringLiteral("only.mp3"), "Only")});
    const QString copy = DTETemplateFiles::DataFolder() + QStringLiteral("/mine.xml");
    EXPECT_EQ(m_dialog->AdjustPage()->TemplateFileName(), copy);
    // The setting moves to the copy, so the next opening starts from the file that can be written.
    EXPECT_EQ(settings().GetDynamicLastTemplate(), copy);
    EXPECT_EQ(LoadDTETemplate(copy).Version(), QStringLiteral("1.3"));
    // Going on saves the template once more. The comparison after it therefore covers the saving
    // as well as the upgrade.
    toFirstFile();
    EXPECT_EQ(zvtest::readAll(mine), BuiltInDTETemplate());
}
