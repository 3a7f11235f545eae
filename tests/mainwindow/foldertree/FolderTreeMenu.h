#pragma once

// The folder tree's menu as the user takes it: a right click on a folder's node, then
// a click on an entry, in a submenu when one is named.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QModelIndex>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace foldertreetest {

// The entry of the menu whose caption (without its Alt letter) is given.
inline QAction *EntryOf(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions())
        if (QString(action->text()).remove(QLatin1Char('&')).trimmed() == caption)
            return action;
    return nullptr;
}

// Right-clicks the node and takes the entry of the menu that comes up with the mouse,
// in the submenu of that caption when one is given; answer runs just before the
// entry is clicked, to answer what it opens.
inline void ChooseOnRightClick(QTreeView *tree, const QModelIndex &node, const QString &submenu,
                               const QString &entry, const std::function<void()> &answer = {})
{
    ASSERT_TRUE(node.isValid());
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, tree->visualRect(node).center());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu came up";
    if (!submenu.isEmpty()) {
        QAction *opener = EntryOf(menu, submenu);
        ASSERT_NE(opener, nullptr) << submenu.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(opener).center());
        menu = opener->menu();
        ASSERT_NE(menu, nullptr) << submenu.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            << submenu.toStdString() << " did not open";
    }
    QAction *action = EntryOf(menu, entry);
    ASSERT_NE(action, nullptr) << entry.toStdString();
    EXPECT_TRUE(action->isEnabled()) << entry.toStdString();
    if (answer)
        answer();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    QApplication::processEvents();
}

} // namespace foldertreetest
