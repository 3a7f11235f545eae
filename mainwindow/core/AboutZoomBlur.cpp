/*
 * Renders one 400 x 112 frame of a zoom blur per tick. Tick derives the parameters from its
 * counter, Frame walks the rows outwards from the centre, and blurRow blends each pixel with a
 * bilinear sample taken a little nearer the centre. One buffer is both source and target, so the
 * outward order of rows and columns is part of the result. Once a frame is copied out, the buffer
 * is filled from the still picture for the next.
 */
#include "AboutZoomBlur.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace AboutZoomBlur {

namespace {

constexpr qint64 kOne = 65536;

// Ties go to the even neighbour, as the default rounding mode does.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

quint32 channel(quint32 pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Bilinear sample at x, y in 16.16 fixed point.
quint32 sample(const quint32 *pixels, qint64 x, qint64 y, TReach *reach)
{
    // Division and remainder split a coordinate correctly only while it is not negative. The right
    // and lower neighbours are read even at weight 0, so ix + 1 and iy + 1 must lie inside the
    // picture.
    const int ix = int(x / kOne);
    const int iy = int(y / kOne);
    const qint64 fx = x % kOne;
    const qint64 fy = y % kOne;
    if (reach) {
        reach->MinX = std::min(reach->MinX, ix);
        reach->MinY = std::min(reach->MinY, iy);
        reach->MaxX = std::max(reach->MaxX, ix + 1);
        reach->MaxY = std::max(reach->MaxY, iy + 1);
    }
    const quint32 *row = pixels + qsizetype(iy) * Width + ix;
    const quint32 p1 = row[0];
    const quint32 p2 = row[1];
    const quint32 p3 = row[Width];
    const quint32 p4 = row[Width + 1];
    // Each division rounds down, so samples come out slightly dark: at fx = fy = 0, w1 is 65534
    // and a channel of 255 gives 254.
    const qint64 w1 = (65535 - fx) * (65535 - fy) / kOne;
    const qint64 w2 = fx * (65535 - fy) / kOne;
    const qint64 w3 = (65535 - fx) * fy / kOne;
    const qint64 w4 = fx * fy / kOne;
    quint32 out = 0;
    for (int shift : {0, 8, 16}) {
        const qint64 value = w1 * channel(p1, shift) / kOne + w2 * channel(p2, shift) / kOne +
                             w3 * channel(p3, shift) / kOne + w4 * channel(p4, shift) / kOne;
        out |= quint32(value & 0xFF) << shift;
    }
    return out;
}

quint32 blend(quint32 old, quint32 fresh, int alpha)
{
    quint32 out = old & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        // The weights add up to 255/256, so the sum cannot spill into the next channel: 255 over
        // 255 at alpha 200 gives 54 + 199 = 253.
        const quint32 value =
            channel(old, shift) * quint32(255 - alpha) / 256 + channel(fresh, shift) * quint32(alpha) / 256;
        out |= (value & 0xFF) << shift;
    }
    return out;
}

void blurRow(quint32 *work, int row, qint64 sourceY, const TParams &p, qint64 step, TReach *reach)
{
    quint32 *line = work + qsizetype(row) * Width;
    qint64 x = qint64(p.CentreX) * kOne;
    // Column c reads at c + (CentreX - c) * Shrink / 65536: with centre 200 and shrink 2000,
    // column 0 reads near 6.1.
    for (int column = p.CentreX; column >= 0; --column, x -= step)
        line[column] = blend(line[column], sample(work, x, sourceY, reach), p.Alpha);
    x = qint64(p.CentreX + 1) * kOne;
    for (int column = p.CentreX + 1; column < Width; ++column, x += step)
        line[column] = blend(line[column], sample(work, x, sourceY, reach), p.Alpha);
}

} // namespace

TParams ParamsAt(int tick)
{
    const double t = tick;
    const double k = std::numbers::pi / 360.0;
    TParams p;
    // These ranges keep the samples inside the picture: CentreX 20 to 380, CentreY 5 to 107,
    // Shrink 1000 to 3000. Tick 0 gives 200, 106, alpha 243 and shrink 3000.
    p.CentreX = roundEven(std::cos(1.75 * t * k) * std::sin(2 * t * k) * 180 + 200);
    p.CentreY = roundEven(std::sin(1.25 * t * k) + std::cos(2 * t * k) * 50 + 56);
    p.Alpha = roundEven(std::cos(1.2 * t * k) * 50) + 193;
    p.Shrink = roundEven(std::cos(1.5 * t * k) * 1000) + 2000;
    return p;
}

void Frame(quint32 *work, const TParams &p, TReach *reach)
{
    const qint64 step = kOne - p.Shrink;
    qint64 y = qint64(p.CentreY) * kOne;
    for (int row = p.CentreY; row >= 0; --row, y -= step)
        blurRow(work, row, y, p, step, reach);
    y = qint64(p.CentreY + 1) * kOne;
    for (int row = p.CentreY + 1; row < Height; ++row, y += step)
        blurRow(work, row, y, p, step, reach);
}

TAnimation::TAnimation(std::vector<quint32> source) : m_source(std::move(source)), m_work(PixelCount, 0)
{
    if (m_source.size() != std::size_t(PixelCount))
        throw std::invalid_argument("the animation needs a picture of 400 x 112 pixels");
}

TParams TAnimation::Tick(quint32 *frame)
{
    const TParams p = ParamsAt(m_tickCount);
    ++m_tickCount;
    Frame(m_work.data(), p, nullptr);
    std::copy(m_work.begin(), m_work.end(), frame);
    m_work = m_source;
    return p;
}

} // namespace AboutZoomBlur
