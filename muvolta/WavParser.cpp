/*
 * Chooses a parser from the file name alone, without opening the file.
 */
#include "WavParser.h"

#include "ErrorList.h"
#include "FfmpegFileParser.h"
#include "WavFileParser.h"

namespace muvolta {

std::unique_ptr<FileParser> CreateFileParser(const std::string &fileName)
{
    // The search is case-sensitive and runs in this order: "a.wav.mp3" is read as WAV, while
    // "a.WAV" goes to the decoder.
    if (fileName.find(".wav") != std::string::npos)
        return std::make_unique<WavFileParser>();
    if (fileName.find(".mp3") != std::string::npos)
        return std::make_unique<FfmpegFileParser>();
    if (fileName.find(".wma") != std::string::npos)
        MV_CHECK(false, "false",
                 "Muvolta can't read wma files, due to limitation in the fmod sound processing utility");
    return std::make_unique<FfmpegFileParser>();
}

} // namespace muvolta
