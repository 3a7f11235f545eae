#pragma once

class QAction;
class QPushButton;
class QWidget;

// A push button that stands for an action: a click triggers it, and the button
// follows the action's caption and enabled state (also through a translation).
QPushButton *NewActionButton(QWidget *parent, const char *name, QAction *action);
