/*
 * Checks how TLyrics3Object writes, finds and decodes a Lyrics3 v2 tag. The tests build tags with
 * field and tagOf, then either hand them to Decode or place them in a memory file and go through
 * FindTag and ReadFromStream. A tag ends with a six-digit size and LYRICS200, so it is located
 * from its end, in front of an ID3v1 block if there is one. Error messages pass through the
 * registered services into a RecordingUi, where the tests look for them.
 */
#include "RecordingUi.h"
#include "tagmodel/Lyrics3Object.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The id, the body length in bytes as five digits, then the body: "AUT" with "Writer" gives
// AUT00006Writer.
QByteArray field(const char *id, const QByteArray &body)
{
    return QByteArray(id) + TLyrics3Object::PadNumber(body.size(), 5).toLatin1() + body;
}

// A whole tag around the given fields, with a correct size field.
QByteArray tagOf(const QByteArray &fields)
{
    const QByteArray content = "LYRICSBEGIN" + fields;
    return content + TLyrics3Object::PadNumber(content.size(), 6).toLatin1() + "LYRICS200";
}

class Lyrics3Test : public ::testing::Test
{
protected:
    // Declared before services, which is given its address and must be destroyed first.
    RecordingUi ui;
    TagModelServices::ScopedServices services{nullptr, &ui};
};

// Finds and reads the tag of a file held in memory the way the audio-file object does.
bool findAndRead(TLyrics3Object &tag, const QByteArray &file, int id31Size, qint64 audioStart = 0)
{
    // QBuffer works on a non-const array that it does not own, so the copy has to outlive it.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (!tag.FindTag(&buffer, id31Size, audioStart))
        return false;
    // TagSize is known only after FindTag has succeeded. It covers the whole tag including size
    // digits and end mark, so this lands on the L of LYRICSBEGIN.
    buffer.seek(file.size() - id31Size - tag.TagSize);
    return tag.ReadFromStream(&buffer);
}

} // namespace

TEST_F(Lyrics3Test, WrittenTagReadsBack)
{
    TLyrics3Object source;
    source.LyricsLines = QStringList{QStringLiteral("First line"), QStringLiteral("Second line")};
    source.Author = QStringLiteral("Writer");
    const QByteArray tag = source.ToBytes();
    // The two characters in the IND field are flags: 1 for lyrics present, 0 for no time stamps.
    // Every lyrics line is written with a CR LF, the last one too, and reading does not turn that
    // into an extra empty line.
    EXPECT_EQ(tag, tagOf("IND0000210" + field("AUT", "Writer")
                         + field("LYR", "First line\r\nSecond line\r\n")));
    // The size field counts from "LYRICSBEGIN" through the last field.
    EXPECT_EQ(tag.right(15).left(6).toInt(), tag.size() - 15);

    const QByteArray audio(3000, 'a');
    const QByteArray id31 = "TAG" + QByteArray(125, 'x');
    for (const bool withID31 : {true, false}) {
        TLyrics3Object back;
        ASSERT_TRUE(findAndRead(back, audio + tag + (withID31 ? id31 : QByteArray()), withID31 ? 128 : 0))
            << withID31;
        EXPECT_TRUE(back.Present);
        EXPECT_EQ(back.TagSize, tag.size());
        EXPECT_EQ(back.LyricsLines, source.LyricsLines);
        EXPECT_EQ(back.Author, QStringLiteral("Writer"));
        EXPECT_TRUE(back.HasLyrics);
        EXPECT_FALSE(back.HasTimeStamps);
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(Lyrics3Test, AllFieldsRoundTripByBytes)
{
    TLyrics3Object source;
    source.Author = QStringLiteral("Au");
    source.ExtAlbum = QStringLiteral("Long album \u20AC");
    source.ExtArtist = QStringLiteral("Long artist");
    source.ExtTitle = QStringLiteral("Long title");
    source.LyricsLines = QStringList{QStringLiteral("la")};
    source.InfoLines = QStringList{QStringLiteral("info"), QString()};
    source.HasTimeStamps = true;
    // For writing, an entry is a whole image line: file, description and time stamp separated by
    // "||". After Decode the same list holds just the descriptions.
    source.ImageDescriptions = QStringList{QStringLiteral("a.jpg||Front||"), QStringLiteral("b.jpg||Back||[00:10]")};
    const QByteArray first = source.ToBytes();
    // The length counts stored bytes: eleven characters and the euro sign, which is the single
    // byte 80 in Windows-1252, make 12.
    EXPECT_TRUE(first.contains("EAL00012Long album \x80"));
    // Blank trailing info line dropped; two image lines with one CR LF between them.
    EXPECT_TRUE(first.contains(field("INF", "info")));
    EXPECT_TRUE(first.contains(field("IMG", "a.jpg||Front||\r\nb.jpg||Back||[00:10]")));
    EXPECT_TRUE(first.contains("IND0000211"));

    TLyrics3Object back;
    back.Decode(first);
    EXPECT_EQ(back.ExtAlbum, source.ExtAlbum);
    EXPECT_EQ(back.InfoLines, QStringList{QStringLiteral("info")});
    EXPECT_EQ(back.ImageFiles, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(back.ImageDescriptions, (QStringList{QStringLiteral("Front"), QStringLiteral("Back")}));
    // The three image lists run in parallel, so a missing time stamp is kept as an empty string to
    // hold its place.
    EXPECT_EQ(back.ImageTimeStamps, (QStringList{QString(), QStringLiteral("[00:10]")}));
    EXPECT_TRUE(back.HasTimeStamps);
    // Read and written again unchanged: the same bytes, image lines whole.
    EXPECT_EQ(back.ToBytes(), first);
}

TEST_F(Lyrics3Test, RebuiltImageLinesAreWritten)
{
    TLyrics3Object tag;
    tag.Decode(tagOf("IND0000200" + field("IMG", "old.jpg||Old||")));
    ASSERT_EQ(tag.ImageDescriptions, QStringList{QStringLiteral("Old")});
    // The editor's way: empty the list and add whole lines.
    tag.ImageDescriptions.clear();
    tag.ImageDescriptions << QStringLiteral("new.png||New||") << QStringLiteral("two.png||||");
    EXPECT_TRUE(tag.ToBytes().contains(field("IMG", "new.png||New||\r\ntwo.png||||")));
    // Emptying the list removes the images.
    tag.ImageDescriptions.clear();
    // With no other field set the whole tag disappears, rather than leaving a frame with only an
    // IND field.
    EXPECT_TRUE(tag.ToBytes().isEmpty());
}

TEST_F(Lyrics3Test, ImageFileNamesAreStoredAsGiven)
{
    TLyrics3Object tag;
    // Names come back as the text in the tag, folders and ".." included; nothing is resolved. A
    // line without "||" is a file name with an empty description.
    tag.Decode(tagOf("IND0000200" + field("IMG", "../../../etc/passwd||x||\r\n/abs/path.jpg")));
    EXPECT_EQ(tag.ImageFiles, (QStringList{QStringLiteral("../../../etc/passwd"), QStringLiteral("/abs/path.jpg")}));
    EXPECT_EQ(tag.ImageDescriptions, (QStringList{QStringLiteral("x"), QString()}));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(Lyrics3Test, LineSplitting)
{
    TLyrics3Object tag;
    // Only CR LF ends a line. A lone LF stays inside its line, and an empty line in the middle is
    // kept.
    tag.Decode(tagOf("IND0000210" + field("LYR", "one\r\n\r\nthree\nstill three\r\nlast")
                     + field("INF", "i1\r\n")));
    EXPECT_EQ(tag.LyricsLines, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three\nstill three"),
                                            QStringLiteral("last")}));
    // Information keeps an empty last line.
    EXPECT_EQ(tag.InfoLines, (QStringList{QStringLiteral("i1"), QString()}));
    // The undecoded field bodies are kept as well, line ends included.
    EXPECT_EQ(tag.LyricsBytes, QByteArray("one\r\n\r\nthree\nstill three\r\nlast"));
    EXPECT_EQ(tag.InfoBytes, QByteArray("i1\r\n"));
}

TEST_F(Lyrics3Test, LongIndicatorFieldKeepsTheFieldsAfterIt)
{
    TLyrics3Object tag;
    // The IND body is three characters long here. The first two are the flags, and decoding must
    // move on by the stated length, or the AUT field would be missed.
    tag.Decode(tagOf("IND00003101" + field("AUT", "After") + field("ETT", "Title")));
    EXPECT_TRUE(tag.HasLyrics);
    EXPECT_FALSE(tag.HasTimeStamps);
    EXPECT_EQ(tag.Author, QStringLiteral("After"));
    EXPECT_EQ(tag.ExtTitle, QStringLiteral("Title"));

    TLyrics3Object shortInd;
    // With a body of one character there is no time stamp flag, and the A of the following AUT
    // must not be taken for it.
    shortInd.Decode(tagOf("IND000011" + field("AUT", "After")));
    EXPECT_TRUE(shortInd.HasLyrics);
    EXPECT_EQ(shortInd.Author, QStringLiteral("After"));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(Lyrics3Test, DecodingStopsAtBadInput)
{
    struct Case
    {
        QByteArray fields;
        bool reportsError;
        bool fieldOK;
    };
    // Each case has a good AUT field first, which must survive.
    const Case cases[] = {
        {field("AUT", "Kept") + "XYZ00003abc" + field("EAL", "lost"), false, false},
        {field("AUT", "Kept") + "EAL0x003abc", true, true},
        {field("AUT", "Kept") + "EAL99999abc", true, true},
        // The body would run into the size field and end mark.
        {field("AUT", "Kept") + "EAL00010abc", true, true},
        // A partial id meets the size digits: no known id, decoding ends quietly.
        {field("AUT", "Kept") + "EA", false, false},
    };
    for (const Case &c : cases) {
        // All cases share one ui, so messages from the case before would spoil the count.
        ui.errors.clear();
        TLyrics3Object tag;
        tag.Decode(tagOf(c.fields));
        SCOPED_TRACE(c.fields.constData());
        EXPECT_EQ(tag.Author, QStringLiteral("Kept"));
        EXPECT_TRUE(tag.ExtAlbum.isEmpty());
        // An unknown id clears FieldOK and ends decoding without a message. A known id with an
        // unusable length reports an error and leaves FieldOK set.
        EXPECT_EQ(tag.FieldOK, c.fieldOK);
        ASSERT_EQ(ui.errors.size(), c.reportsError ? 1 : 0);
        if (c.reportsError)
            EXPECT_TRUE(ui.errors.first().startsWith(
                QStringLiteral("Unknown error occured while decoding Lyrics 3. Error: ")));
    }
}

TEST_F(Lyrics3Test, FindTagRejectsImplausibleTrailers)
{
    const QByteArray tag = tagOf("IND0000200" + field("AUT", "Someone"));
    const QByteArray audio(500, 'a');
    TLyrics3Object found;
    EXPECT_TRUE(findAndRead(found, audio + tag, 0));

    struct Case
    {
        QByteArray file;
        int id31Size;
        qint64 audioStart;
        const char *why;
    };
    QByteArray badDigits = audio + tag;
    // The size field starts 15 bytes before the end, so this spoils its first digit.
    badDigits[badDigits.size() - 15] = 'x';
    QByteArray hugeSize = audio + tag;
    hugeSize.replace(hugeSize.size() - 15, 6, "999999");
    QByteArray noBegin = audio + tag;
    // The audio is 500 bytes long, so index 500 is the first letter of LYRICSBEGIN.
    noBegin[500] = 'X';
    // The tag is 51 bytes long and starts at 500. An audio start of 600 lies behind that and rules
    // it out, while 500 itself is accepted below. With an ID3v1 size of 128 the end mark is
    // expected before position 423, where there is only audio.
    const Case cases[] = {
        {badDigits, 0, 0, "size field not digits"},
        {hugeSize, 0, 0, "size reaches before the file start"},
        {noBegin, 0, 0, "no LYRICSBEGIN at the computed start"},
        {audio + tag, 0, 600, "starts inside the ID3v2 tag"},
        {audio + tag, 128, 0, "looked for before an ID3v1 block that is not there"},
        {tag.right(10), 0, 0, "shorter than a trailer"},
        {QByteArray(), 0, 0, "empty file"},
    };
    for (const Case &c : cases) {
        TLyrics3Object tagObject;
        QByteArray copy = c.file;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(tagObject.FindTag(&buffer, c.id31Size, c.audioStart)) << c.why;
        EXPECT_FALSE(tagObject.Present) << c.why;
    }
    // The tag right behind the ID3v2 tag is still accepted.
    TLyrics3Object atStart;
    EXPECT_TRUE(findAndRead(atStart, audio + tag, 0, 500));
}

TEST_F(Lyrics3Test, EmptyObjectWritesNothing)
{
    TLyrics3Object tag;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Having nothing to write counts as success, not as an error.
    EXPECT_TRUE(tag.WriteToStream(&buffer));
    EXPECT_TRUE(out.isEmpty());
    // The time stamp flag alone is not content, so there is still no tag.
    tag.HasTimeStamps = true;
    tag.LyricsLines.clear();
    EXPECT_TRUE(tag.ToBytes().isEmpty());
}

TEST_F(Lyrics3Test, RefusesWhatTheFormatCannotHold)
{
    struct Case
    {
        std::function<void(TLyrics3Object &)> set;
        const char *why;
    };
    // A character without an 8-bit code is refused here, whereas ID3v1 writes a question mark. The
    // lyrics of 100000 characters exceed 99999, the largest length five digits can state.
    const Case cases[] = {
        {[](TLyrics3Object &t) { t.Author = QStringLiteral("\u4E2D\u6587"); }, "not 8-bit text"},
        {[](TLyrics3Object &t) { t.LyricsLines = QStringList{QString(100000, QLatin1Char('l'))}; }, "body too long"},
    };
    for (const Case &c : cases) {
        TLyrics3Object tag;
        c.set(tag);
        QByteArray out("keep");
        QBuffer buffer(&out);
        // Append puts any output behind "keep", so even a partly written tag would show in the
        // comparison.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        EXPECT_FALSE(tag.WriteToStream(&buffer)) << c.why;
        EXPECT_EQ(out, QByteArray("keep")) << c.why;
        EXPECT_FALSE(tag.LastError.isEmpty()) << c.why;
    }
}

TEST(Lyrics3Helpers, PadNumber)
{
    EXPECT_EQ(TLyrics3Object::PadNumber(7, 5), QStringLiteral("00007"));
    // Pads but never cuts: six digits stay six at width 5. Whoever writes a size field must check
    // beforehand that the number fits.
    EXPECT_EQ(TLyrics3Object::PadNumber(123456, 5), QStringLiteral("123456"));
    EXPECT_EQ(TLyrics3Object::PadNumber(0, 6), QStringLiteral("000000"));
}
