#pragma once

#include <QString>

// The page listing plug-ins, opened by every "Get Plugins" command (album view,
// tag editor). The suite has no site of its own, so there is no built-in page:
// empty until the user sets "Get Plugins URL" (Preferences), and the commands
// stay disabled meanwhile.
class TPluginsAddress {
public:
    static QString Address();
    // Only web pages: the address is handed to the desktop's opener.
    static bool IsUsable(const QString &address);
};
