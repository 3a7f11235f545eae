/*
 * Exercises the string grid control through a fixture that gives each test a fresh, shown grid
 * with four titled columns and five data rows. Tests change cells by direct calls and by simulated
 * keys, then read them back by column and row, where row 0 holds the titles. Rewriting a cell to
 * its normal form depends on state the grid carries: a key must have reached the grid first, and
 * the cell must then be committed or left. Tests of locale-dependent masks switch the default
 * locale and build their own grid afterwards.
 */
#include "controls/CLVStringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScopedLocale {
public:
    // The member initialiser runs before the body, so QLocale() still gives the old default here.
    // The destructor puts it back even when an assertion leaves the test early, which keeps a
    // German comma out of later tests.
    explicit ScopedLocale(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built before the test body runs, so a ScopedLocale opened in a body does not cover this
        // grid's construction.
        grid = std::make_unique<TCLVStringGrid>();
        grid->SetColumns(QStringLiteral("Title,Length,Rel. Year,BPM"), QStringLiteral("120,70,60,60"));
        // The count includes the title row: 6 means titles in row 0 and data in rows 1 to 5.
        grid->SetRowCount(6);
        grid->resize(400, 200);
        grid->show();
    }

    // Grid rows count the title row and model rows do not, so grid row 1 is model row 0. Pass a
    // data row only, as row 0 would ask the model for row -1.
    QModelIndex Index(int column, int row) const { return grid->model()->index(row - 1, column); }

    // Opens the cell's editor the way a user does, by typing into it.
    QLineEdit *OpenEditor(int column, int row)
    {
        // F2 goes to the grid and acts on its current cell, so the cell has to be made current
        // first. Callers check the returned editor for null before using it.
        grid->setCurrentIndex(Index(column, row));
        QTest::keyClick(grid.get(), Qt::Key_F2);
        return grid->InplaceEditor();
    }

    std::unique_ptr<TCLVStringGrid> grid;
};

} // namespace

TEST_F(StringGridTest, SetColumnsNamesColumnsAndFallsBackTo64ForBadWidths)
{
    TCLVStringGrid other;
    other.SetColumns(QStringLiteral("A,B"), QStringLiteral("80,x"));
    EXPECT_EQ(other.columnCount(), 2);
    EXPECT_EQ(other.Cells(0, 0), QStringLiteral("A"));
    EXPECT_EQ(other.Cells(1, 0), QStringLiteral("B"));
    EXPECT_EQ(other.columnWidth(0), 80);
    // The width "x" is not a number, so column B gets 64 instead.
    EXPECT_EQ(other.columnWidth(1), 64);
    EXPECT_EQ(other.ColumnOfTitle(QStringLiteral("B")), 1);
    // The title lookup respects case and answers -1 when nothing matches.
    EXPECT_EQ(other.ColumnOfTitle(QStringLiteral("b")), -1);
}

TEST_F(StringGridTest, EditMasksFollowTheColumnTitles)
{
    // Has to precede the grid, whose BPM mask is expected with the German decimal comma. Being
    // declared first, it is also destroyed last, after the grid.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TCLVStringGrid localGrid;
    localGrid.SetColumns(QStringLiteral("Title,Length,Rel. Year,BPM"), QString());
    EXPECT_EQ(localGrid.BPMMask(), QStringLiteral("999,99;1;_"));
    EXPECT_EQ(localGrid.GetEditMask(0), QString());
    EXPECT_EQ(localGrid.GetEditMask(1), QStringLiteral("99:99:99;1;_"));
    EXPECT_EQ(localGrid.GetEditMask(2), QStringLiteral("9999;1;_"));
    EXPECT_EQ(localGrid.GetEditMask(3), QStringLiteral("999,99;1;_"));

    localGrid.SetRowCount(3);
    localGrid.SetDefaultCells();
    // Three rows leave rows 1 and 2 for data, so the loop skips the titles. The Title column has
    // no mask and its default stays empty.
    for (int row = 1; row < 3; ++row) {
        EXPECT_EQ(localGrid.Cells(1, row), QStringLiteral("00:00:00"));
        EXPECT_EQ(localGrid.Cells(2, row), QStringLiteral("2001"));
        EXPECT_EQ(localGrid.Cells(3, row), QStringLiteral("000,00"));
        EXPECT_EQ(localGrid.Cells(0, row), QString());
    }
}

TEST_F(StringGridTest, DefaultBPMUsesThePointWhereTheLocaleDoes)
{
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TCLVStringGrid localGrid;
    localGrid.SetColumns(QStringLiteral("BPM"), QStringLiteral("60"));
    localGrid.SetRowCount(2);
    localGrid.SetDefaultCells();
    EXPECT_EQ(localGrid.BPMMask(), QStringLiteral("999.99;1;_"));
    EXPECT_EQ(localGrid.Cells(0, 1), QStringLiteral("000.00"));
}

TEST_F(StringGridTest, LeavingACellNormalisesItByItsColumn)
{
    struct Case {
        int column;
        const char *typed;
        const char *kept;
    } cases[] = {
        {1, "1_:2_:__", "10:20:00"}, {1, "1 :2 :  ", "10:20:00"}, {2, "19__", "19"},
        {2, " 2_0_", "20"},          {3, "12_.5_", "120.50"},     {0, "some title", "some title"},
    };
    for (const Case &c : cases) {
        grid->SelectCell(c.column, 2);
        QTest::keyClick(grid.get(), Qt::Key_Right); // the grid's own key: its editor is now in use
        // The Right key can move the current cell, so the cell is selected again before its raw
        // text is put in. Selecting row 3 afterwards is what leaves the cell and triggers the
        // rewrite.
        grid->SelectCell(c.column, 2);
        grid->SetCells(c.column, 2, QString::fromLatin1(c.typed));
        grid->SelectCell(c.column, 3);
        EXPECT_EQ(grid->Cells(c.column, 2), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST_F(StringGridTest, NothingIsNormalisedBeforeTheEditorIsInUse)
{
    grid->SetCells(1, 1, QStringLiteral("1_:2_:__"));
    grid->SelectCell(1, 1);
    // The cell is left just as in the test above, but no key has reached the grid, so the raw text
    // survives.
    grid->SelectCell(1, 2);
    EXPECT_FALSE(grid->EditorTaken());
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("1_:2_:__"));
}

TEST_F(StringGridTest, TypingIntoTheMaskedEditorAndPressingReturnStoresTheNormalForm)
{
    QLineEdit *editor = OpenEditor(1, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->inputMask().isEmpty());
    EXPECT_EQ(editor->palette().color(QPalette::Base), TCLVStringGrid::CellColor(1, false));
    editor->selectAll();
    editor->del();
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, QStringLiteral("1"));
    // In the mask 99:99:99 the positions 0 and 1 are digits and 2 is the colon, so position 3
    // starts the second group. The gaps left after each digit are what Return has to fill.
    editor->setCursorPosition(3);
    QTest::keyClicks(editor, QStringLiteral("2"));
    EXPECT_EQ(editor->displayText(), QStringLiteral("1_:2_:__"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("10:20:00"));

    QLineEdit *year = OpenEditor(2, 1);
    ASSERT_NE(year, nullptr);
    year->selectAll();
    year->del();
    year->setCursorPosition(0);
    QTest::keyClicks(year, QStringLiteral("19"));
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("19"));
}

TEST_F(StringGridTest, CapitalizerConvertsTextColumnsOnlyWhenSet)
{
    grid->SelectCell(0, 1);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QList<bool> enabledFlags;
    grid->SetCapitalizer([&enabledFlags](const QString &text, bool enabled) {
        enabledFlags << enabled;
        return enabled ? text.toUpper() : text;
    });

    for (bool use : {false, true}) {
        grid->SetUseCapitalizer(use);
        grid->SetCells(0, 1, QStringLiteral("the title"));
        grid->SelectCell(0, 1);
        grid->CommitCell();
        EXPECT_EQ(grid->Cells(0, 1), use ? QStringLiteral("THE TITLE") : QStringLiteral("the title"));
    }
    // One entry for each pass shows that the callback runs on every commit, even with capitalizing
    // off, and learns the setting from its flag.
    EXPECT_EQ(enabledFlags, (QList<bool>{false, true}));
}

TEST_F(StringGridTest, FillColumnCopiesTheSelectedCellIntoTheOtherDataRows)
{
    for (int row = 1; row < 6; ++row)
        grid->SetCells(0, row, QStringLiteral("row %1").arg(row));
    grid->SetCells(1, 3, QStringLiteral("untouched"));
    grid->SelectCell(0, 3);
    grid->FillColumnFromSelection();
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Title"));
    for (int row = 1; row < 6; ++row)
        EXPECT_EQ(grid->Cells(0, row), QStringLiteral("row 3")) << row;
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Cells(1, 3), QStringLiteral("untouched"));
    EXPECT_EQ(grid->Cells(1, 1), QString());
}

TEST_F(StringGridTest, DeleteEmptiesTheCurrentCellAndSelectingRaisesCellChanged)
{
    grid->SetCells(0, 2, QStringLiteral("gone"));
    int changes = 0;
    QObject::connect(grid.get(), &TCLVStringGrid::CellChanged, [&changes] { ++changes; });
    grid->SelectCell(0, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->CurrentCol(), 0);
    // Selecting the cell that is already current raises the signal again, so listeners cannot take
    // it as proof of a move.
    grid->SelectCell(0, 2);
    EXPECT_EQ(changes, 2);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(grid->Cells(0, 2), QString());
}

TEST_F(StringGridTest, DataRowsAlternateTheirColours)
{
    EXPECT_EQ(TCLVStringGrid::CellColor(1, false), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(TCLVStringGrid::CellColor(2, false), QColor(0xEE, 0xEE, 0xEE));
    // Selection lowers red and green by 0x21 and leaves blue alone: FF becomes DE, and EE becomes
    // CD.
    EXPECT_EQ(TCLVStringGrid::CellColor(1, true), QColor(0xDE, 0xDE, 0xFF));
    EXPECT_EQ(TCLVStringGrid::CellColor(2, true), QColor(0xCD, 0xCD, 0xEE));

    grid->SelectCell(0, 1);
    const QImage shown = grid->viewport()->grab().toImage();
    const QRect second = grid->visualRect(Index(1, 2));
    // visualRect uses viewport coordinates, which is why the viewport is grabbed and not the whole
    // grid. The sampled pixel lies just inside the lower right corner, clear of the cell's edge.
    EXPECT_EQ(shown.pixelColor(second.right() - 2, second.bottom() - 1), QColor(0xEE, 0xEE, 0xEE));
    const QRect selected = grid->visualRect(Index(0, 1));
    EXPECT_EQ(shown.pixelColor(selected.right() - 2, selected.bottom() - 1), QColor(0xDE, 0xDE, 0xFF));
}
