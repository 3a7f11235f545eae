// Shift+F10 asks the focused control for its context menu as the Menu key does:
// lists and trees for their current row, where a right click on it would.
#include "controls/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A tree that notes the context-menu events its rows get.
class TNotingTree : public QTreeView {
public:
    QList<QContextMenuEvent::Reason> Reasons;
    QList<QModelIndex> Rows;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Both lists grow by one with each event, so equal positions belong together. The event's
        // position is turned into a row at once, as a later scroll would change what lies there.
        Reasons << event->reason();
        Rows << indexAt(event->pos());
        // An event left unaccepted would travel on to the parent widget.
        event->accept();
    }
};

class ContextMenuKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test in the same process, so Install has to bear repeated calls.
        ContextMenuKey::Install();
        auto *layout = new QVBoxLayout(&window);
        model.setColumnCount(1);
        // Forty rows are more than either tree can show in its share of the window, which keeps
        // row 35 out of sight when scrolled to the top.
        for (int row = 0; row < 40; ++row)
            model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(row)));
        for (QTreeView *tree : {static_cast<QTreeView *>(&noting), &custom}) {
            tree->setModel(&model);
            layout->addWidget(tree);
        }
        // With this policy Qt emits a signal instead of calling contextMenuEvent, so the two trees
        // cover both ways a menu is asked for.
        custom.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&custom, &QWidget::customContextMenuRequested,
                         [this](const QPoint &at) { Requested << custom.indexAt(at); });
        layout->addWidget(&edit);
        window.resize(300, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window, so the tests wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void shiftF10(QWidget *control) { QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier); }

    // The layout makes the trees and the edit children of this window. Declared first, it is
    // destroyed last, when they have already left it; otherwise it would try to delete members.
    QWidget window;
    QStandardItemModel model;
    TNotingTree noting;
    QTreeView custom;
    QLineEdit edit;
    QList<QModelIndex> Requested;
};

TEST_F(ContextMenuKeyTest, AListsMenuIsAskedForItsCurrentRowEvenBelowTheVisibleRows)
{
    noting.setFocus();
    noting.setCurrentIndex(model.index(2, 0));
    shiftF10(&noting);
    ASSERT_EQ(noting.Reasons.size(), 1);
    EXPECT_EQ(noting.Reasons.first(), QContextMenuEvent::Keyboard);
    EXPECT_EQ(noting.Rows.first(), model.index(2, 0));

    // A current row out of sight comes into view for its menu.
    custom.setFocus();
    custom.setCurrentIndex(model.index(35, 0));
    // Making row 35 current scrolls to it, so this scrolls back and puts it out of sight again.
    custom.scrollToTop();
    shiftF10(&custom);
    EXPECT_EQ(Requested, QList<QModelIndex>{model.index(35, 0)});
}

TEST_F(ContextMenuKeyTest, OtherKeysAndAShiftFreeF10AskForNoMenu)
{
    noting.setFocus();
    noting.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&noting, Qt::Key_F10);
    // Shift alone must be held: Control in addition makes it a different key.
    QTest::keyClick(&noting, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&noting, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(noting.Reasons.isEmpty());

    noting.setEnabled(false);
    // A disabled control is refused with false and gets no event.
    EXPECT_FALSE(ContextMenuKey::RequestContextMenu(&noting));
    EXPECT_TRUE(noting.Reasons.isEmpty());
}

TEST_F(ContextMenuKeyTest, AnEditShowsItsOwnMenu)
{
    edit.setText(QStringLiteral("text"));
    edit.setFocus();
    shiftF10(&edit);
    // The edit builds its menu itself, so the test reaches it as the active popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // Closed here so that the popup does not stay active after the test.
    menu->close();
}

} // namespace
