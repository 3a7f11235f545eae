#pragma once

#include "AudioSink.h"
#include "PriorityMutex.h"
#include "muvolta/muvolta.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TAudioStream;
struct TAudioChannel;
struct TAudioTail;
struct TEngineState;
class TAudioMixer;
class TOutputRecord;

// The sound library of the player and of the analysis library's DSP units. Streams decode ahead
// on the engine's decoding thread, are mixed on its mixing thread and leave through a sink that
// holds some way ahead of the listener. Every decision that depends on what is heard (a track's
// end, where a pause falls silent, when a follower is heard) is taken from the output frame the
// sink says is heard and the engine's record of which stream frame went to which output frame.
// Every change of what is heard goes one road (AudioEngineChanges.cpp): it is written over what
// the output holds from as near the listener as that can still be taken back.
// Stream positions and lengths are in units: the length of a stream is its file's size in
// bytes and a position is elapsed ms x size / duration (64-bit), so callers that scale by
// file bytes keep working. Times are in ms, DSP lengths in frames.
class TAudioEngine {
public:
    // The settings file's output kinds; every kind not listed is a device kind.
    enum TOutputKind : int {
        FSOUND_OUTPUT_NOSOUND = 0,
        FSOUND_OUTPUT_WINMM = 1,
        FSOUND_OUTPUT_DSOUND = 2,
        FSOUND_OUTPUT_NOSOUND_NONREALTIME = 12,
    };
    static constexpr int kFree = -1;      // any free channel
    static constexpr int kStereoPan = -1; // true stereo, no panning
    static constexpr int kChannelCount = 64;

    // The end-of-stream callback runs on an engine thread of its own (not the real-time mixing)
    // once the listener has heard the last frame; it must not block.
    using EndCallback = void (*)(int stream, void *userData);
    // Works in place on interleaved stereo 16-bit frames on the mixing thread and returns
    // the buffer it left the result in (normally `work`).
    using DspCallback = void *(*)(void *original, void *work, int frames, void *userData);

    TAudioEngine();
    ~TAudioEngine();
    TAudioEngine(const TAudioEngine &) = delete;
    TAudioEngine &operator=(const TAudioEngine &) = delete;

    // One engine per process, as the player and the DSP units share it.
    static TAudioEngine &instance();
    // Where the choice of output is journaled (the program's journal); none: nowhere.
    using JournalHook = std::function<void(const QString &text, bool warning)>;
    static void setJournal(JournalHook hook);
    // A line for that journal, from any thread of the output.
    static void journalLine(const QString &text, bool warning);
    // Installed by a program that links a device output (the sound server's); none means null.
    static void setDeviceOutput(std::shared_ptr<IAudioDeviceOutput> output);
    // Told, on the mixing thread, when the device output is lost (with the reason) and when it
    // is back; playing goes on meanwhile, unheard. None: the journal alone hears of it.
    using OutputStatusHook = std::function<void(bool available, const QString &reason)>;
    static void setOutputStatusHandler(OutputStatusHook hook);
    // How far ahead of the listener the device output holds frames: enough that a sound server
    // whose own threads wait a while for a processor on a busy machine still has frames. A change
    // is not heard that late: it is written over what the output holds from as near the listener
    // as the server can still take back (a few tens of ms), mixed again from the record of which
    // stream frame, at which level, went to which output frame.
    static constexpr int kDeviceLatencyMs = 500;
    // What the null output holds ahead of its clock.
    static constexpr int kNullLatencyMs = 100;
    // A fade moves the volume a step (of 255) a millisecond.
    static constexpr int kFadeStepsPerSecond = 1000;

    // Set-up, before init. False when the kind asks for a device and none answers. With a device
    // output installed the engine then plays unheard and keeps asking for the device, as it does
    // for one lost while playing; without one it plays into the null sink.
    bool setOutput(int kind);
    // The kind asks for a device and a device output is there to give it: a false setOutput then
    // means its server does not answer yet, not that there is no device.
    bool deviceChosen() const { return m_useDevice; }
    void setDriver(int index) { m_driver = index; }
    // What each stream keeps decoded ahead, at the least (the settings' stream buffer).
    void setBufferSize(int ms) { m_bufferMs = ms > 0 ? ms : 100; }
    // Empty on success, else why output cannot start (the engine then stays closed).
    QString init(int rate);
    // Closes every stream and ends the threads; harmless when not initialised.
    void close();
    bool isInitialised() const;
    int outputRate() const { return m_rate; }
    int output() const { return m_outputKind; }
    // A device output was asked for and is not heard yet (or not any more); playing goes on
    // unheard and is heard once the device answers. Never blocks on the device.
    bool deviceWaiting() const;
    QStringList driverNames() const;
    // The mixing thread runs at a real-time priority (the system allowed it).
    bool mixingRealTime() const;

    // Streams: 0 and an error text when the file cannot be decoded or the engine is closed. The
    // stream is opened and its first frames decoded before this returns, so it starts at once.
    int openStream(const QString &fileName, QString *error);
    // The channel, or -1. Started paused, a channel can be set up before it is heard. As start
    // with the channel's defaults.
    int play(int stream, int channel = kFree, bool paused = false);
    // How a stream starts: at a volume and pan; rising from `riseFrom` at a fade's pace (-1, or
    // not below the volume: at the volume at once, or in a few ms under what falls silent there);
    // or paused, heard from the resume.
    struct TStart {
        int volume = 255;
        int pan = kStereoPan;
        int riseFrom = -1;
        bool paused = false;
    };
    // One change: what `channel` plays (kFree: a free channel) is let go of, falling silent over
    // the same few ms the stream rises in (or at the pace of a fade it was in), and the stream
    // plays there from its place. What was queued after the sound let go of goes with it.
    int start(int stream, int channel, const TStart &how);
    // Stopping lets the sound fall silent: at a fade's pace when it fades out, else within a few
    // ms, so a stop cuts no sound. It is of what is heard: a stream whose follower took over its
    // channel where the change is heard stops the follower, which was heard already. The channel
    // is free after.
    bool stopStream(int stream);
    bool stopChannel(int channel);
    bool closeStream(int stream);
    int64_t length(int stream) const;   // units
    int64_t position(int stream) const; // units, where the listener hears it
    // A seek: the stream's sound where it is falls silent as the sound from its new place rises.
    // Its first frames there are decoded before the change.
    bool setPosition(int stream, int64_t units);
    int64_t timeMs(int stream) const;
    int64_t lengthMs(int stream) const;
    int streamChannels(int stream) const; // of the frames DSP units see: always 2
    // Returns after a running callback of the stream has finished; none follows a detach. The
    // followers the engine opens for a queue call the callback of the stream they were queued
    // after.
    bool setEndCallback(int stream, EndCallback callback, void *userData);
    // The open stream that takes over the channel of `stream`, with its volume and pan, in the
    // frame after its last, so the two follow without a gap; 0 clears it. The follower must not
    // be playing. The end callback of `stream` comes as ever.
    bool setFollower(int stream, int follower);
    // The files that follow `stream` on its channel, the next first: the engine opens and decodes
    // them ahead of time on its own threads and each takes over from the one before without a
    // gap, however late the caller hears of it. Followers already queued for those files stay;
    // the others go (never one that was heard, or mixed). False when the stream is unknown.
    bool setQueue(int stream, const QStringList &files);
    // The follower that took over from `stream` where the listener has heard its end (0: none, or
    // not heard yet); its file in `fileName`.
    int heardSuccessor(int stream, QString *fileName = nullptr) const;
    // The stream heard now after `stream` on its channel: its heard successor, or theirs...;
    // `stream` itself when none took over. Its file in `fileName`.
    int heardAfter(int stream, QString *fileName = nullptr) const;
    // Files were renamed or moved: each stream's file name (a queued one's too) becomes what
    // `renamed` gives for it (empty: it stays).
    void renameFiles(const std::function<QString(const QString &)> &renamed);
    // The caller takes over a stream the engine opened for a queue: it closes it from now on.
    bool adopt(int stream);
    // The channel the stream plays on in the mixing, or -1.
    int channelOf(int stream) const;
    // The stream was heard to its end (its end callback came) and has not been played since.
    bool heardToEnd(int stream) const;

    // DSP units of a stream, lowest priority first. Freeing or deactivating a unit returns
    // after a running call of it has finished.
    int createDsp(int stream, DspCallback callback, int priority, void *userData);
    bool setDspActive(int unit, bool active);
    bool freeDsp(int unit);
    // The stream as the analysis library's DSP units take it: its units attach to and detach
    // from this engine's mixing, and its frequency call sets channel 0. False (out untouched)
    // when the stream is unknown.
    bool fillDspStream(int stream, MuvoltaDspStream *out);

    // Channels.
    bool setVolume(int channel, int volume); // 0-255; heard within a few ms of the output's latency
    int volume(int channel) const;           // as set, whatever a fade does
    bool setPan(int channel, int pan);       // 0 left - 255 right, or kStereoPan
    // The channel's sound falls to silence at a fade's pace from where it is, and stays silent
    // until a fade-in or a resume; a pause or a stop meanwhile takes place once it is silent.
    bool fadeOut(int channel);
    // The channel's sound rises to its volume at a fade's pace: from `fromVolume` when nothing of
    // it was mixed yet (a start), else from where it is (a resume, a fade turned round).
    bool fadeIn(int channel, int fromVolume);
    // Pausing lets the channel fall silent (at its fade's pace, or within a few ms) and holds it
    // at the frame where it did: the resume goes on from there, from the frames decoded already,
    // rising within a few ms (at a fade's pace with `fade`). Both are of what is heard where the
    // change is: after a follower took over there, of the follower. A channel plays its stream
    // until the listener has heard it to its end.
    bool setPaused(int channel, bool paused, bool fade = false);
    bool paused(int channel) const;
    bool isPlaying(int channel) const;
    // Source frames per second: the stream's own rate plays it at its speed, whatever the
    // output rate (a 44,100 Hz file at 44100 Hz on a 48,000 Hz output, say).
    bool setFrequency(int channel, int hz);
    int frequency(int channel) const;

    // Stream arithmetic, exposed for the player's own scaling.
    static int64_t unitsFromMs(int64_t ms, int64_t sizeBytes, int64_t durationMs);
    static int64_t msFromUnits(int64_t units, int64_t sizeBytes, int64_t durationMs);

private:
    void decodeLoop();
    void mixLoop();
    // Tells the ends the mixing has found heard, one after another.
    void tellLoop();
    // Decodes up to `maxFrames` of the stream and adds them to what it has ahead.
    bool fillStream(const std::shared_ptr<TAudioStream> &stream, int maxFrames);
    // Opens a queued stream from its file (on the decoding thread, or on the mixing thread when
    // it is needed at once); a file that does not open leaves the queue there.
    void openQueued(const std::shared_ptr<TAudioStream> &stream);
    // Under the mutex, on the mixing thread: the ends the listener has heard by now.
    void endsHeardLocked();
    // On the telling thread: the stream's end callback, unless it was closed, detached or played
    // again meanwhile.
    void tellEnd(const std::shared_ptr<TAudioStream> &stream);
    std::shared_ptr<TAudioStream> findStream(int stream) const;
    int heardSuccessorLocked(int stream, QString *fileName) const;
    TAudioChannel *findChannel(int channel);
    const TAudioChannel *findChannel(int channel) const;

    // --- the one road of every change (AudioEngineChanges.cpp) ---------------------------
    // Under the mutex: the output from as near the listener as it can still be changed goes back
    // to the state the record holds there, and the mixing goes on from there with the change.
    void beginChangeLocked();
    // Under the mutex: the stream plays on a channel, or the output holds frames of it that a
    // change could still write over.
    bool mayBeHeardLocked(const TAudioStream &s) const;
    // Under the mutex, within a change: the channel's sound falls silent as a tail from where it
    // is (at the pace of its fade, else in a step), and the channel is free.
    void letGoLocked(int channel);
    // Under the mutex: a follower was given to the stream; where its channel drains it already, the
    // follower goes on after it.
    void followOnLocked(const TAudioStream &s);
    // Under the mutex: the followers queued after `stream` that were never mixed go (those the
    // engine opened are closed).
    void dropQueueLocked(int stream);
    // Under the mutex: a stream the engine opened for a queue that nobody can hear any more goes.
    void releaseLocked(const std::shared_ptr<TAudioStream> &stream);
    void closeLocked(int stream);
    bool fade(int channel, bool out, int fromVolume);
    void wakeMixing();

    // The mixing thread runs at a real-time priority: whoever holds a lock it needs runs at its
    // priority meanwhile.
    mutable TPriorityMutex m_mutex;       // the state, the output's record, the sink's writes
    TPriorityMutex m_callbackMutex{true}; // held while an end callback runs
    TPriorityMutex m_dspMutex;            // held while DSP units run
    std::condition_variable_any m_decodeWake;
    std::condition_variable_any m_mixWake;
    std::condition_variable_any m_tellWake;
    uint64_t m_mixWakes = 0;             // bumped by every command for the mixing, under the mutex
    std::atomic<uint64_t> m_roomSaid{0}; // bumped by the output whenever it wants frames
    std::vector<std::shared_ptr<TAudioStream>> m_endsToTell;
    // Who took over from whom, as heard (stream -> follower and its file), the last few.
    std::map<int, std::pair<int, QString>> m_successions;
    std::unique_ptr<TEngineState> m_state;
    std::unique_ptr<TOutputRecord> m_record;
    std::unique_ptr<TAudioMixer> m_mixer;
    int m_nextStream = 1;
    int m_nextDsp = 1;
    uint64_t m_nextSerial = 0; // of a channel's play

    int m_outputKind = FSOUND_OUTPUT_NOSOUND;
    bool m_useDevice = false;
    int m_driver = 0;
    int m_bufferMs = 100;
    int m_rate = 44100;
    bool m_running = false;
    bool m_realTime = false;
    std::unique_ptr<IAudioSink> m_sink;
    std::thread m_decoder;
    std::thread m_mixerThread;
    std::thread m_teller;
};
