#pragma once

#include <QString>
#include <QStringList>

// The message boxes behind MessageService: once installed, every message that
// reaches standard error is also shown in a modal box with an OK button, and
// every question in a box with Yes and No, and every choice in a box with its own
// buttons (the harmless one answers Escape). No box grows past its screen.
namespace MessageBoxes {

void Install();

// Whether a box may be shown: a widget application runs and ZV_NO_MESSAGE_BOXES
// is not 1 (unattended runs, tests).
bool Allowed();

// keep of the lines: the first ones, a line that counts the ones left out, and the last
// ones (all of them when they are no more); lines too long to show are cut.
QString ShortenedText(const QStringList &lines, int keep);

} // namespace MessageBoxes
