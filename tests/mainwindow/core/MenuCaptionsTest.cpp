/*
 * Doubles ampersands so that a name shows literally in a menu, strips access key marks, and checks
 * that stripping undoes the doubling.
 */
#include "mainwindow/core/MenuCaptions.h"

#include "foundation/helpers/QtPrinters.h"

#include <gtest/gtest.h>

TEST(MenuCaptionsTest, NamesShowAsTheyAreAndComeBackUnchanged)
{
    for (const char *name : {"R&B", "&&", "Rock", "", "Drum & Bass & More", "&"}) {
        const QString text = QString::fromUtf8(name);
        EXPECT_EQ(StripMenuAccelerators(EscapeMenuAccelerators(text)), text) << name;
    }
    EXPECT_EQ(EscapeMenuAccelerators(QStringLiteral("R&B")), QStringLiteral("R&&B"));
}

TEST(MenuCaptionsTest, AccessKeyMarksGo)
{
    // A pair stands for one ampersand and a single one is dropped: in "&&&Go" the first two give
    // "&" and the third goes.
    const std::pair<const char *, const char *> cases[] = {
        {"&Save", "Save"}, {"Save &As...", "Save As..."}, {"R&&B", "R&B"}, {"&&&Go", "&Go"}, {"End&", "End"},
    };
    for (const auto &[caption, text] : cases)
        EXPECT_EQ(StripMenuAccelerators(QString::fromUtf8(caption)), QString::fromUtf8(text)) << caption;
}
