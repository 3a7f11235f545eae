/*
 * Feeds artist records as XML text to LoadFromText() and checks the fields it fills. The parser
 * goes by the position of the root's children: two addresses, the value, the years, the biography,
 * the relations and the albums. Each load starts from an empty record, so nothing of an earlier
 * one may survive. Texts that are broken or define entities must leave the record empty rather
 * than half filled.
 */
#include "mainwindow/core/ArtistInfoData.h"

#include "foundation/helpers/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Seven children whose names the parser ignores: only their order counts.
const char *const kFullRecord = R"(<?xml version="1.0"?>
<artistinfo artist="Nina Simone">
  <first url="http://example.org/nina"/>
  <second url="http://example.org/nina/pictures"/>
  <rank value="97"/>
  <active formed="1954" disbanded="2003"/>
  <bio>Singer, songwriter &amp; pianist.</bio>
  <related>
    <a artist="Lisa Simone" type="2"/>
    <a artist="Miriam Makeba" type="x"/>
  </related>
  <albums>
    <album name="Pastel Blues" label="Philips" year="1965" type="1"/>
    <album name="Unknown" label="" year="soon" type=""/>
  </albums>
</artistinfo>)";

} // namespace

TEST(ArtistInfoDataTest, TheChildrenAreReadByPosition)
{
    TArtistInfoData info;
    info.LoadFromText(QString::fromUtf8(kFullRecord));
    EXPECT_EQ(info.Artist, QStringLiteral("Nina Simone"));
    EXPECT_EQ(info.URL1, QStringLiteral("http://example.org/nina"));
    EXPECT_EQ(info.URL2, QStringLiteral("http://example.org/nina/pictures"));
    // The value stays text, unlike the types and years further down, which are turned into
    // numbers.
    EXPECT_EQ(info.Value, QStringLiteral("97"));
    EXPECT_EQ(info.Formed, QStringLiteral("1954"));
    EXPECT_EQ(info.Disbanded, QStringLiteral("2003"));
    EXPECT_EQ(info.Biography, QStringLiteral("Singer, songwriter & pianist."));
    ASSERT_EQ(info.Relations.size(), 2u);
    EXPECT_EQ(info.Relations[0].Artist, QStringLiteral("Lisa Simone"));
    EXPECT_EQ(info.Relations[0].Type, 2);
    EXPECT_EQ(info.Relations[1].Type, 0); // not a number
    ASSERT_EQ(info.Discography.size(), 2u);
    EXPECT_EQ(info.Discography[0].Name, QStringLiteral("Pastel Blues"));
    EXPECT_EQ(info.Discography[0].Label, QStringLiteral("Philips"));
    EXPECT_EQ(info.Discography[0].Year, 1965);
    EXPECT_EQ(info.Discography[0].Type, 1);
    // "soon" and the empty type are no numbers and become 0. The album itself is kept, so one bad
    // attribute does not cost the entry.
    EXPECT_EQ(info.Discography[1].Year, 0);
    EXPECT_EQ(info.Discography[1].Type, 0);
}

TEST(ArtistInfoDataTest, WithoutASeventhChildTheDiscographyStaysEmpty)
{
    TArtistInfoData info;
    // Fills every field first. The second record has no disbanded year, no relations and no
    // albums, so "2003" or "Pastel Blues" would show up if the load did not clear old values.
    info.LoadFromText(QString::fromUtf8(kFullRecord));
    // A second record replaces the first one entirely.
    info.LoadFromText(
        QStringLiteral(R"(<r artist="Björk"><u url="a"/><u url="b"/><v value="1"/><f formed="1977"/>)"
                       R"(<b>Icelandic.</b><rel/></r>)"));
    EXPECT_EQ(info.Artist, QStringLiteral("Björk"));
    EXPECT_EQ(info.Disbanded, QString());
    EXPECT_EQ(info.Biography, QStringLiteral("Icelandic."));
    EXPECT_TRUE(info.Relations.empty());
    EXPECT_TRUE(info.Discography.empty());
}

TEST(ArtistInfoDataTest, RefusedOrForeignTextsLeaveTheBiographyEmpty)
{
    // The broken text and the first two entity cases carry the artist "x" ahead of the trouble, so
    // what was read before the refusal has to be dropped too. Even the harmless-looking internal
    // entity is refused, not expanded.
    const struct {
        const char *why;
        const char *text;
    } cases[] = {
        {"not XML", "Biography of Nina Simone"},
        {"empty", ""},
        {"broken", "<r artist=\"x\"><u/><u/><v/><f/><b>cut off"},
        {"internal entity",
         "<!DOCTYPE r [<!ENTITY boom \"big\">]><r artist=\"x\"><u/><u/><v/><f/><b>&boom;</b></r>"},
        {"entity expansion",
         "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<r artist=\"x\"><u/><u/><v/><f/><b>&b;&b;&b;&b;</b></r>"},
        {"external entity", "<!DOCTYPE r [<!ENTITY secret SYSTEM "
                            "\"file:///etc/passwd\">]><r><u/><u/><v/><f/><b>&secret;</b></r>"},
        {"network entity", "<!DOCTYPE r [<!ENTITY remote SYSTEM "
                           "\"http://127.0.0.1:9/bio\">]><r><u/><u/><v/><f/><b>&remote;</b></r>"},
    };
    for (const auto &c : cases) {
        TArtistInfoData info;
        // Set beforehand, since a new record has an empty biography anyway. The check then proves
        // that a refused text clears the old value.
        info.Biography = QStringLiteral("left over");
        info.LoadFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(info.Biography, QString()) << c.why;
        EXPECT_EQ(info.Artist, QString()) << c.why;
        EXPECT_TRUE(info.Relations.empty()) << c.why;
    }
}

TEST(ArtistInfoDataTest, TheDeclaredEncodingDoesNotDecodeTheTextTwice)
{
    // The plug-in's answer arrives as text; its declaration still names the
    // encoding of the bytes it was made from.
    TArtistInfoData info;
    // Both names hold letters outside ASCII. If the text were turned into UTF-8 bytes and then
    // read as the declared ISO-8859-1, "ó" with its two bytes C3 B3 would come out as "Ã³".
    info.LoadFromText(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                       "<r artist=\"Sigur Rós\"><u/><u/><v/><f/><b>Ágætis byrjun</b><rel/></r>"));
    EXPECT_EQ(info.Artist, QStringLiteral("Sigur Rós"));
    EXPECT_EQ(info.Biography, QStringLiteral("Ágætis byrjun"));
}
