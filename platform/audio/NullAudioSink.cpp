#include "AudioSink.h"

#include <mutex>
#include <thread>

namespace {
std::atomic<double> gNullSinkSpeed{1.0};
std::mutex gNullSinkTapMutex;
TNullAudioSink::Tap gNullSinkTap;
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

QString TNullAudioSink::start(int rate, int channels, int bufferMs)
{
    m_rate = rate > 0 ? rate : 44100;
    m_channels = channels;
    m_bufferMs = bufferMs > 0 ? bufferMs : 100;
    m_base = Clock::now();
    m_framesSinceBase = 0;
    m_stopped = false;
    return {};
}

void TNullAudioSink::write(const int16_t *samples, int frames, uint64_t generation)
{
    if (generation != m_generation)
        return;
    {
        std::lock_guard lock(gNullSinkTapMutex);
        if (gNullSinkTap)
            gNullSinkTap(samples, frames, m_channels);
    }
    if (!m_realTime || m_stopped)
        return;
    const double speed = gNullSinkSpeed;
    const auto now = Clock::now();
    const auto played = [&](int64_t framesAhead) {
        return std::chrono::duration<double>(static_cast<double>(framesAhead) / m_rate / speed);
    };
    // After a pause the clock starts again from now rather than racing to catch up.
    if (now - m_base > played(m_framesSinceBase) + std::chrono::milliseconds(m_bufferMs)) {
        m_base = now;
        m_framesSinceBase = 0;
    }
    m_framesSinceBase += frames;
    // Keep at most one buffer queued ahead of the clock.
    const auto due = m_base + std::chrono::duration_cast<Clock::duration>(
                                  played(m_framesSinceBase) - std::chrono::milliseconds(m_bufferMs) / speed);
    while (!m_stopped && generation == m_generation && Clock::now() < due)
        std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(20)));
}

int64_t TNullAudioSink::flush(uint64_t generation)
{
    // Nothing is held: the clock alone stands for what a device would still play.
    m_generation = generation;
    return 0;
}

void TNullAudioSink::stop()
{
    m_stopped = true;
}
