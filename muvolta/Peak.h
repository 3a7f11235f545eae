#pragma once

namespace muvolta {

// Lags examined by the analysis, in decimated samples: [kWindowStart, kWindowLen).
constexpr int kWindowStart = 130;
constexpr int kWindowLen = 668;
// The curve has one more place than the window so the right-hand searches may look at kWindowLen.
constexpr int kCurveSize = kWindowLen + 1;

// Index of the lowest point reached walking from index in direction step (-1 or +1) before
// the curve has risen more than five times in a row net.
int valleyWalk(const float *curve, int index, int step);

struct PeakFound {
    double lag = 0.0;   // weighted centre of the peak, 0.0 when its edges were not found
    double level = 0.0; // height of the peak, 0.0 with the lag
};

// The highest peak inside [first, last], both inclusive.
PeakFound findPeak(const float *curve, int first, int last);

struct CurvePeaks {
    double firstLag = 0.0;
    double firstLevel = 0.0;
    double secondLag = 0.0;
    double secondRatio = 0.0; // height of the second peak over the first
    double groundRatio = 0.0; // height of the valleys around the first peak over the first
};

// The strongest peak of the autocorrelation curve and the strongest one beside it. A curve
// without a peak (silence) gives all zeros.
CurvePeaks findPeaks(const float *curve);

} // namespace muvolta
