// A stand-in of the analysis library: it answers a BPM of 128.5 with fixed texts
// and keeps what it was called with, for the test to read through StandInCalls.

#define MUVOLTA_BUILDING
#include "muvolta/muvolta.h"

#include <cstring>
#include <string>

namespace {

struct Calls {
    std::string fileName;
    int32_t start = -1;
    int32_t end = -1;
    int32_t minBpm = -1;
    int wholeAnalyses = 0;
    int rangeAnalyses = 0;
    int frees = 0;
};

Calls calls;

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
    calls.fileName = fileName;
    ++calls.wholeAnalyses;
    return 1;
}

MUVOLTA_API int32_t DoSubtrackAnalyses(const char *fileName, int32_t startSeconds, int32_t endSeconds)
{
    calls.fileName = fileName;
    calls.start = startSeconds;
    calls.end = endSeconds;
    ++calls.rangeAnalyses;
    return 1;
}

#ifndef ZV_STANDIN_WITHOUT_GETBPM
MUVOLTA_API float GetBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText,
                         int32_t valuesLen, char *reportText, int32_t reportLen)
{
    calls.minBpm = minBpm;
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
    ++calls.frees;
    return 1;
}

// The test's view of the calls: file name, start, end, minimum BPM, whole
// analyses, range analyses, frees.
MUVOLTA_API const char *StandInCalls(int32_t *numbers)
{
    numbers[0] = calls.start;
    numbers[1] = calls.end;
    numbers[2] = calls.minBpm;
    numbers[3] = calls.wholeAnalyses;
    numbers[4] = calls.rangeAnalyses;
    numbers[5] = calls.frees;
    return calls.fileName.c_str();
}
}
