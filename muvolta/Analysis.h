#pragma once

#include "muvolta.h"

#include <cstddef>
#include <cstdint>

namespace muvolta {

constexpr int kValuesTextSize = 200;
constexpr int kReportSize = 1000;
constexpr int kSignatureValues = 538;

// Results of the last analysis pass, kept for the read-out exports.
struct AnalysisResults {
    int32_t typeOfAnalysis = 0; // 0 before any pass, 1 after a range, 2 after a whole file
    float bpm = 0.0f;
    bool problematic = false;
    char valuesText[kValuesTextSize] = {};
    char report[kReportSize] = {};
    unsigned char signature[MUVOLTA_SIGNATURE_SIZE] = {};
    int64_t framesCounted = 0;
    int32_t peak = 0;
    int64_t sumOfAbsolutes = 0;
    int64_t sumOfSquares = 0;
};

AnalysisResults &analysisResults();

// One pass over fileName, or over [startSeconds, endSeconds) when end > 0 and end > start.
// Returns 1 when a BPM above 0 was found. Failures are recorded and give 0.
int32_t runAnalysisPass(const char *fileName, int startSeconds, int endSeconds);

struct FoldedBpm {
    float value = 0.0f;
    bool failed = false; // more than nine halvings were needed
};

// Brings bpm into [minBpm, 2*minBpm] by doubling (at most five times) or halving.
FoldedBpm foldBpm(float bpm, int minBpm);

float getBpm(int32_t minBpm, float *bpm, int32_t *problematic, char *valuesText, int32_t valuesLen,
             char *reportText, int32_t reportLen);

int32_t getNormaliseValues(float *averageLevel, float *rmsLevel, int32_t *peakLevel);

// Adds, for every lag of the window, the products p[i]*p[i+lag] for i below m to curve[lag].
// p must hold m + kWindowLen - 1 samples.
void addAutocorrelation(const int16_t *p, size_t m, float *curve);

// One step of the onset envelope; the state carries from sample to sample.
struct Envelope {
    float energy = 64280522752.0f;
    float onset = 0.0f;
    int16_t next(int16_t sample);
};

} // namespace muvolta
