/*
 * Checks a list view that mixes ordinary rows with caption rows, which are taller, show their text
 * apart from the normal cell text and have a grey-to-white rule drawn in them. The fixture shows a
 * list with captions at rows 0 and 3 and ordinary rows at 1, 2 and 4, and the tests rely on those
 * numbers. Focus is checked by sending real clicks and keys and reading the current row. Drawing
 * is checked by rendering the viewport into an image and comparing single pixels, so row heights,
 * the rule's position and column widths all enter into the expected coordinates.
 */
#include "controls/WindowsXPStaticListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StaticListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = std::make_unique<TWindowsXPStaticListView>();
        list->setColumnCount(2);
        // The second argument makes the row a caption.
        list->AddRow({"Programs"}, true);
        list->AddRow({"Player", "/usr/bin/orsen"}, false);
        list->AddRow({"Editor", "/usr/bin/editor"}, false);
        list->AddRow({"Folders"}, true);
        list->AddRow({"Temp", "/tmp"}, false);
        list->resize(300, 200);
        list->show();
    }

    // Gives -1 when the list has no current row.
    int CurrentRow() const { return list->currentIndex().isValid() ? list->currentIndex().row() : -1; }
    // Sets the current row without a click or a key, to give a test its starting point.
    void Focus(int row) { list->setCurrentIndex(list->model()->index(row, 0)); }
    // The point is in viewport coordinates, which is what a click sent to the viewport needs.
    QPoint CellCentre(int row, int column) const
    {
        return list->visualRect(list->model()->index(row, column)).center();
    }

    std::unique_ptr<TWindowsXPStaticListView> list;
};

} // namespace

TEST_F(StaticListViewTest, CaptionRowsShowTheirCaptionAsStaticTextOnly)
{
    const QTreeWidgetItem *caption = list->topLevelItem(0);
    const QTreeWidgetItem *row = list->topLevelItem(1);
    // The normal text of a caption is empty, so code that reads text(0) finds nothing there; the
    // caption has to be read through StaticText.
    EXPECT_EQ(caption->text(0), QString());
    EXPECT_EQ(TWindowsXPStaticListView::StaticText(caption, 0), QStringLiteral("Programs"));
    EXPECT_EQ(row->text(0), QStringLiteral("Player"));
    EXPECT_EQ(row->text(1), QStringLiteral("/usr/bin/orsen"));
    EXPECT_EQ(TWindowsXPStaticListView::StaticText(row, 0), QString());
    EXPECT_EQ(caption->text(1), QString());
    // Asking for a column far past the filled cells gives an empty text.
    EXPECT_EQ(row->text(25), QString());
}

TEST_F(StaticListViewTest, CaptionRowsAreTallerThanOrdinaryRows)
{
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(0)).height(), 28);
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(1)).height(), 16);
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(3)).height(), 28);
}

TEST_F(StaticListViewTest, GradientRunsFromGreyToWhiteInAHundredSteps)
{
    const QList<QColor> colours = TWindowsXPStaticListView::GradientColours();
    ASSERT_EQ(colours.size(), 100);
    EXPECT_EQ(colours.first(), QColor(170, 170, 170));
    // Each step adds 0.85 to the grey value: 170 + 20 * 0.85 = 187, and the last step, 99, gives
    // 254.15, cut to 254. Pure white is not reached.
    EXPECT_EQ(colours.at(20), QColor(187, 187, 187));
    EXPECT_EQ(colours.last(), QColor(254, 254, 254));

    const QImage shown = list->viewport()->grab().toImage();
    const QRect caption = list->visualItemRect(list->topLevelItem(0));
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // edge; the rule lies 7 pixels above that.
    const int y = caption.bottom() + 1 - 7;
    EXPECT_EQ(shown.pixelColor(0, y), colours.at(0));
    // Each colour is two pixels wide: x = 101 falls on colour 50 and x = 199 on colour 99, the
    // last.
    EXPECT_EQ(shown.pixelColor(101, y), colours.at(50));
    EXPECT_EQ(shown.pixelColor(199, y), colours.at(99));
}

TEST_F(StaticListViewTest, ClickOnACaptionDoesNotFocusIt)
{
    // Another row has the focus first, so a refused click shows as no change.
    Focus(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(0, 0));
    EXPECT_EQ(CurrentRow(), 2);
    // A click on an ordinary row does move the focus, which shows that the clicks arrive at all.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(4, 0));
    EXPECT_EQ(CurrentRow(), 4);
    // Column 1 of a caption row may take the focus.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3, 1));
    EXPECT_EQ(CurrentRow(), 3);
}

// The table covers a plain step, a step over a caption and both wraps. Row 0 is a caption, so
// going down from row 4 ends on row 1, and going up from row 1 ends on row 4.
TEST_F(StaticListViewTest, ArrowKeysStepOverCaptionRows)
{
    struct Case {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {2, Qt::Key_Down, 4}, // over the "Folders" caption
        {4, Qt::Key_Up, 2},   {1, Qt::Key_Down, 2},
        {4, Qt::Key_Down, 1}, // wraps to the first row that takes the focus
        {1, Qt::Key_Up, 4},   // no row before the first caption: the last row
    };
    for (const Case &c : cases) {
        Focus(c.from);
        QTest::keyClick(list.get(), c.key);
        EXPECT_EQ(CurrentRow(), c.to) << "from " << c.from << " key " << c.key;
        // The two flags tell the direction of the latest key only; a Down after an Up has to clear
        // the Up flag.
        EXPECT_EQ(list->MovingDown(), c.key == Qt::Key_Down);
        EXPECT_EQ(list->MovingUp(), c.key == Qt::Key_Up);
    }
}

TEST_F(StaticListViewTest, CaptionIsDrawnInBlackWhateverTheTextColour)
{
    QPalette pal = list->palette();
    // With a blue text colour, black pixels in a row can only come from text that ignores the
    // palette.
    pal.setColor(QPalette::Text, QColor(0, 0, 200));
    list->setPalette(pal);
    const QImage shown = list->viewport()->grab().toImage();
    // Only exact black counts, so the blended pixels at the edges of letters are not taken for it.
    auto hasBlack = [&shown](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixelColor(x, y) == QColor(Qt::black))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasBlack(list->visualItemRect(list->topLevelItem(0))));
    EXPECT_FALSE(hasBlack(list->visualItemRect(list->topLevelItem(1))));
}

TEST_F(StaticListViewTest, SetTextChangesTheCellTheRowShows)
{
    QTreeWidgetItem *row = list->topLevelItem(4);
    row->setText(1, QStringLiteral("/var/tmp"));
    EXPECT_EQ(row->text(1), QStringLiteral("/var/tmp"));
    EXPECT_EQ(TWindowsXPStaticListView::Cell(row, 1), QStringLiteral("/var/tmp"));
    EXPECT_EQ(TWindowsXPStaticListView::Cell(row, 0), QStringLiteral("Temp"));
    // A cell past the filled ones.
    row->setText(3, QStringLiteral("third"));
    // Filling column 3 leaves the skipped column 2 empty, and the row keeps the new cell.
    EXPECT_EQ(row->text(3), QStringLiteral("third"));
    EXPECT_EQ(row->text(2), QString());

    QTreeWidgetItem *caption = list->topLevelItem(3);
    // On a caption row setText changes the static text, while the normal text stays empty.
    caption->setText(0, QStringLiteral("Places"));
    EXPECT_EQ(TWindowsXPStaticListView::StaticText(caption, 0), QStringLiteral("Places"));
    EXPECT_EQ(caption->text(0), QString());
}

// A repaint of the second column alone (a header drag, a changed cell) redraws
// the part of the rule that lies there.
TEST_F(StaticListViewTest, TheRuleSurvivesARepaintOfTheNextColumn)
{
    // The column border at x = 60 fixes the numbers below: x = 61 is the second column's second
    // pixel and falls on colour 61 / 2 = 30 of the rule, which is counted from the left of the row
    // and not from the column.
    list->setColumnWidth(0, 60);
    const QRect caption = list->visualItemRect(list->topLevelItem(0));
    const QRect secondColumn(60, caption.top(), list->viewport()->width() - 60, caption.height());
    QImage shown(list->viewport()->size(), QImage::Format_RGB32);
    // Magenta is not part of the gradient, so a pixel that still has it was not drawn.
    shown.fill(Qt::magenta);
    // The region lands at its own place in the picture.
    list->viewport()->render(&shown, secondColumn.topLeft(), QRegion(secondColumn));
    const QList<QColor> colours = TWindowsXPStaticListView::GradientColours();
    const int y = caption.bottom() + 1 - 7;
    EXPECT_EQ(shown.pixelColor(61, y), colours.at(30));
    EXPECT_EQ(shown.pixelColor(199, y), colours.at(99));
    EXPECT_EQ(shown.pixelColor(59, y), QColor(Qt::magenta)) << "only the second column was drawn";
}

// Sized to its contents, the first column holds every name and the bold caption.
TEST_F(StaticListViewTest, ColumnsSizedToContentsHoldTheirTexts)
{
    list->AddRow({"A much longer caption than any name"}, true);
    list->AddRow({"Downloaded pictures", "/home/u/Pictures"}, false);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Captions are measured in bold, which is the wider face; measured in the list's own font, the
    // column could come out too narrow for them.
    QFont bold = list->font();
    bold.setBold(true);
    const int width = list->columnWidth(0);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance("A much longer caption than any name"));
    EXPECT_GE(width, list->fontMetrics().horizontalAdvance("Downloaded pictures"));
    // The new rows are 5 and 6. Sizing the column to its contents must not change the heights of
    // either kind.
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(5)).height(), 28);
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(6)).height(), 16);
}
