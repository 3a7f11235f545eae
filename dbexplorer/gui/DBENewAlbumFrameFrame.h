#pragma once

#include "AlbumListModel.h"

#include "dbexplorer/core/AlbumList.h"

#include "database/core/SqlCondition.h"
#include "mainwindow/gui/SubViewFrame.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IDatabaseExplorer;
class IJobProgress;
class IMainForm;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TAlbumFilterFrame;
class TAlbumRowDelegate;
class TAlbumViewDataModule;
class TDBAlbumItem;

// The sub-view "DBE Album View" of the database view: the library's albums, one
// 70-pixel row each (thumbnail, title, artist, files, size, length, release type,
// CDs, rating), under the album filter and the album summary. Focusing an album
// broadcasts event 1 with it, on which the database view lists its files; the
// album's menu offers the picture, report, rename, root-folder, playlist and
// delete commands. The albums come from the album data module of the program
// (DatabaseGuiContext); without one the list stays empty.
class TDBENewAlbumFrameFrame : public TSubViewFrame {
    Q_OBJECT
public:

    explicit TDBENewAlbumFrameFrame(QWidget *owner);

    // The album rows the list keeps room for when the side bar is low: the filter
    // and the summary scroll above it first.
    static constexpr int ShownRows = 4;
    ~TDBENewAlbumFrameFrame() override;

    void GetStatusText(int itemCount, QString &text) override;
    void HandleEvent(quint8 event, QObject *sender) override;

    // Rebuilds the album list from the library (a hidden frame when it is next shown).
    void ReloadAlbums();
    // Shown: empties the database list, then rebuilds the album list (which lists the
    // focused album's files again). Hidden: only the rebuild, when it is shown.
    void ClearListAndReload();
    // The album filter's condition for file lists; empty when it restricts nothing.
    TSqlCondition GetFileListWhere() const;
    // The album filter's condition the album list was read with last.
    const TSqlCondition &AlbumListWhere() const { return m_albumListWhere; }
    void FillFilterLibraries();
    void RepaintFilter();
    // Every album's thumbnail, under the progress window.
    void LoadAllThumbnails();
    // The album summary panel above the list.
    void SetAlbumSummaryVisible(bool visible);
    bool IsAlbumSummaryVisible() const { return m_albumSummaryVisible; }

    // ---- state
    const TDBAlbumItem *FocusedAlbum() const;
    int FocusedAlbumId() const { return m_focusedAlbumId; }
    bool IsArtistMode() const { return m_artistMode; }
    bool IsSortDescending() const { return m_sortDescending; }
    // The name of the last player playlist built for an album.
    QString PlaylistName() const { return m_playlistName; }
    TAlbumListModel *Model() const { return m_model; }
    TAlbumThumbnails &Thumbnails() { return m_thumbnails; }
    // The progress window of the thumbnails; the program's when none is set.
    void SetProgress(IJobProgress *progress) { m_progress = progress; }
    // Selects and focuses the album's row (as a click does).
    void FocusAlbum(int pictureId);

    // How the commands ask the user; tests put their answers here.
    struct TDialogs {
        // A picture file, "" for Cancel.
        std::function<QString(QWidget *owner, const QString &folder)> OpenPicture;
        // A folder, "" for Cancel.
        std::function<QString(QWidget *owner, const QString &start)> ChooseFolder;
        // The text typed, or no value after Cancel.
        std::function<std::optional<QString>(QWidget *owner, const QString &caption, const QString &prompt,
                                             const QString &value)>
            AskText;
    };
    TDialogs Dialogs;

    // ---- components
    TAlbumFilterFrame *AlbumFilterFrame = nullptr;
    QTreeView *VDT = nullptr;
    TAlbumRowDelegate *Delegate = nullptr;
    QToolBar *ToolBar = nullptr;
    QMenu *AlbumPopupMenu = nullptr;
    QMenu *PicturesMenu = nullptr;
    QMenu *GetFromInternetMenu = nullptr;
    // The filter and the summary, scrolling when the side bar is low.
    QWidget *TopScrollBox = nullptr;
    // The album summary.
    QWidget *AlbumSummaryPanel = nullptr;
    QToolButton *SummaryCaptionButton = nullptr;
    QLabel *SummaryImage = nullptr;
    QLabel *ArtistLabel = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *LibrariesLabel = nullptr;
    QLabel *VolumesLabel = nullptr;
    QLabel *FilesLabel = nullptr;
    QLabel *LengthLabel = nullptr;
    QLabel *SizeLabel = nullptr;

    // ---- ActionList1
    QAction *actAddPicture = nullptr;
    QAction *actRemovePicture = nullptr;
    QAction *actViewOriginal = nullptr;
    QAction *actSetPic = nullptr;
    QAction *actReport = nullptr;
    QAction *actChangeAlbumName = nullptr;
    QAction *actChangeDrive = nullptr;
    QAction *actArtistMode = nullptr;
    QAction *actAscendingSort = nullptr;
    QAction *actPlay = nullptr;
    QAction *actNewPlaylist = nullptr;
    QAction *actDeleteAlbum = nullptr;
    QAction *actFilter = nullptr;
    QAction *actReset = nullptr;
    QAction *GetPluginsAction = nullptr;

    // The file "Apply picture to tags" hands to the front-cover command: a new
    // "~*.jpg" in the temporary folder holding the album's thumbnail; "" when it
    // could not be written.
    QString WriteThumbnailFile(int pictureId);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createSummaryPanel();
    void buildGetFromInternetMenu();
    // listedFile: the library id of a file the list showed (-1 for none), whose
    // album is focused when the focused one went.
    void loadAlbums(qint32 listedFile);
    // The first selected row's library id, else the first row's; -1 for an empty list.
    qint32 listedFileId() const;
    // The database list is this view's (the album view is the database view's sub-view).
    bool listsThisView() const;
    void sortAlbums();
    void currentChanged();
    void reportFocus();
    // The summary panel and the album commands' states for the album (or none).
    void showSummary(const TDBAlbumItem *album);
    void repaintAlbum(int pictureId);
    QString text(int id, const char *fallback) const;
    TAlbumViewDataModule *albums() const;
    IDatabaseExplorer *explorer() const;
    IMainForm *mainForm() const;
    // Runs a command; failures are shown, never thrown into Qt.
    void guarded(const std::function<void()> &command);

    void addPicture();
    void storePicture(const TDBAlbumItem &album, const QString &file);
    void removePicture();
    void viewOriginal();
    void setPicture();
    void report();
    void changeAlbumName();
    void changeDrive();
    void toggleArtistMode();
    void toggleAscendingSort();
    void play();
    bool newPlaylist();
    void deleteAlbum();
    void resetFilter();
    void getPlugins();
    void pluginPicture(int pluginIndex);
    void artistLabelClicked();
    void dropRows(int row);

    QPointer<QWidget> m_owner;
    TAlbumListModel *m_model = nullptr;
    // The albums the list shows (it keeps pointers to them).
    std::vector<std::unique_ptr<TAlbumViewItem>> m_albums;
    TSqlCondition m_albumListWhere;
    TAlbumThumbnails m_thumbnails;
    QColor m_shadedColour;
    bool m_albumSummaryVisible = true;
    bool m_reloadPending = false;
    // A file the database list showed of the focused album while this view was hidden: the
    // list may lose it before the view is shown again (it follows changed files with the
    // album's query), and the album that holds it then is focused.
    qint32 m_hiddenListedFile = -1;
    bool m_artistMode = false;
    bool m_sortDescending = false;
    bool m_arrowKeyDown = false;
    bool m_quietFocus = false;
    int m_focusedAlbumId = -1;
    QString m_playlistName;
    IJobProgress *m_progress = nullptr;
};
