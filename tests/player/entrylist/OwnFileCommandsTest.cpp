// The playlist manager's own Move Files and Delete Files as a user meets them: the program
// started by its own start code, the commands chosen from a row's context menu, and the main
// window's Play key and button afterwards. The player follows what it moved or trashed itself
// only through what its start sets up, so these fail when the program loses that.

#include "ProgramRun.h"

#include "player/OrsenProgramWorld.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlayerBaseClass.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"
#include "player/gui/OrsenSkinControls.h"
#include "player/trackcontrol/TrackControlFixtures.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

class OwnFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { m_world->SetStorePath(QStringLiteral("data/store.ops")); }

    // A file of that many seconds of sound with its title in an ID3v2 tag.
    QString mp3(const QString &relative, const QByteArray &title, double seconds = 6.0)
    {
        return m_world->WriteFile(relative,
                                  id3v23(textFrame23("TIT2", title), 64) + trackcontrol::encodedAudio(seconds));
    }
    QString ogg(const QString &relative, double seconds = 6.0)
    {
        const QString file = m_world->File(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        EXPECT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, seconds), file.toStdString(), "libvorbis"),
                  std::string());
        return file;
    }
    // What a previous run left: the active playlist "Mine" of those files (6 s each) and the
    // playlist manager open.
    void previousRun(const QStringList &files)
    {
        TPlaylistHandler store;
        TPlaylistItem *mine = store.PlaylistCollection.Add(QStringLiteral("Mine"), QString(), QString());
        for (const QString &file : files)
            mine->AddEntry(file, QStringLiteral("Band"), QFileInfo(file).completeBaseName(), QString(), QString(),
                           QString(), QString(), QString(), quint8(0), 0, 6, quint32(128), QString(),
                           quint32(0));
        QDir().mkpath(m_world->File(QStringLiteral("data")));
        WriteStore(m_world->File(QStringLiteral("data/store.ops")), store);
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.ActivePlaylistName = QStringLiteral("Mine");
        settings.PlaylistManager = true;
        settings.Continious = false;
        QDir().mkpath(m_world->DataFolder());
        WriteStore(m_world->SettingsFile(), settings);
    }
    // The manager's entry list shows "Mine", and the row is played from it as a double click
    // plays it.
    static void playRow(TContentsEmbedPanel &panel, TOrsenDataModule &module, int row)
    {
        panel.ContentsTree->SelectPositions({row});
        panel.PlaySelected();
        ASSERT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);
        ASSERT_TRUE(trackcontrol::processUntil([&] { return module.StreamPosition() > 0; }));
    }
    // The entries' files, one a line.
    static std::string entryFiles(const TPlaylistItem &playlist)
    {
        QStringList files;
        for (int i = 0; i < playlist.EntryCount(); ++i)
            files << playlist.EntryCollection.GetEntry(i)->Filename;
        return lines(files);
    }
    static std::string lines(const QStringList &files) { return files.join(QLatin1Char('\n')).toStdString(); }

    orsentest::OrsenProgramWorld m_world;
    entrylisttest::ProgramRun m_program;
};

// The manager's Delete Files of the playing file, answered Yes: the entry and the file go and
// the sound plays on. Stop, then Play (the key x, or the Play button) plays the playlist's entry
// after it, as after any removal of the playing entry, and says nothing of the trashed file.
TEST_F(OwnFileCommandsTest, DeleteFilesOfThePlayingFileLeavesStopThenPlayOnTheNextEntry)
{
    const QStringList files = {mp3(QStringLiteral("music/C0.mp3"), "c0"), mp3(QStringLiteral("music/C1.mp3"), "c1"),
                               mp3(QStringLiteral("music/C2.mp3"), "c2"), mp3(QStringLiteral("music/C3.mp3"), "c3"),
                               mp3(QStringLiteral("music/C4.mp3"), "c4")};
    previousRun(files);
    const struct {
        const char *play;
        int row;            // played and deleted
        QString trashed;    // its file
        QString thenPlayed; // what Play plays after the stop
    } cases[] = {
        {"key x", 1, files[1], files[2]},
        {"Play button", 2, files[3], files[4]}, // C1 has gone: C3 stands at row 2
    };

    const int code = m_program.Run([&](TOrsenMainForm &window, TPlaylistManagerForm &manager) {
        TOrsenDataModule &module = *window.DataModule();
        TContentsEmbedPanel &panel = *manager.ContentsEmbedPanel;
        TPlaylistItem *mine = module.ActivePlaylist();
        ASSERT_NE(mine, nullptr);
        ASSERT_EQ(module.SelectedPlaylist(), mine);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.play);
            m_world->Messages.clear();
            playRow(panel, module, c.row);
            ASSERT_EQ(module.PlayingFile().toStdString(), c.trashed.toStdString());

            entrylisttest::ProgramRun::ChooseFromRowMenu(panel, c.row, QStringLiteral("Delete Files..."));
            ASSERT_FALSE(m_program.Asked.isEmpty());
            EXPECT_EQ(m_program.Asked.last(),
                      QStringLiteral("Do you want to move %1 to the trash?").arg(QFileInfo(c.trashed).fileName()));
            EXPECT_FALSE(QFileInfo::exists(c.trashed));
            EXPECT_EQ(entryFiles(*mine).find(c.trashed.toStdString()), std::string::npos);
            EXPECT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);

            QTest::keyClick(&window, Qt::Key_V);
            ASSERT_EQ(module.GetPlayerState(), TPlayerBaseClass::psStopped);
            if (QLatin1String(c.play) == QLatin1String("key x"))
                QTest::keyClick(&window, Qt::Key_X);
            else
                QTest::mouseClick(window.PlayDIBButton, Qt::LeftButton);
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
    // The store the exit saved lacks both.
    TPlaylistHandler saved;
    ReadStore(m_world->File(QStringLiteral("data/store.ops")), saved);
    const int mine = saved.PlaylistCollection.IndexOfName(QStringLiteral("Mine"));
    ASSERT_GE(mine, 0);
    EXPECT_EQ(entryFiles(*saved.PlaylistCollection.GetItem(mine)), lines({files[0], files[2], files[4]}));
}

// The manager's Move Files of the playing file, MP3 or Ogg: the player follows it (the entry,
// the file it plays and the one its Play takes), so the sound goes on, and Stop and then Play
// (the key x) plays the file at its new place.
TEST_F(OwnFileCommandsTest, MoveFilesOfThePlayingFileIsFollowedAndStopThenPlayPlaysItThere)
{
    const QStringList files = {mp3(QStringLiteral("move/playing.mp3"), "p"), ogg(QStringLiteral("move/playing.ogg"))};
    previousRun(files);
    const QString target = m_world->File(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(target));

    const int code = m_program.Run([&](TOrsenMainForm &window, TPlaylistManagerForm &manager) {
        TOrsenDataModule &module = *window.DataModule();
        TContentsEmbedPanel &panel = *manager.ContentsEmbedPanel;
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

    const int code = m_program.Run([&](TOrsenMainForm &window, TPlaylistManagerForm &manager) {
        TOrsenDataModule &module = *window.DataModule();
        TContentsEmbedPanel &panel = *manager.ContentsEmbedPanel;
        TPlaylistItem *mine = module.ActivePlaylist();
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

} // namespace
