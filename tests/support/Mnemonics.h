#pragma once

// The Alt keys a window shows the user: the underlined letters of its menu titles,
// of the labels of its fields, its buttons, boxes and tabs, each with the controls
// that carry it. Two controls on one letter leave Alt and that letter to chance.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>

namespace zvtest {

inline QMap<QChar, QStringList> VisibleMnemonics(QWidget *window)
{
    QMap<QChar, QStringList> letters;
    const auto add = [&letters](const QString &text, const QString &owner) {
        static const QRegularExpression mnemonic(QStringLiteral("&([^&\\s])"));
        const QRegularExpressionMatch match =
            mnemonic.match(QString(text).replace(QStringLiteral("&&"), QString()));
        if (match.hasMatch())
            letters[match.captured(1).at(0).toUpper()]
                << owner + QStringLiteral(" \"") + text + QLatin1Char('"');
    };
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        for (QAction *menu : mainWindow->menuBar()->actions())
            if (menu->isVisible())
                add(menu->text(), QStringLiteral("menu"));
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            add(label->text(), label->objectName());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text(), button->objectName());
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            add(box->title(), box->objectName());
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(tabs->tabText(i), tabs->objectName());
    }
    return letters;
}

// One line "Alt+X: ..." for each letter that more than one control shows; empty
// when every letter is one control's.
inline QString MnemonicClashes(QWidget *window)
{
    const QMap<QChar, QStringList> letters = VisibleMnemonics(window);
    QStringList out;
    for (auto it = letters.begin(); it != letters.end(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
    return out.join(QLatin1Char('\n'));
}

} // namespace zvtest
