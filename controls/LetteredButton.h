#pragma once

#include <QString>
#include <Qt>

class QAction;
class QToolButton;
class QWidget;

// A tool button for the action that shows the action's text with its Alt letter (a
// tool button shows an action's text without it), also after the text is translated.
QToolButton *NewLetteredButton(QWidget *parent, const QString &name, QAction *action,
                               Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly);
