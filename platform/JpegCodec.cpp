/*
 * Reads, decodes and encodes JPEG data through the TurboJPEG interface, with a handle made for
 * each call and released on every way out. DecodeScaled reads the header first, lets DecodeSize
 * choose the output size from it, and allocates pixels only once that size is accepted. Nothing is
 * kept between calls, and a failure is told by an empty result.
 */
#include "JpegCodec.h"

#include <QSysInfo>

#include <turbojpeg.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace JpegCodec {

namespace {

// A scaled-down cover larger than this is not decoded (16 MB of pixels).
constexpr qint64 kMaxDecodedPixels = 2048 * 2048;

// The decoder's pixel format that lays bytes out as 0xFFRRGGBB words.
constexpr int kNativeFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

using Handle = std::unique_ptr<void, int (*)(tjhandle)>;

bool usable(const QByteArray &bytes)
{
    return !bytes.isEmpty() && bytes.size() <= std::numeric_limits<int>::max();
}

struct Header {
    int width = 0;
    int height = 0;
    int colorspace = 0;
};

// True only when the header parses and both sides are above zero. The call demands a place for the
// subsampling, which is not used further.
bool readHeader(tjhandle handle, const QByteArray &bytes, Header &header)
{
    int subsampling = 0;
    return tjDecompressHeader3(handle, reinterpret_cast<const unsigned char *>(bytes.constData()),
                               static_cast<unsigned long>(bytes.size()), &header.width, &header.height,
                               &subsampling, &header.colorspace) == 0 &&
           header.width > 0 && header.height > 0;
}

} // namespace

QSize PictureSize(const QByteArray &bytes)
{
    if (!usable(bytes))
        return QSize();
    Handle handle(tjInitDecompress(), tjDestroy);
    Header header;
    if (!handle || !readHeader(handle.get(), bytes, header))
        return QSize();
    return QSize(header.width, header.height);
}

QSize DecodeSize(const QSize &picture, const QSize &atLeast)
{
    if (picture.isEmpty())
        return QSize();
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    // Starting from the full size with a strict comparison means that factors which enlarge are
    // never chosen. For a picture of 1600x1200 and a wish of 300x300, 1/4 gives 400x300 and fits,
    // while 1/8 gives 200x150 and is too small.
    QSize out = picture;
    for (int i = 0; factors && i < count; ++i) {
        const QSize scaled(TJSCALED(picture.width(), factors[i]), TJSCALED(picture.height(), factors[i]));
        if (scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height() &&
            qint64(scaled.width()) * scaled.height() < qint64(out.width()) * out.height())
            out = scaled;
    }
    // The limit is 4194304 pixels or four times the wanted area, whichever is more: a wish of
    // 1500x1500 raises it to 9000000. The 64-bit products keep large sides from overflowing.
    const qint64 cap =
        std::max(kMaxDecodedPixels, 4 * qint64(std::max(0, atLeast.width())) * std::max(0, atLeast.height()));
    if (qint64(out.width()) * out.height() > cap)
        return QSize();
    return out;
}

TPixels DecodeScaled(const QByteArray &bytes, const QSize &atLeast)
{
    if (!usable(bytes))
        return {};
    Handle handle(tjInitDecompress(), tjDestroy);
    Header header;
    if (!handle || !readHeader(handle.get(), bytes, header))
        return {};
    // Decided from the header alone, so a refused size costs no pixel buffer.
    const QSize out = DecodeSize(QSize(header.width, header.height), atLeast);
    if (out.isEmpty())
        return {};

    TPixels pixels;
    pixels.Width = out.width();
    pixels.Height = out.height();
    pixels.Data.resize(size_t(pixels.Width) * size_t(pixels.Height));
    // Print-ready covers are CMYK, which the decoder hands out only as CMYK.
    const bool cmyk = header.colorspace == TJCS_CMYK || header.colorspace == TJCS_YCCK;
    // Any complaint, a warning about truncated data included, rejects the picture.
    if (tjDecompress2(handle.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                      static_cast<unsigned long>(bytes.size()),
                      reinterpret_cast<unsigned char *>(pixels.Data.data()), pixels.Width,
                      int(pixels.BytesPerLine()), pixels.Height, cmyk ? TJPF_CMYK : kNativeFormat,
                      TJFLAG_STOPONWARNING) != 0)
        return {};
    if (cmyk) {
        // Stored inverted, as the usual writers of CMYK JPEG files do.
        for (quint32 &px : pixels.Data) {
            // The four bytes are C, M, Y and K, and the word is overwritten only after its new
            // value is computed from them. A C of 200 with a K of 128 gives a red of 200 * 128 /
            // 255 = 100.
            const auto *b = reinterpret_cast<const uchar *>(&px);
            const quint32 k = b[3];
            px = 0xFF000000u | (b[0] * k / 255) << 16 | (b[1] * k / 255) << 8 | (b[2] * k / 255);
        }
    }
    return pixels;
}

QByteArray Encode(const quint32 *pixels, int width, int height, qsizetype bytesPerLine, int quality)
{
    // The pitch is passed to the encoder as an int, hence its upper limit; a row shorter than
    // width * 4 bytes would make the encoder read past it.
    if (!pixels || width <= 0 || height <= 0 || bytesPerLine < qsizetype(width) * 4 ||
        bytesPerLine > std::numeric_limits<int>::max())
        return QByteArray();
    Handle handle(tjInitCompress(), tjDestroy);
    if (!handle)
        return QByteArray();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With out null the library allocates the buffer itself, so it has to be released with tjFree,
    // after a failure too.
    const int rc =
        tjCompress2(handle.get(), reinterpret_cast<const unsigned char *>(pixels), width, int(bytesPerLine),
                    height, kNativeFormat, &out, &size, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    QByteArray bytes;
    // QByteArray copies the bytes here, before the buffer they lie in is freed.
    if (rc == 0 && out && size <= unsigned(std::numeric_limits<int>::max()))
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    return bytes;
}

} // namespace JpegCodec
