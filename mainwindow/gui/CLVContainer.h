#pragma once

#include "ListItemModel.h"

#include "controls/ImageList.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/gui/ColumnTemplateHeader.h"
#include "mainwindow/core/ListOperations.h"
#include "mainwindow/core/ListRowColours.h"
#include "mainwindow/core/ViewFields.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMouseEvent;
class TIntegerList;
class TListItemDelegate;
class TPlaylistIOClass;
class TToolFileList;

// The content of one list of audio items shown in a tree view: the rows (one per
// file, subtracks as children), the header columns built from a column template,
// and the list's answers to the user: cell texts, sorting by header clicks, row
// colours and fonts, the drawn rating, release-type and picture cells, Alt+clicks
// on the rating cell and moving rows by dragging them. It never reads the tags of
// a file or the database; subclasses fill the rows. The tree stays the caller's;
// the container is its model's owner.
//
// The operations that views, commands and tools call on a list address rows as
// nodes: indexes of column 0, invalid for none. Selected rows are visited top to
// bottom, a file's subtracks after it; "top-level rows" are the files.
class TCLVContainer : public QObject {
    Q_OBJECT
public:
    // Builds the list on the tree: settings of the tree, columns from the file (once
    // more from the built-in template of the list's kind when that fails; a second
    // failure is thrown), the value names. option1 and option2 have no effect;
    // italicizeMissing draws the rows of missing files in italics.
    TCLVContainer(QWidget *ownerView, QTreeView *tree, const QString &columnsFile, bool option1,
                  bool italicizeMissing, bool option2);
    ~TCLVContainer() override;

    // --- the list's own steps, which subclasses extend
    // Runs after every sort of a header click.
    virtual void AfterSort() {}
    // Writes the tree's columns as a template; an empty file means the columns file,
    // an empty description the template's own.
    virtual void SaveColumnSettings(const QString &file = QString(), const QString &description = QString());
    virtual void AddFile(const QString &fileName) = 0;
    // Reads the row colours, then builds the header from the file (the columns file
    // when empty). Throws EColumnTemplateError or EETE.
    virtual void CreateColumnsFromFile(const QString &file, QMenu *columnMenu = nullptr,
                                       const TColumnMenuClick &onClick = {});
    virtual void RemoveMissingFiles() {}

    void SetDisplayOptions(bool option1, bool italicizeMissing, bool option2);

    // --- the tree's events
    // Sorts by the column: ascending when it is a new sort column, else the other
    // way, unless the direction is being kept. -1 does nothing.
    void HeaderClick(int column);

    struct TCellLook {
        QColor Background; // invalid: the view paints it (selected rows)
        QColor Text;       // invalid: the tree's own
        bool Italic = false;
    };
    TCellLook CellLook(const QModelIndex &index, bool selected) const;

    // --- state
    QTreeView *GetTree() const { return m_tree; }
    TListItemModel *Model() const { return m_model; }
    QWidget *OwnerView() const { return m_ownerView; }
    // The data of the row of any cell; null for none.
    TListItemData *ItemData(const QModelIndex &index) const { return m_model->ItemData(index); }
    QString ColumnsFile() const { return m_columnsFile; }
    QString TemplateDescription() const { return m_templateDescription; }
    bool LayoutChanged() const { return m_layoutChanged; }
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortOrder; }
    int PreviousSortColumn() const { return m_previousSortColumn; }
    bool ItalicizeMissing() const { return m_italicizeMissing; }
    bool IsDatabaseList() const;
    QString DateMask() const { return m_dateMask; }
    const QStringList &ReleaseTypeNames() const { return m_releaseTypeNames; }
    const TQualityTypeFields &QualityNames() const { return *m_qualityNames; }
    const TTranslationClass &FieldTranslator() const { return m_fieldTranslator; }
    // By tag kind index 0..10.
    QColor RowColour(int index) const { return m_rowColours.at(std::size_t(index)); }
    QColor MissingFileColour(int index) const { return m_missingColours.at(std::size_t(index)); }
    QColor SortColour(int index) const { return m_sortColours.at(std::size_t(index)); }
    QColor SortedHeaderColour() const { return m_sortedHeaderColour; }

    // The row the in-place player works on; drawn in the tree's own font.
    QModelIndex CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(const QModelIndex &row);

    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    bool IsDragLocked() const { return m_dragLocked; }
    void SetDragLocked(bool locked) { m_dragLocked = locked; }

    // Pictures 6 (filled star), 7 (empty star), 8 (picture mark) and 9..15 (release
    // types 1..7). The view may hand in its own list; it stays the view's.
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);

    // --- rows and nodes
    QModelIndex GetFirstNode() const;
    QModelIndex GetNextSibling(const QModelIndex &node) const;
    TListItemData *GetItemData(const QModelIndex &node) const { return ItemData(node); }
    QModelIndex GetFirstSelectedNode() const;
    // An invalid node gives the first selected one.
    QModelIndex GetNextSelectedNode(const QModelIndex &node) const;
    QModelIndexList SelectedNodes() const;
    // Rows of all levels, after filling every row.
    int GetItemCount();
    int GetSelectedCount() const;
    // Rows the quick filter leaves shown, of all levels.
    int GetVisibleCount() const;
    void ClearList();
    // With their subtracks.
    void DeleteSelectedItems();
    // The rows are filled again on their next read (the explorer reads their files again).
    virtual void RefreshSelected();
    void RefreshItem(const QModelIndex &node);
    void Repaint();
    void AutoFitColumns();
    void ScrollToFirstSelected();
    // Row number of the last selected row among its siblings, -1 when none.
    int GetLastSelectedIndex() const;
    // The row's value in the sort column; empty without a node or sort column.
    QString GetSortColumnText(const QModelIndex &node) const;

    // --- file names (folder and name)
    // An invalid node leaves the name as it is.
    void GetItemFileName(const QModelIndex &node, QString &name) const;
    QString GetFirstSelectedFileName() const;
    // The list is cleared first. With checkExists, a missing file is left out and
    // makes the result true; with skipMusepack, so are .MP+ and .MPC files.
    bool GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack) const;
    void GetSelectedFileItems(QList<TFileItem> &items) const;
    // The first top-level row of that name, compared exactly.
    QModelIndex FindItemByFileName(const QString &fullName) const;
    void DeleteItemByFileName(const QString &fullName);
    void RenameItem(const QString &oldName, const QString &newName);
    void SetAllPaths(const QString &path);
    // The selected rows that the tool renamed (processed entries) take their new names.
    void ApplyRenamedFiles(const TToolFileList &files);

    // --- database ids (in the explorer the running number of the row)
    qint32 GetItemId(const QModelIndex &node) const;
    qint32 GetFirstSelectedId() const;
    void GetSelectedIds(TIntegerList &ids) const;
    // Appends the ids joined by ",".
    void GetSelectedIdsText(QString &text) const;
    // The ids joined by ", ".
    QString GetSelectedIdsList() const;
    // Top-level rows: selected exactly when their id is listed.
    void SelectItemsByIds(const TIntegerList &ids);
    // "ID=3 OR ID=7"; with existingOnly, rows whose file is missing are left out.
    // For display only: statements bind the ids of GetSelectedIds.
    QString BuildIdWhereClause(bool existingOnly) const;

    // --- selection
    void SelectAll();
    void ClearSelection();
    void InvertSelection();
    void SelectFilesOfTypes(bool allowOgg, bool allowMusepack, bool allowWMA);
    void SelectUntagged();
    void SelectWithID3v1();
    void SelectWithID3v2();
    void SelectWithLyrics3();
    void SelectMissing();

    // --- queries
    bool IsFirstSelectedAvailable() const;
    bool IsItemAvailable(const QModelIndex &node) const;
    bool HasAvailableItems() const;
    bool IsFirstSelectedMPEG() const;
    bool SelectionHasNonMPEG() const;
    bool SelectionHasOtherItemTypes() const;
    bool IsSelectionAllWMA() const;
    bool IsListAllWMA() const;
    bool FirstSelectedHasPictures() const;
    bool SelectionHasPictures() const;
    TListItemData *GetFirstSelectedItemData() const;
    QString GetFirstSelectedAlbum() const;
    // Distinct albums, compared without regard to case.
    int CountSelectedAlbums() const;
    qint64 GetTotalSize() const;

    // --- the current row of the in-place player (focus and selection stay)
    // The focused row when a row is selected, else the first row.
    void FocusCurrent();
    // To the next (previous) row; at the end (start) it stays.
    void FocusNext();
    void FocusPrevious();
    QString GetFocusedFileName() const;
    qint32 GetFocusedSongLength() const;

    // --- the view's reaction to selection changes
    using TChangeHandler = std::function<void()>;
    void SetChangeHandler(TChangeHandler handler);
    // Bulk selection changes go between these two: the handler is kept aside and
    // no change reaches it until the matching attach. Pairs may nest.
    void DetachChangeHandler();
    void AttachChangeHandler();
    bool IsChangeHandlerAttached() const { return m_detachDepth == 0; }
    // Rows went or a row took a new name: what the view shows of the list (its
    // status line, the selection's summary) no longer holds. The handler runs once,
    // from the event loop, after a burst of such changes.
    void SetContentChangeHandler(TChangeHandler handler) { m_contentChangeHandler = std::move(handler); }

    // Sorts by the first column of that caption; ascending only for "ASC".
    void SortByColumnCaption(const QString &caption, const QString &direction);

    // --- summaries
    // Bytes. Nothing selected gives a zero summary.
    void GetSelectionSummary(TSelectionStruct &summary) const;
    // Megabytes; an empty list leaves the summary as it was but for its count.
    void GetListSummary(TSelectionStruct &summary) const;

    // Hides the top-level rows whose field does not match; subtracks stay as they are.
    void ApplyQuickFilter(const QString &fieldName, const QString &text, bool exactStart);

    // --- moving the selected top-level rows as a block, keeping its gaps
    void MoveSelectionTo(int newIndex);
    void MoveSelectionUp();
    void MoveSelectionDown();
    // The steps of dragging rows, which the list runs from the mouse: the press
    // over a row, the start of the drag, whether a drop at that point of the
    // viewport would move rows, and the drop, which moves rows only when source is
    // this list's own tree.
    void MouseDown(const QPoint &viewportPos);
    void StartDrag();
    bool DragOver(const QPoint &viewportPos) const;
    void DragDrop(QObject *source, const QPoint &viewportPos);

    // Entries of the selected rows: title from the ";"-separated format.
    void WritePlaylist(TPlaylistIOClass &writer, const QString &titleFormat) const;
    // The top-level rows, or only the selected ones, as rowset XML; throws
    // EFCreateError when the file cannot be written.
    void ExportRowsetXml(const QString &fileName, bool selectedOnly) const;

    // The file's modification time as the list shows it; a missing file gives previous.
    QString FormatFileDate(const QString &fileName, const QString &previous = QString()) const;
    // From a stored DOS stamp; -1 gives previous.
    QString FormatFileStamp(qint32 stamp, const QString &previous = QString()) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Text keys compare like file names (natural order with "Use XP Sorting" 2).
    virtual TTextCompare TextComparer() const;
    // Sorts again by the current sort column in the current direction, after the
    // rows were reloaded; nothing when no column is sorted.
    void ReapplySort();
    // Settings key and template kind (1 explorer, 2 database, 3 player) of the subclass.
    void SetSettingsKey(const QString &key) { m_settingsKey = key; }
    QString SettingsKey() const { return m_settingsKey; }
    void SetTemplateKind(int kind) { m_templateKind = kind; }
    int TemplateKind() const { return m_templateKind; }
    // Writes the columns file as "Column File" under the settings key when that
    // key exists; a missing key is not created.
    void RememberColumnsFile();
    // A row took a new name (rows that go are seen by the list itself): the content
    // change handler is due.
    void contentChanged();

private:
    void InitTree();
    void readColours();
    void applyColours(const TListRowColours &stored);
    void handleRatingClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    void handleMouseMove(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    // The row drag of the mouse; true when the event is used up.
    bool handleDragMouse(QEvent::Type type, QMouseEvent *mouse);
    void sortBy(int column, Qt::SortOrder order);
    void connectChangeHandler();
    // The data of the selected rows, top to bottom.
    TListRows selectedRows() const;
    TListRows topLevelRows() const;
    // Row numbers of the selected top-level rows, ascending.
    std::vector<int> selectedTopLevelRows() const;
    // Replaces the selection by the top-level rows that pass.
    void selectTopLevelWhere(const std::function<bool(const TListItemData &)> &pass);
    // Top-level row under the point, -1 for none or a subtrack.
    int topLevelRowAt(const QPoint &viewportPos) const;
    QString fallbackColumnsFile();

    QWidget *m_ownerView;
    QPointer<QTreeView> m_tree;
    QPointer<QWidget> m_viewport;
    TListItemModel *m_model = nullptr;
    TListItemDelegate *m_delegate = nullptr;
    QPointer<TImageList> m_images;
    TImageList *m_ownImages = nullptr;

    QStringList m_releaseTypeNames;
    TTranslationClass m_fieldTranslator;
    std::unique_ptr<TQualityTypeFields> m_qualityNames;
    int m_hoverColumn = -1;
    bool m_layoutChanged = false;
    bool m_buildingColumns = false;
    std::array<QColor, ListRowColourCount> m_rowColours;
    std::array<QColor, ListRowColourCount> m_missingColours;
    std::array<QColor, ListRowColourCount> m_sortColours;
    QColor m_sortedHeaderColour;
    int m_sortColumn = -1;
    int m_previousSortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_option1 = false;
    bool m_italicizeMissing = false;
    bool m_option2 = false;
    QString m_settingsKey;
    QString m_templateDescription;
    QString m_columnsFile;
    int m_templateKind = 0;
    QPersistentModelIndex m_currentRow;
    QString m_dateMask;
    bool m_keepSortDirection = false;
    bool m_loading = false;
    bool m_dragLocked = false;

    TChangeHandler m_changeHandler;
    TChangeHandler m_savedChangeHandler;
    QMetaObject::Connection m_changeConnection;
    int m_detachDepth = 0;
    TChangeHandler m_contentChangeHandler;
    bool m_contentChangePending = false;

    // The drag: row under the last press, first and last selected row at its
    // start, and the press's distances to them.
    int m_pressedIndex = -1;
    int m_dragFirst = -1;
    int m_dragLast = -1;
    int m_pressedToFirst = 0;
    int m_pressedToLast = 0;
    QPoint m_pressPos;
    bool m_pressPending = false; // left button down over a row, no drag yet
    bool m_pressHeld = false;    // the press was kept from the tree
    bool m_dragging = false;
};
