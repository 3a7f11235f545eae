#include "Analysis.h"
#include "Peak.h"
#include "Signature.h"
#include "muvolta.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace muvolta;

namespace {

using Curve = std::array<float, kCurveSize>;

Curve bumps(std::initializer_list<std::pair<double, double>> centresAndHeights, float floor = 0.0f)
{
    Curve c{};
    for (int lag = kWindowStart; lag < kWindowLen; ++lag) {
        double v = floor;
        for (const auto &[centre, height] : centresAndHeights)
            v += height * std::exp(-std::pow((lag - centre) / 4.0, 2));
        c[lag] = static_cast<float>(v);
    }
    return c;
}

TEST(MuvoltaPeakSearchTest, WeightedCentreOfASymmetricPeak)
{
    const Curve c = bumps({{275.5, 1000.0}});
    const PeakFound p = findPeak(c.data(), kWindowStart, kWindowLen);
    EXPECT_NEAR(p.lag, 275.5, 0.05);
    EXPECT_FLOAT_EQ(static_cast<float>(p.level), std::max(c[275], c[276]));
}

TEST(MuvoltaPeakSearchTest, FlatZeroCurveHasNoPeak)
{
    const Curve c{};
    const CurvePeaks peaks = findPeaks(c.data());
    EXPECT_EQ(peaks.firstLag, 0.0);
    EXPECT_EQ(peaks.firstLevel, 0.0);
    EXPECT_EQ(peaks.secondRatio, 0.0);
    EXPECT_EQ(peaks.groundRatio, 0.0);
}

TEST(MuvoltaPeakSearchTest, SecondPeakAndGroundRatio)
{
    // Main peak at 300, smaller one at 200 (left) and smaller still at 500 (right), on a floor.
    const Curve c = bumps({{300.0, 1000.0}, {200.0, 600.0}, {500.0, 300.0}}, 100.0f);
    const CurvePeaks peaks = findPeaks(c.data());
    EXPECT_NEAR(peaks.firstLag, 300.0, 0.5);
    EXPECT_NEAR(peaks.secondLag, 200.0, 0.5);
    EXPECT_NEAR(peaks.secondRatio, 700.0 / 1100.0, 0.01);
    EXPECT_NEAR(peaks.groundRatio, 100.0 / 1100.0, 0.01);
}

// The two-beat period of a slow song lies just past the longest lag: the curve still climbs at
// the window's end, higher there than the beat's own peak, but that climb is no peak.
TEST(MuvoltaPeakSearchTest, AFlankClimbingToTheWindowsEndIsNoPeak)
{
    Curve c = bumps({{355.0, 1000.0}});
    for (int lag = 600; lag < kWindowLen; ++lag)
        c[lag] = 1500.0f * static_cast<float>(lag - 600) / (kWindowLen - 1 - 600);
    ASSERT_GT(c[kWindowLen - 1], c[355]);
    const CurvePeaks peaks = findPeaks(c.data());
    EXPECT_NEAR(peaks.firstLag, 355.0, 0.5);
    EXPECT_EQ(peaks.secondLag, 0.0);
    const PeakFound right = findPeak(c.data(), 400, kWindowLen);
    EXPECT_EQ(right.lag, 0.0);
}

TEST(MuvoltaPeakSearchTest, ValleyWalkStopsAfterSixNetRises)
{
    Curve c{};
    for (int lag = 0; lag < kCurveSize; ++lag)
        c[lag] = 1000.0f;
    // From 400 going right: down to a valley at 405, then rising for good.
    for (int i = 0; i <= 5; ++i)
        c[400 + i] = 1000.0f - 100.0f * static_cast<float>(i);
    for (int i = 1; i < 50; ++i)
        c[405 + i] = 500.0f + 10.0f * static_cast<float>(i);
    EXPECT_EQ(valleyWalk(c.data(), 400, +1), 405);
    EXPECT_EQ(valleyWalk(c.data(), kWindowStart, -1), kWindowStart); // at the window's edge
    EXPECT_EQ(valleyWalk(c.data(), 0, +1), 0);
}

// A 32-bit sum would wrap after four products of full-scale envelope values.
TEST(MuvoltaAutocorrelationTest, SumsDoNotWrap)
{
    const size_t m = 1000;
    std::vector<int16_t> samples(m + kWindowLen, 32767);
    Curve curve{};
    addAutocorrelation(samples.data(), m, curve.data());
    const double expected = static_cast<double>(m) * 32767.0 * 32767.0;
    for (int lag = kWindowStart; lag < kWindowLen; ++lag)
        ASSERT_NEAR(curve[lag], expected, expected * 1e-6) << lag;
    EXPECT_EQ(curve[kWindowStart - 1], 0.0f);
    EXPECT_EQ(curve[kWindowLen], 0.0f);
}

TEST(MuvoltaEnvelopeTest, SilenceStaysZeroAndASuddenBeatShows)
{
    Envelope e;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(e.next(0), 0);
    EXPECT_GT(e.next(20000), 0);
    // First sample after load: the energy starts high, so the threshold is about 2 * 3000.
    Envelope loud;
    const double energy = 64280522752.0 * 0.99986 + 32768.0 * 32768.0;
    const double expected = 0.3 * (32768.0 - 2.0 * std::sqrt(energy * 0.00014001131));
    EXPECT_NEAR(loud.next(-32768), expected, 1.0);
}

struct InsertStep {
    int x;
    int y;
    float d;
};

TEST(MuvoltaSignatureInsertTest, KeepsRisingOrderAndDropsTheLast)
{
    float distances[4];
    int32_t xs[4];
    int32_t ys[4];
    for (int i = 0; i < 4; ++i) {
        distances[i] = 65535.0f;
        xs[i] = ys[i] = 0;
    }
    for (const InsertStep s : {InsertStep{1, 2, 5.0f}, InsertStep{1, 3, 3.0f}, InsertStep{2, 3, 4.0f},
                               InsertStep{0, 1, 4.0f}, InsertStep{0, 2, 3.0f}, InsertStep{0, 3, 1.0f}})
        insertPair(distances, xs, ys, 4, s.x, s.y, s.d);
    // An equal distance goes before the kept ones, except after an equal first entry.
    const float wantD[4] = {1.0f, 3.0f, 3.0f, 4.0f};
    const int wantX[4] = {0, 1, 0, 0};
    const int wantY[4] = {3, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(distances[i], wantD[i]) << i;
        EXPECT_EQ(xs[i], wantX[i]) << i;
        EXPECT_EQ(ys[i], wantY[i]) << i;
    }
}

TEST(MuvoltaSignatureFillTest, ScalesToTheMeanAndClamps)
{
    Curve c{};
    for (int lag = kWindowStart; lag < kWindowLen; ++lag)
        c[lag] = 1.0f;
    c[kWindowStart] = 539.0f * 10.0f; // mean becomes (537 + 5390) / 538
    unsigned char block[MUVOLTA_SIGNATURE_SIZE];
    resetSignature(block);
    fillSignature(block, c.data());
    const double mean = (537.0 + 5390.0) / 538.0;
    const auto word = [&](int i) { return block[8 + 2 * i] | block[9 + 2 * i] << 8; };
    EXPECT_EQ(word(0), std::min(65535, static_cast<int>(5390.0 * 10000.0 / mean)));
    EXPECT_EQ(word(1), static_cast<int>(10000.0 / mean));
    EXPECT_EQ(word(537), static_cast<int>(10000.0 / mean));
    EXPECT_TRUE(signatureHeaderOk(block));
}

} // namespace
