#pragma once

#include <QtGlobal>

#include <vector>

// The about box's animation: a zoom blur of the splash picture's top strip whose
// centre, strength and shrink wander with the tick count. Widget-free, so that
// every frame can be checked without a window. Pixels are 0x00RRGGBB words, rows
// top to bottom.
namespace AboutZoomBlur {

constexpr int Width = 400;
constexpr int Height = 112;
constexpr int PixelCount = Width * Height;

struct TParams {
    int CentreX = 0;
    int CentreY = 0;
    int Alpha = 0;
    int Shrink = 0;
};

// The parameters of tick t.
TParams ParamsAt(int tick);

// The pixel columns and rows a frame read (the neighbours a sample blends in
// included).
struct TReach {
    int MinX = Width;
    int MinY = Height;
    int MaxX = -1;
    int MaxY = -1;
};

// Blurs the PixelCount pixels of work in place towards the centre. Samples are
// read from work while it changes, so pixels written earlier in the frame feed
// later ones. With reach, the pixels read are noted there too.
void Frame(quint32 *work, const TParams &params, TReach *reach = nullptr);

// The running animation: Source is the still picture, Work the frame being made.
// Work starts black, so the very first frame is a black strip.
class TAnimation {
public:
    explicit TAnimation(std::vector<quint32> source);

    // Computes the next frame into frame (PixelCount pixels), then starts Work
    // again from Source. Returns the tick's parameters.
    TParams Tick(quint32 *frame);
    int TickCount() const { return m_tickCount; }

private:
    std::vector<quint32> m_source;
    std::vector<quint32> m_work;
    int m_tickCount = 0;
};

} // namespace AboutZoomBlur
