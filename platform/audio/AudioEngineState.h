#pragma once

// The engine's state shared by its parts (mixing, the output's record, the followers); all of it
// under the engine's mutex.

#include "AudioStream.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace AudioTiming {
// Decoded at once when a stream opens or moves, so it can start at once however long the decoding
// thread then waits for the processor on a busy machine.
constexpr int kPrefillMs = 250;
} // namespace AudioTiming

struct TAudioDsp {
    using Callback = void *(*)(void *original, void *work, int frames, void *userData);
    int id = 0;
    int stream = 0;
    Callback callback = nullptr;
    int priority = 0;
    void *userData = nullptr;
    bool active = true; // under the DSP mutex
};

// A level (0-255) on its way from where it was to where it is going, over a number of frames: in a
// straight line at a fade's pace, or along an S-curve over a few ms for a step, so that neither the
// start nor the end of a change bends the wave sharply enough to click.
struct TLevelRamp {
    double from = 0;
    double to = 0;
    int64_t length = 0; // frames; 0: it stands at `to`
    int64_t done = 0;
    bool smooth = false;

    double level() const { return levelAfter(0); }
    double levelAfter(int64_t frames) const
    {
        const int64_t at = std::min(done + frames, length);
        if (length <= 0 || at >= length)
            return to;
        const double x = static_cast<double>(at) / static_cast<double>(length);
        return from + (to - from) * (smooth ? x * x * (3 - 2 * x) : x);
    }
    bool moving() const { return done < length; }
    int64_t left() const { return std::max<int64_t>(0, length - done); }
    void advance(int64_t frames) { done = std::min(length, done + frames); }
    // Stands at `level` from now on.
    void stand(double level) { *this = TLevelRamp{level, level, 0, 0, false}; }
    // From where it is to `target` over `frames` (an S-curve when `curve`).
    void towards(double target, int64_t frames, bool curve)
    {
        const double now = level();
        *this = TLevelRamp{now, target, now == target ? 0 : std::max<int64_t>(frames, 1), 0, curve};
    }
};

// One of the engine's channels: the stream it plays and the level it is heard at. Every change of
// level moves there over some frames (TLevelRamp), so none clicks.
struct TAudioChannel {
    static constexpr int kStereoPan = -1;

    int stream = 0;      // 0: free
    uint64_t serial = 0; // of the play that took the channel; a follower keeps it
    int volume = 255;    // as set
    int pan = kStereoPan;
    int frequency = 0;      // 0: the stream's own rate
    bool paused = false;    // asked for: the mixing holds it once it is silent
    bool fadingOut = false; // it falls silent whatever the volume, until a fade-in or a resume
    bool fade = false;      // its level moves at a fade's pace (a step a ms), not in a few ms
    bool held = false;      // paused and silent (or paused at its stream's end): not mixed
    bool draining = false;  // its stream is mixed to its end without a follower, the end not heard
    bool started = false;   // its level is the ramp's; before, the first change that lets it sound decides
    TLevelRamp ramp;
    double fraction = 0; // position between two input frames while resampling

    double level() const { return started ? ramp.level() : 0.0; }
    // Mixed now.
    bool mixing() const { return stream != 0 && started && !held && !draining; }
    bool audible() const { return mixing() && (ramp.moving() || ramp.to > 0); }
    double target() const { return paused || fadingOut ? 0.0 : double(volume); }
    // Frames of the stream (already at the output rate) per output frame.
    double speed(const TAudioStream &s) const
    {
        return frequency > 0 ? static_cast<double>(frequency) / s.sourceRate : 1.0;
    }
};

// What a channel played until a change took it away (a stop, another track, a seek): the frames it
// was about to play, falling to silence over the same few ms as the new sound rises (or at the
// fade's pace it was falling at). It owns them, so its stream may go or move meanwhile.
struct TAudioTail {
    std::shared_ptr<const std::vector<int16_t>> frames; // stereo
    int64_t next = 0;                                   // the frame it takes next
    double fraction = 0;
    double speed = 1.0;
    int pan = TAudioChannel::kStereoPan;
    TLevelRamp ramp; // down to silence

    int64_t framesLeft() const { return static_cast<int64_t>(frames ? frames->size() / 2 : 0) - next; }
    bool done() const { return (!ramp.moving() && ramp.to <= 0) || framesLeft() <= 0; }
};

struct TEngineState {
    int rate = 44100;
    std::map<int, std::shared_ptr<TAudioStream>> streams;
    std::vector<TAudioChannel> channels; // the callers' channels
    std::vector<TAudioTail> tails;       // sounds let go of, falling silent
    std::map<int, std::shared_ptr<TAudioDsp>> dsps;

    std::shared_ptr<TAudioStream> find(int id) const
    {
        const auto it = streams.find(id);
        return it == streams.end() ? nullptr : it->second;
    }
    // The channel the stream plays on, or -1.
    int channelOf(int stream) const
    {
        for (size_t i = 0; i < channels.size(); ++i)
            if (stream != 0 && channels[i].stream == stream)
                return static_cast<int>(i);
        return -1;
    }
    // Frames of a step (kStepMs) and of a fade between two levels (a step of 255 a millisecond).
    int64_t stepFrames() const { return static_cast<int64_t>(rate) * kStepMs / 1000; }
    int64_t fadeFrames(double from, double to) const
    {
        return static_cast<int64_t>(std::abs(to - from) * rate / 1000.0 + 0.5);
    }
    // The channel's level goes to its target: at a fade's pace while it fades, else in a step.
    void retarget(TAudioChannel &c) const
    {
        const double target = c.target();
        if (c.ramp.to == target && (c.ramp.moving() || c.ramp.level() == target))
            return;
        if (c.fade)
            c.ramp.towards(target, fadeFrames(c.ramp.level(), target), false);
        else
            c.ramp.towards(target, stepFrames(), true);
    }
    // A sound still falling silent (a tail): what rises now rises under it.
    bool tailsFalling() const
    {
        return std::any_of(tails.begin(), tails.end(),
                           [](const TAudioTail &t) { return !t.done() && t.ramp.level() > 0; });
    }
    static constexpr int kStepMs = 8;
};
