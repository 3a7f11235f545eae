/*
 * Checks the reading of Ogg Vorbis data held in memory, and the page, UTF-8 and comment-packet
 * routines on their own. Most reading tests describe a file in a FileSpec, have buildFile turn it
 * into bytes, pass these through readBytes and compare the properties and comments of the object
 * that comes back. The page and text tests call the routines directly and compare with worked
 * values or an independent calculation.
 */
#include "OggTestFiles.h"

#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/OggVorbisPages.h"
#include "tagmodel/VorbisComments.h"

#include <QBuffer>

#include <memory>

#include <gtest/gtest.h>

using namespace oggtest;

namespace {

// QBuffer needs a writable array to point to, hence the copy. Both end with this call, so tests
// may use only what the object took over while reading. The -1 is expected for input that is not
// Ogg as well, so it does not tell success from failure.
std::unique_ptr<TOggVorbisAudioTypeEx> readBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto ogg = std::make_unique<TOggVorbisAudioTypeEx>();
    EXPECT_EQ(ogg->ReadFromStream(&buffer, 0, false, QStringLiteral("memory.ogg")), -1);
    return ogg;
}

} // namespace

TEST(OggPages, CrcMatchesAnIndependentRoutine)
{
    // The last sample needs its explicit length because it starts with a zero byte, which would
    // otherwise end the literal.
    const QByteArray samples[] = {QByteArray(), QByteArray("OggS"), QByteArray(1000, '\xA5'),
                                  QByteArray("\x00\x01\x02\xFF\x80", 5)};
    for (const QByteArray &s : samples)
        EXPECT_EQ(OggPageCRC(s), bitwiseCrc(s)) << s.toHex().toStdString();
}

TEST(OggPages, LacingValues)
{
    // A value below 255 ends a packet, so a multiple of 255 needs a closing 0: 510 gives 255, 255,
    // 0. For 600 the rest is 600 - 510 = 90, or 0x5A.
    const struct {
        qint64 length;
        QByteArray values;
    } cases[] = {
        {0, QByteArray(1, '\0')},
        {254, QByteArray(1, char(254))},
        {255, QByteArray("\xFF\x00", 2)},
        {510, QByteArray("\xFF\xFF\x00", 3)},
        {600, QByteArray("\xFF\xFF\x5A", 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OggLacingValues(c.length), c.values) << c.length;
}

TEST(OggPages, PaginationSplitsLongPacketsAndMarksContinuation)
{
    const QByteArray big(255 * 300, 'x'); // 301 lacing values
    const QByteArray small(10, 'y');
    // The first page takes 255 of the 301 values, the second the other 46 and the one of the small
    // packet. No packet ends on the first page, hence NoGranule. Numbering starts at the 1 passed
    // in, so the second page is 2.
    const QList<TOggPage> pages = PaginateOggPackets({big, small}, 77, 1);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].Header.Segments.size(), 255);
    EXPECT_EQ(pages[0].Header.Flags, 0);
    EXPECT_EQ(pages[0].Header.GranulePosition, TOggPageHeader::NoGranule);
    EXPECT_EQ(pages[1].Header.Flags, TOggPageHeader::FlagContinued);
    EXPECT_EQ(pages[1].Header.GranulePosition, 0u);
    EXPECT_EQ(pages[1].Header.Sequence, 2u);
    QByteArray file;
    for (const TOggPage &p : pages)
        file += p.Render();
    const QList<Page> walked = walkPages(file);
    ASSERT_EQ(walked.size(), 2);
    for (const Page &p : walked)
        EXPECT_TRUE(p.crcValid());
    EXPECT_EQ(packetsOf(walked), (QList<QByteArray>{big, small}));
}

TEST(OggVorbisRead, StreamPropertiesAndDurationFromLastGranule)
{
    FileSpec spec;
    spec.entries = {"artist=Bj\xC3\xB6rk", "TITLE=Joga"};
    const auto oggp = readBytes(buildFile(spec));
    const TOggVorbisAudioTypeEx &ogg = *oggp;
    EXPECT_EQ(ogg.GetSampleRate(), 44100);
    EXPECT_EQ(ogg.GetChannelMode(), 2);
    EXPECT_EQ(ogg.GetChannelModeText(), QStringLiteral("Stereo"));
    EXPECT_EQ(ogg.GetBitRate(), 128);
    // 441000 samples at 44100 per second make the 10 seconds expected below.
    EXPECT_EQ(ogg.Samples, 4 * 110250);
    EXPECT_DOUBLE_EQ(ogg.GetDuration(), 10.0);
    EXPECT_EQ(ogg.GetEncoder(), QStringLiteral("Xiph.Org libVorbis I 20020717"));
    EXPECT_EQ(ogg.GetFormatText(), QStringLiteral("Ogg Vorbis"));
    EXPECT_TRUE(ogg.IsVBR());
    EXPECT_EQ(ogg.GetFirstFramePosition(), -1);
    // Stored as artist and asked for as Artist: the lookup ignores case.
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("Artist")), QString::fromUtf8("Bj\xC3\xB6rk"));
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("TITLE")), QStringLiteral("Joga"));
    EXPECT_TRUE(HasAnyVorbisComment(ogg));
    // The 32 known names, in table order, whatever the file held.
    ASSERT_EQ(ogg.Comments.size(), 32);
    EXPECT_EQ(ogg.Comments.first().Name, QStringLiteral("TITLE"));
    EXPECT_EQ(ogg.Comments.last().Name, QStringLiteral("ZV_FILEOWNER"));
}

TEST(OggVorbisRead, LongValuesAreReadInFullAndLaterCommentsStillRead)
{
    const QByteArray longValue(300, 'L');
    FileSpec spec;
    // The first entry has 8 + 300 = 308 bytes, more than a one-byte length can express. If it were
    // skipped by a wrong amount, ALBUM would not be found.
    spec.entries = {"COMMENT=" + longValue, "ALBUM=After"};
    const auto oggp = readBytes(buildFile(spec));
    const TOggVorbisAudioTypeEx &ogg = *oggp;
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("COMMENT")), QString::fromLatin1(longValue));
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("ALBUM")), QStringLiteral("After"));
}

TEST(OggVorbisRead, ARepeatedNameShowsItsFirstValueAsOtherReadersDo)
{
    FileSpec spec;
    spec.entries = {"ARTIST=piman", "TITLE=Title", "artist=jzig", "ALBUM=", "ALBUM=Second album"};
    const auto oggp = readBytes(buildFile(spec));
    EXPECT_EQ(GetVorbisComment(*oggp, QStringLiteral("ARTIST")), QStringLiteral("piman"));
    // An empty first value is the one shown, too.
    EXPECT_EQ(GetVorbisComment(*oggp, QStringLiteral("ALBUM")), QString());
}

TEST(OggVorbisRead, TrackNumberAndTotal)
{
    const struct {
        // A part that is not a number gives 0 and leaves the other part alone. Leading zeros stay
        // decimal: 09 is 9, though it is invalid as octal.
        const char *text;
        int number, total;
    } cases[] = {{"7/12", 7, 12}, {"7", 7, 0}, {"07/09", 7, 9}, {"seven", 0, 0}, {"", 0, 0}, {"3/x", 3, 0}};
    for (const auto &c : cases) {
        FileSpec spec;
        spec.entries = {QByteArray("TRACKNUMBER=") + c.text};
        const auto oggp = readBytes(buildFile(spec));
        const TOggVorbisAudioTypeEx &ogg = *oggp;
        EXPECT_EQ(ogg.TrackNumber, c.number) << c.text;
        EXPECT_EQ(ogg.TrackTotal, c.total) << c.text;
    }
}

TEST(OggVorbisRead, FirstPageIsFoundBehindAnId3v2Tag)
{
    for (const bool footer : {false, true}) {
        FileSpec spec;
        spec.prefix = id3v2Tag(4096, footer);
        spec.entries = {"TITLE=Behind"};
        QByteArray bytes = buildFile(spec);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The tag's 4096 bytes and its 10-byte header make 4106; a footer adds another 10.
        EXPECT_EQ(GetID32SizeForOgg(&buffer), footer ? 4116 : 4106);
        const auto oggp = readBytes(bytes);
        const TOggVorbisAudioTypeEx &ogg = *oggp;
        EXPECT_EQ(ogg.ID3v2Size, footer ? 4116 : 4106);
        EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("TITLE")), QStringLiteral("Behind"));
        EXPECT_EQ(ogg.GetSampleRate(), 44100);
    }
}

TEST(OggVorbisRead, Id3v2SizeLargerThanTheFileCountsAsNone)
{
    // Four size bytes of 0x7F, seven bits each, announce 268435455 bytes in a file of 60.
    QByteArray bytes = QByteArray("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + QByteArray(50, '\0');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(GetID32SizeForOgg(&buffer), 0);
}

TEST(OggVorbisRead, WithoutAnAudioGranuleTheNominalRateGivesTheDuration)
{
    // Mono and stereo alike: the channel count does not change the length.
    for (const quint8 channels : {quint8(1), quint8(2)}) {
        FileSpec spec;
        spec.channels = channels;
        spec.nominal = 64000;
        spec.audioPages = 0; // only the header pages, whose granule is 0
        // The estimate uses the size of the whole file, so these bytes count: alone they make
        // 20000 * 8 / 64000 = 2.5 seconds.
        spec.suffix = QByteArray(20000, 'T');
        const QByteArray bytes = buildFile(spec);
        const auto oggp = readBytes(bytes);
        const TOggVorbisAudioTypeEx &ogg = *oggp;
        EXPECT_EQ(ogg.Samples, 0);
        EXPECT_DOUBLE_EQ(ogg.GetDuration(), bytes.size() * 8.0 / 64000.0) << int(channels);
    }
}

TEST(OggVorbisRead, NotOggGivesResetStateAnd32EmptyValues)
{
    // The last input is a page that begins a stream, but its packet is no Vorbis header: finding a
    // page is not enough.
    const QByteArray inputs[] = {QByteArray(), QByteArray("RIFF....WAVEfmt "), QByteArray(5000, '\0'),
                                 makePage(2, 0, 1, 0, lacing(5), "hello")};
    for (const QByteArray &in : inputs) {
        const auto oggp = readBytes(in);
        const TOggVorbisAudioTypeEx &ogg = *oggp;
        EXPECT_EQ(ogg.GetSampleRate(), 0);
        EXPECT_EQ(ogg.GetDuration(), 0.0);
        EXPECT_TRUE(ogg.Vendor.isEmpty());
        EXPECT_EQ(ogg.Comments.size(), 32);
        EXPECT_FALSE(HasAnyVorbisComment(ogg));
    }
}

TEST(OggVorbisRead, SettersChangeOnlyListedNames)
{
    FileSpec spec;
    const auto oggp = readBytes(buildFile(spec));
    TOggVorbisAudioTypeEx &ogg = *oggp;
    SetVorbisComment(ogg, QStringLiteral("genre"), QStringLiteral("Jazz"));
    SetVorbisComment(ogg, QStringLiteral("NOT_KNOWN"), QStringLiteral("x"));
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("GENRE")), QStringLiteral("Jazz"));
    EXPECT_EQ(GetVorbisComment(ogg, QStringLiteral("NOT_KNOWN")), QString());
    EXPECT_EQ(ogg.Comments.size(), 32);
}

TEST(VorbisText, Utf8DecodingKeepsEveryCharacterAndStopsAtMalformedBytes)
{
    // Decoding keeps the text before the first malformed sequence and drops all behind it, even
    // the valid cd. The note sign is a surrogate pair in a QString, which WideToUTF8 has to join
    // into four bytes again.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Bj\xC3\xB6rk", QString::fromUtf8("Bj\xC3\xB6rk")},
        {"\xE2\x82\xAC 5", QString::fromUtf8("\xE2\x82\xAC 5")},
        {"\xF0\x9F\x8E\xB5 note", QString::fromUtf8("\xF0\x9F\x8E\xB5 note")},
        {"ab\xC3(cd", QStringLiteral("ab")},  // lead byte without continuation
        {"ab\xE2\x82", QStringLiteral("ab")}, // sequence past the end
        {"ok\xC0\xAF", QStringLiteral("ok")}, // overlong form
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UTF8ToWide(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(WideToUTF8(QString::fromUtf8("\xF0\x9F\x8E\xB5")), QByteArray("\xF0\x9F\x8E\xB5"));
}

TEST(VorbisText, CommentPacketCountsAndLengthsAreBounded)
{
    QByteArray packet = commentPacket("v", {"A=1", "B=2"});
    TVorbisCommentPacket parsed;
    ASSERT_TRUE(TVorbisCommentPacket::Parse(packet, parsed));
    EXPECT_TRUE(parsed.Complete);
    EXPECT_EQ(parsed.Entries, (QList<QByteArray>{"A=1", "B=2"}));
    EXPECT_EQ(parsed.Tail, QByteArray("\x01"));
    EXPECT_EQ(parsed.Render(), packet);

    // A count of four billion and a length past the packet both stop the parse.
    QByteArray hugeCount = packet;
    // The count sits at offset 12, behind 7 bytes of packet head, the vendor length and the vendor
    // v. Parse still returns true and reports the damage through Complete; it must also empty the
    // entries left in parsed by the call before.
    qToLittleEndian<quint32>(0xFFFFFFFFu, hugeCount.data() + 7 + 4 + 1);
    ASSERT_TRUE(TVorbisCommentPacket::Parse(hugeCount, parsed));
    EXPECT_FALSE(parsed.Complete);
    EXPECT_TRUE(parsed.Entries.isEmpty());

    QByteArray longEntry = packet;
    // The first entry's length is at offset 16 and its text at 20. 0x7FFFFFF0 + 20 does not fit a
    // signed 32-bit integer, so a bounds check added up in that type would overflow.
    qToLittleEndian<quint32>(0x7FFFFFF0u, longEntry.data() + 7 + 4 + 1 + 4);
    ASSERT_TRUE(TVorbisCommentPacket::Parse(longEntry, parsed));
    EXPECT_FALSE(parsed.Complete);
}
