// Tags as other programs write them: flags that promise what is not there,
// genre references with refinements, 2.4 footers and the three-letter frames
// of ID3v2.2. Whatever the reader takes must survive the next write.

#include "FakeServices.h"
#include "TagBytes.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/ID32Object.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tagbytes;

namespace {

class RealWorldTagTest : public ::testing::Test {
protected:
    RecordingUi ui;
    TagModelServices::ScopedServices services{nullptr, &ui};
    TID32Object tag;

    void read(const QByteArray &bytes) { readTag(tag, bytes, QStringLiteral("song.mp3")); }
    QString text(const char *id) const
    {
        const TTextFrame *frame = tag.TextFrame(QString::fromLatin1(id));
        return frame->Present ? frame->Text : QStringLiteral("<absent>");
    }
};

// A 2.2 frame: three-letter id, 24-bit size, body.
QByteArray frame2(const char *id, const QByteArray &body)
{
    QByteArray out(id, 3);
    out.append(char(body.size() >> 16)).append(char(body.size() >> 8)).append(char(body.size()));
    return out + body;
}

} // namespace

TEST_F(RealWorldTagTest, ExtendedHeaderFlagWithoutExtendedHeader)
{
    // Some writers set the flag and put the frames right behind the header.
    const QByteArray frames4 = frame4("TIT2", latin1Text("Title")) + frame4("TPE1", latin1Text("Artist"));
    const QByteArray frames3 = frame3("TIT2", latin1Text("Title")) + frame3("TPE1", latin1Text("Artist"));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"2.4, frames at once", tagbytes::tag(4, frames4, 0, char(0x40))},
        {"2.3, frames at once", tagbytes::tag(3, frames3, 0, char(0x40))},
        // A real one is still passed over.
        {"2.4, with extended header", tagbytes::tag(4, syncSafe(6) + bytes({1, 0}) + frames4, 0, char(0x40))},
        {"2.3, with extended header", tagbytes::tag(3, bigEndian(6) + QByteArray(6, '\0') + frames3, 0, char(0x40))},
    };
    for (const auto &c : cases) {
        read(c.bytes);
        EXPECT_TRUE(tag.ErrorTexts.isEmpty()) << c.name;
        EXPECT_EQ(text("TIT2"), QStringLiteral("Title")) << c.name;
        EXPECT_EQ(text("TPE1"), QStringLiteral("Artist")) << c.name;
        // Written back, nothing is lost and the flag is gone.
        const QByteArray written = tag.ToBytes(true);
        EXPECT_EQ(findFrameBody(written, "TPE1"), latin1Text("Artist")) << c.name;
        EXPECT_EQ(written[5], '\0') << c.name;
    }
}

TEST_F(RealWorldTagTest, GenreTexts)
{
    const struct {
        int version;
        QByteArray stored;
        const char *genre;
    } cases[] = {
        // A 2.3 reference with its refinement names the genre once.
        {3, "(24)Soundtrack", "Soundtrack"},
        {3, "(17)Rock", "Rock"},
        {3, "(17)Hard Rock", "Rock, Hard Rock"},
        {3, "(17)(20)", "Rock, Alternative"},
        // 2.4 numbers are genres; values are separated by zero bytes.
        {4, "24", "Soundtrack"},
        {4, "0", "Blues"},
        {4, QByteArray("Rock\0Pop", 8), "Rock, Pop"},
        {4, QByteArray("17\0Pop\0", 7), "Rock, Pop"},
        {4, QByteArray("Rock\0Rock", 9), "Rock"},
        // Numbers beyond the genre table stay as they are.
        {4, "192", "192"},
        {4, "2004", "2004"},
        {3, "Trance", "Trance"},
    };
    for (const auto &c : cases) {
        const QByteArray body = QByteArray(1, '\0') + c.stored;
        read(tagbytes::tag(c.version, frame("TCON", body, c.version == 4)));
        EXPECT_EQ(tag.TCON()->GenreText, QString::fromLatin1(c.genre)) << c.stored.constData();
        // Unedited, the next write stores the genre as it was stored.
        EXPECT_EQ(findFrameBody(tag.ToBytes(c.version == 4), "TCON"), body) << c.stored.constData();
    }
}

TEST_F(RealWorldTagTest, FooterCountsInTheTagSize)
{
    const QByteArray frames = frame4("TIT2", latin1Text("Title"));
    QByteArray bytes = tagbytes::tag(4, frames, 0, char(0x10));
    QByteArray footer = bytes.left(10);
    footer.replace(0, 3, "3DI");
    bytes += footer;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("footer.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes + QByteArray(100, 'a'));
    file.close();

    read(bytes + QByteArray(100, 'a'));
    EXPECT_EQ(text("TIT2"), QStringLiteral("Title"));
    EXPECT_EQ(tag.GetTagSize(), bytes.size());
    EXPECT_EQ(TID32Object().ReadTagSizeOfFile(path), bytes.size());
}

TEST_F(RealWorldTagTest, Version22FramesAreReadAsTheir23Counterparts)
{
    QTemporaryDir dir;
    ASSERT_NE(Logger::startJournal(dir.path(), QStringLiteral("tags")), nullptr);
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, 'p');
    const QByteArray frames = frame2("TT2", latin1Text("Title")) + frame2("TP1", latin1Text("Artist"))
                              + frame2("TAL", latin1Text("Album")) + frame2("TRK", latin1Text("3/9"))
                              + frame2("TYE", latin1Text("1999")) + frame2("TCO", latin1Text("(17)"))
                              + frame2("COM", QByteArray(1, '\0') + "eng" + "Desc" + QByteArray(1, '\0') + "Note")
                              + frame2("ULT", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "La la")
                              + frame2("TXX", QByteArray(1, '\0') + "Key" + QByteArray(1, '\0') + "Value")
                              + frame2("PIC", QByteArray(1, '\0') + "JPG" + char(3) + "Front" + QByteArray(1, '\0')
                                                  + picture)
                              // UTF-16 with its byte order mark.
                              + frame2("TP2", bytes({1, 0xFF, 0xFE, 'B', 0, 0xE9, 0, 'n', 0, 'd', 0}))
                              // No 2.3 counterpart: dropped, and the journal says so.
                              + frame2("XYZ", "whatever")
                              + frame2("TCM", latin1Text("Composer"));
    read(tagbytes::tag(2, frames, 32));
    EXPECT_TRUE(tag.ErrorTexts.isEmpty()) << tag.ErrorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tag.HasTag);
    EXPECT_EQ(text("TIT2"), QStringLiteral("Title"));
    EXPECT_EQ(text("TPE1"), QStringLiteral("Artist"));
    EXPECT_EQ(text("TALB"), QStringLiteral("Album"));
    EXPECT_EQ(text("TPE2"), QString::fromUtf8("B\xC3\xA9nd"));
    EXPECT_EQ(text("TCOM"), QStringLiteral("Composer"));
    EXPECT_EQ(tag.TRCK()->Number, 3);
    EXPECT_EQ(tag.TRCK()->Total, 9);
    EXPECT_EQ(tag.TDRC()->Year, QStringLiteral("1999"));
    EXPECT_EQ(tag.TCON()->GenreText, QStringLiteral("Rock"));
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->Language, QStringLiteral("eng"));
    EXPECT_EQ(tag.Comments[0]->Description, QStringLiteral("Desc"));
    EXPECT_EQ(tag.Comments[0]->Text, QStringLiteral("Note"));
    ASSERT_EQ(tag.Lyrics.size(), 1u);
    EXPECT_EQ(tag.Lyrics[0]->Lyrics, QStringLiteral("La la"));
    ASSERT_EQ(tag.UserTexts.size(), 1u);
    EXPECT_EQ(tag.UserTexts[0]->Value, QStringLiteral("Value"));
    ASSERT_EQ(tag.Pictures.size(), 1u);
    EXPECT_EQ(tag.Pictures[0]->MIMEType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(tag.Pictures[0]->PictureType, 3);
    EXPECT_EQ(tag.Pictures[0]->Description, QStringLiteral("Front"));
    EXPECT_EQ(tag.Pictures[0]->Picture, picture);
    EXPECT_EQ(tag.PictureCount, 1);

    // The next write keeps them all as 2.3 (or 2.4) frames.
    for (const bool v24 : {false, true}) {
        const QByteArray written = tag.ToBytes(v24);
        EXPECT_EQ(written[3], v24 ? 4 : 3);
        EXPECT_EQ(findFrameBody(written, "TIT2"), latin1Text("Title"));
        EXPECT_EQ(findFrameBody(written, "TRCK"), latin1Text("3/9"));
        EXPECT_EQ(findFrameBody(written, v24 ? "TDRC" : "TYER"), latin1Text("1999"));
        EXPECT_TRUE(findFrameBody(written, "APIC").startsWith(QByteArray("\0image/jpeg\0\x03", 13)));
        EXPECT_TRUE(findFrameBody(written, "APIC").endsWith(picture));
        EXPECT_FALSE(frameIds(written).contains("XYZ"));
    }
    Logger::stopJournal();
    QFile journal(TJournal::journalFileName(dir.path(), QStringLiteral("tags"), QDate::currentDate()));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(journal.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("XYZ"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("song.mp3"))) << log.toStdString();
}

TEST_F(RealWorldTagTest, Version22WithUnsynchronisationOrCompression)
{
    // Unsynchronised as a whole: FF 00 E0 is FF E0, the frame size counts FF E0.
    QByteArray synced = frame2("TT2", QByteArray("\0\xFF\xE0", 3));
    synced.insert(8, '\0');
    read(tagbytes::tag(2, synced, 0, char(0x80)));
    EXPECT_EQ(text("TIT2"), QString::fromLatin1("\xFF\xE0"));
    // Compressed 2.2 tags have no defined scheme: reported, nothing taken.
    read(tagbytes::tag(2, frame2("TT2", latin1Text("x")), 0, char(0x40)));
    ASSERT_EQ(tag.ErrorTexts.size(), 1);
    EXPECT_TRUE(tag.ErrorTexts[0].startsWith(QStringLiteral("Unsupported ID3v2 version")));
    EXPECT_FALSE(tag.TextFrame(QStringLiteral("TIT2"))->Present);
}

TEST_F(RealWorldTagTest, UneditedFramesKeepWhatTheyHeld)
{
    // Lyrics with bare line feeds and no description, a popularimeter whose
    // rating the reader shows as a user text of its own.
    const QByteArray lyrics = QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "one\ntwo";
    const QByteArray popm = QByteArray("me@example.com") + QByteArray(1, '\0') + char(196) + QByteArray(4, '\0');
    read(tagbytes::tag(3, frame3("USLT", lyrics) + frame3("POPM", popm)));
    ASSERT_EQ(tag.Lyrics.size(), 1u);
    EXPECT_EQ(tag.Lyrics[0]->Lyrics, QStringLiteral("one\r\ntwo"));
    ASSERT_NE(tag.FindUserText(QStringLiteral("#Zelvar2 Rating")), nullptr);
    QByteArray written = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(written, "USLT"), lyrics);
    EXPECT_FALSE(frameIds(written).contains("TXXX")); // the derived rating is not a field of the file

    // Once edited, they are written as the system writes them.
    tag.Lyrics[0]->Lyrics = QStringLiteral("three");
    tag.FindUserText(QStringLiteral("#Zelvar2 Rating"))->Value = QStringLiteral("2");
    written = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(written, "USLT"),
              QByteArray(1, '\0') + "eng" + "Generated by Zelvar2" + QByteArray(1, '\0') + "three");
    EXPECT_EQ(findFrameBody(written, "TXXX"), QByteArray(1, '\0') + "#Zelvar2 Rating" + QByteArray(1, '\0') + "2");
}

TEST_F(RealWorldTagTest, RecordingTimesBetween23And24)
{
    // 2.3 spreads a recording time over year, day-month and hour-minute frames.
    read(tagbytes::tag(3, frame3("TYER", latin1Text("2003")) + frame3("TDAT", latin1Text("0105"))
                              + frame3("TIME", latin1Text("1230"))));
    EXPECT_EQ(tag.TDRC()->Year, QStringLiteral("2003"));
    EXPECT_EQ(tag.TDRC()->Month, QStringLiteral("05"));
    EXPECT_EQ(tag.TDRC()->Day, QStringLiteral("01"));
    EXPECT_TRUE(tag.RawFrames.empty());
    EXPECT_EQ(findFrameBody(tag.ToBytes(true), "TDRC"), latin1Text("2003-05-01T12:30"));
    QByteArray written = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(written, "TYER"), latin1Text("2003"));
    EXPECT_EQ(findFrameBody(written, "TDAT"), latin1Text("0105"));
    EXPECT_EQ(findFrameBody(written, "TIME"), latin1Text("1230"));

    // A 2.4 time written as 2.3 goes the same way; other 2.4 dates keep their precision.
    read(tagbytes::tag(4, frame4("TDRC", latin1Text("1999-12-31T23:59")) + frame4("TDOR", latin1Text("1970-03"))));
    written = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(written, "TYER"), latin1Text("1999"));
    EXPECT_EQ(findFrameBody(written, "TDAT"), latin1Text("3112"));
    EXPECT_EQ(findFrameBody(written, "TIME"), latin1Text("2359"));
    EXPECT_EQ(findFrameBody(written, "TDOR"), latin1Text("1970-03"));

    // A new year replaces the whole time.
    tag.TDRC()->Year = QStringLiteral("2001");
    tag.TDRC()->Precision = 1;
    written = tag.ToBytes(false);
    EXPECT_FALSE(frameIds(written).contains("TDAT"));
    EXPECT_FALSE(frameIds(written).contains("TIME"));
}
