/*
 * Finds the strongest peak of an autocorrelation curve and the best one beside it. findPeaks calls
 * findPeak for the whole window and then for the ranges left and right of the result, while
 * valleyWalk supplies the low points that set how much of a peak counts. All functions only read
 * the curve, which must hold kCurveSize values.
 */
#include "Peak.h"

#include "ErrorList.h"

#include <algorithm>

namespace muvolta {

namespace {
constexpr int kLo = kWindowStart;
constexpr int kHi = kWindowLen;
} // namespace

int valleyWalk(const float *curve, int index, int step)
{
    int result = index;
    float lowest = curve[index];
    int rises = 0;
    if (index <= kLo)
        return index;
    do {
        if (index >= kHi)
            return result;
        const float previous = curve[index];
        index += step;
        // A fall cancels one earlier rise, so small ripples do not stop the walk; the sixth net
        // rise does. The result is the lowest place seen, not where the walk ended.
        if (curve[index] - previous > 0) {
            if (++rises > 5)
                return result;
        } else {
            if (rises > 0)
                --rises;
            if (curve[index] < lowest) {
                lowest = curve[index];
                result = index;
            }
        }
    } while (index > kLo);
    return result;
}

PeakFound findPeak(const float *curve, int first, int last)
{
    const int mid = (first + last) / 2;
    double best = 0.0;
    int bestIndex = 0;

    // Values are ignored until the curve first rises, so the flank of a higher peak outside the
    // range is not taken for a peak.
    bool falling = true;
    for (int i = first; i <= mid - 1; ++i) {
        if (falling) {
            if (curve[i] < curve[i + 1])
                falling = false;
            continue;
        }
        if (curve[i] > best) {
            best = curve[i];
            bestIndex = i;
        }
    }
    // The curve's last slot never receives a lag and stays 0; starting there would end the
    // skip of a flank that climbs towards the window's end at once and take that flank for
    // the peak.
    falling = true;
    for (int i = std::min(last, kHi - 1); i >= mid; --i) {
        if (falling) {
            if (curve[i] < curve[i - 1])
                falling = false;
            continue;
        }
        if (curve[i] > best) {
            best = curve[i];
            bestIndex = i;
        }
    }

    // If nothing above 0 was found, bestIndex is still 0, which lies below kLo. Neither edge loop
    // then runs and the result is empty.
    const int vL = valleyWalk(curve, bestIndex, -1);
    const int vR = valleyWalk(curve, bestIndex, +1);
    const double valley = std::max(curve[vL], curve[vR]);
    // Same value as 0.3*valley + 0.7*best, written so rounding never lifts it above best.
    const double level = best - 0.3 * (best - valley);
    const double peaklevel = curve[bestIndex];
    MV_CHECK(peaklevel >= level, "peaklevel >= level", "Average level greater than max level");

    int leftEdge = -1;
    for (int j = bestIndex; j >= kLo && j < kHi; --j) {
        if (curve[j - 1] < level) {
            leftEdge = j;
            break;
        }
    }
    int rightEdge = -1;
    for (int k = bestIndex; k >= kLo && k < kHi; ++k) {
        // k + 1 can reach kWindowLen, which is why the curve has one spare place.
        if (curve[k + 1] < level) {
            rightEdge = k;
            break;
        }
    }
    if (leftEdge < 0 || rightEdge < 0)
        return {};

    // The centre is weighted by height, giving a lag finer than one sample: heights 9 and 10 at
    // lags 300 and 301 give 5710 / 19, about 300.53.
    double weighted = 0.0;
    double total = 0.0;
    for (int j = leftEdge; j <= rightEdge; ++j) {
        weighted += static_cast<double>(j) * curve[j];
        total += curve[j];
    }
    if (total <= 0.0)
        return {};
    return {weighted / total, best};
}

CurvePeaks findPeaks(const float *curve)
{
    CurvePeaks peaks;
    const PeakFound first = findPeak(curve, kLo, kHi);
    const int firstIndex = static_cast<int>(first.lag);
    // The five-lag gap, with the flank skip in findPeak, keeps the first peak from being found
    // again as the second.
    const PeakFound left = findPeak(curve, kLo, firstIndex - 5);
    const PeakFound right = findPeak(curve, firstIndex + 5, kHi);

    peaks.firstLag = first.lag;
    peaks.firstLevel = first.level;
    if (first.level <= 0.0)
        return peaks; // no peak: nothing to relate the others to

    const int vL = valleyWalk(curve, firstIndex, -1);
    const int vR = valleyWalk(curve, firstIndex, +1);
    peaks.groundRatio = std::max(curve[vL], curve[vR]) / first.level;
    const PeakFound &second = left.level > right.level ? left : right;
    peaks.secondLag = second.lag;
    peaks.secondRatio = second.level / first.level;
    return peaks;
}

} // namespace muvolta
