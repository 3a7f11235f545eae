#pragma once

// A virtual X server of the test's own, for what only a real X server shows: it picks a free
// display itself, so tests running at the same time never share one.

#include <QProcess>
#include <QString>

namespace zvtest {

// Ends a server process as a server ends (asked first, killed when it does not end in time).
void EndServerProcess(QProcess &process);

class XvfbServer {
public:
    ~XvfbServer() { Stop(); }
    // The display name (":N"), or empty when no server could be started.
    QString Start(const QString &screen = QStringLiteral("640x480x24"));
    // Ends the server, as a display that goes away.
    void Stop();

    // Runs this test program again on the server, with `childVariable` set and only the tests
    // `filter` names (a gtest filter); false when it did not end in time. What it printed and
    // how it ended are given back.
    struct ChildRun {
        bool ended = false;
        bool crashed = false;
        int exitCode = -1;
        QString output;
    };
    static ChildRun RunThisProgramOn(const QString &display, const char *childVariable, const QString &filter,
                                     int timeoutMs = 300000);

private:
    QProcess m_process;
};

} // namespace zvtest
