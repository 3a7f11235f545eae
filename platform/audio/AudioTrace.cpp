/*
 * Appends one timestamped line per call to a file chosen by the environment, and does nothing when
 * there is none.
 */
#include "AudioTrace.h"

#include "PriorityMutex.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <mutex>

void AudioTrace::note(const char *what, int id)
{
    static TPriorityMutex mutex;
    static std::FILE *file = [] {
        const QByteArray path = qgetenv("ZV_AUDIO_TRACE");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
    }();
    if (!file)
        return;
    // Taken before the lock, so lines from two threads may land slightly out of time order.
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::lock_guard lock(mutex);
    std::fprintf(file, "%lld %s %d\n", static_cast<long long>(now.count()), what, id);
    std::fflush(file);
}
