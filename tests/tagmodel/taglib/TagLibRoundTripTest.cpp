// Tags written the way other programs write them, then a title change through
// zvtagdump, as a user would make it. TagLib, an independent reader, must see
// the new title and every other field exactly as before; the audio between the
// tags must not move by one byte.

#include "tagmodel/id3v2/TagBytes.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <apetag.h>
#include <attachedpictureframe.h>
#include <chapterframe.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <popularimeterframe.h>
#include <privateframe.h>
#include <tableofcontentsframe.h>
#include <tpropertymap.h>
#include <uniquefileidentifierframe.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

namespace {

using tagbytes::frame3;
using tagbytes::frame4;
using Fields = QMap<QString, QStringList>;

// Goes through wide characters because TagLib's plain 8-bit conversion gives Latin-1 by default,
// which would lose text such as the star in the UTF-16 fixtures.
QString qstr(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

// Passes the length along, so zero bytes inside a picture or private data do not cut the copy
// short. The result owns its bytes and outlives the TagLib vector.
QByteArray bytesOf(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), int(v.size()));
}

// Shortens binary data to 40 hex digits: a picture of 3004 bytes still takes part in the
// comparison in full, yet a failure message stays readable.
QString digest(const TagLib::ByteVector &v)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytesOf(v), QCryptographicHash::Sha1).toHex());
}

// The values of a key keep the order TagLib gives them, so a reordered list counts as a change
// later, while the order of the keys themselves is lost in the sorted map.
Fields fieldsOf(const TagLib::PropertyMap &map)
{
    Fields out;
    for (const auto &[key, values] : map) {
        QStringList list;
        for (const TagLib::String &v : values)
            list << qstr(v);
        out.insert(qstr(key), list);
    }
    return out;
}

// The frames a chapter or table of contents embeds: id and text each.
QString embeddedFrames(const TagLib::ID3v2::FrameList &frames)
{
    // For the chapter fixture the text starts "[TIT2=Kapitel ü|TIT3=ccc"; a frame that embeds
    // nothing gives "[]". Frames stay in file order here, unlike the outer list, which gets
    // sorted.
    QStringList out;
    for (const TagLib::ID3v2::Frame *frame : frames)
        out << QString::fromLatin1(bytesOf(frame->frameID())) + QLatin1Char('=') + qstr(frame->toString());
    return QLatin1Char('[') + out.join(QLatin1Char('|')) + QLatin1Char(']');
}

// What TagLib reads: every tag on its own, and the fields as a reader that
// prefers ID3v2 over APE over ID3v1 shows them.
struct Reading {
    // Keyed "ID3v1", "APE" and "ID3v2", or "Vorbis" for an Ogg file. A tag that is missing or
    // empty has no entry.
    QMap<QString, Fields> perTag;
    // One value list for each key, taken whole from the preferred tag that has the key; lists of
    // several tags are not merged.
    Fields shown;
    // One line of text for each picture, rating, private, identifier, chapter or contents frame,
    // sorted. Stays empty for Ogg files.
    QStringList binaryFrames;
};

// Reads the file twice over: first the text properties of each tag through take, then the ID3v2
// frames whose content needs more than text properties to compare. The TagLib file is local, so it
// is closed again before the caller starts the tool on the same path.
Reading readMpeg(const QString &path)
{
    Reading r;
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    EXPECT_TRUE(file.isValid());
    // Each tag's own properties (the base class would give the basic fields only).
    const auto take = [&r](const char *name, const TagLib::Tag *tag, const TagLib::PropertyMap &properties) {
        // An empty tag is treated like a missing one, so a tag object without content does not
        // show up as a tag the file has.
        if (!tag || tag->isEmpty())
            return;
        const Fields f = fieldsOf(properties);
        r.perTag.insert(QString::fromLatin1(name), f);
        // Inserting replaces what an earlier tag put there, so the order of the calls below is the
        // order of preference, weakest first. With a 2.3 tag holding just a title, an APE tag and
        // an ID3v1 block, the title shown is the ID3v2 one and the artist is "Ape artist", not "V1
        // artist".
        for (auto it = f.begin(); it != f.end(); ++it)
            r.shown.insert(it.key(), it.value());
    };
    if (const auto *v1 = file.ID3v1Tag())
        take("ID3v1", v1, v1->properties());
    if (const auto *ape = file.APETag())
        take("APE", ape, ape->properties());
    if (const auto *v2 = file.ID3v2Tag())
        take("ID3v2", v2, v2->properties());
    if (TagLib::ID3v2::Tag *v2 = file.ID3v2Tag()) {
        // The list hands out base class pointers, so the cast finds each kind. Frames matching no
        // branch add nothing here.
        for (TagLib::ID3v2::Frame *frame : v2->frameList()) {
            if (auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame)) {
                // Description and digest are filled in by one call, so a percent sign in the
                // description cannot be taken for the digest's place marker.
                r.binaryFrames << QStringLiteral("APIC %1 %2 %3 %4")
                                      .arg(qstr(pic->mimeType()))
                                      .arg(int(pic->type()))
                                      .arg(qstr(pic->description()), digest(pic->picture()));
            } else if (auto *popm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame *>(frame)) {
                // The rating frame of the 2.3 fixtures gives rating 196 and counter 3, so a
                // changed play count is noticed as well as a changed rating.
                r.binaryFrames << QStringLiteral("POPM %1 %2 %3").arg(qstr(popm->email())).arg(popm->rating()).arg(popm->counter());
            } else if (auto *priv = dynamic_cast<TagLib::ID3v2::PrivateFrame *>(frame)) {
                r.binaryFrames << QStringLiteral("PRIV %1 %2").arg(qstr(priv->owner()), digest(priv->data()));
            } else if (auto *ufid = dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame *>(frame)) {
                r.binaryFrames << QStringLiteral("UFID %1 %2").arg(qstr(ufid->owner()), digest(ufid->identifier()));
            } else if (auto *chap = dynamic_cast<TagLib::ID3v2::ChapterFrame *>(frame)) {
                // The start and end times are in milliseconds, 0-5000 for the fixture. The
                // embedded frames are part of the line, so damage inside a chapter shows even when
                // the chapter itself is still found.
                r.binaryFrames << QStringLiteral("CHAP %1 %2-%3 %4")
                                      .arg(qstr(TagLib::String(chap->elementID())))
                                      .arg(chap->startTime())
                                      .arg(chap->endTime())
                                      .arg(embeddedFrames(chap->embeddedFrameList()));
            } else if (auto *toc = dynamic_cast<TagLib::ID3v2::TableOfContentsFrame *>(frame)) {
                QStringList children;
                for (const TagLib::ByteVector &child : toc->childElements())
                    children << qstr(TagLib::String(child));
                // The two flags print as adjacent digits: the fixture's flag byte 3 sets both and
                // gives "11", followed by its child "ch1" and the embedded title.
                r.binaryFrames << QStringLiteral("CTOC %1 %2%3 %4 %5")
                                      .arg(qstr(TagLib::String(toc->elementID())))
                                      .arg(toc->isTopLevel())
                                      .arg(toc->isOrdered())
                                      .arg(children.join(QLatin1Char(',')),
                                           embeddedFrames(toc->embeddedFrameList()));
            }
        }
        // Makes the comparison independent of frame order, which a rewrite may change. Equal lines
        // are kept, so losing one of two identical frames still shows.
        r.binaryFrames.sort();
    }
    return r;
}

// Takes the comments from the field map itself, so names without a standard meaning are compared
// too. A repeated name gives one entry with several values, such as ARTIST with "One" and "Two".
Reading readOgg(const QString &path)
{
    Reading r;
    TagLib::Ogg::Vorbis::File file(QFile::encodeName(path).constData(), false);
    EXPECT_TRUE(file.isValid());
    Fields f;
    for (const auto &[key, values] : file.tag()->fieldListMap()) {
        QStringList list;
        for (const TagLib::String &v : values)
            list << qstr(v);
        f.insert(qstr(key), list);
    }
    // The vendor string is not a comment and would be missing from the map. Stored under a name of
    // its own, it is compared with the other fields.
    f.insert(QStringLiteral("(vendor)"), {qstr(file.tag()->vendorID())});
    r.perTag.insert(QStringLiteral("Vorbis"), f);
    // An Ogg file has a single tag here, so what is shown and what the tag holds are the same map.
    r.shown = f;
    return r;
}

// The audio pages of an Ogg file: their granules and bodies (a rewrite may
// renumber pages, never change what they carry).
QList<QPair<quint64, QByteArray>> oggAudio(const QByteArray &file)
{
    // Leaves out pages with granule 0, as header pages have, and those with all bits set, which
    // means that no packet ends on the page; a long comment header can produce such pages.
    // Sequence numbers and checksums are not collected, since they change when the headers take a
    // different number of pages.
    QList<QPair<quint64, QByteArray>> out;
    for (const oggtest::Page &page : oggtest::walkPages(file, file.indexOf("OggS"))) {
        if (page.granule != 0 && page.granule != ~quint64(0))
            out.append({page.granule, page.body});
    }
    return out;
}

// ---------------------------------------------------------------- fixtures

QByteArray le32(quint32 v)
{
    // Lowest byte first: 2000, which is 0x7D0, becomes D0 07 00 00.
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (8 * i));
    return out;
}

// An APEv2 tag with header and footer.
QByteArray apeTag(const QList<QPair<QByteArray, QByteArray>> &items)
{
    // Each item is value length, item flags, key, a zero byte and the value without a terminator.
    // "Title" with "Ape title" takes 4 + 4 + 6 + 9 = 23 bytes.
    QByteArray body;
    for (const auto &[key, value] : items)
        body += le32(quint32(value.size())) + le32(0) + key + QByteArray(1, '\0') + value;
    // Header and footer are 32 bytes each and differ in one flag bit. The size field counts the
    // items and the footer but not the header, hence the 32 added in both. The top bit says that
    // the tag has a header, and 0x20000000 marks the block that is the header.
    const auto part = [&](bool header) {
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(body.size() + 32)) + le32(quint32(items.size()))
               + le32(0x80000000u | (header ? 0x20000000u : 0u)) + QByteArray(8, '\0');
    };
    return part(true) + body + part(false);
}

// The leading zero byte is the ID3v2 encoding byte for Latin-1. The text ends at its first zero
// byte, and no terminator is written.
QByteArray latin1(const char *text)
{
    return QByteArray(1, '\0') + text;
}

// UTF-16 with a byte order mark (little-endian unless asked).
QByteArray utf16(const QString &text, bool bigEndian = false)
{
    // Encoding byte 1 stands for UTF-16 with a byte order mark, so it is the same for both byte
    // orders and only the mark tells them apart. The star U+2605 is written 05 26 in little-endian
    // and 26 05 in big-endian. Characters outside the basic plane come as two units, in their
    // usual order.
    QByteArray out(1, '\1');
    out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return out;
}

// Encoding byte 3 exists from version 2.4 on, so this belongs in 2.4 frames only.
QByteArray utf8(const char *text)
{
    return QByteArray(1, '\3') + text;
}

QByteArray picture()
{
    // The length is explicit because bytes from the loop below include zeros. The value i * 7 is
    // cut to eight bits and runs through all 256 values before it repeats, so lost, inserted or
    // altered bytes change the digest.
    QByteArray p("\xFF\xD8\xFF\xE0", 4);
    for (int i = 0; i < 3000; ++i)
        p.append(char(i * 7));
    return p;
}

// Frames most taggers write, in 2.3 form; text bodies from the given encoder.
QByteArray frames23(const std::function<QByteArray(const char *)> &text)
{
    using namespace tagbytes;
    // The encoder is applied to names and titles; numbers, dates and codes stay Latin-1 in every
    // variant. The two COMM frames differ in their description, one empty and one "Desc", so both
    // must survive as separate comments. WOAR has no encoding byte, as plain link frames have
    // none. The counter in POPM is given with its length, because it starts with zero bytes.
    return frame3("TIT2", text("Old title")) + frame3("TPE1", text("Artist")) + frame3("TALB", text("Album"))
           + frame3("TYER", latin1("1337")) + frame3("TDAT", latin1("0105")) + frame3("TIME", latin1("1230"))
           + frame3("TRCK", latin1("05/12")) + frame3("TPOS", latin1("1/2")) + frame3("TCON", latin1("(24)Soundtrack"))
           + frame3("TBPM", latin1("120")) + frame3("TCOM", text("Composer")) + frame3("TPE2", text("Band"))
           + frame3("TPE3", text("Conductor")) + frame3("TPE4", text("Remixer")) + frame3("TEXT", text("Lyricist"))
           + frame3("TCOP", text("2004 Someone")) + frame3("TPUB", text("Label")) + frame3("TENC", text("Encoder"))
           + frame3("TSSE", latin1("LAME 3.99")) + frame3("TLEN", latin1("4000")) + frame3("TMED", latin1("CD"))
           + frame3("TKEY", latin1("Am")) + frame3("TOPE", text("Original artist")) + frame3("TOAL", text("Original album"))
           + frame3("TOLY", text("Original lyricist")) + frame3("TOFN", text("orig.mp3")) + frame3("TOWN", text("Owner"))
           + frame3("TSRC", latin1("USABC0400001")) + frame3("TIT1", text("Group")) + frame3("TIT3", text("Subtitle"))
           + frame3("TLAN", latin1("eng")) + frame3("TORY", latin1("1999"))
           + frame3("COMM", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "A comment")
           + frame3("COMM", QByteArray(1, '\0') + "eng" + "Desc" + QByteArray(1, '\0') + "Other comment")
           + frame3("TXXX", QByteArray(1, '\0') + "MyKey" + QByteArray(1, '\0') + "My value")
           + frame3("WXXX", QByteArray(1, '\0') + "Shop" + QByteArray(1, '\0') + "http://example.com/shop")
           + frame3("WOAR", "http://example.com/artist")
           + frame3("USLT", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "line one\nline two")
           + frame3("APIC", QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(3) + "Front"
                                + QByteArray(1, '\0') + picture())
           + frame3("POPM", QByteArray("someone@example.com") + QByteArray(1, '\0') + char(196) + QByteArray("\0\0\0\3", 4))
           + frame3("PRIV", QByteArray("com.example.private") + QByteArray(1, '\0') + "\x01\x02\x03")
           + frame3("UFID", QByteArray("http://musicbrainz.org") + QByteArray(1, '\0') + "abc-123");
}

// Mixes UTF-8 and Latin-1 frames in one tag and includes some that 2.3 does not define, such as
// TDRC, TMOO and TIPL. The comment text is split before its last letter because a hex escape would
// otherwise take the d as one more digit.
QByteArray frames24()
{
    using namespace tagbytes;
    return frame4("TIT2", utf8("Old \xC5\xA1title")) + frame4("TPE1", utf8("Bj\xC3\xB6rk \xE2\x98\x85"))
           + frame4("TALB", utf8("Album")) + frame4("TDRC", utf8("2003-05-01T12:30"))
           + frame4("TDOR", latin1("1999-03")) + frame4("TDRL", latin1("2004-02-01")) + frame4("TRCK", latin1("7"))
           + frame4("TCON", latin1("24")) + frame4("TSOP", utf8("Bjork")) + frame4("TSOA", utf8("Album sort"))
           + frame4("TSOT", utf8("Title sort")) + frame4("TMOO", utf8("Calm")) + frame4("TPRO", utf8("2004 Producer"))
           + frame4("TSST", utf8("Set subtitle")) + frame4("TDTG", latin1("2020-01-02T03:04:05"))
           // Frames the tag model does not decode, kept all the same.
           + frame4("TCMP", latin1("1")) + frame4("TSO2", utf8("Bj\xC3\xB6rk, The"))
           + frame4("TIPL", QByteArray(1, '\3') + "producer" + QByteArray(1, '\0') + "Someone")
           + frame4("COMM", QByteArray(1, '\3') + "eng" + QByteArray(1, '\0') + "Sm\xC3\xB8rrebr\xC3\xB8" "d")
           + frame4("TXXX", QByteArray(1, '\3') + "CATALOG" + QByteArray(1, '\0') + "\xE2\x84\x96 42")
           + frame4("USLT", QByteArray(1, '\3') + "eng" + QByteArray(1, '\0') + "\xE2\x99\xAA la la")
           + frame4("APIC", QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(4) + "Back"
                                + QByteArray(1, '\0') + picture());
}

// Frames as 2.4 writers also store them: with a data length indicator (0x0001)
// or unsynchronised (0x0002), among them a chapter and its table of contents.
QByteArray flaggedFrames24()
{
    using namespace tagbytes;
    // Puts the size of the given body in front as four bytes of seven bits each, so the two bytes
    // of latin1("1") get 00 00 00 02.
    const auto withLength = [](const QByteArray &body) { return syncSafe(quint32(body.size())) + body; };
    // Inserts a zero after every FF byte. A byte order mark FF FE becomes FF 00 FE, and the letter
    // U+00FF, stored as FF 00, becomes FF 00 00; the texts below contain that letter so that there
    // is a real zero to tell from an inserted one. The body is taken by value, so the caller's
    // copy stays as it was.
    const auto unsynchronised = [](QByteArray body) {
        return body.replace(QByteArray("\xFF", 1), QByteArray("\xFF\0", 2));
    };
    // Start and end time, then the start and end byte offsets. All bits set in an offset means
    // that it is not used and the times count.
    const QByteArray times = bigEndian(0) + bigEndian(5000) + bigEndian(0xFFFFFFFF) + bigEndian(0xFFFFFFFF);
    // The element ID includes its terminating zero, hence the length of 4. The TIT3 body is 201
    // bytes, above 127 on purpose of the size field: seven-bit bytes give 01 49 at its end, plain
    // bytes 00 C9, so embedded frames carried over with the wrong kind of size would no longer be
    // read correctly.
    const QByteArray chap = QByteArray("ch1\0", 4) + times + frame4("TIT2", utf8("Kapitel \xC3\xBC")) +
                            frame4("TIT3", latin1(QByteArray(200, 'c').constData()));
    // Flag byte 3 is top-level plus ordered, followed by a count of one child. The child's ID has
    // to equal the chapter's, zero included, or the table would point at nothing.
    const QByteArray ctoc = QByteArray("toc\0", 4) + char(3) + char(1) + QByteArray("ch1\0", 4) +
                            frame4("TIT2", utf16(QStringLiteral("Inhalt")));
    // The last argument holds the format flags: 0x01 data length, 0x02 unsynchronised, 0x03 both.
    return frame4("TIT2", latin1("Old title")) + frame4("TPE1", utf8("Bj\xC3\xB6rk")) +
           frame("TCMP", withLength(latin1("1")), true, 0, 0x01) +
           frame("TSO2", unsynchronised(utf16(QStringLiteral("Bj\u00F6rk, The \u00FF"))), true, 0, 0x02) +
           frame("TPE3", withLength(unsynchronised(utf16(QStringLiteral("Conductor \u00FF")))), true, 0,
                 0x03) +
           frame("CHAP", withLength(unsynchronised(chap)), true, 0, 0x03) +
           frame("CTOC", withLength(ctoc), true, 0, 0x01);
}

// A compressed frame cannot go into 2.3 as it is: the tag keeps its version.
QByteArray compressedFrame24()
{
    using namespace tagbytes;
    const QByteArray text = latin1("Compressed composer");
    // qCompress puts four bytes with the uncompressed length before the zlib stream; they are cut
    // off and replaced by the frame's own data length, here 20 as seven-bit bytes. Flag 0x09 is
    // compression, 0x08, together with that data length, 0x01.
    return frame4("TIT2", latin1("Old title")) +
           frame("TCOM", syncSafe(quint32(text.size())) + qCompress(text).mid(4), true, 0, 0x09);
}

// Version 2.2 has three-letter IDs, a plain three-byte size with the highest byte first, and no
// flags. The title body of 10 bytes gets the size 00 00 0A.
QByteArray frame22(const char *id, const QByteArray &body)
{
    QByteArray out(id, 3);
    out.append(char(body.size() >> 16)).append(char(body.size() >> 8)).append(char(body.size()));
    return out + body;
}

QByteArray frames22()
{
    // PIC names its format with exactly three letters and no terminator, where APIC has a
    // zero-terminated MIME type. Its body of 3015 bytes needs more than one size byte: 00 0B C7.
    return frame22("TT2", latin1("Old title")) + frame22("TP1", latin1("Artist")) + frame22("TAL", latin1("Album"))
           + frame22("TRK", latin1("3/9")) + frame22("TYE", latin1("1999")) + frame22("TCO", latin1("(17)"))
           + frame22("TCM", latin1("Composer"))
           + frame22("COM", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "A comment")
           + frame22("ULT", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "la la")
           + frame22("TXX", QByteArray(1, '\0') + "MyKey" + QByteArray(1, '\0') + "My value")
           + frame22("PIC", QByteArray(1, '\0') + "JPG" + char(3) + "Front" + QByteArray(1, '\0') + picture());
}

// The file written for the test is head, audio and tail joined; each of them may be empty.
struct Fixture {
    const char *name;
    QByteArray head;  // tags in front of the audio
    QByteArray audio; // the bytes that must not move
    QByteArray tail;  // tags behind it
    // Selects the file extension, the reader and the way the audio is compared.
    bool ogg = false;
};

// Builds the files from the same audio block, apart from the Ogg one, so the cases differ in their
// tags only. The artists differ from tag to tag, which makes it visible if a value moves from one
// tag into another.
QList<Fixture> fixtures()
{
    using namespace mp3fixture;
    using namespace tagbytes;
    const QByteArray audio = mpegFrames(60);
    const QByteArray v1 = id3v1("Old title", "V1 artist", 2, 17, "2004");
    // Version 1.0: no track, the comment takes all thirty bytes.
    const QByteArray v10 = QByteArray("TAG") + field("Old title", 30) + field("V1 artist", 30) + field("Album", 30)
                           + "1999" + "A comment of thirty characters" + char(12);
    const auto latin = [](const char *t) { return latin1(t); };
    // The added star is outside Latin-1, so these texts cannot pass through a one-byte encoding
    // unnoticed; the big-endian variant uses U+010D in the same way.
    const auto wide = [](const char *t) { return utf16(QString::fromLatin1(t) + QString::fromUtf8(" \xE2\x98\x85")); };
    const auto wideBE = [](const char *t) { return utf16(QString::fromLatin1(t) + QString::fromUtf8(" \xC4\x8D"), true); };
    const QList<QPair<QByteArray, QByteArray>> ape = {
        {"Title", "Ape title"}, {"Artist", "Ape artist"}, {"Album", "Ape album"}, {"Year", "2001"},
        {"Track", "4"},         {"Genre", "Jazz"},         {"Comment", "Ape comment"}, {"Custom", "kept"}};
    oggtest::FileSpec ogg;
    // Has ARTIST and TITLE twice, a key in lower case and both COMMENT and DESCRIPTION, so that
    // merging, dropping or mixing up comments shows.
    ogg.entries = {"TITLE=Old title", "ARTIST=One", "ARTIST=Two", "album=Lower-case key",
                   "REPLAYGAIN_TRACK_GAIN=-6.20 dB", "DATE=2004-05-01", "TRACKNUMBER=7", "GENRE=Jazz",
                   "COMMENT=A comment", "DESCRIPTION=Kept too", "TITLE=Second title"};

    // The number after the frames is the padding in bytes; the big-endian case has none. Lyrics3
    // and APEv2 appear in both orders behind the audio, with the ID3v1 block last each time.
    return {
        {"2.3 Latin-1", tag(3, frames23(latin), 300), audio, v1},
        {"2.3 UTF-16", tag(3, frames23(wide), 300), audio, v1},
        {"2.3 UTF-16 big-endian, no padding", tag(3, frames23(wideBE)), audio, QByteArray()},
        {"2.4 UTF-8", tag(4, frames24(), 200), audio, QByteArray()},
        {"2.4 frames stored with a data length or unsynchronised", tag(4, flaggedFrames24(), 200), audio,
         QByteArray()},
        {"2.4 with a compressed frame", tag(4, compressedFrame24(), 100), audio, QByteArray()},
        {"2.2", tag(2, frames22(), 100), audio, QByteArray()},
        {"ID3v1 only", QByteArray(), audio, v1},
        {"ID3v1.0 with a comment of thirty characters", QByteArray(), audio, v10},
        {"ID3v1 and ID3v2",
         tag(3, frame3("TIT2", latin1("Old title")) + frame3("TPE1", latin1("V2 artist")), 50), audio, v1},
        {"APEv2, Lyrics3 and ID3v1 behind the audio", QByteArray(), audio,
         apeTag(ape) + lyrics3("la la") + v1},
        {"Lyrics3, APEv2 and ID3v1 behind the audio", tag(3, frame3("TIT2", latin1("Old title"))), audio,
         lyrics3("la la") + apeTag(ape) + v1},
        // The whole file is the head here; its audio pages are compared on their own.
        {"Ogg with unknown and repeated comments", oggtest::buildFile(ogg), QByteArray(), QByteArray(), true},
    };
}

// Header, frames, padding and footer of the tag at the start of a file.
qint64 tagSizeOf(const QByteArray &file)
{
    // Expects a file that starts with "ID3" and has a whole header: the size stands at offset 6,
    // behind the mark, two version bytes and the flags. Each size byte carries seven bits, so 00
    // 00 02 01 is 2 * 128 + 1 = 257. The size leaves out the header of 10 bytes and the footer of
    // another 10, which only 2.4 has and announces with flag 0x10.
    const auto *b = reinterpret_cast<const uchar *>(file.constData() + 6);
    const qint64 size = qint64(b[0]) << 21 | qint64(b[1]) << 14 | qint64(b[2]) << 7 | b[3];
    return size + ((file[3] == 4 && (file[5] & 0x10)) ? 20 : 10);
}

// The fields that differ, "KEY: [before] -> [after]" a line; empty when none.
std::string differences(const Fields &before, const Fields &after)
{
    // Takes the keys of both sides, so lost and added fields are reported as well as changed ones.
    // A missing key reads as an empty list: a lost second artist gives "ARTIST: [One|Two] ->
    // [One]".
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    QString out;
    for (const QString &key : keys) {
        if (before.value(key) != after.value(key))
            out += QStringLiteral("%1: [%2] -> [%3]\n")
                       .arg(key, before.value(key).join(QLatin1Char('|')), after.value(key).join(QLatin1Char('|')));
    }
    return out.toStdString();
}

// Expects the tool in the same directory as the test program.
QString toolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
}

} // namespace

// For each fixture, writes the file, reads it with TagLib, lets the tool set the title and reads
// it again. The two readings are compared without their titles, then the raw audio is compared, so
// a fault in the tags and one in the audio are reported separately. The first reading has to come
// before the tool runs, as the tool writes to the same path.
TEST(TagLibRoundTrip, ATitleChangeChangesTheTitleAndNothingElse)
{
    // Stops here with a clear message if the tool is not built, instead of failing at every
    // fixture.
    ASSERT_TRUE(QFileInfo::exists(toolPath()));
    zvtest::ScopedHome home; // settings and side files of the tool
    QTemporaryDir dir;
    int index = 0;
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        // The running number gives each fixture a file of its own, so nothing written for one case
        // can affect the next.
        const QString path = dir.filePath(QStringLiteral("file%1.%2").arg(index++).arg(f.ogg ? "ogg" : "mp3"));
        const QByteArray original = f.head + f.audio + f.tail;
        ASSERT_TRUE(zvtest::writeAll(path, original));
        const Reading before = f.ogg ? readOgg(path) : readMpeg(path);

        QProcess tool;
        tool.start(toolPath(), {QStringLiteral("--set"), QStringLiteral("title=X"), path});
        // Also fails when the tool could not be started. Being an ASSERT, it ends the whole test,
        // while the EXPECT checks below let the remaining fixtures run.
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        const Reading after = f.ogg ? readOgg(path) : readMpeg(path);
        // Compares the whole list, so exactly one title may remain: the two TITLE comments of the
        // Ogg fixture have to give way to a single "X".
        EXPECT_EQ(after.shown.value(QStringLiteral("TITLE")), QStringList{QStringLiteral("X")});
        Fields shownBefore = before.shown, shownAfter = after.shown;
        shownBefore.remove(QStringLiteral("TITLE"));
        shownAfter.remove(QStringLiteral("TITLE"));
        EXPECT_EQ(differences(shownBefore, shownAfter), "");
        // Each tag the file had still holds what it held.
        for (auto it = before.perTag.begin(); it != before.perTag.end(); ++it) {
            // A tag that is gone afterwards reads as an empty map, so its fields are reported as
            // lost. A tag the tool adds is not visited by this loop; its fields count in the shown
            // ones above.
            Fields was = it.value(), now = after.perTag.value(it.key());
            was.remove(QStringLiteral("TITLE"));
            now.remove(QStringLiteral("TITLE"));
            EXPECT_EQ(differences(was, now), "") << it.key().toStdString();
        }
        EXPECT_EQ(after.binaryFrames.join(QLatin1Char('\n')).toStdString(),
                  before.binaryFrames.join(QLatin1Char('\n')).toStdString());

        const QByteArray now = zvtest::readAll(path);
        if (f.ogg) {
            // The Ogg fixture has its whole file in head and no separate audio block, so its pages
            // are compared by granule and body.
            EXPECT_EQ(oggAudio(now), oggAudio(original));
        } else {
            // The audio follows the new tag directly, and as much follows it as before.
            const qint64 start = now.startsWith("ID3") ? tagSizeOf(now) : 0;
            // The new ID3v2 tag may be longer or shorter than the old one, so the position comes
            // from its own header; without a tag the audio starts at 0.
            EXPECT_EQ(now.mid(start, f.audio.size()), f.audio);
            // The tool keeps the file's tags behind the audio as they were: a
            // file without ID3v1 block gains none.
            const QByteArray tail = now.mid(start + f.audio.size());
            // Compares the length alone, which is enough to notice an added or dropped block; the
            // fields of the ID3v1 and APE tags were compared above.
            EXPECT_EQ(tail.size(), f.tail.size());
        }
    }
}
