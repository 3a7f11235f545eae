/*
 * Gives panels a box layout on demand and moves widgets into and out of it.
 */
#include "PanelLayout.h"

#include <QWidget>

QBoxLayout *PanelLayout(QWidget *panel, QBoxLayout::Direction direction)
{
    // The direction counts only for a new layout; an existing box layout keeps its own.
    if (auto *layout = qobject_cast<QBoxLayout *>(panel->layout()))
        return layout;
    auto *layout = new QBoxLayout(direction, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void DockInPanel(QWidget *panel, QWidget *widget)
{
    if (!panel || !widget)
        return;
    if (widget->parentWidget() != panel)
        widget->setParent(panel, Qt::Widget);
    QBoxLayout *layout = PanelLayout(panel);
    // Docking a widget again leaves it at its place.
    if (layout->indexOf(widget) < 0)
        layout->addWidget(widget, 1);
}

void RemoveFromPanel(QWidget *widget)
{
    if (QWidget *panel = widget ? widget->parentWidget() : nullptr; panel && panel->layout())
        panel->layout()->removeWidget(widget);
}
