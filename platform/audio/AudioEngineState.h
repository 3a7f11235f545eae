#pragma once

// The engine's state shared by its parts (mixing, the output's clock, the follower hand-over);
// all of it under the engine's mutex.

#include "AudioStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct TAudioDsp {
    using Callback = void *(*)(void *original, void *work, int frames, void *userData);
    int id = 0;
    int stream = 0;
    Callback callback = nullptr;
    int priority = 0;
    void *userData = nullptr;
    bool active = true; // under the DSP mutex
};

// One of the engine's channels: the stream it plays and the level it is mixed at. A level moves
// towards its target a little every frame: at a fade's pace while a fade runs, else within a few
// ms, so no change of level clicks.
struct TAudioChannel {
    static constexpr int kStereoPan = -1;

    int stream = 0;      // 0: free
    uint64_t serial = 0; // of the play that took the channel; a follower keeps it
    int volume = 255;    // as set
    int pan = kStereoPan;
    bool paused = false;   // asked for: the mixing holds it once it is silent
    bool held = false;     // paused and silent: not mixed
    bool draining = false; // its stream is mixed to its end, the end not heard yet
    // A channel let go of (its stream stopped or closed) that is still falling silent: mixed
    // until it is, then dropped. It keeps its stream.
    bool stopping = false;
    std::shared_ptr<TAudioStream> kept;
    // The level mixed last (0-255); below 0: nothing mixed yet, the first frame takes the volume.
    double level = -1;
    double pace = 0;        // how far the level moves a frame
    bool fading = false;    // the level moves at a fade's pace until it reaches its target
    bool fadingOut = false; // it falls silent whatever the volume, until a fade-in or a resume
    // The stream the follower took over from, whose frames the output holds up to previousUntil.
    int previous = 0;
    int64_t previousUntil = 0;
    // Where the mixing took each part of the channel's sound, and at which level, so that output
    // taken back can be mixed again from the level it had there.
    struct LevelMark {
        int64_t at;
        double level, target, pace;
        bool fading;
    };
    std::vector<LevelMark> marks;
    // A tail that has fallen silent: mixed no more, kept until that is heard (output taken back
    // from before then mixes it again). Its last output frame.
    int64_t silentAt = -1;
    // The level, its pace and whether a fade ran, as they were at output frame `output`; false
    // when nothing was mixed by then.
    bool restoreLevelAt(int64_t output);
    // Forgets the marks from output frame `output` on.
    void forgetMarksFrom(int64_t output);
    // Forgets the marks older than output frame `output` (but the one it stands on), once there
    // are many.
    void forgetMarksBefore(int64_t output);
    int frequency = 0;   // 0: the stream's own rate
    double fraction = 0; // position between two input frames while resampling

    // Mixed now.
    bool mixing() const { return (stream != 0 || stopping) && !held && !draining; }
    double target() const { return paused || stopping || fadingOut ? 0.0 : double(volume); }
    // Frames of the stream (already at the output rate) per output frame.
    double speed(const TAudioStream &s) const
    {
        return frequency > 0 ? static_cast<double>(frequency) / s.sourceRate : 1.0;
    }
};

struct TEngineState {
    int rate = 44100;
    std::map<int, std::shared_ptr<TAudioStream>> streams;
    std::vector<TAudioChannel> channels; // the callers' channels
    std::vector<TAudioChannel> tails;    // let go of, still falling silent
    std::map<int, std::shared_ptr<TAudioDsp>> dsps;

    std::shared_ptr<TAudioStream> find(int id) const
    {
        const auto it = streams.find(id);
        return it == streams.end() ? nullptr : it->second;
    }
    // A fade's pace, and that of a plain change of level (it takes kStepMs), in levels a frame.
    double fadePace() const;
    double stepPace(double from, double to) const;
    // The channel comes in under a stream let go of that still falls silent: from silence, over
    // the same few ms (or at its fade's pace), so the two together are never louder than either.
    void riseUnderTail(TAudioChannel &c) const;
    static constexpr int kStepMs = 8;
};
