#pragma once

// A virtual X server of the test's own, for what only a real X server shows: it picks a free
// display itself, so tests running at the same time never share one.

#include <QProcess>
#include <QString>

namespace zvtest {

class XvfbServer {
public:
    ~XvfbServer() { Stop(); }
    // The display name (":N"), or empty when no server could be started.
    QString Start(const QString &screen = QStringLiteral("640x480x24"));
    // Ends the server, as a display that goes away.
    void Stop();

private:
    QProcess m_process;
};

} // namespace zvtest
