/*
 * Checks the text form of a window's placement, five numbers parted by "|" in the order state,
 * left, top, width, height. ParseWindowOptions falls back field by field, a bad position to 0 and
 * a bad size to 790 by 590, and it reads back what FormatWindowOptions writes.
 */
#include "mainwindow/core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char *text;
    int state, left, top, width, height;
};

TEST(WindowPlacementTest, ReadsTheFiveFieldsAndReplacesBoundsOutOfRange)
{
    // In "abcd600" the state, left, top and width are empty and use up a, b, c and d, which leaves
    // 600 for the height.
    const PlacementCase cases[] = {
        {"2|10|10|500|400", 2, 10, 10, 500, 400},
        {"0|-8|-8|800|600", 0, 0, 0, 800, 600},
        {"0|0|0|5000|590", 0, 0, 0, 790, 590},
        {"0|0|0|790|3000", 0, 0, 0, 790, 590},
        // Past 16 bits the value wraps before it is checked.
        {"0|65536|3|790|590", 0, 0, 3, 790, 590},
        {"0|x|y|z|h", 0, 0, 0, 790, 590},
        // Without "|" every field is empty and one character goes with each.
        {"abcd600", 0, 0, 0, 790, 600},
        {"", 0, 0, 0, 790, 590},
        {"1|5|6|7", 1, 5, 6, 790, 590},
    };
    for (const PlacementCase &c : cases) {
        const TWindowPlacement p = ParseWindowOptions(QString::fromLatin1(c.text));
        EXPECT_EQ(p.State, c.state) << c.text;
        EXPECT_EQ(p.Left, c.left) << c.text;
        EXPECT_EQ(p.Top, c.top) << c.text;
        EXPECT_EQ(p.Width, c.width) << c.text;
        EXPECT_EQ(p.Height, c.height) << c.text;
    }
}

TEST(WindowPlacementTest, WritesWhatItReads)
{
    const QString text = FormatWindowOptions(0, 12, 34, 1024, 700);
    EXPECT_EQ(text, QStringLiteral("0|12|34|1024|700"));
    const TWindowPlacement p = ParseWindowOptions(text);
    EXPECT_EQ(p.Left, 12);
    EXPECT_EQ(p.Height, 700);
}

} // namespace
