#pragma once

#include <QString>

class ERegistryException;

// The message of a program that stops on settings it cannot read or change, headed by which
// of the two failed: the key store's own words (the file, and for a damaged one its line and
// why; for one it may not change, what refused and whose it is), that the file is kept as it
// is, and how to start again: for the user's own settings file, moving it aside starts the
// program with its default settings; the installation's file is restored by installing
// again. A file the user may not read, or whose folder the user may not enter, is named with
// its mode and owner: the right is given back, or, when another user owns it, the file or
// folder itself. program is the name the user knows ("Zelvar 2").
QString SettingsFailureText(const QString &program, const ERegistryException &error);
