// The scaled JPEG decoder and the encoder on plain pixel buffers.
#include "platform/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Encodes a single-colour picture. The alpha byte is set to opaque, and the row length is passed
// in bytes, four per pixel.
QByteArray solid(int width, int height, quint32 rgb, int quality = 90)
{
    const std::vector<quint32> pixels(size_t(width) * size_t(height), 0xFF000000u | rgb);
    return JpegCodec::Encode(pixels.data(), width, height, qsizetype(width) * 4, quality);
}

// Compares the three colour bytes one by one within the tolerance, as JPEG is lossy, but demands
// an alpha of exactly 0xFF.
bool near(quint32 pixel, quint32 rgb, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance)
            return false;
    return (pixel >> 24) == 0xFF;
}

} // namespace

TEST(JpegCodecTest, RoundTripAtTheSmallestSufficientScale)
{
    struct Case {
        QSize picture, decoded;
    };
    // The decoder scales in eighths and takes the smallest step at which both sides still reach
    // 64. For 300x100 six eighths give 225x75, while an eighth of 1600x1200 is already large
    // enough. Nothing is enlarged.
    const Case cases[] = {
        {{1600, 1200}, {200, 150}}, // an eighth
        {{3000, 3000}, {375, 375}},
        {{300, 100}, {225, 75}}, // five eighths would leave 63 rows
        {{40, 30}, {40, 30}},    // smaller than asked: as it is
    };
    for (const Case &c : cases) {
        const QByteArray jpeg = solid(c.picture.width(), c.picture.height(), 0x30A050);
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(JpegCodec::PictureSize(jpeg), c.picture);
        const JpegCodec::TPixels pixels = JpegCodec::DecodeScaled(jpeg, QSize(64, 64));
        ASSERT_FALSE(pixels.IsNull());
        EXPECT_EQ(QSize(pixels.Width, pixels.Height), c.decoded);
        // The rows are packed without padding, one element per pixel.
        ASSERT_EQ(pixels.Data.size(), size_t(pixels.Width) * size_t(pixels.Height));
        EXPECT_TRUE(near(pixels.Data[pixels.Data.size() / 2], 0x30A050, 6));
    }
}

TEST(JpegCodecTest, BrokenDataDecodesToNothing)
{
    const QByteArray good = solid(64, 64, 0x0000FF);
    // The third case is a real picture cut in half, which must give nothing rather than a partly
    // decoded image. The last keeps only the two opening bytes of a JPEG and continues with 0xFF.
    const QByteArray cases[] = {QByteArray(), QByteArray("no picture"), good.left(good.size() / 2),
                                good.left(2) + QByteArray(200, '\xff')};
    for (const QByteArray &bytes : cases)
        EXPECT_TRUE(JpegCodec::DecodeScaled(bytes, QSize(64, 64)).IsNull()) << bytes.size();
    EXPECT_TRUE(JpegCodec::PictureSize(QByteArray("no picture")).isEmpty());
}

TEST(JpegCodecTest, EncoderChecksItsArguments)
{
    // Sixteen pixels make a 4x4 picture with rows of 16 bytes; the 12 used below would hold only
    // three pixels.
    const std::vector<quint32> pixels(16, 0xFFFFFFFFu);
    EXPECT_TRUE(JpegCodec::Encode(nullptr, 4, 4, 16, 50).isEmpty());
    EXPECT_TRUE(JpegCodec::Encode(pixels.data(), 0, 4, 16, 50).isEmpty());
    EXPECT_TRUE(JpegCodec::Encode(pixels.data(), 4, 4, 12, 50).isEmpty()); // rows shorter than the width
    // Quality outside 1..100 is clamped, not refused.
    EXPECT_FALSE(JpegCodec::Encode(pixels.data(), 4, 4, 16, 0).isEmpty());
    EXPECT_FALSE(JpegCodec::Encode(pixels.data(), 4, 4, 16, 300).isEmpty());
    // The same picture must come out smaller at the lowest quality than at the highest, which
    // shows that the value reaches the encoder.
    EXPECT_LT(solid(200, 200, 0x123456, 1).size(), solid(200, 200, 0x123456, 100).size());
}
