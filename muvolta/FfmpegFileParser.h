#pragma once

#include "WavParser.h"

#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace muvolta {

// Decodes whatever libavformat and libavcodec read (MPEG audio, Ogg Vorbis, Musepack, WMA, ...)
// to interleaved 16-bit PCM at 44,100 Hz: one channel for mono sources, two for all others.
class FfmpegFileParser : public FileParser {
public:
    static constexpr int kOutputRate = 44100;

    FfmpegFileParser() = default;
    ~FfmpegFileParser() override;
    FfmpegFileParser(const FfmpegFileParser &) = delete;
    FfmpegFileParser &operator=(const FfmpegFileParser &) = delete;

    int channels() const override { return m_channels; }
    bool finished() const override;
    int sampleRate() const override { return kOutputRate; }
    int read(void *buffer, int byteCount) override;
    void open(const std::string &fileName) override;
    void skipTo(int seconds) override;
    void setEnd(int seconds) override;

private:
    bool decodeMore();
    bool convertFrame(const AVFrame *frame);
    void appendSamples(const uint8_t *data, int sampleCount);
    bool setUpResampler(const AVFrame *frame);
    void release();

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_streamIndex = -1;
    int m_channels = 0;
    // Input format the resampler was set up for; a change mid-stream rebuilds it.
    int m_inRate = 0;
    int m_inFormat = -1;
    int m_inChannels = 0;

    std::vector<uint8_t> m_pending; // decoded PCM not yet handed out
    size_t m_pendingStart = 0;
    bool m_inputDone = false; // demuxer exhausted, decoder being drained
    bool m_endOfStream = false;

    int64_t m_position = 0; // bytes from the start of the stream
    int64_t m_endLimit = 2147483647;
    int64_t m_nextSample = 0;       // output frame index of the next converted sample
    bool m_syncToFrameTime = false; // after a seek, take the next frame's time as the position
    int64_t m_discardBefore = 0;    // output frames before this index are dropped
};

} // namespace muvolta
