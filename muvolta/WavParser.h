#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace muvolta {

// Source of interleaved signed 16-bit PCM for one analysis pass. Positions are in bytes;
// seconds become bytes as seconds * sampleRate * channels * 2.
class FileParser {
public:
    virtual ~FileParser() = default;

    virtual int channels() const = 0;
    virtual bool finished() const = 0;
    virtual int sampleRate() const = 0;
    // Copies up to byteCount bytes of PCM into buffer; returns the bytes copied.
    virtual int read(void *buffer, int byteCount) = 0;
    // Failures are recorded and thrown through the check.
    virtual void open(const std::string &fileName) = 0;
    virtual void skipTo(int seconds) = 0;
    virtual void setEnd(int seconds) = 0;
};

// Picks the parser by the file name: ".wav" anywhere in the path reads RIFF WAV, ".wma"
// is refused, everything else goes to the decoder.
std::unique_ptr<FileParser> CreateFileParser(const std::string &fileName);

// Byte count of a time span, kept in 64 bits so long files and odd arguments cannot wrap.
inline int64_t secondsToBytes(int seconds, int rate, int channels)
{
    return static_cast<int64_t>(seconds) * rate * channels * 2;
}

} // namespace muvolta
