#pragma once

// The desktop file managers' entries that reach the extension: each calls the
// host program with the selected names as separate arguments. Only our own
// entries are written or removed; other programs' entries stay as they are.

#include <QString>
#include <QStringList>

namespace ServiceMenus {

// The host program the entries call: beside the library's folder in "bin", or in
// the library's own folder.
QString HostProgram(const QString &libraryPath);

// Where each file manager keeps them (under the XDG folders of the moment).
QString DolphinFolder();  // $XDG_DATA_HOME/kio/servicemenus
QString NautilusFolder(); // $XDG_DATA_HOME/nautilus/scripts/Zelvar 2
QString ThunarFile();     // $XDG_CONFIG_HOME/Thunar/uca.xml

// Quoting of one argument by the shell's rules (desktop files: DesktopEntry::ExecQuote).
QString ShellQuote(const QString &argument);       // POSIX shell single quotes

struct TOutcome {
    bool Ok = true;       // every entry written (or removed)
    QStringList Messages; // what went wrong, for the user
};

TOutcome Install(const QString &hostProgram);
TOutcome Uninstall();

} // namespace ServiceMenus
