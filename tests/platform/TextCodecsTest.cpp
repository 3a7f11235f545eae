/*
 * Converts bytes to text and back through Windows-1252, and checks how characters outside a
 * character set are reported.
 */
#include "platform/TextCodecs.h"

#include <gtest/gtest.h>

TEST(TextCodecs, Windows1252HighRangeRoundTrips)
{
    const QByteArray bytes("\x80\x93quoted\x94 \x96 caf\xE9", 16);
    const QString text = TextCodecs::fromWindows1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20AC\u201Cquoted\u201D \u2013 caf\u00E9"));
    bool lossless = false;
    EXPECT_EQ(TextCodecs::toWindows1252(text, &lossless), bytes);
    EXPECT_TRUE(lossless);
}

TEST(TextCodecs, UndefinedBytesSurviveAndForeignTextIsFlagged)
{
    // These five bytes have no character assigned in Windows-1252, yet a round trip must give them
    // back unchanged.
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D", 5);
    EXPECT_EQ(TextCodecs::toWindows1252(TextCodecs::fromWindows1252(undefined)), undefined);

    bool lossless = true;
    EXPECT_EQ(TextCodecs::toWindows1252(QString::fromUtf8("Ж-x"), &lossless), QByteArray("?-x"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(TextCodecs::fitsWindows1252(QString::fromUtf8("日本")));
    EXPECT_TRUE(TextCodecs::fitsLatin1(QString::fromUtf8("Björk")));
    // The euro sign is 0x80 in Windows-1252 but has no place in Latin-1.
    EXPECT_FALSE(TextCodecs::fitsLatin1(QString::fromUtf8("\u20AC")));
}
