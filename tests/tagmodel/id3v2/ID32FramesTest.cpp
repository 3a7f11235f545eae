/*
 * Checks how ID3v2 frames turn stored bytes into fields and fields back into bytes. A typical test
 * builds a tag, reads it through the fixture's helpers, looks at the fields and then compares the
 * frame body found in the output of ToBytes, which writes 2.3 for false and 2.4 for true. The rule
 * behind many cases is that a value nobody edited goes back as it was stored, while an edited one
 * is written in the form of the target version. The last test covers the date parser alone,
 * without a tag.
 */
#include "FakeServices.h"
#include "TagBytes.h"

#include "tagmodel/DateClass.h"
#include "tagmodel/ID32Object.h"

#include <QBuffer>
#include <QDate>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

using namespace tagbytes;

namespace {

// Changes the default locale for as long as the object lives. Guards can be nested, since each
// puts back the locale it found and locals are destroyed in reverse order.
class LocaleGuard {
public:
    // The member is initialised before the body runs, so it holds the default from before the
    // change.
    explicit LocaleGuard(const QLocale &locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// The bytes of a literal, zero bytes included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the zero the compiler adds to a literal: raw("\0Hi") has N = 4 and gives 3 bytes.
    return QByteArray(text, N - 1);
}

// Members are built in the order they are declared, so the services and the C locale are in place
// before the tag exists and outlast it. The C locale keeps decimal separators and date forms the
// same on every machine. The one tag object is reused by tests that read several tags in a loop.
class ID32FrameTest : public ::testing::Test {
protected:
    RecordingUi ui;
    TagModelServices::ScopedServices services{nullptr, &ui};
    LocaleGuard locale{QLocale::c()};
    TID32Object tag;

    void read(const QByteArray &bytes)
    {
        readTag(tag, bytes, QStringLiteral("test.mp3"));
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(tag.ErrorTexts.isEmpty()) << tag.ErrorTexts.join(QLatin1Char('\n')).toStdString();
    }
    void read3(const QByteArray &frames) { read(tagbytes::tag(3, frames)); }
    void read4(const QByteArray &frames) { read(tagbytes::tag(4, frames)); }
};

} // namespace

TEST_F(ID32FrameTest, TextFrameKeepsItsTerminatorAndWritesBackByteForByte)
{
    // The first byte, 0, marks Latin-1; five letters and a zero terminator make up the 7 bytes.
    const QByteArray body("\0Title\0", 7);
    read3(frame3("TIT2", body));
    // The terminator counts as the sixth character of the text, which is how it finds its way back
    // into the written body.
    EXPECT_EQ(tag.TextFrame("TIT2")->Text, QString::fromLatin1("Title\0", 6));
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TIT2"), body);
}

TEST_F(ID32FrameTest, TextEncodingsAreAllRead)
{
    // The Cyrillic letters and the dash do not fit Latin-1, so the text needs one of the Unicode
    // encodings.
    const QString expected = QString::fromUtf8("Zoë – Жар");
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"utf16 bom le", bytes({1, 0xFF, 0xFE}) + QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2)},
        {"utf16 be", [&] {
             // One byte of value 2, which marks big-endian UTF-16 without a byte order mark; the
             // loop then appends the high byte of each unit before the low one.
             QByteArray b(1, 2);
             for (QChar c : expected)
                 b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
             return b;
         }()},
        {"utf8", QByteArray(1, 3) + expected.toUtf8()},
    };
    for (const auto &c : cases) {
        // Encodings 2 and 3 were only added in ID3v2.4, so all the cases are read as 2.4 tags.
        read4(frame4("TIT2", c.body));
        EXPECT_EQ(tag.TextFrame("TIT2")->Text, expected) << c.name;
        EXPECT_TRUE(tag.TextFrame("TIT2")->Present) << c.name;
    }
}

TEST_F(ID32FrameTest, WriteEncodingFollowsTextAndVersion)
{
    TTextFrame *title = tag.TextFrame("TIT2");
    // Reading a frame sets Present, as the test above checks; a frame filled in by hand has to set
    // it itself.
    title->Present = true;
    title->Text = QStringLiteral("Café");
    // The accented letter still fits Latin-1, so it is one byte, E9, after the encoding byte 0.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TIT2"), QByteArray("\0Caf\xE9", 5));
    title->Text = QString::fromUtf8("Жар");
    // Cyrillic does not fit Latin-1, and 2.3 has no UTF-8, so the text becomes UTF-16 with a byte
    // order mark: U+0416 is stored as 16 04. The 2.4 write below uses UTF-8, marked by 3.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TIT2"), bytes({1, 0xFF, 0xFE, 0x16, 0x04, 0x30, 0x04, 0x40, 0x04}));
    EXPECT_EQ(findFrameBody(tag.ToBytes(true), "TIT2"), QByteArray(1, 3) + QString::fromUtf8("Жар").toUtf8());
}

TEST_F(ID32FrameTest, BpmReadAndWritten)
{
    // Up to three digits are a whole tempo, shown with three places and two decimals. Further
    // digits are decimals without a separator, so 1205 is shown as 120.5 and 12050 as 120.50.
    const struct {
        const char *stored;
        const char *shown;
        const char *written;
    } cases[] = {
        {"120", "120.00", "120"}, // a whole tempo stays a plain number
        {"98", "098.00", "98"},
        {"7", "007.00", "7"},
        {"1205", "120.5", "1205"},
        {"12050", "120.50", "12050"},
        // Another program's decimal tempo goes back as it was while nobody edits it.
        {"120.5", "120.50", "120.5"},
    };
    for (const auto &c : cases) {
        read3(frame3("TBPM", latin1Text(c.stored)));
        EXPECT_EQ(tag.TBPM()->Text, QString::fromLatin1(c.shown)) << c.stored;
        EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TBPM"), latin1Text(c.written)) << c.stored;
    }
    // An edited tempo is stored in the system's own form.
    read3(frame3("TBPM", latin1Text("120.5")));
    tag.TBPM()->Text = QStringLiteral("128.50");
    // The separator is dropped on writing, so 128.50 becomes 12850.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TBPM"), latin1Text("12850"));
}

TEST_F(ID32FrameTest, BpmUsesTheLocaleSeparator)
{
    // Takes over from the fixture's C locale until the test body ends, and then hands back to it.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    read3(frame3("TBPM", latin1Text("12050")));
    EXPECT_EQ(tag.TBPM()->Text, QStringLiteral("120,50"));
    tag.TBPM()->Text = QStringLiteral("128,00");
    // Decimals that are zero are left out: 128,00 is stored as 128, not 12800.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TBPM"), latin1Text("128"));
}

TEST_F(ID32FrameTest, TrackAndTotal)
{
    // A half that is missing or not a number reads as 0, so "7" has total 0, "/3" has number 0 and
    // "x/y" gives 0 for both.
    const struct {
        const char *stored;
        int number;
        int total;
    } cases[] = {{"5/12", 5, 12}, {"05/12", 5, 12}, {"7", 7, 0}, {"/3", 0, 3}, {"x/y", 0, 0}};
    for (const auto &c : cases) {
        read3(frame3("TRCK", latin1Text(c.stored)));
        EXPECT_EQ(tag.TRCK()->Number, c.number) << c.stored;
        EXPECT_EQ(tag.TRCK()->Total, c.total) << c.stored;
        // Unedited, the text goes back as it was.
        EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TRCK"), latin1Text(c.stored)) << c.stored;
    }
    // Edited, the numbers are written.
    const struct {
        const char *stored;
        int number;
        int total;
        const char *written;
    } edits[] = {{"05/12", 6, 12, "6/12"}, {"/3", 0, 4, "0/4"}, {"7", 7, 9, "7/9"}, {"5/12", 5, 0, "5"}};
    // A total of 0 drops the slash, so 5 and 0 give "5", but a number of 0 is kept in front of a
    // total, as in "0/4". The leading zero of "05/12" is gone once the number has changed.
    for (const auto &e : edits) {
        read3(frame3("TRCK", latin1Text(e.stored)));
        tag.TRCK()->Number = e.number;
        tag.TRCK()->Total = e.total;
        EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TRCK"), latin1Text(e.written)) << e.stored;
    }
}

TEST_F(ID32FrameTest, GenreReferencesBecomeNames)
{
    // In 2.3 a number in parentheses points into the genre table, and text after the references is
    // a refinement. A refinement equal to the referenced name is shown once, as with (31)Trance,
    // and a number past the table, such as 200, adds nothing. In 2.4 the values are parted by zero
    // bytes, and a bare 17 is a reference too.
    const struct {
        int version;
        QByteArray stored;
        const char *genre;
    } cases[] = {
        {3, "(17)", "Rock"},
        {3, "(17)(20)", "Rock, Alternative"},
        {3, "(RX)", "RX"},
        {3, "Trance", "Trance"},
        {3, "(200)", ""},
        {3, "(31)Trance", "Trance"},
        {3, "(24)Film Score", "Soundtrack, Film Score"},
        // "((" begins a refinement that itself begins with "(".
        {3, "((Weird)", "(Weird)"},
        {3, "(17)((Weird)", "Rock, (Weird)"},
        // A parenthesis inside the refinement is part of it.
        {3, "(17)Rock (live)", "Rock, Rock (live)"},
        {3, "(Weird", "(Weird"},
        {4, QByteArray("Rock\0Pop", 8), "Rock, Pop"},
        {4, QByteArray("17\0Film Score", 13), "Rock, Film Score"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The zero byte in front is the Latin-1 encoding mark, not part of the genre.
        read(tagbytes::tag(c.version, frame("TCON", QByteArray(1, '\0') + c.stored, c.version == 4)));
        EXPECT_EQ(tag.TCON()->GenreText, QString::fromLatin1(c.genre));
    }
}

TEST_F(ID32FrameTest, AnUneditedGenreIsWrittenBackAsStoredInEitherVersion)
{
    for (const int version : {3, 4}) {
        for (const QByteArray &stored : {QByteArray("(17)(6)"), QByteArray("(24)Film Score"), QByteArray("(RX)"),
                                         QByteArray("((Weird)"), QByteArray("Rock\0Pop", 8), QByteArray("17")}) {
            SCOPED_TRACE(stored.toStdString());
            read(tagbytes::tag(version, frame("TCON", QByteArray(1, '\0') + stored, version == 4)
                                            + frame("TIT2", latin1Text("T"), version == 4)));
            // Editing another frame shows that the genre's stored form survives a change elsewhere
            // in the tag.
            tag.TextFrame("TIT2")->Text = QStringLiteral("Changed");
            // Written as 2.3 and as 2.4, whatever the tag was.
            EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TCON"), QByteArray(1, '\0') + stored);
            EXPECT_EQ(findFrameBody(tag.ToBytes(true), "TCON"), QByteArray(1, '\0') + stored);
        }
    }
}

TEST_F(ID32FrameTest, AnEditedGenreIsWrittenInTheVersionsForm)
{
    // The 2.3 form puts the references first and joins the other names into one refinement, so
    // "Film Score, Rock" becomes "(17)Film Score". The 2.4 form keeps the order, writes names
    // instead of numbers and puts a zero byte between them. In 2.3 a text that starts with a
    // parenthesis gets a second one, or it would be read as a reference.
    const struct {
        const char *shown;
        QByteArray v23, v24;
    } cases[] = {
        {"Rock", "(17)", "Rock"},
        {"Rock, Grunge", "(17)(6)", QByteArray("Rock\0Grunge", 11)},
        {"Soundtrack, Film Score", "(24)Film Score", QByteArray("Soundtrack\0Film Score", 21)},
        {"Film Score, Rock", "(17)Film Score", QByteArray("Film Score\0Rock", 15)},
        {"(Weird)", "((Weird)", "(Weird)"},
        {"RX", "(RX)", "RX"},
        // Only the table's own spelling is a reference.
        {"rock", "rock", "rock"},
        {"Chill, Lounge", "Chill, Lounge", QByteArray("Chill\0Lounge", 12)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TTextGenreFrame::EncodeGenre(QString::fromLatin1(c.shown), false), QString::fromLatin1(c.v23));
        EXPECT_EQ(TTextGenreFrame::EncodeGenre(QString::fromLatin1(c.shown), true), QString::fromLatin1(c.v24));
        // What is written reads back as what was shown (references first).
        for (const bool v24 : {false, true}) {
            // Entry 13 is Pop, which none of the cases shows, so each assigned text differs from
            // the one read and has to be encoded anew.
            read3(frame3("TCON", latin1Text("(13)")));
            tag.TCON()->GenreText = QString::fromLatin1(c.shown);
            const QByteArray bytes = tag.ToBytes(v24);
            EXPECT_EQ(findFrameBody(bytes, "TCON"), QByteArray(1, '\0') + (v24 ? c.v24 : c.v23));
            // 2.4 has no escape for a leading "(": its readers take the value as it stands.
            if (v24 && c.shown[0] == '(')
                continue;
            // A fresh object, so the names can only come from the written bytes.
            TID32Object again;
            readTag(again, bytes, QStringLiteral("again.mp3"));
            const QStringList shown = QString::fromLatin1(c.shown).split(QStringLiteral(", "));
            QStringList read = again.TCON()->GenreText.split(QStringLiteral(", "));
            // Compared as sets because "Film Score, Rock" comes back from 2.3 as "Rock, Film
            // Score".
            EXPECT_EQ(QSet<QString>(read.begin(), read.end()), QSet<QString>(shown.begin(), shown.end()));
        }
    }
    // An edit back to the text read writes the stored form again.
    read3(frame3("TCON", latin1Text("(17)(6)")));
    tag.TCON()->GenreText = QStringLiteral("Pop");
    tag.TCON()->GenreText = QStringLiteral("Rock, Grunge");
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "TCON"), latin1Text("(17)(6)"));
    // Emptied, the frame goes.
    tag.TCON()->GenreText.clear();
    // Starts at -1, so a count that was never filled in cannot pass for zero.
    int count = -1;
    findFrameBody(tag.ToBytes(false), "TCON", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(ID32FrameTest, Genre255IsNotWritten)
{
    // 255 lies outside the genre table. The title gives the tag a frame to write when the genre is
    // dropped.
    read3(frame3("TCON", latin1Text("(255)")) + frame3("TIT2", latin1Text("T")));
    int count = -1;
    findFrameBody(tag.ToBytes(false), "TCON", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(ID32FrameTest, MediaCodes)
{
    read3(frame3("TMED", latin1Text("CD/DD")));
    EXPECT_EQ(tag.TMED()->Name, QStringLiteral("CD (DDD)"));
    EXPECT_EQ(tag.TMED()->MediaIndex, 7);
    read3(frame3("TMED", latin1Text("ZZZ")));
    // A code the table lacks gives index 255 and an empty name.
    EXPECT_EQ(tag.TMED()->MediaIndex, 255);
    EXPECT_EQ(tag.TMED()->Name, QString());
    // The name is looked up in the media table, and its code, not the name, is what gets stored.
    tag.TMED()->SetByName(QStringLiteral("Video (VHS)"));
    EXPECT_EQ(findFrameBody(tag.ToBytes(true), "TMED"), latin1Text("VID/VHS"));
}

TEST_F(ID32FrameTest, DatesKeepTheirPrecisionIn24)
{
    // A 2.4 time stamp may stop after any of its parts. The written text has to stop at the same
    // part, since "2003" turned into "2003-01-01" would claim a date the file never gave.
    const struct {
        const char *id;
        const char *stored;
        const char *written24;
    } cases[] = {
        {"TDRC", "2003-05-01", "2003-05-01"},
        {"TDRC", "2003", "2003"},
        {"TDOR", "1999-07", "1999-07"},
        {"TDRL", "2001-02-03T04:05", "2001-02-03T04:05"},
        {"TDTG", "2004-06-07T08:09:10", "2004-06-07T08:09:10"},
    };
    for (const auto &c : cases) {
        read4(frame4(c.id, latin1Text(c.stored)));
        EXPECT_EQ(findFrameBody(tag.ToBytes(true), c.id), latin1Text(c.written24)) << c.stored;
    }
    read4(frame4("TDRC", latin1Text("2003-05-01")));
    EXPECT_EQ(tag.TDRC()->Year, QStringLiteral("2003"));
    EXPECT_EQ(tag.TDRC()->Month, QStringLiteral("05"));
    EXPECT_EQ(tag.TDRC()->Day, QStringLiteral("01"));
    // TDRC exists only from 2.4 on, so a 2.3 write puts the year under TYER.
    const QByteArray v23 = tag.ToBytes(false);
    EXPECT_EQ(findFrameBody(v23, "TYER"), latin1Text("2003"));
    // The frame is TDRC again for a later 2.4 write.
    EXPECT_EQ(findFrameBody(tag.ToBytes(true), "TDRC"), latin1Text("2003-05-01"));
}

TEST_F(ID32FrameTest, DatePartsATimeStampLacksStayEmpty)
{
    // A null text skips the check of the shown form. The date parts are plain strings, and an
    // empty one means the file did not give that part.
    const struct {
        int version;
        const char *id;
        const char *stored;
        const char *month, *day, *hour;
        const char *text; // as the frame shows it
    } cases[] = {
        {4, "TDRC", "2003", "", "", "", "2003"},
        {3, "TYER", "2003", "", "", "", "2003"},
        {4, "TDOR", "1999-07", "07", "", "", nullptr},
        {4, "TDEN", "2003", "", "", "", "2003"},
        {4, "TDTG", "2004-06-07", "06", "07", "", nullptr},
        {4, "TDTG", "2004", "", "", "", "2004"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.stored);
        const QByteArray frame = c.version == 4 ? frame4(c.id, latin1Text(c.stored)) : frame3(c.id, latin1Text(c.stored));
        c.version == 4 ? read4(frame) : read3(frame);
        // A TYER frame is held as TDRC once read, so it has to be looked up under that name,
        // although the 2.3 write further down finds it as TYER again.
        const QString id = QString::fromLatin1(c.id) == QLatin1String("TYER") ? QStringLiteral("TDRC") : QString::fromLatin1(c.id);
        const auto *date = dynamic_cast<TDateFrame *>(tag.SingleFrame(id));
        // The cast gives null for a missing frame as well as for one of another class, and either
        // would make the lines below dereference null.
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->Month, QString::fromLatin1(c.month));
        EXPECT_EQ(date->Day, QString::fromLatin1(c.day));
        EXPECT_EQ(date->Hour, QString::fromLatin1(c.hour));
        // No case here goes beyond the day, so minutes and seconds have to be empty throughout.
        EXPECT_TRUE(date->Minute.isEmpty());
        EXPECT_TRUE(date->Second.isEmpty());
        if (c.text) {
            EXPECT_EQ(date->Text, QString::fromLatin1(c.text));
        }
        // Nothing the file did not hold is written back.
        EXPECT_EQ(findFrameBody(tag.ToBytes(c.version == 4), c.id), latin1Text(c.stored));
    }
    // A month without a day shows as month and year.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // In the German locale the day is simply left out of the pattern, so 1999-07 is shown as
    // 07.1999, not with an invented first of the month.
    read4(frame4("TDRL", latin1Text("1999-07")));
    EXPECT_EQ(tag.TDRL()->Text, QStringLiteral("07.1999"));
    read4(frame4("TDEN", latin1Text("2003-05-01T10:20")));
    EXPECT_EQ(tag.TDEN()->Text, QStringLiteral("01.05.2003 - 10:20"));
}

TEST_F(ID32FrameTest, CommentsInEveryEncoding)
{
    const QString text = QString::fromUtf8("Привет");
    // After the encoding byte and the language come two UTF-16 strings, each with its own FF FE
    // mark. The description is the single letter d, closed by a two-byte zero.
    QByteArray body = bytes({1}) + "eng" + bytes({0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE});
    body += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    read3(frame3("COMM", body));
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->Language, QStringLiteral("eng"));
    EXPECT_EQ(tag.Comments[0]->Description, QStringLiteral("d"));
    EXPECT_EQ(tag.Comments[0]->Text, text);
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "COMM"), body);

    read3(frame3("COMM", QByteArray("\0XXXZazov-OD_Preference\0Good copy", 33)));
    EXPECT_TRUE(tag.Comments[0]->IsSongsDB);
    EXPECT_FALSE(tag.Comments[0]->IsMusicMatch);
}

TEST_F(ID32FrameTest, OneTerminatorEndsACommentUserTextOrLyricsBody)
{
    // A UTF-16 terminator is a whole two-byte unit, and the byte order mark is written for each
    // string.
    const auto utf16le = [](const QString &text, bool terminated) {
        QByteArray out = bytes({0xFF, 0xFE}) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return terminated ? out + QByteArray(2, '\0') : out;
    };
    // The value is the text as the frame shows it, without the one terminator. The USLT case also
    // shows its line end as CR LF, yet the unchanged body must go back with the plain LF it was
    // stored with.
    const struct {
        const char *name;
        const char *id;
        QByteArray body;
        QString value;
    } cases[] = {
        {"COMM Latin-1", "COMM", raw("\0engd\0Hello\0"), QStringLiteral("Hello")},
        {"COMM UTF-16", "COMM", bytes({1}) + "eng" + utf16le(QStringLiteral("d"), true) + utf16le(QStringLiteral("Hi"), true),
         QStringLiteral("Hi")},
        {"COMM UTF-8", "COMM", raw("\3eng\0Sm\xC3\xB8r\0"), QString::fromUtf8("Sm\xC3\xB8r")},
        // Only one: a second is part of what the file holds.
        {"COMM two NULs", "COMM", raw("\0eng\0Hi\0\0"), QString::fromLatin1("Hi\0", 3)},
        {"COMM none", "COMM", raw("\0eng\0Hi"), QStringLiteral("Hi")},
        {"TXXX", "TXXX", raw("\0Key\0Value\0"), QStringLiteral("Value")},
        {"WXXX", "WXXX", raw("\0Shop\0http://x.org\0"), QStringLiteral("http://x.org")},
        {"USLT", "USLT", raw("\0engd\0la\nla\0"), QStringLiteral("la\r\nla")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        read3(frame3(c.id, c.body));
        QString value;
        // Each case holds a single frame, so the first list that is not empty has the value.
        if (!tag.Comments.empty())
            value = tag.Comments[0]->Text;
        else if (!tag.Lyrics.empty())
            value = tag.Lyrics[0]->Lyrics;
        else if (!tag.UserTexts.empty())
            value = tag.UserTexts[0]->Value;
        else if (!tag.UserURLs.empty())
            value = tag.UserURLs[0]->Value;
        EXPECT_EQ(value, c.value);
        // Unchanged, the body goes back as it was, terminator and all (a text
        // that fits ISO-8859-1 is written in it).
        const QByteArray written = findFrameBody(tag.ToBytes(false), c.id);
        // Only bodies that came in as Latin-1 can match byte for byte. The UTF-16 and UTF-8 ones
        // change their encoding, so just the encoding byte and the terminator are checked.
        if (c.body.startsWith('\0'))
            EXPECT_EQ(written, c.body);
        else
            EXPECT_TRUE(written.startsWith('\0') && written.endsWith('\0')) << written.toHex().toStdString();
        // Comments are looked at first above, so one left over from this case could answer for a
        // later frame of another kind.
        tag.Clear();
    }
    // A changed value is written without one.
    read3(frame3("COMM", raw("\0eng\0Hello\0")));
    tag.Comments[0]->Text = QStringLiteral("Bye");
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "COMM"), raw("\0eng\0Bye"));
}

TEST_F(ID32FrameTest, LyricsLineEndsAndDefaults)
{
    read3(frame3("USLT", QByteArray("\0engd\0one\ntwo\r\nthree", 20)));
    ASSERT_EQ(tag.Lyrics.size(), 1u);
    // A lone LF becomes CR LF, and a CR LF already there is not doubled.
    EXPECT_EQ(tag.Lyrics[0]->Lyrics, QStringLiteral("one\r\ntwo\r\nthree"));

    tag.Clear();
    auto lyrics = std::make_unique<TUSLTFrame>(QStringLiteral("USLT"));
    lyrics->Lyrics = QStringLiteral("la");
    lyrics->Present = true;
    // The tag takes ownership here, so the local pointer is null from now on.
    tag.Lyrics.push_back(std::move(lyrics));
    // Neither language nor description was set, so both written values are the frame's defaults.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "USLT"), QByteArray("\0ENGGenerated by Zelvar2\0la", 27));
}

TEST_F(ID32FrameTest, PopularimeterByteForByte)
{
    // The address ends at the zero, C4 is the rating and the last four bytes are the counter, high
    // byte first: 1 * 256 + 2 = 258.
    const QByteArray body = QByteArray("a@b\0", 4) + bytes({0xC4, 0, 0, 1, 2});
    read3(frame3("POPM", body));
    ASSERT_EQ(tag.POPMFrames.size(), 1u);
    EXPECT_EQ(tag.POPMFrames[0]->Rating, 0xC4);
    EXPECT_EQ(tag.POPMFrames[0]->Counter, 258u);
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "POPM"), body);
}

TEST_F(ID32FrameTest, PopularimeterCounterStaysInsideItsFrame)
{
    // No counter at all, then a title: the title must not be eaten.
    read3(frame3("POPM", QByteArray("a@b\0\x80", 5)) + frame3("TIT2", latin1Text("Next")));
    ASSERT_EQ(tag.POPMFrames.size(), 1u);
    EXPECT_EQ(tag.POPMFrames[0]->Counter, 0u);
    EXPECT_EQ(tag.TextFrame("TIT2")->Text, QStringLiteral("Next"));
    // A missing counter reads as 0 but is not written as four zero bytes, so the body keeps its 5
    // bytes.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "POPM"), QByteArray("a@b\0\x80", 5));

    // A six-byte counter is read whole.
    read3(frame3("POPM", QByteArray("\0\x01", 2) + bytes({0, 0, 1, 0, 0, 0})));
    // The address is empty and the rating 1. In the counter bytes 00 00 01 00 00 00 the 1 has
    // three bytes after it, which makes it 1 << 24.
    EXPECT_EQ(tag.POPMFrames[0]->Counter, quint64(1) << 24);
}

TEST_F(ID32FrameTest, PicturesTypesAndNames)
{
    // The encoding byte, the MIME type and its zero take 12 bytes, so the picture type 30 sits at
    // offset 12.
    QByteArray body = QByteArray("\0image/jpeg\0", 12) + bytes({30}) + QByteArray("cover\0", 6) + bytes({0xFF, 0xD8, 0xFF});
    read3(frame3("APIC", body));
    ASSERT_EQ(tag.Pictures.size(), 1u);
    const TAPICFrame &picture = *tag.Pictures[0];
    // Picture types end at 20, and a larger number is brought down to that.
    EXPECT_EQ(picture.PictureType, 20);
    EXPECT_EQ(picture.PictureSize, 3);
    EXPECT_EQ(picture.GetPictureTypeName(), QStringLiteral("Publisher/Studio logotype"));
    EXPECT_TRUE(picture.GetExportFileName().endsWith(QStringLiteral("}.jpg")));
    EXPECT_TRUE(picture.GetExportFileName().startsWith(QLatin1Char('{')));
    // The write stores the corrected type, and the rest of the body has to stay as it was.
    body[12] = 20;
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "APIC"), body);

    TAPICFrame mime;
    for (const char *ext : {"jpeg", "jpg", "bmp", "png", "gif", "ico"}) {
        mime.SetMIMEForFileExt(QString::fromLatin1(ext));
        // "jpeg" and "jpg" share one MIME type, so both lead back to jpg.
        EXPECT_EQ(mime.GetFileExtForMIME(), QString::fromLatin1(ext) == QLatin1String("jpeg") ? QStringLiteral("jpg") : QString::fromLatin1(ext));
    }
    mime.SetMIMEForFileExt(QStringLiteral("tiff"));
    // The loop ends with ico, so this type is already set when the unknown extension arrives.
    EXPECT_EQ(mime.MIMEType, QStringLiteral("image/ico"));
}

TEST_F(ID32FrameTest, NewPrivateFramesNeedTwoDataBytesReadOnesGoBackAsTheyWere)
{
    // One data byte, and none: frames another program wrote, kept as they were.
    read3(frame3("PRIV", QByteArray("owner\0\x01", 7)) + frame3("PRIV", QByteArray("bare\0", 5))
          + frame3("TIT2", latin1Text("T")));
    ASSERT_EQ(tag.PrivateFrames.size(), 2u);
    int count = -1;
    const QByteArray written = tag.ToBytes(false);
    // The body returned is that of the first PRIV frame, while the count covers both.
    EXPECT_EQ(findFrameBody(written, "PRIV", &count), QByteArray("owner\0\x01", 7));
    EXPECT_EQ(count, 2);
    tag.PrivateFrames[0]->Owner = QStringLiteral("Zelvar12ID");
    tag.PrivateFrames[0]->SetData(QStringLiteral("Tagged With Zelvar2"));
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "PRIV"), QByteArray("Zelvar12ID\0Tagged With Zelvar2", 30));

    // A frame made here with its data still the initial byte is not written.
    tag.Clear();
    auto made = std::make_unique<TPRIVFrame>();
    made->Owner = QStringLiteral("owner");
    made->Present = true;
    tag.PrivateFrames.push_back(std::move(made));
    tag.TextFrame("TIT2")->Text = QStringLiteral("T");
    tag.TextFrame("TIT2")->Present = true;
    // The title gives the tag something to write. The count still holds 2 from above, so a 0 can
    // only come from this call.
    findFrameBody(tag.ToBytes(false), "PRIV", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(ID32FrameTest, CdTableOfContents)
{
    // A 3-track disc: header, three tracks and the lead-out.
    QByteArray toc = bytes({0x00, 0x22, 0x01, 0x03});
    // The header's length 0x22 is 34: two bytes for the first and last track number and four
    // entries of 8 bytes, not counting the length itself. The addresses are sectors, 75 to the
    // second.
    const quint32 addresses[] = {0, 15000, 30000, 45000};
    for (int i = 0; i < 4; ++i)
        toc += bytes({0, 0x14, i == 3 ? 0xAA : i + 1, 0}) + bigEndian(addresses[i]);
    read3(frame3("MCDI", toc));
    TMCDIFrame *mcdi = tag.MCDI();
    ASSERT_EQ(mcdi->Tracks.size(), 4u);
    EXPECT_EQ(mcdi->Tracks[1].TrackNumber, 2);
    // 15000 sectors at 75 a second are 200 seconds, or 3:20.
    EXPECT_EQ(mcdi->Tracks[1].Minutes, 3);
    EXPECT_EQ(mcdi->Tracks[1].Seconds, 20);
    // Read and not edited: written back as it was.
    EXPECT_EQ(findFrameBody(tag.ToBytes(false), "MCDI"), toc);

    // Edited: rebuilt with the right length, first and last track and lead-out.
    mcdi->Tracks.pop_back();
    // The last entry is written as the lead-out, so with the old one removed the former third
    // track takes that place. Start counts 150 sectors more than the stored address, so 30150 goes
    // out as 30000.
    mcdi->Tracks.back().Start = 30150;
    const QByteArray built = findFrameBody(tag.ToBytes(false), "MCDI");
    ASSERT_EQ(built.size(), 4 + 3 * 8);
    // The length is now 2 + 3 * 8 = 26, or 0x1A, and the tracks run from 1 to 2.
    EXPECT_EQ(built.left(4), bytes({0x00, 0x1A, 0x01, 0x02}));
    // Entries start at 4, 12 and 20; the track number is the third byte of each and the address
    // its last four.
    EXPECT_EQ(uchar(built[4 + 2]), 1);
    EXPECT_EQ(uchar(built[12 + 2]), 2);
    EXPECT_EQ(uchar(built[20 + 2]), 0xAA);
    EXPECT_EQ(built.mid(20 + 4, 4), bigEndian(30000));
}

TEST(DateClass, ParsesAndClamps)
{
    TDateClass date(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(date.DisplayMask, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(date.EditMask, QStringLiteral("!99.99.9999;1;0"));
    EXPECT_EQ(date.GetDateMask(), QStringLiteral("D.M.Y"));
    EXPECT_EQ(date.DefaultDate, QStringLiteral("01012001"));
    EXPECT_EQ(date.FormatDateNumber(20030501), QStringLiteral("01.05.2003"));

    // The month is brought into 1 to 12 first and the day then into that month's length, so 30
    // February becomes 29 in the leap year 2004 and 28 in 2003. A year of 0000 is left alone.
    const struct {
        const char *text;
        const char *year, *month, *day;
    } cases[] = {
        {"2003-02-30", "2003", "02", "28"},
        {"2004-02-30", "2004", "02", "29"},
        {"2003-04-31", "2003", "04", "30"},
        {"2003-13-01", "2003", "12", "01"},
        {"0000-00-00", "0000", "01", "01"},
        {"2003-05-01T10:20:30", "2003", "05", "01"},
    };
    for (const auto &c : cases) {
        date.ParseDateText(QString::fromLatin1(c.text));
        EXPECT_EQ(date.Year, QString::fromLatin1(c.year)) << c.text;
        EXPECT_EQ(date.Month, QString::fromLatin1(c.month)) << c.text;
        EXPECT_EQ(date.Day, QString::fromLatin1(c.day)) << c.text;
    }
    // Still the result of the last case, the only one with a time.
    EXPECT_EQ(date.Second, QStringLiteral("30"));

    // "12-45" is taken as month and day, and the year comes from the clock. The clock is read on
    // both sides of the call, so the test also holds when the year turns in between.
    const int yearBefore = QDate::currentDate().year();
    date.ParseDateText(QStringLiteral("12-45"));
    const int yearAfter = QDate::currentDate().year();
    EXPECT_EQ(date.Month, QStringLiteral("12"));
    EXPECT_EQ(date.Day, QStringLiteral("31"));
    EXPECT_TRUE(date.Year.toInt() == yearBefore || date.Year.toInt() == yearAfter);

    TDateClass us(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.Order, QStringLiteral("MDY"));
    EXPECT_EQ(us.FormatDateNumber(20030501), QStringLiteral("05/01/2003"));
    EXPECT_EQ(PadToTwoDigits(QStringLiteral("7")), QStringLiteral("07"));
}
