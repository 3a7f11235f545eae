#pragma once

#include "player/core/OrsenModuleInterfaces.h"

#include <QStringList>

// The player program after its application object: the single-instance guard, the
// journal switch, the splash and the main window over the start.

// The journal "orsen-log" in the player's data folder, only for a first argument
// exactly "LOG_STARTUP" (arguments as QCoreApplication::arguments() gives them).
// Returns whether a journal runs.
bool OrsenStartJournal(const QStringList &arguments);

// The program's exit code; 0 at once when another player runs (it was asked to
// restore its window).
int OrsenMain(const TOrsenHost &host);
