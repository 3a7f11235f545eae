#pragma once

#include <QString>

#include <optional>

class QInputDialog;
class QWidget;

// The question for a new name (of a folder or a file): an input box wide enough for
// its title in a window manager's title bar and for the whole name it offers, within
// the screen. The name typed, or no value after Cancel.
std::optional<QString> AskName(QWidget *owner, const QString &caption, const QString &prompt,
                               const QString &name, const QString &objectName = QString());

// Widens the input box as AskName does; for a box that its caller runs itself.
void FitNameQuestion(QInputDialog &dialog);
