#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Where the engine's mixed output goes: interleaved signed 16-bit frames at one rate.
class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    // Empty on success, else why the output cannot start.
    virtual QString start(int rate, int channels, int bufferMs) = 0;
    // Takes the frames, blocking while the output is a buffer ahead of what it has played.
    // `generation` is the one of the last flush before the frames were mixed (0 before any):
    // frames of an older generation are dropped, also when they wait for room as the flush
    // comes.
    virtual void write(const int16_t *samples, int frames, uint64_t generation) = 0;
    // Drops what the output holds and has not played yet, and from now on every write of a
    // generation other than this one; the number of frames dropped.
    virtual int64_t flush(uint64_t generation) = 0;
    // Ends the output and drops what it still holds; a blocked write returns.
    virtual void stop() = 0;
    // Nothing more comes for now: what the output holds plays out, however little it is.
    virtual void idle() {}
    // Whether `frames` frames would be taken now, without waiting for the output to play some.
    virtual bool writableNow(int frames)
    {
        (void)frames;
        return true;
    }
    // How many frames written are not played yet, about (none: played as written).
    virtual int64_t unplayed() { return 0; }
    // The same, asked of the output now rather than taken from its last word: may wait a moment
    // for its answer; none when it does not answer in time.
    virtual std::optional<int64_t> unplayedNow() { return unplayed(); }
    // How many of the last frames written since the last flush are still far enough from the
    // speaker to be written again; 0 when the output cannot take frames back.
    virtual int64_t rewritable() { return 0; }
    // Puts `samples` in place of the `frames` frames written before the last `after` ones (in all
    // at most rewritable()); those stay as they are, and the next write follows them. A volume
    // step is heard soon, however much the output holds, and the output keeps all it holds. False,
    // and nothing written, when the first of them may be being played already (the output moved
    // on since rewritable()), or `generation` is not the one of the last flush.
    virtual bool rewrite(const int16_t *samples, int frames, uint64_t generation, int64_t after = 0)
    {
        (void)samples, (void)frames, (void)generation, (void)after;
        return false;
    }
    // The next write goes in place of the last `frames` frames written (at most rewritable()),
    // and what is written from there on follows it: what was there is played only where nothing
    // new comes. Dropped by a flush.
    virtual void rewindWrite(int64_t frames) { (void)frames; }
    // False while the output plays unheard (its device not there yet, or gone); it keeps time.
    virtual bool heard() const { return true; }

    // Called from the writing thread when the output is lost (with the reason) and when it is
    // back; a lost output keeps taking frames in real time, unheard.
    using StatusCallback = std::function<void(bool available, const QString &reason)>;
    void setStatusCallback(StatusCallback callback) { m_status = std::move(callback); }

protected:
    void reportStatus(bool available, const QString &reason) const
    {
        if (m_status)
            m_status(available, reason);
    }

private:
    StatusCallback m_status;
};

// A source of device sinks (the desktop's sound server); the engine itself knows no device.
class IAudioDeviceOutput {
public:
    virtual ~IAudioDeviceOutput() = default;
    virtual QStringList deviceNames() const = 0;
    virtual std::unique_ptr<IAudioSink> createSink(int deviceIndex) const = 0;
};

// Output without a device: consumes the frames on its own clock, in real time, or as fast
// as they come.
class TNullAudioSink : public IAudioSink {
public:
    explicit TNullAudioSink(bool realTime);

    QString start(int rate, int channels, int bufferMs) override;
    void write(const int16_t *samples, int frames, uint64_t generation) override;
    int64_t flush(uint64_t generation) override;
    void stop() override;

    // Test seams, process-wide: how many times faster than real time a real-time null sink
    // runs (0 restores 1), and a tap that sees every frame a null sink receives.
    using Tap = std::function<void(const int16_t *samples, int frames, int channels)>;
    static void setSpeedForTesting(double speed);
    static void setTapForTesting(Tap tap);

private:
    using Clock = std::chrono::steady_clock;
    const bool m_realTime;
    int m_rate = 44100;
    int m_channels = 2;
    int m_bufferMs = 100;
    Clock::time_point m_base;
    int64_t m_framesSinceBase = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<uint64_t> m_generation{0};
};
