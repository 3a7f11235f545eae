// A stand-in of the analysis library: it answers a BPM of 128.5 with fixed texts
// and keeps what it was called with, for the test to read through StandInCalls.

#define MUVOLTA_BUILDING
#include "StandInCalls.h"

#include "muvolta/muvolta.h"

#include <cstring>
#include <string>

namespace {

std::string lastFileName;
StandInCallCounts calls;

[[maybe_unused]] void copyText(char *buffer, int32_t length, const char *text)
{
    if (!buffer || length < 1)
        return;
    std::strncpy(buffer, text, size_t(length - 1));
    buffer[length - 1] = '\0';
}

} // namespace

extern "C" {

MUVOLTA_API int32_t DoAnalyses(const char *fileName)
{
    lastFileName = fileName;
    ++calls.WholeAnalyses;
    return 1;
}

MUVOLTA_API int32_t DoSubtrackAnalyses(const char *fileName, int32_t startSeconds, int32_t endSeconds)
{
    lastFileName = fileName;
    calls.Start = startSeconds;
    calls.End = endSeconds;
    ++calls.RangeAnalyses;
    return 1;
}

#ifndef ZV_STANDIN_WITHOUT_GETBPM
MUVOLTA_API float GetBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText,
                         int32_t valuesLen, char *reportText, int32_t reportLen)
{
    calls.MinBPM = minBpm;
    if (bpm)
        *bpm = 128.5f;
    if (problematic)
        *problematic = 1;
    copyText(valuesText, valuesLen, "BPM=128.5$");
    copyText(reportText, reportLen, "128.5 beats per minute");
    return 128.5f;
}
#endif

MUVOLTA_API int32_t FreeMuvolta(void)
{
    ++calls.Frees;
    return 1;
}

MUVOLTA_API const char *StandInCalls(StandInCallCounts *counts)
{
    *counts = calls;
    return lastFileName.c_str();
}
}
