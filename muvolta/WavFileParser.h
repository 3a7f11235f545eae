/*
 * A parser for uncompressed WAV files that owns its file handle until destruction; copying is
 * disabled because two owners would close the same handle twice.
 */
#pragma once

#include "WavParser.h"

#include <cstdio>

namespace muvolta {

// RIFF WAV with 16-bit PCM, one or two channels.
class WavFileParser : public FileParser {
public:
    WavFileParser() = default;
    ~WavFileParser() override;
    WavFileParser(const WavFileParser &) = delete;
    WavFileParser &operator=(const WavFileParser &) = delete;

    int channels() const override { return m_channels; }
    bool finished() const override;
    int sampleRate() const override { return static_cast<int>(m_sampleRate); }
    int read(void *buffer, int byteCount) override;
    void open(const std::string &fileName) override;
    void skipTo(int seconds) override;
    void setEnd(int seconds) override;

private:
    bool readHeaders();
    bool skipBytes(uint32_t count);

    std::FILE *m_file = nullptr;
    int64_t m_position = 0;
    // Byte ceiling counted from the start of the data, in force until setEnd replaces it.
    int64_t m_endLimit = 2147483647;
    // Set by a short read or a failed seek, so finished() turns true even when the header promised
    // more data.
    bool m_hitEof = false;

    uint16_t m_formatTag = 0;
    int m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint16_t m_bitsPerSample = 0;
    bool m_haveFormat = false;
    uint32_t m_dataSize = 0;
};

} // namespace muvolta
