/*
 * Checks the thumbnail list, the shortening label, the rounded panel, its back shape and the
 * balloon settings, mostly by reading single pixels of what they draw. The list tests make their
 * own JPEG data in memory with TurboJPEG, feed it through AddJPEG or the static decoding helpers
 * and look at the resulting cell or count. A new list already holds one cell, so the first picture
 * added lands at index 1 and brings the count to 2. Lossy pictures are compared with a tolerance,
 * and directly painted colours exactly.
 */
#include "controls/BalloonControl.h"
#include "controls/CLVCustomImageList.h"
#include "controls/CLVXPPanel.h"
#include "controls/EllipsLabel.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <turbojpeg.h>

namespace {

// A JPEG of one colour, made with the same library the list decodes with.
QByteArray SolidJpeg(int width, int height, const QColor &colour)
{
    // RGB32 lies in memory as blue, green, red and a filler byte on little-endian machines, which
    // is the TJPF_BGRX order passed below.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    tjhandle handle = tjInitCompress();
    // A null buffer makes tjCompress2 allocate the output itself, so it has to be released with
    // tjFree and not with delete or free.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // Quality 95 without chroma subsampling keeps the decoded colour close to the one asked for;
    // the row pitch comes from the image because QImage may pad its rows.
    const int rc = tjCompress2(handle, image.constBits(), width, int(image.bytesPerLine()), height, TJPF_BGRX,
                               &out, &size, TJSAMP_444, 95, 0);
    QByteArray bytes;
    // The bytes are copied before the buffer is freed. If compression fails the result stays
    // empty, which callers can test for.
    if (rc == 0)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Inverted CMYK, as print programs write it.
QByteArray CmykJpeg(int width, int height, uchar c, uchar m, uchar y, uchar k)
{
    // Four bytes a pixel without row padding, hence the pitch of width * 4 below.
    QByteArray pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.append(char(c)).append(char(m)).append(char(y)).append(char(k));
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, reinterpret_cast<const unsigned char *>(pixels.constData()), width,
                               width * 4, height, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0);
    QByteArray bytes;
    if (rc == 0)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Each channel is compared by itself, since JPEG coding shifts values slightly: with the default
// of 12, a red of 200 accepts 188 to 212.
bool Near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(CustomImageListTest, CreateSizeStartsWithTheEmptyCD)
{
    // CreateSize hands back a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(100, 100));
    ASSERT_EQ(list->Count(), 1);
    const QImage cell = list->Image(0);
    EXPECT_EQ(cell.size(), QSize(100, 100));
    // The disc is drawn at (3, 3): its centre area is not the cell's white.
    EXPECT_NE(cell.pixelColor(3 + 15, 3 + 32), QColor(Qt::white));
    EXPECT_EQ(cell.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(cell.pixelColor(90, 90), QColor(Qt::white));
}

TEST(CustomImageListTest, PictureOfAnyShapeFillsTheCellInsetBySix)
{
    // A wide, a tall and a large square picture must all cover the same area, so the proportions
    // are not kept. With an inset of 6 the picture spans 100 - 2 * 6 = 88 pixels, from 6 to 93.
    for (const QSize &shape : {QSize(300, 120), QSize(40, 200), QSize(1000, 1000)}) {
        std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(100, 100));
        const QByteArray jpeg = SolidJpeg(shape.width(), shape.height(), QColor(200, 30, 30));
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(list->AddJPEG(jpeg), 2);
        const QImage cell = list->Image(1);
        ASSERT_EQ(cell.size(), QSize(100, 100));
        for (const QPoint &inside : {QPoint(6, 6), QPoint(93, 93), QPoint(6, 93), QPoint(50, 50)})
            EXPECT_TRUE(Near(cell.pixelColor(inside), QColor(200, 30, 30)))
                << shape.width() << "x" << shape.height() << " at " << inside.x() << "," << inside.y();
        // One pixel further out on each side, at 5 and 94, the white of the cell must still show.
        for (const QPoint &outside : {QPoint(5, 50), QPoint(94, 50), QPoint(50, 5), QPoint(50, 94)})
            EXPECT_EQ(cell.pixelColor(outside), QColor(Qt::white))
                << shape.width() << "x" << shape.height() << " at " << outside.x() << "," << outside.y();
    }
}

TEST(CustomImageListTest, BrokenPictureAddsNothingAndReturnsTheCount)
{
    const QByteArray good = SolidJpeg(64, 64, Qt::blue);
    // The cases run from no data through plain text to data that begins like a JPEG, so that
    // failure is met both at the header and later in decoding.
    const QByteArray cases[] = {
        QByteArray(), QByteArray("not a picture at all"),
        good.left(good.size() / 2),             // cut off in the middle
        good.left(2) + QByteArray(200, '\xff'), // a start marker and garbage
    };
    std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(100, 100));
    // A good picture first brings the count to 2, so a later 2 means that nothing was added, and
    // it also shows that the source of the cut-off case is valid by itself.
    EXPECT_EQ(list->AddJPEG(good), 2);
    int index = 0;
    for (const QByteArray &bytes : cases) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // This goes through the overload that reads from a device, while the good picture above
        // used the byte array one.
        EXPECT_EQ(list->AddJPEG(buffer), 2) << "case " << index++;
    }
    EXPECT_EQ(list->Count(), 2);
}

TEST(CustomImageListTest, CmykCoverGetsAThumbnailToo)
{
    std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(100, 100));
    // In inverted CMYK 255 means no ink. With k at 255 the red is 200 * 255 / 255 = 200, and green
    // and blue come to 30 likewise, which is the colour expected below.
    const QByteArray jpeg = CmykJpeg(120, 120, 200, 30, 30, 255);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_EQ(list->AddJPEG(jpeg), 2);
    EXPECT_TRUE(Near(list->Image(1).pixelColor(50, 50), QColor(200, 30, 30)));
}

TEST(CustomImageListTest, LargeCoversAreDecodedAtAReducedScale)
{
    const QByteArray jpeg = SolidJpeg(1600, 1200, Qt::green);
    const QImage decoded = TCLVCustomImageList::DecodeJPEGScaled(jpeg, QSize(88, 88));
    ASSERT_FALSE(decoded.isNull());
    // An eighth of 1600 x 1200 is 200 x 150, and both sides still exceed the 88 needed.
    EXPECT_EQ(decoded.size(), QSize(200, 150));
    // Never below what the cell needs.
    const QImage tall = TCLVCustomImageList::DecodeJPEGScaled(SolidJpeg(100, 900, Qt::green), QSize(88, 88));
    // The narrow side limits the reduction: halving 100 would give 50, too little for 88, however
    // much height there is to spare.
    EXPECT_GE(tall.width(), 88);
}

namespace {

// A real picture whose frame header claims another size.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    // The explicit length of 2 makes the search cover just the two bytes of the baseline frame
    // marker.
    const int sof = int(jpeg.indexOf(QByteArray("\xff\xc0", 2)));
    // The highest index written is sof + 8, so at least sof + 9 bytes must be there. An empty
    // result tells the caller that no usable header was found.
    if (sof < 0 || sof + 9 > jpeg.size())
        return QByteArray();
    // After the marker come two length bytes and one precision byte, then the height and the
    // width, each high byte first. A width of 65535 is thus written as ff ff at offsets 7 and 8.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xff);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xff);
    return jpeg;
}

} // namespace

TEST(CustomImageListTest, HugeClaimedSizesAreNotDecoded)
{
    struct Case {
        QSize picture, cell, decoded;
    };
    // An empty decoded size is an invalid QSize and means refusal. 16384 / 8 = 2048 passes for a
    // small cell while 16392 / 8 = 2049 does not. The last case gets 3000, past 2048, as three
    // quarters of 4000, so the bound also depends on the cell.
    const Case cases[] = {
        {{1600, 1200}, {88, 88}, {200, 150}},
        {{40, 40}, {88, 88}, {40, 40}},          // smaller than the cell: as it is
        {{16384, 16384}, {88, 88}, {2048, 2048}}, // an eighth is still allowed
        {{16392, 16384}, {88, 88}, {}},          // a column more is not
        {{65535, 65535}, {88, 88}, {}},
        {{65535, 65535}, {4000, 4000}, {}},
        {{4000, 4000}, {3000, 3000}, {3000, 3000}}, // a giant cell may take a giant picture
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCLVCustomImageList::DecodeSize(c.picture, c.cell), c.decoded)
            << c.picture.width() << "x" << c.picture.height() << " into " << c.cell.width();

    // The data is a real 64 x 64 picture and just its header lies, so a refusal has to come from
    // the claimed size.
    const QByteArray claimed = WithClaimedSize(SolidJpeg(64, 64, Qt::blue), 65535, 65535);
    ASSERT_FALSE(claimed.isEmpty());
    EXPECT_TRUE(TCLVCustomImageList::DecodeJPEGScaled(claimed, QSize(88, 88)).isNull());
    std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(100, 100));
    // The count stays at 1, the cell the list began with.
    EXPECT_EQ(list->AddJPEG(claimed), 1);
}

TEST(CustomImageListTest, UpdatingHoldsBackChangeNotices)
{
    std::unique_ptr<TCLVCustomImageList> list(TCLVCustomImageList::CreateSize(32, 32));
    // The spy is attached after creation, so the first cell's own notice is not counted.
    QSignalSpy changes(list.get(), &TImageList::Changed);
    list->SetUpdating(true);
    list->AddEmptyCD();
    list->AddJPEG(SolidJpeg(20, 20, Qt::red));
    EXPECT_EQ(changes.count(), 0);
    list->SetUpdating(false);
    // Two additions made while updating are reported as one change when updating ends.
    EXPECT_EQ(changes.count(), 1);
    list->AddEmptyCD();
    EXPECT_EQ(changes.count(), 2);
    // One cell from the creation, two added while updating and one after it.
    EXPECT_EQ(list->Count(), 4);
}

TEST(EllipsLabelTest, ShortensByItsEllipsType)
{
    TEllipsLabel label;
    label.setText(
        QStringLiteral("/home/listener/music/collection/some artist/some album/01 - first song.mp3"));
    label.resize(160, 20);
    // The width is measured with the label's own font, so the test holds whichever font the
    // platform supplies.
    const int width =
        label.fontMetrics().horizontalAdvance(QStringLiteral("/home/listener/music/01 - first"));

    // Until a type is set the text comes back whole, even where it is too wide.
    EXPECT_EQ(label.ShownText(width), label.text());

    label.SetEllipsType(TEllipsLabel::etEndEllips);
    const QString end = label.ShownText(width);
    EXPECT_TRUE(end.startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(end.endsWith(QStringLiteral("\u2026")));

    label.SetEllipsType(TEllipsLabel::etPathEllips);
    // Twice the width leaves room for the start, the ellipsis and the complete file name; the path
    // type cuts from the directories in the middle.
    const QString path = label.ShownText(width * 2);
    EXPECT_TRUE(path.startsWith(QStringLiteral("/home/"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/01 - first song.mp3"))) << path.toStdString();
    EXPECT_TRUE(path.contains(QStringLiteral("\u2026")));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(path), width * 2);

    // A text that fits is never shortened.
    EXPECT_EQ(label.ShownText(10000), label.text());
}

TEST(EllipsLabelTest, DisabledCaptionIsDrawnEmbossed)
{
    TEllipsLabel label;
    QPalette pal = label.palette();
    // Pure red and pure blue stand in for the light and dark edges, as neither is likely to turn
    // up in an ordinary label.
    pal.setColor(QPalette::Light, QColor(255, 0, 0));
    pal.setColor(QPalette::Dark, QColor(0, 0, 255));
    pal.setColor(QPalette::Disabled, QPalette::Light, QColor(255, 0, 0));
    pal.setColor(QPalette::Disabled, QPalette::Dark, QColor(0, 0, 255));
    label.setPalette(pal);
    QFont font = label.font();
    font.setPixelSize(20);
    // Smoothed edges would blend the colours, and the exact comparison below might then find
    // neither.
    font.setStyleStrategy(QFont::NoAntialias);
    label.setFont(font);
    label.setText(QStringLiteral("IIIIIIII"));
    label.resize(160, 30);
    label.setEnabled(false);
    label.show();
    const QImage shown = label.grab().toImage();
    bool light = false;
    bool dark = false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            light |= shown.pixelColor(x, y) == QColor(255, 0, 0);
            dark |= shown.pixelColor(x, y) == QColor(0, 0, 255);
        }
    }
    EXPECT_TRUE(light);
    EXPECT_TRUE(dark);
}

TEST(XPPanelTest, CornersOutsideTheRoundedInteriorShowTheStripColour)
{
    TCLVXPPanel panel;
    panel.resize(120, 80);
    panel.SetBGColor(QColor(0, 128, 0));
    panel.SetInteriorColor(QColor(250, 250, 250));
    panel.SetFrameColor(QColor(0, 0, 0));
    const QImage shown = panel.Render();
    // The panel is 120 x 80, so 119 and 79 are its last column and row.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79)})
        EXPECT_EQ(shown.pixelColor(corner), QColor(0, 128, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(shown.pixelColor(60, 40), QColor(250, 250, 250));
    // Halfway along the top edge, away from the rounded corners, the frame itself is hit.
    EXPECT_EQ(shown.pixelColor(60, 0), QColor(0, 0, 0));
}

TEST(XPBackShapeTest, WithoutThemesFillsWithItsColour)
{
    TXPBackShape shape;
    shape.resize(30, 30);
    shape.SetColor(QColor(10, 20, 30));
    // Whether themes are in use depends on the platform, so either outcome is checked against its
    // own colour.
    if (!shape.UsesThemes())
        EXPECT_EQ(shape.grab().toImage().pixelColor(15, 15), QColor(10, 20, 30));
    else
        EXPECT_EQ(shape.grab().toImage().pixelColor(15, 15), TCLVXPPanel::ExplorerBarBackColor());
}

TEST(BalloonControlTest, KeepsItsSettingsWithTheDocumentedDefaults)
{
    TBalloonControl balloon;
    EXPECT_EQ(balloon.AnimationType, TBalloonControl::baBlend);
    EXPECT_EQ(balloon.AnimationSpeed, 300u);
    QStringList lines{QStringLiteral("a")};
    balloon.Text = lines;
    // The balloon must hold its own list: appending to the source afterwards leaves it with one
    // line.
    lines.append(QStringLiteral("b"));
    EXPECT_EQ(balloon.Text.size(), 1);
}
