// The subtrack list of a mix tag as the main window reads and rates it.

#include "player/core/CUEPointsHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each subtrack lacks something different: the first has no remix, the second no artist, the third
// neither title nor rating. Lyricist and VendorNote are there to be carried through a write.
const QString kMix = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Tracks>\r\n"
    "<Track><Artist>DJ One</Artist><Title>Opening</Title><SongLength>300</SongLength><Rating>2</Rating>"
    "<Lyricist>Somebody</Lyricist></Track>\r\n"
    "<Track><Title>Intro</Title><Remix>Club Mix</Remix><SongLength>240</SongLength><Rating>0</Rating>"
    "<VendorNote kind=\"x\">kept</VendorNote></Track>\r\n"
    "<Track><Artist>Caf\u00e9 &amp; Co</Artist><SongLength>420</SongLength></Track>\r\n"
    "</Tracks>");

} // namespace

TEST(CUEPointsHandlerTest, TheListReadsAsTheMenuShowsIt)
{
    TCUEPointsHandler cue;
    ASSERT_TRUE(cue.SetXML(kMix)) << cue.Error().toStdString();
    ASSERT_EQ(cue.Count(), 3);
    EXPECT_EQ(cue.Caption(0), QStringLiteral("1. DJ One - Opening"));
    // A missing artist gets a placeholder, and the remix follows in brackets only where there is
    // one.
    EXPECT_EQ(cue.Caption(1), QStringLiteral("2. Unknown artist - Intro (Club Mix)"));
    EXPECT_EQ(cue.Caption(2), QStringLiteral("3. Caf\u00e9 & Co - Unknown title"));
    EXPECT_EQ(cue.EndSeconds(0), 300);
    // An end is the sum of the lengths up to and including that subtrack: 300 + 240 = 540, then
    // 540 + 420 = 960.
    EXPECT_EQ(cue.EndSeconds(1), 540);
    EXPECT_EQ(cue.EndSeconds(2), 960);
    EXPECT_EQ(cue.LengthText(2), QStringLiteral("07:00"));
    EXPECT_EQ(cue.LengthText(1), QStringLiteral("04:00"));
    EXPECT_EQ(cue.Rating(0), 2);
    // A missing Rating element reads as 0.
    EXPECT_EQ(cue.Rating(2), 0);
    EXPECT_EQ(cue.Remix(1), QStringLiteral("Club Mix"));
    // A loaded list checks its range: with three subtracks only 0 to 2 are valid.
    EXPECT_THROW(cue.Caption(3), std::out_of_range);
    EXPECT_THROW(cue.EndSeconds(-1), std::out_of_range);
}

TEST(CUEPointsHandlerTest, LongAndOddLengths)
{
    TCUEPointsHandler cue;
    ASSERT_TRUE(cue.SetXML(QStringLiteral("<Tracks><Track><SongLength>3725</SongLength></Track>"
                                          "<Track><SongLength>abc</SongLength></Track><Track/></Tracks>")));
    // Minutes are not carried into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(cue.LengthText(0), QStringLiteral("62:05"));
    EXPECT_EQ(cue.LengthText(1), QStringLiteral("00:00"));
    // Text that is no number and a missing length both add nothing, so the sum stays 3725.
    EXPECT_EQ(cue.EndSeconds(2), 3725);
    EXPECT_EQ(cue.Caption(2), QStringLiteral("3. Unknown artist - Unknown title"));
}

TEST(CUEPointsHandlerTest, ARatingGoesBackWithEveryOtherElement)
{
    TCUEPointsHandler cue;
    ASSERT_TRUE(cue.SetXML(kMix));
    cue.SetRating(1, 4);
    cue.SetRating(2, 5); // a subtrack without a rating gets one
    const QString xml = cue.GetXML();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<VendorNote kind=\"x\">kept</VendorNote>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Lyricist>Somebody</Lyricist>")));
    // The ampersand has to be escaped again, or the second handler could not parse the text.
    EXPECT_TRUE(xml.contains(QStringLiteral("Caf\u00e9 &amp; Co")));

    // A fresh handler shows that the ratings are in the text and not just in the first handler's
    // memory.
    TCUEPointsHandler again;
    ASSERT_TRUE(again.SetXML(xml)) << again.Error().toStdString();
    EXPECT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Rating(0), 2);
    EXPECT_EQ(again.Rating(1), 4);
    EXPECT_EQ(again.Rating(2), 5);
    EXPECT_EQ(again.Artist(2), QStringLiteral("Caf\u00e9 & Co"));
}

TEST(CUEPointsHandlerTest, AnEmptyTextKeepsTheListAndBadXmlLeavesNone)
{
    TCUEPointsHandler cue;
    EXPECT_EQ(cue.Count(), 0);
    // Without a list an index is not checked: the answer is 0, where a loaded list throws.
    EXPECT_EQ(cue.EndSeconds(5), 0);
    EXPECT_TRUE(cue.Caption(0).isEmpty());
    EXPECT_TRUE(cue.GetXML().isEmpty());
    cue.SetRating(0, 3); // nothing to rate, nothing thrown

    ASSERT_TRUE(cue.SetXML(kMix));
    // An empty text counts as success and leaves the loaded list alone.
    EXPECT_TRUE(cue.SetXML(QString()));
    EXPECT_EQ(cue.Count(), 3);
    EXPECT_EQ(cue.Caption(0), QStringLiteral("1. DJ One - Opening"));

    // The unclosed elements fail to parse, and the three subtracks loaded before are dropped
    // rather than kept.
    EXPECT_FALSE(cue.SetXML(QStringLiteral("<Tracks><Track>")));
    EXPECT_FALSE(cue.Error().isEmpty());
    EXPECT_EQ(cue.Count(), 0);
}
