#pragma once

#include "ListItemModel.h"

#include "controls/ImageList.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/gui/ColumnTemplateHeader.h"
#include "mainwindow/core/ListRowColours.h"
#include "mainwindow/core/ViewFields.h"

#include <QColor>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <array>
#include <memory>

class QMenu;
class TListItemDelegate;

// The content of one list of audio items shown in a tree view: the rows (one per
// file, subtracks as children), the header columns built from a column template,
// and the list's answers to the user: cell texts, sorting by header clicks, row
// colours and fonts, the drawn rating, release-type and picture cells, and
// Alt+clicks on the rating cell. It never reads files or the database; subclasses
// fill the rows. The tree stays the caller's; the container is its model's owner.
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

private:
    void InitTree();
    void readColours();
    void applyColours(const TListRowColours &stored);
    void handleRatingClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    void handleMouseMove(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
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
};
