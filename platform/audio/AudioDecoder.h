#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes whatever libavformat and libavcodec read (MPEG audio, Ogg Vorbis, Musepack, WMA,
// WAV, ...) to interleaved signed 16-bit PCM at one output rate. Mono sources stay mono
// unless stereo output is asked for; everything else becomes two channels.
// Not thread-safe: one user at a time.
class TAudioDecoder {
public:
    enum class TChannels { KeepMono, Stereo };

    explicit TAudioDecoder(int outputRate = 44100, TChannels channels = TChannels::KeepMono);
    ~TAudioDecoder();
    TAudioDecoder(const TAudioDecoder &) = delete;
    TAudioDecoder &operator=(const TAudioDecoder &) = delete;

    // Opens a local file and decodes its first samples. Empty on success, else what went
    // wrong in the decoder's own words; a file without any audio fails.
    std::string open(const std::string &fileName);

    int channels() const { return m_channels; }
    int sampleRate() const { return m_outputRate; }
    // The rate the file itself was recorded at; 0 when its header does not say.
    int sourceRate() const { return m_sourceRate; }
    // Length of the audio as the container states it; 0 when it does not say.
    int64_t durationMs() const { return m_durationMs; }

    // Copies up to byteCount bytes of PCM; fewer only at the end of the audio.
    int read(void *buffer, int byteCount);
    // Output frame index of the next sample read hands out.
    int64_t nextFrame() const;
    bool atEnd() const { return m_endOfStream && m_pendingStart >= m_pending.size(); }

    // The next sample read hands out is output frame `frame` (counted from the start).
    // Seeks where the container can, else decodes on and drops what lies before it.
    // Constant-bit-rate MPEG audio jumps to the byte the place lies at; other files
    // are read up to it by the container.
    void seekToFrame(int64_t frame);

private:
    // Opens the container and the decoder on the open file, from its start.
    std::string openDecoding();
    void releaseDecoding();
    bool decodeMore();
    bool seekContainer(int64_t frame, bool byByteEstimate);
    bool jumpTo(int64_t frame);
    bool stampFromBytes(AVPacket *packet) const;
    void noteMpegFrames();
    bool convertFrame(const AVFrame *frame);
    void appendSamples(const uint8_t *data, int sampleCount);
    bool setUpResampler(const AVFrame *frame);
    void release();

    const int m_outputRate;
    const TChannels m_channelMode;
    int m_file = -1; // the file, open as long as the decoder
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_streamIndex = -1;
    int m_channels = 0;
    int m_sourceRate = 0;
    int64_t m_durationMs = 0;
    // Input format the resampler was set up for; a change mid-stream rebuilds it.
    int m_inRate = 0;
    int m_inFormat = -1;
    int m_inChannels = 0;

    std::vector<uint8_t> m_pending; // decoded PCM not yet handed out
    size_t m_pendingStart = 0;
    std::vector<uint8_t> m_convertBuffer;
    bool m_inputDone = false; // demuxer exhausted, decoder being drained
    bool m_endOfStream = false;

    int64_t m_nextSample = 0;       // output frame index of the next converted sample
    bool m_syncToFrameTime = false; // after a seek, take the next frame's time as the position
    int64_t m_discardBefore = 0;    // output frames before this index are dropped

    // MPEG audio: the first audio frame's place and time, and the bytes a frame takes at
    // the stated rate. At a constant rate a frame's time follows from its byte offset.
    struct TFirstPacket {
        int64_t pos = -1;
        int64_t pts = 0;
        int size = 0;
    };
    bool m_noteFirstPacket = false;
    TFirstPacket m_firstPacket;
    int m_frameSamples = 0; // 0: not MPEG audio
    double m_frameBytes = 0;
    bool m_constantRate = false;
    bool m_timesFromBytes = false; // after a jump, until the first frame has set the position
};
