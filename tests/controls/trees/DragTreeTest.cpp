/*
 * Checks the tree whose rows can be reordered by moving the selection or by dragging it, and which
 * can fill itself from a stored column layout. The fixture gives each test a new four-column tree
 * under its own scoped home; rows come from Fill, or from the integers WriteLayout stores in four
 * subkeys. The drag tests keep one order of calls: a press row is set, BeginDrag accepts the
 * selection, then AcceptsDropAt and DropAt take a target row. The distance moved is counted from
 * the press row and not from the top of the block, so the press row is state that every drop
 * depends on.
 */
#include "controls/CLVDragTree.h"

#include "platform/KeyStore.h"
#include "support/TestEnv.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DragTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key cache is reset with the new home in place, and again in TearDown before that
        // home goes, so that keys held for one test do not reach the next.
        m_home = std::make_unique<zvtest::ScopedHome>();
        KeyStore::resetCache();
        tree = std::make_unique<TCLVDragTree>();
        tree->setColumnCount(4);
        tree->resize(300, 300);
    }
    void TearDown() override
    {
        // The tree goes first, while the home and the key store it was made with are still there.
        tree.reset();
        KeyStore::resetCache();
        m_home.reset();
    }

    void Fill(const QStringList &names)
    {
        for (const QString &name : names)
            tree->AddNode(TDragTreeNode{name, QStringLiteral("80"), QStringLiteral("Left"), 0, 0});
        // The limit is exclusive: for six names it is 6, so row 5 is the last place a row can move
        // to.
        tree->SetMaxItemIndex(int(names.size()));
    }
    void Select(std::initializer_list<int> rows)
    {
        // Without this, rows selected by an earlier call would stay in the block.
        tree->clearSelection();
        // Each row must exist, since topLevelItem gives null for an index out of range and the
        // result is used at once.
        for (int row : rows)
            tree->topLevelItem(row)->setSelected(true);
    }
    // The names are joined without a separator, so one-letter names show the whole arrangement as
    // one word, such as "ABECDF".
    QString Order() const
    {
        QString out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out += TCLVDragTree::Node(tree->topLevelItem(i)).Name;
        return out;
    }
    // Names come in row order, not in the order of selection, so comparing two results also
    // compares how the selected rows follow one another.
    QStringList SelectedNames() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->isSelected())
                out << TCLVDragTree::Node(tree->topLevelItem(i)).Name;
        return out;
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    std::unique_ptr<TCLVDragTree> tree;
};

} // namespace

// Selected rows trade places with their unselected neighbours, and a block already at the edge
// stays put. Rows 1 and 3 moved up show that the selection need not be connected: B passes A and D
// passes C, which turns ABCDEF into BADCEF.
TEST_F(DragTreeTest, MoveUpAndDownShiftTheSelectedBlockWithinTheRows)
{
    struct Case {
        std::vector<int> selected;
        bool up;
        const char *order;
    } cases[] = {
        {{2, 3}, true, "ACDBEF"},  {{2, 3}, false, "ABECDF"}, {{0}, true, "ABCDEF"}, {{5}, false, "ABCDEF"},
        {{0, 1}, false, "CABDEF"}, {{4, 5}, true, "ABCEFD"},  {{}, true, "ABCDEF"},  {{1, 3}, true, "BADCEF"},
    };
    for (const Case &c : cases) {
        tree->clear();
        Fill({"A", "B", "C", "D", "E", "F"});
        tree->clearSelection();
        // The loop repeats what Select does because Select takes an initializer_list, which a
        // vector cannot be turned into.
        for (int row : c.selected)
            tree->topLevelItem(row)->setSelected(true);
        const QStringList before = SelectedNames();
        if (c.up)
            tree->MoveSelectionUp();
        else
            tree->MoveSelectionDown();
        EXPECT_EQ(Order(), QString::fromLatin1(c.order));
        EXPECT_EQ(SelectedNames(), before) << "the moved rows stay selected";
    }
}

TEST_F(DragTreeTest, MoveDownStopsAtMaxItemIndex)
{
    Fill({"A", "B", "C", "D"});
    // This replaces the limit of 4 that Fill set. Row 2 would have to go to row 3, which exists
    // but is not below the limit of 3, so nothing moves.
    tree->SetMaxItemIndex(3);
    Select({2});
    tree->MoveSelectionDown();
    EXPECT_EQ(Order(), QStringLiteral("ABCD"));
}

TEST_F(DragTreeTest, BlockDraggedByItsMiddleRowMovesByThePressToDropDistance)
{
    Fill({"A", "B", "C", "D", "E", "F", "G", "H"});
    // The rows need a place on screen before visualItemRect can say where to press.
    tree->show();
    Select({2, 3, 4});
    // The press on the block's middle row keeps the selection for the drag.
    const QPoint middle = tree->visualItemRect(tree->topLevelItem(3)).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_EQ(tree->MouseDownIndex(), 3);
    ASSERT_TRUE(tree->BeginDrag());

    // Two rows below the block's last row.
    ASSERT_TRUE(tree->AcceptsDropAt(6));
    // The press was on row 3 and the drop is on row 6, so the block moves by 3: rows 2 to 4 become
    // rows 5 to 7, and F, G and H close up above them.
    tree->DropAt(6);
    EXPECT_EQ(Order(), QStringLiteral("ABFGHCDE"));
    EXPECT_EQ(SelectedNames(), (QStringList{"C", "D", "E"}));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
}

// A drop is accepted when the distance from the press row is not zero and the whole block still
// fits in the rows. With rows 2 to 4 pressed at 3, row 1 means a move by -2 to rows 0 to 2, which
// fits; row 0 would put the block's top at -1. Row 6 ends the block at row 7, the last one, and
// row 7 would end it at 8.
TEST_F(DragTreeTest, DragOverIsRefusedOnThePressRowAndBeyondTheEnds)
{
    Fill({"A", "B", "C", "D", "E", "F", "G", "H"});
    Select({2, 3, 4});
    // Setting the index directly stands in for a mouse press, so this test does not have to show
    // the tree.
    tree->SetMouseDownIndex(3);
    ASSERT_TRUE(tree->BeginDrag());
    struct Case {
        int row;
        bool accepted;
    } cases[] = {{3, false}, {2, true}, {1, true}, {0, false}, {4, true}, {6, true}, {7, false}, {-1, false}};
    for (const Case &c : cases)
        EXPECT_EQ(tree->AcceptsDropAt(c.row), c.accepted) << "row " << c.row;

    // DropAt makes the same check itself: a drop on a refused row leaves the order alone, and the
    // drag can still be finished by the next drop.
    tree->DropAt(3);
    EXPECT_EQ(Order(), QStringLiteral("ABCDEFGH"));
    tree->DropAt(1);
    EXPECT_EQ(Order(), QStringLiteral("CDEABFGH"));
}

TEST_F(DragTreeTest, PressOnNoRowCountsAsRowZeroAndDragNeedsASelection)
{
    Fill({"A", "B"});
    tree->show();
    // A value other than 0 is put in first, so that the 0 found later can only come from the
    // press.
    tree->SetMouseDownIndex(5);
    // The point lies well below the two rows, so no item is hit.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 280));
    EXPECT_EQ(tree->MouseDownIndex(), 0);
    tree->clearSelection();
    EXPECT_FALSE(tree->BeginDrag());
}

TEST_F(DragTreeTest, CheckAllAndUncheckAllOverwriteEveryState)
{
    Fill({"A", "B", "C"});
    tree->topLevelItem(1)->setCheckState(0, Qt::PartiallyChecked);
    // A partly checked row does not count as checked.
    EXPECT_FALSE(tree->AnyChecked());
    tree->CheckAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tree->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_TRUE(tree->AnyChecked());
    // One row is made partly checked again, so UncheckAll has to clear both other states.
    tree->topLevelItem(2)->setCheckState(0, Qt::PartiallyChecked);
    tree->UncheckAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tree->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->LastSelectedIndex(), -1);
}

TEST_F(DragTreeTest, ColumnsShowNameNumberAndAlignment)
{
    // Column 0 has no text, and the name starts in column 1. Column 2 shows the 7 from the
    // initialiser, not the 120.
    QTreeWidgetItem *item = tree->AddNode(TDragTreeNode{"Artist", "120", "Right", 7, 2});
    EXPECT_EQ(item->text(0), QString());
    EXPECT_EQ(item->text(1), QStringLiteral("Artist"));
    EXPECT_EQ(item->text(2), QStringLiteral("7"));
    EXPECT_EQ(item->text(3), QStringLiteral("Right"));

    // The handler is set after the row was added and still changes what the row shows, so texts
    // are worked out when they are asked for.
    tree->SetTextHandler(
        [](const QTreeWidgetItem *, int column) { return QStringLiteral("own %1").arg(column); });
    EXPECT_EQ(item->text(1), QStringLiteral("own 1"));
}

namespace {

// The path has no leading backslash, as SetRegKey gets it; direct access through RegistryKey puts
// one in front.
const QString kLayoutKey = QStringLiteral("Software\\Calverin Design\\Zelvar2\\Test Columns");

// Stores each tuple as name, order, width, alignment and visibility. A column is spread over four
// subkeys, with its name as the value name in each, so one RegistryKey is opened anew before every
// write.
void WriteLayout(const QList<std::tuple<QString, int, int, int, int>> &columns)
{
    RegistryKey reg;
    for (const auto &[name, order, width, align, visible] : columns) {
        reg.openKey(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Order"), true);
        reg.writeInteger(name, order);
        reg.openKey(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Width"), true);
        reg.writeInteger(name, width);
        reg.openKey(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Align"), true);
        reg.writeInteger(name, align);
        reg.openKey(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Visible"), true);
        reg.writeInteger(name, visible);
    }
}

} // namespace

TEST_F(DragTreeTest, LayoutIsRestoredInItsStoredOrderWhenShown)
{
    // The columns are listed out of order on purpose: the rows must follow the stored positions,
    // Title 0, Album 1, Artist 2 and Track 3.
    WriteLayout(
        {{"Album", 1, 150, 0, 1}, {"Title", 0, 200, 2, 0}, {"Track", 3, 40, 1, 1}, {"Artist", 2, 120, 7, 1}});
    tree->SetRegKey(kLayoutKey);
    // The tree is disabled first, so that finding it enabled shows that the load did it.
    tree->setEnabled(false);
    tree->show();

    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(Order(), QStringLiteral("TitleAlbumArtistTrack"));
    EXPECT_EQ(tree->MaxItemIndex(), 4);
    EXPECT_TRUE(tree->isEnabled());
    const TDragTreeNode title = TCLVDragTree::Node(tree->topLevelItem(0));
    EXPECT_EQ(title.Width, QStringLiteral("200"));
    EXPECT_EQ(title.AlignName, QStringLiteral("Right"));
    EXPECT_EQ(title.OrderIndex, 0);
    // Track has the stored alignment 1, which gives Center. Artist below has 7, which matches no
    // alignment and falls back to Left.
    EXPECT_EQ(TCLVDragTree::Node(tree->topLevelItem(3)).AlignName, QStringLiteral("Center"));
    EXPECT_EQ(TCLVDragTree::Node(tree->topLevelItem(2)).AlignName, QStringLiteral("Left"));
    // The check box mirrors the stored visibility: 0 for Title, 1 for Album.
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
}

// Three columns are stored, so positions 0, 1 and 2 are looked up. A is at 0, nothing is at 1 and
// C is at 2, while D at position 3 is not reached. The limit follows the two rows made, not the
// three stored.
TEST_F(DragTreeTest, GapInTheOrderDropsThePositionsPastTheCount)
{
    WriteLayout({{"A", 0, 10, 0, 1}, {"C", 2, 10, 0, 1}, {"D", 3, 10, 0, 1}});
    tree->SetRegKey(kLayoutKey);
    tree->LoadLayout();
    EXPECT_EQ(Order(), QStringLiteral("AC"));
    EXPECT_EQ(tree->MaxItemIndex(), 2);
}

// Showing the tree loads the layout only into an empty tree that has a key, so rows already there
// are neither replaced nor added to.
TEST_F(DragTreeTest, LayoutLoadLeavesATreeWithRowsOrWithoutKeyAlone)
{
    WriteLayout({{"A", 0, 10, 0, 1}});
    tree->SetRegKey(kLayoutKey);
    Fill({"X"});
    tree->show();
    EXPECT_EQ(Order(), QStringLiteral("X"));

    TCLVDragTree noKey;
    noKey.show();
    EXPECT_EQ(noKey.topLevelItemCount(), 0);
}

TEST_F(DragTreeTest, MissingLayoutKeysAreCreatedEmpty)
{
    tree->SetRegKey(kLayoutKey);
    tree->LoadLayout();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    RegistryKey reg;
    EXPECT_TRUE(reg.keyExists(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Order")));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Width")));
}

TEST_F(DragTreeTest, ValueThatIsNoIntegerFailsTheLoadButNotTheWindow)
{
    WriteLayout({{"A", 0, 10, 0, 1}});
    RegistryKey reg;
    reg.openKey(QStringLiteral("\\") + kLayoutKey + QStringLiteral("\\Width"), true);
    // A text takes the place of the integer width, so reading it as an integer throws.
    reg.writeString(QStringLiteral("A"), QStringLiteral("wide"));
    tree->SetRegKey(kLayoutKey);
    EXPECT_THROW(tree->LoadLayout(), ERegistryException);

    // A direct LoadLayout passes the exception on, but showing must hold it back, since Qt does
    // not support exceptions that leave an event handler. The tree then stays empty.
    TCLVDragTree shown;
    shown.SetRegKey(kLayoutKey);
    shown.show();
    EXPECT_EQ(shown.topLevelItemCount(), 0);
}
