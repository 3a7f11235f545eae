#pragma once

#include <cstdint>

namespace muvolta {

// Writes "AM01", its NUL and zero padding, and clears the values.
void resetSignature(unsigned char *block);

// Values scaled so the curve's mean over the window is 10000; all zero for a flat-zero curve.
void fillSignature(unsigned char *block, const float *curve);

bool signatureHeaderOk(const unsigned char *block);

// Mean absolute difference of the 542 words of two blocks.
float signatureDistance(const unsigned char *a, const unsigned char *b);

// Puts (x, y, d) into the rising arrays of n places; the last place drops out.
void insertPair(float *distances, int32_t *xs, int32_t *ys, int n, int32_t x, int32_t y, float d);

float compareSignatures(const void *signatureA, const void *signatureB);
int32_t compareCrossSignatures(const void *signatures, int32_t count, float *distances, int32_t *firstIndexes,
                               int32_t *secondIndexes, int32_t bestCount);
int32_t compareNewSignatures(const void *signaturesA, int32_t countA, const void *signaturesB, int32_t countB,
                             float *distances, int32_t *indexesB, int32_t *indexesA, int32_t bestCount);

} // namespace muvolta
