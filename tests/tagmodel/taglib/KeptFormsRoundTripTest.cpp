// Values whose stored form carries meaning (genre lists, the compatibility
// comments, WMA track attributes) put through zvtagdump as a user would, and
// read before and after by TagLib.

#include "platform/asf/AsfTestFiles.h"
#include "tagmodel/id3v2/TagBytes.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <asffile.h>
#include <commentsframe.h>
#include <generalencapsulatedobjectframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <privateframe.h>
#include <tpropertymap.h>

namespace {

// Goes by way of a wide string, so characters outside ISO-8859-1 reach the comparisons unchanged.
QString fromTagLib(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

using TagProperties = QMap<QString, QStringList>;

// The ID3v2 tag's properties as TagLib gives them.
TagProperties id3v2Properties(const QString &path)
{
    TagProperties out;
    // The false skips reading the audio properties: only the tag is wanted here.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    EXPECT_TRUE(file.isValid());
    // TagLib may give a null pointer for a file without an ID3v2 tag; the result is then an empty
    // map, not a crash.
    if (!file.ID3v2Tag())
        return out;
    for (const auto &[key, values] : file.ID3v2Tag()->properties()) {
        QStringList list;
        for (const TagLib::String &v : values)
            list << fromTagLib(v);
        out.insert(fromTagLib(key), list);
    }
    return out;
}

// What describe makes of each ID3v2 frame TagLib reads, in tag order; empty
// texts are left out.
QStringList describeFrames(const QString &path,
                           const std::function<QString(TagLib::ID3v2::Frame *)> &describe)
{
    // The frames belong to the tag, and the tag to the local file object, so describe must return
    // a text of its own and keep no pointer. A file without a tag gives an empty list and no
    // failure. A test that compares two such lists should first make sure that there is something
    // in them.
    QStringList out;
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.ID3v2Tag())
        return out;
    for (TagLib::ID3v2::Frame *frame : file.ID3v2Tag()->frameList()) {
        const QString text = describe(frame);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Every comment frame as "language|description|text", in tag order.
QStringList commentFrames(const QString &path)
{
    return describeFrames(path, [](TagLib::ID3v2::Frame *frame) {
        // The cast gives null for every other kind of frame, and the empty text returned for it
        // makes describeFrames leave the frame out.
        const auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
        if (!c)
            return QString();
        // The language is a byte vector without a closing zero, so its size is passed along. An
        // English comment "Real" without description becomes "eng||Real".
        return QString::fromLatin1(QByteArray(c->language().data(), int(c->language().size()))) +
               QLatin1Char('|') + fromTagLib(c->description()) + QLatin1Char('|') + fromTagLib(c->text());
    });
}

struct ToolResult {
    int exitCode = -1;
    QString out;
};

// Runs the tool from the test program's own directory and waits up to a minute for it to end, so
// the file can be read as soon as this returns. The output is standard output followed by standard
// error. The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
// value.
ToolResult runZvTagDump(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump"), arguments);
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
}

// The body of an ID3v2 text frame: encoding byte 0 for ISO-8859-1, then the text without a closing
// zero. "Old" gives the four bytes 00 4F 6C 64.
QByteArray latin1Body(const QByteArray &text)
{
    return QByteArray(1, '\0') + text;
}

// The body of a COMM frame in ISO-8859-1: encoding byte, language, description, a zero, text. The
// language has no terminator in the format, so it must be exactly three letters; an empty
// description leaves just its zero. The text is a QByteArray so that it can hold zeros itself.
QByteArray commentBody(const char *language, const QByteArray &description, const QByteArray &text)
{
    return QByteArray(1, '\0') + language + description + QByteArray(1, '\0') + text;
}

class KeptForms : public ::testing::Test {
protected:
    zvtest::ScopedHome home; // settings and side files of the tool
    QTemporaryDir dir;
    // Numbers the files, so that two copies of the same bytes within a test get paths of their
    // own: f1.mp3, f2.mp3.
    int counter = 0;

    QString write(const QByteArray &bytes, const char *ext = "mp3")
    {
        const QString path = dir.filePath(QStringLiteral("f%1.%2").arg(++counter).arg(QLatin1String(ext)));
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
};

} // namespace

// Each stored genre form goes into two copies of the same file. One gets a new title, and
// everything but the title must read as before; the other gets a new genre list, which must read
// back as separate values.
TEST_F(KeptForms, GenreListsKeepTheirMeaningAndEditedGenresReadAsTyped)
{
    using tagbytes::frame;
    const struct {
        const char *name;
        int version;
        // A byte array, not a C string, because 2.4 separates values by a zero: "Rock", zero,
        // "Pop" is 4 + 1 + 3 = 8 bytes, and the length has to be given.
        QByteArray stored;
        // As a user types it, with commas between the genres; the same text is expected in the
        // tool's output later.
        const char *edit;
        QStringList edited; // what TagLib reads after the edit
    } cases[] = {
        {"two 2.3 references", 3, "(17)(6)", "Pop, Grunge", {"Pop", "Grunge"}},
        {"2.3 reference and refinement", 3, "(24)Film Score", "Soundtrack, Score", {"Soundtrack", "Score"}},
        {"2.4 values", 4, QByteArray("Rock\0Pop", 8), "Jazz, Pop", {"Jazz", "Pop"}},
        {"2.3 remix", 3, "(RX)", "Rock", {"Rock"}},
        {"2.3 escaped refinement", 3, "((Weird)", "Rock, Odd", {"Rock", "Odd"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The frame builder has to know the version: 2.4 stores frame sizes with seven bits to a
        // byte, 2.3 with eight.
        const bool v24 = c.version == 4;
        const QByteArray tag = tagbytes::tag(c.version, frame("TIT2", latin1Body("Old"), v24)
                                                            + frame("TCON", latin1Body(c.stored), v24)
                                                            + frame("TPE1", latin1Body("Artist"), v24),
                                             64);
        const QByteArray file = tag + mp3fixture::mpegFrames(20);

        // A title change leaves the genre as every reader saw it.
        const QString titled = write(file);
        // Read before the tool runs, since it saves into this same path.
        TagProperties before = id3v2Properties(titled);
        ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("title=New"), titled}).exitCode, 0);
        TagProperties after = id3v2Properties(titled);
        EXPECT_EQ(after.value(QStringLiteral("TITLE")), QStringList{QStringLiteral("New")});
        // The title is the one property meant to differ. Without it the two maps must be equal as
        // a whole, so a property lost or added fails as well as a changed genre.
        before.remove(QStringLiteral("TITLE"));
        after.remove(QStringLiteral("TITLE"));
        EXPECT_EQ(after, before) << "genre before: " << before.value(QStringLiteral("GENRE")).join('|').toStdString()
                                 << ", after: " << after.value(QStringLiteral("GENRE")).join('|').toStdString();

        // An edited genre list reads back as the genres typed.
        const QString edited = write(file);
        // Works on the fresh copy, so the edit meets the stored form itself and not what the title
        // save above made of it.
        ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("genre=") + QLatin1String(c.edit), edited})
                      .exitCode,
                  0);
        // The lists are compared by count and order: "Pop, Grunge" must come back as two values,
        // not as one text with a comma in it.
        EXPECT_EQ(id3v2Properties(edited).value(QStringLiteral("GENRE")), c.edited);
        EXPECT_TRUE(runZvTagDump({edited}).out.contains(QStringLiteral("\"genre\":\"%1\"").arg(QLatin1String(c.edit))));
    }
}

// Of the four comments the third is the ordinary one: it has no description. The two ahead of it
// have one, and the German one behind it has none either but must be left alone, so neither the
// first nor the last COMM frame is the right answer.
TEST_F(KeptForms, TheOrdinaryCommentIsFoundAndReplacedBehindTheCompatibilityComments)
{
    using tagbytes::frame3;
    const QByteArray frames = frame3("TIT2", latin1Body("Old"))
                              + frame3("COMM", commentBody("eng", "MusicMatch_Mood", "Calm"))
                              + frame3("COMM", commentBody("XXX", "Zazov-OD_Preference", "Good copy"))
                              + frame3("COMM", commentBody("eng", "", QByteArray("Real\0", 5)))
                              + frame3("COMM", commentBody("deu", "", "Deutsch"));
    const QByteArray file = tagbytes::tag(3, frames, 64) + mp3fixture::mpegFrames(20);

    const QString path = write(file);
    const QStringList comments = commentFrames(path);
    // The quote directly behind Real matters: the stored text ends in a zero byte, which must not
    // show up in the output.
    EXPECT_TRUE(runZvTagDump({path}).out.contains(QStringLiteral("\"comment\":\"Real\"")));
    ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("title=New"), path}).exitCode, 0);
    EXPECT_EQ(commentFrames(path), comments); // nothing added, nothing moved

    ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("comment=Replaced"), path}).exitCode, 0);
    // The file has now been saved twice. The list is in tag order, so the new text must also stand
    // in the old comment's place, between the other programs' comments and the German one.
    EXPECT_EQ(commentFrames(path), (QStringList{"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy",
                                                "eng||Replaced", "deu||Deutsch"}));
}

// The track number is stored as a numeric attribute, a DWORD of 7, and the tool must show it as
// the text "7".
TEST_F(KeptForms, AWmaTrackNumberReadsAndTheFileKeepsIt)
{
    using namespace asftest;
    const QByteArray hdr = asftest::header({fileProperties(400000, 0, 128000), streamProperties(2, 44100, 16000),
                                            extendedContent({dword(QStringLiteral("WM/TrackNumber"), 7)})});
    const QByteArray bytes = asftest::file(hdr, 400000);
    const QString path = write(bytes, "wma");
    EXPECT_TRUE(runZvTagDump({path}).out.contains(QStringLiteral("\"track\":\"7\"")));

    // WMA files are read only: a save leaves every byte, WM/TrackNumber included.
    EXPECT_NE(runZvTagDump({QStringLiteral("--set"), QStringLiteral("title=New"), path}).exitCode, 0);
    // A nonzero exit code only says that the tool reported failure; comparing the whole file shows
    // that nothing was written before it gave up.
    EXPECT_EQ(zvtest::readAll(path), bytes);
    TagLib::ASF::File file(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(file.tag()->track(), 7u);
}

namespace {

// The binary frames TagLib reads, "ID: fields" a line, in tag order.
QStringList objectAndPrivateFrames(const QString &path)
{
    // The binary data is listed as hex, so zero bytes can be compared and a failure message stays
    // readable.
    return describeFrames(path, [](TagLib::ID3v2::Frame *frame) {
        if (auto *geob = dynamic_cast<TagLib::ID3v2::GeneralEncapsulatedObjectFrame *>(frame)) {
            const TagLib::ByteVector data = geob->object();
            // The texts are filled in by one call of arg, so a percent sign and digit inside a
            // file name or description are not taken for another placeholder.
            return QStringLiteral("GEOB %1|%2|%3|%4")
                .arg(fromTagLib(geob->mimeType()), fromTagLib(geob->fileName()),
                     fromTagLib(geob->description()),
                     QString::fromLatin1(QByteArray(data.data(), int(data.size())).toHex()));
        }
        if (auto *priv = dynamic_cast<TagLib::ID3v2::PrivateFrame *>(frame)) {
            const TagLib::ByteVector data = priv->data();
            return QStringLiteral("PRIV %1|%2")
                .arg(fromTagLib(priv->owner()),
                     QString::fromLatin1(QByteArray(data.data(), int(data.size())).toHex()));
        }
        return QString();
    });
}

// The body of a GEOB frame: encoding byte, MIME type, file name, description, then the object's
// bytes up to the end of the frame.
QByteArray objectBody(char encoding, const QByteArray &fileName, const QByteArray &data)
{
    // Encodings 1 and 2 are UTF-16, whose terminator is two zero bytes; 0 and 3 need one. The MIME
    // type is ISO-8859-1 in any case and keeps its single zero.
    const QByteArray end = encoding == 1 || encoding == 2 ? QByteArray(2, '\0') : QByteArray(1, '\0');
    return QByteArray(1, encoding) + "application/octet-stream" + QByteArray(1, '\0') + fileName + end + "Object"
           + end + data;
}

} // namespace

TEST_F(KeptForms, Unedited24ObjectAndPrivateFramesSurviveASave)
{
    using tagbytes::frame4;
    QByteArray payload;
    // 37 is odd, so the first 256 bytes run through every byte value, zero and 0xFF included. The
    // length matters too: the first GEOB body comes to 342 bytes, which 2.4 writes as 00 00 02 56
    // and a plain 32-bit field as 00 00 01 56. Below 128 the two forms are alike and a mix-up
    // would not show.
    for (int i = 0; i < 300; ++i)
        payload.append(char(i * 37));
    // Starts with a zero, right behind the zero that ends the owner: the owner stops at the first
    // one, and the second already belongs to the data.
    const QByteArray privData = QByteArray::fromHex("00ff01fe02fd") + payload;
    // A little-endian byte order mark and eight characters of two bytes each. The lengths 2 and 16
    // are given because the name's zeros would end a C string.
    const QByteArray utf16Name = QByteArray("\xFF\xFE", 2) + QByteArray("n\0a\0m\0e\0.\0b\0i\0n\0", 16);
    const QByteArray frames =
        frame4("TIT2", latin1Body("Old")) + frame4("GEOB", objectBody(0, "name.bin", payload))
        + frame4("GEOB", objectBody(3, "n\xC3\xA4me.bin", payload.left(20)))
        + frame4("GEOB", objectBody(1, utf16Name, payload.left(10)))
        + frame4("PRIV", QByteArray("WM/MediaClassPrimaryID") + QByteArray(1, '\0') + privData)
        + frame4("PRIV", QByteArray("com.example") + QByteArray(1, '\0') + "\x01");
    const QByteArray file = tagbytes::tag(4, frames, 32) + mp3fixture::mpegFrames(20);
    const QString path = write(file);
    const QStringList before = objectAndPrivateFrames(path);
    // Three GEOB and two PRIV frames. Without this check, two empty lists would pass the
    // comparison below.
    ASSERT_EQ(before.size(), 5);
    ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("title=New"), path}).exitCode, 0);
    EXPECT_EQ(objectAndPrivateFrames(path).join('\n').toStdString(), before.join('\n').toStdString());
}

namespace {

// Every frame as "ID[:description]=text", in tag order, as TagLib reads it.
QStringList frameValues(const QString &path)
{
    // A comment's description goes into its key, as in "COMM:MusicMatch_Mood=Calm", which tells
    // the comments of one tag apart; the ordinary one has the key "COMM:". Every text holds at
    // least the equals sign, so describeFrames leaves no frame out.
    return describeFrames(path, [](TagLib::ID3v2::Frame *frame) {
        QString key = QString::fromLatin1(QByteArray(frame->frameID().data(), int(frame->frameID().size())));
        QString text = fromTagLib(frame->toString());
        if (auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame)) {
            key += QLatin1Char(':') + fromTagLib(c->description());
            text = fromTagLib(c->text());
        }
        return key + QLatin1Char('=') + text;
    });
}

} // namespace

// A tag as another common writer makes it (UTF-8 values ended by a zero):
// comments of other programs ahead of the one without description, two artist
// frames and a recording year of "0000". A title and a comment written into it
// change those two values and nothing else, in either ID3v2 version.
TEST_F(KeptForms, ATitleAndACommentWrittenIntoAForeignTagChangeNothingElse)
{
    const auto text = [](const char *s) { return QByteArray(1, '\3') + s + QByteArray(1, '\0'); };
    // Unlike commentBody, this ends the text with a zero as well and marks it as UTF-8 (encoding
    // 3).
    const auto comm = [](const char *language, const char *description, const char *s) {
        return QByteArray(1, '\3') + language + description + QByteArray(1, '\0') + s + QByteArray(1, '\0');
    };
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        const auto frame = [version](const char *id, const QByteArray &body) {
            return tagbytes::frame(id, body, version == 4);
        };
        // 2.3 has no UTF-8: there the texts are ISO-8859-1.
        const auto t = [&](const char *s) { return version == 4 ? text(s) : latin1Body(s); };
        const auto c = [&](const char *language, const char *description, const char *s) {
            return version == 4 ? comm(language, description, s) : commentBody(language, description, s);
        };
        // The ordinary comment comes last of five, and the album stands between the two artist
        // frames, so a save has to deal with kinds of frames that are not grouped.
        const QByteArray frames = frame("TIT2", t("Old")) +
                                  frame("COMM", c("eng", "MusicMatch_Mood", "Calm")) +
                                  frame("COMM", c("XXX", "Zazov-OD_Preference", "Good copy")) +
                                  frame("COMM", c("eng", "Songs-DB_Custom1", "custom one")) +
                                  frame("COMM", c("eng", "iTunNORM", " 000002A4 00000291")) +
                                  frame("COMM", c("eng", "", "English comment")) + frame("TPE1", t("piman")) +
                                  frame("TALB", t("Album")) + frame("TPE1", t("jzig")) +
                                  frame(version == 4 ? "TDRC" : "TYER", t("0000"));
        const QString path = write(tagbytes::tag(version, frames, 64) + mp3fixture::mpegFrames(20));
        const QString shown = runZvTagDump({path}).out;
        EXPECT_TRUE(shown.contains(QStringLiteral("\"artist\":\"piman\""))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("\"comment\":\"English comment\""))) << shown.toStdString();

        // The expectation is TagLib's own reading before the save, with just the two edited values
        // replaced in it. It has to be taken before the tool runs.
        QStringList expected = frameValues(path);
        ASSERT_EQ(runZvTagDump({QStringLiteral("--set"), QStringLiteral("title=New"), QStringLiteral("--set"),
                                QStringLiteral("comment=Typed"), path})
                      .exitCode,
                  0);
        expected.replaceInStrings(QStringLiteral("TIT2=Old"), QStringLiteral("TIT2=New"));
        // The key with an empty description keeps the replacement to the ordinary comment.
        expected.replaceInStrings(QStringLiteral("COMM:=English comment"), QStringLiteral("COMM:=Typed"));
        // The writer's own frame order: the values and the order within a kind count.
        QStringList after = frameValues(path);
        // Both lists are sorted, so frames may move but none may be lost, added or changed.
        after.sort();
        expected.sort();
        EXPECT_EQ(after, expected);
        const auto inOrder = [](const QStringList &values, const QString &prefix) {
            QStringList out;
            for (const QString &v : values)
                if (v.startsWith(prefix))
                    out << v;
            return out;
        };
        // Sorting hides a swap within a kind, so the file is read again and the order checked:
        // piman must still come before jzig.
        EXPECT_EQ(inOrder(frameValues(path), QStringLiteral("TPE1=")),
                  (QStringList{"TPE1=piman", "TPE1=jzig"}));
        // The prefix takes in all comments with or without description; the edited one must still
        // be behind the four of other programs.
        EXPECT_EQ(inOrder(frameValues(path), QStringLiteral("COMM")),
                  (QStringList{"COMM:MusicMatch_Mood=Calm", "COMM:Zazov-OD_Preference=Good copy",
                               "COMM:Songs-DB_Custom1=custom one", "COMM:iTunNORM= 000002A4 00000291",
                               "COMM:=Typed"}));
    }
}
