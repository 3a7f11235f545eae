/*
 * Checks the helpers that turn values into display text, escape and unescape text, build file
 * names, and work on colours, pictures and icons. Many of the tests run a table of inputs and
 * expected results and print the input of a failing row. Some calls depend on state shared by the
 * whole process, namely the default locale, an environment variable and the key store's cache, so
 * the tests that change it also put it back. Files are created in a QTemporaryDir, which removes
 * them when the test ends.
 */
#include "QtPrinters.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/gui/GuiHelpers.h"

#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts each of its tests in the C locale, so the decimal sign in the expected texts does not
// depend on the machine or on an earlier test.
class HelperFormatsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// --- durations and sizes -------------------------------------------------------

TEST_F(HelperFormatsTest, DurationsWithAndWithoutHours)
{
    struct Case {
        qint64 seconds;
        bool hours;
        const char *text;
    };
    // Without hours the minutes run on past 59: 3725 seconds are 62 minutes and 5 seconds. With
    // hours they are 1 hour, 2 minutes and 5 seconds, and the hour field grows beyond two digits
    // when it has to, as 360000 seconds show.
    const Case cases[] = {
        {3725, false, "62:05"}, {3725, true, "01:02:05"}, {0, false, "00:00"},         {0, true, "00:00:00"},
        {59, false, "00:59"},   {60, false, "01:00"},     {360000, true, "100:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDuration(c.seconds, c.hours), c.text) << c.seconds;
}

TEST_F(HelperFormatsTest, SizesInMegabytesAndGigabytes)
{
    struct Case {
        qint64 megabytes;
        const char *text;
    };
    // The unit changes to GB at 1024 MB, that value included. The last row is 2500000 / 1024 =
    // 2441.406, shown with two decimals.
    const Case cases[] = {
        {0, "0.00 MB"}, {1023, "1023.00 MB"}, {1024, "1.00 GB"}, {1536, "1.50 GB"}, {2500000, "2441.41 GB"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatSizeFromMB(c.megabytes), c.text) << c.megabytes;

    struct FileCase {
        bool fraction;
        qint64 bytes;
        const char *text;
    };
    // Exactly 1024 MB still shows as MB here, unlike in FormatSizeFromMB. One megabyte more,
    // 1074790400 bytes, is shown in GB, and without a fraction 1025 / 1024 becomes plain 1.
    const FileCase files[] = {
        {false, 1073741824, "1024 MB"},     {false, 1074790400, "1 GB"},   {true, 1572864, "1.50 MB"},
        {true, 1073741824, "1024.00 MB"},   {true, 1610612736, "1.50 GB"}, {false, 0, "0 MB"},
        {false, 5368709120LL * 2, "10 GB"},
    };
    for (const FileCase &c : files)
        EXPECT_EQ(FormatFileSize(c.fraction, c.bytes), c.text) << c.bytes;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSizeFromMB(1536), "1,50 GB");
    // SetUp runs only before the fixture's own tests, so the C locale is put back by hand for the
    // plain tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(HelperRoutinesTest, PlayerTimeAndPadding)
{
    // The number picks the two times shown: 0 takes the third and second, 1 the first and second,
    // 2 the first and third. With 3 the text passed last comes back unchanged.
    EXPECT_EQ(FormatPlayerTime("1:00", "4:00", "3:00", 0), "3:00/4:00");
    EXPECT_EQ(FormatPlayerTime("1:00", "4:00", "3:00", 1), "1:00/4:00");
    EXPECT_EQ(FormatPlayerTime("1:00", "4:00", "3:00", 2), "1:00/3:00");
    EXPECT_EQ(FormatPlayerTime("1:00", "4:00", "3:00", 3, "kept"), "kept");

    // A width of 0 stands for eight characters, so "ab" gets six spaces.
    EXPECT_EQ(PadRight("ab", 0), "ab      ");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
    EXPECT_EQ(PadLeft("ab", 0), "      ab");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadLeft("abcdef", 3), "abcdef"); // longer: returned whole
}

TEST(HelperRoutinesTest, FileTypesByExtension)
{
    struct Case {
        const char *name;
        bool mpeg, ogg, wma, supported, musepack;
    };
    // Only the last extension counts, in either letter case. That is why "song.mp3.bak", a folder
    // called "dir.mp3" and a bare "mp3" without a dot match nothing. Musepack names are supported
    // files but belong to none of the first three kinds.
    const Case cases[] = {
        {"song.mp3", true, false, false, true, false},
        {"SONG.MP2", true, false, false, true, false},
        {"song.mp3.bak", false, false, false, false, false},
        {"a.Ogg", false, true, false, true, false},
        {"a.wma", false, false, true, true, false},
        {"a.mpc", false, false, false, true, true},
        {"a.MP+", false, false, false, true, true},
        {"/dir.mp3/file", false, false, false, false, false},
        {"", false, false, false, false, false},
        {"mp3", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsMPEGFileName(c.name), c.mpeg) << c.name;
        EXPECT_EQ(IsOggFileName(c.name), c.ogg) << c.name;
        EXPECT_EQ(IsWMAFileName(c.name), c.wma) << c.name;
        EXPECT_EQ(IsSupportedAudioFile(c.name), c.supported) << c.name;
        EXPECT_EQ(IsMusepackFile(c.name), c.musepack) << c.name;
    }
}

TEST(HelperRoutinesTest, Comparisons)
{
    EXPECT_EQ(CompareIntegers(2, 1), 1);
    EXPECT_EQ(CompareIntegers(-5, 3), -1);
    EXPECT_EQ(CompareIntegers(4, 4), 0);
    EXPECT_EQ(CompareIntegers(INT64_MIN, INT64_MAX), -1); // no overflow by subtraction
    EXPECT_EQ(CompareFloats(0.5, 0.25), 1);
    EXPECT_EQ(CompareFloats(-0.5, 0.25), -1);
    EXPECT_EQ(CompareFloats(1.0, 1.0), 0);
}

// --- XML and script text ---------------------------------------------------------

TEST(HelperRoutinesTest, EscapeXMLTable)
{
    struct Case {
        QString in;
        bool backslash;
        QString out;
    };
    // Of the control characters, 1 and tab become numeric references while line feed and carriage
    // return pass through. Higher up the rule has gaps: 180 and 233 are written as references, but
    // 150, 179 and the euro sign stay as they are. Backslashes are doubled only when the flag is
    // set.
    const Case cases[] = {
        {"a<b & c", false, "a&lt;b &amp; c"},
        {"'\"@>", false, "&apos;&quot;&#64;&gt;"},
        {"C:\\x", false, "C:\\x"},
        {"C:\\x", true, "C:\\\\x"},
        {QString(QChar(233)), false, "&#233;"},
        {QString(QChar(150)), false, QString(QChar(150))},
        {QString(QChar(180)) + QChar(179), false, "&#180;" + QString(QChar(179))},
        {QString(QChar(1)) + "\n\r\t", false, "&#1;\n\r&#9;"},
        {QString::fromUtf8("€"), false, QString::fromUtf8("€")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeXML(c.in, c.backslash), c.out) << c.in.toStdString();
}

TEST(HelperRoutinesTest, UnescapeXMLDecodesInOnePass)
{
    struct Case {
        QString in;
        QString out;
    };
    // The result of one replacement is not decoded again, so "&amp;apos;" ends as "&apos;" and not
    // as an apostrophe. The long numeric row lists references that are left alone, among them line
    // feed, space, 256, a leading zero, a missing number and hexadecimal. Doubled backslashes stay
    // doubled.
    const Case cases[] = {
        {"a&lt;b &amp; c", "a<b & c"},
        {"&amp;apos;", "&apos;"},
        {"&amp;lt;&amp;#64;", "&lt;&#64;"},
        {"&#233;&#9;&#31;", QString(QChar(233)) + "\t" + QChar(31)},
        {"&#10;&#13;&#32;&#100;&#256;&#0233;&#;&#x41;", "&#10;&#13;&#32;&#100;&#256;&#0233;&#;&#x41;"},
        {"&unknown; & &amp", "&unknown; & &amp"},
        {"\\\\", "\\\\"},
        {"&#64;&quot;&apos;&gt;", "@\"'>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnescapeXML(c.in), c.out) << c.in.toStdString();
}

TEST(HelperRoutinesTest, EscapeThenUnescapeGivesTheTextBack)
{
    QRandomGenerator random(20261214); // fixed seed: the same texts every run
    // The signs that make up a reference (&, #, ; and digits) are mixed with characters from both
    // sides of the escaping rules, so a random text can itself look like "&#10;" and must still
    // survive.
    const QString alphabet = QStringLiteral("&;#<>'\"@ \\abc0123") + QChar(1) + QChar(9) + QChar(10) +
                             QChar(13) + QChar(150) + QChar(180) + QChar(233) + QChar(255) + QChar(0x20AC);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        // Backslash doubling is off because UnescapeXML does not undo it, so such a text would
        // come back changed. ASSERT ends the test at the first text that fails instead of printing
        // up to 2000 of them.
        ASSERT_EQ(UnescapeXML(EscapeXML(text, false)), text) << text.toStdString();
    }
}

TEST(HelperRoutinesTest, QuoteScriptStringCannotBreakOut)
{
    EXPECT_EQ(QuoteScriptString("Track01"), "'Track01'");
    EXPECT_EQ(QuoteScriptString("O'Brien"), "'O\\u0027Brien'");
    EXPECT_EQ(QuoteScriptString("a\\b"), "'a\\u005Cb'");
    EXPECT_EQ(QuoteScriptString(""), "''");
    // Each piece could end the literal or its surroundings early: "</script>" closes the script
    // element in an HTML page, a quote closes the string or attribute, and a line break is not
    // allowed inside a quoted script string. Older JavaScript engines treat U+2028 as a line break
    // too.
    const QString hostile = QStringLiteral("</script><b onclick=\"x\">'\n\r\u2028&amp;");
    const QString quoted = QuoteScriptString(hostile);
    const QString forbidden = QStringLiteral("<>\"\n\r&\u2028");
    for (QChar bad : forbidden)
        EXPECT_FALSE(quoted.contains(bad)) << quoted.toStdString();
    EXPECT_EQ(quoted.count(QLatin1Char('\'')), 2); // only the enclosing pair
    EXPECT_EQ(QuoteScriptString(QString::fromUtf8("é")), "'\\u00E9'");
}

// --- side-file names ---------------------------------------------------------------

TEST(HelperRoutinesTest, SideFileNames)
{
    struct Case {
        QString got;
        QString expected;
    };
    // The result is the folder, a tilde, the name without spaces, colons and slashes of both
    // kinds, the number padded to at least five digits, and the extension. "My Song.mp3" with 7
    // becomes "~MySong.mp300007.ID32", where the 3 still belongs to "mp3". The ".." in the last
    // row stays, but without its slashes it is only part of the name. A slash after the folder is
    // added only where it is absent.
    const Case cases[] = {
        {MakeID32CacheName("/cache", "My Song.mp3", 7), "/cache/~MySong.mp300007.ID32"},
        {MakeID31CacheName("/cache/", "My Song.mp3", 123456), "/cache/~MySong.mp3123456.ID31"},
        {MakeL3CacheName("/cache", "C:\\Music\\a b.mp3", 0), "/cache/~CMusicab.mp300000.L3"},
        {MakeID32CacheName("/cache", "/home/u/../x:y.mp3", 1), "/cache/~homeu..xy.mp300001.ID32"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(HelperRoutinesTest, LongSideFileNamesAreCutFromTheStartOfTheName)
{
    const QString folder = "/tmp/" + QString(300, QLatin1Char('f')); // long folders are never cut
    // The name has 5 + 290 + 7 = 302 characters. For ID32 the tilde, five digits and extension
    // take 11 of the 240 allowed, so its last 229 characters are kept.
    const QString name = "start" + QString(290, QLatin1Char('n')) + "end.mp3";
    for (const QString &path : {MakeID32CacheName(folder, name, 5), MakeID31CacheName(folder, name, 5),
                                MakeL3CacheName(folder, name, 5)}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.path(), folder);
        EXPECT_EQ(info.fileName().size(), 240) << path.toStdString();
        // "start" has gone and the run of n follows the tilde directly. The end has to stay whole,
        // since it carries the number and the extension.
        EXPECT_TRUE(info.fileName().startsWith("~n"));
        EXPECT_TRUE(info.fileName().contains("end.mp300005."));
    }
    EXPECT_TRUE(MakeID31CacheName(folder, name, 5).endsWith(".ID31"));

    // Multi-byte names are limited by their bytes, so the file system accepts them.
    const QString wide = QString(200, QChar(0x00E9)) + ".mp3";
    const QString path = MakeID32CacheName("/c", wide, 1);
    // An é takes two bytes in UTF-8, so the 200 of them need 400 bytes although the whole name has
    // only about 215 characters. A limit counted in characters would leave it uncut.
    EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 240);
    EXPECT_TRUE(path.endsWith(".mp300001.ID32"));

    // A side file built this way can actually be created.
    QTemporaryDir dir;
    // This character takes three bytes in UTF-8, so the uncut name would need over 1200 bytes, far
    // more than common file systems accept.
    const QString real = MakeID32CacheName(dir.path(), QString(400, QChar(0x4E2D)) + ".mp3", 3);
    EXPECT_TRUE(zvtest::writeAll(real, "x")) << real.toStdString();
}

// --- names, files and colours ----------------------------------------------------------

TEST(HelperRoutinesTest, UniqueListNames)
{
    struct Case {
        QStringList list;
        QString base;
        QString expected;
    };
    // The lowest free number from 1 up is taken, and letter case is ignored when looking for used
    // ones. A bare "Playlist" does not use up a number, and a list holding only number 2 still
    // gives 1.
    const Case cases[] = {
        {{"Playlist(1)", "Playlist(2)"}, "Playlist", "Playlist(3)"},
        {{}, "Playlist", "Playlist(1)"},
        {{"Playlist"}, "Playlist", "Playlist(1)"},
        {{"PLAYLIST(1)"}, "Playlist", "Playlist(2)"},
        {{"Playlist(2)"}, "Playlist", "Playlist(1)"},
        // A name holding "%1" stays as it is.
        {{"100%1 Hits(1)"}, "100%1 Hits", "100%1 Hits(2)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeUniqueListName(c.list, c.base), c.expected) << c.list.join(',').toStdString();
}

TEST(HelperRoutinesTest, IllegalFileNameCharacters)
{
    // These are the nine printable characters that Windows forbids in file names. Each one is
    // replaced separately, and an empty replacement simply drops it.
    EXPECT_EQ(ReplaceIllegalFileNameChars("a\\b/c:d*e?f\"g<h>i|j", "_"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(ReplaceIllegalFileNameChars("AC/DC: Live?", ""), "ACDC Live");
    EXPECT_EQ(ReplaceIllegalFileNameChars("fine.mp3", "-"), "fine.mp3");
}

TEST(HelperRoutinesTest, ColourHelpers)
{
    // Each channel moves the given percentage of its way to 255: at 50 percent 0 becomes 127.5,
    // rounded to 128, and 100 becomes 177.5, rounded to 178. A percentage above 100 ends at white
    // instead of running past it.
    EXPECT_EQ(LightenColor(QColor(0, 100, 255), 50), QColor(128, 178, 255));
    EXPECT_EQ(LightenColor(QColor(10, 20, 30), 150), QColor(255, 255, 255));
    EXPECT_EQ(LightenColor(QColor(10, 20, 30), 0), QColor(10, 20, 30));
    EXPECT_EQ(GreyOfColor(QColor(30, 60, 90), 20), QColor(80, 80, 80));
    // The grey level stops at 240, so even white with a large addition gives a light grey and not
    // white.
    EXPECT_EQ(GreyOfColor(QColor(255, 255, 255), 500), QColor(240, 240, 240));
    // Products are rounded and held at 255: 11 * 0.9 = 9.9 gives 10, 11 * 1.5 = 16.5 gives 17, and
    // 200 * 1.5 = 300 gives 255.
    EXPECT_EQ(ShadeColor(QColor(200, 100, 11), 0.9), QColor(180, 90, 10));
    EXPECT_EQ(ShadeColor(QColor(200, 100, 11), 1.5), QColor(255, 150, 17));
}

TEST(HelperRoutinesTest, DisplayTablesAreRangeChecked)
{
    EXPECT_EQ(TableText(TagKindLongTexts, 3), "ID3 v1.x,ID3 v2.x");
    EXPECT_EQ(TableText(TagKindShortTexts, 7), "21L");
    EXPECT_EQ(TableText(TagKindShortTexts, 10), "WMA");
    EXPECT_EQ(TableText(RatingNameTexts, 0), "No Rating");
    EXPECT_EQ(TableText(RatingStatisticsTexts, 0), "Unrated");
    EXPECT_EQ(TableText(EncoderTexts, 3), "LAME");
    EXPECT_EQ(TableText(MPEGVersionTexts, 4), "MPEG-2.5");
    EXPECT_EQ(TableText(EmphasisTexts, 3), "CCITT j.17");
    // Position 3 above is the last entry, so 4 is one past the end. It raises an error instead of
    // reading beyond the table, and so does a negative position.
    EXPECT_THROW(TableText(EmphasisTexts, 4), EListError);
    EXPECT_THROW(TableText(MPEGChannelModeTexts, -1), EListError);
}

TEST(HelperRoutinesTest, PictureFormatsComeFromTheTextSource)
{
    QList<int> asked;
    TPictureFormats formats([&](const QString &category, int number) {
        EXPECT_EQ(category, "PictureFormats");
        asked << number;
        return QStringLiteral("Type %1").arg(number);
    });
    // No name has been read yet, so the constructor itself has fetched all 21 texts. The source
    // counts from 1 and GetName from 0, which is why GetName(20) gives "Type 21".
    EXPECT_EQ(asked.size(), 21);
    EXPECT_EQ(asked.first(), 1);
    EXPECT_EQ(asked.last(), 21);
    EXPECT_EQ(formats.GetName(0), "Type 1");
    EXPECT_EQ(formats.GetName(20), "Type 21");
    EXPECT_THROW(formats.GetName(21), EListError);
    QStringList list{"old"};
    // The list is replaced and not extended; with "old" kept it would hold 22 entries.
    formats.FillStrings(list);
    EXPECT_EQ(list.size(), 21);
    EXPECT_EQ(list.at(2), "Type 3");

    // An error from the text source leaves the constructor unchanged, so the caller gets no
    // half-filled object.
    EXPECT_THROW(TPictureFormats([](const QString &, int n) -> QString {
                     if (n == 7)
                         throw std::runtime_error("String not found");
                     return "x";
                 }),
                 std::runtime_error);
}

// --- text shortening -----------------------------------------------------------------

TEST(HelperRoutinesTest, EllipsizeShortensToTheWidth)
{
    auto tenPerChar = [](const QString &s) { return int(s.size()) * 10; }; // "..." is 30
    struct Case {
        QString text;
        int maximum;
        int ellipsis;
        QString expected;
    };
    // An ellipsis width of 0 means that the dots are measured. With a maximum of 80 that leaves 50
    // and four letters are kept; a given width of 20 leaves 60 and five are kept. A maximum equal
    // to the width of the dots gives an empty text.
    const Case cases[] = {
        {"", 100, 0, ""},
        {"abcdef", 0, 0, ""},
        {"abcdef", 25, 0, ""}, // narrower than the ellipsis
        {"abcdef", 30, 0, ""},
        {"abcdefghij", 75, 0, "abc..."},
        {"abcdefghij", 80, 0, "abcd..."},
        {"abcdefghij", 80, 20, "abcde..."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EllipsizeWideText(tenPerChar, c.text, c.maximum, c.ellipsis), c.expected)
            << c.text.toStdString() << " " << c.maximum;

    // With real font metrics the result fits.
    const QFontMetrics metrics(QGuiApplication::font());
    const QString long_ = "A rather long album title that does not fit";
    // Fonts differ between machines, so the limit is derived from the measured text and only the
    // dots and the final width are checked.
    const int maximum = metrics.horizontalAdvance(long_) / 2;
    const QString shortened = EllipsizeWideText(metrics, long_, maximum);
    EXPECT_TRUE(shortened.endsWith("..."));
    EXPECT_LE(metrics.horizontalAdvance(shortened), maximum);
}

// --- picture resizing --------------------------------------------------------------------

TEST(HelperRoutinesTest, ResizePictureKeepsTheShapeAndCentresWhenPadding)
{
    QImage source(200, 100, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QColor fill(Qt::white);

    // 200 x 100 shrinks to 100 x 50 to fit the box. Centring puts (100 - 50) / 2 = 25 rows of fill
    // above it, so the picture covers rows 25 to 74, and the checks sit on both sides of each
    // edge.
    const QImage padded = ResizePicture(source, true, 100, 100, false, fill);
    ASSERT_EQ(padded.size(), QSize(100, 100));
    EXPECT_EQ(padded.pixelColor(50, 10), fill); // above the picture
    EXPECT_EQ(padded.pixelColor(50, 24), fill);
    EXPECT_EQ(padded.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_EQ(padded.pixelColor(50, 74), QColor(Qt::red));
    EXPECT_EQ(padded.pixelColor(50, 75), fill);
    EXPECT_EQ(padded.pixelColor(0, 50), QColor(Qt::red));

    const QImage plain = ResizePicture(source, false, 100, 100, false);
    EXPECT_EQ(plain.size(), QSize(100, 50));

    QImage tall(60, 120, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    // Here the height decides the scale: 60 x 120 becomes 32 x 64. The fifth argument asks for the
    // 24-bit format checked below.
    const QImage tallPadded = ResizePicture(tall, true, 64, 64, true, fill);
    ASSERT_EQ(tallPadded.size(), QSize(64, 64));
    EXPECT_EQ(tallPadded.format(), QImage::Format_RGB888);
    EXPECT_EQ(tallPadded.pixelColor(32, 32), QColor(Qt::blue));
    EXPECT_EQ(tallPadded.pixelColor(2, 32), fill); // 32 wide, starting at 16
    EXPECT_EQ(ResizePicture(tall, false, 64, 64, true).size(), QSize(32, 64));

    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::green);
    // A picture that already fits is neither enlarged nor padded, even with padding asked for, so
    // a caller cannot rely on getting the box size back.
    EXPECT_EQ(ResizePicture(small, true, 100, 100, false), small); // fits: a copy
    EXPECT_TRUE(ResizePicture(QImage(), true, 100, 100, false).isNull());
    EXPECT_TRUE(ResizePicture(source, true, 0, 100, false).isNull());
}

TEST(HelperRoutinesTest, BoundedPicturesDecodeLargeJpegsSmallAndRefuseHugeHeaders)
{
    const auto encoded = [](const QSize &size, const char *format) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // EXPECT is used because ASSERT works only in functions that return void, and this lambda
        // returns the bytes.
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
        EXPECT_TRUE(picture.save(&buffer, format));
        return bytes;
    };
    // A PNG header whose size fields claim 65,535 x 65,535 (the pixels never follow).
    QByteArray hugePng = encoded(QSize(2, 2), "PNG");
    // In a PNG the width begins at byte 16 and the height at byte 20, each as four bytes with the
    // highest first, so 00 00 ff ff reads as 65,535.
    for (const int at : {16, 20}) {
        hugePng[at] = 0;
        hugePng[at + 1] = 0;
        hugePng[at + 2] = char(0xff);
        hugePng[at + 3] = char(0xff);
    }
    struct Case {
        const char *name;
        QByteArray bytes;
        QSize expected; // invalid: no picture
    };
    // The bound passed below is 64. The large JPEG comes out with a longer side of 128, twice the
    // bound, while 120 x 60 is already within that and is kept. The PNG is not reduced although it
    // is larger, so callers must still scale the result themselves.
    const Case cases[] = {
        {"a large JPEG at a reduced scale", encoded(QSize(1000, 500), "JPEG"), QSize(128, 64)},
        {"a JPEG within twice the box as it is", encoded(QSize(120, 60), "JPEG"), QSize(120, 60)},
        {"another format at full size", encoded(QSize(300, 100), "PNG"), QSize(300, 100)},
        {"a header claiming 65,535 x 65,535", hugePng, QSize()},
        {"no picture at all", QByteArray("not a picture"), QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // QBuffer takes a pointer to a changeable QByteArray and c is const, so it works on a copy
        // that outlives the reader.
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        const QImage picture = ReadBoundedPicture(reader, 64);
        // A default QSize is -1 x -1 and therefore not valid, which marks the rows that expect no
        // picture.
        if (c.expected.isValid())
            EXPECT_EQ(picture.size(), c.expected);
        else
            EXPECT_TRUE(picture.isNull());
    }
}

// --- desktop and installation ------------------------------------------------------------

TEST(HelperRoutinesTest, PlayerFolderComesFromTheMachineWideAppPathsKey)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath("machine.zks");
    qputenv("ZV_HKLM_FILE", hive.toLocal8Bit());
    // The cache is dropped after each change to the variable or the file; otherwise keys read
    // earlier could still answer the next call.
    KeyStore::resetCache();
    EXPECT_EQ(GetPlayerFolder(), ""); // no such key

    ASSERT_TRUE(zvtest::writeAll(hive,
                                 "[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe]\n"
                                 "\"Path\"=sz:\"/opt/orsen\"\n"));
    KeyStore::resetCache();
    // The stored path has no slash at its end. The function adds one, so a file name can be
    // appended directly.
    EXPECT_EQ(GetPlayerFolder(), "/opt/orsen/");

    // The key now exists but has no Path value, which gives the same empty answer as a missing
    // key.
    ASSERT_TRUE(
        zvtest::writeAll(hive, "[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe]\n"));
    KeyStore::resetCache();
    EXPECT_EQ(GetPlayerFolder(), "");
    // The file disappears with the temporary folder, so the variable must not go on pointing to it
    // for later tests. The cache is dropped last, once the variable is gone.
    qunsetenv("ZV_HKLM_FILE");
    KeyStore::resetCache();
}

TEST(HelperRoutinesTest, FileIconsKeepPositionsAligned)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("a.mp3");
    zvtest::writeAll(existing, "x");
    QList<QIcon> images;
    AddFileIconToImageList(existing, images);
    // A missing file still adds an entry, a null icon. Without it the third call would land at
    // position 1, and positions would no longer match the order of the calls.
    AddFileIconToImageList(dir.filePath("missing.exe"), images);
    AddFileIconToImageList(existing, images);
    ASSERT_EQ(images.size(), 3);
    EXPECT_TRUE(images[1].isNull());
    EXPECT_TRUE(ThemesActive()); // the widget test program runs a QApplication
    EXPECT_EQ(LightenColorNearest(QColor(0, 0, 0), 100), QColor(255, 255, 255));
    EXPECT_TRUE(GetExplorerBarColor().isValid());
}
