// The player's select-columns dialog driven as a person would: its buttons, check
// boxes, width edit and the file it writes.
#include "player/gui/OrsenColumnChooser.h"

#include "controls/CLVDragTree.h"
#include "controls/CLVSpinEditXP.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/TranslationEngine.h"

#include "player/OrsenTestEnv.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each test its own columns file and an open dialog on it. The tests address rows by
// position: rows 0 to 3 start as the columns with ids 2, 3, 5 and 14 and widths 150, 200, 60 and
// 80, and only row 2 starts unchecked. A change to the file in SetUp therefore changes the
// expected numbers in nearly every test.
class SelectColumnsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The titles and headers are compared in English, so the language file is loaded before
        // the dialog is built.
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        m_file = m_world.File(QStringLiteral("columns.xml"));
        ASSERT_TRUE(zvtest::writeAll(
            m_file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                    "<ColumnsTemplate id=\"#zv_columns_orsen\" description=\"Orsen Column File\">"
                    "<column width=\"150\" visible=\"1\" id=\"2\"/>"
                    "<column width=\"200\" visible=\"1\" id=\"3\"/>"
                    "<column width=\"60\" visible=\"0\" id=\"5\"/>"
                    "<column width=\"80\" visible=\"1\" id=\"14\"/>"
                    "</ColumnsTemplate>\n"));
        m_dialog = std::make_unique<TSelectColumnsDialogBaseForm>(nullptr, m_file, OrsenColumnsSetup());
        m_dialog->show();
        // The tests click at real positions in the tree, which needs the window shown and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void TearDown() override
    {
        // The dialog is destroyed first, so no window is standing when the language changes.
        m_dialog.reset();
        m_language->LoadLanguageFile(QString());
    }

    TCLVDragTree *tree() const { return m_dialog->TemplateCLVDragTree; }
    QToolButton *button(const char *action) const
    {
        // Finds the button by object name: "actNone" looks for "actNoneButton". An unknown name
        // gives null.
        return m_dialog->findChild<QToolButton *>(QLatin1String(action) + QStringLiteral("Button"));
    }
    void selectRows(std::initializer_list<int> rows)
    {
        // Earlier selections are dropped first, so exactly the given rows end up selected.
        tree()->clearSelection();
        for (int row : rows)
            tree()->topLevelItem(row)->setSelected(true);
    }
    // A click on the row's check box.
    void clickCheck(int row)
    {
        QTreeWidgetItem *item = tree()->topLevelItem(row);
        // This rectangle supplies only the row's top and height; the left edge and width come from
        // the header's section 0, where the check box is drawn.
        const QRect rect = tree()->visualItemRect(item);
        QStyleOptionViewItem option;
        option.rect = QRect(tree()->header()->sectionViewportPosition(0), rect.top(),
                            tree()->header()->sectionSize(0), rect.height());
        // The style works out the indicator's place from this option, so the option has to say
        // that the cell has a check box. The resulting point is in viewport coordinates, which is
        // why the click goes to the viewport and not to the tree.
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            tree()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // Declared first and so destroyed last, after the dialog that works on a file in it.
    orsentest::OrsenWorld m_world;
    std::shared_ptr<TTranslationEngine> m_language;
    QString m_file;
    std::unique_ptr<TSelectColumnsDialogBaseForm> m_dialog;
};

TEST_F(SelectColumnsDialogTest, RowsShowTheFilesColumnsWithTheirTitles)
{
    ASSERT_EQ(tree()->topLevelItemCount(), 4);
    EXPECT_EQ(TSelectColumnsDialogBaseForm::DisplayName(tree()->topLevelItem(0)), QStringLiteral("Artist"));
    EXPECT_EQ(TSelectColumnsDialogBaseForm::DisplayName(tree()->topLevelItem(3)), QStringLiteral("Rating"));
    EXPECT_EQ(tree()->CellText(tree()->topLevelItem(1), 2), QStringLiteral("200"));
    EXPECT_EQ(tree()->topLevelItem(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree()->headerItem()->text(1), QStringLiteral("Column name"));
    EXPECT_EQ(tree()->headerItem()->text(2), QStringLiteral("Width"));
    EXPECT_EQ(TSelectColumnsDialogBaseForm::Instance(), m_dialog.get());
    // Nothing is selected yet, so there is no row whose width could be edited.
    EXPECT_FALSE(m_dialog->WidthSpinEdit->ControlEnabled());
}

TEST_F(SelectColumnsDialogTest, NoneAndAllDecideWhetherOkCanBePressed)
{
    QTest::mouseClick(button("actNone"), Qt::LeftButton);
    EXPECT_FALSE(tree()->AnyChecked());
    EXPECT_FALSE(m_dialog->OKButton->isEnabled());
    QTest::mouseClick(button("actAll"), Qt::LeftButton);
    // Row 2 is included, though the file has it hidden: All does not go back to the file's state,
    // it checks every row.
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        EXPECT_EQ(tree()->topLevelItem(i)->checkState(0), Qt::Checked) << i;
    EXPECT_TRUE(m_dialog->OKButton->isEnabled());
}

TEST_F(SelectColumnsDialogTest, UncheckingTheLastCheckedRowDisablesOk)
{
    // Clearing all rows first makes row 1 the only checked one, so the second click takes the
    // count from one to zero and OK has to follow.
    QTest::mouseClick(button("actNone"), Qt::LeftButton);
    clickCheck(1);
    ASSERT_EQ(tree()->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(m_dialog->OKButton->isEnabled());
    clickCheck(1);
    EXPECT_EQ(tree()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(m_dialog->OKButton->isEnabled());
}

TEST_F(SelectColumnsDialogTest, AWidthTypedWithTwoRowsSelectedChangesTheFirst)
{
    selectRows({1, 3});
    ASSERT_TRUE(m_dialog->WidthSpinEdit->ControlEnabled());
    // With rows 1 and 3 selected the edit shows the width of row 1, 200, and not the 80 of row 3.
    EXPECT_EQ(m_dialog->WidthSpinEdit->Value(), 200);
    QWidget *edit = m_dialog->WidthSpinEdit->EditControl();
    edit->setFocus();
    // Selects the old text so that the typed digits replace 200 instead of joining it. No Enter
    // follows: the row is expected to take 175 from the typing alone.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("175"));
    EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnWidth(tree()->topLevelItem(1)), 175);
    EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnWidth(tree()->topLevelItem(3)), 80);
}

TEST_F(SelectColumnsDialogTest, MoveButtonsStopAtTheEnds)
{
    selectRows({0});
    EXPECT_FALSE(m_dialog->actUp->isEnabled());
    EXPECT_TRUE(m_dialog->actDown->isEnabled());
    QTest::mouseClick(button("actDown"), Qt::LeftButton);
    // The column with id 2 has gone from row 0 to row 1. The selection went with it, so Up becomes
    // available without selecting again.
    EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnId(tree()->topLevelItem(1)), 2);
    EXPECT_TRUE(m_dialog->actUp->isEnabled());
    selectRows({3});
    EXPECT_FALSE(m_dialog->actDown->isEnabled());
}

TEST_F(SelectColumnsDialogTest, TheSavedFileKeepsTheOrderAndTheHiddenRows)
{
    // Row 2 is id 5, hidden and 60 wide. Moving it up swaps it with id 3 and leaves id 14 in row
    // 3, so the click on row 3 still reaches the rating.
    selectRows({2});
    QTest::mouseClick(button("actUp"), Qt::LeftButton); // Length before Title
    clickCheck(3);                                      // the rating hidden: the list shows it anyway
    m_dialog->SaveTemplate();

    const TXMLColumnsTemplateType saved = LoadColumnsTemplate(m_file);
    // The file read in SetUp had both an id and a description; the saved one carries neither.
    EXPECT_TRUE(saved.Id().isEmpty());
    EXPECT_TRUE(saved.Description().isEmpty());
    ASSERT_EQ(saved.Count(), 4);
    // The three arrays run in parallel, one entry per saved row: the second is id 5, still hidden,
    // with its width of 60 moved along with it.
    const int ids[] = {2, 5, 3, 14};
    const int visible[] = {1, 0, 1, 0};
    const int widths[] = {150, 60, 200, 80};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saved.Column(i).Id(), ids[i]) << i;
        EXPECT_EQ(saved.Column(i).Visible(), visible[i]) << i;
        EXPECT_EQ(saved.Column(i).Width(), widths[i]) << i;
    }
}

TEST_F(SelectColumnsDialogTest, AMissingFileKeepsTheDialogFromOpening)
{
    // The constructor itself throws, so no second dialog comes into being beside the fixture's.
    EXPECT_THROW(
        TSelectColumnsDialogBaseForm(nullptr, m_world.File(QStringLiteral("none.xml")), OrsenColumnsSetup()),
        EColumnTemplateError);
}

TEST_F(SelectColumnsDialogTest, ThePaintedDialog)
{
    selectRows({1});
    const QImage image = m_dialog->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // Where the screens of a run are collected (a display of its own, not offscreen).
    const QByteArray folder = qgetenv("ZV_SCREENSHOT_DIR");
    // Without the variable the test only checks that the dialog can be rendered; with it, the
    // picture is also written to that folder and a failed save fails the test.
    if (!folder.isEmpty())
        EXPECT_TRUE(image.save(
            QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("orsen-select-columns.png"))));
}

} // namespace
