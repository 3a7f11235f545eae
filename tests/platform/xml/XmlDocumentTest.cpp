/*
 * Exercises the XML wrapper from parsing to transformation: reading, XPath selection, editing,
 * saving, error positions, refused input and XSLT. Most tests parse a literal with fromBytes(),
 * check that the document is not null, and then walk its nodes. Failures are reported by a null or
 * empty result plus an optional Xml::Error, so the tests look at both. Files are written to
 * temporary folders.
 */
#include "platform/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The accented letter is a character reference, so these bytes are plain ASCII and read the same
// whatever the source file's encoding. The tests count on two columns and one note under the root.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<template version="1.4">
  <column name="Title" width="120"/>
  <column name="Artist" width="90" hidden="1"/>
  <note>caf&#233; &amp; more</note>
</template>
)";

} // namespace

TEST(XmlDocument, ReadsWalksAndSelects)
{
    Xml::Error error;
    const Xml::Document doc = Xml::Document::fromBytes(kTemplate, &error);
    ASSERT_FALSE(doc.isNull()) << error.toString().toStdString();
    EXPECT_EQ(doc.encoding(), QStringLiteral("ISO-8859-1"));

    const Xml::Node root = doc.documentElement();
    EXPECT_EQ(root.name(), QStringLiteral("template"));
    EXPECT_EQ(root.attribute(QStringLiteral("version")), QStringLiteral("1.4"));
    EXPECT_EQ(root.attribute(QStringLiteral("missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    // Passing a name filters the children. Without one, as below, all child elements are returned,
    // and the line breaks and indentation between them are not counted: two columns and a note
    // make 3.
    const QList<Xml::Node> columns = root.children(QStringLiteral("column"));
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].attribute(QStringLiteral("name")), QStringLiteral("Artist"));
    EXPECT_EQ(root.children().size(), 3);

    // A relative path starts at the root element, not at the document, so column finds the root's
    // children. An absolute path has to name the root first.
    EXPECT_EQ(doc.selectList(QStringLiteral("column[@hidden='1']")).size(), 1);
    EXPECT_EQ(doc.selectSingle(QStringLiteral("/template/note")).text(), QString::fromUtf8("café & more"));
    EXPECT_TRUE(doc.selectSingle(QStringLiteral("nothing")).isNull());

    Xml::Error xpathError;
    // A broken expression gives an empty list, just like one that matches nothing. The error
    // object is what tells the two apart.
    EXPECT_TRUE(doc.selectList(QStringLiteral("column[@"), &xpathError).isEmpty());
    EXPECT_TRUE(xpathError.isSet());
}

TEST(XmlDocument, SavesInDeclaredEncodingAndRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("columns.xml"));

    Xml::Document doc = Xml::Document::fromBytes(kTemplate);
    ASSERT_FALSE(doc.isNull());
    Xml::Node added = doc.documentElement().appendChild(QStringLiteral("column"));
    // The value holds the characters that markup reserves, so saving must escape them and reading
    // must restore them exactly.
    added.setAttribute(QStringLiteral("name"), QString::fromUtf8("Année <\"&'>"));
    // The text is taken literally, not as markup: the five characters of the entity must
    // themselves be escaped on saving, or the file would read back as a & b.
    added.setText(QStringLiteral("a &amp; b"));
    ASSERT_TRUE(doc.save(path));

    // Reads the raw bytes, since a parsed document would hide the encoding. The literal compared
    // below is split after the E9 escape because a hex escape takes in as many hex digits as
    // follow, and the next letter, e, is one.
    const QByteArray written = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Latin-1 on disk: é is one byte, not two.
    EXPECT_TRUE(written.contains("Ann\xE9" "e"));
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));

    const Xml::Document again = Xml::Document::fromFile(path);
    ASSERT_FALSE(again.isNull());
    // The new column was appended after the note, so it is the last of the three columns.
    const Xml::Node last = again.documentElement().children(QStringLiteral("column")).last();
    EXPECT_EQ(last.attribute(QStringLiteral("name")), QString::fromUtf8("Année <\"&'>"));
    EXPECT_EQ(last.text(), QStringLiteral("a &amp; b"));
}

TEST(XmlDocument, CreatedDocumentAndNodeRemoval)
{
    Xml::Document doc = Xml::Document::create(QStringLiteral("root"));
    Xml::Node a = doc.documentElement().appendChild(QStringLiteral("a"));
    doc.documentElement().appendChild(QStringLiteral("b"));
    // Removing a node also clears the handle it was called on, so a must not be used as a node
    // afterwards.
    a.remove();
    EXPECT_TRUE(a.isNull());
    ASSERT_EQ(doc.documentElement().children().size(), 1);
    EXPECT_EQ(doc.documentElement().firstChild().name(), QStringLiteral("b"));
    // A created document has no declaration to take an encoding from, so it is written as UTF-8.
    EXPECT_TRUE(doc.toBytes().contains("encoding=\"UTF-8\""));
}

TEST(XmlDocument, MalformedDocumentsGiveLineAndColumn)
{
    // A line of 0 means that just the presence of an error is checked, as empty input has no
    // position to point at.
    struct Case {
        const char *text;
        int line;
    };
    const Case cases[] = {
        {"<a>\n<b></a>", 2},
        {"<a attr=noquote/>", 1},
        {"", 0},
        {"<?xml version=\"1.0\"?>\n\n<a><b>text</b>\n<c>", 4},
    };
    for (const Case &c : cases) {
        Xml::Error error;
        EXPECT_TRUE(Xml::Document::fromBytes(c.text, &error).isNull()) << c.text;
        EXPECT_TRUE(error.isSet()) << c.text;
        if (c.line > 0) {
            EXPECT_EQ(error.line, c.line) << c.text;
            EXPECT_GT(error.column, 0) << c.text;
        }
    }
    Xml::Error missing;
    EXPECT_TRUE(Xml::Document::fromFile(QStringLiteral("/nonexistent/x.xml"), &missing).isNull());
    EXPECT_TRUE(missing.message.contains(QStringLiteral("/nonexistent/x.xml")));

    // A message naming a file with "%2" in it keeps the name as it is.
    const Xml::Error named{QStringLiteral("cannot read /m/100%2 hits.xml"), 3, 7};
    // Filling in the message first and the numbers in later QString::arg() calls would break this:
    // the 3 would replace the name's own %2 and give "1003 hits".
    EXPECT_EQ(named.toString(), QStringLiteral("cannot read /m/100%2 hits.xml (line 3, column 7)"));
}

TEST(XmlDocument, EntityDeclarationsAndExternalReadsAreRefused)
{
    // The first text would expand to just 10 x 10 x 3 = 300 characters, so a limit on size alone
    // would hardly stop it. The last one has a plain <r/> as its body, so its parameter entity is
    // the sole reason to refuse it.
    const char *hostile[] = {
        // Expansion bomb.
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<lolz>&lol3;</lolz>",
        // External entity reading a local file.
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        // Parameter entity.
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x\"> %p;]><r/>",
    };
    for (const char *text : hostile) {
        Xml::Error error;
        EXPECT_TRUE(Xml::Document::fromBytes(text, &error).isNull()) << text;
        EXPECT_TRUE(error.isSet());
    }
    // An external DTD reference alone is not fetched; the document still reads.
    const Xml::Document withDtd = Xml::Document::fromBytes(
        "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"http://127.0.0.1:1/r.dtd\"><r>ok</r>");
    ASSERT_FALSE(withDtd.isNull());
    EXPECT_EQ(withDtd.documentElement().text(), QStringLiteral("ok"));
}

TEST(XmlDocument, XsltTransformAndItsLimits)
{
    const Xml::Document data = Xml::Document::fromBytes(kTemplate);
    const Xml::Document sheet = Xml::Document::fromBytes(R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:for-each select="template/column"><xsl:value-of select="@name"/>;</xsl:for-each></xsl:template>
</xsl:stylesheet>)");
    ASSERT_FALSE(sheet.isNull());
    Xml::Error error;
    // With the text output method the result is bare bytes, without a declaration or a root
    // element: each column's name followed by a semicolon.
    EXPECT_EQ(data.transformToBytes(sheet, &error), QByteArray("Title;Artist;"));
    EXPECT_FALSE(error.isSet());

    // Here the result is kept as a tree, so the stylesheet has to produce a root element. The two
    // copied columns become its children.
    const Xml::Document tree = data.transform(Xml::Document::fromBytes(R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><names><xsl:copy-of select="template/column"/></names></xsl:template>
</xsl:stylesheet>)"));
    ASSERT_FALSE(tree.isNull());
    EXPECT_EQ(tree.documentElement().children().size(), 2);

    // A stylesheet may not write files.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("written.txt"));
    const Xml::Document writer = Xml::Document::fromBytes(QStringLiteral(R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/"><exsl:document href="%1">x</exsl:document><r/></xsl:template>
</xsl:stylesheet>)").arg(target).toUtf8());
    // The stylesheet itself is well-formed and loads, so the write has to be stopped while the
    // transformation runs.
    ASSERT_FALSE(writer.isNull());
    Xml::Error writeError;
    // Whether the run fails or goes on without the write is left open; the file's absence is what
    // counts.
    data.transform(writer, &writeError);
    EXPECT_FALSE(QFile::exists(target));
}
