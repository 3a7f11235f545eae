/*
 * Drives the inplace player frame the way the program does: by broadcasting player events and by
 * sending real mouse events to its widgets. The fixture puts the frame at the bottom of a host
 * window and connects a fake player that records each call it gets. Status and position broadcasts
 * share one update item, so fields set by one helper stay for the next. Most checks compare the
 * widgets with the recorded calls, because moving the slider from a player event must not come
 * back to the player as a seek. Broadcasts take effect before they return, so results are checked
 * straight away.
 */
#include "ViewTestSupport.h"

#include "mainwindow/gui/InplacePlayerSubViewFrame.h"
#include "mainwindow/gui/MiniPlayerSkin.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/PlayerUpdateItem.h"
#include "foundation/core/RegZelvar.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionSlider>

namespace {

using viewtest::EventRecorder;
using viewtest::FakeOrsenPlayer3;
using viewtest::FakePlayerLink;

class InplacePlayerTest : public listtest::ListTest {
protected:
    // The link is moved into the global object, so a plain pointer is taken first to let tests
    // switch the connection off later. The base set-up must run before this, since it creates the
    // global object that receives the link.
    void SetUp() override
    {
        ListTest::SetUp();
        auto link = std::make_unique<FakePlayerLink>(&m_player);
        m_link = link.get();
        ZvGlobal()->SetPlayerLink(std::move(link));
        m_host = std::make_unique<QWidget>();
        m_host->resize(300, 400);
        auto *layout = new QVBoxLayout(m_host.get());
        // The stretch of 1 lets this filler take the spare height, which leaves the frame at its
        // own height at the bottom.
        layout->addWidget(new QWidget(m_host.get()), 1); // the side bar's sub-view above
        m_skin = TMiniPlayerSkin::Default();
        m_frame = new TInplacePlayerSubViewFrame();
        m_frame->AttachSkin(m_host.get(), &m_skin);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // The host goes first and takes the frame with it while the link, the skin and the global
    // object still exist. The base class then destroys the global object, so the link has to be
    // dropped before that call.
    void TearDown() override
    {
        m_host.reset();
        ZvGlobal()->SetPlayerLink(nullptr);
        ListTest::TearDown();
    }

    // The three times agree with each other: 1:10 elapsed plus 1:50 remaining gives 3:00 in total.
    // Each time mode therefore shows a different pair of them.
    void status(const QString &playlist, const QString &artist, const QString &title)
    {
        m_item.ActivePlaylist = playlist;
        m_item.Artist = artist;
        m_item.Title = title;
        m_item.ElapsedTime = QStringLiteral("00:01:10");
        m_item.TotalTime = QStringLiteral("00:03:00");
        m_item.RemainingTime = QStringLiteral("-00:01:50");
        EventManager().Broadcast(ZvEvent::PlayerStatus, &m_item);
    }

    // Takes milliseconds, while the slider counts whole seconds: the default length of 180000
    // becomes a maximum of 180.
    void position(int milliseconds, int length = 180000)
    {
        m_item.Position = milliseconds;
        m_item.Length = length;
        EventManager().Broadcast(ZvEvent::PlayerPosition, &m_item);
    }

    TSkinSlider *slider() const { return m_frame->PosBarDIBSlider; }

    // Asks the style where the handle is, using an option filled from the slider's current range
    // and value. It has to be called after the last position change, or the point belongs to an
    // older place of the handle.
    QPoint handleCentre() const
    {
        QStyleOptionSlider option;
        option.initFrom(slider());
        option.minimum = slider()->minimum();
        option.maximum = slider()->maximum();
        option.sliderPosition = slider()->sliderPosition();
        option.sliderValue = slider()->value();
        option.orientation = Qt::Horizontal;
        return slider()
            ->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider())
            .center();
    }

    // The link keeps a pointer to this player, so it lives in the fixture and outlasts the link.
    FakeOrsenPlayer3 m_player;
    // Owned by the global object; not valid after TearDown has cleared the link.
    FakePlayerLink *m_link = nullptr;
    TPlayerUpdateItem m_item;
    // The frame is given the address of this skin, so it must outlive the host that holds the
    // frame.
    TMiniPlayerSkin m_skin;
    std::unique_ptr<QWidget> m_host;
    // Owned by the host as long as it is attached. A test that detaches it must delete it.
    TInplacePlayerSubViewFrame *m_frame = nullptr;
};

// Attaching alone must put the frame last in the host's layout and show the idle texts, without a
// single call to the player.
TEST_F(InplacePlayerTest, StartsIdleAtTheBottomOfItsHost)
{
    EXPECT_EQ(m_frame->parentWidget(), m_host.get());
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_host->layout()->indexOf(m_frame), m_host->layout()->count() - 1);
    EXPECT_GT(m_frame->y(), m_host->height() / 2);
    EXPECT_FALSE(slider()->isEnabled());
    EXPECT_EQ(m_frame->ArtistEllipsLabel->text(), QStringLiteral("No file selected."));
    EXPECT_EQ(m_frame->PlaylistEllipsLabel->text(), QStringLiteral("No playlist Selected"));
    EXPECT_EQ(m_frame->PlaylistLabel->text(), QStringLiteral("Playlist:"));
    EXPECT_EQ(m_frame->PlayDIBButton->toolTip(), QStringLiteral("Play"));
    EXPECT_EQ(m_frame->TopDIBButton->toolTip(), QStringLiteral("Expand Miniplayer"));
    EXPECT_EQ(m_frame->TopDownDIBButton->toolTip(), QStringLiteral("Collapse Miniplayer"));
    EXPECT_EQ(m_frame->PlayDIBButton->AnimationIndex(), TMiniPlayerSkin::PlayButton);
    EXPECT_EQ(m_frame->OrsenDIBButton->AnimationIndex(), TMiniPlayerSkin::PlayerButton);
    EXPECT_TRUE(m_player.Calls.isEmpty());
}

// Mode 0 shows remaining/total, mode 1 elapsed/total and mode 2 elapsed/remaining. The setting is
// changed and announced before each status, because the text is built when the status arrives.
TEST_F(InplacePlayerTest, NowPlayingFillsTheLabelsAndTheTimeInTheCurrentMode)
{
    struct Case {
        quint8 mode;
        const char *time;
    };
    for (const Case c :
         {Case{0, "-00:01:50/00:03:00"}, Case{1, "00:01:10/00:03:00"}, Case{2, "00:01:10/-00:01:50"}}) {
        ZvGlobal()->SetMiniPlayerTimeMode(c.mode);
        EventManager().Broadcast(ZvEvent::SettingsChanged);
        status(QStringLiteral("Zelvar 2"), QStringLiteral("Artist"), QStringLiteral("Title"));
        EXPECT_EQ(m_frame->StatusLabel->text(), QLatin1String(c.time)) << int(c.mode);
    }
    EXPECT_TRUE(slider()->isEnabled());
    EXPECT_EQ(m_frame->PlaylistEllipsLabel->text(), QStringLiteral("Zelvar 2"));
    EXPECT_EQ(m_frame->ArtistEllipsLabel->text(), QStringLiteral("Artist"));
    EXPECT_EQ(m_frame->TitleEllipsLabel->text(), QStringLiteral("Title"));
    EXPECT_TRUE(m_player.Calls.isEmpty());
}

TEST_F(InplacePlayerTest, PositionsFromThePlayerNeverSeek)
{
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    // Sends 21 ticks half a second apart. The last one, 10000 ms, leaves the slider at 10, and
    // none of the value changes on the way may reach the player.
    for (int ms = 0; ms <= 10000; ms += 500)
        position(ms);
    EXPECT_EQ(slider()->value(), 10);
    EXPECT_EQ(slider()->maximum(), 180);
    // With length 0 the range shrinks to nothing, which can change the slider's value as well;
    // that must not seek either.
    position(5000, 0); // a stream without length
    EXPECT_EQ(slider()->maximum(), 0);
    EXPECT_TRUE(m_player.Calls.isEmpty());
}

// Follows one drag from press to release. Between the two the user owns the slider: ticks must not
// pull it back, and the player hears of the new place only at the release.
TEST_F(InplacePlayerTest, WhileHeldPositionsAreIgnoredAndTheReleaseSeeksOnce)
{
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    position(30000);
    ASSERT_EQ(slider()->value(), 30);
    const QPoint grip = handleCentre();
    QTest::mousePress(slider(), Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_TRUE(slider()->isSliderDown());
    QTest::mouseMove(slider(), grip + QPoint(40, 0));
    // The exact value depends on the slider's width and style, so it is read back here and the
    // later checks are built from it.
    const int dragged = slider()->value();
    EXPECT_GT(dragged, 30);
    position(31000);
    position(32000);
    EXPECT_EQ(slider()->value(), dragged);
    // The time of the held position shows above the bar.
    EXPECT_TRUE(m_frame->PosHintPanel->isVisible());
    EXPECT_EQ(m_frame->PosHintPanel->text(), QStringLiteral("01:23"));
    // The slider's seconds go to the player as milliseconds: a handle held at 50 asks for
    // GetTimeForPosition(50000). Asking for the time is allowed during the drag, seeking is not.
    EXPECT_EQ(m_player.Calls.filter(QStringLiteral("GetTimeForPosition")).constLast(),
              QStringLiteral("GetTimeForPosition(%1)").arg(dragged * 1000));
    // The hint follows the handle but must stay inside the frame, also near the ends of the bar.
    EXPECT_GE(m_frame->PosHintPanel->x(), m_frame->PosBarDIBContainer->x());
    EXPECT_LE(m_frame->PosHintPanel->geometry().right(), m_frame->width());
    EXPECT_TRUE(m_player.Seeks().isEmpty());

    QTest::mouseRelease(slider(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 0));
    // Comparing the whole list shows both the target and that press, move and release together
    // made one seek.
    EXPECT_EQ(m_player.Seeks(), QStringList{QStringLiteral("GotoSongPosition(%1)").arg(dragged * 1000)});
    EXPECT_FALSE(m_frame->PosHintPanel->isVisible());
    position(33000); // the player's tick moves it again, without a seek
    EXPECT_EQ(slider()->value(), 33);
    EXPECT_EQ(m_player.Seeks().size(), 1);
}

// At 10 of 180 seconds the handle is near the left end, so a click three pixels from the right
// edge surely misses it.
TEST_F(InplacePlayerTest, AClickBesideThePointerSeeksOnce)
{
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    position(10000);
    QTest::mouseClick(slider(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider()->width() - 3, slider()->height() / 2));
    ASSERT_EQ(m_player.Seeks().size(), 1);
    EXPECT_EQ(m_player.Seeks()[0], QStringLiteral("GotoSongPosition(%1)").arg(slider()->value() * 1000));
    EXPECT_GT(slider()->value(), 10);
}

// A click on the bar goes to the clicked place, not one page towards it.
TEST_F(InplacePlayerTest, AClickOnTheBarGoesToTheClickedPlace)
{
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    for (const double share : {0.75, 0.25}) {
        // Starting from the middle puts one click on each side of the handle. With a tolerance of
        // 18 seconds, 0.75 must land near 135 and 0.25 near 45, so staying at 90 fails both.
        position(90000);
        m_player.Calls.clear();
        QTest::mouseClick(slider(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(qRound(slider()->width() * share), slider()->height() / 2));
        // The pointer's own width keeps the ends of the bar a little off the scale.
        EXPECT_NEAR(slider()->value(), 180 * share, 180 * 0.1) << share;
        EXPECT_EQ(m_player.Seeks(), QStringList{QStringLiteral("GotoSongPosition(%1)").arg(slider()->value() * 1000)})
            << share;
    }
}

// The whole call list is compared, so setting the slider to zero must not add a second seek to the
// one the stop sends.
TEST_F(InplacePlayerTest, AStopSetsZeroAndSeeksToZeroOnce)
{
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    position(50000);
    EventManager().Broadcast(ZvEvent::PlayerStopped);
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_EQ(m_player.Calls, QStringList{QStringLiteral("GotoSongPosition(0)")});
    // Without a connected player nothing is asked.
    m_link->Connected = false;
    // The position is sent again so that the second stop has something to reset; the call count
    // stays at the one from before.
    position(50000);
    EventManager().Broadcast(ZvEvent::PlayerStopped);
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_EQ(m_player.Calls.size(), 1);
}

// The link is already disconnected when the close arrives. The stop that follows resets the slider
// but, without a player, must not ask for a seek to zero.
TEST_F(InplacePlayerTest, ThePlayerClosingRestoresTheIdleTextsAndPostsAStop)
{
    status(QStringLiteral("Zelvar 2"), QStringLiteral("Artist"), QStringLiteral("Title"));
    position(20000);
    m_link->Connected = false; // the link has dropped the player by now
    EventRecorder events;
    EventManager().Broadcast(ZvEvent::PlayerClosed);
    // The stop goes out from inside the close broadcast, so listeners after the
    // player see it first.
    EXPECT_EQ(events.Events, (std::vector<quint8>{ZvEvent::PlayerStopped, ZvEvent::PlayerClosed}));
    EXPECT_FALSE(slider()->isEnabled());
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_EQ(m_frame->ArtistEllipsLabel->text(), QStringLiteral("No file selected."));
    EXPECT_EQ(m_frame->PlaylistEllipsLabel->text(), QStringLiteral("No playlist Selected"));
    EXPECT_TRUE(m_frame->TitleEllipsLabel->text().isEmpty());
    EXPECT_TRUE(m_frame->StatusLabel->text().isEmpty());
    EXPECT_TRUE(m_player.Calls.isEmpty());
}

// Each click stores the next mode at once and wraps after 2, so three clicks from 0 give 1, 2, 0.
// The fourth click makes it 1 again, hence elapsed/total in the last check.
TEST_F(InplacePlayerTest, ClicksOnTheTimeCycleItsModeAndStoreIt)
{
    ZvGlobal()->SetMiniPlayerTimeMode(0);
    EventManager().Broadcast(ZvEvent::SettingsChanged);
    QList<int> stored;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(m_frame->StatusLabel, Qt::LeftButton);
        stored << ZvGlobal()->Settings().GetMiniplayerTimeMode();
    }
    EXPECT_EQ(stored, (QList<int>{1, 2, 0}));
    EXPECT_EQ(m_frame->TimeMode(), 0);
    // The label follows with the next status.
    QTest::mouseClick(m_frame->StatusLabel, Qt::LeftButton);
    status(QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("T"));
    EXPECT_EQ(m_frame->StatusLabel->text(), QStringLiteral("00:01:10/00:03:00"));
}

// The two top buttons swap places: the one that can be used next sits at y 0, the other at 7.
TEST_F(InplacePlayerTest, TheTopButtonsCollapseAndExpandItAndStayCentred)
{
    EXPECT_EQ(m_frame->height(), TInplacePlayerSubViewFrame::kExpandedHeight);
    // The container is 50 wide, so in a frame 300 wide it starts at 125. The same sum is checked
    // after the host is resized.
    EXPECT_EQ(m_frame->TopButtonDIBContainer->x(), (m_frame->width() - 50) / 2);
    EXPECT_EQ(m_frame->TopDownDIBButton->y(), 0);
    EXPECT_EQ(m_frame->TopDIBButton->y(), 7);
    QTest::mouseClick(m_frame->TopDownDIBButton, Qt::LeftButton);
    // The new geometry may depend on posted layout events, so they are handled before sizes are
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(m_frame->Collapsed());
    EXPECT_EQ(m_frame->height(), 11);
    EXPECT_EQ(m_frame->TopDIBButton->y(), 0);
    EXPECT_EQ(m_frame->TopDownDIBButton->y(), 7);
    EXPECT_FALSE(m_frame->ClientPanel->isVisible());
    QTest::mouseClick(m_frame->TopDIBButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->height(), 108);
    EXPECT_TRUE(m_frame->ClientPanel->isVisible());
    m_host->resize(420, 400);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->TopButtonDIBContainer->x(), (m_frame->width() - 50) / 2);
}

// The actions are matched by their place in the list, so the order given here is part of the
// contract.
TEST_F(InplacePlayerTest, TheButtonsRunTheMainWindowsPlayerCommands)
{
    QAction previous, play, pause, stop, next, volume, show;
    m_frame->SetPlayerActions({&previous, &play, &pause, &stop, &next, &volume, &show});
    const std::pair<TSkinButton *, QAction *> pairs[] = {
        {m_frame->PrevDIBButton, &previous}, {m_frame->PlayDIBButton, &play},
        {m_frame->PauseDIBButton, &pause},   {m_frame->StopDIBButton, &stop},
        {m_frame->NextDIBButton, &next},     {m_frame->VolDIBButton, &volume},
        {m_frame->OrsenDIBButton, &show}};
    for (const auto &[button, action] : pairs) {
        // A new spy for each pair counts only the click that follows it.
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(triggered.size(), 1) << button->objectName().toStdString();
    }
    // The empty list also makes the frame let go of actions that live on this test's stack, since
    // the frame itself lives until TearDown.
    m_frame->SetPlayerActions({}); // no commands: clicks do nothing
    QTest::mouseClick(m_frame->PlayDIBButton, Qt::LeftButton);
}

// AnimationIndex is the button's resting picture, ShownAnimation the one drawn now. The hot
// picture is the next index, so the skin must keep the two side by side.
TEST_F(InplacePlayerTest, ButtonsShowTheNextAnimationWhileHot)
{
    TSkinButton *play = m_frame->PlayDIBButton;
    EXPECT_EQ(play->ShownAnimation(), TMiniPlayerSkin::PlayButton);
    EXPECT_EQ(play->size(), m_skin.Animation(TMiniPlayerSkin::PlayButton).size());
    // Enter and leave are sent by hand, which makes the test independent of where the real pointer
    // is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(play, &enter);
    EXPECT_EQ(play->ShownAnimation(), TMiniPlayerSkin::PlayButton + 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(play, &leave);
    EXPECT_EQ(play->ShownAnimation(), TMiniPlayerSkin::PlayButton);
    // Drawn from the skin's picture.
    const QImage drawn = play->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(play->width() / 2, 2),
              m_skin.Animation(TMiniPlayerSkin::PlayButton).toImage().pixelColor(play->width() / 2, 2));
}

// Detaching and unregistering are separate steps: the first clears the parent and the skin of the
// child widgets, the second removes exactly one listener.
TEST_F(InplacePlayerTest, DetachingTheSkinLeavesTheHostAndTheListenerGoesWithItsName)
{
    m_frame->DetachSkin();
    EXPECT_EQ(m_frame->parentWidget(), nullptr);
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_EQ(m_frame->PlayDIBButton->AnimationIndex(), -1);
    EXPECT_EQ(slider()->Skin(), nullptr);
    const int listeners = EventManager().Count();
    m_frame->UnregisterListener();
    EXPECT_EQ(EventManager().Count(), listeners - 1);
    EXPECT_EQ(EventManager().IndexOfListener(m_frame->GetListenerName()), -1);
    // Without a parent the host no longer deletes the frame, so the test does.
    delete m_frame;
}

} // namespace
