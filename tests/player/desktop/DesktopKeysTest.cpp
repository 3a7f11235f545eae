/*
 * Drives the main window with key presses and hot key texts and checks the commands, ratings,
 * volume, skins and messages that follow. The rating tests write a tagged file, start it through
 * playFile, press a key, and compare the file with the stars shown, most of them with the playlist
 * entry too. The hot key tests hand the text straight to HotKeyManagerHotKeyPressed, so they do
 * not depend on keys registered with the system. Where a test needs another skin or no playlist
 * manager from the start, it arranges that before it makes the form.
 */
#include "DesktopTestSupport.h"

#include "player/core/FMODClass.h"
#include "player/core/PlayerBaseClass.h"

#include "tageditor/TagLibView.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using desktoptest::DesktopForm;

class DesktopKeysTest : public desktoptest::DesktopTest {
protected:
    // Plays the file from the active playlist, as the manager would.
    static bool playFile(DesktopForm &form, const QString &file)
    {
        TOrsenDataModule *module = form.DataModule();
        module->EnqueueFile(file, true);
        // The file just queued is taken to be the last entry, so with three entries index 2 is
        // played.
        module->PlayEntryAt(module->ActivePlaylist()->EntryCount() - 1);
        // The result is false when playing has not begun before the wait runs out, so callers
        // assert it before they press a key.
        return trackcontrol::processUntil([module] { return module->IsPlaying(); }, 20000);
    }
};

TEST_F(DesktopKeysTest, CtrlShiftXRatesThePlayingFileFour)
{
    using namespace mp3fixture;
    const QString file =
        write(QStringLiteral("keys/rated.mp3"),
              id3v23(textFrame23("TIT2", "rated") + txxxFrame23("#Zelvar2 Rating", "1"), 256) +
                  trackcontrol::encodedAudio(3.0));
    // Taken before any rating is written; an equal digest afterwards shows that the write changed
    // the tags and left the audio alone.
    const QByteArray audioBefore = taglibview::readMpeg(file).AudioDigest;
    DesktopForm form;
    form.show();
    ASSERT_TRUE(playFile(form, file));
    TOrsenDataModule *module = form.DataModule();
    // The stars must first show the 1 stored in the file, so that the 4 seen later can only come
    // from the key.
    ASSERT_EQ(form.RatingShown(), 1);

    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // The tags are read right after the key press, so the write has to be finished by the time
    // keyClick returns.
    const taglibview::TMpegView written = taglibview::readMpeg(file);
    EXPECT_EQ(written.Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("4"));
    EXPECT_EQ(written.Text(QStringLiteral("TIT2")), QStringLiteral("rated"));
    EXPECT_EQ(written.AudioDigest, audioBefore);
    EXPECT_EQ(form.RatingShown(), 4);
    // The rating lives in three places, the file's tag, the stars and the playlist entry, and all
    // of them must agree on 4.
    EXPECT_EQ(module->ActivePlaylist()->CurrentEntry()->Rating, 4);
    // The file plays on after the write.
    EXPECT_TRUE(module->IsPlaying());
    EXPECT_EQ(module->PlayingFile(), file);

    // Ctrl+Shift+N is 0; a key outside the row rates nothing.
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.RatingShown(), 0);
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.RatingShown(), 0);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(DesktopKeysTest, ARatingThatCannotBeWrittenLeavesTheStars)
{
    using namespace mp3fixture;
    const QString file =
        write(QStringLiteral("keys/locked.mp3"),
              id3v23(textFrame23("TIT2", "locked") + txxxFrame23("#Zelvar2 Rating", "2"), 256) +
                  trackcontrol::encodedAudio(3.0));
    DesktopForm form;
    form.show();
    ASSERT_TRUE(playFile(form, file));
    ASSERT_EQ(form.RatingShown(), 2);
    // Gone while it plays: the tags cannot be written.
    ASSERT_TRUE(QFile::remove(file));
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The stars and the entry keep the 2 read earlier: neither may show a rating that did not
    // reach the file.
    EXPECT_EQ(form.RatingShown(), 2);
    EXPECT_EQ(form.DataModule()->ActivePlaylist()->CurrentEntry()->Rating, 2);
    EXPECT_GE(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("locked.mp3")))
        << m_world.AllTexts().toStdString();
}

// A WMA file keeps no rating: the key leaves it as it is, the stars show no rating given,
// and the user is told why.
TEST_F(DesktopKeysTest, ARatingKeyOnAWmaFileLeavesTheStarsAndSaysWhy)
{
    // Writing an empty file first provides the path that the encoder then fills.
    const QString file = write(QStringLiteral("keys/tune.wma"), QByteArray());
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 10.0), file.toStdString(), "wmav2", 64000),
              std::string());
    // Read after encoding, so the comparison below covers every byte of the finished WMA file,
    // tags and audio alike.
    const QByteArray before = zvtest::readAll(file);
    DesktopForm form;
    form.show();
    ASSERT_TRUE(playFile(form, file));
    ASSERT_EQ(form.RatingShown(), 0);
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(zvtest::readAll(file), before);
    EXPECT_EQ(form.RatingShown(), 0);
    EXPECT_EQ(form.DataModule()->ActivePlaylist()->CurrentEntry()->Rating, 0);
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("A WMA file keeps no rating in its tags.")))
        << m_world.AllTexts().toStdString();
}

TEST_F(DesktopKeysTest, WithoutTheManagerARatingKeySaysSoAndWritesNothing)
{
    using namespace mp3fixture;
    // The creators are reached through the class and not through a form, so the entry is emptied
    // before the form is made.
    TOrsenMainForm::Creators().PlaylistManager = {};
    const QString file =
        write(QStringLiteral("keys/alone.mp3"),
              id3v23(textFrame23("TIT2", "alone") + txxxFrame23("#Zelvar2 Rating", "2"), 256) +
                  trackcontrol::encodedAudio(2.0));
    const QByteArray before = zvtest::readAll(file);
    DesktopForm form;
    form.show();
    ASSERT_TRUE(playFile(form, file));
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(zvtest::readAll(file), before);
    EXPECT_EQ(form.RatingShown(), 2);
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("not available yet")))
        << m_world.AllTexts().toStdString();
}

TEST_F(DesktopKeysTest, TheKeysRunTheirCommands)
{
    DesktopForm form;
    form.show();
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QAction *action;
    };
    // B and Z each appear with and without Shift, so the table also shows that the modifier
    // decides between a track and a subtrack command.
    const Row rows[] = {
        {Qt::Key_Z, Qt::NoModifier, form.actPrevious},
        {Qt::Key_X, Qt::NoModifier, form.actPlay},
        {Qt::Key_C, Qt::NoModifier, form.actPause},
        {Qt::Key_V, Qt::NoModifier, form.actStop},
        {Qt::Key_B, Qt::NoModifier, form.actNext},
        {Qt::Key_B, Qt::ShiftModifier, form.actNextSubTrack},
        {Qt::Key_Z, Qt::ShiftModifier, form.actPrevSubTrack},
        {Qt::Key_F, Qt::ControlModifier, form.ModuleActions().Action(TOrsenAction::DBQuery)},
    };
    for (const Row &row : rows) {
        // The subtrack actions run only while a track has subtracks.
        row.action->setEnabled(true);
        // Fresh spies for each row start every count at zero. They are held by pointer because a
        // QSignalSpy is a QObject and cannot be copied into a vector.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const Row &other : rows)
            spies.push_back(std::make_unique<QSignalSpy>(other.action, &QAction::triggered));
        QTest::keyClick(&form, row.key, row.modifiers);
        // Every action is checked, not just the expected one: Shift+B must trigger actNextSubTrack
        // once and the other seven, actNext among them, not at all.
        for (size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(spies[i]->count(), rows[i].action == row.action ? 1 : 0)
                << QKeySequence(row.key | row.modifiers).toString().toStdString() << " ran "
                << rows[i].action->objectName().toStdString();
    }
}

TEST_F(DesktopKeysTest, SClicksShuffleAndF1OpensTheWindowsHelp)
{
    DesktopForm form;
    form.show();
    // The setting is compared with its own starting value, so the test holds whether shuffle
    // begins on or off.
    const bool random = form.DataModule()->Settings().Random;
    QTest::keyClick(&form, Qt::Key_S);
    EXPECT_NE(form.DataModule()->Settings().Random, random);
    EXPECT_EQ(form.ShuffleDIBButton->Down(), !random);
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(form.HelpTopics, QStringList{QStringLiteral("mainform.html")});
    // With Shift the plain keys are not the transport's.
    QSignalSpy play(form.actPlay, &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_X, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(play.count(), 0);
    // Still one topic, the one opened by plain F1, so Shift+F1 added none.
    EXPECT_EQ(form.HelpTopics.size(), 1);
}

TEST_F(DesktopKeysTest, ArrowKeysSkipWhileTheWindowHasThem)
{
    DesktopForm form;
    // The shortcuts are taken away first; otherwise the arrow keys found below could have been
    // there all along.
    form.EnableSkipShortcuts(false);
    ASSERT_TRUE(form.actSkipForward->shortcut().isEmpty());
    // Becoming the active window takes the arrow keys back from the manager.
    form.FormActivate();
    EXPECT_EQ(form.actSkipForward->shortcut(), QKeySequence(Qt::Key_Right));
    EXPECT_EQ(form.actSkipBackward->shortcut(), QKeySequence(Qt::Key_Left));
}

// --- what a hot key does, whoever reported it ---------------------------------------------

TEST_F(DesktopKeysTest, HotKeysRunTheirCommandsInAnyCase)
{
    DesktopForm form;
    const std::pair<const char *, QAction *> rows[] = {
        {"Alt+Win+Left", form.actSkipBackward},
        {"Alt+Win+Right", form.actSkipForward},
        {"alt+win+z", form.actPrevious},
        {"ALT+WIN+X", form.actPlay},
        {"Alt+Win+C", form.actPause},
        {"Alt+Win+V", form.actStop},
        {"Alt+Win+B", form.actNext},
    };
    for (const auto &row : rows) {
        QSignalSpy spy(row.second, &QAction::triggered);
        form.HotKeyManagerHotKeyPressed(QLatin1String(row.first));
        EXPECT_EQ(spy.count(), 1) << row.first;
    }
    QAction *manager = form.ModuleActions().Action(TOrsenAction::PlaylistManager);
    // The key toggles the manager, so the state before it is kept and the check asks only for a
    // change.
    const bool shown = manager->isChecked();
    form.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+A"));
    EXPECT_NE(manager->isChecked(), shown);
    // Another hot key's text does nothing.
    QSignalSpy play(form.actPlay, &QAction::triggered);
    form.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+Q"));
    // X is a known letter but the modifiers differ, so the whole text has to match and not just
    // its last key.
    form.HotKeyManagerHotKeyPressed(QStringLiteral("Ctrl+X"));
    EXPECT_EQ(play.count(), 0);
}

TEST_F(DesktopKeysTest, UpAndDownMoveTheVolumeSliderTheSkinsWay)
{
    DesktopForm plain;
    // Each press moves the slider by 5: 100 goes up to 105, then two presses down lead through 100
    // to 95. On this bar the player's volume equals the position.
    plain.VolDIBSlider->SetPosition(100);
    plain.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+Up"));
    EXPECT_EQ(plain.VolDIBSlider->Position(), 105);
    plain.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+Down"));
    plain.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+Down"));
    EXPECT_EQ(plain.VolDIBSlider->Position(), 95);
    EXPECT_EQ(plain.DataModule()->Player()->GetVolume(), 95);

    // The skin is registered before the second form is made, which must come up with it; the
    // assertion on InvertVolumeBar confirms that.
    OrsenRegistry::WriteOrsenSkinFile(mainformtest::writeSkin(
        m_world.File(QStringLiteral("inverted.osp")), mainformtest::option("invert-volume-bar", "yes")));
    DesktopForm inverted;
    ASSERT_TRUE(inverted.RuntimeSkin().InvertVolumeBar());
    // The start is closer to the end than one step: 3 - 5 would be -2, which has to be held at 0.
    // Position 0 on the inverted bar is the full volume, 255.
    inverted.VolDIBSlider->SetPosition(3);
    // Up on an inverted bar moves the pointer down, and stops at the end.
    inverted.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+Up"));
    EXPECT_EQ(inverted.VolDIBSlider->Position(), 0);
    EXPECT_EQ(inverted.DataModule()->Player()->GetVolume(), 255);
}

TEST_F(DesktopKeysTest, SAndDWearTheTwoChosenSkins)
{
    const QString first = mainformtest::writeSkin(m_world.File(QStringLiteral("first.osp")),
                                                  mainformtest::option("hide-hints", "yes"));
    const QString second = mainformtest::writeSkin(m_world.File(QStringLiteral("second.osp")), QString());
    DesktopForm form;
    // The skins are set after the form exists, so the hot key has to look them up when it is
    // pressed.
    form.DataModule()->Settings().ActiveSkin1 = first;
    form.DataModule()->Settings().ActiveSkin2 = second;
    form.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+S"));
    EXPECT_EQ(form.SkinFile(), first);
    form.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+D"));
    EXPECT_EQ(form.SkinFile(), second);
}

TEST_F(DesktopKeysTest, AltWinAWaitsWhileTheSettingsAreApplied)
{
    DesktopForm form;
    QAction *manager = form.ModuleActions().Action(TOrsenAction::PlaylistManager);
    const bool shown = manager->isChecked();
    bool seen = false;
    // The hook presses the hot key from inside ApplySettingsToWindows, while the manager's
    // visibility is being set. It also notes whether the form reports that it is applying settings
    // at that moment.
    form.Manager()->DuringSetVisible = [&form, &seen] {
        seen = form.ApplyingSettings();
        form.HotKeyManagerHotKeyPressed(QStringLiteral("Alt+Win+A"));
    };
    form.ApplySettingsToWindows();
    // The hook refers to a local variable that is destroyed before the form, so it is removed
    // before a later visibility change could call it.
    form.Manager()->DuringSetVisible = {};
    // Without this the last check would also pass if the hook had never run, since nothing would
    // have touched the action.
    ASSERT_TRUE(seen);
    EXPECT_EQ(manager->isChecked(), shown);
}

} // namespace
