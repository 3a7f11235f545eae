// The playlist manager's own Move Files and Delete Files as a user meets them: the program
// started by its own start code, the commands chosen from a row's context menu, and the main
// window's Play key and button afterwards. The player, and the library's rows, follow what it
// moved or trashed itself only through what its start sets up, so these fail when the program
// loses that.

#include "ProgramRun.h"

#include "database/DatabaseTestSupport.h"
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/core/DataModuleZelvar.h"
#include "platform/KeyStore.h"

#include "player/gui/OrsenSkinControls.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using OwnFileCommandsTest = entrylisttest::ProgramTest;

// The manager's Delete Files of the playing file, answered Yes: the entry and the file go, and
// so does its sound: the player stops, says so in its window, and names no file on the bus.
// Play (the key x, or the Play button) then plays the playlist's entry after it, as after any
// removal of the playing entry, and says nothing of the trashed file.
TEST_F(OwnFileCommandsTest, DeleteFilesOfThePlayingFileLeavesStopThenPlayOnTheNextEntry)
{
    const QStringList files = {
        mp3(QStringLiteral("music/C0.mp3"), "c0"), mp3(QStringLiteral("music/C1.mp3"), "c1"),
        mp3(QStringLiteral("music/C2.mp3"), "c2"), mp3(QStringLiteral("music/C3.mp3"), "c3"),
        mp3(QStringLiteral("music/C4.mp3"), "c4")};
    previousRun(files);
    const struct {
        const char *what;
        bool button;        // the Play button, else the key x
        int row;            // played and deleted
        QString trashed;    // its file
        QString thenPlayed; // what Play plays after the stop
    } cases[] = {
        {"key x", false, 1, files[1], files[2]},
        {"Play button", true, 2, files[3], files[4]}, // C1 has gone: C3 stands at row 2
        // The last entry of the only playlist: its order has ended, and begins again, as Next
        // finds it there.
        {"the last entry", false, 2, files[4], files[0]},
    };

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TOrsenMainForm &window = program.Window;
        TOrsenDataModule &module = program.Module;
        TContentsEmbedPanel &panel = program.Panel;
        TPlaylistItem *mine = module.ActivePlaylist();
        ASSERT_NE(mine, nullptr);
        ASSERT_EQ(module.SelectedPlaylist(), mine);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            m_world->Messages.clear();
            playRow(panel, module, c.row);
            ASSERT_EQ(module.PlayingFile().toStdString(), c.trashed.toStdString());

            entrylisttest::ProgramRun::ChooseFromRowMenu(panel, c.row, QStringLiteral("Delete Files..."));
            ASSERT_FALSE(m_program.Asked.isEmpty());
            EXPECT_EQ(
                m_program.Asked.last(),
                QStringLiteral("Do you want to move %1 to the trash?").arg(QFileInfo(c.trashed).fileName()));
            EXPECT_FALSE(QFileInfo::exists(c.trashed));
            EXPECT_EQ(entryFiles(*mine).find(c.trashed.toStdString()), std::string::npos);
            EXPECT_EQ(module.GetPlayerState(), TPlayerBaseClass::psStopped);
            // What the bus's PlayingFilename tells.
            EXPECT_EQ(module.Player()->GetFileName().toStdString(), "");
            EXPECT_TRUE(trackcontrol::processUntil([&] {
                return window.CommandLabel->text() == QStringLiteral("Stopped:");
            })) << window.CommandLabel->text().toStdString();

            QTest::keyClick(&window, Qt::Key_V);
            ASSERT_EQ(module.GetPlayerState(), TPlayerBaseClass::psStopped);
            if (c.button)
                QTest::mouseClick(window.PlayDIBButton, Qt::LeftButton);
            else
                QTest::keyClick(&window, Qt::Key_X);
            EXPECT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);
            EXPECT_EQ(module.PlayingFile().toStdString(), c.thenPlayed.toStdString());
            EXPECT_EQ(module.Player()->GetFileName().toStdString(), c.thenPlayed.toStdString());
            EXPECT_TRUE(trackcontrol::processUntil([&] { return module.StreamPosition() > 0; }));
            EXPECT_EQ(m_world->Count(TMessageKind::Error), 0) << m_world->AllTexts().toStdString();
            QTest::keyClick(&window, Qt::Key_V);
        }
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
    // The store the exit saved lacks them.
    EXPECT_EQ(savedEntries(QStringLiteral("Mine")), lines({files[0], files[2]}));
}

// The manager's Delete Files of the file the player stopped (after playing it a while): nothing of
// it is left to play, so the window and the manager's status line read the time of no track, not
// the length of the file that went.
TEST_F(OwnFileCommandsTest, DeleteFilesOfTheStoppedFileLeavesTheTimeOfNoTrack)
{
    const QStringList files = {mp3(QStringLiteral("music/D0.mp3"), "d0"),
                               mp3(QStringLiteral("music/D1.mp3"), "d1")};
    previousRun(files);
    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TOrsenMainForm &window = program.Window;
        TOrsenDataModule &module = program.Module;
        TContentsEmbedPanel &panel = program.Panel;
        playRow(panel, module, 0);
        ASSERT_TRUE(trackcontrol::processUntil([&] { return module.ElapsedSeconds() >= 1; }, 10000));
        QTest::keyClick(&window, Qt::Key_V);
        ASSERT_EQ(module.GetPlayerState(), TPlayerBaseClass::psStopped);
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 0, QStringLiteral("Delete Files..."));
        EXPECT_FALSE(QFileInfo::exists(files[0]));
        EXPECT_TRUE(trackcontrol::processUntil([&] {
            return window.PlayerTimeLabel->text() == QStringLiteral("00:00/00:00");
        })) << window.PlayerTimeLabel->text().toStdString();
        EXPECT_EQ(panel.StatusPanels[1]->text().toStdString(), "Stopped: 00:00/00:00");
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
}

// The manager's Move Files of the playing file, MP3 or Ogg: the player follows it (the entry,
// the file it plays and the one its Play takes), so the sound goes on, and Stop and then Play
// (the key x) plays the file at its new place.
TEST_F(OwnFileCommandsTest, MoveFilesOfThePlayingFileIsFollowedAndStopThenPlayPlaysItThere)
{
    const QStringList files = {mp3(QStringLiteral("move/playing.mp3"), "p"),
                               ogg(QStringLiteral("move/playing.ogg"))};
    previousRun(files);
    const QString target = m_world->File(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(target));

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TOrsenMainForm &window = program.Window;
        TOrsenDataModule &module = program.Module;
        TContentsEmbedPanel &panel = program.Panel;
        TPlaylistItem *mine = module.ActivePlaylist();
        ASSERT_NE(mine, nullptr);
        panel.SetFolderChooser([&target](const QString &) { return target; });
        for (int row = 0; row < int(files.size()); ++row) {
            const QString file = files[row];
            SCOPED_TRACE(file.toStdString());
            const QString there = target + QLatin1Char('/') + QFileInfo(file).fileName();
            playRow(panel, module, row);

            entrylisttest::ProgramRun::ChooseFromRowMenu(panel, row, QStringLiteral("Move Files..."));
            ASSERT_TRUE(QFileInfo::exists(there));
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(mine->EntryCollection.GetEntry(row)->Filename.toStdString(), there.toStdString());
            EXPECT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);
            EXPECT_EQ(module.PlayingFile().toStdString(), there.toStdString());
            // What the bus's PlayingFilename tells, and the main window's Play takes.
            EXPECT_EQ(module.Player()->GetFileName().toStdString(), there.toStdString());

            QTest::keyClick(&window, Qt::Key_V);
            QTest::keyClick(&window, Qt::Key_X);
            EXPECT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);
            EXPECT_TRUE(trackcontrol::processUntil([&] { return module.StreamPosition() > 0; }));
            EXPECT_EQ(module.PlayingFile().toStdString(), there.toStdString());
            EXPECT_TRUE(m_world->Messages.empty()) << m_world->AllTexts().toStdString();
            QTest::keyClick(&window, Qt::Key_V);
        }
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
}

// Move Files of several rows: each entry takes the name its file got (a taken name gets a
// number), and an entry whose file was already gone keeps its name and is said once.
TEST_F(OwnFileCommandsTest, MoveFilesFollowsEachFileToItsNewNameAndLeavesFailedOnesAlone)
{
    const QString a = mp3(QStringLiteral("src/a.mp3"), "a");
    const QString b = mp3(QStringLiteral("src/b.mp3"), "b");
    const QString gone = m_world->File(QStringLiteral("src/gone.mp3"));
    const QString target = m_world->File(QStringLiteral("target"));
    mp3(QStringLiteral("target/a.mp3"), "taken");
    previousRun({a, b, gone});

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TContentsEmbedPanel &panel = program.Panel;
        TPlaylistItem *mine = program.Module.ActivePlaylist();
        ASSERT_NE(mine, nullptr);
        panel.SetFolderChooser([&target](const QString &) { return target; });
        m_world->Messages.clear();
        panel.ContentsTree->SelectPositions({0, 1, 2});
        // The right click on a selected row keeps the selection.
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 1, QStringLiteral("Move Files..."));
        EXPECT_EQ(entryFiles(*mine),
                  lines({target + QStringLiteral("/a (2).mp3"), target + QStringLiteral("/b.mp3"), gone}));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/a (2).mp3")));
        EXPECT_EQ(m_world->Count(TMessageKind::Error), 1);
        EXPECT_TRUE(m_world->AllTexts().contains(QStringLiteral("gone.mp3")));
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
}

// The user's library (zelvar2's "Recent Database"), made as zelvar2 makes it, with a row of
// each file rated as given.
QString usersLibrary(const QString &folder, const QList<std::pair<QString, int>> &rated)
{
    dbtest::FakeSettings settings(folder);
    dbtest::Recorder recorder;
    TDatabaseHost host = dbtest::recordingHost(recorder, QCoreApplication::applicationDirPath() +
                                                             QStringLiteral("/../resources"));
    TZelvarDataModule library(settings, QString(), host);
    EXPECT_TRUE(library.IsConnected()) << recorder.Errors.join('\n').toStdString();
    TSqlConnection &db = library.DBEConnection();
    EXPECT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Music')")));
    EXPECT_TRUE(
        db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
    for (const auto &[file, rating] : rated)
        EXPECT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, rating) VALUES (1, ?, ?, ?)"),
            {QFileInfo(file).path(), QFileInfo(file).fileName(), rating}));
    RegistryKey paths;
    EXPECT_TRUE(
        paths.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"), true));
    paths.writeString(QStringLiteral("Recent Database"), db.FileName());
    return db.FileName();
}

// "file=rating" of the library's rows, sorted, one a line.
std::string rowsOf(const QString &library)
{
    dbtest::Peek peek(library);
    QStringList rows =
        peek.column(QStringLiteral("SELECT path || '/' || filename || '=' || rating FROM tblDetail"));
    rows.sort();
    return rows.join(QLatin1Char('\n')).toStdString();
}

// The manager's own Move Files and Delete Files: the library's rows follow, a moved file's row
// to its new place with its rating, a trashed file's row away. While another program writes to
// the library the moved file's row waits, and follows once that program is done, with the
// player still running.
TEST_F(OwnFileCommandsTest, TheLibrarysRowsFollowThePlayersOwnMoveFilesAndDeleteFiles)
{
    const QString a = mp3(QStringLiteral("src/a.mp3"), "a");
    const QString b = mp3(QStringLiteral("src/b.mp3"), "b");
    const QString c = mp3(QStringLiteral("src/c.mp3"), "c");
    const QString target = m_world->File(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    previousRun({a, b, c});
    const QString library =
        usersLibrary(m_world->File(QStringLiteral("data/Zelvar2")), {{a, 4}, {b, 3}, {c, 2}});
    const auto at = [&target](const char *name, int rating) {
        return QStringLiteral("%1/%2=%3").arg(target, QLatin1String(name)).arg(rating);
    };

    const int code = m_program.Run([&](const entrylisttest::TRunning &program) {
        TContentsEmbedPanel &panel = program.Panel;
        panel.SetFolderChooser([&target](const QString &) { return target; });

        panel.ContentsTree->SelectPositions({0});
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 0, QStringLiteral("Move Files..."));
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("/a.mp3")));
        EXPECT_EQ(rowsOf(library),
                  lines({b + QStringLiteral("=3"), c + QStringLiteral("=2"), at("a.mp3", 4)}));

        locktest::TLockHolder holder;
        ASSERT_TRUE(holder.Hold(library, m_world->File(QStringLiteral("data"))));
        panel.ContentsTree->SelectPositions({1});
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 1, QStringLiteral("Move Files..."));
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("/b.mp3")));
        EXPECT_EQ(rowsOf(library),
                  lines({b + QStringLiteral("=3"), c + QStringLiteral("=2"), at("a.mp3", 4)}));
        ASSERT_TRUE(holder.Finished());
        EXPECT_TRUE(trackcontrol::processUntil(
            [&] {
                return rowsOf(library) == lines({c + QStringLiteral("=2"), at("a.mp3", 4), at("b.mp3", 3)});
            },
            10000))
            << rowsOf(library);

        panel.ContentsTree->SelectPositions({2});
        entrylisttest::ProgramRun::ChooseFromRowMenu(panel, 2, QStringLiteral("Delete Files..."));
        EXPECT_FALSE(QFileInfo::exists(c));
        EXPECT_EQ(rowsOf(library), lines({at("a.mp3", 4), at("b.mp3", 3)}));
        EXPECT_EQ(m_world->Count(TMessageKind::Error), 0) << m_world->AllTexts().toStdString();
    });
    EXPECT_TRUE(m_program.Ran);
    EXPECT_EQ(code, 0);
}

} // namespace
