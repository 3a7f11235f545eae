#include "ToolBarOverflow.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The commands of the buttons the bar had to leave out, in the bar's order.
void fillWithLeftOut(QMenu *menu, const QToolBar *bar)
{
    menu->clear();
    for (QMenu *sub : menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    for (QAction *action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QWidget *widget = bar->widgetForAction(action);
        if (!widget || !widget->isHidden())
            continue;
        auto *button = qobject_cast<QToolButton *>(widget);
        QAction *command = button && button->defaultAction() ? button->defaultAction() : action;
        if (button && button->menu() && !command->menu()) {
            QMenu *sub = menu->addMenu(command->icon(), command->text());
            const QList<QAction *> dropDown = button->menu()->actions();
            if (!dropDown.contains(command)) {
                sub->addAction(command);
                sub->addSeparator();
            }
            sub->addActions(dropDown);
        } else {
            menu->addAction(command);
        }
    }
}

// The bar disables its button whenever only buttons of its own making were left
// out (it could not put them into its menu); this menu can, so the button stays on.
class TKeepEnabled : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *button = static_cast<QWidget *>(watched);
            if (!button->isEnabled())
                button->setEnabled(true);
        }
        return false;
    }
};

} // namespace

void ShowToolBarOverflowAsMenu(QToolBar *bar)
{
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (!extension)
        return;
    auto *menu = new QMenu(extension);
    menu->setObjectName(QStringLiteral("OverflowMenu"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, bar] { fillWithLeftOut(menu, bar); });
    extension->setMenu(menu);
    extension->setPopupMode(QToolButton::InstantPopup);
    extension->installEventFilter(new TKeepEnabled(extension));
    extension->setEnabled(true);
}
