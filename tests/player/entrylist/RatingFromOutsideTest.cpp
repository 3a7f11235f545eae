// A rating given outside the player, by the file manager's Rating (the extension's own
// program): the player learns it from the file's tags when it comes to the file, and the
// playlist manager's rows show it then as the main window's stars do.

#include "ProgramRun.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RatingFromOutsideTest = entrylisttest::ProgramTest;

// The file manager's "Zelvar 2 > Rating > Very Good" on the next file of the playing playlist, a
// file that another playlist holds too. Next (the key b) plays it: the main window shows four
// stars, its row in the manager shows "Very Good" where it showed no rating, and the exit saves
// the rating in both playlists' entries.
TEST_F(RatingFromOutsideTest, TheManagersRowsShowTheRatingTheFileGotOutsideAsTheStarsDo)
{
    const QString first = mp3(QStringLiteral("music/C0.mp3"), "c0");
    const QString rated = mp3(QStringLiteral("music/C1.mp3"), "c1");
    previousRun({first, rated}, {rated});

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TOrsenMainForm &window = program.Window;
        TOrsenDataModule &module = program.Module;
        TContentsEmbedPanel &panel = program.Panel;
        const auto shownRating = [&panel](int row) {
            return panel.Model->CellText(*panel.Model->TopLevelRow(row), ContentsColumn::Rating)
                .toStdString();
        };
        const QStringList names = panel.Model->RatingNames();
        ASSERT_EQ(names.size(), 6);
        playRow(panel, module, 0);
        ASSERT_EQ(shownRating(1), names.at(0).toStdString());

        QProcess rate;
        rate.setProcessChannelMode(QProcess::ForwardedChannels);
        rate.start(QStringLiteral(ZVSHELLEXT_PROGRAM), {QStringLiteral("rate"), QStringLiteral("4"), rated});
        // The player stays responsive meanwhile, as it does for a user.
        ASSERT_TRUE(QTest::qWaitFor([&rate] { return rate.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(rate.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(rate.exitCode(), 0);

        QTest::keyClick(&window, Qt::Key_B);
        ASSERT_EQ(module.PlayingFile().toStdString(), rated.toStdString());
        EXPECT_EQ(window.RatingShown(), 4);
        EXPECT_EQ(shownRating(1), names.at(4).toStdString());
        EXPECT_EQ(shownRating(0), names.at(0).toStdString());
        EXPECT_EQ(m_world->Count(TMessageKind::Error), 0) << m_world->AllTexts().toStdString();
        QTest::keyClick(&window, Qt::Key_V);
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(savedEntries(QStringLiteral("Mine"), true),
              lines({first + QStringLiteral(" 0"), rated + QStringLiteral(" 4")}));
    EXPECT_EQ(savedEntries(QStringLiteral("Other"), true), lines({rated + QStringLiteral(" 4")}));
}

} // namespace
