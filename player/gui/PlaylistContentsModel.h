#pragma once

// The rows of the playlist manager's entry list: one per entry of the selected
// playlist, with the subtracks of a mixed entry as child rows made on the first
// expansion. A row names its entry by GUID and remembers the entry's index; the
// texts come from the entry each time they are asked for.

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class TPlaylistEntryItem;
class TPlaylistItem;

// What a column shows: the tag the column file gives it.
namespace ContentsColumn {
enum : int {
    Folder = 0,
    FileName = 1,
    Artist = 2,
    Title = 3,
    Album = 4,
    Length = 5,
    Genre = 6,
    PlayCounter = 7,
    Bitrate = 8,
    Track = 9,
    Subtitle = 10,
    Remix = 11,
    Comment = 12,
    Year = 13,
    Rating = 14,
    RowNumber = 9999,
};
// True for the tags whose sort compares numbers.
bool IsNumeric(int tag);
} // namespace ContentsColumn

struct TContentsRow {
    QUuid EntryID;
    int EntryIndex = -1;
    bool FileExists = false;
    bool ChildrenMade = false;
    bool HasChildren = false; // an expand button before the children are made
    bool SubtrackRow = false;
    int SubtrackIndex = -1;
    TContentsRow *Parent = nullptr;
    int Position = 0; // among its siblings
    std::vector<std::unique_ptr<TContentsRow>> Children;
};

// The colours of the list (white darkened and lightened as the window computes them).
struct TContentsColours {
    QColor RowNumberColumn{239, 239, 255};
    QColor SortColumn{247, 249, 247};   // white darkened by 8
    QColor CurrentEntry{184, 213, 243}; // RGB(166, 202, 240) lightened by 20 percent
    QColor MissingFile{128, 128, 128};  // the button-shadow colour
};

class TPlaylistContentsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role : int {
        RowRole = Qt::UserRole + 40, // the TContentsRow pointer
        CurrentEntryRowRole,         // true on the current entry's own row
    };

    // selected: the playlist the list shows; active: the one the player plays.
    TPlaylistContentsModel(std::function<TPlaylistItem *()> selected, std::function<TPlaylistItem *()> active,
                           QObject *parent = nullptr);
    ~TPlaylistContentsModel() override;

    // --- columns: column 0 is the row number ------------------------------------
    void SetColumnTags(const QList<int> &tags);
    const QList<int> &ColumnTags() const { return m_tags; }
    int ColumnTag(int column) const { return column >= 0 && column < m_tags.size() ? m_tags.at(column) : -1; }
    int ColumnOfTag(int tag) const { return int(m_tags.indexOf(tag)); }
    void SetColumnTitles(const QStringList &titles);
    // The sort column's background; -1 none.
    void SetSortColumn(int column);
    int SortColumn() const { return m_sortColumn; }
    // While set the rows show no text.
    void SetColumnUpdate(bool on);
    bool ColumnUpdate() const { return m_columnUpdate; }
    void SetRatingNames(const QStringList &names) { m_ratingNames = names; }
    const QStringList &RatingNames() const { return m_ratingNames; }
    // One strip of stars per rating 0-5, drawn at the strip's own size.
    void SetRatingImages(const QList<QIcon> &images) { m_ratingImages = images; }
    const QList<QIcon> &RatingImages() const { return m_ratingImages; }
    const TContentsColours &Colours() const { return m_colours; }

    // --- rows --------------------------------------------------------------------
    void AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists, bool hasChildren);
    // One batch of rows (a playlist loaded), inside one reset.
    void SetRows(std::vector<std::unique_ptr<TContentsRow>> rows);
    void ClearContents();
    int TopLevelCount() const { return int(m_rows.size()); }
    TContentsRow *TopLevelRow(int position) const { return m_rows.at(size_t(position)).get(); }
    static TContentsRow *Row(const QModelIndex &index);
    QModelIndex IndexOf(const TContentsRow *row, int column = 0) const;
    // Removes the top-level rows at those positions.
    void RemoveTopLevelRows(QList<int> positions);
    // newOrder[i] is the old position of the row that goes to position i; the view's
    // selection and current row follow their rows.
    void Reorder(const std::vector<int> &newOrder);
    // Each top-level row's entry index := its position.
    void RenumberEntryNodes();
    // The row's file was found missing.
    void SetFileMissing(TContentsRow *row);
    // Repaints every cell.
    void Repaint();

    // The row's entry in the selected playlist, or null when it is no longer there.
    TPlaylistEntryItem *Entry(const TContentsRow &row) const;
    // The cell's text by the column's tag, as the list shows it.
    QString CellText(const TContentsRow &row, int tag) const;
    // The text the incremental search matches: numbers as decimal text, Length in seconds.
    QString SearchText(const TContentsRow &row, int tag) const;
    // -1, 0, 1 by the tag's comparison; a row without entry compares equal.
    int Compare(const TContentsRow &a, const TContentsRow &b, int tag) const;
    // The positions of the top-level rows sorted by the tag (stable).
    std::vector<int> SortedOrder(int tag, bool ascending) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void renumberPositions();
    QVariant background(const TContentsRow &row, int column) const;
    bool isCurrentEntryRow(const TContentsRow &row) const;

    std::function<TPlaylistItem *()> m_selected;
    std::function<TPlaylistItem *()> m_active;
    std::vector<std::unique_ptr<TContentsRow>> m_rows;
    QList<int> m_tags{ContentsColumn::RowNumber};
    QStringList m_titles{QStringLiteral("#")};
    QStringList m_ratingNames;
    QList<QIcon> m_ratingImages;
    TContentsColours m_colours;
    int m_sortColumn = -1;
    bool m_columnUpdate = false;
};
