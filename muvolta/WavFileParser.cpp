/*
 * Opens a RIFF WAV file, walks its chunks to the sample data and serves that data as raw bytes.
 * The header walk leaves the file at the first sample byte, and from there the position counts
 * data bytes, not file offsets. Reading, skipping and the end test share that position and the
 * end-of-file flag. Open must succeed first: reading needs its file handle, and turning seconds
 * into bytes needs the format it found.
 */
#include "WavFileParser.h"

#include "ErrorList.h"

#include <cstring>

namespace muvolta {

namespace {

uint32_t le32(const unsigned char *p)
{
    // Widening each byte before the shift keeps a top byte of 0x80 or more out of an int's sign
    // bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A chunk id is printable up to its first NUL.
bool plausibleChunkId(const unsigned char *id)
{
    // Space (32) has to pass because "fmt " ends in one; an id that starts with NUL passes too.
    for (int i = 0; i < 4 && id[i] != 0; ++i) {
        if (id[i] < 32 || id[i] > 122)
            return false;
    }
    return true;
}

} // namespace

WavFileParser::~WavFileParser()
{
    if (m_file)
        std::fclose(m_file);
}

void WavFileParser::open(const std::string &fileName)
{
    m_file = std::fopen(fileName.c_str(), "rb");
    MV_CHECK(m_file, "m_fptr",
             formatText("Error : Unable to open file \"%s\" for reading.", fileName.c_str()));

    const bool hdrsOk = readHeaders();
    MV_CHECK(hdrsOk, "hdrsOk == 0",
             formatText("Error : File \"%s\" is corrupt or not a WAV file.", fileName.c_str()));
    const std::string unsupported =
        formatText("Error : File \"%s\" uses unsupported encoding.", fileName.c_str());
    // Tag 1 is plain PCM; the extensible tag 0xFFFE is refused even when it wraps PCM.
    MV_CHECK(m_formatTag == 1, "m_header.m_format.m_fixed && false", unsupported);
    // The pass reads every sample as 16 bits and knows mono and stereo only.
    MV_CHECK(m_bitsPerSample == 16, "m_header.m_format.m_bitsPerSample == 16", unsupported);
    MV_CHECK(m_channels == 1 || m_channels == 2,
             "m_header.m_format.m_channels == 1 || m_header.m_format.m_channels == 2", unsupported);
    m_position = 0;
}

bool WavFileParser::skipBytes(uint32_t count)
{
    if (count == 0)
        return true;
    const long here = std::ftell(m_file);
    // Seeking past the end of a file can succeed, so the target is compared with the real size
    // first and a chunk claiming more than the file holds fails.
    if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(m_file);
    if (size < 0 || static_cast<int64_t>(here) + count > size)
        return false;
    return std::fseek(m_file, here + static_cast<long>(count), SEEK_SET) == 0;
}

bool WavFileParser::readHeaders()
{
    unsigned char riff[12];
    if (std::fread(riff, 1, sizeof riff, m_file) != sizeof riff)
        return false;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;

    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, m_file) != sizeof chunk)
            return false;
        if (!plausibleChunkId(chunk))
            return false;
        const uint32_t size = le32(chunk + 4);
        // RIFF pads every odd-sized chunk to an even length.
        const uint32_t padded = size + (size & 1u);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < sizeof fmt || std::fread(fmt, 1, sizeof fmt, m_file) != sizeof fmt)
                return false;
            m_formatTag = le16(fmt);
            m_channels = le16(fmt + 2);
            m_sampleRate = le32(fmt + 4);
            m_bitsPerSample = le16(fmt + 14);
            m_haveFormat = true;
            // Extended format chunks carry more than the 16 bytes read here.
            if (!skipBytes(padded - static_cast<uint32_t>(sizeof fmt)))
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            m_dataSize = size;
            // The file now stands at the first sample; a data chunk met before any format chunk is
            // refused.
            return m_haveFormat;
        } else if (!skipBytes(padded)) {
            return false;
        }
    }
}

int WavFileParser::read(void *buffer, int byteCount)
{
    int64_t count = byteCount;
    if (m_position + count > m_dataSize)
        count = static_cast<int64_t>(m_dataSize) - m_position;
    // With 1000 data bytes, position 900 and a request for 200, the first clamp gives 100 and an
    // end limit of 950 then gives 50. A position already past the limit makes the count negative
    // and the check fails, so ask finished() before reading.
    if (m_position + count > m_endLimit)
        count = m_endLimit - m_position;
    MV_CHECK(count >= 0, "num>=0", "Attempted to read negative number of samples");
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), m_file);
    if (got < static_cast<size_t>(count))
        m_hitEof = true;
    m_position += static_cast<int64_t>(got);
    return static_cast<int>(got);
}

bool WavFileParser::finished() const
{
    return m_position >= m_dataSize || m_hitEof || m_position >= m_endLimit;
}

void WavFileParser::skipTo(int seconds)
{
    // Counts from the current position: 10 seconds of 44100 Hz stereo are 1764000 bytes. A
    // negative span fails the check below.
    int64_t bytes = secondsToBytes(seconds, sampleRate(), m_channels);
    if (m_position + bytes > m_dataSize)
        bytes = static_cast<int64_t>(m_dataSize) - m_position;
    MV_CHECK(bytes >= 0, "num>=0", "Attempted to read negative number of samples");
    if (std::fseek(m_file, static_cast<long>(bytes), SEEK_CUR) != 0)
        m_hitEof = true;
    m_position += bytes;
}

void WavFileParser::setEnd(int seconds)
{
    // Measured from the start of the data, unlike skipTo, so an earlier skip does not move it.
    m_endLimit = secondsToBytes(seconds, sampleRate(), m_channels);
}

} // namespace muvolta
