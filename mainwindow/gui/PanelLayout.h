#pragma once

#include <QBoxLayout>

// Panels that receive widgets at run time (views, tool bars, sub-views) stack them
// in a box layout without margins, made on first use.
QBoxLayout *PanelLayout(QWidget *panel, QBoxLayout::Direction direction = QBoxLayout::TopToBottom);

// The widget moves into the panel and fills the room the panel's other widgets
// leave; a window loses its frame on the way.
void DockInPanel(QWidget *panel, QWidget *widget);
// The widget leaves the panel's layout (it stays the panel's child).
void RemoveFromPanel(QWidget *widget);
