/*
 * Tests how TEngineCheck decides whether the SQLite in use is good enough. SplitVersion turns a
 * version text into numbers, Judge compares them with the minimum and returns an empty text or a
 * message for the user, and Run applies this to the running system.
 */
#include "foundation/gui/EngineCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineCheck, SplitsVersionTexts)
{
    struct Case {
        const char *text;
        int major, minor, release;
    };
    // Two numbers are the least that is accepted, and a missing release counts as 0, so 3.27 means
    // 3.27.0.
    const Case cases[] = {
        {"3.40.1", 3, 40, 1},
        {"3.27", 3, 27, 0},
        {"2.81.1117.0", 2, 81, 1117},
        {"4.0.8618.0", 4, 0, 8618},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TVersionNumbers v = TEngineCheck::SplitVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(v.Major, c.major);
        EXPECT_EQ(v.Minor, c.minor);
        EXPECT_EQ(v.Release, c.release);
        EXPECT_EQ(v.Build, 0); // the last number of a four-part text is not read
    }
    // Refused are a single number, an empty text, letters in either place and a fifth number.
    for (const char *bad : {"3", "", "3.x", "a.1", "3.40.1.2.5"}) {
        EXPECT_THROW(TEngineCheck::SplitVersion(QString::fromLatin1(bad)), EVersionConvert) << bad;
    }
}

TEST(EngineCheck, JudgesDriverAndVersion)
{
    EXPECT_TRUE(TEngineCheck::Judge(true, QStringLiteral("3.40.1")).isEmpty());
    EXPECT_TRUE(TEngineCheck::Judge(true, QStringLiteral("3.27.0")).isEmpty());
    EXPECT_TRUE(TEngineCheck::Judge(true, QStringLiteral("4.0")).isEmpty());

    // 3.26.9 is just below the minimum 3.27.0: the minor number decides, and the higher release
    // does not make up for it. Likewise 2.99.99 fails on its major number alone.
    const QString old = TEngineCheck::Judge(true, QStringLiteral("3.26.9"));
    EXPECT_TRUE(old.startsWith(QStringLiteral("The installed instance of SQLite is to old.")))
        << old.toStdString();
    EXPECT_TRUE(old.contains(QStringLiteral("Detected SQLite version is: 3.26.9")));
    EXPECT_TRUE(old.contains(QStringLiteral("needs at least version 3.27.0 of SQLite")));
    EXPECT_FALSE(TEngineCheck::Judge(true, QStringLiteral("2.99.99")).isEmpty());

    // A missing driver and a driver that gives no version lead to the same message.
    for (const QString &failure :
         {TEngineCheck::Judge(false, QString()), TEngineCheck::Judge(true, QString())}) {
        EXPECT_TRUE(failure.contains(QStringLiteral("SQLite database driver of Qt (QSQLITE)")))
            << failure.toStdString();
    }
    EXPECT_THROW(TEngineCheck::Judge(true, QStringLiteral("three")), EVersionConvert);
}

TEST(EngineCheck, PassesOnThisSystemAndRemembersTheVersion)
{
    QString failure;
    // Run returns true for a failure, so false is the good result here. It has to come before
    // DetectedVersion, which it fills.
    EXPECT_FALSE(TEngineCheck::Run(failure)) << failure.toStdString();
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_NE(TEngineCheck::DetectedVersion(), QStringLiteral("UNDEFINED"));
    EXPECT_NO_THROW(TEngineCheck::SplitVersion(TEngineCheck::DetectedVersion()));
}

} // namespace
