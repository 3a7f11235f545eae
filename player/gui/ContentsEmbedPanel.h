#pragma once

// The right-hand side of the playlist manager: the quick filter, the entry list of
// the selected playlist with its menus and commands, and the status bar with the
// progress of long jobs. The playlist manager window hosts it and hands it the
// calls of IPlaylistManager that concern the entries.

#include "DropListenerInterfaceUnit.h"

#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class IPlaylistExportDialog;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class TCLVDragVirtualStringTree;
class TFECaptionPanel;
class TOrsenDataModule;
class TPlaylistContentsModel;
class TPlaylistEntryItem;
class TPlaylistIOClass;
class TPlaylistItem;
struct TContentsRow;

class TContentsEmbedPanel : public QWidget, public IDropListener {
    Q_OBJECT
public:
    explicit TContentsEmbedPanel(TOrsenDataModule &module, QWidget *parent = nullptr);
    ~TContentsEmbedPanel() override;

    // --- the hosts' choices (file dialogs by default) -----------------------------
    using TFolderChooser = std::function<QString(const QString &startFolder)>;
    using TFilesChooser = std::function<QStringList(const QString &startFolder)>;
    void SetFolderChooser(TFolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void SetFilesChooser(TFilesChooser chooser) { m_chooseFiles = std::move(chooser); }
    // The export dialog of the tools; until one is set "Export to playlist..." says it
    // is not available yet.
    using TExportDialogCreator = std::function<std::unique_ptr<IPlaylistExportDialog>(QWidget *owner)>;
    static void SetPlaylistExportCreator(TExportDialogCreator creator);
    static bool HasPlaylistExportCreator();
    // Opens the entry's folder in the file manager; by default the desktop's handler.
    using TFolderOpener = std::function<bool(const QString &folder)>;
    void SetFolderOpener(TFolderOpener opener) { m_openFolder = std::move(opener); }

    // --- the column file -----------------------------------------------------------
    // "columns.xml" in the player's data folder.
    static QString ColumnFileName();
    // Copies the shipped default when the file is missing, then loads it; a file that
    // cannot be read is said and the default is loaded instead.
    void LoadColumnFile();

    // --- what IPlaylistManager asks of the entries ---------------------------------
    void AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists, bool hasChildren);
    void ClearContents();
    void RepaintContents();
    void BeginContentsUpdate();
    void EndContentsUpdate();
    void SetStatusText(const QString &text);
    void StartProgress(int maximum);
    void ShowProgress(int index, int total, const QString &fileName);
    void EndProgress();
    void ScrollToCurrentEntry();
    // The selected playlist's entries anew, each tested once for its file; then the
    // current entry scrolled into view and the quick filter applied.
    void LoadSelectedPlaylist();
    // Editable, and the entry commands' states, by the selected playlist's lock.
    void UpdateLockActions();
    bool SelectAndPreload();
    // fileNames: one per line.
    void RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry);
    void Translate();

    // --- commands --------------------------------------------------------------------
    void PlaySelected();
    void RemoveSelectedEntries();
    void ApplyQuickFilter(const QString &field, const QString &expression);
    void ApplyContentsOrder();
    // A click on the header of that (logical) column.
    void SortByColumn(int column);
    void RateSelected(int rating);
    void RefreshTags();
    void CopyFiles();
    void MoveFiles();
    void DeleteFiles();
    void ExportPlaylist();
    void ConfigureColumns();
    void AddFiles();
    void AddDirectories();
    void BrowseSourceFolder();
    // Fills the writer from the selected rows (every row when none is selected).
    void FillPlaylistWriter(TPlaylistIOClass &writer, const QString &format);

    // --- IDropListener ------------------------------------------------------------
    void DragOverAt(int rowIndex) override;
    void DropFile(const QString &name) override;
    void DropFileAt(const QString &name, int index) override;

    // --- parts ----------------------------------------------------------------------
    TCLVDragVirtualStringTree *ContentsTree = nullptr;
    TPlaylistContentsModel *Model = nullptr;
    TFECaptionPanel *QuickSearchFECaptionPanel = nullptr;
    QComboBox *FieldComboBox = nullptr;
    QLineEdit *FieldFilterEdit = nullptr;
    QCheckBox *ExactWithCLVFlatCheckBox = nullptr;
    QStatusBar *PlaylistManagerStatusBar = nullptr;
    QLabel *StatusPanels[3] = {nullptr, nullptr, nullptr};
    QProgressBar *ProgressBar = nullptr;
    QMenu *GridPopupMenu = nullptr;
    QMenu *HeaderPopupMenu = nullptr;
    QMenu *RatePopupMenu = nullptr;
    QMenu *RefreshPopupMenu = nullptr;

    QAction *actPlay = nullptr;
    QAction *actAddFiles = nullptr;
    QAction *actAddDirectories = nullptr;
    QAction *actDelete = nullptr;
    QAction *actDoFilter = nullptr;
    QAction *actExportPlaylist = nullptr;
    QAction *actConfigureColumns = nullptr;
    QAction *actBrowseSourceFolder = nullptr;
    QAction *actAutoFit = nullptr;
    QAction *actCopy = nullptr;
    QAction *actMove = nullptr;
    QAction *actRemoveFile = nullptr;
    QAction *actRefreshTags = nullptr;

    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void buildMenus();
    QList<QIcon> ratingImages() const;
    TPlaylistItem *selected() const;
    bool selectedLocked() const;
    void selectionChanged();
    void gridMenuAboutToShow();
    void fieldChanged();
    void applyFilterFromControls();
    void doubleClicked(const QModelIndex &index);
    void removeRows(const QList<int> &positions);
    // The selected rows' entries, once each, in list order.
    QList<TPlaylistEntryItem *> selectedEntries() const;
    // The row's entry, looked up by GUID in the active playlist.
    TPlaylistEntryItem *activeEntry(const TContentsRow &row) const;
    QString chooseFolder(const QString &start);
    void suspendEditKeys(bool suspend);
    // Makes the entry current and plays it (a subtrack row: at its subtrack).
    bool playEntry(TPlaylistEntryItem &entry, const TContentsRow &row);
    // The rating into the file's tags; false with the reason when it was not written.
    bool writeRating(const QString &fileName, int rating, QString &error);
    // The files whose tags refused the rating.
    QStringList rateFiles(const QStringList &fileNames, int rating);

    TOrsenDataModule &m_module;
    TFolderChooser m_chooseFolder;
    TFilesChooser m_chooseFiles;
    TFolderOpener m_openFolder;
    QList<QAction *> m_ratingActions;
    QStringList m_ratingNames;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_shiftWasLast = false;
    int m_updateDepth = 0;
};
