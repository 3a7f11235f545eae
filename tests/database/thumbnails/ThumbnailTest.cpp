// Album thumbnails as the program makes them: fitted into 64 x 64 on white, JPEG
// covers through the scaled decoder, other formats through Qt, stored as JPEG.
#include "database/albumview/AlbumViewSupport.h"
#include "database/gui/ThumbnailCodec.h"

#include "platform/JpegCodec.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <turbojpeg.h>

namespace {

// A QImage made from a size and a format has undefined pixels, so the fill is what gives it a
// known content.
QImage solid(int width, int height, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QString savePng(const zvtest::ScopedHome &home, const QString &name, const QImage &image)
{
    const QString path = home.file(name);
    image.save(path, "PNG");
    return path;
}

// Compares red, green and blue separately and ignores alpha. The tolerance is for pixels that went
// through JPEG, which does not return exact colours; unencoded results are compared with equality
// instead.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A library with one album, the program's thumbnails.
struct Library : albumview::FixtureWith<TThumbnailCodec> {
    QByteArray stored() { return picture(id); }
    // Must stay declared before id: members are initialised in declaration order, and the
    // initialiser of id passes guid to album().
    QString guid = TManagementDataModule::NewGuid();
    int id = album(QStringLiteral("A"), QStringLiteral("Artist"), guid);
};

} // namespace

TEST(ThumbnailFit, WidePictureFillsTheWidthCentredOnWhite)
{
    const QImage square = TThumbnailCodec::FitPicture(solid(500, 300, Qt::red), 64);
    ASSERT_EQ(square.size(), QSize(64, 64));
    // 300 / 500 of 64 is 38 rows: 13 to 50.
    for (int x : {0, 31, 63}) {
        // Each edge is checked by a pair of neighbouring rows, so a shift or a rounding error of a
        // single row fails. Exact equality works because FitPicture's result has not been encoded
        // yet.
        EXPECT_EQ(square.pixel(x, 12), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(square.pixel(x, 13), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(square.pixel(x, 50), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(square.pixel(x, 51), qRgb(255, 255, 255)) << x;
    }
    // The same sum with the axes swapped: 38 columns, 13 to 50, while row 0 is already blue
    // because the height is filled.
    const QImage tall = TThumbnailCodec::FitPicture(solid(300, 500, Qt::blue), 64);
    EXPECT_EQ(tall.pixel(12, 32), qRgb(255, 255, 255));
    EXPECT_EQ(tall.pixel(13, 32), qRgb(0, 0, 255));
    EXPECT_EQ(tall.pixel(32, 0), qRgb(0, 0, 255));
}

TEST(ThumbnailFit, SmallPictureStaysUnscaledInTheMiddle)
{
    QImage checker(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(10 * (x % 20), 200, 6 * y));
    const QImage square = TThumbnailCodec::FitPicture(checker, 64);
    ASSERT_EQ(square.size(), QSize(64, 64));
    // 40 pixels in 64 leave a margin of (64 - 40) / 2 = 12, so the picture covers 12 to 51 on both
    // axes.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(square.pixel(12 + x, 12 + y), checker.pixel(x, y)) << x << "," << y;
    // 11 and 52 lie just outside the covered range, one point for each side, plus a corner.
    for (const QPoint &p : {QPoint(11, 30), QPoint(52, 30), QPoint(30, 11), QPoint(30, 52), QPoint(0, 0)})
        EXPECT_EQ(square.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
}

TEST(ThumbnailFit, TransparencyBecomesWhite)
{
    QImage clear = solid(20, 20, Qt::transparent, QImage::Format_ARGB32);
    // The painter is a temporary and ends with this statement, so painting is finished before
    // FitPicture reads the image. The right half keeps alpha 0 over black, and would come out
    // black if alpha were merely dropped.
    QPainter(&clear).fillRect(0, 0, 10, 20, Qt::green);
    const QImage square = TThumbnailCodec::FitPicture(clear, 64);
    // The margin is (64 - 20) / 2 = 22; column 5 of the picture is in the green half, column 15 in
    // the clear one.
    EXPECT_EQ(square.pixel(22 + 5, 32), qRgb(0, 255, 0));
    EXPECT_EQ(square.pixel(22 + 15, 32), qRgb(255, 255, 255));
}

TEST(ThumbnailStore, PngBecomesA64By64Jpeg)
{
    Library lib;
    // Top quality keeps the encoding loss within the tolerances below.
    lib.quality = 100;
    const QString png = savePng(lib.home, QStringLiteral("cover.png"), solid(500, 300, QColor(200, 20, 20)));
    ASSERT_TRUE(lib.view->SetAlbumPictureByGuid(png, lib.guid));

    const QByteArray blob = lib.stored();
    EXPECT_EQ(JpegCodec::PictureSize(blob), QSize(64, 64));
    const QImage thumbnail = QImage::fromData(blob, "JPEG");
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    // The red band covers rows 13 to 50. The samples keep one row away from each edge, since JPEG
    // blurs a hard colour change into its neighbours.
    for (int x : {0, 20, 63}) {
        for (int y : {0, 11})
            EXPECT_TRUE(near(thumbnail.pixel(x, y), qRgb(255, 255, 255), 16)) << x << "," << y;
        for (int y : {14, 32, 49})
            EXPECT_TRUE(near(thumbnail.pixel(x, y), qRgb(200, 20, 20), 24)) << x << "," << y;
        for (int y : {52, 63})
            EXPECT_TRUE(near(thumbnail.pixel(x, y), qRgb(255, 255, 255), 16)) << x << "," << y;
    }
    EXPECT_EQ(lib.scalar("SELECT OriginalLocation FROM tblPictures WHERE Pic_ID = ?", {lib.id}).toString(),
              png);
}

TEST(ThumbnailStore, LargeCmykJpegCoverIsFitted)
{
    Library lib;
    // A CMYK print cover of 1600 x 1200, stored inverted as print programs do.
    const int w = 1600, h = 1200;
    QByteArray cmyk;
    cmyk.reserve(w * h * 4);
    // Inverted means 255 is no ink. With K at 255 the other three bytes are directly red, green
    // and blue, hence the 20, 200, 200 expected in the thumbnail.
    for (int i = 0; i < w * h; ++i)
        cmyk.append(char(20)).append(char(200)).append(char(200)).append(char(255));
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, TurboJPEG allocates the output itself. It must be released
    // with tjFree, and only after the bytes have been written to the file.
    ASSERT_EQ(tjCompress2(handle, reinterpret_cast<const unsigned char *>(cmyk.constData()), w, w * 4, h,
                          TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0),
              0);
    const QString path = lib.home.file(QStringLiteral("print.jpg"));
    zvtest::writeAll(path, QByteArray(reinterpret_cast<const char *>(out), qsizetype(size)));
    tjFree(out);
    tjDestroy(handle);

    ASSERT_TRUE(lib.view->SetAlbumPictureById(path, lib.id));
    const QImage thumbnail = QImage::fromData(lib.stored(), "JPEG");
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    EXPECT_TRUE(near(thumbnail.pixel(32, 32), qRgb(20, 200, 200), 24));
    EXPECT_TRUE(near(thumbnail.pixel(32, 2), qRgb(255, 255, 255), 16)); // 48 rows of 64: 8 white above
}

TEST(ThumbnailStore, QualityComesFromTheSetting)
{
    Library lib;
    // Noise compresses badly, so its size follows the quality closely; a plain picture would be
    // mostly headers at either setting. The fixed seed and the wrapping 32-bit arithmetic give the
    // same pixels on every run.
    QImage noise(300, 300, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    const QString png = savePng(lib.home, QStringLiteral("noise.png"), noise);
    lib.quality = 5;
    ASSERT_TRUE(lib.view->SetAlbumPictureById(png, lib.id));
    const qsizetype low = lib.stored().size();
    // Changed between two calls on the same album: the setting has to be read at each store, and
    // the second picture replaces the first.
    lib.quality = 95;
    ASSERT_TRUE(lib.view->SetAlbumPictureById(png, lib.id));
    EXPECT_GT(lib.stored().size(), low * 2);
}

TEST(ThumbnailStore, WhatIsNoPictureRaisesAndChangesNothing)
{
    Library lib;
    const QString text = lib.home.file(QStringLiteral("notes.jpg"));
    zvtest::writeAll(text, QByteArray("these are words, not pixels"));
    const QByteArray jpeg =
        JpegCodec::Encode(std::vector<quint32>(64 * 64, 0xFF00FF00u).data(), 64, 64, 256, 90);
    const QString cut = lib.home.file(QStringLiteral("cut.jpg"));
    // Keeps the two-byte JPEG start marker and follows it with bytes that form no valid segment. A
    // check of the first bytes alone would accept this file, so the failure has to come from
    // decoding.
    zvtest::writeAll(cut, jpeg.left(2) + QByteArray(30, '\x01'));
    for (const QString &file : {text, cut, lib.home.file(QStringLiteral("missing.png"))}) {
        EXPECT_THROW(lib.view->SetAlbumPictureById(file, lib.id), EPictureError) << file.toStdString();
        // The album starts without a picture, so anything written before the exception would show
        // here.
        EXPECT_TRUE(lib.stored().isEmpty());
        // The busy state has to be undone on the exception path too.
        EXPECT_EQ(lib.rec.BusyDepth, 0);
    }
    EXPECT_TRUE(lib.rec.Information.isEmpty());
}
