/*
 * Builds the player's main window and joins it to the data module. The constructor makes widgets,
 * actions and menus first, then the module, the playlist manager, the settings, the skin, the
 * volume and the tray, as each step uses the earlier ones. Buttons and menus trigger actions,
 * whose handlers reach the module through the small track methods; the display reads back through
 * nowPlaying, playerState and the stream methods. ApplySkin fills m_runtimeSkin, which the volume,
 * time, hint and star code reads. Flags such as m_applyingSettings, m_skipping and m_snapping keep
 * the window's own changes from being taken for the user's.
 */
#include "OrsenMainFormUnit.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenSettings.h"
#include "player/gui/OrsenActions.h"
#include "player/gui/OrsenSkinEngineUnit.h"
#include "player/gui/OrsenStartup.h"

#include "controls/EllipsLabel.h"
#include "controls/SxTrayIcon.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// These three stand in where the skin's text for an opacity is missing or no number; see
// applySliderLooks.
constexpr int kSkinDefaultOverlayOpacity = 64;
constexpr int kSkinDefaultPointerLow = 192;
constexpr int kSkinDefaultPointerHigh = 255;

// Image slots of the skin (the skin format's bitmap order).
enum OrsenSlot : int {
    // Many buttons take the image for the mouse being over them from the slot right after their
    // normal one: slotPrev is 3 and its over image 4. The gaps in the numbering are therefore in
    // use.
    slotPositionBar = 1,
    slotPositionOverlay = 2,
    slotPrev = 3,
    slotPlay = 5,
    slotPause = 7,
    slotStop = 9,
    slotNext = 11,
    slotVolumeBar = 13,
    slotVolumeOverlay = 14,
    slotMinimize = 15,
    slotClose = 17,
    slotRandom = 19,
    slotContinious = 21,
    slotPreferences = 23,
    slotPlm = 25,
    slotContiniousDown = 27,
    slotPlmDown = 28,
    slotRandomDown = 29,
    slotPositionPointer = 30,
    slotSubtrackIcon = 31,
    // In these two pairs the over image comes before the normal one, so both have names and the
    // rule of adding 1 must not be used.
    slotStayOnTopOver = 32,
    slotStayOnTop = 33,
    slotNormalOver = 34,
    slotNormal = 35,
    slotSubtrackPrev = 36,
    slotSubtrackNext = 38,
    slotRating1 = 40,
    slotVolumePointer = 41,
    // The first of five in a row, 42 to 46, for previous, play, pause, stop and next.
    // buildComponents reaches the other four by adding 1 to 4.
    slotPrevPushed = 42,
    slotSubtrackPrevPushed = 47,
    slotSubtrackNextPushed = 48,
    slotMute = 49,
    slotMuteOver = 50,
    slotMutePushed = 51,
    // The second to fifth star use 52 to 55, while the first star has slot 40, away from the
    // others.
    slotRating2 = 52,
};

void formLog(const QString &text, int level = LogLevel::Info)
{
    Log(text, level);
}

// An option of the skin as an integer; a missing or bad value takes the default.
int skinInteger(const QString &text, int defaultValue)
{
    // Blanks around the number are allowed, but anything else beside it, such as a percent sign,
    // makes the conversion fail and the default apply.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// The edge of a that lies within power of the edge b, moved onto it.
bool snapEdge(int &position, int edge, int target, int power)
{
    // The edge can be the far one, so the position is shifted by the distance instead of being
    // set. A window at 1000 that is 273 wide has its right edge at 1273; with a target of 1280 and
    // a power of 10 it moves by 7 to 1007. A distance equal to the power still snaps.
    if (qAbs(edge - target) > power)
        return false;
    position += target - edge;
    return true;
}

} // namespace

// The object is made at the first call, so the creators can be registered before any window
// exists. A creator may be left empty, and its users check for that. The one for the playlist
// manager is read once, in the constructor, and has to be set before it.
TOrsenWindowCreators &TOrsenMainForm::Creators()
{
    static TOrsenWindowCreators creators;
    return creators;
}

// --- construction ----------------------------------------------------------------

TOrsenMainForm::TOrsenMainForm(TOrsenHost host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // 1. The components; the hint panels draw their own background.
    setObjectName(QStringLiteral("OrsenMainForm"));
    // A first title; UpdateTrayTexts replaces it with the application's or the track's.
    setWindowTitle(QStringLiteral("OrsenMainForm"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    resize(273, 278);
    // The order matters: buildActions connects the buttons made here, and buildMenus connects the
    // container. The module does not exist yet, so nothing in these three may use it directly.
    buildComponents();
    buildActions();
    buildMenus();

    // 2. The runtime skin is a member; the first show is still to come.
    m_firstShow = true;

    // 5. The cue-points handler belongs to the subtrack display.
    formLog(QStringLiteral("CUE points handler"));

    // 6. Hints are on for every widget in Qt.

    // 7. The data module.
    if (!host.MakeActions)
        host.MakeActions = TOrsenActions::Make;
    // The host is moved away here, so the default for MakeActions must be filled in above.
    m_module = new TOrsenDataModule(this, std::move(host));
    // Instance and main form are set before the playlist manager and the plug-ins are created, so
    // both are in place for them.
    TOrsenDataModule::SetInstance(m_module);
    m_module->SetMainForm(this);
    TOrsenSettings &settings = m_module->Settings();
    move(settings.MainFormLeft, settings.MainFormTop);

    // 8. The playlist manager window.
    if (Creators().PlaylistManager) {
        // Made after the module, so that its creator, which receives this window, finds the module
        // in place.
        m_playlistManager = Creators().PlaylistManager(*this);
    } else {
        formLog(QStringLiteral("The playlist manager window is not available yet"), LogLevel::Warning);
    }

    // 9. The active playlist, made when missing.
    formLog(QStringLiteral("Startup. Set playlist: ") + settings.ActivePlaylistName);
    // Takes place once the manager window exists and before the plug-ins are loaded.
    m_module->SetActivePlaylist(settings.ActivePlaylistName, QString(), false);

    // 10.
    EnableSkipShortcuts(true);

    // 11. The automation object and the plug-ins.
    m_module->RecreateAutomationObject();
    QThread::msleep(50);
    m_module->LoadPlugins();

    // 12.
    ApplySettingsToWindows();

    // 14. The skin; the start wears the base skin when the chosen one is unreadable.
    VolHintPanel->hide();
    // ApplySkin replaces a missing file by itself but returns false for one that cannot be read.
    // Then the base skin is tried, unless the failed file was already the base skin, which would
    // just fail a second time.
    const QString skin = OrsenRegistry::ReadOrsenSkinFile();
    if (!ApplySkin(skin) &&
        QFileInfo(skin).absoluteFilePath() != QFileInfo(OrsenRegistry::BaseSkinFile()).absoluteFilePath())
        ApplySkin(OrsenRegistry::BaseSkinFile());

    // 15. The volume, in the skin's direction.
    int volume = m_module->RememberedVolume();
    // Needs the skin applied, since that fills m_runtimeSkin. On an inverted bar a remembered
    // volume of 200 stands at slider position 55.
    if (m_runtimeSkin.InvertVolumeBar())
        volume = 255 - volume;
    // The module gets the slider position, not the volume: ApplySkin has told it through
    // trackSetVolumeInverted which way the bar runs.
    trackSetVolume(volume);
    VolDIBSlider->SetPosition(volume);

    // 3., 4., 13., 17. Tray, drops, dragging, hot keys; a start in the tray.
    installDesktop();
}

TOrsenMainForm::~TOrsenMainForm()
{
    // An exception that left a destructor would end the program at once, so standard exceptions
    // are caught and logged here.
    try {
        // The module saves the window's state while the window still stands.
        TOrsenDataModule *module = m_module;
        // Cleared before the module is deleted: methods of this window that are called meanwhile
        // find no module and answer with empty values instead of using a half destroyed one.
        m_module = nullptr;
        if (TOrsenDataModule::Instance() == module)
            TOrsenDataModule::SetInstance(nullptr);
        delete module;
        // The pointer may already be null if the window was destroyed earlier, and deleting null
        // does nothing.
        delete m_playlistManager.data();
        // Objects marked with deleteLater are deleted now, as the event loop may not run again to
        // do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (const std::exception &e) {
        formLog(QStringLiteral("EndException: %1 std::exception").arg(QString::fromUtf8(e.what())),
                LogLevel::Error);
    }
}

// Creates the widgets without images or final places, which ApplySkin supplies later. Nearly all
// are children of the container; the hint panels are children of the window, so that they can
// stand over the container.
void TOrsenMainForm::buildComponents()
{
    DIBImageContainer1 = new TOrsenDIBImageContainer(&OrsenDIBImageList, this);
    DIBImageContainer1->setObjectName(QStringLiteral("DIBImageContainer1"));
    DIBImageContainer1->setGeometry(0, 0, 275, 150);
    // Without this policy the container would not send the signal that buildMenus connects to open
    // the popup menu.
    DIBImageContainer1->setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget *c = DIBImageContainer1;

    // A slot of -1 means that the button has no image for that state.
    const auto button = [this, c](const char *name, int normal, int over, int pushed = -1, int down = -1) {
        auto *b = new TOrsenDIBButton(&OrsenDIBImageList, normal, over, pushed, down, c);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    PrevDIBButton = button("PrevDIBButton", slotPrev, slotPrev + 1, slotPrevPushed);
    PlayDIBButton = button("PlayDIBButton", slotPlay, slotPlay + 1, slotPrevPushed + 1);
    PauseDIBButton = button("PauseDIBButton", slotPause, slotPause + 1, slotPrevPushed + 2);
    StopDIBButton = button("StopDIBButton", slotStop, slotStop + 1, slotPrevPushed + 3);
    NextDIBButton = button("NextDIBButton", slotNext, slotNext + 1, slotPrevPushed + 4);
    // The three toggles have an image for being down instead of one for being pushed;
    // ApplySettingsToWindows and the setters such as SetShuffleButtonDown switch it.
    ShuffleDIBButton = button("ShuffleDIBButton", slotRandom, slotRandom + 1, -1, slotRandomDown);
    ContiniousDIBButton =
        button("ContiniousDIBButton", slotContinious, slotContinious + 1, -1, slotContiniousDown);
    PLMDIBButton = button("PLMDIBButton", slotPlm, slotPlm + 1, -1, slotPlmDown);
    SpeakerDIBButton = button("SpeakerDIBButton", slotPreferences, slotPreferences + 1);
    // One image serves for both pushed and down, so a muted player looks like a pressed button.
    MuteDIBButton = button("MuteDIBButton", slotMute, slotMuteOver, slotMutePushed, slotMutePushed);
    WindowModeDIBButton = button("WindowModeDIBButton", slotNormal, slotNormalOver);
    MinimizeDIBButton = button("MinimizeDIBButton", slotMinimize, slotMinimize + 1);
    CloseDIBButton = button("CloseDIBButton", slotClose, slotClose + 1);
    PSTDIBButton = button("PSTDIBButton", slotSubtrackPrev, slotSubtrackPrev + 1, slotSubtrackPrevPushed);
    NSTDIBButton = button("NSTDIBButton", slotSubtrackNext, slotSubtrackNext + 1, slotSubtrackNextPushed);
    ShuffleDIBButton->setToolTip(QStringLiteral("Shuffle Mode"));
    ContiniousDIBButton->setToolTip(QStringLiteral("Continuous Mode"));
    PLMDIBButton->setToolTip(QStringLiteral("Playlist Manager"));
    SpeakerDIBButton->setToolTip(QStringLiteral("Settings..."));
    MuteDIBButton->setToolTip(QStringLiteral("Mute/Unmute"));
    WindowModeDIBButton->setToolTip(QStringLiteral("Stay on Top"));
    MinimizeDIBButton->setToolTip(QStringLiteral("Minimize"));
    CloseDIBButton->setToolTip(QStringLiteral("Close"));

    SubtracksIconDIBImage = new TOrsenDIBImage(&OrsenDIBImageList, slotSubtrackIcon, c);
    SubtracksIconDIBImage->setObjectName(QStringLiteral("SubtracksIconDIBImage"));
    for (int i = 0; i < kSkinRatingCount; ++i) {
        // Maps the stars to their slots: star 0 takes slot 40, star 1 takes 52 and star 4 takes
        // 55.
        auto *star = new TOrsenDIBImage(&OrsenDIBImageList, i == 0 ? slotRating1 : slotRating2 + i - 1, c);
        star->setObjectName(QStringLiteral("Rating%1DIBImage").arg(i));
        // The rating a click on this star gives, 1 to 5. connectSubtrackControls reads it, so it
        // must be set before that runs.
        star->setProperty("Tag", i + 1);
        RatingDIBImages[i] = star;
    }

    // A change of this slider seeks, whereas a change of the volume slider just sets a volume;
    // hence the different modes, on release here and always there.
    PositionDIBSlider = new TOrsenDIBSlider(&OrsenDIBImageList, slotPositionBar, slotPositionOverlay,
                                            slotPositionPointer, TOrsenDIBSlider::ChangeOnRelease, c);
    PositionDIBSlider->setObjectName(QStringLiteral("PositionDIBSlider"));
    // A placeholder until UpdatePositionSlider sets the maximum from the length of the stream.
    PositionDIBSlider->SetMaximum(100);
    PositionDIBSlider->SetLargeChange(5);
    PositionDIBSlider->setCursor(Qt::PointingHandCursor);
    VolDIBSlider = new TOrsenDIBSlider(&OrsenDIBImageList, slotVolumeBar, slotVolumeOverlay,
                                       slotVolumePointer, TOrsenDIBSlider::ChangeAlways, c);
    VolDIBSlider->setObjectName(QStringLiteral("VolDIBSlider"));
    // The slider covers the volume range 0 to 255 directly; the inversion code relies on this when
    // it subtracts from 255.
    VolDIBSlider->SetMaximum(255);
    VolDIBSlider->SetLargeChange(10);

    const auto ellipsis = [c](const char *name) {
        auto *label = new TEllipsLabel(c);
        label->setObjectName(QLatin1String(name));
        label->SetEllipsType(TEllipsLabel::etEndEllips);
        label->SetTransparent(true);
        return label;
    };
    ArtistLabel = ellipsis("ArtistLabel");
    ArtistLabel->setText(QStringLiteral("No file selected..."));
    TitleLabel = ellipsis("TitleLabel");
    RemixLabel = ellipsis("RemixLabel");
    const auto label = [c](const char *name, const QString &text) {
        auto *l = new QLabel(text, c);
        l->setObjectName(QLatin1String(name));
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    CommandLabel = label("CommandLabel", QStringLiteral("Waiting:"));
    PlayerTimeLabel = label("PlayerTimeLabel", QString());
    PlayerTimeLabel->setCursor(Qt::PointingHandCursor);
    // Needed for the click that changes the time mode. installDesktop installs the same filter
    // again for dragging, which Qt treats as moving it to the front, so events are still filtered
    // once.
    PlayerTimeLabel->installEventFilter(this);
    TotalTimeLabel = label("TotalTimeLabel", QStringLiteral("Bitrate:"));
    BitrateLabel = label("BitrateLabel", QString());
    APICImage = new QLabel(c);
    APICImage->setObjectName(QStringLiteral("APICImage"));
    APICImage->setGeometry(0, 0, 64, 64);
    APICImage->setAlignment(Qt::AlignCenter);

    const auto hint = [this](const char *name) {
        // Child of the window, so positions are in window coordinates; ApplySkin and placeHint add
        // the container's offset for that reason.
        auto *panel = new QLabel(this);
        panel->setObjectName(QLatin1String(name));
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::ToolTipBase);
        panel->setForegroundRole(QPalette::ToolTipText);
        panel->setFrameShape(QFrame::Box);
        panel->setAlignment(Qt::AlignCenter);
        panel->resize(40, 16);
        panel->hide();
        return panel;
    };
    VolHintPanel = hint("VolHintPanel");
    PosHintPanel = hint("PosHintPanel");

    // Made here, but its timeout is connected in installDesktop and it is started by
    // actNowPlayingExecute.
    NowPlayingTimer = new QTimer(this);
    NowPlayingTimer->setObjectName(QStringLiteral("NowPlayingTimer"));
    NowPlayingTimer->setInterval(10000);

    connect(PositionDIBSlider, &TOrsenDIBSlider::changed, this, &TOrsenMainForm::PositionDIBSliderChange);
    connect(PositionDIBSlider, &TOrsenDIBSlider::hintChanged, this,
            &TOrsenMainForm::PositionDIBSliderHintChange);
    connect(VolDIBSlider, &TOrsenDIBSlider::changed, this, &TOrsenMainForm::VolDIBSliderChange);
    connect(VolDIBSlider, &TOrsenDIBSlider::hintChanged, this, &TOrsenMainForm::VolDIBSliderHintChange);
}

// Adding the action to the window as well is what makes its shortcut work, whether or not a menu
// shows it. OrsenMainActionList becomes the parent, so buildActions has to set it before the first
// call.
QAction *TOrsenMainForm::makeAction(const char *name, const char *caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(QString::fromUtf8(caption), OrsenMainActionList);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

// Creates the actions, then connects actions and buttons. Most buttons trigger an action, so that
// button, menu, shortcut and hot key end in the same handler and a disabled action blocks them
// all.
void TOrsenMainForm::buildActions()
{
    // The action list shares the form's section of the language file.
    OrsenMainActionList = this;
    actRestore = makeAction("actRestore", "Restore");
    actMinimize = makeAction("actMinimize", "Minimize");
    actPrevious = makeAction("actPrevious", "Previous");
    actPlay = makeAction("actPlay", "Play");
    actPause = makeAction("actPause", "Pause");
    actStop = makeAction("actStop", "Stop");
    actNext = makeAction("actNext", "Next");
    actStayOnTop = makeAction("actStayOnTop", "Stay on Top");
    actStayOnTop->setCheckable(true);
    actVolCtrl = makeAction("actVolCtrl", "Volume Control...");
    actPLMWrapper = makeAction("actPLMWrapper", "actPLMWrapper", QKeySequence(Qt::CTRL | Qt::Key_P));
    actPreferences = makeAction("actPreferences", "Settings...", QKeySequence(Qt::CTRL | Qt::Key_K));
    // The two skip actions get no shortcut here. EnableSkipShortcuts gives them the arrow keys and
    // can take them away again.
    actSkipForward = makeAction("actSkipForward", "Skip Forward");
    actSkipBackward = makeAction("actSkipBackward", "Skip Backwards");
    actNextSubTrack = makeAction("actNextSubTrack", "Next Subtrack", QKeySequence(Qt::CTRL | Qt::Key_B));
    actPrevSubTrack = makeAction("actPrevSubTrack", "Previous Subtrack", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actNowPlaying = makeAction("actNowPlaying", "Now Playing...");
    actSelectSkin = makeAction("actSelectSkin", "Select Skin...");
    actMute = makeAction("actMute", "actMute");
    actMute->setCheckable(true);
    actGlueMainForm = makeAction("actGlueMainForm", "Snap To Other Forms");
    Exit1 = makeAction("Exit1", "Exit");
    for (QAction *a : {actPrevious, actPlay, actPause, actStop, actNext, actSkipForward, actSkipBackward,
                       actNextSubTrack, actPrevSubTrack, actMute})
        a->setProperty("Category", QStringLiteral("Play Commands"));

    connect(actRestore, &QAction::triggered, this, &TOrsenMainForm::actRestoreExecute);
    // Minimising causes a window state change, and changeEvent then decides whether the window
    // goes to the tray.
    connect(actMinimize, &QAction::triggered, this, [this] { showMinimized(); });
    connect(actPrevious, &QAction::triggered, this, [this] { trackPrevious(); });
    connect(actPlay, &QAction::triggered, this, [this] { trackPlay(); });
    connect(actPause, &QAction::triggered, this, [this] { trackPauseResume(); });
    connect(actStop, &QAction::triggered, this, [this] {
        // Playback stops before the position returns to the start, and the clients are told last,
        // when module and slider both stand at 0.
        trackStop();
        trackResetPosition();
        PositionDIBSlider->SetPosition(0);
        notifyClientsStop();
    });
    connect(actNext, &QAction::triggered, this, [this] { trackNext(); });
    connect(actStayOnTop, &QAction::triggered, this, &TOrsenMainForm::actStayOnTopExecute);
    connect(actVolCtrl, &QAction::triggered, this, &TOrsenMainForm::actVolCtrlExecute);
    connect(actPLMWrapper, &QAction::triggered, this, [this] { m_module->actPlaylistManagerExecute(); });
    connect(actPreferences, &QAction::triggered, this, &TOrsenMainForm::actPreferencesExecute);
    connect(actSkipForward, &QAction::triggered, this, &TOrsenMainForm::actSkipForwardExecute);
    connect(actSkipBackward, &QAction::triggered, this, &TOrsenMainForm::actSkipBackwardExecute);
    connectSubtrackControls();
    connect(actNowPlaying, &QAction::triggered, this, &TOrsenMainForm::actNowPlayingExecute);
    connect(actSelectSkin, &QAction::triggered, this, &TOrsenMainForm::actSelectSkinExecute);
    // The checked state flips on trigger; the handler reads the new state.
    connect(actMute, &QAction::triggered, this, &TOrsenMainForm::actMuteExecute);
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    // The buttons forward to the actions.
    connect(PrevDIBButton, &TOrsenDIBButton::clicked, actPrevious, &QAction::trigger);
    connect(PlayDIBButton, &TOrsenDIBButton::clicked, actPlay, &QAction::trigger);
    connect(PauseDIBButton, &TOrsenDIBButton::clicked, actPause, &QAction::trigger);
    connect(StopDIBButton, &TOrsenDIBButton::clicked, actStop, &QAction::trigger);
    connect(NextDIBButton, &TOrsenDIBButton::clicked, actNext, &QAction::trigger);
    connect(SpeakerDIBButton, &TOrsenDIBButton::clicked, actPreferences, &QAction::trigger);
    connect(MuteDIBButton, &TOrsenDIBButton::clicked, actMute, &QAction::trigger);
    // Goes to the handler directly instead of through actStayOnTop. That works because the handler
    // flips the setting and then sets the action's checked state from it.
    connect(WindowModeDIBButton, &TOrsenDIBButton::clicked, this, &TOrsenMainForm::actStayOnTopExecute);
    connect(MinimizeDIBButton, &TOrsenDIBButton::clicked, actMinimize, &QAction::trigger);
    connect(CloseDIBButton, &TOrsenDIBButton::clicked, this, &QWidget::close);
    connect(PSTDIBButton, &TOrsenDIBButton::clicked, actPrevSubTrack, &QAction::trigger);
    connect(NSTDIBButton, &TOrsenDIBButton::clicked, actNextSubTrack, &QAction::trigger);
    // The module's actions do not exist yet while this is being connected, so they are looked up
    // at each click. With actions of another class the module's methods are called instead. Clicks
    // during ApplySettingsToWindows are ignored.
    const auto moduleAction = [this](TOrsenAction action) {
        if (m_applyingSettings || !m_module)
            return;
        if (auto *actions = dynamic_cast<TOrsenActions *>(&m_module->Actions()))
            actions->Action(action)->trigger();
        else if (action == TOrsenAction::Random)
            m_module->actRandomExecute();
        else if (action == TOrsenAction::Continuous)
            m_module->actContinuousExecute();
        else
            m_module->actPlaylistManagerExecute();
    };
    // The helper is captured by value, since the local one is gone once buildActions returns.
    connect(ShuffleDIBButton, &TOrsenDIBButton::clicked, this,
            [moduleAction] { moduleAction(TOrsenAction::Random); });
    connect(ContiniousDIBButton, &TOrsenDIBButton::clicked, this,
            [moduleAction] { moduleAction(TOrsenAction::Continuous); });
    connect(PLMDIBButton, &TOrsenDIBButton::clicked, this,
            [moduleAction] { moduleAction(TOrsenAction::PlaylistManager); });
}

// Creates the menus empty. The subtrack menu is filled by SetupSubtracks, the other three by
// formShow, because they also show actions that the module owns.
void TOrsenMainForm::buildMenus()
{
    OrsenPopupMenu = new QMenu(this);
    OrsenPopupMenu->setObjectName(QStringLiteral("OrsenPopupMenu"));
    OrsenTrayPopupMenu = new QMenu(this);
    OrsenTrayPopupMenu->setObjectName(QStringLiteral("OrsenTrayPopupMenu"));
    SystemPopupMenu = new QMenu(this);
    SystemPopupMenu->setObjectName(QStringLiteral("SystemPopupMenu"));
    CUEPointsPopupMenu = new QMenu(this);
    CUEPointsPopupMenu->setObjectName(QStringLiteral("CUEPointsPopupMenu"));
    connect(DIBImageContainer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { OrsenPopupMenu->popup(DIBImageContainer1->mapToGlobal(at)); });
}

// The module's actions exist once the module does; the menus take them then.
static void addModuleActions(QMenu *menu, TOrsenDataModule *module)
{
    // Adds nothing when there is no module or its actions are of another class, and the menu is
    // then just shorter.
    auto *actions = module ? dynamic_cast<TOrsenActions *>(&module->Actions()) : nullptr;
    if (!actions)
        return;
    menu->addAction(actions->Action(TOrsenAction::Random));
    menu->addAction(actions->Action(TOrsenAction::Continuous));
    menu->addAction(actions->Action(TOrsenAction::PlaylistManager));
}

// --- show and close --------------------------------------------------------------

void TOrsenMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns. Nothing has to be set up again for that.
    if (!event->spontaneous())
        formShow();
}

void TOrsenMainForm::formShow()
{
    // Runs at each show made by the program, so also on the way back from the tray and when a
    // changed window flag makes the window be shown again. The parts for the start alone depend on
    // the empty menu and on the first show flag.
    formLog(QStringLiteral("FormShow"), LogLevel::Begin);
    if (OrsenPopupMenu->isEmpty()) {
        addModuleActions(OrsenPopupMenu, m_module);
        OrsenPopupMenu->addSeparator();
        OrsenPopupMenu->addAction(actVolCtrl);
        OrsenPopupMenu->addSeparator();
        OrsenPopupMenu->addAction(actStayOnTop);
        OrsenPopupMenu->addAction(actMinimize);
        OrsenPopupMenu->addSeparator();
        OrsenPopupMenu->addAction(actSelectSkin);
        OrsenPopupMenu->addAction(actPreferences);
        OrsenPopupMenu->addSeparator();
        OrsenPopupMenu->addAction(Exit1);
        // A null entry stands for a separator.
        for (QAction *a : {actRestore, (QAction *)nullptr, actPrevious, actPlay, actPause, actStop, actNext,
                           (QAction *)nullptr, actSkipBackward, actSkipForward, (QAction *)nullptr})
            if (a)
                OrsenTrayPopupMenu->addAction(a);
            else
                OrsenTrayPopupMenu->addSeparator();
        addModuleActions(OrsenTrayPopupMenu, m_module);
        OrsenTrayPopupMenu->addAction(actPreferences);
        OrsenTrayPopupMenu->addSeparator();
        OrsenTrayPopupMenu->addAction(actNowPlaying);
        OrsenTrayPopupMenu->addSeparator();
        OrsenTrayPopupMenu->addAction(Exit1);
        QMenu *orsen = SystemPopupMenu->addMenu(QStringLiteral("Orsen"));
        orsen->addActions({actPrevious, actPlay, actPause, actStop, actNext});
    }
    // Read before Translate, which clears m_firstShow. Asked afterwards, the start would never
    // handle its command line.
    const bool first = m_firstShow;
    Translate();
    // Only once: a window shown again from the tray must not add the files again.
    if (first)
        HandleCommandLine(QCoreApplication::arguments().mid(1), QDir::currentPath());
    TOrsenStartup::FreeSplash();
    // The track may have changed while the window was hidden, and Translate has just touched the
    // labels, so a playing track is shown anew.
    if (playerState() == TPlayerBaseClass::psPlaying) {
        ShowTrackInfo();
    } else if (first) {
        // The active playlist's first entry is shown, not played; with none to show
        // the stars and the subtrack controls stand empty.
        IPlaylistManager *manager = FindPlaylistManager();
        if (!manager || !manager->SelectAndPreload()) {
            ShowRating(0);
            SetupSubtracks();
        }
    }
    formLog(QStringLiteral("FormShow"), LogLevel::End);
}

void TOrsenMainForm::closeEvent(QCloseEvent *event)
{
    // A further close event, such as the one sent when the application quits and closes its
    // windows, is accepted without repeating the steps below.
    if (std::exchange(m_closed, true)) {
        event->accept();
        return;
    }
    // The clients hear of the closing while the plug-ins are still loaded.
    notifyClientsBeginClose();
    if (m_module) {
        m_module->UnloadPlugins();
        // The mode lives in the window while it runs, so it has to go back into the settings
        // before the module is deleted.
        m_module->Settings().TimeMode = m_timeMode;
    }
    OrsenFolders::ClearOrsenTempFolder();
    setAcceptDrops(false);
    event->accept();
    // The manager ends with the program, still wanted at the next start: hidden here,
    // the application's quit does not close it as the user would (which clears that).
    if (m_playlistManager)
        m_playlistManager->hide();
    // Closed from the tray the window is hidden already, and closing a hidden window
    // does not end the program by itself.
    if (isHidden())
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// --- skin ------------------------------------------------------------------------

bool TOrsenMainForm::ApplySkin(const QString &skinFile)
{
    // 1. A skin that is gone falls back to the base skin, which becomes the choice.
    QString file = skinFile;
    // The fallback is stored as the choice, so the next start does not look for the missing file
    // again. An unreadable file is another case: it stays the choice, and false is returned below.
    if (!QFileInfo(file).isFile()) {
        file = OrsenRegistry::BaseSkinFile();
        OrsenRegistry::WriteOrsenSkinFile(file);
    }
    // 2.-3.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, including the early return after a skin error. An
    // override cursor that is not restored would stay for the whole application.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    TOrsenSkinEngine engine(file);
    const QString temp = OrsenFolders::GetOrsenTempFolder();
    try {
        engine.LoadSkin(temp, OrsenDIBImageList, this);
        // Loaded into a copy, so that a failure leaves the former picture in place.
        QImage noPicture = NoPictureImage;
        engine.LoadNoPicture(temp, noPicture);
        NoPictureImage = noPicture;
    } catch (const ESkinError &e) {
        formLog(QStringLiteral("Skin unreadable: ") + e.Message(), LogLevel::Error);
        MessageService::Show(TMessageKind::Error,
                             QStringLiteral("The skin %1 cannot be applied:\n%2").arg(file, e.Message()),
                             TOrsenDataModule::Caption());
        return false;
    }
    // Set after both loads succeeded; a skin that failed to load leaves the former name here, and
    // the fonts and places below are not touched.
    m_skinFile = file;

    // 4. Fonts.
    const std::pair<QWidget *, int> fonts[] = {{ArtistLabel, 0},    {TitleLabel, 1},     {RemixLabel, 2},
                                               {BitrateLabel, 3},   {TotalTimeLabel, 4}, {CommandLabel, 5},
                                               {PlayerTimeLabel, 6}};
    for (const auto &font : fonts)
        engine.ApplyFont(font.first, font.second);
    // The full size of the skin's font. fitTimeLabel shrinks the label's own font and needs this
    // one to grow back.
    m_timeFont = PlayerTimeLabel->font();

    // 5. Controls.
    const std::pair<QWidget *, int> controls[] = {
        {PrevDIBButton, 0},       {PlayDIBButton, 1},       {PauseDIBButton, 2},
        {StopDIBButton, 3},       {NextDIBButton, 4},       {SpeakerDIBButton, 5},
        {ContiniousDIBButton, 6}, {ShuffleDIBButton, 7},    {PLMDIBButton, 8},
        {PositionDIBSlider, 9},   {VolDIBSlider, 10},       {WindowModeDIBButton, 11},
        {MinimizeDIBButton, 12},  {CloseDIBButton, 13},     {MuteDIBButton, 30},
        {RatingDIBImages[0], 20}, {RatingDIBImages[1], 21}, {RatingDIBImages[2], 22},
        {RatingDIBImages[3], 23}, {RatingDIBImages[4], 24}, {SubtracksIconDIBImage, 17},
        {PSTDIBButton, 18},       {NSTDIBButton, 19},
    };
    for (const auto &control : controls)
        engine.ApplyControl(control.first, control.second);
    // Placing the controls must not bring up the subtrack buttons of a track without subtracks, so
    // their visibility is set again from m_subtracksPresent.
    const bool subtracks = m_subtracksPresent;
    for (QWidget *w : {static_cast<QWidget *>(SubtracksIconDIBImage), static_cast<QWidget *>(PSTDIBButton),
                       static_cast<QWidget *>(NSTDIBButton)})
        w->setVisible(subtracks);
    const std::pair<QWidget *, int> texts[] = {
        {APICImage, 25},    {ArtistLabel, 14},     {TitleLabel, 15},     {RemixLabel, 16},
        {CommandLabel, 26}, {PlayerTimeLabel, 27}, {TotalTimeLabel, 28}, {BitrateLabel, 29}};
    for (const auto &control : texts)
        engine.ApplyControl(control.first, control.second);

    // 6.-8.
    const TOrsenSkinProperties &properties = engine.Properties();
    applySliderLooks(properties);
    // A value other than these three leaves the label's alignment as it is.
    if (properties.PlayingTimeAlignment == QLatin1String("left"))
        PlayerTimeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else if (properties.PlayingTimeAlignment == QLatin1String("right"))
        PlayerTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (properties.PlayingTimeAlignment == QLatin1String("center"))
        PlayerTimeLabel->setAlignment(Qt::AlignCenter);
    // Anything but the exact word vertical, including an empty option, means horizontal.
    const bool posVertical = properties.PosOrientation == QLatin1String("vertical");
    const bool volVertical = properties.VolOrientation == QLatin1String("vertical");
    PositionDIBSlider->SetOrientation(posVertical ? Qt::Vertical : Qt::Horizontal);
    VolDIBSlider->SetOrientation(volVertical ? Qt::Vertical : Qt::Horizontal);

    // 9.
    engine.FillRuntimeSkin(m_runtimeSkin);
    // Must follow the line that fills m_runtimeSkin. From here on the module turns slider
    // positions into volumes in the new skin's direction.
    trackSetVolumeInverted(m_runtimeSkin.InvertVolumeBar());

    // 10. Size and the main image's offset ("left,top"; without a comma the text is the top).
    setFixedSize(properties.Width, properties.Height);
    const QString offset = properties.MainImageOffset;
    // The text 10,5 gives left 10 and top 5, the text 5 gives left 0 and top 5, and an empty text
    // gives 0 for both.
    const qsizetype comma = offset.indexOf(QLatin1Char(','));
    const QString leftText = comma >= 0 ? offset.left(comma) : QString();
    const QString topText = comma >= 0 ? offset.mid(comma + 1) : offset;
    DIBImageContainer1->setGeometry(skinInteger(leftText, 0), skinInteger(topText, 0), properties.Width,
                                    properties.Height);
    // The hint panels stand in the window, over the container.
    const QPoint origin = DIBImageContainer1->pos();
    // Fixes the height of the panel, 20 pixels above the slider; placeHint later moves it sideways
    // only. With the container at 4 and the slider at 60 it stands at 44.
    PosHintPanel->move(PosHintPanel->x(), origin.y() + PositionDIBSlider->y() - 20);
    // For a vertical bar it is the reverse: the column is fixed here, centred on the slider's left
    // edge, and placeHint supplies the height.
    if (volVertical)
        VolHintPanel->move(origin.x() + VolDIBSlider->x() - VolHintPanel->width() / 2, VolHintPanel->y());
    else
        VolHintPanel->move(VolHintPanel->x(), origin.y() + VolDIBSlider->y() - 20);

    // 11.
    placeRatingStars();
    // The new skin brought its own opacities, so the rating shown before is drawn again with them.
    ShowRating(m_ratingShown);
    // A real cover stays when the skin changes; just the skin's own substitute picture is
    // replaced.
    if (!m_pictureShown)
        ShowNoPicture();
    DIBImageContainer1->update();
    update();
    return true;
}

// The opacities arrive as text from the skin, and each one falls back by itself: a skin that names
// just the low pointer opacity still gets 255 as the high one.
void TOrsenMainForm::applySliderLooks(const TOrsenSkinProperties &properties)
{
    PositionDIBSlider->SetOverlayOpacity(skinInteger(properties.OpacityPosbar, kSkinDefaultOverlayOpacity));
    VolDIBSlider->SetOverlayOpacity(skinInteger(properties.OpacityVolbar, kSkinDefaultOverlayOpacity));
    PositionDIBSlider->SetPointerOpacities(
        skinInteger(properties.PosPtrOpacityLow, kSkinDefaultPointerLow),
        skinInteger(properties.PosPtrOpacityHigh, kSkinDefaultPointerHigh));
    VolDIBSlider->SetPointerOpacities(skinInteger(properties.VolPtrOpacityLow, kSkinDefaultPointerLow),
                                      skinInteger(properties.VolPtrOpacityHigh, kSkinDefaultPointerHigh));
}

// A skin without such a picture leaves the area empty. The picture is scaled to fit the label with
// its proportions kept.
void TOrsenMainForm::ShowNoPicture()
{
    APICImage->clear();
    if (!NoPictureImage.isNull())
        APICImage->setPixmap(QPixmap::fromImage(
            NoPictureImage.scaled(APICImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TOrsenMainForm::showPicture(const QString &file)
{
    // The cover comes out of the playing file's tag: its header is not to be trusted.
    QImageReader reader(file);
    // The longer side of the label is the bound: for a label of 64 by 64 the picture is read with
    // a limit of 64.
    const QImage picture = ReadBoundedPicture(reader, std::max(APICImage->width(), APICImage->height()));
    // False leaves the label as it was, so the caller decides what to show instead.
    if (picture.isNull())
        return false;
    showCoverImage(picture);
    return true;
}

void TOrsenMainForm::placeRatingStars()
{
    PlaceRatingImages(m_subtracksPresent);
}

// The rating is limited to 0 to 5 and remembered, so that ApplySkin can draw it again. For 3 the
// stars 0, 1 and 2 get the lit opacity and the other two the off opacity.
void TOrsenMainForm::ShowRating(int rating)
{
    m_ratingShown = qBound(0, rating, 5);
    for (int i = 0; i < kSkinRatingCount; ++i) {
        TRatingOpacity &opacity = m_runtimeSkin.RatingOpacities[size_t(i)];
        opacity.Lit = i < m_ratingShown;
        RatingDIBImages[i]->SetOpacity(opacity.Lit ? opacity.OnOpacity : opacity.OffOpacity);
    }
}

// --- translation and settings ----------------------------------------------------

void TOrsenMainForm::Translate()
{
    // 1.-2.
    const QString artist = ArtistLabel->text();
    // Translating the form can overwrite the labels' texts, and these three hold the track, not
    // captions. They are kept here and put back below.
    const QString title = TitleLabel->text();
    const QString remix = RemixLabel->text();
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    FormTranslation::TranslateForm(*engine, this);
    // 3.
    showWindowModeHint();
    // These hints come from numbered texts of their own and are set after the form's translation,
    // which might otherwise replace them.
    MinimizeDIBButton->setToolTip(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), 37, QStringLiteral("Minimize")));
    CloseDIBButton->setToolTip(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), 36, QStringLiteral("Close")));
    // 4.
    if (m_firstShow) {
        // Cleared at the first translation, in which the labels get a greeting instead of their
        // old texts. formShow depends on having read the flag before this.
        m_firstShow = false;
        ArtistLabel->clear();
        TitleLabel->setText(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), 28, QStringLiteral("Orsen")));
        RemixLabel->clear();
    } else {
        ArtistLabel->setText(artist);
        TitleLabel->setText(title);
        RemixLabel->setText(remix);
    }
    // 5.
    const char *fallback[] = {"Bad", "Poor", "Good", "Very Good", "Awesome"};
    // The texts are numbered from 2: star 0 takes entry 2 with Bad as its fallback, star 4 takes
    // entry 6 with Awesome.
    for (int i = 0; i < kSkinRatingCount; ++i)
        RatingDIBImages[i]->setToolTip(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Rating"), i + 2, QLatin1String(fallback[i])));
    // Restores the window title and the labels' tool tips, which the translation of the form may
    // have changed.
    UpdateTrayTexts();
}

// Carries the stored settings over to the windows and buttons. It runs in the constructor, before
// the first show and before the tray exists, and again after the settings dialog, so it has to
// work for hidden and visible windows.
void TOrsenMainForm::ApplySettingsToWindows()
{
    // While this is set, the toggle buttons and the manager hot key do nothing, so that setting
    // the controls cannot flip the settings they are set from.
    m_applyingSettings = true;
    // Clears the flag even if something below throws; left set, the toggles would stay dead.
    const struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_applyingSettings};
    TOrsenSettings &settings = m_module->Settings();
    // 1.
    const bool visible = isVisible();
    // Changing a window flag makes Qt hide the window, hence the question whether it was visible
    // and the show afterwards. The playlist manager is brought back further down by
    // SetManagerVisible.
    setWindowFlag(Qt::WindowStaysOnTopHint, settings.PlayerOnTop);
    if (m_playlistManager)
        m_playlistManager->setWindowFlag(Qt::WindowStaysOnTopHint, settings.PlayerOnTop);
    if (visible)
        show();
    // Setting the checked state does not send triggered, so the handler that flips the setting is
    // not run.
    actStayOnTop->setChecked(settings.PlayerOnTop);
    WindowModeDIBButton->SetSlots(settings.PlayerOnTop ? slotStayOnTop : slotNormal,
                                  settings.PlayerOnTop ? slotStayOnTopOver : slotNormalOver);
    // 3.-5.
    m_timeMode = TPlayerDisplayMode(qMin<int>(settings.TimeMode, pdmElapsedRemaining));
    // Read by moveEvent for each move of the window.
    m_magnetActive = settings.ScreenSnap;
    // The stored value runs from 0 to 255 and Qt wants 0 to 1: 204 becomes 0.8.
    setWindowOpacity(settings.UseTransparency ? settings.OpacityValue / 255.0 : 1.0);
    // 6.-7.
    ContiniousDIBButton->SetDown(settings.Continious);
    ShuffleDIBButton->SetDown(settings.Random);
    PLMDIBButton->SetDown(settings.PlaylistManager);
    UpdateTrayTexts();
    // 8.
    if (IPlaylistManager *manager = FindPlaylistManager()) {
        manager->SetManagerVisible(settings.PlaylistManager);
        // Just a manager that is wanted and was not in its normal state needs the extra call; a
        // hidden one must not be shown by it.
        if (settings.PlaylistManager && settings.PLMWindowState != wsNormal)
            manager->ShowWithState(settings.PLMWindowState);
    }
    // 9. The cover; a shown track keeps the cover it showed.
    showCover(m_trackShown ? nowPlaying().PictureFile : QString(), m_trackShown);
}

IPlaylistManager *TOrsenMainForm::FindPlaylistManager() const
{
    return m_module ? m_module->FindPlaylistManager() : nullptr;
}

void TOrsenMainForm::SetPlaylistManagerButtonDown(bool down)
{
    PLMDIBButton->SetDown(down);
}

void TOrsenMainForm::SetShuffleButtonDown(bool down)
{
    ShuffleDIBButton->SetDown(down);
}

void TOrsenMainForm::SetContinuousButtonDown(bool down)
{
    ContiniousDIBButton->SetDown(down);
}

bool TOrsenMainForm::ContinuousButtonDown() const
{
    return ContiniousDIBButton->Down();
}

// --- time and position -----------------------------------------------------------

void TOrsenMainForm::UpdateTimeDisplay(const QString &elapsed, const QString &total, const QString &remaining)
{
    // 1. A minimal skin shows one time; its two modes are remaining and elapsed, and a
    // mode kept from a full skin shows the elapsed time.
    QString text;
    // Writes the times, then the state word, passes both to the playlist manager and finally lets
    // the subtrack display follow. The mode itself is not changed here, so going back to a full
    // skin brings the combined display back.
    if (m_runtimeSkin.MinimalTimeMode)
        text =
            FormatPlayerTimeShort(elapsed, total, remaining,
                                  m_timeMode == pdmElapsedRemaining ? int(pdmElapsedTotal) : int(m_timeMode),
                                  PlayerTimeLabel->text());
    else
        text = FormatPlayerTime(elapsed, total, remaining, m_timeMode, PlayerTimeLabel->text());
    PlayerTimeLabel->setText(text);
    // Must come after the text is set, since the text is what gets measured.
    fitTimeLabel();
    // 2.
    QString state;
    switch (playerState()) {
    case TPlayerBaseClass::psPlaying:
        state = TTranslationEngine::Create()->GetTextDef(QStringLiteral("PlayerCmd"), 2,
                                                         QStringLiteral("Playing:"));
        break;
    case TPlayerBaseClass::psStopped:
        state = TTranslationEngine::Create()->GetTextDef(QStringLiteral("PlayerCmd"), 4,
                                                         QStringLiteral("Stopped:"));
        break;
    case TPlayerBaseClass::psPaused:
        state = TTranslationEngine::Create()->GetTextDef(QStringLiteral("PlayerCmd"), 3,
                                                         QStringLiteral("Paused:"));
        break;
    // Also the answer for no module or no engine, for which playerState returns psNone.
    default:
        state = TTranslationEngine::Create()->GetTextDef(QStringLiteral("PlayerCmd"), 1,
                                                         QStringLiteral("Waiting:"));
        break;
    }
    CommandLabel->setText(state);
    // 3. The manager's status panel 1 (the state text's own colon is not doubled).
    if (IPlaylistManager *manager = FindPlaylistManager()) {
        QString shownState = state;
        // Without this a state of Playing: would give Playing:: 01:23 in the panel.
        if (shownState.endsWith(QLatin1Char(':')))
            shownState.chop(1);
        manager->SetPlayerStateText(QStringLiteral("%1: %2").arg(shownState, text));
    }
    // 4.
    FollowSubtrack();
}

void TOrsenMainForm::fitTimeLabel()
{
    // The skin sizes the label for minutes and seconds; an hour's three parts are shown whole in a
    // smaller size of the skin's font rather than cut off.
    QFont font = m_timeFont;
    // Each call starts from the skin's full size and not from the size used last, so the text
    // returns to full size once it is short again.
    const QString text = PlayerTimeLabel->text();
    const int room = PlayerTimeLabel->contentsRect().width() - 2 * PlayerTimeLabel->margin();
    // A font holds its size either in pixels or in points, and pixelSize is -1 for the latter. The
    // loop has to shrink the same unit.
    const bool inPixels = font.pixelSize() > 0;
    // Takes one step off the size as long as the text is too wide: at 14 it measures, sets 13,
    // measures again. At kSmallestTimeFont it stops, even if the text is still too wide.
    for (int size = inPixels ? font.pixelSize() : font.pointSize();
         size > kSmallestTimeFont && QFontMetrics(font).horizontalAdvance(text) > room; --size) {
        if (inPixels)
            font.setPixelSize(size - 1);
        else
            font.setPointSize(size - 1);
    }
    // Runs at each time update, and setting a font makes the label lay out and paint again, so an
    // unchanged font is left alone.
    if (PlayerTimeLabel->font() != font)
        PlayerTimeLabel->setFont(font);
}

// Steps through the modes in a circle: remaining with total, elapsed with total, elapsed with
// remaining, and back. A minimal skin switches between the first two. The label changes at the
// next UpdateTimeDisplay.
void TOrsenMainForm::PlayerTimeLabelClick()
{
    if (m_runtimeSkin.MinimalTimeMode) {
        m_timeMode = m_timeMode == pdmElapsedTotal ? pdmRemainingTotal : pdmElapsedTotal;
        return;
    }
    switch (m_timeMode) {
    case pdmRemainingTotal:
        m_timeMode = pdmElapsedTotal;
        break;
    case pdmElapsedTotal:
        m_timeMode = pdmElapsedRemaining;
        break;
    default:
        m_timeMode = pdmRemainingTotal;
        break;
    }
}

// Called as playback proceeds. While the user holds the pointer, or a skip is under way, the
// slider is left alone, or it would jump back to the old position.
void TOrsenMainForm::UpdatePositionSlider()
{
    if (PositionDIBSlider->IsHeld() || m_skipping)
        return;
    const qint64 length = streamLength();
    // The maximum goes first, because a new track's position may lie beyond the maximum of the
    // track before. Both values pass through the same scaling with the same length and so fit each
    // other.
    PositionDIBSlider->SetMaximum(int(TPlayerBaseClass::SliderFromPosition(length, length)));
    PositionDIBSlider->SetPosition(int(TPlayerBaseClass::SliderFromPosition(streamPosition(), length)));
    notifyClientsPosition(PositionDIBSlider->Position(), PositionDIBSlider->Maximum());
}

// Converts back from the slider's scale to the stream's, the reverse of what UpdatePositionSlider
// does.
void TOrsenMainForm::PositionDIBSliderChange()
{
    trackSeek(TPlayerBaseClass::PositionFromSlider(PositionDIBSlider->Position(), streamLength()));
}

void TOrsenMainForm::placeHint(QLabel *panel, TOrsenDIBSlider *slider, bool vertical)
{
    // Sized for the present text first, then widened by 6 pixels, but to no less than 32, so short
    // texts do not make the panel tiny.
    panel->adjustSize();
    panel->resize(qMax(panel->width() + 6, 32), panel->height());
    // The slider is a child of the container and the panel a child of the window, so the slider's
    // origin is converted to window coordinates.
    const QPoint origin = slider->mapTo(this, QPoint(0, 0));
    if (vertical) {
        panel->move(panel->x(), origin.y() + slider->PointerOffset() - panel->height());
    } else {
        // Centred over the pointer and kept inside the window. With the slider at 50, the pointer
        // at 100 and a panel 40 wide, left is 130. In a window 273 wide, a left of 250 would reach
        // 290, so it becomes 233.
        int left = origin.x() + slider->PointerOffset() - panel->width() / 2;
        if (left <= 0)
            left = 1;
        if (left + panel->width() > width())
            left = width() - panel->width();
        panel->move(left, panel->y());
    }
    panel->raise();
    panel->show();
}

void TOrsenMainForm::PositionDIBSliderHintChange()
{
    // Hints belong to a drag: once the pointer is let go, or when the skin wants none, the panel
    // is hidden.
    if (!PositionDIBSlider->IsHeld() || m_runtimeSkin.HideHints) {
        PosHintPanel->hide();
        return;
    }
    PosHintPanel->setText(trackTimeTextForPosition(PositionDIBSlider->Position()));
    placeHint(PosHintPanel, PositionDIBSlider, false);
}

// Moves by five seconds, forwards with 1 and backwards with -1. The flag keeps
// UpdatePositionSlider from putting the old position back between moving the slider and seeking.
void TOrsenMainForm::skip(int direction)
{
    m_skipping = true;
    const qint64 length = streamLength();
    // The step is in slider units, so it has to use the same scale as the slider. At 176400 bytes
    // per second five seconds are 882000, or 8820 when the slider is scaled down by 100.
    const qint64 step = 5 * trackBytesPerSecond(TPlayerBaseClass::SliderScaled(length));
    // Limited as a 64 bit value before the cast to int. A skip near either end stops at the
    // slider's minimum or maximum.
    const qint64 target =
        qBound(qint64(PositionDIBSlider->Minimum()), PositionDIBSlider->Position() + direction * step,
               qint64(PositionDIBSlider->Maximum()));
    PositionDIBSlider->SetPosition(int(target));
    // Seeks to where the slider really stands, so that display and sound agree.
    trackSeek(TPlayerBaseClass::PositionFromSlider(PositionDIBSlider->Position(), length));
    m_skipping = false;
}

void TOrsenMainForm::SetPosition(qint64 position)
{
    // The module has sought already; the slider follows.
    PositionDIBSlider->SetPosition(int(TPlayerBaseClass::SliderFromPosition(position, streamLength())));
}

void TOrsenMainForm::SkipForwards()
{
    actSkipForward->trigger();
}

void TOrsenMainForm::SkipBackwards()
{
    actSkipBackward->trigger();
}

void TOrsenMainForm::ResetPosition()
{
    trackResetPosition();
    PositionDIBSlider->SetPosition(0);
}

// Does the work of the Stop action without its call to notifyClientsStop.
void TOrsenMainForm::StopAndReset()
{
    trackStop();
    ResetPosition();
}

// --- volume ----------------------------------------------------------------------

void TOrsenMainForm::VolDIBSliderChange()
{
    // Unmuting restores the volume of mute time, so it comes first: the volume the
    // user just chose is the one that plays.
    if (actMute->isChecked())
        actMute->trigger();
    trackSetVolume(VolDIBSlider->Position());
}

void TOrsenMainForm::VolDIBSliderHintChange()
{
    if (!VolDIBSlider->IsHeld() || m_runtimeSkin.HideHints) {
        VolHintPanel->hide();
        return;
    }
    // The hint shows the volume and not the slider position: on an inverted bar position 55 stands
    // for 200.
    const int value =
        m_runtimeSkin.InvertVolumeBar() ? 255 - VolDIBSlider->Position() : VolDIBSlider->Position();
    // Turned into percent by cutting, not rounding: 255 gives 100, 128 gives 50 and 127 gives 49.
    VolHintPanel->setText(QStringLiteral("%1%2").arg(int(value / 2.55)).arg(QLatin1Char('%')));
    placeHint(VolHintPanel, VolDIBSlider, VolDIBSlider->Orientation() == Qt::Vertical);
}

void TOrsenMainForm::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn of the wheel has no vertical part and is left to the base class.
    if (delta == 0)
        return QWidget::wheelEvent(event);
    // One event is one step of 5, whatever the size of the turn. On an inverted bar the direction
    // is swapped, so that turning up still makes it louder.
    int step = delta > 0 ? 5 : -5;
    if (m_runtimeSkin.InvertVolumeBar())
        step = -step;
    VolDIBSlider->SetPosition(VolDIBSlider->Position() + step);
    // The hint is for dragging with the pointer, so the wheel leaves none standing.
    VolHintPanel->hide();
    event->accept();
}

void TOrsenMainForm::UpdateVolumeSlider()
{
    // Before the engine exists the slider keeps its place.
    const TFMODClass *engine = m_module ? m_module->Player() : nullptr;
    if (engine)
        VolDIBSlider->SetPosition(engine->GetVolume());
}

void TOrsenMainForm::actMuteExecute()
{
    // The action flipped its checked state on trigger.
    trackToggleMute();
    MuteDIBButton->SetDown(actMute->isChecked());
}

// --- track display ---------------------------------------------------------------

void TOrsenMainForm::ShowTrackInfo()
{
    // Makes FollowSubtrack write the subtrack's lines again at the next time update, even if the
    // same index as before is playing, because the file's own lines are put there now.
    m_lastSubtrackShown = -1;
    // Set before UpdateTrayTexts: BuildTitleText gives the application's title as long as no track
    // was shown.
    m_trackShown = true;
    const TOrsenNowPlaying np = nowPlaying();
    ArtistLabel->setText(np.Artist);
    const bool withNumber = m_module && m_module->Settings().ShowTrackNumber && !np.Track.isEmpty();
    TitleLabel->setText(withNumber ? np.Track + QStringLiteral(" - ") + np.Title : np.Title);
    RemixLabel->setText(np.Album);
    // The bitrate is padded to three digits, so 96 appears as 096 and the text keeps its width.
    BitrateLabel->setText(QStringLiteral("%1 kBps (%2)")
                              .arg(np.Bitrate, 3, 10, QLatin1Char('0'))
                              .arg(np.Vbr ? QStringLiteral("VBR") : QStringLiteral("CBR")));
    // Has to come before the action at the end, since the balloon takes its text from the tray
    // tip.
    UpdateTrayTexts();
    showCover(np.PictureFile, true);
    ShowRating(np.Rating);
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->SetStatusText(np.FileName.isEmpty() ? QString() : QFileInfo(np.FileName).fileName());
    // Triggered as an action, so the balloon for a new track and the one from the menu share a
    // handler, which also checks the setting.
    actNowPlaying->trigger();
}

// Builds the text once and gives it to the label tool tips and the tray, and sets the window
// title. To be called whenever something of the track, its rating or the format may have changed.
void TOrsenMainForm::UpdateTrayTexts()
{
    const QString tip = FormatNowPlaying();
    // Only this window carries the track: as the application's display name it would
    // be appended to every other window's title.
    setWindowTitle(BuildTitleText());
    for (QWidget *label : {static_cast<QWidget *>(ArtistLabel), static_cast<QWidget *>(TitleLabel),
                           static_cast<QWidget *>(RemixLabel)})
        label->setToolTip(tip);
    // Keeps the tip readable on the window even when there is no tray icon.
    setProperty("trayTip", tip);
    // The constructor applies the settings before installDesktop makes the icon, so this can be
    // called without one.
    if (TrayIcon) {
        TrayIcon->SetTip(tip);
        TrayIcon->InfoText = tip;
        TrayIcon->SetInfoTitle(TOrsenDataModule::Caption());
    }
}

// Fills the user's format from the settings. A field without a value leaves nothing behind, and
// other text stays as the user wrote it.
QString TOrsenMainForm::FormatNowPlaying() const
{
    if (!m_module)
        return QString();
    const TOrsenNowPlaying np = nowPlaying();
    const QFileInfo file(np.FileName);
    QString folder = np.FileName.isEmpty() ? QString() : file.path();
    // Makes the folder end in one slash: /music/a.mp3 gives /music/, while a file in the root
    // gives / and needs no second one.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString text = m_module->Settings().NowPlayingFormat;
    const std::pair<const char *, QString> fields[] = {
        {"%album%", np.Album},
        {"%artist%", np.Artist},
        {"%title%", np.Title},
        {"%remix%", np.Remix},
        {"%genre%", np.Genre},
        {"%year%", np.Year},
        {"%rating%", QString::number(np.Rating)},
        {"%track%", np.Track},
        {"%path%", folder},
        {"%filename%", np.FileName.isEmpty() ? QString() : file.fileName()},
    };
    // The marks must be written in lower case; one spelled %Artist% is not replaced.
    for (const auto &field : fields)
        text.replace(QLatin1String(field.first), field.second, Qt::CaseSensitive);
    return text;
}

// Artist A, title T and remix R give A - T(R), followed by the duration in square brackets. If the
// artist is missing, the text starts with the title and has no dash.
QString TOrsenMainForm::BuildTitleText() const
{
    if (!m_trackShown)
        return TOrsenStartup::ApplicationTitle();
    const TOrsenNowPlaying np = nowPlaying();
    QString text = np.Artist;
    if (!np.Title.isEmpty())
        text = text.isEmpty() ? np.Title : text + QStringLiteral(" - ") + np.Title;
    if (!np.Remix.isEmpty())
        text += QLatin1Char('(') + np.Remix + QLatin1Char(')');
    return QStringLiteral("%1 [%2]").arg(text, FormatDuration(np.Duration, false));
}

// --- window ----------------------------------------------------------------------

void TOrsenMainForm::EnableSkipShortcuts(bool enable)
{
    // An empty key sequence removes the shortcut, so that the arrow keys reach whichever widget
    // has the focus.
    actSkipForward->setShortcut(enable ? QKeySequence(Qt::Key_Right) : QKeySequence());
    actSkipBackward->setShortcut(enable ? QKeySequence(Qt::Key_Left) : QKeySequence());
}

// Goes by the stored flag and not by the window's state, because in the tray the window is hidden
// as well.
void TOrsenMainForm::RestoreIfMinimized()
{
    if (m_module && m_module->Settings().Minimized)
        actRestore->trigger();
}

// Showing the window as normal changes its state, and changeEvent then switches the tray icon off
// and puts the manager back. Raising and activating are needed as well, since a shown window may
// still lie behind others.
void TOrsenMainForm::actRestoreExecute()
{
    if (m_module)
        m_module->Settings().Minimized = false;
    showNormal();
    raise();
    activateWindow();
}

void TOrsenMainForm::ShowSettings()
{
    actPreferences->trigger();
}

void TOrsenMainForm::actPreferencesExecute()
{
    // Two cases end in the same message: no creator was registered, or the creator returned no
    // dialog.
    if (!Creators().Preferences) {
        notAvailableYet(QStringLiteral("Settings..."));
        return;
    }
    std::unique_ptr<IOrsenPreferencesDialog> dialog = Creators().Preferences(*this);
    if (!dialog) {
        notAvailableYet(QStringLiteral("Settings..."));
        return;
    }
    // Remembered before the dialog runs, so that a new language can be recognised after the
    // settings are stored.
    const QString language = OrsenRegistry::ReadOrsenLanguageFile();
    bool soundChanged = false;
    if (dialog->Execute()) {
        // Asked before StoreSettings, while the dialog can still compare its values with the
        // stored ones.
        soundChanged = dialog->SoundSettingsChanged();
        dialog->StoreSettings();
        const QString chosen = OrsenRegistry::ReadOrsenLanguageFile();
        if (chosen != language) {
            const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
            try {
                // If the file cannot be read, the user is told and the windows are still
                // translated with the texts the engine has.
                engine->LoadLanguageFile(ResolveOrsenStringsFile());
            } catch (const std::exception &e) {
                MessageService::Show(
                    TMessageKind::Error,
                    QStringLiteral("The language file cannot be read: %1").arg(QString::fromUtf8(e.what())),
                    TOrsenDataModule::Caption());
            }
            Translate();
            m_module->Translate();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Other windows are found by their method name, so one that wants to follow a
                // language change must offer Translate as a slot or an invokable method. This
                // window was translated above.
                if (w != this && w->metaObject()->indexOfMethod("Translate()") >= 0)
                    QMetaObject::invokeMethod(w, "Translate");
            }
        }
    }
    // The dialog is gone before the settings are applied, so it is not among the windows that are
    // changed or shown again. Applying happens after a cancel as well.
    dialog.reset();
    ApplySettingsToWindows();
    // Sound is set up again at the very end and just when the dialog reported a change, since it
    // interrupts what is playing.
    if (soundChanged)
        trackReinitSound();
}

void TOrsenMainForm::actSelectSkinExecute()
{
    if (!Creators().SelectSkin) {
        notAvailableYet(QStringLiteral("Select Skin..."));
        return;
    }
    const QString chosen = Creators().SelectSkin(m_module->Settings().SkinDirectory(), *this);
    // An empty name means that the user chose nothing, so the present skin stays.
    if (chosen.isEmpty())
        return;
    // Stored first: if the file turns out to be missing, ApplySkin overwrites this entry with the
    // base skin.
    OrsenRegistry::WriteOrsenSkinFile(chosen);
    ApplySkin(chosen);
}

void TOrsenMainForm::actVolCtrlExecute()
{
    // The program used unless the settings name another. If reading them fails, that is logged and
    // this one is started.
    QString command = QStringLiteral("pavucontrol");
    try {
        RegistryKey key;
        if (key.openKeyReadOnly(TRegZelvar::rootKey() + QStringLiteral("\\Preferences")) &&
            key.valueExists(QStringLiteral("Mixer Program")))
            command = key.readString(QStringLiteral("Mixer Program"));
    } catch (const ERegistryException &e) {
        formLog(QStringLiteral("Mixer Program: ") + e.message(), LogLevel::Error);
    }
    // Splits like a command line: a part in double quotes stays together, so a path with blanks
    // works when it is quoted. The first part is the program, the rest its arguments.
    QStringList arguments = QProcess::splitCommand(command);
    // Reached when the setting exists but is blank.
    if (arguments.isEmpty()) {
        MessageService::Show(TMessageKind::Error, QStringLiteral("No volume control program is set."),
                             TOrsenDataModule::Caption());
        return;
    }
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments))
        MessageService::Show(TMessageKind::Error, QStringLiteral("%1 could not be started.").arg(program),
                             TOrsenDataModule::Caption());
}

// The setting is flipped first, and the action, both windows, the button's images and its hint are
// then set from it. It can thus be called from the action as well as straight from the button.
void TOrsenMainForm::actStayOnTopExecute()
{
    TOrsenSettings &settings = m_module->Settings();
    settings.PlayerOnTop = !settings.PlayerOnTop;
    actStayOnTop->setChecked(settings.PlayerOnTop);
    // Qt hides a window whose flags change. Each of the two windows is shown again just if it was
    // visible before, so a hidden manager stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, settings.PlayerOnTop);
    if (visible)
        show();
    if (m_playlistManager) {
        const bool managerVisible = m_playlistManager->isVisible();
        m_playlistManager->setWindowFlag(Qt::WindowStaysOnTopHint, settings.PlayerOnTop);
        if (managerVisible)
            m_playlistManager->show();
    }
    WindowModeDIBButton->SetSlots(settings.PlayerOnTop ? slotStayOnTop : slotNormal,
                                  settings.PlayerOnTop ? slotStayOnTopOver : slotNormalOver);
    showWindowModeHint();
    // Recreating the window must not lose the drop target.
    setAcceptDrops(true);
}

bool TOrsenMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // True means that a drag of the window began with this event, which must then go no further.
    if (desktopEventFilter(watched, event))
        return true;
    // A left release on the time changes its mode. The drag filter lets releases pass, so they
    // arrive here.
    if (watched == PlayerTimeLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        PlayerTimeLabelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- window magnet ---------------------------------------------------------------

QPoint TOrsenMainForm::SnapPosition(const QRect &window, const QRect &workArea, const QList<QRect> &others,
                                    int screenPower, int windowPower)
{
    // Horizontal and vertical are worked out apart, and each distance is measured from the
    // window's original place. The screen's edges are tried first, then the other windows, and an
    // axis that has moved once is not moved again.
    int x = window.x();
    int y = window.y();
    const int w = window.width();
    const int h = window.height();
    // Computed as position plus width, because QRect::right() is one pixel less for historical
    // reasons and would leave the window one pixel off.
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    // The right edge is tried just when the left one did not catch. On a work area from 0 to 1920
    // a window at 1640 that is 273 wide ends at 1913; with a power of 10 it moves to 1647.
    if (!snapEdge(x, window.x(), workArea.x(), screenPower))
        snapEdge(x, window.x() + w, right, screenPower);
    if (!snapEdge(y, window.y(), workArea.y(), screenPower))
        snapEdge(y, window.y() + h, bottom, screenPower);
    for (const QRect &other : others) {
        const int oRight = other.x() + other.width();
        const int oBottom = other.y() + other.height();
        // Side by side only where the windows overlap vertically, and the reverse.
        const bool rowsMeet = window.y() < oBottom + windowPower && window.y() + h > other.y() - windowPower;
        const bool columnsMeet =
            window.x() < oRight + windowPower && window.x() + w > other.x() - windowPower;
        // The position still equal to the original means that neither the screen nor an earlier
        // window has caught this axis.
        if (rowsMeet && x == window.x()) {
            // Tries this window's left edge against the other's right one, then this window's
            // right edge against the other's left one, so the two end up side by side without
            // overlapping.
            if (!snapEdge(x, window.x(), oRight, windowPower))
                snapEdge(x, window.x() + w, other.x(), windowPower);
        }
        if (columnsMeet && y == window.y()) {
            if (!snapEdge(y, window.y(), oBottom, windowPower))
                snapEdge(y, window.y() + h, other.y(), windowPower);
        }
    }
    return QPoint(x, y);
}

void TOrsenMainForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The move below sends another move event, which m_snapping stops from snapping again. While
    // the window is hidden, as when the constructor moves it, the given place is kept.
    if (!m_magnetActive || m_snapping || !isVisible())
        return;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    QList<QRect> others;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && !(w->windowFlags() & Qt::Popup) && w->windowType() != Qt::ToolTip)
            others.append(w->frameGeometry());
    }
    // Uses the available area, so the window snaps to the edge of a task bar and not beneath it.
    const QPoint snapped = SnapPosition(frameGeometry(), screen->availableGeometry(), others);
    if (snapped != frameGeometry().topLeft()) {
        m_snapping = true;
        move(snapped);
        m_snapping = false;
    }
}

// --- the data module's track control ---------------------------------------------

qint64 TOrsenMainForm::streamLength() const
{
    // Without an engine the length is 0, so callers must be ready for an empty stream.
    const TFMODClass *engine = m_module ? m_module->Player() : nullptr;
    return engine ? engine->StreamLength() : 0;
}

qint64 TOrsenMainForm::streamPosition() const
{
    const TFMODClass *engine = m_module ? m_module->Player() : nullptr;
    return engine ? engine->StreamPosition() : 0;
}

quint8 TOrsenMainForm::playerState() const
{
    // Without an engine the state is psNone, which the time display words as waiting.
    const TFMODClass *engine = m_module ? m_module->Player() : nullptr;
    return engine ? engine->GetState() : quint8(TPlayerBaseClass::psNone);
}

// Gathers what the display needs into a copy, so a caller's values stay the same even if the
// module moves on to another track meanwhile. Without a module the copy keeps its defaults.
TOrsenNowPlaying TOrsenMainForm::nowPlaying() const
{
    TOrsenNowPlaying np;
    if (!m_module)
        return np;
    const TOrsenDataModule::TNowPlaying &record = m_module->NowPlaying();
    // The name comes from the module's playing file, not from the record that supplies the other
    // values.
    np.FileName = m_module->PlayingFile();
    np.Artist = record.Artist;
    np.Title = record.Title;
    np.Album = record.Album;
    np.Remix = record.Remix;
    np.Genre = record.Genre;
    np.Year = record.YearText;
    np.Track = record.TrackText;
    np.Bitrate = int(record.Bitrate);
    np.Duration = record.Duration;
    np.Vbr = record.VBR;
    np.Rating = record.Rating;
    np.PictureFile = record.PictureFile;
    return np;
}

void TOrsenMainForm::trackPlay()
{
    // The loaded file: a paused one resumes where it stands.
    m_module->Play(m_module->Player()->GetFileName(), 0);
}

void TOrsenMainForm::trackPauseResume()
{
    m_module->PauseResume();
}

void TOrsenMainForm::trackStop()
{
    m_module->Stop();
}

void TOrsenMainForm::trackResetPosition()
{
    m_module->ResetPosition();
}

void TOrsenMainForm::trackPrevious()
{
    m_module->Previous();
}

void TOrsenMainForm::trackNext()
{
    m_module->Next();
}

void TOrsenMainForm::trackSeek(qint64 position)
{
    m_module->Seek(position);
}

QString TOrsenMainForm::trackTimeTextForPosition(int sliderPosition) const
{
    return m_module ? m_module->TimeTextForPosition(sliderPosition) : QString();
}

// Takes a position of the slider, not a volume; the module turns it round when the skin inverts
// the bar. Callers therefore must not do that themselves.
void TOrsenMainForm::trackSetVolume(int sliderPosition)
{
    if (m_module)
        m_module->SetVolume(sliderPosition);
}

void TOrsenMainForm::trackSetVolumeInverted(bool inverted)
{
    if (m_module)
        m_module->SetVolumeInverted(inverted);
}

void TOrsenMainForm::trackToggleMute()
{
    m_module->ToggleMute();
}

void TOrsenMainForm::trackReinitSound()
{
    // Set first, so that it is already in force while ReinitSound runs.
    m_module->SetSkipNextTrackFinished(true);
    m_module->ReinitSound();
}

// The scaled rate is one hundredth of the real one: 176400 becomes 1764. The caller has to ask for
// the scale that the slider uses for the same length, as skip does.
qint64 TOrsenMainForm::trackBytesPerSecond(bool scaled) const
{
    if (!m_module)
        return 0;
    return scaled ? m_module->BytesPerSecondDiv100() : m_module->BytesPerSecond();
}

void TOrsenMainForm::notifyClientsPosition(int, int)
{
    // The clients get milliseconds, whatever scale the slider runs in.
    if (m_module)
        m_module->NotifyClientsPosition();
}

void TOrsenMainForm::notifyClientsStop()
{
    if (m_module)
        m_module->NotifyClientsStop();
}

void TOrsenMainForm::notifyClientsBeginClose()
{
    if (m_module)
        m_module->NotifyClientsBeginClose();
}

// Used where a feature depends on a creator or manager that is not there: the message is both
// logged and shown, and the caller returns without doing more.
void TOrsenMainForm::notAvailableYet(const QString &what)
{
    const QString text = what + QStringLiteral(": not available yet.");
    formLog(text, LogLevel::Warning);
    MessageService::Show(TMessageKind::Information, text, TOrsenDataModule::Caption());
}
