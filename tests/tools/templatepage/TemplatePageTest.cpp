// The wizards' template page inside a small wizard, driven as the user drives it.

#include "tools/TemplateTestSupport.h"

#include "tools/gui/WizardSelectTemplatePage.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace templatetest;

namespace {

// Its neighbours are fixed by the constructor arguments, so the wizard's route through a step
// never depends on what the template page decides.
class StepPage : public TAbstractWizardPageFrame {
public:
    StepPage(QWidget *owner, int previous, int next)
        : TAbstractWizardPageFrame(owner), m_previous(previous), m_next(next)
    {
    }
    int GetPreviousPageIndex() override { return m_previous; }
    int GetNextPageIndex() override { return m_next; }

private:
    int m_previous;
    int m_next;
};

// Pages 0, 2 and 3 are plain steps; page 1 is the template page.
class TemplateWizard : public TAbstractWizardDialog {
public:
    // The step pages name their neighbours by index, so the order of the AddPage calls matters.
    // Page 0 leads to 1, page 2 goes back to 1 and on to 3, and page 3 goes back to 1 and ends the
    // wizard through FinishPage.
    explicit TemplateWizard(quint8 kind)
    {
        AddPage(new StepPage(this, TAbstractWizardPageFrame::NoPage, 1));
        Page = new TWizardSelectTemplatePage(this, kind);
        // The page starts in New mode, which is why Next is already enabled when a test reaches it
        // with an empty folder.
        Page->SetMode(TWizardSelectTemplatePage::NewMode);
        AddPage(Page, QStringLiteral("Template"));
        // Pages 2 and 3 tell the modes apart: New and Edit lead to 2, while Use leads the kind 1
        // wizard to 3.
        AddPage(new StepPage(this, 1, 3));
        AddPage(new StepPage(this, 1, TAbstractWizardPageFrame::FinishPage));
    }
    // Counts the calls instead of just noting one, so a test can tell a single finish from none
    // and from a repeated one.
    void FinishWizard() override
    {
        SetFinishing(true);
        ++Finished;
    }
    // Lets a test put the wizard into its finishing state without clicking through to a real
    // finish.
    void setFinishing(bool value) { SetFinishing(value); }

    TWizardSelectTemplatePage *Page = nullptr;
    int Finished = 0;
};

class TemplatePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no page is built
        // without its engine.
        ASSERT_TRUE(m_home.Engine->IsLoaded()) << "build zv_resources first";
        m_folder = m_home.folder(QStringLiteral("templates"));
        TRegZelvar settings;
        // Both template folders point at the same place. Rename and tag remove templates can then
        // lie side by side, and a page has to pick its own kind by the file's content.
        settings.SetRENWPath(m_folder);
        settings.SetRTWPath(m_folder);
    }

    // The wizard shown at the template page.
    std::unique_ptr<TemplateWizard> open(quint8 kind)
    {
        // The tests that need templates write them before they call this, so the list is complete
        // when the page first shows.
        auto wizard = std::make_unique<TemplateWizard>(kind);
        wizard->show();
        // The checks here are EXPECT, since the ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        // Goes through page 0's fixed next index, so the template page is entered by the wizard's
        // own page change.
        QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
        EXPECT_EQ(wizard->GetPageIndex(), 1);
        // The embedded page gets its place once the layout has run.
        QApplication::processEvents();
        EXPECT_TRUE(wizard->Page->isVisible());
        // clickRadio aims at a point inside the button, so the button needs a visible area before
        // a test goes on.
        EXPECT_FALSE(wizard->Page->NewRadioButton->visibleRegion().isEmpty());
        return wizard;
    }

    void write(const char *name, const QByteArray &bytes)
    {
        // The name is appended as it is, so m_folder has to end with a separator; otherwise the
        // file would land beside the folder under a joined name.
        ASSERT_TRUE(zvtest::writeAll(m_folder + QLatin1String(name), bytes));
    }

    // Column 0 from top to bottom, so comparing the result checks the number and the order of the
    // rows as well as their texts.
    static QStringList rows(const TWizardSelectTemplatePage &page)
    {
        QStringList texts;
        for (int i = 0; i < page.TemplateListView->topLevelItemCount(); ++i)
            texts << page.TemplateListView->topLevelItem(i)->text(0);
        return texts;
    }

    // On its circle: the button takes clicks on its circle and caption only.
    static void clickRadio(QRadioButton *button)
    {
        // For a button 20 pixels high this is the point (6, 10): near the left edge, where the
        // circle is drawn, and halfway down.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // A plain click selects the row. With ControlModifier it toggles the row, which is how a test
    // takes a selection away again.
    static void clickRow(TWizardSelectTemplatePage &page, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidget *list = page.TemplateListView;
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the tree widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->topLevelItem(row)).center());
    }

    // Besides the engine and the folders it holds the scripted dialogs: Answer is the reply to a
    // question, and Questions and Messages collect the texts that were shown.
    TemplateHome m_home;
    QString m_folder;
};

} // namespace

TEST_F(TemplatePageTest, AnEmptyFolderLetsOnlyNewGoOn)
{
    auto wizard = open(2);
    TWizardSelectTemplatePage &page = *wizard->Page;
    EXPECT_EQ(page.TemplateListView->topLevelItemCount(), 0);
    EXPECT_EQ(page.TemplateListView->headerItem()->text(0), QStringLiteral("Available Templates"));
    EXPECT_TRUE(wizard->NextButton->isEnabled());
    EXPECT_FALSE(page.actRemoveTemplate->isEnabled());
    // New stands last for two reasons: the page starts in New, so every click in the table changes
    // the mode, and Next is enabled again for the click after the loop.
    const struct {
        QRadioButton *button;
        quint8 mode;
        bool next;
    } steps[] = {
        {page.EditRadioButton, 2, false}, {page.UseRadioButton, 3, false}, {page.NewRadioButton, 1, true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(int(step.mode));
        clickRadio(step.button);
        EXPECT_EQ(page.GetMode(), step.mode);
        EXPECT_EQ(wizard->NextButton->isEnabled(), step.next);
    }
    QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
    EXPECT_EQ(wizard->GetPageIndex(), 2);
}

TEST_F(TemplatePageTest, UseFinishesTheTagRemoveWizardAndLeadsTheRenameWizardToPage3)
{
    // Both templates lie in the shared folder, so each wizard must list its own one and leave the
    // other out.
    write("r.xml", renameTemplate("name=\"Rename\""));
    write("t.xml", removeTagsTemplate("name=\"Remove\""));
    const struct {
        quint8 kind;
        const char *row;
        const char *caption;
        int page;
        int finished;
    } cases[] = {{1, "Rename", "&Next >", 3, 0}, {2, "Remove", "&Finish", 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto wizard = open(c.kind);
        TWizardSelectTemplatePage &page = *wizard->Page;
        EXPECT_EQ(rows(page), QStringList{QLatin1String(c.row)});
        clickRadio(page.UseRadioButton);
        // Use needs a template, and no row has been clicked yet.
        EXPECT_FALSE(wizard->NextButton->isEnabled());
        clickRow(page, 0);
        EXPECT_TRUE(wizard->NextButton->isEnabled());
        EXPECT_EQ(wizard->NextButton->text(), QLatin1String(c.caption));
        // For kind 2 the caption was "&Finish", so the change to Edit has to bring "&Next >" back.
        // The caption follows the mode and not just the selected row.
        clickRadio(page.EditRadioButton);
        EXPECT_EQ(wizard->NextButton->text(), QStringLiteral("&Next >"));
        EXPECT_EQ(page.GetNextPageIndex(), 2);
        // No row is clicked again after this, so the selection has to survive the way to Edit and
        // back for the Next click to work.
        clickRadio(page.UseRadioButton);
        QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
        // A 1 in the table's page column means that Use ends the wizard, and the index is then
        // FinishPage. For kind 1 the 3 is compared as it stands.
        EXPECT_EQ(wizard->GetPageIndex(), c.page == 1 ? TAbstractWizardPageFrame::FinishPage : c.page);
        EXPECT_EQ(wizard->Finished, c.finished);
    }
}

TEST_F(TemplatePageTest, DeselectingTheOnlyRowDisablesRemoveAndNext)
{
    write("only.xml", removeTagsTemplate("name=\"Only\""));
    auto wizard = open(2);
    TWizardSelectTemplatePage &page = *wizard->Page;
    // The second pass starts with nothing selected, because the first one ends by deselecting the
    // row.
    for (QRadioButton *mode : {page.EditRadioButton, page.UseRadioButton}) {
        clickRadio(mode);
        clickRow(page, 0);
        EXPECT_TRUE(page.actRemoveTemplate->isEnabled());
        EXPECT_TRUE(page.RemoveTemplateButton->isEnabled());
        EXPECT_TRUE(wizard->NextButton->isEnabled());
        EXPECT_EQ(page.GetSelectedTemplateFile(), m_folder + QStringLiteral("only.xml"));
        // With a single row no other row can take over the selection, so this click leaves the
        // list without any.
        clickRow(page, 0, Qt::ControlModifier);
        EXPECT_EQ(page.SelectedIndex(), -1);
        EXPECT_TRUE(page.GetSelectedTemplateFile().isEmpty());
        EXPECT_FALSE(page.actRemoveTemplate->isEnabled());
        EXPECT_FALSE(wizard->NextButton->isEnabled());
    }
}

TEST_F(TemplatePageTest, RowsShowTheDescriptionOrTheFileName)
{
    // An empty description still counts as present: the name is passed over and the row shows
    // "b.xml". Without a description the name is shown, as for a.xml, and with neither the file
    // name is, as for c.xml.
    write("b.xml", renameTemplate("description=\"\" name=\"Ignored\""));
    write("a.xml", renameTemplate("name=\"Named\""));
    write("c.xml", renameTemplate("version=\"1.1\""));
    // A template of the other kind and a file that is no XML are both left out, without a row of
    // their own.
    write("x.xml", removeTagsTemplate("name=\"Other kind\""));
    write("y.xml", "no xml");
    // The wizard is not shown here: the list is filled by the time the constructor returns.
    TemplateWizard wizard(1);
    EXPECT_EQ(rows(*wizard.Page),
              (QStringList{QStringLiteral("Named"), QStringLiteral("b.xml"), QStringLiteral("c.xml")}));
    // The paths come in the order of the rows, so an index into one list fits the other.
    EXPECT_EQ(wizard.Page->TemplatePaths(),
              (QStringList{m_folder + QStringLiteral("a.xml"), m_folder + QStringLiteral("b.xml"),
                           m_folder + QStringLiteral("c.xml")}));
}

TEST_F(TemplatePageTest, SelectTemplateFilePrefersTheExactPathThenIgnoresCase)
{
    // The two names differ in case only, so the test needs a file system that keeps them as two
    // files.
    write("Mine.xml", renameTemplate("name=\"Upper\""));
    write("mine.xml", renameTemplate("name=\"Lower\""));
    write("other.xml", renameTemplate("name=\"Other\""));
    auto wizard = open(1);
    TWizardSelectTemplatePage &page = *wizard->Page;
    // "MINE.XML" has no exact match and fits two files when case is ignored; Mine.xml is the one
    // expected. "missing.xml" fits none, so Mine.xml stays selected from the case before.
    const struct {
        const char *path;
        const char *selected; // nullptr: the selection stays as it was
    } cases[] = {
        {"mine.xml", "mine.xml"}, {"Mine.xml", "Mine.xml"}, {"OTHER.XML", "other.xml"},
        {"MINE.XML", "Mine.xml"}, {"missing.xml", nullptr},
    };
    QString before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        page.SelectTemplateFile(m_folder + QLatin1String(c.path));
        const QString expected = c.selected ? m_folder + QLatin1String(c.selected) : before;
        EXPECT_EQ(page.GetSelectedTemplateFile(), expected);
        // The current item has to move along with the selection, since Qt starts keyboard
        // navigation from the current item.
        EXPECT_EQ(page.TemplateListView->currentItem()->isSelected(), true);
        before = page.GetSelectedTemplateFile();
    }
}

TEST_F(TemplatePageTest, RemoveAsksAndDeletesOnYesOnly)
{
    write("a.xml", renameTemplate("name=\"A\""));
    write("b.xml", renameTemplate("name=\"B\""));
    auto wizard = open(1);
    TWizardSelectTemplatePage &page = *wizard->Page;
    clickRadio(page.EditRadioButton);

    // The question is answered while the click is being handled, so the reply has to be set before
    // it.
    m_home.Answer = false;
    clickRow(page, 0);
    QTest::mouseClick(page.RemoveTemplateButton, Qt::LeftButton);
    EXPECT_EQ(m_home.Questions, QStringList{QStringLiteral("Do you want to remove the selected template?")});
    EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("a.xml")));
    EXPECT_EQ(rows(page), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // A No keeps the selection, and the second click on Remove relies on that: it asks about the
    // same row without a new click in the list.
    EXPECT_EQ(page.GetSelectedTemplateFile(), m_folder + QStringLiteral("a.xml"));

    m_home.Answer = true;
    QTest::mouseClick(page.RemoveTemplateButton, Qt::LeftButton);
    EXPECT_EQ(m_home.Questions.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("a.xml")));
    EXPECT_EQ(rows(page), QStringList{QStringLiteral("B")});
    // Row B must not inherit the selection, or another click on Remove would be aimed at a
    // template the user never chose. Edit without a selection also turns Next off.
    EXPECT_EQ(page.SelectedIndex(), -1);
    EXPECT_FALSE(page.actRemoveTemplate->isEnabled());
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    EXPECT_TRUE(m_home.Messages.isEmpty());
}

TEST_F(TemplatePageTest, AFailedRemoveSaysWhyAndKeepsTheRow)
{
    write("a.xml", renameTemplate("name=\"A\""));
    auto wizard = open(1);
    TWizardSelectTemplatePage &page = *wizard->Page;
    // The page is still in New mode, so this also shows that Remove depends on the selection and
    // not on the mode.
    clickRow(page, 0);
    // Something else made the file a folder with content: it cannot be deleted.
    ASSERT_TRUE(QFile::remove(m_folder + QStringLiteral("a.xml")));
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("a.xml/inside")));
    QTest::mouseClick(page.RemoveTemplateButton, Qt::LeftButton);
    ASSERT_EQ(m_home.Messages.size(), 1);
    EXPECT_TRUE(m_home.Messages.at(0).startsWith(m_folder + QStringLiteral("a.xml: ")))
        << m_home.Messages.at(0).toStdString();
    // The message must be longer than the "path: " prefix, so some reason has to follow it.
    EXPECT_GT(m_home.Messages.at(0).size(), (m_folder + QStringLiteral("a.xml: ")).size());
    EXPECT_EQ(rows(page), QStringList{QStringLiteral("A")});
    EXPECT_EQ(page.GetSelectedTemplateFile(), m_folder + QStringLiteral("a.xml"));
    EXPECT_TRUE(page.actRemoveTemplate->isEnabled());
}

TEST_F(TemplatePageTest, ModesAndAFinishingWizard)
{
    write("a.xml", renameTemplate("name=\"A\""));
    TemplateWizard wizard(1);
    TWizardSelectTemplatePage &page = *wizard.Page;
    // The order counts, as the page keeps its mode between the calls: 0 is set while the mode is 3
    // and gives 1, and 7 is set while it is 2 and leaves 2.
    const struct {
        int set;
        quint8 mode;
    } modes[] = {{3, 3}, {0, 1}, {2, 2}, {7, 2}, {1, 1}};
    for (const auto &m : modes) {
        page.SetMode(quint8(m.set));
        EXPECT_EQ(page.GetMode(), m.mode) << m.set;
    }
    TemplateWizard fresh(1);
    // Qt does not let the checked button of an auto-exclusive group be unchecked, so this has to
    // come before setChecked(false).
    fresh.Page->NewRadioButton->setAutoExclusive(false);
    fresh.Page->NewRadioButton->setChecked(false);
    // With no button checked the mode is 0, which allows no Next and leads to no page.
    EXPECT_EQ(fresh.Page->GetMode(), 0);
    EXPECT_FALSE(fresh.Page->CanEnableNext());
    EXPECT_EQ(fresh.Page->GetNextPageIndex(), TAbstractWizardPageFrame::NoPage);

    // While the wizard finishes, the selection is not taken.
    wizard.setFinishing(true);
    page.TemplateListView->topLevelItem(0)->setSelected(true);
    // The tree was told to select the row, yet the page must report no selection.
    EXPECT_EQ(page.SelectedIndex(), -1);
    EXPECT_FALSE(page.actRemoveTemplate->isEnabled());
}
