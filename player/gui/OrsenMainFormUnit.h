#pragma once

// The player's main window: a small frameless window painted from the skin, with the
// transport buttons, the position and volume sliders, three text lines for the
// playing track, the time and state texts and the cover. It makes the data module
// (and through it the rest of the running player) and holds no playback logic: every
// command goes to the module, which drives the window back through
// IOrsenMainFormInterface.

#include "player/core/CUEPointsHandler.h"
#include "player/core/OrsenModuleInterfaces.h"
#include "player/core/OrsenSettings.h"
#include "player/core/SkinFormat.h"
#include "player/gui/OrsenSkinControls.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TEllipsLabel;
class TOrsenHotKeys;
class TSxTrayIcon;
class TOrsenDataModule;
class TOrsenMainForm;

// The preferences dialog as the window drives it.
class IOrsenPreferencesDialog {
public:
    virtual ~IOrsenPreferencesDialog() = default;
    // Modal; true when it closed with OK.
    virtual bool Execute() = 0;
    virtual bool SoundSettingsChanged() const = 0;
    virtual void StoreSettings() = 0;
};

// Windows and dialogs of later work, handed in by the program. Each may stay empty;
// its command then says it is not available yet.
struct TOrsenWindowCreators {
    std::function<std::unique_ptr<IOrsenPreferencesDialog>(TOrsenMainForm &owner)> Preferences;
    // The chosen skin file, or empty when the dialog was cancelled.
    std::function<QString(const QString &skinFolder, TOrsenMainForm &owner)> SelectSkin;
    // The playlist manager window, owned by the main window.
    std::function<QWidget *(TOrsenMainForm &owner)> PlaylistManager;
};

// What the window shows of the playing track.
struct TOrsenNowPlaying {
    QString FileName;
    QString Artist;
    QString Title;
    QString Album;
    QString Remix;
    QString Genre;
    QString Year;
    QString Track;
    int Bitrate = 0;
    qint64 Duration = 0; // seconds
    bool Vbr = false;
    int Rating = 0;
    QString PictureFile;
};

class TOrsenMainForm : public QWidget, public IOrsenMainFormInterface {
    Q_OBJECT
public:
    explicit TOrsenMainForm(TOrsenHost host = {}, QWidget *parent = nullptr);
    ~TOrsenMainForm() override;

    static TOrsenWindowCreators &Creators();

    TOrsenDataModule *DataModule() const { return m_module; }
    const TOrsenRuntimeSkin &RuntimeSkin() const { return m_runtimeSkin; }
    TPlayerDisplayMode TimeMode() const { return m_timeMode; }
    void SetTimeMode(TPlayerDisplayMode mode) { m_timeMode = mode; }
    bool ApplyingSettings() const { return m_applyingSettings; }
    bool Skipping() const { return m_skipping; }
    int RatingShown() const { return m_ratingShown; }
    // The skin file the window wears.
    QString SkinFile() const { return m_skinFile; }

    // False when the skin could not be read; the user was told and the window keeps
    // the skin it had.
    bool ApplySkin(const QString &skinFile);
    void ApplySettingsToWindows();
    void UpdateTrayTexts();
    QString FormatNowPlaying() const;
    QString BuildTitleText() const;
    void ShowNoPicture();
    // The ITranslatableForm operation.
    void Translate();
    // Shows the rating (0-5) on the stars.
    void ShowRating(int rating);
    IPlaylistManager *FindPlaylistManager() const;
    // False where the desktop offers no global key grabs (Wayland, offscreen); the
    // preferences say so.
    bool GlobalHotKeysAvailable() const { return m_globalHotKeysAvailable; }

    // --- shell verbs and the command line (OrsenMainFormDde.cpp) -------------------
    // One request's macro lines, from a later start or this start's own command line.
    void OrsenDdeServerExecuteMacro(const QStringList &lines);
    void DDETimerTimer();
    // The program's arguments after its name; relative names are taken against folder.
    void HandleCommandLine(const QStringList &arguments, const QString &folder);
    // The request timer; null until the first open or play line.
    QTimer *DDETimer() const { return m_ddeTimer; }

    // --- IOrsenMainFormInterface ------------------------------------------------
    void SetPlaylistManagerButtonDown(bool down) override;
    void SetShuffleButtonDown(bool down) override;
    void SetContinuousButtonDown(bool down) override;
    bool ContinuousButtonDown() const override;
    int Top() const override { return y(); }
    int Left() const override { return x(); }
    void UpdateTimeDisplay(const QString &elapsed, const QString &total, const QString &remaining) override;
    void UpdatePositionSlider() override;
    void ShowTrackInfo() override;
    void SetupSubtracks() override;
    void UpdateVolumeSlider() override;
    void EnableSkipShortcuts(bool enable) override;
    void StopAndReset() override;
    void RestoreIfMinimized() override;
    void SetPosition(qint64 position) override;
    void ShowSettings() override;
    void ResetPosition() override;
    void GotoSubtrack(int index) override;
    void RefreshSubtracks() override;
    void SkipForwards() override;
    void SkipBackwards() override;

    // --- components (objectNames as the language file names them) ----------------
    TOrsenImageList OrsenDIBImageList;
    TOrsenDIBImageContainer *DIBImageContainer1 = nullptr;
    TOrsenDIBButton *PrevDIBButton = nullptr;
    TOrsenDIBButton *PlayDIBButton = nullptr;
    TOrsenDIBButton *PauseDIBButton = nullptr;
    TOrsenDIBButton *StopDIBButton = nullptr;
    TOrsenDIBButton *NextDIBButton = nullptr;
    TOrsenDIBSlider *PositionDIBSlider = nullptr;
    TOrsenDIBSlider *VolDIBSlider = nullptr;
    TOrsenDIBButton *ShuffleDIBButton = nullptr;
    TOrsenDIBButton *ContiniousDIBButton = nullptr;
    TOrsenDIBButton *PLMDIBButton = nullptr;
    TOrsenDIBButton *SpeakerDIBButton = nullptr;
    TOrsenDIBButton *MuteDIBButton = nullptr;
    TOrsenDIBButton *WindowModeDIBButton = nullptr;
    TOrsenDIBButton *MinimizeDIBButton = nullptr;
    TOrsenDIBButton *CloseDIBButton = nullptr;
    TOrsenDIBImage *SubtracksIconDIBImage = nullptr;
    TOrsenDIBButton *PSTDIBButton = nullptr;
    TOrsenDIBButton *NSTDIBButton = nullptr;
    TOrsenDIBImage *RatingDIBImages[kSkinRatingCount] = {};
    TEllipsLabel *ArtistLabel = nullptr;
    TEllipsLabel *TitleLabel = nullptr;
    TEllipsLabel *RemixLabel = nullptr;
    QLabel *CommandLabel = nullptr;
    QLabel *PlayerTimeLabel = nullptr;
    QLabel *TotalTimeLabel = nullptr;
    QLabel *BitrateLabel = nullptr;
    QLabel *APICImage = nullptr;
    QImage NoPictureImage;
    QLabel *VolHintPanel = nullptr;
    QLabel *PosHintPanel = nullptr;
    QMenu *OrsenPopupMenu = nullptr;
    QMenu *OrsenTrayPopupMenu = nullptr;
    QMenu *SystemPopupMenu = nullptr;
    QMenu *CUEPointsPopupMenu = nullptr;
    QTimer *NowPlayingTimer = nullptr;
    // OrsenMainActionList
    QObject *OrsenMainActionList = nullptr;
    QAction *actRestore = nullptr;
    QAction *actMinimize = nullptr;
    QAction *actPrevious = nullptr;
    QAction *actPlay = nullptr;
    QAction *actPause = nullptr;
    QAction *actStop = nullptr;
    QAction *actNext = nullptr;
    QAction *actStayOnTop = nullptr;
    QAction *actVolCtrl = nullptr;
    QAction *actPLMWrapper = nullptr;
    QAction *actPreferences = nullptr;
    QAction *actSkipForward = nullptr;
    QAction *actSkipBackward = nullptr;
    QAction *actNextSubTrack = nullptr;
    QAction *actPrevSubTrack = nullptr;
    QAction *actNowPlaying = nullptr;
    QAction *actSelectSkin = nullptr;
    QAction *actMute = nullptr;
    QAction *actGlueMainForm = nullptr;
    QAction *Exit1 = nullptr;

    // --- handlers -----------------------------------------------------------------
    void PlayerTimeLabelClick();
    void PositionDIBSliderChange();
    void PositionDIBSliderHintChange();
    void VolDIBSliderChange();
    void VolDIBSliderHintChange();
    void actSkipForwardExecute() { skip(+1); }
    void actSkipBackwardExecute() { skip(-1); }
    void actMuteExecute();
    void actPreferencesExecute();
    void actSelectSkinExecute();
    void actVolCtrlExecute();
    void actStayOnTopExecute();
    void actRestoreExecute();

    // --- subtracks and rating stars (OrsenMainFormSubtracks.cpp) ----------------------
    // The subtrack that holds the position (a position on a boundary belongs to the
    // earlier one), or -1: no mix tag, or past the last subtrack.
    int CurrentSubtrackIndex() const;
    // Lines, stars and the menu's bold item follow the subtrack that plays; where
    // none does, they show the file's own values.
    void FollowSubtrack();
    int LastSubtrackShown() const { return m_lastSubtrackShown; }
    const TCUEPointsHandler &CUEPoints() const { return m_cuePoints; }
    // A subtrack item of CUEPointsPopupMenu: jumps to the start second in its data.
    void SubtrackMenuClick(QAction *item);
    void actNextSubTrackExecute();
    void actPrevSubTrackExecute();
    void PSTDIBButtonClick() { actPrevSubTrack->trigger(); }
    void NSTDIBButtonClick() { actNextSubTrack->trigger(); }
    void SubtracksIconDIBImageClick();
    // The mouse over the star with that Tag (1-5).
    void ShowRatingHover(int tag);
    void PlaceRatingImages(bool subtracksPresent);
    // The star with that Tag (1-5) clicked: the playing subtrack or file is rated.
    void HandleRatingClick(int tag);
    void RatingImageMouseEnter(int tag) { ShowRatingHover(tag); }
    void RatingImageMouseLeave() { ShowRating(m_ratingShown); }
    // The window magnet's rule: where a window moved to top-left lands, snapping to
    // the work area's edges within screenPower pixels and to the other windows'
    // edges within windowPower pixels.
    static QPoint SnapPosition(const QRect &window, const QRect &workArea, const QList<QRect> &others,
                               int screenPower = 15, int windowPower = 20);

    // --- the desktop: tray, balloon, keys, hot keys, drops (OrsenMainFormDesktop.cpp) --
    TSxTrayIcon *TrayIcon = nullptr;
    TOrsenHotKeys *HotKeyManager = nullptr;
    void rmApplicationEventsMinimize();
    void rmApplicationEventsRestore();
    void actNowPlayingExecute();
    void NowPlayingTimerTimer();
    void FormActivate();
    // True when the key is one of the window's own.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The hot key's text as the hot keys give it ("Alt+Win+X"), in any case.
    void HotKeyManagerHotKeyPressed(const QString &hotKeyText);
    // Dropped names in drop order; the number of files added.
    int DropFiles(const QStringList &names);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The desktop as the window meets it (tests stand in for the tray, the window
    // manager's move and the help viewer here).
    virtual bool systemTrayAvailable() const;
    virtual bool startWindowMove();
    virtual void showHelp(const QString &topic);

private:
    void installDesktop();
    bool desktopEventFilter(QObject *watched, QEvent *event);
    void registerHotKeys();
    void rateByKey(int rating);
    // "Orsen" 3 while the window stays on top, "Orsen" 2 otherwise.
    void showWindowModeHint();

    void buildComponents();
    void buildActions();
    void buildMenus();
    QAction *makeAction(const char *name, const char *caption, const QKeySequence &shortcut = {});
    void applySliderLooks(const TOrsenSkinProperties &properties);
    void placeHint(QLabel *panel, TOrsenDIBSlider *slider, bool vertical);
    void skip(int direction);
    // False when the file holds no picture; the cover is left as it was.
    bool showPicture(const QString &file);
    void showCoverImage(const QImage &picture);
    // Sets the picture-shown flag when a track's or the playlist's picture shows.
    void showCover(const QString &trackPicture, bool withPlaylistPicture);
    void placeRatingStars();
    void formShow();
    void connectSubtrackControls();
    qint64 subtrackStartSecond(int index) const;
    int shownSubtrackIndex() const;
    void jumpToSubtrack(int target);
    void jumpToSecond(qint64 second);
    void showFileLines();
    // The playing file rated through the playlist manager's interface; false when no
    // manager can rate.
    bool rateThroughManager(const QString &file, int rating);
    // A command whose window does not exist: says so, journaled and shown.
    static void notAvailableYet(const QString &what);

protected:
    // What the window reads of the engine and asks of the data module's track
    // control, in one place (tests stand in for the engine here).
    virtual TOrsenNowPlaying nowPlaying() const;
    virtual qint64 streamLength() const;
    virtual qint64 streamPosition() const;
    virtual quint8 playerState() const;
    virtual qint64 trackBytesPerSecond(bool scaled) const;
    virtual void trackSeek(qint64 position);
    // The playing file's mix text, the track's length and the position in seconds.
    virtual QString mixText() const;
    virtual qint64 totalSeconds() const;
    virtual qint64 positionSeconds() const;
    // The track's length that positions in milliseconds convert on.
    virtual qint64 trackMilliseconds() const;
    void trackPlay();
    void trackPauseResume();
    void trackStop();
    void trackResetPosition();
    void trackPrevious();
    void trackNext();
    QString trackTimeTextForPosition(int sliderPosition) const;
    void trackSetVolume(int sliderPosition);
    void trackSetVolumeInverted(bool inverted);
    void trackToggleMute();
    void trackReinitSound();
    void notifyClientsPosition(int position, int maximum);
    void notifyClientsStop();
    void notifyClientsBeginClose();

private:
    TOrsenDataModule *m_module = nullptr;
    TOrsenRuntimeSkin m_runtimeSkin;
    QString m_skinFile;
    bool m_firstShow = true;
    QTimer *m_ddeTimer = nullptr;
    bool m_shownOnce = false;
    // The close has run: its steps are done once, however many closes come.
    bool m_closed = false;
    bool m_pictureShown = false;
    int m_lastSubtrackShown = -1;
    bool m_applyingSettings = false;
    bool m_skipping = false;
    bool m_magnetActive = false;
    bool m_snapping = false;
    bool m_trackShown = false;
    TPlayerDisplayMode m_timeMode = TPlayerDisplayMode(0);
    // The time label's font as the skin gives it; a longer time is shown in a smaller size of it.
    QFont m_timeFont;
    static constexpr int kSmallestTimeFont = 5;
    void fitTimeLabel();
    int m_ratingShown = 0;
    QPointer<QWidget> m_playlistManager;
    bool m_globalHotKeysAvailable = false;
    TCUEPointsHandler m_cuePoints;
    // The playing file's mix text was read into m_cuePoints.
    bool m_subtracksPresent = false;
    // The subtrack last jumped to, while the position still stands at its start
    // second (which the boundary rule gives to the subtrack before it).
    int m_jumpedSubtrack = -1;
    // A left press on the face, not yet a drag.
    bool m_faceDragArmed = false;
};
