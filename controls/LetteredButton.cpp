#include "LetteredButton.h"

#include <QAction>
#include <QToolButton>

QToolButton *NewLetteredButton(QWidget *parent, const QString &name, QAction *action, Qt::ToolButtonStyle style)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(style);
    // An icon text of its own keeps the '&' that marks the letter.
    const auto keepLetter = [action] {
        if (action->iconText() != action->text())
            action->setIconText(action->text());
    };
    keepLetter();
    QObject::connect(action, &QAction::changed, button, keepLetter);
    button->setDefaultAction(action);
    return button;
}
