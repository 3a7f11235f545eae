/*
 * Writes list rows as an XML rowset and reads it back through the XML wrapper, so that both the
 * raw bytes and the parsed values are checked. A character that ISO-8859-1 cannot hold becomes a
 * numeric reference, and one that XML forbids becomes U+FFFD. A saved file is compared with the
 * result built in memory, so the two must stay identical byte for byte.
 */
#include "mainwindow/core/RowsetXml.h"
#include "foundation/core/HelperRoutines.h"

#include "platform/XmlDocument.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TListItemData rowOf(const QString &artist, const QString &title)
{
    TListItemData r;
    r.FileName = title + QStringLiteral(".mp3");
    r.Path = QStringLiteral("/music/");
    r.Artist = artist;
    r.Title = title;
    r.RecordingYear = 1999;
    // The LL suffix makes the product 64-bit; in int it would overflow before the assignment. The
    // value 5368709120 must come back whole in filesize_int.
    r.FileSize = 5LL * 1024 * 1024 * 1024; // beyond 32 bits
    r.TagKind = 3;
    r.IsVBR = 1;
    r.ChannelMode = 1;
    r.TrackNumber = 3;
    r.TrackTotal = 12;
    return r;
}

} // namespace

TEST(RowsetXmlTest, ADocumentOfTwoRowsParsesWithItsSchemaAndValues)
{
    // The artist holds markup characters and both kinds of quote, which would end the attribute or
    // start a tag if written raw. The title has one character inside Latin-1, one outside it and
    // one beyond 16 bits.
    const TListItemData first = rowOf(QStringLiteral("A&B <x> 'q' \"d\""), QStringLiteral("Café Ж 😀"));
    const TListItemData second = rowOf(QStringLiteral("Plain"), QStringLiteral("T"));
    const QByteArray bytes = RowsetXml({&first, &second});

    ASSERT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</rs:data>\r\n</xml>\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Declared ISO-8859-1 and written so: é is one byte, the rest references.
    EXPECT_TRUE(bytes.contains("Caf\xE9"));
    // Ж is U+0416, decimal 1046. The emoji is U+1F600, held as two UTF-16 units, and must become
    // the single reference 128512 rather than two.
    EXPECT_TRUE(bytes.contains("&#1046;"));
    EXPECT_TRUE(bytes.contains("&#128512;"));
    // C3 A9 is é in UTF-8, which would contradict the declared encoding.
    EXPECT_FALSE(bytes.contains("\xC3\xA9"));

    Xml::Error error;
    const Xml::Document document = Xml::Document::fromBytes(bytes, &error);
    ASSERT_FALSE(document.isNull()) << error.toString().toStdString();
    EXPECT_EQ(document.encoding().toUpper(), QStringLiteral("ISO-8859-1"));
    const Xml::Node root = document.documentElement();
    EXPECT_EQ(root.name(), QStringLiteral("xml"));

    // The wrapper names attributes by their local names.
    const QList<Xml::Node> types = root.firstChild().firstChild().children(QStringLiteral("AttributeType"));
    ASSERT_EQ(types.size(), 52);
    for (int i = 0; i < types.size(); ++i) {
        // Column numbers count from 1, so index 0 carries number 1 and index 51 carries 52.
        EXPECT_EQ(types[i].attribute(QStringLiteral("number")), QString::number(i + 1));
        EXPECT_EQ(types[i].attribute(QStringLiteral("basecolumn")),
                  types[i].attribute(QStringLiteral("name")));
    }
    EXPECT_EQ(types[0].attribute(QStringLiteral("name")), QStringLiteral("filename"));
    EXPECT_EQ(types[51].attribute(QStringLiteral("name")), QStringLiteral("channels"));
    EXPECT_EQ(types[11].firstChild().attribute(QStringLiteral("type")), QStringLiteral("int"));
    EXPECT_EQ(types[14].firstChild().attribute(QStringLiteral("maxLength")), QStringLiteral("3"));

    const QList<Xml::Node> rows = root.firstChild(QStringLiteral("data")).children(QStringLiteral("row"));
    ASSERT_EQ(rows.size(), 2);
    const Xml::Node row = rows[0];
    EXPECT_EQ(row.attribute(QStringLiteral("artist")), first.Artist);
    EXPECT_EQ(row.attribute(QStringLiteral("title")), first.Title);
    EXPECT_EQ(row.attribute(QStringLiteral("path")), QStringLiteral("/music/"));
    EXPECT_EQ(row.attribute(QStringLiteral("recyear")), QStringLiteral("1999"));
    EXPECT_EQ(row.attribute(QStringLiteral("filesize_int")), QStringLiteral("5368709120"));
    EXPECT_EQ(row.attribute(QStringLiteral("tags")), QStringLiteral("21"));
    EXPECT_EQ(row.attribute(QStringLiteral("track")), QStringLiteral("03/12"));
    EXPECT_EQ(row.attribute(QStringLiteral("enctype")), QStringLiteral("VBR"));
    EXPECT_EQ(row.attribute(QStringLiteral("enctype_int")), QStringLiteral("1"));
    EXPECT_EQ(row.attribute(QStringLiteral("channels")), QStringLiteral("Joint Stereo"));
    EXPECT_EQ(rows[1].attribute(QStringLiteral("artist")), QStringLiteral("Plain"));
}

TEST(RowsetXmlTest, Latin1BytesReferenceWhatLatin1CannotHold)
{
    // U+00FF is the last code Latin-1 holds and stays one byte; U+0100, decimal 256, is the first
    // beyond it.
    EXPECT_EQ(Latin1XmlBytes(QStringLiteral("a\u00FF\u0100")), QByteArray("a\xFF&#256;"));
    // Half a surrogate pair is no character, so the replacement character U+FFFD, decimal 65533,
    // is written.
    EXPECT_EQ(Latin1XmlBytes(QString(QChar(0xD800))), QByteArray("&#65533;"));
    // A parser turns raw tabs and line breaks in an attribute into spaces, so they are written as
    // references to survive reading.
    EXPECT_EQ(Latin1XmlBytes(QStringLiteral("a\tb\r\nc")), QByteArray("a&#9;b&#13;&#10;c"));
    // XML 1.0 forbids this control character even as a reference.
    EXPECT_EQ(Latin1XmlBytes(QStringLiteral("x\u0001y")), QByteArray("x&#65533;y"));
}

TEST(RowsetXmlTest, LineBreaksAndControlCharactersKeepTheDocumentReadable)
{
    TListItemData row = rowOf(QStringLiteral("A"), QStringLiteral("T"));
    row.Comment = QStringLiteral("line one\r\nline two\tend\u0007");
    const QByteArray bytes = RowsetXml({&row});

    Xml::Error error;
    const Xml::Document document = Xml::Document::fromBytes(bytes, &error);
    ASSERT_FALSE(document.isNull()) << error.toString().toStdString();
    const Xml::Node read = document.documentElement().firstChild(QStringLiteral("data")).firstChild();
    EXPECT_EQ(read.attribute(QStringLiteral("comment")), QStringLiteral("line one\r\nline two\tend\uFFFD"));
}

TEST(RowsetXmlTest, SavingReplacesTheFileOrThrowsAndLeavesIt)
{
    zvtest::ScopedHome home;
    const TListItemData row = rowOf(QStringLiteral("A"), QStringLiteral("T"));
    const QString target = home.file(QStringLiteral("list.xml"));
    ASSERT_TRUE(zvtest::writeAll(target, "old"));
    SaveRowsetXml(target, {&row});
    EXPECT_EQ(zvtest::readAll(target), RowsetXml({&row}));

    // The folders on the way are not created: the call throws and no file appears.
    const QString missingFolder = home.file(QStringLiteral("no/such/folder/list.xml"));
    EXPECT_THROW(SaveRowsetXml(missingFolder, {&row}), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}
