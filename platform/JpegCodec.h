#pragma once

#include <QByteArray>
#include <QSize>

#include <vector>

// JPEG through libjpeg-turbo for the code that handles pictures in bulk: covers
// decoded at a reduced DCT scale for thumbnails, and thumbnails encoded. Plain
// pixel buffers, so widget-free code (the file-manager extension) can use it too.
namespace JpegCodec {

// Pixels as 32-bit words 0xFFRRGGBB in the machine's byte order, row after row
// without padding: the layout of QImage::Format_RGB32.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<quint32> Data;

    bool IsNull() const { return Data.empty(); }
    qsizetype BytesPerLine() const { return qsizetype(Width) * 4; }
};

// The picture's size from its header; empty when the data holds no JPEG header.
QSize PictureSize(const QByteArray &bytes);

// The size a picture is decoded at when at least atLeast is wanted: the smallest
// scale the decoder offers that still covers atLeast in both directions (the
// picture as it is when it is smaller). Empty when even that would be too large
// to hold: the header alone claims the size, so a few hostile bytes must not
// cost hundreds of megabytes.
QSize DecodeSize(const QSize &picture, const QSize &atLeast);

// The picture decoded at DecodeSize; null when the data is not a whole JPEG
// picture (a truncated one included) or too large. CMYK pictures come out as RGB.
TPixels DecodeScaled(const QByteArray &bytes, const QSize &atLeast);

// A baseline JPEG (4:2:0) of pixels in the TPixels layout with bytesPerLine
// between rows; quality is clamped to 1..100. Empty on failure.
QByteArray Encode(const quint32 *pixels, int width, int height, qsizetype bytesPerLine, int quality);

} // namespace JpegCodec
