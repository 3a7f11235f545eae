/*
 * Checks the player's small helpers, its journal switch and its splash form inside the test
 * process, without starting the program. The helper tests are mostly tables of inputs and expected
 * results. The journal and splash tests first build an OrsenWorld, which supplies the data folder
 * and resources they read. Application version, journal, and splash instance are shared by the
 * whole process, so the tests that change them also put them back or end them.
 */
#include "player/core/OrsenHelpers.h"
#include "player/gui/OrsenProgram.h"
#include "player/gui/OrsenSplashFormUnit.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/LoggerUnit.h"

#include "player/OrsenTestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(OrsenHelpers, DarkenColorTakesTheAmountAndGivesGreenTwoBack)
{
    // Channels stop at 0: 10 - 20 gives -10, and green with its two back gives -8, so both end at
    // 0.
    EXPECT_EQ(DarkenColor(QColor(10, 10, 10), 20), QColor(0, 0, 0));
    EXPECT_EQ(DarkenColor(QColor(100, 100, 100), 10), QColor(90, 92, 90));
    // A negative amount lightens, and the result stops at 255.
    EXPECT_EQ(DarkenColor(QColor(255, 254, 255), -10), QColor(255, 255, 255));
}

TEST(OrsenHelpers, PlayableFileNames)
{
    // Only the last suffix counts, in either case, and it needs its dot; a suffix on a folder, as
    // in "/x.ogg/y", does not make the file playable.
    const struct {
        const char *name;
        bool playable;
    } cases[] = {{"a.mpc", true},      {"a.MP3", true},    {"b.mp2", true},  {"c.mp+", true},
                 {"d.Ogg", true},      {"e.wma", true},    {"f.wav", false}, {"mp3", false},
                 {"g.mp3.txt", false}, {"/x.ogg/y", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsPlayableFileName(QString::fromLatin1(c.name)), c.playable) << c.name;
}

TEST(OrsenHelpers, ShortTimeIsRemainingOrElapsed)
{
    EXPECT_EQ(FormatPlayerTimeShort(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("r"), 0),
              QStringLiteral("r"));
    EXPECT_EQ(FormatPlayerTimeShort(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("r"), 1),
              QStringLiteral("e"));
    // Mode 2 gives the optional fifth argument; the total "t" is not the answer in any of the
    // three modes.
    EXPECT_EQ(FormatPlayerTimeShort(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("r"), 2,
                                    QStringLiteral("p")),
              QStringLiteral("p"));
}

TEST(OrsenHelpers, BuildTextOfTheVersion)
{
    const QString kept = QCoreApplication::applicationVersion();
    // Missing parts count as 0, and so does a part that is no number, which still keeps its place:
    // in "2.x.5.7" the 7 remains the build.
    const struct {
        const char *version;
        const char *text;
    } cases[] = {{"3.0.0.1", "3.0.0  (Build 1)"},
                 {"1.2", "1.2.0  (Build 0)"},
                 {"", "0.0.0  (Build 0)"},
                 {"2.x.5.7", "2.0.5  (Build 7)"}};
    for (const auto &c : cases) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(GetBuildText(), QString::fromLatin1(c.text)) << c.version;
    }
    QCoreApplication::setApplicationVersion(kept);
}

TEST(OrsenProgram, OnlyTheExactSwitchStartsTheJournal)
{
    orsentest::OrsenWorld world(false);
    const QString folder = world.DataFolder();
    const QString file = TJournal::journalFileName(folder, QStringLiteral("orsen-log"), QDate::currentDate());
    for (const char *spelling : {"log_startup", "/LOG_STARTUP", "--log-startup"}) {
        EXPECT_FALSE(OrsenStartJournal({QStringLiteral("orsen"), QLatin1String(spelling)})) << spelling;
        EXPECT_FALSE(QFileInfo::exists(file)) << spelling;
    }
    // The right word in second place does not count either.
    EXPECT_FALSE(
        OrsenStartJournal({QStringLiteral("orsen"), QStringLiteral("x"), QStringLiteral("LOG_STARTUP")}));
    EXPECT_TRUE(OrsenStartJournal({QStringLiteral("orsen"), QStringLiteral("LOG_STARTUP")}));
    Log(QStringLiteral("hello"), LogLevel::Info);
    Logger::stopJournal();
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(OrsenSplash, ShowsItsPictureAndTheStartText)
{
    orsentest::OrsenWorld world(false);
    const auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(world.Resources() + QStringLiteral("/languages/english.etf"));
    {
        // The inner scope destroys the form before the check that Instance() is null again.
        TOrsenSplashForm splash;
        EXPECT_EQ(TOrsenSplashForm::Instance(), &splash);
        EXPECT_EQ(splash.size(), QSize(400, 250));
        EXPECT_EQ(splash.StatusLabel->geometry(), QRect(8, 199, 377, 17));
        EXPECT_EQ(splash.StatusLabel->text(), engine->GetText(QStringLiteral("Orsen"), 1));
        EXPECT_EQ(TOrsenSplashForm::SplashPicture().size(), QSize(400, 250));
    }
    EXPECT_EQ(TOrsenSplashForm::Instance(), nullptr);
    engine->LoadLanguageFile(QString());
}

} // namespace
