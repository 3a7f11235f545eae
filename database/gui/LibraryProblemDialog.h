#pragma once

#include "database/core/DatabaseHost.h"

#include <QString>

#include <functional>

// The main program's answer to a library that is missing or damaged: a message box
// (through the program's message service) naming the file and what is wrong, with
// the ways on that fit: open a copy of its safety copy, look for it, open another
// library, make a new one, or quit. Quit is the harmless answer, so an unattended
// run (no boxes) ends without changing anything.
namespace LibraryProblemDialog {

// The buttons of the box, in order.
QString OpenSafetyCopyButton();
QString LookForItButton();
QString OpenAnotherButton();
QString NewLibraryButton();
QString QuitButton();

TLibraryChoice Ask(const TLibraryProblem &problem);

// Chooses a library file to open: caption, start folder, name filter; empty when
// cancelled. A file dialog over the active window unless replaced (tests).
using FileChooser = std::function<QString(const QString &caption, const QString &folder, const QString &filter)>;
void setFileChooser(FileChooser chooser);

} // namespace LibraryProblemDialog
