/*
 * Checks the main window's skin handling, time and position display, volume, track texts, settings
 * and snapping without playing a sound. Most tests build a FakeEngineForm through makeForm, set
 * its fields as the engine's readings, call the update method a tick would call, and compare the
 * widgets or the recorded seeks. Mouse and wheel events stand in for the user, which matters
 * because the window treats a user's move of a slider differently from one made by code. The skin
 * choice and the messages live in the fixture's world, so a test can also check what was stored
 * and reported.
 */
#include "player/QuietPlaylistManager.h"
#include "MainFormSupport.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenSettings.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/TranslationEngine.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using mainformtest::FakeEngineForm;
using mainformtest::option;
using mainformtest::writeSkin;

namespace {

class MainFormTest : public ::testing::Test {
protected:
    // The English texts are loaded before a form exists, so the captions the tests compare with
    // GetText come from the same language file.
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
    }
    // Runs before the members are destroyed, so m_world is still there when the language is
    // unloaded.
    void TearDown() override { m_engine->LoadLanguageFile(QString()); }

    // A window wearing the skin written with these options (the base skin without).
    std::unique_ptr<FakeEngineForm> makeForm(const QString &options = QString(), bool ownSkin = true)
    {
        // ownSkin decides, not the options: with empty options the small 120 x 60 skin is still
        // written and stored, and only false leaves the stored choice as it is. It has to be
        // stored before the form is constructed, because the constructor reads it.
        if (ownSkin)
            OrsenRegistry::WriteOrsenSkinFile(writeSkin(m_world.File(QStringLiteral("t.osp")), options));
        auto form = std::make_unique<FakeEngineForm>();
        form->show();
        return form;
    }

    // Presses and lets go of the slider's pointer where it stands.
    static void pressPointer(TOrsenDIBSlider *slider, bool release = true)
    {
        // Aims at the pointer itself, half way across the bar, so that the press takes hold of it
        // rather than landing elsewhere on the track. Without the release the slider stays held,
        // which is how tests look at the hint panels and at ticks during a drag.
        const QPoint at = slider->Orientation() == Qt::Horizontal
                              ? QPoint(slider->PointerOffset(), slider->height() / 2)
                              : QPoint(slider->width() / 2, slider->PointerOffset());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        if (release)
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_engine;
};

// The sizes and places are those of the base skin, so a redrawn base skin needs new numbers here.
// The greeting is in the title line, and the artist line stays empty.
TEST_F(MainFormTest, TheBaseSkinSizesTheWindowAndTheFirstShowGreets)
{
    auto form = makeForm(QString(), false);
    EXPECT_EQ(form->size(), QSize(300, 120));
    EXPECT_EQ(form->DIBImageContainer1->geometry(), QRect(0, 0, 300, 120));
    EXPECT_EQ(form->PlayDIBButton->geometry(), QRect(36, 88, 22, 18));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form->mask().isEmpty());
    EXPECT_EQ(form->objectName(), QStringLiteral("OrsenMainForm"));
    EXPECT_EQ(form->TitleLabel->text(), m_engine->GetText(QStringLiteral("Orsen"), 28));
    EXPECT_TRUE(form->ArtistLabel->text().isEmpty());
    EXPECT_EQ(form->CommandLabel->text(), QStringLiteral("Waiting:"));
    EXPECT_EQ(form->CloseDIBButton->toolTip(), m_engine->GetText(QStringLiteral("Orsen"), 36));
    EXPECT_EQ(form->MinimizeDIBButton->toolTip(), m_engine->GetText(QStringLiteral("Orsen"), 37));
    EXPECT_EQ(form->WindowModeDIBButton->toolTip(), m_engine->GetText(QStringLiteral("Orsen"), 2));
    EXPECT_EQ(form->RatingDIBImages[4]->toolTip(), m_engine->GetText(QStringLiteral("Rating"), 6));
    EXPECT_EQ(form->SkinFile(), m_world.BaseSkin());
}

// A comma makes the first number the left offset, and a part that is no number counts as 0, so
// "12,x" gives (12, 0). Without a comma the single number is the top, so "12" gives (0, 12). The
// window keeps the skin's 120 x 60 wherever the image goes.
TEST_F(MainFormTest, TheMainImageOffsetIsLeftCommaTopOrTopAlone)
{
    const struct {
        const char *content;
        QPoint expected;
    } cases[] = {{"12,x", {12, 0}}, {"12", {0, 12}}, {"3,4", {3, 4}}, {"", {0, 0}}};
    auto form = makeForm();
    for (const auto &c : cases) {
        // Each case overwrites the same file, so ApplySkin has to read it again even though the
        // name has not changed.
        const QString file =
            writeSkin(m_world.File(QStringLiteral("o.osp")), option("main-image-offset", c.content));
        ASSERT_TRUE(form->ApplySkin(file)) << c.content;
        EXPECT_EQ(form->DIBImageContainer1->pos(), c.expected) << c.content;
        EXPECT_EQ(form->DIBImageContainer1->size(), QSize(120, 60));
        EXPECT_EQ(form->size(), QSize(120, 60));
    }
}

TEST_F(MainFormTest, AMissingSkinFallsBackToTheBaseSkinAndStoresIt)
{
    auto form = makeForm();
    // The stored name differs from the base skin beforehand, so the later check proves that the
    // fallback was written.
    OrsenRegistry::WriteOrsenSkinFile(m_world.File(QStringLiteral("t.osp")));
    // A missing file counts as success, because the base skin could be worn in its place, and it
    // raises no error message.
    EXPECT_TRUE(form->ApplySkin(m_world.File(QStringLiteral("gone.osp"))));
    EXPECT_EQ(form->SkinFile(), m_world.BaseSkin());
    EXPECT_EQ(form->size(), QSize(300, 120));
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), m_world.BaseSkin());
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0);
}

// Unlike a missing file, one that exists but cannot be read makes ApplySkin return false. One
// error names the file, and both the worn and the stored skin stay as they were.
TEST_F(MainFormTest, AnUnreadableSkinIsReportedAndTheWindowKeepsItsSkin)
{
    auto form = makeForm();
    const QString worn = form->SkinFile();
    const QString broken = m_world.File(QStringLiteral("broken.osp"));
    ASSERT_TRUE(zvtest::writeAll(broken, "not a zip archive"));
    EXPECT_FALSE(form->ApplySkin(broken));
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_world.Messages.back().text.contains(broken)) << m_world.AllTexts().toStdString();
    EXPECT_EQ(form->SkinFile(), worn);
    EXPECT_EQ(form->size(), QSize(120, 60));
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), worn);
}

// At the start there is no worn skin to keep, so the base skin steps in. The stored choice still
// names the broken file, whereas a missing skin has its stored name replaced.
TEST_F(MainFormTest, AnUnreadableChosenSkinStartsInTheBaseSkinAndKeepsTheChoice)
{
    const QString broken = m_world.File(QStringLiteral("broken.osp"));
    ASSERT_TRUE(zvtest::writeAll(broken, "not a zip archive"));
    OrsenRegistry::WriteOrsenSkinFile(broken);
    FakeEngineForm form;
    EXPECT_EQ(form.SkinFile(), m_world.BaseSkin());
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 1);
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), broken);
}

TEST_F(MainFormTest, TimeLabelClicksCycleThroughTheModes)
{
    auto form = makeForm();
    // Sets the starting point of the cycle, so the test does not depend on the mode a new window
    // begins with.
    form->SetTimeMode(pdmRemainingTotal);
    const auto click = [&] { QTest::mouseClick(form->PlayerTimeLabel, Qt::LeftButton); };
    click();
    EXPECT_EQ(form->TimeMode(), pdmElapsedTotal);
    click();
    EXPECT_EQ(form->TimeMode(), pdmElapsedRemaining);
    click();
    EXPECT_EQ(form->TimeMode(), pdmRemainingTotal);
    // The arguments are the elapsed, total and remaining time in that order, so remaining and
    // total read "09/10".
    form->UpdateTimeDisplay(QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("09"));
    EXPECT_EQ(form->PlayerTimeLabel->text(), QStringLiteral("09/10"));

    // A minimal skin has two modes, and shows a full skin's third as elapsed.
    ASSERT_TRUE(form->ApplySkin(
        writeSkin(m_world.File(QStringLiteral("m.osp")), option("minimal-time-mode", "yes"))));
    // The third mode can still be set under a minimal skin. It shows the elapsed "01" alone, and
    // the next click leads to pdmElapsedTotal, from where the clicks go back and forth between two
    // modes.
    form->SetTimeMode(pdmElapsedRemaining);
    form->UpdateTimeDisplay(QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("09"));
    EXPECT_EQ(form->PlayerTimeLabel->text(), QStringLiteral("01"));
    click();
    EXPECT_EQ(form->TimeMode(), pdmElapsedTotal);
    click();
    EXPECT_EQ(form->TimeMode(), pdmRemainingTotal);
    form->UpdateTimeDisplay(QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("09"));
    EXPECT_EQ(form->PlayerTimeLabel->text(), QStringLiteral("09"));
    click();
    EXPECT_EQ(form->TimeMode(), pdmElapsedTotal);
}

// The command line is refreshed by UpdateTimeDisplay, so a changed state shows at the next update.
// The times can be empty here, as only the state text is compared.
TEST_F(MainFormTest, TheStateTextFollowsTheEngine)
{
    auto form = makeForm();
    const struct {
        quint8 state;
        int text;
    } cases[] = {{TPlayerBaseClass::psPlaying, 2},
                 {TPlayerBaseClass::psPaused, 3},
                 {TPlayerBaseClass::psStopped, 4},
                 {TPlayerBaseClass::psNone, 1}};
    for (const auto &c : cases) {
        form->State = c.state;
        form->UpdateTimeDisplay(QString(), QString(), QString());
        EXPECT_EQ(form->CommandLabel->text(), m_engine->GetText(QStringLiteral("PlayerCmd"), c.text));
    }
}

// Above 10,000,000 units the slider counts in hundredths: 10000001 / 100 gives a maximum of 100000
// with the remainder dropped, and 2000000 becomes 20000. A seek multiplies back, so a slider at
// 50000 asks for 5000000.
TEST_F(MainFormTest, LongStreamsScaleTheSliderAndOnlyTheUserSeeks)
{
    auto form = makeForm();
    TOrsenDIBSlider *slider = form->PositionDIBSlider;
    form->Length = 10000001;
    form->Position = 2000000;
    // Ticks move the slider from code, and repeating them must not add a seek, or playback would
    // keep jumping to its own position.
    for (int tick = 0; tick < 3; ++tick)
        form->UpdatePositionSlider();
    EXPECT_EQ(slider->Maximum(), 100000);
    EXPECT_EQ(slider->Position(), 20000);
    EXPECT_TRUE(form->Seeks.empty());

    // Setting the position from code is no seek either. The press and release that follow count as
    // the user's and give exactly one.
    slider->SetPosition(50000);
    EXPECT_TRUE(form->Seeks.empty());
    pressPointer(slider);
    ASSERT_EQ(form->Seeks.size(), 1u);
    EXPECT_EQ(form->Seeks.back(), 5000000);

    // Exactly 10,000,000 units are not scaled.
    form->Length = 10000000;
    form->Position = 2000000;
    form->UpdatePositionSlider();
    EXPECT_EQ(slider->Maximum(), 10000000);
    EXPECT_EQ(slider->Position(), 2000000);
    // Unscaled, the slider's value goes to the seek as it is.
    pressPointer(slider);
    EXPECT_EQ(form->Seeks.back(), slider->Position());
}

// The tick brings a reading of 900 while the pointer is held at 100, and the slider must stay at
// 100 or it would slip away from the user's hand. The hint panel shows for as long as the hold
// lasts.
TEST_F(MainFormTest, ATickDoesNotMoveTheSliderWhileTheUserHoldsIt)
{
    auto form = makeForm();
    form->Length = 1000;
    form->Position = 100;
    form->UpdatePositionSlider();
    pressPointer(form->PositionDIBSlider, false);
    form->Position = 900;
    form->UpdatePositionSlider();
    EXPECT_EQ(form->PositionDIBSlider->Position(), 100);
    EXPECT_TRUE(form->PosHintPanel->isVisible());
    QTest::mouseRelease(form->PositionDIBSlider, Qt::LeftButton, Qt::NoModifier,
                        QPoint(form->PositionDIBSlider->PointerOffset(), 4));
    EXPECT_FALSE(form->PosHintPanel->isVisible());
    // Press and release together make one seek, not one each.
    EXPECT_EQ(form->Seeks.size(), 1u);
}

// The first stream is short and unscaled: 100000 + 5 * 16000 = 180000 for both slider and seek.
// The second is scaled: the slider goes from 10000 to 10000 + 5 * 1764 = 18820, and the seek asks
// for 1882000.
TEST_F(MainFormTest, ASkipMovesFiveSecondsAndATickMeanwhileDoesNotPullItBack)
{
    const struct {
        qint64 length;
        qint64 position;
        qint64 bytesPerSecond;
        int expectedSlider;
        qint64 expectedSeek;
    } cases[] = {
        {1000000, 100000, 16000, 180000, 180000},
        {20000000, 1000000, 176400, 10000 + 5 * 1764, (10000 + 5 * 1764) * qint64(100)},
    };
    auto form = makeForm();
    for (const auto &c : cases) {
        form->Length = c.length;
        form->Position = c.position;
        form->BytesPerSecond = c.bytesPerSecond;
        form->UpdatePositionSlider();
        form->Seeks.clear();
        // The fake position still holds the old value during the seek, so this tick would put the
        // slider back to where it started. Skipping() is true at that moment and keeps the slider
        // at its new place.
        form->DuringSeek = [&] {
            EXPECT_TRUE(form->Skipping());
            form->UpdatePositionSlider();
        };
        form->actSkipForwardExecute();
        EXPECT_EQ(form->PositionDIBSlider->Position(), c.expectedSlider);
        ASSERT_EQ(form->Seeks.size(), 1u);
        EXPECT_EQ(form->Seeks.back(), c.expectedSeek);
        EXPECT_FALSE(form->Skipping());
    }
    // The backward skips start from the 18820 of the last case and run without the nested tick.
    // They pass 10000 and 1180, and the third would end at -7640 and stops at 0.
    form->DuringSeek = {};
    form->actSkipBackwardExecute();
    form->actSkipBackwardExecute();
    form->actSkipBackwardExecute();
    EXPECT_EQ(form->PositionDIBSlider->Position(), 0);
}

// An inverted bar reads from the other end: 255 - 128 = 127, and 127 of 255 is 49.8 percent, cut
// to 49. Read the normal way, 128 would give 50.
TEST_F(MainFormTest, TheVolumeHintReadsThePercentInTheSkinsDirection)
{
    auto inverted = makeForm(option("invert-volume-bar", "yes"));
    inverted->VolDIBSlider->SetPosition(128);
    pressPointer(inverted->VolDIBSlider, false);
    EXPECT_TRUE(inverted->VolHintPanel->isVisible());
    EXPECT_EQ(inverted->VolHintPanel->text(), QStringLiteral("49%"));
    // This window goes while its pointer is still held, before the next one is made.
    inverted.reset();

    auto normal = makeForm();
    normal->VolDIBSlider->SetPosition(255);
    pressPointer(normal->VolDIBSlider, false);
    EXPECT_EQ(normal->VolHintPanel->text(), QStringLiteral("100%"));
    QTest::mouseRelease(normal->VolDIBSlider, Qt::LeftButton, Qt::NoModifier,
                        QPoint(normal->VolDIBSlider->PointerOffset(), 3));
    EXPECT_FALSE(normal->VolHintPanel->isVisible());
}

// A delta of 120 is one notch of a common wheel and moves the slider by 5. From 253 one notch up
// stops at 255 instead of reaching 258, and one down from there gives 250, which the engine takes
// too.
TEST_F(MainFormTest, TheWheelMovesTheVolumeByFiveWithinItsRange)
{
    const auto wheel = [](QWidget *target, int delta) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event is sent to the window and not to the slider, so the wheel works with the mouse
        // anywhere over it. sendEvent returns after delivery, which lets the event live on the
        // stack.
        QApplication::sendEvent(target, &event);
    };
    auto form = makeForm();
    form->VolDIBSlider->SetPosition(253);
    wheel(form.get(), 120);
    EXPECT_EQ(form->VolDIBSlider->Position(), 255);
    wheel(form.get(), -120);
    EXPECT_EQ(form->VolDIBSlider->Position(), 250);
    EXPECT_EQ(form->DataModule()->Player()->GetVolume(), 250);

    auto inverted = makeForm(option("invert-volume-bar", "yes"));
    inverted->VolDIBSlider->SetPosition(100);
    // Turning up on an inverted bar lowers the slider, since its low end is the loud one. No
    // pointer is held, so no hint appears.
    wheel(inverted.get(), 120);
    EXPECT_EQ(inverted->VolDIBSlider->Position(), 95);
    EXPECT_FALSE(inverted->VolHintPanel->isVisible());
}

// The line of RemixLabel shows the album, while the remix itself goes into the window title in
// brackets. The 200 seconds read as 03:20.
TEST_F(MainFormTest, ShowTrackInfoFillsTheLinesAndTheTitle)
{
    auto form = makeForm();
    form->Track.FileName = QStringLiteral("/music/a b/song.mp3");
    form->Track.Artist = QStringLiteral("A");
    form->Track.Title = QStringLiteral("T");
    form->Track.Album = QStringLiteral("Al");
    form->Track.Remix = QStringLiteral("Rmx");
    form->Track.Genre = QStringLiteral("G");
    form->Track.Year = QStringLiteral("1999");
    form->Track.Track = QStringLiteral("3");
    form->Track.Rating = 4;
    form->Track.Duration = 200;
    form->Track.Bitrate = 128;
    form->ShowTrackInfo();
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("A"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("T"));
    EXPECT_EQ(form->RemixLabel->text(), QStringLiteral("Al"));
    EXPECT_EQ(form->BitrateLabel->text(), QStringLiteral("128 kBps (CBR)"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("A - T(Rmx) [03:20]"));
    // Only this window carries the track: the application's display name is added to
    // every other window's title.
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(QStringLiteral("A - T")))
        << QGuiApplication::applicationDisplayName().toStdString();
    EXPECT_EQ(form->RatingShown(), 4);

    // The settings are read when the texts are built, so the track number appears with the next
    // ShowTrackInfo. A bitrate below 100 is padded to three digits.
    form->DataModule()->Settings().ShowTrackNumber = true;
    form->Track.Bitrate = 96;
    form->Track.Vbr = true;
    form->ShowTrackInfo();
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("3 - T"));
    EXPECT_EQ(form->BitrateLabel->text(), QStringLiteral("096 kBps (VBR)"));

    // Placeholders are case sensitive, so %ARTIST% stays as written while the %artist% after it is
    // replaced. %path% keeps its closing slash, and %filename% is the name with its extension.
    form->DataModule()->Settings().NowPlayingFormat =
        QStringLiteral("%album%|%artist%|%title%|%remix%|%genre%|%year%|%rating%|%track%|%path%|%filename%|%"
                       "ARTIST%|%artist%");
    EXPECT_EQ(form->FormatNowPlaying(),
              QStringLiteral("Al|A|T|Rmx|G|1999|4|3|/music/a b/|song.mp3|%ARTIST%|A"));
    form->UpdateTrayTexts();
    EXPECT_EQ(form->ArtistLabel->toolTip(), form->FormatNowPlaying());

    // A language change translates again and keeps the lines.
    form->Translate();
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("A"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("3 - T"));
    EXPECT_EQ(form->RemixLabel->text(), QStringLiteral("Al"));
}

// The dash needs both artist and title, and the brackets of the remix need a remix. The 61 seconds
// read as 01:01.
TEST_F(MainFormTest, TheTitleLeavesOutEmptyParts)
{
    auto form = makeForm();
    form->Track.Title = QStringLiteral("T");
    form->Track.Duration = 61;
    form->ShowTrackInfo();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("T [01:01]"));
    form->Track.Artist = QStringLiteral("A");
    form->Track.Title.clear();
    form->ShowTrackInfo();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("A [01:01]"));
}

TEST_F(MainFormTest, TheSettingsDownTheButtonsAndTheShuffleButtonWaitsWhileTheyApply)
{
    // The base skin is worn here because the small skin from writeSkin lists no shuffle button to
    // click.
    auto form = makeForm(QString(), false);
    // A reference to the module's own settings, so what the click changes can be read back through
    // it.
    TOrsenSettings &settings = form->DataModule()->Settings();
    settings.Random = true;
    settings.Continious = false;
    settings.TimeMode = pdmElapsedRemaining;
    form->ApplySettingsToWindows();
    EXPECT_TRUE(form->ShuffleDIBButton->Down());
    EXPECT_FALSE(form->ContiniousDIBButton->Down());
    EXPECT_EQ(form->TimeMode(), pdmElapsedRemaining);
    EXPECT_FALSE(form->ApplyingSettings());

    // The button starts down, so one click has to turn both the setting and the button off.
    QTest::mouseClick(form->ShuffleDIBButton, Qt::LeftButton);
    EXPECT_FALSE(settings.Random);
    EXPECT_FALSE(form->ShuffleDIBButton->Down());
}

TEST_F(MainFormTest, CommandsOfLaterWindowsSayTheyAreNotAvailable)
{
    auto form = makeForm();
    form->actPreferences->trigger();
    ASSERT_FALSE(m_world.Messages.empty());
    EXPECT_EQ(m_world.Messages.back().text, QStringLiteral("Settings...: not available yet."));
    bool asked = false;
    // Creators() is shared by the whole class, and this entry refers to the local variable asked,
    // so it has to be cleared again before the test ends.
    TOrsenMainForm::Creators().SelectSkin = [&](const QString &, TOrsenMainForm &) {
        asked = true;
        // Returning no name means nothing was chosen, and both the stored and the worn skin stay.
        return QString();
    };
    const QString skin = OrsenRegistry::ReadOrsenSkinFile();
    form->actSelectSkin->trigger();
    TOrsenMainForm::Creators().SelectSkin = {};
    EXPECT_TRUE(asked);
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), skin);
    EXPECT_EQ(form->SkinFile(), skin);
}

// The stars rate the playing file through the playlist manager's interface, whatever
// window stands behind it, and then show what the file holds: the new rating once it was
// written, the old one when the write was refused (a WMA file keeps none).
TEST_F(MainFormTest, TheStarsRateThroughThePlaylistManagersInterface)
{
    // Plays the part of the file as well: a successful write changes the form's own track, which
    // the window reads again afterwards. It returns true even when it writes nothing, so the stars
    // have to follow the track and not the return value.
    struct RatingManager : QuietPlaylistManager {
        TOrsenNowPlaying *track = nullptr;
        bool writes = true;
        QStringList files;
        QList<int> ratings;
        bool RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry) override
        {
            EXPECT_TRUE(updateCurrentEntry);
            files << fileNames;
            ratings << rating;
            if (writes)
                track->Rating = quint8(rating);
            return true;
        }
    };
    auto form = makeForm();
    RatingManager manager;
    manager.track = &form->Track;
    form->DataModule()->RegisterPlaylistManager(&manager);
    form->Track.FileName = QStringLiteral("/music/tune.ogg");
    form->Track.Rating = 2;
    form->HandleRatingClick(4);
    EXPECT_EQ(form->RatingShown(), 4);
    form->Track.FileName = QStringLiteral("/music/tune.wma");
    // The track still holds the 4 from the first click, so after the refused 5 the stars go back
    // to 4.
    manager.writes = false;
    form->HandleRatingClick(5);
    EXPECT_EQ(form->RatingShown(), 4);
    // The manager is declared after the form and is destroyed before it, so the module must let go
    // of the pointer first.
    form->DataModule()->UnregisterPlaylistManager(&manager);
    EXPECT_EQ(manager.files, (QStringList{QStringLiteral("/music/tune.ogg"), QStringLiteral("/music/tune.wma")}));
    EXPECT_EQ(manager.ratings, (QList<int>{4, 5}));
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

// The reach is wider to other windows than to the work area. A right edge at 985 is 15 from 1000
// and snaps, while 16 from the left does not. A window 18 away is joined, since 418 - 100 = 318,
// but one 21 away is not, and the two must also share some rows.
TEST_F(MainFormTest, TheMagnetSnapsToTheWorkAreaAndToOtherWindows)
{
    const QRect area(0, 0, 1000, 800);
    const struct {
        QRect window;
        QList<QRect> others;
        QPoint expected;
    } cases[] = {
        {{10, 300, 100, 50}, {}, {0, 300}},                      // 10 from the left edge: snaps
        {{16, 300, 100, 50}, {}, {16, 300}},                     // 16: out of reach
        {{500, 740, 100, 50}, {}, {500, 750}},                   // bottom edge
        {{885, 5, 100, 50}, {}, {900, 0}},                       // right and top
        {{300, 300, 100, 50}, {{418, 310, 50, 50}}, {318, 300}}, // beside another window
        {{300, 300, 100, 50}, {{421, 310, 50, 50}}, {300, 300}}, // 21 away
        {{300, 300, 100, 50}, {{420, 500, 50, 50}}, {300, 300}}, // not beside it
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOrsenMainForm::SnapPosition(c.window, area, c.others), c.expected)
            << c.window.x() << "," << c.window.y();
}

} // namespace
