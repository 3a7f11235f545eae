#pragma once

#include <QString>

class ERegistryException;

// The message of a program that stops on settings it cannot read: the key store's own
// words (the file, and for a damaged one its line and why), that the file is kept as
// it is, and how to start again: for the user's own settings file, moving it aside
// starts the program with its default settings; the installation's file is restored by
// installing again. A file the user may not read is named with its mode and owner: its
// read right is given back, or, when another user owns it, the file itself. program is the name the user knows ("Zelvar 2").
QString SettingsFailureText(const QString &program, const ERegistryException &error);
