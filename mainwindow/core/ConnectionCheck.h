#pragma once

#include <QString>

class QUrl;

// Whether the internet can be reached, asked before every plug-in query: one GET
// of the address in the setting "Connection Check URL" (Preferences); an answer
// with a 2xx status is a connection, anything else (no answer in time, a refused
// connection, an error status, an address that is not http or https) is none.
class TConnectionCheck {
public:
    // False after the information box ("Misc Strings" 62); callers then stop.
    static bool CheckConnection();

    // The setting; when the user has none, the machine-wide default, which is then
    // written as the user's value.
    static QString Address();
    // The GET itself, without a message. User input waits meanwhile.
    static bool Fetch(const QUrl &url, int timeoutMs = DefaultTimeoutMs);

    static constexpr int DefaultTimeoutMs = 10000;
};
