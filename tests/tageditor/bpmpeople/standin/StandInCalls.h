#pragma once

// What the stand-in analysis library counts of its calls, as it hands them to the
// tests through its export StandInCalls (which also answers the last file name).

#include <stdint.h>

struct StandInCallCounts {
    int32_t Start = -1;
    int32_t End = -1;
    int32_t MinBPM = -1;
    int32_t WholeAnalyses = 0;
    int32_t RangeAnalyses = 0;
    int32_t Frees = 0;
};

using StandInCallsFn = const char *(*)(StandInCallCounts *);
