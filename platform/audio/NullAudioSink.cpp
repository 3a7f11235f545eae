/*
 * Simulates a device by counting frames: writes advance m_written, and a steady clock, measured
 * from m_base and m_baseFrame, tells how far the listener has come. Without real time, whatever is
 * written counts as heard at once. Room, rewinds and the heard position all derive from these two
 * positions under the sink's mutex, while the process-wide taps have a mutex of their own.
 */
#include "AudioSink.h"

#include <algorithm>

namespace {
std::atomic<double> gNullSinkSpeed{1.0};
std::mutex gNullSinkTapMutex;
TNullAudioSink::Tap gNullSinkTap;
TNullAudioSink::FrameTap gNullSinkFrameTap;
} // namespace

TNullAudioSink::TNullAudioSink(bool realTime) : m_realTime(realTime) {}

void TNullAudioSink::setSpeedForTesting(double speed)
{
    gNullSinkSpeed = speed > 0 ? speed : 1.0;
}

void TNullAudioSink::setTapForTesting(Tap tap)
{
    std::lock_guard lock(gNullSinkTapMutex);
    gNullSinkTap = std::move(tap);
}

void TNullAudioSink::setFrameTapForTesting(FrameTap tap)
{
    std::lock_guard lock(gNullSinkTapMutex);
    gNullSinkFrameTap = std::move(tap);
}

QString TNullAudioSink::start(int rate, int channels, int latencyMs)
{
    std::lock_guard lock(m_mutex);
    m_rate = rate > 0 ? rate : 44100;
    m_channels = channels;
    // Widened to 64 bits before multiplying; 44,100 Hz and 100 ms give 4,410 frames, and anything
    // under 10 ms counts as 10.
    m_latencyFrames = static_cast<int>(int64_t(m_rate) * std::max(latencyMs, 10) / 1000);
    m_base = Clock::now();
    m_baseFrame = 0;
    m_written = 0;
    m_stopped = false;
    return {};
}

int64_t TNullAudioSink::clockLocked()
{
    if (!m_realTime)
        return m_written;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_base).count();
    const auto frame = m_baseFrame + static_cast<int64_t>(elapsed * m_rate * gNullSinkSpeed);
    if (frame < m_written)
        return frame;
    // Played dry: what comes next is heard from now on, not as if it had come in time.
    m_base = now;
    m_baseFrame = m_written;
    return m_written;
}

int64_t TNullAudioSink::writable()
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return 0;
    if (!m_realTime)
        return m_latencyFrames;
    // With the clock at 5,000, a latency of 4,410 and 8,000 written, there is room for 1,410
    // frames.
    return std::max<int64_t>(0, clockLocked() + m_latencyFrames - m_written);
}

void TNullAudioSink::write(const int16_t *samples, int frames)
{
    int64_t at = 0;
    {
        std::lock_guard lock(m_mutex);
        // Called for its side effect: a clock that ran dry is rebased before m_written grows, or
        // part of the new frames would count as heard already.
        clockLocked();
        at = m_written;
        m_written += frames;
    }
    // The sink's own mutex is released by now, so a tap may query the sink; setting a tap from
    // within one would deadlock.
    std::lock_guard lock(gNullSinkTapMutex);
    if (gNullSinkTap)
        gNullSinkTap(samples, frames, m_channels);
    if (gNullSinkFrameTap)
        gNullSinkFrameTap(samples, frames, m_channels, at);
}

int64_t TNullAudioSink::written()
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

int64_t TNullAudioSink::heardFrame()
{
    std::lock_guard lock(m_mutex);
    return clockLocked();
}

int64_t TNullAudioSink::earliestRewind()
{
    return heardFrame();
}

bool TNullAudioSink::rewindTo(int64_t frame)
{
    std::lock_guard lock(m_mutex);
    // Without real time the clock equals m_written, so the sole frame accepted is the current end.
    if (frame < clockLocked() || frame > m_written)
        return false;
    m_written = frame;
    return true;
}

void TNullAudioSink::restartAt(int64_t frame)
{
    std::lock_guard lock(m_mutex);
    m_base = Clock::now();
    m_baseFrame = frame;
    m_written = frame;
}

void TNullAudioSink::stop()
{
    m_stopped = true;
}
