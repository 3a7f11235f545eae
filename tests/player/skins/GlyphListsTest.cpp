#include "controls/ImageList.h"
#include "foundation/gui/GuiHelpers.h"
#include "player/gui/ImageListHandlerUnit.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A 4x3 glyph: bottom-left transparent unless told, black at (1,0), white at (2,0),
// and the opaque colour given at (3,2).
QImage glyph(QRgb bottomLeft, QRgb corner)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(2, 0, qRgb(255, 255, 255));
    image.setPixel(3, 2, corner);
    image.setPixel(0, 2, bottomLeft);
    return image;
}

} // namespace

TEST(GlyphLists, LightenedAndGrey)
{
    TImageList source(4, 3);
    source.Add(glyph(qRgba(0, 0, 0, 0), qRgb(100, 50, 0)));
    source.Add(glyph(qRgb(10, 20, 30), qRgb(10, 20, 30))); // opaque bottom-left
    TImageList lightened(4, 3);
    TImageList grey(4, 3);
    BuildGlyphLists(source, lightened, grey);
    ASSERT_EQ(lightened.Count(), 2);
    ASSERT_EQ(grey.Count(), 2);

    const QImage g0 = grey.Image(0);
    EXPECT_EQ(g0.pixel(1, 0), qRgb(30, 30, 30));
    EXPECT_EQ(g0.pixel(2, 0), qRgb(240, 240, 240));
    EXPECT_EQ(g0.pixel(3, 2), qRgb(80, 80, 80)); // 30 + 150 / 3
    EXPECT_EQ(qAlpha(g0.pixel(0, 0)), 0);        // the background is the key
    const QImage l0 = lightened.Image(0);
    EXPECT_EQ(l0.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(l0.pixel(1, 0), LightenColorNearest(QColor(0, 0, 0), 30).rgb());
    EXPECT_EQ(qAlpha(l0.pixel(0, 1)), 0);

    // The bottom-left colour is transparent wherever it is.
    for (const QImage &image : {grey.Image(1), lightened.Image(1)}) {
        EXPECT_EQ(qAlpha(image.pixel(0, 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(3, 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
    }
    // The background shows in place of the source's transparent pixels, and is opaque there.
    EXPECT_EQ(grey.Image(1).pixel(0, 0), GreyOfColor(QColor(128, 0, 0), 30).rgb());
}

TEST(GlyphLists, PercentCappedAtHundred)
{
    EXPECT_EQ(LightenColorNearest(QColor(10, 100, 200), 150), QColor(255, 255, 255));
    EXPECT_EQ(GreyOfColor(QColor(0, 0, 0), 150), QColor(100, 100, 100));
}
