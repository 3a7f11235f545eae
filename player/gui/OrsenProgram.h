#pragma once

#include "player/core/OrsenModuleInterfaces.h"

#include <QString>
#include <QStringList>

// The player program after its application object: the single-instance guard, the
// journal switch, the splash and the main window over the start.

// The journal "orsen-log" in the player's data folder, only for a first argument
// exactly "LOG_STARTUP" (arguments as QCoreApplication::arguments() gives them).
// Returns whether a journal runs.
bool OrsenStartJournal(const QStringList &arguments);

// What a start's arguments hand to a running player: the verb's macro lines for the
// files it takes; Complete is false when some argument named no playable file or
// playlist (it was said on the error output).
struct TOrsenVerbHandOver {
    QStringList Lines;
    bool Complete = true;
};
TOrsenVerbHandOver OrsenVerbHandOver(const QStringList &arguments);

// The program's exit code; 0 at once when another player runs (it was asked to
// restore its window, or took this start's files; 1 when it did not take them or an
// argument was not a file it plays).
int OrsenMain(const TOrsenHost &host);
