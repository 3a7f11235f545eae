/*
 * Turns Shift+F10 into a keyboard context-menu event through one event filter on the application
 * object. The filter picks out the key press and the receiving control, and RequestContextMenu
 * finds the position and sends the event. It can also be called directly, without the filter.
 */
#include "ContextMenuKey.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

class TContextMenuKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The keypad flag is ignored, but any other extra modifier, such as Ctrl, makes the
        // comparison fail and lets the key pass.
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // The key reaches the window first, then the focused control: the control takes it.
        auto *control = qobject_cast<QWidget *>(watched);
        // Receivers that are not widgets, such as the window object, are passed over, and an open
        // menu keeps its own key handling.
        if (!control || qobject_cast<QMenu *>(control))
            return false;
        return ContextMenuKey::RequestContextMenu(control);
    }
};

QPointer<TContextMenuKeyFilter> g_filter;

} // namespace

void ContextMenuKey::Install()
{
    // A second call adds no second filter. The application owns the filter, so the QPointer turns
    // null when the application goes away.
    if (g_filter || !qApp)
        return;
    g_filter = new TContextMenuKeyFilter(qApp);
    qApp->installEventFilter(g_filter);
}

bool ContextMenuKey::RequestContextMenu(QWidget *control)
{
    if (!control || !control->isEnabled())
        return false;
    QWidget *target = control;
    QPoint at;
    if (auto *view = qobject_cast<QAbstractItemView *>(control)) {
        // As a right click on the current row does; its row comes into view first.
        target = view->viewport();
        const QModelIndex current = view->currentIndex();
        if (current.isValid())
            view->scrollTo(current);
        // Cut down to the visible part, so a row 600 wide in a viewport 200 wide gives x = 99.
        // Without a current row the rectangle is empty and the top left corner is used.
        const QRect row = view->visualRect(current) & target->rect();
        at = row.isValid() ? row.center() : QPoint(0, 0);
    } else {
        const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        at = cursor.isValid() ? cursor.center() : control->rect().center();
    }
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), Qt::NoModifier);
    QCoreApplication::sendEvent(target, &request);
    // True means the request was sent, not that a menu appeared; the filter then swallows the key.
    return true;
}
