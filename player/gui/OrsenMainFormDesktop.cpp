// The main window on the desktop: the tray and the now-playing balloon, minimising
// and restoring, dragging the frameless face, the keyboard, the global hot keys and
// files dropped from a file manager.

#include "OrsenMainFormUnit.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"
#include "player/gui/OrsenActions.h"
#include "player/gui/OrsenHotKeys.h"

#include "controls/EllipsLabel.h"
#include "controls/SxTrayIcon.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <iterator>

namespace {

// The keys of Ctrl+Shift rating 0 to 5.
constexpr int kRatingKeys[] = {Qt::Key_N, Qt::Key_B, Qt::Key_V, Qt::Key_C, Qt::Key_X, Qt::Key_Z};

// The hot keys, all with Alt+Win, in the order they are registered.
constexpr Qt::Key kHotKeys[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C,    Qt::Key_V,     Qt::Key_B,  Qt::Key_A,
                                Qt::Key_S, Qt::Key_D, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};

// One local file among the URLs is enough, so a mixed drop of files and web links is accepted.
// Null data, or data without URLs, counts as no files.
bool hasLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

// Runs last in the constructor, because it uses the menus, the actions, the timer and the widgets
// that the build methods made, and reads the settings from m_module. Tray, drops, face dragging
// and hot keys are wired here, and a start in the tray is queued for the event loop.
void TOrsenMainForm::installDesktop()
{
    TrayIcon = new TSxTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("OrsenTrayIcon"));
    // Without an icon of the program's own the style's play symbol stands in the tray.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MediaPlay);
    TrayIcon->SetIcon(icon);
    // The menu is still empty at this point: formShow adds its entries, actRestore among them, at
    // the first show.
    TrayIcon->SetPopupMenu(OrsenTrayPopupMenu);
    OrsenTrayPopupMenu->setDefaultAction(actRestore);
    connect(TrayIcon, &TSxTrayIcon::OnDblClick, this, [this] {
        // The menu's default action already ran when the menu has one.
        if (!OrsenTrayPopupMenu->defaultAction())
            actRestore->trigger();
    });
    // ApplySettingsToWindows called this earlier in the constructor, when there was no tray icon
    // to take the texts. This call fills the new icon.
    UpdateTrayTexts();
    connect(NowPlayingTimer, &QTimer::timeout, this, &TOrsenMainForm::NowPlayingTimerTimer);

    // The three drag and drop handlers ask acceptDrops themselves, so closeEvent can switch
    // dropping off for good with the same property.
    setAcceptDrops(true);
    // The face drags the frameless window: the container, the cover and the texts.
    for (QWidget *face : {static_cast<QWidget *>(DIBImageContainer1), static_cast<QWidget *>(APICImage),
                          static_cast<QWidget *>(ArtistLabel), static_cast<QWidget *>(TitleLabel),
                          static_cast<QWidget *>(RemixLabel), static_cast<QWidget *>(CommandLabel),
                          static_cast<QWidget *>(PlayerTimeLabel), static_cast<QWidget *>(TotalTimeLabel),
                          static_cast<QWidget *>(BitrateLabel)})
        face->installEventFilter(this);

    // Done even when the window is going to start in the tray, since the hot keys are meant to
    // work without the window having the focus.
    registerHotKeys();

    // A player closed from the tray starts there, once the start has shown it.
    if (m_module && m_module->Settings().Minimized)
        QTimer::singleShot(0, this, [this] { MinimizeDIBButton->clicked(); });
}

// Without system support the manager object stays, but nothing is registered or connected, and
// m_globalHotKeysAvailable keeps the answer for others to read.
void TOrsenMainForm::registerHotKeys()
{
    HotKeyManager = new TOrsenHotKeys(this);
    m_globalHotKeysAvailable = HotKeyManager->Available();
    if (!m_globalHotKeysAvailable)
        return;
    // HotKeyManagerHotKeyPressed recognises these keys by their text, such as ALT+WIN+LEFT. A key
    // added to kHotKeys does nothing until it has a branch there too.
    for (const Qt::Key key : kHotKeys)
        HotKeyManager->Register(Qt::AltModifier | Qt::MetaModifier, key);
    connect(HotKeyManager, &TOrsenHotKeys::HotKeyPressed, this, &TOrsenMainForm::HotKeyManagerHotKeyPressed);
}

// --- seams -------------------------------------------------------------------------

bool TOrsenMainForm::systemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The window handle is null until the native window exists, and the platform may decline a system
// move. Both give false, and desktopEventFilter then lets the mouse move go on to the widget.
bool TOrsenMainForm::startWindowMove()
{
    QWindow *window = windowHandle();
    return window && window->startSystemMove();
}

void TOrsenMainForm::showHelp(const QString &topic)
{
    OrsenServices::ShowHelp(topic);
}

// --- tray and window state -----------------------------------------------------------

void TOrsenMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this event for gaining and for losing activation, hence the question whether the
    // window is the active one now.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A state change also arrives for changes that have nothing to do with minimising. Comparing
    // the old state with the present one lets just the two real transitions through: into
    // minimised and out of it.
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    if (isMinimized() && !(before & Qt::WindowMinimized)) {
        // Without a tray to come back from, the window minimises as usual.
        if (systemTrayAvailable())
            rmApplicationEventsMinimize();
    } else if (!isMinimized() && (before & Qt::WindowMinimized)) {
        rmApplicationEventsRestore();
    }
}

// Called once the window is minimised. It shows the tray icon, notes the state in the settings for
// the next start and brings up the playlist manager if the settings want it, so that the list
// stays usable while the player is in the tray.
void TOrsenMainForm::rmApplicationEventsMinimize()
{
    // Hidden, the window leaves the task bar; the deferred hide lets the window
    // manager finish the state change first.
    QTimer::singleShot(0, this, [this] {
        // Asked again because this runs later, from the event loop. If the window was restored in
        // between, rmApplicationEventsRestore has switched the tray icon off, and hiding now would
        // leave no way back to the window.
        if (isMinimized() && TrayIcon && TrayIcon->Active())
            hide();
    });
    // Set after the hide was queued but before it can run, so the check in the queued step finds
    // the icon active.
    TrayIcon->SetActive(true);
    if (!m_module)
        return;
    // installDesktop reads this at the next start and sends the new window straight to the tray.
    m_module->Settings().Minimized = true;
    if (m_module->Settings().PlaylistManager) {
        if (IPlaylistManager *manager = FindPlaylistManager())
            manager->SetManagerVisible(true);
        else if (m_playlistManager)
            m_playlistManager->show();
    }
}

// The counterpart of rmApplicationEventsMinimize, reached through the state change that showNormal
// causes. Unlike the way down, which can just show the manager, this can hide it as well: the
// checked state of the manager action decides.
void TOrsenMainForm::rmApplicationEventsRestore()
{
    TrayIcon->SetActive(false);
    if (!m_module)
        return;
    m_module->Settings().Minimized = false;
    const bool managerWanted = m_module->Actions().Checked(TOrsenAction::PlaylistManager);
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->SetManagerVisible(managerWanted);
    else if (m_playlistManager)
        m_playlistManager->setVisible(managerWanted);
}

void TOrsenMainForm::FormActivate()
{
    // The manager takes the arrow keys back while it is the active window.
    EnableSkipShortcuts(true);
}

// The hint names the mode a click leads to, not the present one: with PlayerOnTop set it reads
// Normal Window. It has to be called after each change of the setting and after a translation.
void TOrsenMainForm::showWindowModeHint()
{
    const bool onTop = m_module && m_module->Settings().PlayerOnTop;
    const std::shared_ptr<TTranslationEngine> texts = TTranslationEngine::Create();
    WindowModeDIBButton->setToolTip(
        onTop ? texts->GetTextDef(QStringLiteral("Orsen"), 3, QStringLiteral("Normal Window"))
              : texts->GetTextDef(QStringLiteral("Orsen"), 2, QStringLiteral("Stay on Top")));
}

// --- now playing ---------------------------------------------------------------------

void TOrsenMainForm::actNowPlayingExecute()
{
    // ShowTrackInfo triggers this action for each track it shows, so the PopupHints setting is
    // what keeps the balloons away.
    if (!m_module || !m_module->Settings().PopupHints)
        return;
    // The balloon repeats the tray tip, so UpdateTrayTexts must have run for the new track first,
    // as it does in ShowTrackInfo.
    TrayIcon->ShowBalloonWith(TrayIcon->Tip(), TOrsenDataModule::Caption(), TBalloonHintIcon::niifInfo);
    // Starting a running timer begins its interval again. A second track shown after 8 seconds
    // therefore gets its own full 10 seconds instead of the remaining 2.
    NowPlayingTimer->start(10000);
}

// The timer repeats by itself, so it is stopped here until the next balloon starts it.
void TOrsenMainForm::NowPlayingTimerTimer()
{
    TrayIcon->HideBalloon();
    NowPlayingTimer->stop();
}

// --- dragging the face ---------------------------------------------------------------

bool TOrsenMainForm::desktopEventFilter(QObject *watched, QEvent *event)
{
    // Called by eventFilter ahead of its own work. A left press on the face arms the drag, the
    // first move with the button still held starts it, and a release disarms it. True comes back
    // just when a system move began; other events travel on.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    // The same widgets as in installDesktop, where the filter is installed. A face widget added
    // there must be added here as well, or its presses will not drag the window.
    bool face = false;
    for (const QObject *part : {static_cast<QObject *>(DIBImageContainer1), static_cast<QObject *>(APICImage),
                                static_cast<QObject *>(ArtistLabel), static_cast<QObject *>(TitleLabel),
                                static_cast<QObject *>(RemixLabel), static_cast<QObject *>(CommandLabel),
                                static_cast<QObject *>(PlayerTimeLabel),
                                static_cast<QObject *>(TotalTimeLabel), static_cast<QObject *>(BitrateLabel)})
        face |= watched == part;
    if (!face)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Only a press that reached the face arms the drag: the buttons and sliders take
    // their presses, and a move after one of them is theirs (it reaches the container
    // only because they leave moves to their parent).
    if (type == QEvent::MouseButtonPress) {
        // A press of another button disarms, so pressing the right button during a left press
        // cancels the pending drag.
        m_faceDragArmed = mouse->button() == Qt::LeftButton;
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        m_faceDragArmed = false;
        // The release is passed on because eventFilter turns a left release on PlayerTimeLabel
        // into a change of the time mode.
        return false;
    }
    // On a move event button() is always empty, so the buttons held down are read from buttons()
    // instead.
    if (!m_faceDragArmed || !(mouse->buttons() & Qt::LeftButton))
        return false;
    // Disarmed before the move starts: the window system takes the mouse over from here, and the
    // release that ends the drag may not reach this window.
    m_faceDragArmed = false;
    return startWindowMove();
}

// --- keyboard ------------------------------------------------------------------------

void TOrsenMainForm::keyPressEvent(QKeyEvent *event)
{
    // A key that FormKeyDown does not use goes to the base class, which leaves the event
    // unaccepted for others.
    if (FormKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Tries the modifiers from the most specific to none, and each modifier branch returns by itself.
// So Ctrl+Shift+B rates and does not also step to the next subtrack as Shift+B does. True means
// the key was used up.
bool TOrsenMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && shift) {
        // The index in kRatingKeys is the rating itself: Ctrl+Shift+N is index 0 and rates 0,
        // Ctrl+Shift+Z is index 5 and rates 5. Reordering the array changes the ratings.
        for (int rating = 0; rating < int(std::size(kRatingKeys)); ++rating) {
            if (key == kRatingKeys[rating]) {
                rateByKey(rating);
                return true;
            }
        }
        return false;
    }
    if (shift) {
        // QAction ignores a trigger while it is disabled. At the last subtrack the key therefore
        // does nothing, yet it still counts as handled.
        if (key == Qt::Key_B) {
            actNextSubTrack->trigger();
            return true;
        }
        if (key == Qt::Key_Z) {
            actPrevSubTrack->trigger();
            return true;
        }
        return false;
    }
    if (ctrl) {
        if (key != Qt::Key_F || !m_module)
            return false;
        // The host may supply actions of another class than TOrsenActions. Then there is no
        // QAction to trigger, and the module's method is called directly.
        if (auto *actions = dynamic_cast<TOrsenActions *>(&m_module->Actions()))
            actions->Action(TOrsenAction::DBQuery)->trigger();
        else
            m_module->actDBQueryExecute();
        return true;
    }
    switch (key) {
    case Qt::Key_Z:
        actPrevious->trigger();
        return true;
    case Qt::Key_X:
        actPlay->trigger();
        return true;
    case Qt::Key_C:
        actPause->trigger();
        return true;
    case Qt::Key_V:
        actStop->trigger();
        return true;
    case Qt::Key_B:
        actNext->trigger();
        return true;
    case Qt::Key_S:
        // Sends the button's own signal, so the key takes the same path as a click, including the
        // check for settings being applied.
        emit ShuffleDIBButton->clicked();
        return true;
    case Qt::Key_F1:
        showHelp(QStringLiteral("mainform.html"));
        return true;
    default:
        return false;
    }
}

// Rates the playing file as a whole, also while a subtrack is shown; clicks on the stars go to
// HandleRatingClick, which prefers the subtrack. Rating 0 is possible here, whereas the stars
// begin at 1.
void TOrsenMainForm::rateByKey(int rating)
{
    if (!m_module)
        return;
    const QString file = m_module->PlayingFile();
    if (file.isEmpty())
        return;
    // False means that there is no playlist manager or that it did not take the request.
    if (!rateThroughManager(file, rating)) {
        notAvailableYet(QStringLiteral("Rating"));
        return;
    }
    // The stars show what the file holds: a refused write (a WMA file keeps no rating)
    // leaves the old rating on them.
    ShowRating(int(m_module->NowPlaying().Rating));
}

// --- hot keys ------------------------------------------------------------------------

void TOrsenMainForm::HotKeyManagerHotKeyPressed(const QString &hotKeyText)
{
    if (!m_module)
        return;
    // The comparison is made in upper case, so the spelling of the incoming text, such as
    // Alt+Win+Left, does not matter.
    const QString text = hotKeyText.toUpper();
    const auto is = [&text](const char *name) { return text == QLatin1String(name); };
    if (is("ALT+WIN+LEFT")) {
        actSkipBackward->trigger();
    } else if (is("ALT+WIN+RIGHT")) {
        actSkipForward->trigger();
    } else if (is("ALT+WIN+UP") || is("ALT+WIN+DOWN")) {
        // On an inverted bar the volume is 255 minus the slider position, so louder means a lower
        // position. From position 100, volume 155, the Up key steps to 95, which is volume 160.
        int step = is("ALT+WIN+UP") ? 5 : -5;
        if (m_runtimeSkin.InvertVolumeBar())
            step = -step;
        VolDIBSlider->SetPosition(VolDIBSlider->Position() + step);
    } else if (is("ALT+WIN+S")) {
        // Applied for now without being written as the chosen skin; ApplySkin writes a choice just
        // when it has to fall back to the base skin.
        ApplySkin(m_module->Settings().ActiveSkin1);
    } else if (is("ALT+WIN+D")) {
        ApplySkin(m_module->Settings().ActiveSkin2);
    } else if (is("ALT+WIN+Z")) {
        actPrevious->trigger();
    } else if (is("ALT+WIN+X")) {
        actPlay->trigger();
    } else if (is("ALT+WIN+C")) {
        actPause->trigger();
    } else if (is("ALT+WIN+V")) {
        actStop->trigger();
    } else if (is("ALT+WIN+B")) {
        actNext->trigger();
    } else if (is("ALT+WIN+A")) {
        // The same guard as for the button: while ApplySettingsToWindows sets the controls, a
        // toggle would work against the values being applied.
        if (m_applyingSettings)
            return;
        if (auto *actions = dynamic_cast<TOrsenActions *>(&m_module->Actions()))
            actions->Action(TOrsenAction::PlaylistManager)->trigger();
        else
            m_module->actPlaylistManagerExecute();
    }
}

// --- dropped files -------------------------------------------------------------------

void TOrsenMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // An enter event left unaccepted makes Qt send no moves and no drop for this drag.
    if (acceptDrops() && hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TOrsenMainForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrops() && hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

// Repeats the checks because dropping may have been switched off since the drag entered. The drop
// is accepted before the files are added, whatever DropFiles then makes of the names.
void TOrsenMainForm::dropEvent(QDropEvent *event)
{
    if (!acceptDrops() || !hasLocalFiles(event->mimeData()))
        return;
    QStringList names;
    ReadDroppedFileNames(event->mimeData(), names);
    event->acceptProposedAction();
    DropFiles(names);
}

// Appends the dropped files and folders to the active playlist, plays the first entry that was
// added and returns how many there are. It returns 0 when there is no module, no active playlist
// or nothing was added.
int TOrsenMainForm::DropFiles(const QStringList &names)
{
    Log(QStringLiteral("DropStart"), LogLevel::Begin);
    if (!m_module)
        return 0;
    // 2. Only an empty store gets a playlist made for the drop.
    if (!m_module->ActivePlaylist()) {
        if (m_module->PlaylistCount() == 0)
            m_module->SetActivePlaylist(QString(), QString(), false);
        // Reached with playlists in the store but none active: the drop is refused rather than put
        // into a list the user did not choose.
        if (!m_module->ActivePlaylist())
            return 0;
        Log(QStringLiteral("ActivePlaylist=NULL"), LogLevel::Warning);
    }
    TPlaylistItem *active = m_module->ActivePlaylist();
    // New entries go to the end, so the old count is the index of the first new one. With 12
    // entries before and 15 after, 3 were added and entry 12 is played.
    const int first = active->EntryCount();
    IPlaylistManager *manager = FindPlaylistManager();
    if (manager)
        manager->BeginContentsUpdate();
    // Ends the update in its destructor, so each way out of the function, an exception included,
    // closes what BeginContentsUpdate opened. Without a manager it does nothing.
    const struct EndUpdate {
        IPlaylistManager *manager;
        ~EndUpdate()
        {
            if (manager)
                manager->EndContentsUpdate();
        }
    } endUpdate{manager};
    // 5. Whole names: a long path is not cut.
    for (const QString &name : names) {
        if (QFileInfo(name).isDir()) {
            try {
                // A folder that fails is reported, and the loop goes on with the remaining names.
                m_module->AddFolderToActive(name);
            } catch (const std::runtime_error &e) {
                Log(QStringLiteral("Drop: ") + QString::fromUtf8(e.what()), LogLevel::Error);
                MessageService::Show(TMessageKind::Error, QString::fromUtf8(e.what()), TOrsenDataModule::Caption());
            }
        } else if (IsPlayableFileName(name)) {
            m_module->EnqueueFile(name, true);
        }
    }
    // What the playlist holds now counts, not what was asked: an unreadable file
    // adds nothing.
    const int added = m_module->ActivePlaylist() == active ? active->EntryCount() - first : 0;
    if (added > 0) {
        // Plays by index, so it has to follow the check that the active playlist is still the one
        // the index was taken from.
        m_module->PlayEntryAt(first);
        if (manager)
            manager->RefreshSelectedPlaylist();
    }
    return added;
}
