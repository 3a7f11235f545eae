/*
 * Feeds decoded PCM to the analysis in byte-sized reads, from an optional start to an optional
 * end. open must come first, since skipTo and setEnd need the channel count to turn seconds into
 * bytes. Both m_position and m_endLimit count from the start of the stream.
 */
#include "FfmpegFileParser.h"

#include "ErrorList.h"

#include <algorithm>
#include <cstdio>

namespace muvolta {

void FfmpegFileParser::open(const std::string &fileName)
{
    // Opened only to probe, so an unreadable file gets its own message instead of the format error
    // below.
    std::FILE *fp2 = std::fopen(fileName.c_str(), "rb");
    MV_CHECK(fp2, "fp2", formatText("Failed to open file '%s'", fileName.c_str()));
    std::fclose(fp2);

    MV_CHECK(m_decoder.open(fileName).empty(), "m_sample",
             "Failed to load the music file. Probably incorrect file format.");
    MV_CHECK(m_decoder.channels() == 1 || m_decoder.channels() == 2,
             "(mode & FSOUND_STEREO) && (mode & FSOUND_MONO)", "Error in determining number of channels of sound");
    m_position = 0;
}

int FfmpegFileParser::read(void *buffer, int byteCount)
{
    const int64_t wanted = std::min<int64_t>(byteCount, m_endLimit - m_position);
    if (wanted <= 0)
        return 0;
    const int copied = m_decoder.read(buffer, static_cast<int>(wanted));
    m_position += copied;
    return copied;
}

bool FfmpegFileParser::finished() const
{
    return m_position >= m_endLimit || m_decoder.atEnd();
}

void FfmpegFileParser::skipTo(int seconds)
{
    MV_CHECK(seconds >= 0, "num>=0", "Attempted to read negative number of samples");
    if (seconds == 0)
        return;
    m_decoder.seekToFrame(static_cast<int64_t>(seconds) * kOutputRate);
    // The position must follow the seek, or read would allow too many bytes before the end limit.
    m_position = secondsToBytes(seconds, kOutputRate, m_decoder.channels());
}

void FfmpegFileParser::setEnd(int seconds)
{
    m_endLimit = secondsToBytes(seconds, kOutputRate, m_decoder.channels());
}

} // namespace muvolta
