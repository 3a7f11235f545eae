#pragma once

#include "AudioSink.h"
#include "muvolta/muvolta.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sound library of the player and of the analysis library's DSP units. Streams decode on
// the engine's decoding thread, are mixed on its mixing thread and leave through a sink.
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
    static constexpr int kFree = -1;       // any free channel
    static constexpr int kStereoPan = -1;  // true stereo, no panning
    static constexpr int kChannelCount = 64;

    // The end-of-stream callback runs on the mixing thread once the output has played the last
    // frame (as far as it tells); it must not block.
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
    // Installed by a program that links a device output (the sound server's); none means null.
    static void setDeviceOutput(std::shared_ptr<IAudioDeviceOutput> output);
    // Told, on the mixing thread, when the device output is lost (with the reason) and when it
    // is back; playing goes on meanwhile, unheard. None: the journal alone hears of it.
    using OutputStatusHook = std::function<void(bool available, const QString &reason)>;
    static void setOutputStatusHandler(OutputStatusHook hook);
    // What the device output holds ahead of the speaker in steady play, whatever the stream
    // buffer, as much as a sound server gives any plain player: on a busy machine the mixing
    // thread, or the server's own thread that takes in the frames, may be held up that long
    // without a drop. A stop, pause, seek or change of track drops it at once, a volume step is
    // written again into all of it but what is about to be heard, and positions and ends are
    // those the output plays, so none of it is heard or seen later for the buffer.
    static constexpr int kDeviceBufferMs = 2000;

    // Set-up, before init. False when the kind asks for a device and none answers. With a device
    // output installed the engine then plays unheard and keeps asking for the device, as it does
    // for one lost while playing; without one it plays into the null sink.
    bool setOutput(int kind);
    // The kind asks for a device and a device output is there to give it: a false setOutput then
    // means its server does not answer yet, not that there is no device.
    bool deviceChosen() const { return m_useDevice; }
    void setDriver(int index) { m_driver = index; }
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

    // Streams: 0 and an error text when the file cannot be decoded or the engine is closed.
    int openStream(const QString &fileName, QString *error);
    // The channel, or -1. Started paused, a channel can be set up before it is heard.
    int play(int stream, int channel = kFree, bool paused = false);
    // Stopping, closing or seeking a stream that is heard drops what the output still holds. A
    // channel faded to volume 0 is first heard down to its silence (a little while at most), so
    // the drop cuts no sound. Closing a follower that took over the channel but is not heard yet
    // takes only its own frames from the output: the stream before it plays on to its end.
    bool stopStream(int stream);
    bool closeStream(int stream);
    int64_t length(int stream) const;   // units
    int64_t position(int stream) const; // units, where the output plays it
    bool setPosition(int stream, int64_t units);
    int64_t timeMs(int stream) const;
    int64_t lengthMs(int stream) const;
    int streamChannels(int stream) const; // of the frames DSP units see: always 2
    // Returns after a running callback of the stream has finished; none follows a detach.
    bool setEndCallback(int stream, EndCallback callback, void *userData);
    // The open stream that takes over the channel of `stream`, with its volume and pan, in the
    // frame after its last, so the two follow without a gap; 0 clears it. The follower must not
    // be playing. The end callback of `stream` comes as ever.
    bool setFollower(int stream, int follower);
    // The channel the stream plays on, or -1.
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
    bool setVolume(int channel, int volume); // 0-255
    int volume(int channel) const;
    bool setPan(int channel, int pan);       // 0 left - 255 right, or kStereoPan
    // Pausing drops what the output still holds and takes the stream back to where the output
    // stopped (at volume 0, once its fade is heard). A channel plays its stream until the output
    // has played it to its end.
    bool setPaused(int channel, bool paused);
    // The channel's next frames rise from silence to its volume (a start or a resume that fades
    // in), rather than going on from the volume it was last mixed at.
    bool riseFromSilence(int channel);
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
    struct Stream;
    struct Channel;
    struct Dsp;
    struct Mixed;
    struct HeldBlock;
    void decodeLoop();
    void mixLoop();
    // Mixes the held blocks [first, last) again at the channels' volumes now and writes them in
    // place of what the output holds of them, from the first that is still far enough from the
    // speaker once they are mixed (`first` then names it); what it holds of the later ones stays.
    // False, and nothing changed, when none is far enough or the output refused them.
    bool rewriteHeld(std::deque<HeldBlock> &held, size_t &first, size_t last, const std::vector<Channel> &now,
                     const std::vector<int> &open, uint64_t generation);
    // Whether the held blocks from `from` on hold a part mixed at another volume or pan than its
    // channel has now (or stepping from where the part before it ends), or of a closed stream.
    static bool staleIn(const std::deque<HeldBlock> &held, size_t from, const std::vector<Channel> &now,
                        const std::vector<int> &open);
    // Takes the parts of closed streams from the held blocks from output frame `from` on and
    // writes what is left there again, as it was: silence where only they were. False, and
    // nothing changed, when the output refused it.
    bool silenceHeld(std::deque<HeldBlock> &held, int64_t from, const std::vector<int> &open, uint64_t generation);
    // Under the mutex, on the mixing thread: the output frames from m_silentFrom on hold nothing
    // to hear; what is mixed next goes in their place (or after a flush of them once they are
    // being heard).
    void writeOverSilenceLocked(std::deque<HeldBlock> &held, int64_t &heldFrames);
    // Under the mutex: how far each channel's frames in the held blocks are heard above silence.
    void noteLoudLocked(const std::deque<HeldBlock> &held);
    bool fillStream(const std::shared_ptr<Stream> &stream, int maxFrames);
    void fireEnd(const std::shared_ptr<Stream> &stream);
    std::shared_ptr<Stream> findStream(int stream) const;
    Channel *findChannel(int channel);
    const Channel *findChannel(int channel) const;
    void stopChannelsOf(int stream);
    // Under the mutex: drops what the output holds when it holds some of the stream; the other
    // streams it held some of, with the frame each goes on from (seek them without the mutex).
    std::vector<std::pair<std::shared_ptr<Stream>, int64_t>> quietLocked(int stream);
    void closeLocked(int stream);
    // Under the mutex: when `stream` is a follower that took over its channel and is not heard
    // yet, gives the channel back to the stream before it, which plays on to its end, and has
    // the mixing write silence over the follower's frames; false otherwise.
    bool dropUnheardFollowerLocked(int stream);
    // Returns once the channel, at volume 0, is heard to silence in the output, or after a
    // while; at once for a channel that is not at 0.
    void awaitSilence(int channel);
    int channelOfLocked(int stream) const;
    // Under the mutex: the ids of the streams open now.
    std::vector<int> openStreamsLocked() const;
    // Under the mutex: `to` takes over the channel of `from`, with its volume and pan, and is
    // heard from output frame heardFrom on.
    void handOverLocked(Stream &from, Stream &to, int64_t heardFrom);
    // Under the mutex: the follower on the channel, which took over but is not heard yet, gives
    // it back to the stream before it and is its follower again. The follower (seek it to its
    // start without the mutex); none when the channel took over from no stream.
    std::shared_ptr<Stream> giveBackLocked(int channel);
    // Under the mutex: ends what the output holds; every stream's frame that the output stops at
    // is its heardAtCut. The output frame it stops at.
    int64_t flushLocked();
    bool audibleLocked(const Stream &stream) const;
    // Under the mutex: the output frame (since the last flush) played now, and a stream's own
    // frame there; a stream whose frames are still to be heard.
    int64_t heardIndexLocked() const;
    int64_t frameAtLocked(const Stream &stream, int64_t index) const;
    bool queuedLocked(const Stream &stream) const;
    // The stream's next frame to mix is `frame`; without the mutex, as it decodes.
    void seekTo(const std::shared_ptr<Stream> &stream, int64_t frame);

    mutable std::mutex m_mutex;               // streams, channels, rings, units
    std::recursive_mutex m_callbackMutex;     // held while an end callback runs
    std::mutex m_dspMutex;                    // held while DSP units run
    std::condition_variable m_decodeWake;
    std::condition_variable m_mixWake;
    std::map<int, std::shared_ptr<Stream>> m_streams;
    std::vector<Channel> m_channels;
    std::map<int, std::shared_ptr<Dsp>> m_dsps;
    int m_nextStream = 1;
    int m_nextDsp = 1;
    uint64_t m_nextSerial = 0;  // of a channel's play
    uint64_t m_gainChanges = 0; // volume or pan steps of any channel
    uint64_t m_gainsTaken = 0;  // ...that the mixing has written into the output
    std::condition_variable m_heardWake; // the mixing wrote or wrote again
    // The output's frames from here on (since the last flush) are not to be heard: a follower
    // dropped before it was heard; -1: none. The mixing writes silence there and goes on there.
    int64_t m_silentFrom = -1;
    bool m_silenceToWrite = false;

    int m_outputKind = FSOUND_OUTPUT_NOSOUND;
    bool m_useDevice = false;
    int m_driver = 0;
    int m_bufferMs = 100;
    int m_rate = 44100;
    uint64_t m_generation = 0; // of the sink's last flush; under the mutex
    int64_t m_writtenFrames = 0; // output frames written since that flush; under the mutex
    bool m_running = false;
    std::unique_ptr<IAudioSink> m_sink;
    std::thread m_decoder;
    std::thread m_mixer;
};
