#pragma once

#include "PriorityMutex.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Where the engine's mixed output goes: interleaved signed 16-bit frames at one rate. Output
// frames are counted from the sink's start, the same count for what is written and what is
// heard, so the engine knows which of its frames the listener hears.
class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    // Empty on success, else why the output cannot start. `latencyMs`: how far ahead of the
    // listener the output may hold frames.
    virtual QString start(int rate, int channels, int latencyMs) = 0;
    // How many frames the output takes now without holding more than its latency.
    virtual int64_t writable() = 0;
    // Takes the frames (at most writable()) as output frames written() on. Never blocks long.
    virtual void write(const int16_t *samples, int frames) = 0;
    // The output frame the next write goes to.
    virtual int64_t written() = 0;
    // The output frame the listener hears now; at most written().
    virtual int64_t heardFrame() = 0;
    // The output frame from which on what was written can still be taken back.
    virtual int64_t earliestRewind() = 0;
    // The next write goes to output frame `frame` (taken from earliestRewind() a moment ago, up to
    // written()), in place of what was written from there; the engine writes over all of it at
    // once. False, and nothing changed, when it is heard already.
    virtual bool rewindTo(int64_t frame) = 0;
    // Nothing is to be heard for now, and all that was is heard: the output keeps what it holds
    // and asks for no more frames (a sound server's stream corked), so nothing wakes while it
    // waits. The next write goes on from where it stands.
    virtual void hold() {}
    // How long after the last sound is heard the output still goes on before it holds: where the
    // output's word on what is heard may run a little ahead of the listener, holding at once could
    // cut what he is still to hear.
    virtual int holdAfterMs() const { return 0; }
    // Ends the output and drops what it still holds.
    virtual void stop() = 0;
    // Called by the mixing thread between writes, without the engine's lock: where an output
    // keeps its connection up (a sound server that went away), and may take a while.
    virtual void maintain() {}
    // How soon maintain() wants to run again, in ms; -1: only when the output says so (its room
    // callback).
    virtual int maintainWithinMs() const { return -1; }
    // False while the output plays unheard (its device not there yet, or gone); it keeps time.
    virtual bool audible() const { return true; }
    // It calls the room callback whenever it wants frames: the mixing waits for that rather than
    // looking on its own.
    virtual bool reportsRoom() const { return false; }

    // Called from the mixing thread when the output is lost (with the reason) and when it is
    // back; a lost output keeps taking frames in real time, unheard.
    using StatusCallback = std::function<void(bool available, const QString &reason)>;
    void setStatusCallback(StatusCallback callback) { m_status = std::move(callback); }
    // Called, from any thread, when the output has room again (or has something to say: it was
    // lost, or is back).
    using RoomCallback = std::function<void()>;
    void setRoomCallback(RoomCallback callback)
    {
        std::lock_guard lock(m_roomMutex);
        m_room = std::move(callback);
    }

protected:
    void reportStatus(bool available, const QString &reason) const
    {
        if (m_status)
            m_status(available, reason);
    }
    void reportRoom()
    {
        std::lock_guard lock(m_roomMutex);
        if (m_room)
            m_room();
    }

private:
    StatusCallback m_status;
    std::mutex m_roomMutex;
    RoomCallback m_room;
};

// A source of device sinks (the desktop's sound server); the engine itself knows no device.
class IAudioDeviceOutput {
public:
    virtual ~IAudioDeviceOutput() = default;
    virtual QStringList deviceNames() const = 0;
    virtual std::unique_ptr<IAudioSink> createSink(int deviceIndex) const = 0;
};

// Output without a device: the frames are heard on its own clock, in real time, or as fast as
// they come.
class TNullAudioSink : public IAudioSink {
public:
    explicit TNullAudioSink(bool realTime);

    QString start(int rate, int channels, int latencyMs) override;
    int64_t writable() override;
    void write(const int16_t *samples, int frames) override;
    int64_t written() override;
    int64_t heardFrame() override;
    int64_t earliestRewind() override;
    bool rewindTo(int64_t frame) override;
    void stop() override;

    // The clock goes on from output frame `frame`, heard now (an output that takes over from
    // another: what that one held is taken as heard).
    void restartAt(int64_t frame);

    // Test seams, process-wide: how many times faster than real time a real-time null sink
    // runs (0 restores 1), and a tap that sees every frame a null sink receives (with the output
    // frame of the first: a frame written again after a take-back comes again).
    using Tap = std::function<void(const int16_t *samples, int frames, int channels)>;
    using FrameTap = std::function<void(const int16_t *samples, int frames, int channels, int64_t at)>;
    static void setSpeedForTesting(double speed);
    static void setTapForTesting(Tap tap);
    static void setFrameTapForTesting(FrameTap tap);

private:
    using Clock = std::chrono::steady_clock;
    // Under the mutex: the frame the clock stands at, never past what was written (an output
    // that ran dry waits there).
    int64_t clockLocked();

    const bool m_realTime;
    int m_rate = 44100;
    int m_channels = 2;
    int m_latencyFrames = 4410;
    TPriorityMutex m_mutex;
    Clock::time_point m_base;
    int64_t m_baseFrame = 0;
    int64_t m_written = 0;
    std::atomic<bool> m_stopped{false};
};
