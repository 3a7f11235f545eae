// The text rules behind the lyrics time stamps and the link button.
#include "tageditor/core/LyricsTimeStamps.h"
#include "tageditor/core/TagUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(LyricsTimeStamps, AreMinutesAndSecondsOrEmptyWithoutAPlayer)
{
    EXPECT_EQ(LyricsTimeStamps::Format(true, 0), QStringLiteral("[00:00]"));
    EXPECT_EQ(LyricsTimeStamps::Format(true, 62), QStringLiteral("[01:02]"));
    // Minutes go on past the hour.
    EXPECT_EQ(LyricsTimeStamps::Format(true, 3725), QStringLiteral("[62:05]"));
    EXPECT_EQ(LyricsTimeStamps::Format(false, 62), QStringLiteral("[]"));
}

TEST(LyricsTimeStamps, GoBehindTheStampsALineStartsWith)
{
    const struct {
        const char *line;
        const char *expected;
    } cases[] = {
        {"[00:10]Hello", "[00:10][00:30]Hello"},
        {"[00:10][00:20]Chorus", "[00:10][00:20][00:30]Chorus"},
        {"Plain words", "[00:30]Plain words"},
        {"Only [ an open bracket", "[00:30]Only [ an open bracket"},
        // Text between stamps moves in front with them.
        {"a[1]b[2]c", "a[1]b[2][00:30]c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LyricsTimeStamps::InsertIntoLine(QLatin1String(c.line), QStringLiteral("[00:30]")),
                  QLatin1String(c.expected))
            << c.line;
}

TEST(LyricsTimeStamps, AreFoundOnlyCloseToTheCaret)
{
    const QString line = QStringLiteral("[01:02]Hello world");
    const struct {
        int column;
        bool found;
    } cases[] = {
        {7, true},   // just after the stamp
        {3, true},   // inside it
        {1, true},   // after its "["
        {0, false},  // before it: its "]" is too far
        {8, false},  // one character past it
        {15, false}, // eight characters away
    };
    for (const auto &c : cases) {
        int from = -1;
        int to = -1;
        EXPECT_EQ(LyricsTimeStamps::FindNear(line, c.column, from, to), c.found) << c.column;
        if (c.found) {
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, 6);
        }
    }
    int from = 0;
    int to = 0;
    EXPECT_FALSE(LyricsTimeStamps::FindNear(QString(), 0, from, to));
    EXPECT_FALSE(LyricsTimeStamps::FindNear(QStringLiteral("no stamps"), 4, from, to));
}

TEST(LyricsTimeStamps, ReachLeftForTheOpeningBracketIsTheCallers)
{
    const QString line = QStringLiteral("[01:02]Hello");
    int from = -1;
    int to = -1;
    // Seven places left finds the "[" of a stamp just before the caret, six does not.
    EXPECT_TRUE(LyricsTimeStamps::FindNear(line, 7, from, to));
    EXPECT_FALSE(LyricsTimeStamps::FindNear(line, 7, from, to, 6));
    EXPECT_TRUE(LyricsTimeStamps::FindNear(line, 6, from, to, 6));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 6);
}

TEST(LyricsTimeStamps, ReplaceOverwritesTheStampsTextAndNeverPastItsBracket)
{
    const struct {
        const char *line;
        int from;
        int to;
        const char *stamp;
        const char *expected;
    } cases[] = {
        {"[00:10]Hello", 0, 6, "[01:23]", "[01:23]Hello"},
        {"a[00:10]b", 1, 7, "[01:23]", "a[01:23]b"},
        // A shorter stamp: its text is replaced whole, the words stay.
        {"[1:2]Hi", 0, 4, "[01:23]", "[01:23]Hi"},
        {"[]Hi", 0, 1, "[01:23]", "[01:23]Hi"},
        // A longer one keeps what the new text does not reach.
        {"[00:10:00]Hi", 0, 9, "[01:23]", "[01:23:00]Hi"},
        // No player: nothing changes.
        {"[00:10]Hello", 0, 6, "[]", "[00:10]Hello"},
        // Positions outside the line change nothing.
        {"[00:10", 0, 6, "[01:23]", "[00:10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LyricsTimeStamps::Replace(QLatin1String(c.line), c.from, c.to, QLatin1String(c.stamp)),
                  QLatin1String(c.expected))
            << c.line;
}

TEST(TagUrl, OnlyWebFtpAndMailAddressesAreOpened)
{
    const struct {
        const char *text;
        bool openable;
    } cases[] = {
        {"http://x.test", true},
        {"https://x.test/a?b=c", true},
        {"FTP://files.test/pub", true},
        {"mailto:someone@x.test", true},
        {"  http://x.test  ", true},
        {"file:///etc/passwd", false},
        {"javascript:x", false},
        {"/etc/passwd", false},
        {"www.x.test", false},
        {"http://", false},
        {"mailto:", false},
        {"smb://server/share", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagUrl::Openable(QLatin1String(c.text)).isValid(), c.openable) << c.text;
}

} // namespace
