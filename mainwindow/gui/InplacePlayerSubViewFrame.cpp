/*
 * Shows what the player is doing from the events it receives, and sends the user's clicks and
 * slider moves back out. HandleEvent turns status and position events into label texts and slider
 * values, while the slider's signals travel the other way through SeekTo and askPlayer to the
 * player object. The slider counts whole seconds and the player milliseconds, so each crossing
 * divides or multiplies by 1000. Button clicks do not touch the player here: they trigger the
 * actions held in m_actions. DetachSkin has to run before the skin is freed, because the buttons
 * and the slider are given its bare pointer.
 */
#include "InplacePlayerSubViewFrame.h"

#include "MiniPlayerSkin.h"
#include "PanelLayout.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/PlayerUpdateItem.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "foundation/gui/NamedObjects.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUuid>

#include <exception>

namespace {

// Plain text keeps a title or artist such as "<b>" readable as typed; with automatic format
// detection a QLabel could take it for markup.
TEllipsLabel *ellipsLabel(QWidget *parent, const char *name)
{
    auto *label = WithObjectName(new TEllipsLabel(parent), name);
    label->SetEllipsType(TEllipsLabel::etEndEllips);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A player call from the user interface: a failure is logged, never thrown into Qt.
template <typename F> void askPlayer(const char *what, F &&call)
{
    // The player is looked up anew for each call and not kept, so having none connected simply
    // makes the call do nothing.
    IOrsenPlayer3 *player = ZvGlobal() ? ZvGlobal()->GetPlayer() : nullptr;
    if (!player)
        return;
    try {
        call(*player);
    } catch (const std::exception &e) {
        Log(QStringLiteral("In-place player: %1: %2")
                .arg(QLatin1String(what), QString::fromLocal8Bit(e.what())),
            LogLevel::Error);
    }
}

} // namespace

// ZvGlobal() must exist before a frame is built, since its texts and time mode are read here
// without a null check. The fresh UUID gives each frame its own listener name, so with several
// main views open, removing one frame by name cannot take out another.
TInplacePlayerSubViewFrame::TInplacePlayerSubViewFrame(QWidget *owner)
    : QFrame(owner), m_listenerName(QUuid::createUuid().toString())
{
    setObjectName(QStringLiteral("InplacePlayerSubViewFrame"));
    setFixedHeight(kExpandedHeight);

    // Both top buttons share this container, which is only as large as one of them. SetCollapsed
    // places one inside it and the other below its edge, where the parent clips it away.
    TopButtonDIBContainer = WithObjectName(new QWidget(this), "TopButtonDIBContainer");
    TopButtonDIBContainer->setFixedSize(kTopButtonsWidth, kTopButtonsHeight);
    TopDIBButton = WithObjectName(new TSkinButton(TopButtonDIBContainer), "TopDIBButton");
    TopDownDIBButton = WithObjectName(new TSkinButton(TopButtonDIBContainer), "TopDownDIBButton");
    for (TSkinButton *button : {TopDIBButton, TopDownDIBButton}) {
        button->setFixedSize(kTopButtonsWidth, kTopButtonsHeight);
        connect(button, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    }

    ClientPanel = WithObjectName(new QWidget(this), "ClientPanel");
    auto *column = new QVBoxLayout(ClientPanel);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(1);
    auto *playlistRow = new QHBoxLayout();
    PlaylistLabel = WithObjectName(new QLabel(ClientPanel), "PlaylistLabel");
    PlaylistEllipsLabel = ellipsLabel(ClientPanel, "PlaylistEllipsLabel");
    playlistRow->addWidget(PlaylistLabel);
    playlistRow->addWidget(PlaylistEllipsLabel, 1);
    column->addLayout(playlistRow);
    ArtistEllipsLabel = ellipsLabel(ClientPanel, "ArtistEllipsLabel");
    TitleEllipsLabel = ellipsLabel(ClientPanel, "TitleEllipsLabel");
    column->addWidget(ArtistEllipsLabel);
    column->addWidget(TitleEllipsLabel);

    PosBarDIBContainer = WithObjectName(new QWidget(ClientPanel), "PosBarDIBContainer");
    PosBarDIBSlider = WithObjectName(new TSkinSlider(PosBarDIBContainer), "PosBarDIBSlider");
    // A provisional range for the time before the first position event, which sets the maximum to
    // the song's length in seconds.
    PosBarDIBSlider->setRange(0, 100);
    PosBarDIBSlider->setEnabled(false);
    PanelLayout(PosBarDIBContainer)->addWidget(PosBarDIBSlider);
    column->addWidget(PosBarDIBContainer);
    // Only the user's own moves seek: a release after dragging, a click on the bar,
    // a key. Positions that the player's events set never do.
    connect(PosBarDIBSlider, &QSlider::sliderReleased, this, [this] {
        // The release ends the drag, so the hint goes first; PositionChanged then sends a single
        // seek for the whole drag.
        PosHintPanel->hide();
        PositionChanged();
    });
    connect(PosBarDIBSlider, &QSlider::sliderPressed, this, &TInplacePlayerSubViewFrame::UpdatePositionHint);
    connect(PosBarDIBSlider, &QSlider::sliderMoved, this, &TInplacePlayerSubViewFrame::UpdatePositionHint);
    // Covers clicks on the bar and keys. SliderMove is left out because a drag is handled by its
    // release. Qt emits this signal after adjusting sliderPosition() but before value() follows,
    // so value() would still give the old place here.
    connect(PosBarDIBSlider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction && action != QAbstractSlider::SliderMove &&
            !PosBarDIBSlider->isSliderDown())
            SeekTo(PosBarDIBSlider->sliderPosition());
    });

    auto *controlsRow = new QHBoxLayout();
    ControlsDIBContainer = WithObjectName(new QWidget(ClientPanel), "ControlsDIBContainer");
    QBoxLayout *buttons = PanelLayout(ControlsDIBContainer, QBoxLayout::LeftToRight);
    buttons->setSpacing(1);
    // Holds the addresses of the member pointers, so the loop can both create each button and
    // store it. The table's order is also the order from left to right.
    const std::pair<TSkinButton **, const char *> controls[] = {
        {&PrevDIBButton, "PrevDIBButton"},   {&PlayDIBButton, "PlayDIBButton"},
        {&PauseDIBButton, "PauseDIBButton"}, {&StopDIBButton, "StopDIBButton"},
        {&NextDIBButton, "NextDIBButton"},   {&VolDIBButton, "VolDIBButton"}};
    for (const auto &[button, name] : controls) {
        *button = WithObjectName(new TSkinButton(ControlsDIBContainer), name);
        buttons->addWidget(*button);
    }
    controlsRow->addWidget(ControlsDIBContainer);
    StatusLabel = WithObjectName(new QLabel(ClientPanel), "StatusLabel");
    StatusLabel->setCursor(Qt::PointingHandCursor);
    StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A QLabel has no clicked signal, so eventFilter picks up the mouse release that switches the
    // time mode.
    StatusLabel->installEventFilter(this);
    controlsRow->addWidget(StatusLabel, 1);
    OrsenButtonDIBContainer = WithObjectName(new QWidget(ClientPanel), "OrsenButtonDIBContainer");
    OrsenDIBButton = WithObjectName(new TSkinButton(OrsenButtonDIBContainer), "OrsenDIBButton");
    PanelLayout(OrsenButtonDIBContainer)->addWidget(OrsenDIBButton);
    controlsRow->addWidget(OrsenButtonDIBContainer);
    column->addLayout(controlsRow);

    const std::pair<TSkinButton *, QPointer<QAction> TMiniPlayerActions::*> commands[] = {
        {PrevDIBButton, &TMiniPlayerActions::Previous},   {PlayDIBButton, &TMiniPlayerActions::Play},
        {PauseDIBButton, &TMiniPlayerActions::Pause},     {StopDIBButton, &TMiniPlayerActions::Stop},
        {NextDIBButton, &TMiniPlayerActions::Next},       {VolDIBButton, &TMiniPlayerActions::Volume},
        {OrsenDIBButton, &TMiniPlayerActions::ShowPlayer}};
    for (const auto &[button, member] : commands) {
        // The action is looked up at the click, not now, so SetPlayerActions may be called later
        // or again. An action that was never set or has been deleted reads as null through its
        // QPointer, and the click does nothing. The init-capture is there because C++17 lambdas
        // cannot capture a structured binding directly.
        connect(button, &QToolButton::clicked, this, [this, member = member] {
            if (QAction *action = m_actions.*member)
                action->trigger();
        });
    }

    // A child of the frame itself and in no layout, so UpdatePositionHint can move it freely over
    // the other widgets.
    PosHintPanel = WithObjectName(new QLabel(QStringLiteral("00:00:00"), this), "PosHintPanel");
    PosHintPanel->setFrameShape(QFrame::Box);
    PosHintPanel->setAutoFillBackground(true);
    PosHintPanel->setBackgroundRole(QPalette::ToolTipBase);
    PosHintPanel->setForegroundRole(QPalette::ToolTipText);
    PosHintPanel->setAlignment(Qt::AlignCenter);
    PosHintPanel->hide();

    TZvGlobal &g = *ZvGlobal();
    m_timeMode = g.GetMiniPlayerTimeMode();
    // Registered only after the widgets exist and the time mode is read, because HandleEvent uses
    // both without checking.
    EventManager().AddListener(this);
    ArtistEllipsLabel->setText(g.GetMiniPlayerText(1));
    PlaylistEllipsLabel->setText(g.GetMiniPlayerText(2));
    PlaylistLabel->setText(g.GetMiniPlayerText(3));
    PrevDIBButton->setToolTip(g.GetMiniPlayerText(4));
    PlayDIBButton->setToolTip(g.GetMiniPlayerText(5));
    PauseDIBButton->setToolTip(g.GetMiniPlayerText(6));
    StopDIBButton->setToolTip(g.GetMiniPlayerText(7));
    NextDIBButton->setToolTip(g.GetMiniPlayerText(8));
    VolDIBButton->setToolTip(g.GetMiniPlayerText(9));
    OrsenDIBButton->setToolTip(g.GetMiniPlayerText(10));
    TopDownDIBButton->setToolTip(g.GetMiniPlayerText(11));
    TopDIBButton->setToolTip(g.GetMiniPlayerText(12));
    PosBarDIBSlider->setToolTip(g.GetMiniPlayerText(13));
    // Needs the top buttons and ClientPanel in place, as it positions them for the first time.
    SetCollapsed(false);
}

// The event manager was given a bare pointer to this frame, so the frame must be off its list
// before it goes away.
TInplacePlayerSubViewFrame::~TInplacePlayerSubViewFrame()
{
    UnregisterListener();
}

void TInplacePlayerSubViewFrame::UnregisterListener()
{
    EventManager().RemoveListener(m_listenerName);
}

void TInplacePlayerSubViewFrame::AttachSkin(QWidget *hostPanel, const TMiniPlayerSkin *skin)
{
    // A repeated call with the same host only exchanges the skin; the frame is not added to the
    // layout a second time.
    if (hostPanel && parentWidget() != hostPanel) {
        setParent(hostPanel);
        PanelLayout(hostPanel)->addWidget(this, 0, Qt::AlignBottom);
    }
    const std::pair<TSkinButton *, int> bindings[] = {
        {TopDIBButton, TMiniPlayerSkin::ExpandButton},    {TopDownDIBButton, TMiniPlayerSkin::CollapseButton},
        {PrevDIBButton, TMiniPlayerSkin::PreviousButton}, {PlayDIBButton, TMiniPlayerSkin::PlayButton},
        {PauseDIBButton, TMiniPlayerSkin::PauseButton},   {StopDIBButton, TMiniPlayerSkin::StopButton},
        {NextDIBButton, TMiniPlayerSkin::NextButton},     {VolDIBButton, TMiniPlayerSkin::VolumeButton},
        {OrsenDIBButton, TMiniPlayerSkin::PlayerButton}};
    for (const auto &[button, index] : bindings)
        button->SetAnimation(skin, index);
    PosBarDIBSlider->SetSkin(skin);
    // The top buttons keep their place whatever the skin's pictures measure.
    for (TSkinButton *button : {TopDIBButton, TopDownDIBButton})
        button->setFixedSize(kTopButtonsWidth, kTopButtonsHeight);
    PlaceTopButtons();
    // Needed after a change of host, since QWidget::setParent hides the widget.
    setVisible(true);
}

// Clears the skin from all nine buttons and the slider, so that no later repaint can reach it.
// Afterwards the frame has no parent, so Qt's ownership no longer deletes it: its holder must
// attach it again or delete it.
void TInplacePlayerSubViewFrame::DetachSkin()
{
    for (TSkinButton *button : {TopDIBButton, TopDownDIBButton, PrevDIBButton, PlayDIBButton, PauseDIBButton,
                                StopDIBButton, NextDIBButton, VolDIBButton, OrsenDIBButton})
        button->SetAnimation(nullptr, -1);
    PosBarDIBSlider->SetSkin(nullptr);
    hide();
    RemoveFromPanel(this);
    setParent(nullptr);
}

void TInplacePlayerSubViewFrame::HandleEvent(quint8 event, QObject *sender)
{
    // Null when the sender is missing or of another type. Only the status and position events need
    // the item, so the others work without it.
    auto *item = qobject_cast<TPlayerUpdateItem *>(sender);
    switch (event) {
    case ZvEvent::PlayerStatus:
        if (!item)
            return;
        // A status proves that a player is there, which makes seeking possible again after
        // ShowIdle disabled the bar.
        PosBarDIBSlider->setEnabled(true);
        PlaylistEllipsLabel->setText(item->ActivePlaylist);
        ArtistEllipsLabel->setText(item->Artist);
        TitleEllipsLabel->setText(item->Title);
        StatusLabel->setText(FormatPlayerTime(item->ElapsedTime, item->TotalTime, item->RemainingTime,
                                              m_timeMode, StatusLabel->text()));
        return;
    case ZvEvent::PlayerPosition:
        // The user's hand wins over the player's tick.
        if (!item || PosBarDIBSlider->isSliderDown())
            return;
        // The maximum has to come first, because setValue limits to the current range: with the
        // initial 0 to 100, second 150 of a 215-second song would land on 100. Division drops the
        // fraction, so 61999 ms becomes 61.
        PosBarDIBSlider->setMaximum(item->Length / 1000);
        PosBarDIBSlider->setValue(item->Position / 1000);
        return;
    case ZvEvent::PlayerStopped:
        // setValue alone moves only the bar; the call after it sends the player to 0 as well.
        PosBarDIBSlider->setValue(0);
        PositionChanged();
        return;
    case ZvEvent::PlayerClosed:
        // The display is emptied before the stop is announced to the listeners. The PlayerStopped
        // case broadcasts nothing itself, so this nested event does not start another.
        ShowIdle();
        EventManager().Broadcast(ZvEvent::PlayerStopped);
        return;
    case ZvEvent::SettingsChanged:
        m_timeMode = ZvGlobal()->GetMiniPlayerTimeMode();
        return;
    default:
        return;
    }
}

// Puts back the idle texts the constructor set, entries 1 and 2, and locks the bar until the next
// status event.
void TInplacePlayerSubViewFrame::ShowIdle()
{
    PosBarDIBSlider->setEnabled(false);
    ArtistEllipsLabel->setText(ZvGlobal()->GetMiniPlayerText(1));
    TitleEllipsLabel->clear();
    StatusLabel->clear();
    PlaylistEllipsLabel->setText(ZvGlobal()->GetMiniPlayerText(2));
}

void TInplacePlayerSubViewFrame::PositionChanged()
{
    SeekTo(PosBarDIBSlider->value());
}

void TInplacePlayerSubViewFrame::SeekTo(int seconds)
{
    askPlayer("position", [seconds](IOrsenPlayer3 &player) { player.GotoSongPosition(seconds * 1000); });
}

// Runs on press and on every drag step. If the player fails to give a time, askPlayer logs it and
// the hint appears with its previous text.
void TInplacePlayerSubViewFrame::UpdatePositionHint()
{
    IOrsenPlayer3 *player = ZvGlobal()->GetPlayer();
    if (!player || !PosBarDIBSlider->isSliderDown()) {
        PosHintPanel->hide();
        return;
    }
    const int position = PosBarDIBSlider->sliderPosition();
    askPlayer("time of position",
              [&](IOrsenPlayer3 &p) { PosHintPanel->setText(p.GetTimeForPosition(position * 1000)); });
    PosHintPanel->adjustSize();
    // The bar lies inside ClientPanel but the hint is a child of the frame, so the position must
    // be translated to frame coordinates.
    const QPoint container = PosBarDIBContainer->mapTo(this, QPoint(0, 0));
    // Centres the hint 20 pixels right of the pointer, then keeps it in the frame. With the
    // container at 4, the pointer at 100 and a hint 50 wide, left is 4 + 100 - 25 + 20 = 99; in a
    // frame 200 wide it can go no further than 150. The left limit is applied last, so it wins
    // when the frame is too narrow for both.
    int left = container.x() + PosBarDIBSlider->PointerPosition() - PosHintPanel->width() / 2 + 20;
    left = qMin(left, width() - PosHintPanel->width());
    left = qMax(left, container.x());
    PosHintPanel->move(left, qMax(0, container.y() - PosHintPanel->height()));
    PosHintPanel->raise();
    PosHintPanel->show();
}

void TInplacePlayerSubViewFrame::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    setFixedHeight(collapsed ? kCollapsedHeight : kExpandedHeight);
    // Swaps the two buttons between y = 0, which is visible, and y = 7, which lies outside the
    // container. Expanded shows TopDownDIBButton, collapsed shows TopDIBButton.
    TopDownDIBButton->move(0, collapsed ? kTopButtonsHeight : 0);
    TopDIBButton->move(0, collapsed ? 0 : kTopButtonsHeight);
    ClientPanel->setVisible(!collapsed);
    PlaceTopButtons();
}

// Depends on the current width, so resizeEvent repeats it. In a frame 200 wide the buttons start
// at (200 - 50) / 2 = 75. ClientPanel keeps its full height of 108 - 7 = 101 even while collapsed
// and hidden.
void TInplacePlayerSubViewFrame::PlaceTopButtons()
{
    TopButtonDIBContainer->move((width() - kTopButtonsWidth) / 2, 0);
    ClientPanel->setGeometry(0, kTopButtonsHeight, width(), kExpandedHeight - kTopButtonsHeight);
}

void TInplacePlayerSubViewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    PlaceTopButtons();
}

// Cycles 0, 1, 2 and back to 0, and stores the choice globally. The label is not rewritten here;
// the next status event formats it with the new mode.
void TInplacePlayerSubViewFrame::NextTimeMode()
{
    m_timeMode = quint8((m_timeMode + 1) % 3);
    ZvGlobal()->SetMiniPlayerTimeMode(m_timeMode);
}

bool TInplacePlayerSubViewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        NextTimeMode();
        // The release is used up here and does not reach the label.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
