#pragma once

// The player's second window: the playlists of the store as cards on the left, the
// selected playlist's entries (TContentsEmbedPanel) on the right, tool bars above,
// a small transport bar and the status bar below. The data module drives it
// through IPlaylistManager; its commands on playlists (new, edit, delete, activate,
// pictures, locks, import, export) go back to the module. Closing or minimising it
// only hides it.
//
// The window's code is split by subject: the cards' model, drawing and the entries
// dragged onto them (PlaylistManagerCards.cpp), pictures and thumbnails
// (PlaylistManagerPictures.cpp), locks (PlaylistManagerLocks.cpp), import and export
// (PlaylistManagerImportExport.cpp), the glyphs (PlaylistManagerGlyphs.h).

#include "PlaylistManagerGlyphs.h"

#include "player/core/OrsenModuleInterfaces.h"

#include "controls/ImageList.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class TContentsEmbedPanel;
class TOrsenDataModule;
class TPlaylistItem;
class TPlaylistTreeModel;

// One card of the playlist list.
struct TPlaylistNode {
    QUuid ID;
    QString PictureFilename;
    QImage Thumbnail; // 64 x 64, or null
};

class TPlaylistManagerForm : public QWidget, public IPlaylistManager {
    Q_OBJECT
public:
    static constexpr int kThumbnailSide = 64;
    static constexpr int kNodeHeight = 70;

    // owner: the main window (may be null); the window registers with the module
    // while it exists.
    explicit TPlaylistManagerForm(TOrsenDataModule &module, QWidget *owner = nullptr);
    ~TPlaylistManagerForm() override;

    // The picture file fitted into 64 x 64, centred on the fill colour; null for a
    // file that cannot be loaded or is larger than kMaxDecodedPicturePixels (GuiHelpers.h).
    static QImage MakeThumbnail(const QString &fileName, const QColor &fill);

    // --- the hosts' choices (file dialogs by default) ------------------------------
    // Each gives the chosen file, or empty when cancelled.
    using TFileChooser = std::function<QString(const QString &startFolder)>;
    void SetImportChooser(TFileChooser chooser) { m_chooseImport = std::move(chooser); }
    void SetPictureChooser(TFileChooser chooser) { m_choosePicture = std::move(chooser); }

    // --- called by the main window -------------------------------------------------
    // Empties the card list and adds one card per playlist of the store, in store order.
    void BuildPlaylistTree();
    void HidePluginsButton();
    // The active playlist's thumbnail into target; false when it has none.
    bool DrawActivePlaylistPicture(QImage &target) const override;
    void Translate();

    // --- cards ---------------------------------------------------------------------
    int NodeCount() const;
    const TPlaylistNode &Node(int row) const;
    // -1 when no card shows that playlist.
    int RowOf(const QUuid &id) const;
    // -1 when none.
    int SelectedRow() const;
    // Selects and focuses the card, then runs the selection step (-1: none).
    void SelectRow(int row);
    // The card of the store's playlist at that index, its picture reloaded, selected.
    void SelectPlaylistByIndex(int index);
    // The selection step again for the focused card.
    void ReselectPlaylist();
    // A header click on the description: sorts by name, the other way each time.
    void SortByName();

    // --- commands on playlists -------------------------------------------------------
    void NewPlaylist();
    void EditPlaylistDetails();
    // Asks first; the entries of the selection go when the entry list has the focus.
    void Delete();
    void DeleteSelectedPlaylist();
    void ImportPlaylist();
    void ExportEntirePlaylist();
    void ExportDelegator();
    void LockPlaylist();
    void PasswordLockPlaylist();
    void UnlockPlaylist();
    void AddReplacePicture();
    void RemovePicture();
    void ReloadSelectedPicture();
    void TogglePictures();
    void ToggleRepeatPlaylist();
    void ToggleQuickFilter();
    void SetDefault();
    void PlaylistsPlay();
    void Refresh();
    void UpdatePlaylistActions();
    void UpdateLockActions();
    // Entries dragged from the entry list onto a card.
    bool CanDropEntriesOn(int row) const;
    // Appends the selected entries to the card's playlist (play counter 0, no
    // subtracks); move removes them from the selected playlist afterwards.
    void DropEntriesOn(int row, bool move);

    // --- IPlaylistManager ----------------------------------------------------------
    void AddPlaylistByID(const QUuid &id) override;
    int WindowState() const override;
    void ShowWithState(int windowState) override;
    void SetManagerVisible(bool visible) override;
    int Top() const override { return y(); }
    int Left() const override { return x(); }
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void AddPlaylistNode(const QUuid &id, int index) override;
    void AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists, bool hasChildren) override;
    void ClearContents() override;
    void RepaintContents() override;
    void RepaintPlaylists() override;
    void UpdateActivePlaylistLabel() override;
    void FocusPlaylist(const QUuid &id) override;
    void RefreshSelectedPlaylist() override;
    void SetStatusText(const QString &text) override;
    void SetPlayerStateText(const QString &text) override;
    void StartProgress(int maximum) override;
    void ShowProgress(int index, int total, const QString &fileName) override;
    void EndProgress() override;
    void BeginContentsUpdate() override;
    void EndContentsUpdate() override;
    bool GetRepeatPlaylist() const override;
    void ScrollToCurrentEntry() override;
    bool SelectAndPreload() override;
    bool RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry) override;

    // --- components (objectNames as the language file names them) ----------------
    QToolBar *ToolBar1 = nullptr;
    QWidget *PlaylistsPanel = nullptr;
    QLabel *SelectedPlaylistLabel = nullptr;
    QLabel *ActivePlaylistLabel = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *PlaylistsrmPanel = nullptr;
    QTreeView *PlaylistTree = nullptr;
    QToolBar *PLMToolBar = nullptr;
    TContentsEmbedPanel *ContentsEmbedPanel = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QMenu *LeftPopupMenu = nullptr;
    QToolButton *RateButton = nullptr;
    QToolButton *PluginsButton = nullptr;
    QAction *PluginsSeparator = nullptr;
    QToolButton *DBQueryButton = nullptr;
    TImageList HotImageList{24, 24};
    TImageList NormalImageList{24, 24};
    TImageList DisabledImageList{24, 24};
    TImageList PlaylistImageList{16, 16};

    QAction *actNewPlaylist = nullptr;
    QAction *actProperties = nullptr;
    QAction *actSetDefault = nullptr;
    QAction *actPlaylistsPlay = nullptr;
    QAction *actQuickFilter = nullptr;
    QAction *actHide = nullptr;
    QAction *actImportPlaylist = nullptr;
    QAction *actExportEntirePlaylist = nullptr;
    QAction *actExportDelegator = nullptr;
    QAction *actRepeatPlaylist = nullptr;
    QAction *actPictures = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actShowPlayer = nullptr;
    QAction *actPreferencesDelegator = nullptr;
    QAction *actAddReplacePicture = nullptr;
    QAction *actRemovePicture = nullptr;
    QAction *actLock = nullptr;
    QAction *actPasswordLock = nullptr;
    QAction *actUnlock = nullptr;
    QAction *actDelete = nullptr;
    QAction *actDoPrevious = nullptr;
    QAction *actDoPlay = nullptr;
    QAction *actDoPause = nullptr;
    QAction *actDoStop = nullptr;
    QAction *actDoNext = nullptr;
    QAction *actEditMode = nullptr;

    // --- colours, computed once ------------------------------------------------------
    QColor StripeColor;
    QColor BoxBorderColor;
    QColor SortColumnColor;
    QColor CurrentEntryColor;
    QString EntryCountFormat() const { return m_entryCountFormat; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A text of the language's "Orsen" section.
    static QString Text(int id, const char *fallback);
    void buildComponents();
    void buildActions();
    void buildToolBars();
    void buildMenus();
    // The switches of the settings: pictures, repeat.
    void applySettings();
    QAction *makeAction(const char *name, const QString &caption, const QString &hint, TManagerGlyph image,
                        const QKeySequence &shortcut = {});
    QIcon glyph(TManagerGlyph image) const;
    void focusChanged(int row);
    TPlaylistItem *playlistOf(int row) const;
    TPlaylistItem *selectedPlaylist() const;
    void hideWindow();
    void afterLockChange();
    QString chooseFile(const TFileChooser &chooser, const QString &start, const QString &title,
                       const QString &filter);
    void entryDragMove(const QPoint &globalPos);
    bool entryDragRelease(const QPoint &globalPos, Qt::KeyboardModifiers modifiers);
    int cardAtGlobal(const QPoint &globalPos) const;

    TOrsenDataModule &m_module;
    QPointer<TOrsenDataModule> m_moduleAlive;
    // How the window takes its place at its first show.
    enum class TFirstPlace { BesideOwner, ApartFromOwner, Done };
    TFirstPlace m_firstPlace = TFirstPlace::ApartFromOwner;
    TPlaylistTreeModel *m_model = nullptr;
    QAction *m_pluginsButtonAction = nullptr;
    QAction *m_dbQueryButtonAction = nullptr;
    bool m_pluginsButtonHidden = false;
    TFileChooser m_chooseImport;
    TFileChooser m_choosePicture;
    QString m_entryCountFormat = QStringLiteral("%d entries");
    bool m_hiding = false;
    // ShowWithState minimises the window (the user's minimise hides it instead).
    bool m_showingMinimized = false;
    bool m_snapping = false;
    bool m_selecting = false;
    bool m_entryDragOver = false;
    // The first header click sorts ascending.
    bool m_sortAscending = false;
};
