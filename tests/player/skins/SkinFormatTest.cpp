/*
 * Checks how a skin's text notations, its XML index and its window region are read, against values
 * worked out by hand. The first tests pass literal strings straight to the small parsers. The
 * fixture tests write an index into a temporary home, read it into properties, and in two of them
 * go on to derive the runtime skin from those properties. The region tests turn a drawn mask into
 * rectangles row by row, encode them to bytes and decode these again, then feed the decoder
 * damaged bytes.
 */
#include "SkinTestSupport.h"

#include "player/core/SkinFormat.h"

#include <QDir>
#include <QtEndian>

using namespace skintest;

TEST(SkinNotations, ColourFromHex)
{
    // Every '#' is dropped, wherever it stands, before digits are taken in pairs as red, green,
    // blue. So "#12#34#56" gives 12, 34, 56, and with red lowest that is 0x563412. In "GG0A0B" the
    // two bad digits count as 0 and the rest still reads.
    const struct {
        const char *text;
        TSkinColor colour;
    } cases[] = {
        {"#ff0000", 0},          // lower-case letters count as 0
        {"#FF0000", 0x0000FF},   // red in the low byte
        {"FF", 0xFF0000},        // padded on the left: blue
        {"#00FF00AB", 0x00FF00}, // read from the first six
        {"#12#34#56", 0x563412}, {"", 0}, {"GG0A0B", 0x0B0A00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorFromHex(QLatin1String(c.text)), c.colour) << c.text;
    EXPECT_EQ(HexByte(QStringLiteral("A9")), 0xA9);
    // The lower-case 'a' counts as 0 and the 9 keeps its place, so one bad digit does not void the
    // pair.
    EXPECT_EQ(HexByte(QStringLiteral("a9")), 9);
}

TEST(SkinNotations, RatingOpacity)
{
    // Too few or too many fields give all three defaults, 79, 255 and 160, yet one trailing comma
    // is accepted. An unreadable field takes only its own default. Numbers out of range keep their
    // low eight bits: 300 becomes 300 - 256 = 44, -1 becomes 255 and 256 becomes 0.
    const struct {
        const char *text;
        int off, on, hover;
    } cases[] = {
        {"10,20", 79, 255, 160},   {"10,x,30", 10, 255, 30}, {"300,0,0", 44, 0, 0},   {"", 79, 255, 160},
        {"1,2,3,4", 79, 255, 160}, {"1,2,3,", 1, 2, 3},      {"-1,256,7", 255, 0, 7},
    };
    for (const auto &c : cases) {
        TRatingOpacity opacity;
        // Preset to 1, which is no default, so a parser that left a field untouched instead of
        // writing its default would fail here.
        opacity.OffOpacity = opacity.OnOpacity = opacity.HoverOpacity = 1;
        ParseRatingOpacity(QLatin1String(c.text), opacity);
        EXPECT_EQ(opacity.OffOpacity, c.off) << c.text;
        EXPECT_EQ(opacity.OnOpacity, c.on) << c.text;
        EXPECT_EQ(opacity.HoverOpacity, c.hover) << c.text;
    }
}

TEST(SkinNotations, PointAndYes)
{
    EXPECT_EQ(PointFromText(QStringLiteral("12,345")), QPoint(12, 345));
    EXPECT_EQ(PointFromText(QStringLiteral("12")), QPoint(0, 0));
    // A wrong number of fields voids the whole point, so the readable 7 is lost too. With exactly
    // two fields, as in the next case, a bad coordinate alone turns to 0.
    EXPECT_EQ(PointFromText(QStringLiteral("x,7,8")), QPoint(0, 0));
    EXPECT_EQ(PointFromText(QStringLiteral("-3,y")), QPoint(-3, 0));
    EXPECT_TRUE(SkinYes(QStringLiteral("yes")));
    EXPECT_FALSE(SkinYes(QStringLiteral("Yes")));
    EXPECT_FALSE(SkinYes(QString()));
}

class SkinIndex : public ::testing::Test {
protected:
    zvtest::ScopedHome home;
    // Wraps the given elements in the standard index and returns what the reader makes of it. A
    // failed write is only recorded as a failure, and reading goes on. An ESkinError from the
    // reader passes through to the test.
    TOrsenSkinProperties read(const QString &inner, const QString &attributes = QString())
    {
        const QString file = home.file(QStringLiteral("index.xml"));
        EXPECT_TRUE(zvtest::writeAll(file, indexXml(inner, attributes)));
        TOrsenSkinProperties properties;
        ReadSkinProperties(file, properties);
        return properties;
    }
};

TEST_F(SkinIndex, ControlsFontsAndOptions)
{
    const TOrsenSkinProperties p = read(
        QStringLiteral("<controls><control name=\"play\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" visible=\"yes\"/>"
                       "<control name=\"play\" x=\"5\" y=\"6\" w=\"7\" h=\"8\" visible=\"yes\"/>"
                       "<control name=\"stop\" x=\"1\" y=\"1\" w=\"1\" h=\"1\" visible=\"Yes\"/>"
                       "<control name=\"Play\" x=\"9\" y=\"9\" w=\"9\" h=\"9\" visible=\"yes\"/></controls>"
                       "<fonts><font name=\"title\" face=\"Serif\" size=\"11\" color=\"#0000FF\" "
                       "bold=\"yes\" italic=\"no\"/>"
                       "</fonts><options><option name=\"hide-hints\" content=\"yes\"/>"
                       "<option name=\"rating3-nsp\" content=\"12,345\"/><option name=\"rating2-opacity\" "
                       "content=\"1,2,3\"/>"
                       "<option name=\"unknown\" content=\"x\"/></options>"));
    EXPECT_EQ(p.Name, QStringLiteral("Test"));
    EXPECT_EQ(p.TransparentColor, 0x00FF00u);
    EXPECT_EQ(p.Width, 40);
    EXPECT_EQ(p.Height, 20);
    // The second "play" replaced the first, so the last of two equal names wins. "Play" came later
    // still with 9s, and its absence here shows that names are matched by case.
    const TOrsenControl &play = p.Controls[1];
    EXPECT_EQ(play.Left, 5);
    EXPECT_EQ(play.Top, 6);
    EXPECT_EQ(play.Width, 7);
    EXPECT_EQ(play.Height, 8);
    EXPECT_TRUE(play.Visible);
    EXPECT_FALSE(p.Controls[3].Visible); // "Yes"
    // No element names this control, so it must hold zeros and be hidden rather than carry
    // leftover values.
    const TOrsenControl &mute = p.Controls[30];
    EXPECT_FALSE(mute.Visible);
    EXPECT_EQ(mute.Width, 0);
    EXPECT_EQ(mute.Height, 0);
    EXPECT_EQ(p.Fonts[1].Face, QStringLiteral("Serif"));
    EXPECT_EQ(p.Fonts[1].Size, 11);
    EXPECT_EQ(p.Fonts[1].Color, 0xFF0000u);
    EXPECT_TRUE(p.Fonts[1].Bold);

    TOrsenRuntimeSkin runtime;
    FillRuntimeSkin(p, runtime);
    EXPECT_TRUE(runtime.HideHints);
    EXPECT_FALSE(runtime.MinimalTimeMode);
    EXPECT_FALSE(runtime.InvertVolumeBar());
    // The option's number is used directly as the index here and for the opacities below, while
    // the position of a control named "rating2" is found at index 1 in the next test. Opacities
    // that no option sets hold the defaults.
    EXPECT_EQ(runtime.RatingAltPositions[3], QPoint(12, 345));
    EXPECT_EQ(runtime.RatingOpacities[2].OnOpacity, 2);
    EXPECT_EQ(runtime.RatingOpacities[0].OnOpacity, 255);
}

TEST_F(SkinIndex, MinimalTimeModeWithoutHideHints)
{
    const TOrsenSkinProperties p =
        read(QStringLiteral("<options><option name=\"minimal-time-mode\" content=\"yes\"/>"
                            "<option name=\"invert-volume-bar\" content=\"yes\"/></options>"
                            "<controls><control name=\"rating2\" x=\"30\" y=\"40\" w=\"1\" h=\"1\" "
                            "visible=\"yes\"/></controls>"));
    TOrsenRuntimeSkin runtime;
    FillRuntimeSkin(p, runtime);
    EXPECT_FALSE(runtime.HideHints);
    EXPECT_TRUE(runtime.MinimalTimeMode);
    EXPECT_TRUE(runtime.InvertVolumeBar());
    EXPECT_EQ(runtime.RatingPositions[1], QPoint(30, 40));
}

TEST_F(SkinIndex, BadIntegersAndRootsThrow)
{
    const QString file = home.file(QStringLiteral("bad.xml"));
    // In order: a width that is no number, a missing width, an empty coordinate inside a control,
    // a wrong root element, and XML cut off in the middle of a tag.
    const QList<QByteArray> bad = {
        "<skin width=\"abc\" height=\"1\"/>",
        "<skin height=\"1\"/>",
        "<skin width=\"1\" height=\"1\"><controls><control name=\"play\" x=\"\" y=\"1\" w=\"1\" "
        "h=\"1\"/></controls></skin>",
        "<notskin width=\"1\" height=\"1\"/>",
        "<skin width=\"1\"",
    };
    for (const QByteArray &bytes : bad) {
        // Each round overwrites the same file, so a failed write has to end the test, or the
        // previous round's bytes would be judged again.
        ASSERT_TRUE(zvtest::writeAll(file, bytes));
        TOrsenSkinProperties properties;
        EXPECT_THROW(ReadSkinProperties(file, properties), ESkinError) << bytes.constData();
    }
    TOrsenSkinProperties properties;
    EXPECT_THROW(ReadSkinProperties(home.file(QStringLiteral("missing.xml")), properties), ESkinError);
}

namespace {

QList<QRect> regionOf(const QImage &mask)
{
    // In this format each pixel is one 32-bit word with the alpha byte set to 0xff, the same form
    // as the key's rgb(), so the two can be compared as plain numbers.
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    TSkinRegionBuilder builder;
    for (int y = 0; y < pixels.height(); ++y)
        builder.AddRow(reinterpret_cast<const quint32 *>(pixels.constScanLine(y)), pixels.width(), y,
                       kMagenta.rgb());
    return builder.Rects();
}

QByteArray le32s(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 value : values) {
        char b[4];
        qToLittleEndian(value, b);
        bytes.append(b, 4);
    }
    return bytes;
}

} // namespace

TEST(SkinRegion, RunsBandsAndEdges)
{
    // Row 0-1: opaque first column and a run to the right edge; row 2: one middle run.
    const QImage mask = picture(
        QSize(8, 3), kMagenta,
        {{QRect(0, 0, 1, 2), Qt::black}, {QRect(5, 0, 3, 2), Qt::white}, {QRect(2, 2, 2, 1), Qt::red}});
    const QList<QRect> rects = regionOf(mask);
    // Rows 0 and 1 have the same runs and merge into rectangles two rows high; row 2 differs and
    // starts a new band. The order is top to bottom, then left to right.
    const QList<QRect> expected = {QRect(0, 0, 1, 2), QRect(5, 0, 3, 2), QRect(2, 2, 2, 1)};
    EXPECT_EQ(rects, expected);
    // The file: N, then the header and the rectangles as a window system hands them out.
    const QByteArray file = EncodeRegionFile(rects);
    // N is 32 + 48 = 80 and does not count its own four bytes. Rectangles are stored as left, top,
    // right, bottom with the last two exclusive, so QRect(5, 0, 3, 2) becomes 5, 0, 8, 2. The 0,
    // 0, 8, 3 in the header is the box around all three.
    const QByteArray handBuilt = le32s({32 + 3 * 16, 32, 1, 3, 3 * 16, 0, 0, 8, 3, //
                                        0,           0,  1, 2, 5,      0, 8, 2, 2, 2, 4, 3});
    EXPECT_EQ(file, handBuilt);
    EXPECT_EQ(DecodeRegionFile(file), rects);
}

TEST(SkinRegion, AllKeyColourGivesHeaderOnly)
{
    const QList<QRect> rects = regionOf(picture(QSize(5, 4), kMagenta));
    EXPECT_TRUE(rects.isEmpty());
    const QByteArray file = EncodeRegionFile(rects);
    EXPECT_EQ(file, le32s({32, 32, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(DecodeRegionFile(file).isEmpty());
    // A file holding nothing but N = 0 is also a valid empty region, without any header.
    EXPECT_TRUE(DecodeRegionFile(le32s({0})).isEmpty());
}

TEST(SkinRegion, SizesBoundedByTheBytesPresent)
{
    // The first entry is too short even for N. The count 0x10000000 times 16 is 2^32, which wraps
    // to 0 in 32 bits and would then match the stated size of 0, so the check must not rely on a
    // 32-bit product.
    const QList<QByteArray> bad = {
        QByteArray("\x01\x00", 2),
        le32s({1000, 32, 1, 0, 0, 0, 0, 0, 0}),                        // N beyond the file
        le32s({32, 32, 1, 0x10000000, 0, 0, 0, 0, 0}),                 // count beyond N
        le32s({48, 32, 1, 2, 32, 0, 0, 1, 1, 0, 0, 1, 1}),             // two rectangles in 16 bytes
        le32s({48, 32, 2, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1}),             // not rectangles
        le32s({48, 20, 1, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1}),             // wrong header size
        le32s({48, 32, 1, 1, 16, 0, 0, 1, 1, 3, 0, 1, 1}),             // empty rectangle
        le32s({64, 32, 1, 2, 32, 0, 0, 9, 9, 0, 1, 2, 2, 0, 0, 2, 1}), // out of order
    };
    for (const QByteArray &bytes : bad)
        EXPECT_THROW(DecodeRegionFile(bytes), ESkinError) << bytes.toHex().constData();
}
