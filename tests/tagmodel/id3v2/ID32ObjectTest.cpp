#include "FakeServices.h"
#include "TagBytes.h"

#include "tagmodel/ID32Object.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tagbytes;

namespace {

// GoogleTest constructs a new fixture for each test, so tag and ui start fresh there; within a
// test they keep their state from one step to the next.
class ID32TagTest : public ::testing::Test {
protected:
    RecordingUi ui;
    // Takes the address of ui, so it is declared after it: ui is then constructed first and
    // destroyed last.
    TagModelServices::ScopedServices services{nullptr, &ui};
    TID32Object tag;

    void read(const QByteArray &bytes, bool light = false)
    {
        // The name passed here is the one HeaderFailures looks for in the error texts.
        readTag(tag, bytes, QStringLiteral("song.mp3"), light);
    }
    QString title() const { return tag.TextFrame(QStringLiteral("TIT2"))->Text; }
    QString rating() const
    {
        const TTXXXWXXXFrame *f = tag.FindUserText(QStringLiteral("#Zelvar2 Rating"));
        // The marker keeps a missing rating apart from one that is present but empty.
        return f ? f->Value : QStringLiteral("<none>");
    }
};

// Decodes the four size bytes at offset 6, seven bits each: 00 00 01 10 gives 1 * 128 + 16 = 144.
// The array must hold at least the ten header bytes. Reading through uchar keeps a byte of 0x80 or
// more from being sign-extended before the shift.
quint32 headerSize(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + 6);
    return quint32(b[0]) << 21 | quint32(b[1]) << 14 | quint32(b[2]) << 7 | b[3];
}

} // namespace

TEST_F(ID32TagTest, FrameSizeModeOf24Tags)
{
    // The encoding byte and 299 letters make a body of 300 bytes, long enough for the two size
    // forms to differ. Sync-safe, 300 is 00 00 02 2C; big-endian it is 00 00 01 2C. Taken the
    // wrong way, the big-endian bytes mean 172, which would cut the title and leave the reader in
    // the middle of its letters instead of at TPE1.
    const QByteArray longTitle = QByteArray(1, '\0') + QByteArray(299, 'a');
    const QByteArray after = latin1Text("Artist");

    // Sync-safe frame sizes, as the standard has them.
    read(tagbytes::tag(4, frame4("TIT2", longTitle) + frame4("TPE1", after)));
    EXPECT_TRUE(tag.ErrorTexts.isEmpty());
    EXPECT_TRUE(tag.SyncSafeFrameSizes);
    EXPECT_EQ(title(), QString(299, QLatin1Char('a')));
    EXPECT_EQ(tag.TextFrame(QStringLiteral("TPE1"))->Text, QStringLiteral("Artist"));

    // Big-endian frame sizes, announced by a first private frame "ZelvarID".
    read(tagbytes::tag(4, frame3("PRIV", QByteArray("ZelvarID\0xy", 11)) + frame3("TIT2", longTitle) + frame3("TPE1", after)));
    EXPECT_FALSE(tag.SyncSafeFrameSizes);
    EXPECT_EQ(title(), QString(299, QLatin1Char('a')));
    EXPECT_EQ(tag.TextFrame(QStringLiteral("TPE1"))->Text, QStringLiteral("Artist"));
    ASSERT_EQ(tag.PrivateFrames.size(), 1u);
    EXPECT_EQ(tag.PrivateFrames[0]->Owner, QStringLiteral("ZelvarID"));

    // Big-endian sizes without the marker: the frame after the long one is not lost.
    read(tagbytes::tag(4, frame3("TIT2", longTitle) + frame3("TPE1", after), 64));
    EXPECT_FALSE(tag.SyncSafeFrameSizes);
    EXPECT_EQ(title(), QString(299, QLatin1Char('a')));
    ASSERT_NE(tag.TextFrame(QStringLiteral("TPE1")), nullptr);
    EXPECT_EQ(tag.TextFrame(QStringLiteral("TPE1"))->Text, QStringLiteral("Artist"));

    // Short frames read the same either way, so the standard form stays.
    read(tagbytes::tag(4, frame4("TIT2", latin1Text("Short")) + frame4("TPE1", after), 64));
    EXPECT_TRUE(tag.SyncSafeFrameSizes);
}

TEST_F(ID32TagTest, YearOf23BecomesRecordingTime)
{
    read(tagbytes::tag(3, frame3("TYER", latin1Text("1999")) + frame3("TIT2", latin1Text("T"))));
    ASSERT_TRUE(tag.TDRC()->Present);
    EXPECT_EQ(tag.TDRC()->Year, QStringLiteral("1999"));

    // The argument of ToBytes picks the version, true for 2.4 and false for 2.3. The one recording
    // time held in the model goes out under the id that belongs to that version.
    const QByteArray v23 = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(v23, "TYER"), latin1Text("1999"));
    EXPECT_FALSE(frameIds(v23).contains("TDRC"));
    const QByteArray v24 = tag.ToBytes(true);
    EXPECT_EQ(findFrameBody(v24, "TDRC"), latin1Text("1999"));
    EXPECT_FALSE(frameIds(v24).contains("TYER"));
}

TEST_F(ID32TagTest, RatingIsDerivedOnRead)
{
    // A POPM body is an e-mail text ended by a zero, one rating byte and a play counter. The "popm
    // 128" case below leaves the counter out and still has to yield a rating.
    const QByteArray popm255 = frame3("POPM", QByteArray("x\0\xFF", 3) + bigEndian(0));
    const QByteArray popm0 = frame3("POPM", QByteArray("x\0\0", 3) + bigEndian(0));
    auto mmComment = [](const char *word) {
        // Encoding byte, language XXX, description and its zero make 26 bytes; the word follows as
        // the comment's text.
        return frame3("COMM", QByteArray("\0XXXMusicMatch_Preference\0", 26) + QByteArray(word));
    };
    // The digit is appended separately because "\03" inside the literal would be read as a single
    // octal escape, not as a zero followed by '3'.
    const QByteArray ratingText = frame3("TXXX", QByteArray("\0#Zelvar2 Rating\0", 17) + "3");
    // Besides the mapping, the rows fix the precedence: a stored rating text beats POPM, and POPM
    // beats the MusicMatch comment, even when POPM says 0. Words match regardless of case, and an
    // unknown word yields no rating at all.
    const struct {
        const char *name;
        QByteArray frames;
        const char *expected;
    } cases[] = {
        {"popm 255", popm255, "5"},
        {"popm 0", popm0, "0"},
        {"popm 128", frame3("POPM", QByteArray("x\0\x80", 3)), "3"},
        {"fair", mmComment("fair"), "2"},
        {"POOR", mmComment("POOR"), "2"},
        {"Excellent", mmComment("Excellent"), "5"},
        {"very good", mmComment("very good"), "4"},
        {"unknown word", mmComment("meh"), "<none>"},
        {"existing text wins", ratingText + popm255, "3"},
        {"popm before comment", popm0 + mmComment("excellent"), "0"},
    };
    // The same tag object is read again for each row. "unknown word" follows a row that gave 4, so
    // it would fail if a derived rating outlived the next read.
    for (const auto &c : cases) {
        read(tagbytes::tag(3, c.frames));
        EXPECT_EQ(rating(), QString::fromLatin1(c.expected)) << c.name;
    }
    read(tagbytes::tag(3, ratingText + popm255));
    // Starts at -1 so that a count that was never filled in cannot pass for a result. One TXXX is
    // expected: the POPM frame must not add a second rating beside the stored text.
    int count = -1;
    findFrameBody(tag.ToBytes(false), "TXXX", &count);
    EXPECT_EQ(count, 1);
}

TEST_F(ID32TagTest, WrittenHeaderSizeAndFrameOrder)
{
    read(tagbytes::tag(3,
                       frame3("APIC", QByteArray("\0image/png\0\x03\0", 13) + "PNGDATA")
                           + frame3("TIT2", latin1Text("Title")) + frame3("TDTG", latin1Text("2004-06-07T08:09:10"))
                           + frame3("COMM", QByteArray("\0engd\0c", 7)) + frame3("TALB", latin1Text("Album")),
                       100));
    // A picture without bytes and a list frame that is not present are not written.
    auto emptyPicture = std::make_unique<TAPICFrame>();
    emptyPicture->Present = true;
    // Pictures holds unique pointers, so the tag takes over the frame and emptyPicture is null
    // afterwards.
    tag.Pictures.push_back(std::move(emptyPicture));
    auto absentComment = std::make_unique<TCOMMFrame>(QStringLiteral("COMM"));
    absentComment->Text = QStringLiteral("hidden");
    tag.Comments.push_back(std::move(absentComment));

    for (bool v24 : {false, true}) {
        const QByteArray bytes = tag.ToBytes(v24);
        // The size in the header leaves out the ten header bytes themselves, and CalculateTagSize
        // follows the same convention. It has to agree with what ToBytes really produces,
        // including the two skipped frames.
        EXPECT_EQ(qsizetype(headerSize(bytes)), bytes.size() - 10);
        EXPECT_EQ(tag.CalculateTagSize(v24), bytes.size() - 10);
        // The picture came first in the input and is expected last: the order is the writer's own,
        // not that of the file read.
        EXPECT_EQ(frameIds(bytes), (QList<QByteArray>{"COMM", "TALB", "TIT2", "TDTG", "APIC"}));
        EXPECT_EQ(uchar(bytes[3]), v24 ? 4 : 3);
    }
}

TEST_F(ID32TagTest, EmptyTagWritesNothing)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Having nothing to write counts as success: the call returns true and leaves the stream
    // untouched, without even an empty header.
    EXPECT_TRUE(tag.WriteToStream(&buffer, true, QStringLiteral("x.mp3")));
    EXPECT_TRUE(out.isEmpty());

    // Frames that are all absent or empty write nothing either.
    tag.TextFrame(QStringLiteral("TIT2"))->Present = true;
    EXPECT_TRUE(tag.WriteToStream(&buffer, false, QStringLiteral("x.mp3")));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ID32TagTest, UnicodeTitleAndUnknownFrameSurviveARoundTrip)
{
    const QString text = QString::fromUtf8("Ωμέγα 東京");
    // Encoding 1 is UTF-16 with a byte order mark, and FF FE announces little-endian. utf16()
    // returns the units in the machine's own order, so the body agrees with its mark on a
    // little-endian machine.
    QByteArray titleBody = bytes({1, 0xFF, 0xFE});
    titleBody += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QByteArray unknownBody = bytes({0, 1, 2, 0xFF, 0xFE, 'z'});
    const QByteArray original = tagbytes::tag(3, frame3("TIT2", titleBody) + frame3("XYZW", unknownBody));

    read(original);
    EXPECT_EQ(title(), text);
    const QByteArray first = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(first, "TIT2"), titleBody);
    EXPECT_EQ(findFrameBody(first, "XYZW"), unknownBody);

    read(first);
    EXPECT_EQ(title(), text);
    const QByteArray second = tag.ToBytes(false);
    // The first write may differ from the original, but writing what was read back from it must
    // change nothing more.
    EXPECT_EQ(second, first);
}

TEST_F(ID32TagTest, UndecodedFramesAreKeptRaw)
{
    // Unknown id, a compressed frame, and a grouped one, between known frames.
    const QByteArray compressed = frame("TALB", bytes({0, 0, 0, 9, 0x78, 0x9C, 1, 2}), false, 0, char(0x80));
    // 0x20 in the second flag byte means grouped, which puts a group byte, here 5, before the
    // encoding byte. The 0x40 in the first flag byte has to survive the write as well.
    const QByteArray grouped = frame("TPE1", bytes({5, 0, 'A'}), false, char(0x40), char(0x20));
    const QByteArray unknown = frame3("TORY", latin1Text("1970"));
    read(tagbytes::tag(3, frame3("TIT2", latin1Text("T")) + compressed + unknown + grouped + frame3("TCOM", latin1Text("C"))));
    EXPECT_EQ(title(), QStringLiteral("T"));
    EXPECT_EQ(tag.TextFrame(QStringLiteral("TCOM"))->Text, QStringLiteral("C"));
    // TALB is a text frame the model knows, but its compressed body is not decoded, so the field
    // stays absent and the bytes go to RawFrames.
    EXPECT_FALSE(tag.TextFrame(QStringLiteral("TALB"))->Present);
    EXPECT_FALSE(tag.TextFrame(QStringLiteral("TORY"))->Present);
    ASSERT_EQ(tag.RawFrames.size(), 3u);

    const QByteArray same = tag.ToBytes(false);
    EXPECT_TRUE(same.contains(compressed));
    EXPECT_TRUE(same.contains(grouped));
    EXPECT_TRUE(same.contains(unknown));

    // The flags of the compressed and grouped ones belong to 2.3: asked for 2.4,
    // the tag keeps its version rather than lose them.
    EXPECT_EQ(tag.ToBytes(true), same);
    EXPECT_EQ(same[3], 3);

    // Without them, the plain one goes along into 2.4.
    read(tagbytes::tag(3, frame3("TIT2", latin1Text("T")) + unknown + frame3("TCOM", latin1Text("C"))));
    const QByteArray other = tag.ToBytes(true);
    EXPECT_EQ(other[3], 4);
    // Kept raw frames are written after the decoded ones, although TORY stood between the two in
    // the file.
    EXPECT_EQ(frameIds(other), (QList<QByteArray>{"TCOM", "TIT2", "TORY"}));
    EXPECT_EQ(findFrameBody(other, "TORY"), latin1Text("1970"));

    // A frame the caller sets replaces the kept copy.
    tag.TextFrame(QStringLiteral("TORY"))->Text = QStringLiteral("1971");
    tag.TextFrame(QStringLiteral("TORY"))->Present = true;
    int count = -1;
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TORY", &count), latin1Text("1971"));
    EXPECT_EQ(count, 1);
}

TEST_F(ID32TagTest, HeaderFailures)
{
    // In each row the tag is refused at its header: one error that names the file, no tag and no
    // title. Size bytes carry seven bits, so one with the top bit set makes the size invalid;
    // computed regardless, 00 00 80 00 would give 16384. A header cut off after five bytes ends in
    // the same message as a size of zero.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *textStart;
        bool hasTag;
    } cases[] = {
        {"compressed 2.2", tagbytes::tag(2, frame3("TT2", latin1Text("x")), 0, char(0x40)), "Unsupported ID3v2 version",
         false},
        {"version 5", tagbytes::tag(5, frame4("TIT2", latin1Text("x"))), "Unsupported ID3v2 version", false},
        {"size 0", QByteArray("ID3\x03\0\0\0\0\0\0", 10), "Header size is below or equal zero", false},
        {"size byte 0x80", QByteArray("ID3\x03\0\0\0\0\x80\0", 10) + QByteArray(200, 'A'), "Header size is below", false},
        {"size byte 0xFF", QByteArray("ID3\x04\0\0\xFF\xFF\xFF\xFF", 10), "Header size is below", false},
        {"short header", QByteArray("ID3\x03\0", 5), "Header size is below", false},
    };
    for (const auto &c : cases) {
        read(c.bytes);
        // Stops the test on a wrong count, because the next lines index the first error.
        ASSERT_EQ(tag.ErrorTexts.size(), 1) << c.name;
        EXPECT_TRUE(tag.ErrorTexts[0].startsWith(QString::fromLatin1(c.textStart))) << c.name;
        EXPECT_TRUE(tag.ErrorTexts[0].contains(QStringLiteral("song.mp3"))) << c.name;
        EXPECT_EQ(tag.HasTag, c.hasTag) << c.name;
        EXPECT_FALSE(tag.TextFrame(QStringLiteral("TIT2"))->Present) << c.name;
    }
    // The light read reports an unsupported version too.
    read(tagbytes::tag(5, frame4("TIT2", latin1Text("x"))), true);
    EXPECT_EQ(tag.ErrorTexts.size(), 1);
}

TEST_F(ID32TagTest, PaddingUnsynchronisationAndExtendedHeaders)
{
    read(tagbytes::tag(3, QByteArray(), 64));
    EXPECT_TRUE(tag.HasTag);
    EXPECT_TRUE(tag.ErrorTexts.isEmpty());
    // A tag of nothing but padding is a valid tag, yet it holds no frame worth writing, so the
    // output is empty.
    EXPECT_TRUE(tag.ToBytes(false).isEmpty());

    // "ÿà" needs unsynchronising (FF E0); the frame ends exactly at the tag's end.
    const QByteArray plain = frame3("TIT2", QByteArray("\0\xFF\xE0", 3));
    QByteArray synced = plain;
    // Offset 12 lies behind the ten header bytes, the encoding byte and the FF, so the zero goes
    // between FF and E0. The frame's size still says 3 while four bytes are stored: the reader has
    // to undo the unsynchronisation before it applies the size.
    synced.insert(12, '\0');
    read(tagbytes::tag(3, synced, 0, char(0x80)));
    EXPECT_EQ(title(), QString::fromLatin1("\xFF\xE0"));

    // Extended headers of both versions are passed over.
    const QByteArray ext3 = bigEndian(6) + QByteArray(6, '\0');
    read(tagbytes::tag(3, ext3 + frame3("TIT2", latin1Text("three")), 0, char(0x40)));
    EXPECT_EQ(title(), QStringLiteral("three"));
    // In 2.4 the size is sync-safe and counts itself: 6 is the four size bytes plus the two that
    // follow. Treating both versions alike would put the reader four bytes off.
    const QByteArray ext4 = syncSafe(6) + bytes({1, 0});
    read(tagbytes::tag(4, ext4 + frame4("TIT2", latin1Text("four")), 0, char(0x40)));
    EXPECT_EQ(title(), QStringLiteral("four"));

    // A 2.4 frame unsynchronised on its own, with a data length indicator.
    read(tagbytes::tag(4, frame("TIT2", syncSafe(3) + QByteArray("\0\xFF\0\xE0", 4), true, 0, 0x03)));
    EXPECT_EQ(title(), QString::fromLatin1("\xFF\xE0"));
}

TEST_F(ID32TagTest, GarbageBetweenFramesIsResynchronised)
{
    // Seven stray bytes are fewer than a frame header. Skipping them as one header of ten bytes
    // would land inside TPE1 and lose it.
    read(tagbytes::tag(3, frame3("TIT2", latin1Text("A")) + QByteArray("\x01\x02junk\x7f", 7) + frame3("TPE1", latin1Text("B"))));
    EXPECT_EQ(title(), QStringLiteral("A"));
    EXPECT_EQ(tag.TextFrame(QStringLiteral("TPE1"))->Text, QStringLiteral("B"));
}

TEST_F(ID32TagTest, FramePastTheEndEndsTheLoop)
{
    // The picture claims more bytes than the tag holds.
    QByteArray frames = frame3("TIT2", latin1Text("kept"));
    // The header announces 5000 bytes and 16 follow. The header is put together by hand because a
    // helper would fill in the true size.
    frames += QByteArray("APIC", 4) + bigEndian(5000) + QByteArray(2, '\0') + QByteArray("\0image/jpeg\0\x03\0abc", 16);
    read(tagbytes::tag(3, frames));
    EXPECT_EQ(title(), QStringLiteral("kept"));
    ASSERT_EQ(tag.Pictures.size(), 1u);
    // The cut-off picture stays in the list, so that HasDamagedPicture can report it. The frames
    // before it and HasTag are unaffected.
    EXPECT_TRUE(tag.HasDamagedPicture());
    EXPECT_EQ(ui.infos.size(), 1);
    EXPECT_TRUE(ui.infos[0].startsWith(QStringLiteral("ID32Object: General Decoding Error")));
    EXPECT_TRUE(tag.HasTag);

    // The light read reports it as a tag error and shows nothing.
    ui.infos.clear();
    read(tagbytes::tag(3, frames), true);
    EXPECT_EQ(tag.ErrorTexts.size(), 1);
    EXPECT_TRUE(ui.infos.isEmpty());
    EXPECT_EQ(title(), QStringLiteral("kept"));
}

TEST_F(ID32TagTest, LightReadSkipsPictures)
{
    read(tagbytes::tag(3, frame3("APIC", QByteArray("\0image/png\0\x03\0", 13) + "PNG") + frame3("TIT2", latin1Text("t"))
                              + frame3("WOAF", QByteArray("http://x"))),
         true);
    EXPECT_EQ(title(), QStringLiteral("t"));
    // The light read still counts the picture, although it stores none and also leaves the web
    // frame undecoded.
    EXPECT_EQ(tag.PictureCount, 1);
    EXPECT_TRUE(tag.Pictures.empty());
    EXPECT_FALSE(tag.WebFrame(QStringLiteral("WOAF"))->Present);
}

TEST_F(ID32TagTest, FindAndDelete)
{
    // The two comments share a description and differ in language alone, so the deletion below
    // shows that both must match.
    read(tagbytes::tag(3, frame3("TXXX", QByteArray("\0#Zelvar2 AlbumID\0{G}", 21))
                              + frame3("COMM", QByteArray("\0engMusicMatch_Mood\0calm", 24))
                              + frame3("COMM", QByteArray("\0XXXMusicMatch_Mood\0wild", 24))));
    EXPECT_EQ(tag.IndexOfUserText(QStringLiteral("#Zelvar2 AlbumID")), 0);
    EXPECT_EQ(tag.FindUserText(QStringLiteral("#Zelvar2 AlbumID"))->Value, QStringLiteral("{G}"));
    // Descriptions of user texts are compared case-sensitively, while IsKnownFrameID below accepts
    // an id in lower case.
    EXPECT_EQ(tag.IndexOfUserText(QStringLiteral("#zelvar2 albumid")), -1);
    EXPECT_TRUE(tag.Comments[0]->IsMusicMatch);
    tag.DeleteCommentByDescriptionAndLanguage(QStringLiteral("MusicMatch_Mood"), QStringLiteral("XXX"));
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->Text, QStringLiteral("calm"));
    tag.DeleteUserText(QStringLiteral("#Zelvar2 AlbumID"));
    EXPECT_EQ(tag.FindUserText(QStringLiteral("#Zelvar2 AlbumID")), nullptr);
    EXPECT_TRUE(tag.IsKnownFrameID(QStringLiteral("tit2")));
    // TYER has no entry of its own; a year read from it ends up in TDRC.
    EXPECT_FALSE(tag.IsKnownFrameID(QStringLiteral("TYER")));
    // Pins the size of the id list, so adding or removing a frame id has to change this number
    // too.
    EXPECT_EQ(TID32Object::FrameIDs().size(), 85);
}

TEST_F(ID32TagTest, LocatingATagInAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tagbytes::tag(3, frame3("TIT2", latin1Text("x")), 20) + QByteArray(100, '\x55'));
    // Closing flushes the data to disk; the next call opens the file by its path and would
    // otherwise see too little.
    file.close();
    // Header 10, frame 12 (its own header, the encoding byte and one letter) and padding 20 give
    // 42. The 100 bytes behind the tag count in FileSize, 142, but not here.
    EXPECT_EQ(tag.ReadTagSizeOfFile(path), 10 + 12 + 20);
    EXPECT_EQ(tag.FileSize, 142);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tag.HasID3Header(&file));
    tag.ReadHeaderOnly(&file);
    // GetTagSize includes the ten header bytes, unlike CalculateTagSize.
    EXPECT_EQ(tag.GetTagSize(), 42);
    file.close();

    const QString noTag = dir.filePath(QStringLiteral("b.mp3"));
    QFile other(noTag);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(50, '\x55'));
    other.close();
    // A file without a tag is answered with -1, which cannot be confused with a size.
    EXPECT_EQ(tag.ReadTagSizeOfFile(noTag), -1);
}

TEST_F(ID32TagTest, FailedWriteIsReported)
{
    // The tag needs a frame with content, since an empty one writes nothing and succeeds even on a
    // stream that refuses writes.
    tag.TextFrame(QStringLiteral("TIT2"))->Text = QStringLiteral("x");
    tag.TextFrame(QStringLiteral("TIT2"))->Present = true;
    QByteArray target;
    QBuffer readOnly(&target);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(tag.WriteToStream(&readOnly, true, QStringLiteral("locked.mp3")));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.errors[0], QStringLiteral("ID32Object: Save error: locked.mp3"));
}

TEST_F(ID32TagTest, Raw24FramesKeepTheirFlags)
{
    // Grouped and encrypted 2.4 frames cannot change version: asked for 2.3,
    // the tag stays 2.4 and keeps them with their flags.
    const QByteArray grouped = frame("TIT1", bytes({7, 0, 'g'}), true, 0, 0x40);
    const QByteArray encrypted = frame("TIT3", bytes({1, 2, 3}), true, 0, 0x04);
    read(tagbytes::tag(4, frame4("TIT2", latin1Text("t")) + grouped + encrypted + frame4("ABCD", bytes({9}))));
    ASSERT_EQ(tag.RawFrames.size(), 3u);
    const QByteArray out = tag.ToBytes(true);
    EXPECT_TRUE(out.contains(grouped));
    EXPECT_TRUE(out.contains(encrypted));
    EXPECT_TRUE(out.contains(frame4("ABCD", bytes({9}))));
    // Mirrors the 2.3 case: when a raw frame is tied to its version, the requested version gives
    // way and both calls return the same bytes.
    EXPECT_EQ(tag.ToBytes(false), out);
    EXPECT_EQ(out[3], 4);

    // Without them the tag goes into 2.3, a plain unknown frame along with it.
    read(tagbytes::tag(4, frame4("TIT2", latin1Text("t")) + frame4("ABCD", bytes({9}))));
    const QByteArray as23 = tag.ToBytes(false);
    EXPECT_EQ(as23[3], 3);
    EXPECT_EQ(frameIds(as23), (QList<QByteArray>{"TIT2", "ABCD"}));
    EXPECT_EQ(findFrameBody(as23, "ABCD"), bytes({9}));

    // A plain text frame in UTF-8, which 2.3 lacks, goes as UTF-16.
    read(tagbytes::tag(4, frame4("TSO2", QByteArray("\3Bj\xC3\xB6rk", 7))));
    // The two UTF-8 bytes C3 B6 are one character, U+00F6, stored little-endian as F6 00 behind
    // the byte order mark.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TSO2"), bytes({1, 0xFF, 0xFE, 'B', 0, 'j', 0, 0xF6, 0, 'r', 0, 'k', 0}));

    // A tag unsynchronised as a whole: its frames are kept without it, in
    // either version; a compressed one keeps the flag that says so.
    const QByteArray compressed = frame("ABCE", bytes({0, 0, 0, 2, 0xFF, 0, 0xE0}), true, 0, 0x09);
    read(tagbytes::tag(4, frame4("ABCD", bytes({0xFF, 0, 0xE0, 9})) + compressed, 0, char(0x80)));
    ASSERT_EQ(tag.RawFrames.size(), 2u);
    EXPECT_EQ(tag.RawFrames[0].FormatFlags, 0);
    EXPECT_EQ(tag.RawFrames[0].Body, bytes({0xFF, 0xE0, 9}));
    // 0x09 with the unsynchronisation bit 0x02 added. The tag-wide flag covered this frame; as its
    // body is kept as stored, the frame now has to carry that fact itself.
    EXPECT_EQ(tag.RawFrames[1].FormatFlags, 0x0B);
    EXPECT_EQ(tag.RawFrames[1].Body, bytes({0, 0, 0, 2, 0xFF, 0, 0xE0}));
    const QByteArray written = tag.ToBytes(true);
    EXPECT_EQ(written[5], 0); // no tag-wide flag: each frame says how it is stored
    EXPECT_EQ(findFrameBody(written, "ABCD"), bytes({0xFF, 0xE0, 9}));
    EXPECT_TRUE(written.contains(frame("ABCE", bytes({0, 0, 0, 2, 0xFF, 0, 0xE0}), true, 0, 0x0B)));
}

// Frames the tag model does not decode, stored as 2.4 writers store them: with
// a data length indicator (0x0001) or unsynchronised (0x0002). A 2.3 write (the
// compatible mode's) carries each of them over, plainly.
TEST_F(ID32TagTest, Flagged24FramesGoInto23)
{
    // Prefixes the body with its length as four sync-safe bytes, which is where a 2.4 data length
    // indicator stands.
    const auto withLength = [](const QByteArray &body) { return syncSafe(quint32(body.size())) + body; };
    // Puts a zero behind each FF, whatever follows it. The body is taken by value because
    // replace() changes it in place.
    const auto unsynchronised = [](QByteArray body) {
        return body.replace(QByteArray("\xFF", 1), QByteArray("\xFF\0", 2));
    };
    const QByteArray tcmp = latin1Text("1");
    // UTF-16: its byte order mark and the y with diaeresis hold FF bytes to unsynchronise.
    const QByteArray tso2("\1\xFF\xFE"
                          "B\0j\0\xF6\0r\0k\0 \0\xFF\0",
                          17);
    // A chapter and its table of contents, each with a title of its own; the
    // chapter's is long enough that a 2.3 size differs from a 2.4 one.
    const QByteArray longTitle = latin1Text(QByteArray(200, 'c').constData());
    // Start and end time, then two byte offsets filled with FF. These also give the
    // unsynchronisation eight bytes to work on.
    const QByteArray times = bigEndian(0) + bigEndian(5000) + bigEndian(0xFFFFFFFF) + bigEndian(0xFFFFFFFF);
    const QByteArray chap = QByteArray("ch1\0", 4) + times + frame4("TIT2", longTitle);
    const QByteArray ctocTitle = QByteArray("\3Inhalt \xC3\xBC", 10);
    const QByteArray ctoc =
        QByteArray("toc\0", 4) + char(3) + char(1) + QByteArray("ch1\0", 4) + frame4("TIT2", ctocTitle);

    read(tagbytes::tag(4, frame4("TIT2", latin1Text("Title")) +
                              frame("TCMP", withLength(tcmp), true, 0, 0x01) +
                              frame("TSO2", unsynchronised(tso2), true, 0, 0x02) +
                              frame("CHAP", withLength(unsynchronised(chap)), true, 0, 0x03) +
                              frame("CTOC", withLength(ctoc), true, 0, 0x01)));
    ASSERT_EQ(tag.RawFrames.size(), 4u);
    EXPECT_TRUE(tag.ErrorTexts.isEmpty());

    const QByteArray as23 = tag.ToBytes(false);
    EXPECT_EQ(as23[3], 3);
    EXPECT_EQ(frameIds(as23), (QList<QByteArray>{"TIT2", "TCMP", "TSO2", "CHAP", "CTOC"}));
    EXPECT_EQ(findFrameBody(as23, "TCMP"), tcmp);
    EXPECT_EQ(findFrameBody(as23, "TSO2"), tso2);
    // The embedded frames in 2.3 form: sizes big-endian, texts in UTF-16.
    EXPECT_EQ(findFrameBody(as23, "CHAP"), QByteArray("ch1\0", 4) + times + frame3("TIT2", longTitle));
    const QByteArray ctocTitle23 =
        QByteArray("\1\xFF\xFE", 3) + QByteArray("I\0n\0h\0a\0l\0t\0 \0\xFC\0", 16);
    EXPECT_EQ(findFrameBody(as23, "CTOC"), QByteArray("toc\0", 4) + char(3) + char(1) +
                                               QByteArray("ch1\0", 4) + frame3("TIT2", ctocTitle23));
    // Every frame header of the 2.3 tag has clear flags.
    for (const auto &[id, body] : framesOf(as23))
        EXPECT_TRUE(as23.contains(id + bigEndian(quint32(body.size())) + QByteArray(2, '\0') + body))
            << id.constData();

    // Written back as 2.4 the frames are the same, stored plainly.
    const QByteArray as24 = tag.ToBytes(true);
    EXPECT_TRUE(as24.contains(frame4("TCMP", tcmp)));
    EXPECT_TRUE(as24.contains(frame4("TSO2", tso2)));
    EXPECT_TRUE(as24.contains(frame4("CHAP", chap)));
    EXPECT_TRUE(as24.contains(frame4("CTOC", ctoc)));
}

TEST_F(ID32TagTest, ARepeatedTextFrameShowsTheFirstAndKeepsTheOthersUntilItIsEdited)
{
    // As one common writer stores them: UTF-8, each value ended by a zero.
    const QByteArray original =
        tagbytes::tag(4, frame4("TPE1", QByteArray("\x03piman\0", 7)) + frame4("TIT2", latin1Text("Title")) +
                             frame4("TPE1", QByteArray("\x03jzig\0", 6)));
    // Written back in ISO-8859-1, where the text fits.
    const QByteArray piman = QByteArray("\0piman\0", 7);
    const QByteArray jzig = QByteArray("\0jzig\0", 6);
    // Looks the frame up at each call, so it shows the state after the latest read.
    const auto artist = [this] { return tag.TextFrame("TPE1")->Text; };

    for (const bool light : {false, true}) {
        read(original, light);
        // The zero that ends the stored value is part of the text as read; chopped(1) drops it
        // before the comparison.
        EXPECT_EQ(artist().chopped(1), QStringLiteral("piman")) << light;
    }

    // The rows separate edits that touch the artist from those that do not. As long as its text
    // equals what was read, both frames go back; a new text replaces both with one, and clearing
    // Present removes both.
    struct TCase {
        const char *name;
        std::function<void()> edit;
        QList<QByteArray> written; // TPE1 bodies in a 2.4 write
    } cases[] = {
        {"no edit", [] {}, {piman, jzig}},
        {"the title edited", [this] { tag.TextFrame("TIT2")->Text = QStringLiteral("New"); }, {piman, jzig}},
        {"the same artist set again",
         [this] { tag.TextFrame("TPE1")->Text = QString::fromLatin1("piman\0", 6); },
         {piman, jzig}},
        {"the artist edited",
         [this] { tag.TextFrame("TPE1")->Text = QStringLiteral("Other"); },
         {latin1Text("Other")}},
        {"the artist removed", [this] { tag.TextFrame("TPE1")->Present = false; }, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        read(original);
        c.edit();
        const QByteArray v24 = tag.ToBytes(true);
        EXPECT_EQ(frameBodies(v24, "TPE1"), c.written);
        // In the other version the same frames go back, bodies in its own form.
        EXPECT_EQ(frameBodies(tag.ToBytes(false), "TPE1").size(), c.written.size());
        // And what was written reads back as it was written.
        read(v24);
        EXPECT_EQ(tag.ToBytes(true), v24);
    }
}

TEST_F(ID32TagTest, AZeroRecordingYearGoesBackAsItWasRead)
{
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        const char *id = version == 4 ? "TDRC" : "TYER";
        read(tagbytes::tag(version, frame(id, latin1Text("0000"), version == 4) +
                                        frame("TIT2", latin1Text("T"), version == 4)));
        // Edits another frame, so the year has to survive a write of a changed tag. "0000" is a
        // stored value here and must not be taken for a missing year.
        tag.TextFrame("TIT2")->Text = QStringLiteral("New");
        EXPECT_EQ(frameBodies(tag.ToBytes(version == 4), id), QList<QByteArray>{latin1Text("0000")});
    }
}
