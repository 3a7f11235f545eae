/*
 * Checks how a 128-byte ID3v1 block becomes a TID31Object and how the object becomes a block
 * again. Most tests build their input with block and withTrack, decode it through read, and
 * compare the fields, or the bytes from ToBytes at their fixed offsets. Track 255 stands for no
 * track and genre 255 for no genre. The stream test works on a QBuffer instead, where the tag is
 * the last 128 bytes of a file.
 */
#include "tagmodel/ID31Object.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// A 128-byte block from its fields, laid out as on disk.
QByteArray block(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                 const QByteArray &year, const QByteArray &comment30, quint8 genre)
{
    // Starts from zeros, so a short field stays zero-padded. Each replace swaps equally many bytes
    // and keeps the offsets; a text longer than its slot would run into the next field.
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, title.size(), title);
    b.replace(33, artist.size(), artist);
    b.replace(63, album.size(), album);
    b.replace(93, year.size(), year);
    b.replace(97, comment30.size(), comment30);
    b[127] = char(genre);
    return b.left(128);
}

// Sets the last two of the 30 comment bytes, 125 and 126. With a zero marker the block is version
// 1.1 and next is the track number.
QByteArray withTrack(QByteArray b, quint8 marker, quint8 next)
{
    b[125] = char(marker);
    b[126] = char(next);
    return b;
}

TID31Object read(const QByteArray &bytes)
{
    TID31Object tag;
    EXPECT_TRUE(tag.FromBytes(bytes));
    return tag;
}

} // namespace

TEST(ID31Read, Version11WithTrack)
{
    const TID31Object tag = read(withTrack(block("Title", "Artist", "Album", "1999", "Note", 17), 0, 7));
    EXPECT_TRUE(tag.Loaded);
    EXPECT_EQ(tag.Title, QStringLiteral("Title"));
    EXPECT_EQ(tag.Artist, QStringLiteral("Artist"));
    EXPECT_EQ(tag.Album, QStringLiteral("Album"));
    EXPECT_EQ(tag.Year, QStringLiteral("1999"));
    EXPECT_EQ(tag.Comment, QStringLiteral("Note"));
    EXPECT_EQ(tag.Track, 7);
    EXPECT_EQ(tag.TrackText, QStringLiteral("7"));
    EXPECT_EQ(tag.Genre, 17);
    EXPECT_EQ(tag.GenreName, QStringLiteral("Rock"));
}

TEST(ID31Read, TrackMarkerCases)
{
    struct Case
    {
        quint8 marker, next;
        quint8 track;
        const char *trackText;
        int commentLength;
    };
    const Case cases[] = {
        {0, 0, 0, "0", 28},       // track 0 is a track
        {255, 9, 255, "", 28},    // no track, byte 126 ignored
        {'y', 'z', 255, "", 30},  // version 1.0: the comment's last two characters
    };
    // Fills just the 28 bytes that both versions use for the comment, so the marker alone decides
    // whether 28 or 30 characters are read.
    const QByteArray comment(28, 'c');
    for (const Case &c : cases) {
        const TID31Object tag = read(withTrack(block("T", "A", "B", "2001", comment, 0), c.marker, c.next));
        EXPECT_EQ(tag.Track, c.track) << int(c.marker);
        EXPECT_EQ(tag.TrackText, QLatin1String(c.trackText));
        EXPECT_EQ(tag.Comment.size(), c.commentLength);
    }
}

TEST(ID31RoundTrip, Version10CommentKeepsAllThirtyCharacters)
{
    const QByteArray comment30 = "abcdefghijklmnopqrstuvwxyz0123";
    // Bytes 125 and 126 hold '2' and '3' here. A marker that is neither 0 nor 255 makes both of
    // them comment text, so there is no track.
    TID31Object tag = read(block("T", "A", "B", "2001", comment30, 0));
    EXPECT_EQ(tag.Comment, QString::fromLatin1(comment30));
    EXPECT_EQ(tag.Track, 255);
    const QByteArray written = tag.ToBytes();
    EXPECT_EQ(written.mid(97, 30), comment30);
    EXPECT_EQ(read(written).Comment, QString::fromLatin1(comment30));

    // A short comment without a track is written in the 1.1 form, track byte 255.
    TID31Object shortComment = read(block("T", "A", "B", "2001", "short", 0));
    // Has to be set by hand: the zero padding behind "short" was read as marker 0 and track 0,
    // which counts as a track.
    shortComment.Track = 255;
    const QByteArray shortWritten = shortComment.ToBytes();
    EXPECT_EQ(quint8(shortWritten.at(125)), 255);
    EXPECT_EQ(quint8(shortWritten.at(126)), 0);
}

TEST(ID31RoundTrip, GenreOutOfTableBecomesNone)
{
    // Genre 200 is already turned into 255 on reading, so the original number is not written back.
    // Genre 147 is still accepted and has a name.
    TID31Object tag = read(block("T", "A", "B", "2001", "", 200));
    EXPECT_EQ(tag.Genre, 255);
    EXPECT_TRUE(tag.GenreName.isEmpty());
    EXPECT_EQ(quint8(tag.ToBytes().at(127)), 255);

    const TID31Object last = read(block("T", "A", "B", "2001", "", 147));
    EXPECT_EQ(last.Genre, 147);
    EXPECT_FALSE(last.GenreName.isEmpty());
}

TEST(ID31RoundTrip, TrimmingRules)
{
    struct Case
    {
        QByteArray stored;
        const char *read;
        QByteArray written;
    };
    // Title bytes as stored, the text read, and the 30 bytes written back.
    const Case titles[] = {
        {" Hello  ", "Hello", QByteArray("Hello") + QByteArray(25, '\0')},
        {"\tTabs\x01", "Tabs", QByteArray("Tabs") + QByteArray(26, '\0')},
        {QByteArray("Cut\0here", 8), "Cut", QByteArray("Cut") + QByteArray(27, '\0')},
        {QByteArray(30, 'w'), "wwwwwwwwwwwwwwwwwwwwwwwwwwwwww", QByteArray(30, 'w')},
    };
    // Reading stops at the first zero byte and strips spaces and control characters at both ends.
    // Writing pads with zeros: "Hello" becomes 5 bytes and 25 zeros, while a title of 30
    // characters fills its slot and has no terminator.
    for (const Case &c : titles) {
        TID31Object tag = read(block(c.stored, "A", "B", "2001", "", 0));
        EXPECT_EQ(tag.Title, QLatin1String(c.read));
        EXPECT_EQ(tag.ToBytes().mid(3, 30), c.written);
    }
}

TEST(ID31RoundTrip, YearRules)
{
    struct Case
    {
        QByteArray stored;
        const char *read;
        QByteArray written;
    };
    // Four zero bytes, "0000" and " 0  " are all written as four zero bytes, though "0000" keeps
    // its text when read. A short year such as "87" stays left-aligned with zeros behind it.
    const Case cases[] = {
        {QByteArray(4, '\0'), "0", QByteArray(4, '\0')},
        {"1987", "1987", "1987"},
        {"0000", "0000", QByteArray(4, '\0')},
        {"87", "87", QByteArray("87\0\0", 4)},
        {" 0  ", "0", QByteArray(4, '\0')},
    };
    for (const Case &c : cases) {
        TID31Object tag = read(block("T", "A", "B", c.stored, "", 0));
        EXPECT_EQ(tag.Year, QLatin1String(c.read)) << c.stored.toHex().constData();
        EXPECT_EQ(tag.ToBytes().mid(93, 4), c.written) << c.stored.toHex().constData();
    }
}

TEST(ID31RoundTrip, ReadWriteKeepsTheBlock)
{
    // Comes back byte for byte because its fields are already trimmed and zero-padded; a title
    // with outer spaces would not, as the trimming test shows.
    const QByteArray original = withTrack(block("Title", "Artist", "Album", "1999", "Note", 17), 0, 7);
    TID31Object tag = read(original);
    EXPECT_EQ(tag.ToBytes(), original);
}

TEST(ID31Write, TextsAreEightBitAndCut)
{
    TID31Object tag;
    tag.Clear();
    tag.Title = QStringLiteral("Caf\u00E9 \u20AC and \u4E2D");  // é and € fit Windows-1252, the ideograph not
    tag.Artist = QString(40, QLatin1Char('a'));
    tag.Comment = QString(30, QLatin1Char('c'));
    tag.Track = 12;
    tag.Genre = 8;
    tag.Year = QStringLiteral("2024");
    const QByteArray b = tag.ToBytes();
    ASSERT_EQ(b.size(), 128);
    EXPECT_TRUE(b.startsWith("TAG"));
    // Twelve characters and the first padding zero: é is stored as E9, € as 80, and the ideograph
    // as a question mark. That loss is final, so reading back gives the question mark too.
    EXPECT_EQ(b.mid(3, 13), QByteArray("Caf\xE9 \x80 and ?\0", 13));
    EXPECT_EQ(b.mid(33, 30), QByteArray(30, 'a'));
    // Only 28 of the 30 characters are kept, because track 12 needs bytes 125 and 126 for the zero
    // marker and the number.
    EXPECT_EQ(b.mid(97, 28), QByteArray(28, 'c'));
    EXPECT_EQ(b.at(125), 0);
    EXPECT_EQ(b.at(126), 12);
    EXPECT_EQ(b.at(127), 8);

    const TID31Object back = read(b);
    EXPECT_EQ(back.Title, QStringLiteral("Caf\u00E9 \u20AC and ?"));
}

TEST(ID31Stream, HasTagAndStreamReadWrite)
{
    const QByteArray tagBlock = withTrack(block("Song", "Band", "Record", "2003", "", 2), 0, 3);
    QByteArray file = QByteArray(1000, 'a') + tagBlock;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(TID31Object::HasTag(&buffer));
    // HasTag leaves the stream just behind the three letters "TAG", at 1003 of 1128. A caller
    // therefore has to seek back to the start of the block before reading it.
    EXPECT_EQ(buffer.pos(), file.size() - 125);
    buffer.seek(file.size() - 128);
    TID31Object tag;
    ASSERT_TRUE(tag.ReadFromStream(&buffer));
    EXPECT_EQ(tag.Album, QStringLiteral("Record"));

    tag.Title = QStringLiteral("Other");
    // Reading has moved the position to the end. Without this seek the block would be appended,
    // and the file would grow beyond 1128 bytes.
    buffer.seek(file.size() - 128);
    ASSERT_TRUE(tag.WriteToStream(&buffer));
    EXPECT_EQ(file.size(), 1128);
    EXPECT_EQ(file.mid(1003, 6), QByteArray("Other\0", 6));
    EXPECT_EQ(file.left(1000), QByteArray(1000, 'a'));

    QByteArray noTag = QByteArray(1000, 'a');
    QBuffer plain(&noTag);
    plain.open(QIODevice::ReadOnly);
    EXPECT_FALSE(TID31Object::HasTag(&plain));
    QByteArray tiny("TAG");
    // Three bytes cannot hold a 128-byte block, even though they spell the mark.
    QBuffer small(&tiny);
    small.open(QIODevice::ReadOnly);
    EXPECT_FALSE(TID31Object::HasTag(&small));
}

TEST(ID31Object, NewClearAndCopy)
{
    TID31Object fresh;
    EXPECT_FALSE(fresh.Loaded);
    EXPECT_EQ(fresh.Track, 0);
    // No genre: a block written for an untagged file must not say "Blues".
    EXPECT_EQ(fresh.Genre, 255);
    EXPECT_EQ(quint8(fresh.ToBytes().at(127)), 255);

    TID31Object tag = read(withTrack(block("Title", "Artist", "Album", "1999", "Note", 17), 0, 7));
    TID31Object copy;
    tag.CopyTo(copy);
    EXPECT_EQ(copy.ToBytes(), tag.ToBytes());
    EXPECT_TRUE(copy.Loaded);

    // A cleared object differs from a new one: its track is 255 rather than 0. The year becomes
    // four zero characters, not an empty string.
    tag.Clear();
    EXPECT_FALSE(tag.Loaded);
    EXPECT_EQ(tag.Track, 255);
    EXPECT_EQ(tag.Genre, 255);
    EXPECT_EQ(tag.Year, QString(4, QChar(0)));

    // A short or foreign block is not loaded.
    TID31Object bad;
    // The first block is one byte short; the second has the right length but does not start with
    // "TAG".
    EXPECT_FALSE(bad.FromBytes(QByteArray(127, 'x')));
    EXPECT_FALSE(bad.FromBytes(QByteArray(128, 'x')));
    EXPECT_FALSE(bad.Loaded);
    EXPECT_EQ(CutAtZero(QString::fromLatin1("ab\0cd", 5)), QStringLiteral("ab"));
}
