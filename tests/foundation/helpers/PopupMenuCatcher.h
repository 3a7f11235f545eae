#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Clicks a button that pops up a menu and returns the menu's entries as the user
// would read them: each caption, and the captions of a submenu after "> ". The
// menu is closed again; no entry is triggered. Empty when no menu came up.
inline QStringList PopupMenuEntriesOfClick(QToolButton *button)
{
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            entries << action->text();
            if (action->menu())
                for (QAction *inner : action->menu()->actions())
                    entries << QStringLiteral("> ") + inner->text();
        }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return entries;
}
