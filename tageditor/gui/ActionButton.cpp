/*
 * Ties a push button to a QAction in both directions: clicks go to the action, and its changes are
 * copied back to the button.
 */
#include "ActionButton.h"

#include <QAction>
#include <QPushButton>
#include <QVariant>

QPushButton *NewActionButton(QWidget *parent, const char *name, QAction *action)
{
    auto *button = new QPushButton(action->text(), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // The changed signal reports later changes only, so the current state is copied here.
    button->setEnabled(action->isEnabled());
    // The form translation leaves a button bound to an action to the action.
    button->setProperty("action", QVariant::fromValue(static_cast<QObject *>(action)));
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button is the context object, so the connection ends with it and the lambda cannot reach
    // a destroyed button.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setText(action->text());
    });
    return button;
}
