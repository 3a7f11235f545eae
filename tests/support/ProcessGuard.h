#pragma once

#include <QtGlobal>

#include <vector>

namespace zvtest {

// Ends the processes a test started, on every way out of the test, a failed
// assertion included: each is asked to end (SIGTERM), given the grace time, then
// killed. Meant for programs that the code under test starts detached, known by
// their process id only; a process left running would keep the test's output pipe
// open and ctest waiting on it.
class ProcessGuard {
public:
    explicit ProcessGuard(int graceMilliseconds = 30000) : m_grace(graceMilliseconds) {}
    ~ProcessGuard() { EndAll(); }
    ProcessGuard(const ProcessGuard &) = delete;
    ProcessGuard &operator=(const ProcessGuard &) = delete;

    // A process to end; ids of 0 or below are ignored, one added twice is ended once.
    void Add(qint64 pid);
    // Ends that process now and forgets it; true when it ended within the grace time.
    bool End(qint64 pid);
    // Ends every process added; true when all ended within the grace time.
    bool EndAll();

    // The process exists and has not ended (a process nobody reaped counts as ended).
    static bool Running(qint64 pid);

private:
    std::vector<qint64> m_pids;
    int m_grace;
};

} // namespace zvtest
