/*
 * Turns an autocorrelation curve into a fixed-size signature block and ranks blocks by how little
 * they differ. resetSignature and fillSignature write the header and the values. The two list
 * comparisons prepare the caller's result arrays, then let comparePairs measure pairs and keep the
 * closest through insertPair, in rising order. They catch their own exceptions and leave one
 * record, so the frontend normally adds none.
 */
#include "Signature.h"

#include "Analysis.h"
#include "ErrorList.h"
#include "Peak.h"
#include "muvolta.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace muvolta {

namespace {

constexpr int kWords = MUVOLTA_SIGNATURE_SIZE / 2;
constexpr int kHeaderBytes = 8;
// Larger than any distance between two accepted blocks, whose first two words are equal, so every
// real pair displaces a placeholder.
constexpr float kNoPair = 65535.0f;
constexpr float kWordScale = 0.0018450185f; // 1/542

const unsigned char *blockAt(const void *signatures, int index)
{
    return static_cast<const unsigned char *>(signatures) +
           static_cast<size_t>(index) * MUVOLTA_SIGNATURE_SIZE;
}

// A bad header skips the pair but leaves a record of it.
bool acceptHeader(const unsigned char *block)
{
    if (signatureHeaderOk(block))
        return true;
    MV_PUSH_HANDLER_ERROR("Incorrect signature header", "The signature for this song is incorrect");
    return false;
}

void prepareResults(float *distances, int32_t *xs, int32_t *ys, int32_t bestCount)
{
    // Misuse by the caller ends the operation with its own single record.
    if (bestCount < 1 || !distances || !xs || !ys)
        throw std::invalid_argument("result arrays");
    // Places that no pair fills keep 65535 and the indexes 0, 0. Two signatures with bestCount 5
    // give at most one pair and at least four such places.
    for (int32_t i = 0; i < bestCount; ++i) {
        distances[i] = kNoPair;
        xs[i] = 0;
        ys[i] = 0;
    }
}

// Outer blocks from outer[], inner from inner[]; same array means pairs with inner index above outer.
void comparePairs(const void *outer, int32_t outerCount, const void *inner, int32_t innerCount,
                  bool sameArray, float *distances, int32_t *outerIndexes, int32_t *innerIndexes,
                  int32_t bestCount)
{
    float worst = kNoPair;
    for (int32_t i = 0; i < outerCount; ++i) {
        // Starting at i + 1 leaves out self-pairs and mirrored pairs: three blocks give (0,1),
        // (0,2) and (1,2).
        for (int32_t j = sameArray ? i + 1 : 0; j < innerCount; ++j) {
            const unsigned char *a = blockAt(outer, i);
            const unsigned char *b = blockAt(inner, j);
            if (!acceptHeader(a) || !acceptHeader(b))
                continue;
            const float d = signatureDistance(a, b);
            // worst mirrors the last place, so a pair that would drop out at once is never
            // inserted. A tie with the last place keeps the earlier pair.
            if (d < worst) {
                insertPair(distances, outerIndexes, innerIndexes, bestCount, i, j, d);
                worst = distances[bestCount - 1];
            }
        }
    }
}

} // namespace

void resetSignature(unsigned char *block)
{
    std::memset(block, 0, MUVOLTA_SIGNATURE_SIZE);
    std::memcpy(block, "AM01", 5);
}

void fillSignature(unsigned char *block, const float *curve)
{
    double sum = 0.0;
    for (int lag = kWindowStart; lag < kWindowLen; ++lag)
        sum += curve[lag];
    const double mean = sum / kSignatureValues;
    for (int i = 0; i < kSignatureValues; ++i) {
        // With a mean of 2.0, a curve value of 3.0 becomes 15000, or 0x3A98, stored as the bytes
        // 98 3A.
        double value = mean > 0.0 ? std::trunc(curve[kWindowStart + i] * 10000.0 / mean) : 0.0;
        if (value > 65535.0)
            value = 65535.0;
        // Written as a negated test so NaN also becomes 0; converting NaN to an integer would be
        // undefined.
        if (!(value > 0.0))
            value = 0.0;
        const auto word = static_cast<uint16_t>(value);
        // Low byte first, as signatureDistance reads it, so blocks do not depend on the byte order
        // of the machine.
        block[kHeaderBytes + 2 * i] = static_cast<unsigned char>(word & 0xFF);
        block[kHeaderBytes + 2 * i + 1] = static_cast<unsigned char>(word >> 8);
    }
}

bool signatureHeaderOk(const unsigned char *block)
{
    // Five bytes are compared so that the NUL after "AM01" must match too.
    return block && std::memcmp(block, "AM01", 5) == 0;
}

float signatureDistance(const unsigned char *a, const unsigned char *b)
{
    int64_t sum = 0;
    // The header words are included in both the sum and the divisor; equal headers add 0 to the
    // sum.
    for (int w = 0; w < kWords; ++w) {
        const int wordA = a[2 * w] | a[2 * w + 1] << 8;
        const int wordB = b[2 * w] | b[2 * w + 1] << 8;
        sum += wordA > wordB ? wordA - wordB : wordB - wordA;
    }
    return static_cast<float>(static_cast<double>(sum) * kWordScale);
}

// Needs n of at least 1, distances already in rising order, and d below the last one, as
// comparePairs ensures.
void insertPair(float *distances, int32_t *xs, int32_t *ys, int n, int32_t x, int32_t y, float d)
{
    int place = 0;
    if (!(d < distances[0])) {
        place = n - 1;
        if (n - 1 > 1) {
            int lo = 0;
            int hi = n - 1;
            // Halves the range while distances[lo] <= d <= distances[hi] holds. For 2, 5, 9, 65535
            // and d = 6, hi ends at 2 and the array becomes 2, 5, 6, 9.
            while (hi > lo + 1) {
                const int mid = (lo + hi) / 2;
                if (d <= distances[mid])
                    hi = mid;
                else
                    lo = mid;
            }
            place = hi;
        }
    }
    // Shifts from the back so each entry is copied before it is overwritten.
    for (int k = n - 1; k > place; --k) {
        distances[k] = distances[k - 1];
        xs[k] = xs[k - 1];
        ys[k] = ys[k - 1];
    }
    distances[place] = d;
    xs[place] = x;
    ys[place] = y;
}

float compareSignatures(const void *signatureA, const void *signatureB)
{
    try {
        const auto *a = static_cast<const unsigned char *>(signatureA);
        const auto *b = static_cast<const unsigned char *>(signatureB);
        if (!signatureHeaderOk(a) || !signatureHeaderOk(b)) {
            MV_PUSH_HANDLER_ERROR("Incorrect signature header", "The signature for this song is incorrect");
            // One record and 10000 are given even when both headers are bad.
            return 10000.0f;
        }
        return signatureDistance(a, b);
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("CompareSignatures error", "An error occured in Muvolta");
        return -1.0f;
    }
}

int32_t compareCrossSignatures(const void *signatures, int32_t count, float *distances, int32_t *firstIndexes,
                               int32_t *secondIndexes, int32_t bestCount)
{
    try {
        prepareResults(distances, firstIndexes, secondIndexes, bestCount);
        // A null array is accepted with a count of 0; the call then gives 1 and only placeholders.
        if (!signatures && count > 0)
            throw std::invalid_argument("signatures");
        comparePairs(signatures, count, signatures, count, true, distances, firstIndexes, secondIndexes,
                     bestCount);
        return 1;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("CompareCrossSignatures error", "An error occured in Muvolta");
        return 0;
    }
}

int32_t compareNewSignatures(const void *signaturesA, int32_t countA, const void *signaturesB, int32_t countB,
                             float *distances, int32_t *indexesB, int32_t *indexesA, int32_t bestCount)
{
    try {
        prepareResults(distances, indexesB, indexesA, bestCount);
        if ((!signaturesA && countA > 0) || (!signaturesB && countB > 0))
            throw std::invalid_argument("signatures");
        // B is the outer array, so its indexes go to the first index array.
        comparePairs(signaturesB, countB, signaturesA, countA, false, distances, indexesB, indexesA,
                     bestCount);
        return 1;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("CompareNewSignatures error", "An error occured in Muvolta");
        return 0;
    }
}

} // namespace muvolta
