#pragma once

#include "WavParser.h"

#include "platform/audio/AudioDecoder.h"

namespace muvolta {

// Decodes whatever the audio engine's decoder reads (MPEG audio, Ogg Vorbis, Musepack, WMA, ...)
// to interleaved 16-bit PCM at 44,100 Hz: one channel for mono sources, two for all others.
class FfmpegFileParser : public FileParser {
public:
    static constexpr int kOutputRate = 44100;

    FfmpegFileParser() = default;
    FfmpegFileParser(const FfmpegFileParser &) = delete;
    FfmpegFileParser &operator=(const FfmpegFileParser &) = delete;

    int channels() const override { return m_decoder.channels(); }
    bool finished() const override;
    int sampleRate() const override { return kOutputRate; }
    int read(void *buffer, int byteCount) override;
    void open(const std::string &fileName) override;
    void skipTo(int seconds) override;
    void setEnd(int seconds) override;

private:
    TAudioDecoder m_decoder{kOutputRate, TAudioDecoder::TChannels::KeepMono};
    int64_t m_position = 0; // bytes from the start of the stream
    int64_t m_endLimit = 2147483647;
};

} // namespace muvolta
