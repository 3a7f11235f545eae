/*
 * Presents a playlist to Qt views as a two-level item model, reading through two callbacks that
 * name the selected and the active playlist. Rows come in by SetRows or AddEntryNode, and a view
 * makes the subtrack rows through canFetchMore and fetchMore. Model indexes carry raw row
 * pointers, so a row's Position has to match its place among its siblings whenever an index is
 * built from the row. Sorting takes two steps: SortedOrder computes a permutation without touching
 * the rows, and Reorder applies it while keeping persistent indexes on their rows.
 */
#include "PlaylistContentsModel.h"

#include "player/core/PlaylistHandler.h"

#include "foundation/core/CLVHelpersUnit.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFont>

#include <algorithm>

namespace ContentsColumn {

bool IsNumeric(int tag)
{
    // Track is not among them, so it sorts by its text, where "10" comes before "2".
    return tag == Length || tag == PlayCounter || tag == Bitrate || tag == Year || tag == Rating;
}

} // namespace ContentsColumn

namespace {

QString folderText(const QString &fileName)
{
    const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
    // The slash stays on the folder: "music/a.mp3" gives "music/", and a bare "a.mp3" gives an
    // empty text.
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

QString nameText(const QString &fileName)
{
    // Without a slash lastIndexOf gives -1, so the text is taken from 0 and the whole name comes
    // back.
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// Null has two meanings: the row is an entry's own row, or its subtrack index no longer exists in
// the entry. A caller that must tell them apart checks SubtrackRow as well, as CellText does.
const TPlaylistEntryMixItem *subtrackOf(const TPlaylistEntryItem &entry, const TContentsRow &row)
{
    if (!row.SubtrackRow || row.SubtrackIndex < 0 || row.SubtrackIndex >= entry.MixEntryCollection.Count())
        return nullptr;
    return entry.MixEntryCollection.GetItem(row.SubtrackIndex);
}

// A subtrack row gives the subtrack's own number, except for Bitrate, which comes from the entry.
// When the subtrack cannot be found the entry's number stands in, and a tag that is not numeric
// gives 0.
qint64 numberOf(const TPlaylistEntryItem &entry, const TContentsRow &row, int tag)
{
    const TPlaylistEntryMixItem *sub = subtrackOf(entry, row);
    switch (tag) {
    case ContentsColumn::Length:
        return sub ? sub->Length : entry.Length;
    case ContentsColumn::PlayCounter:
        return sub ? sub->PlayCounter : entry.PlayCounter;
    case ContentsColumn::Bitrate:
        return entry.Bitrate;
    case ContentsColumn::Year:
        return sub ? sub->Year : entry.Year;
    case ContentsColumn::Rating:
        return sub ? sub->Rating : entry.Rating;
    default:
        return 0;
    }
}

} // namespace

TPlaylistContentsModel::TPlaylistContentsModel(std::function<TPlaylistItem *()> selected,
                                               std::function<TPlaylistItem *()> active, QObject *parent)
    : QAbstractItemModel(parent), m_selected(std::move(selected)), m_active(std::move(active))
{
}

TPlaylistContentsModel::~TPlaylistContentsModel() = default;

// Titles do not survive this call: all but the "#" of the row number become empty, so
// SetColumnTitles has to follow it.
void TPlaylistContentsModel::SetColumnTags(const QList<int> &tags)
{
    beginResetModel();
    m_tags = tags;
    m_titles.clear();
    for (int i = 0; i < m_tags.size(); ++i)
        m_titles << (m_tags.at(i) == ContentsColumn::RowNumber ? QStringLiteral("#") : QString());
    // The sort column is a position, not a tag, and could point at a different column under the
    // new tags.
    m_sortColumn = -1;
    endResetModel();
}

void TPlaylistContentsModel::SetColumnTitles(const QStringList &titles)
{
    m_titles = titles;
    // A list that is too short is filled with empty titles, so every column has one; headerData
    // takes its range from m_titles.
    while (m_titles.size() < m_tags.size())
        m_titles << QString();
    if (!m_tags.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_tags.size()) - 1);
}

void TPlaylistContentsModel::SetSortColumn(int column)
{
    m_sortColumn = column;
    Repaint();
}

// Switching on sends no signal, so cells already painted stay until the view asks again. Switching
// off repaints, which brings the texts back.
void TPlaylistContentsModel::SetColumnUpdate(bool on)
{
    m_columnUpdate = on;
    if (!on)
        Repaint();
}

void TPlaylistContentsModel::AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists,
                                          bool hasChildren)
{
    auto row = std::make_unique<TContentsRow>();
    row->EntryID = entryId;
    row->EntryIndex = entryIndex;
    row->FileExists = fileExists;
    row->HasChildren = hasChildren;
    // The entry can only raise the caller's flag: a row gets its expand button if either the
    // caller or the entry's subtrack count says so.
    if (const TPlaylistEntryItem *entry = Entry(*row))
        row->HasChildren = row->HasChildren || entry->MixEntryCollection.Count() > 0;
    const int position = TopLevelCount();
    row->Position = position;
    beginInsertRows(QModelIndex(), position, position);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

// Takes over the rows and overwrites their Position with their place in the vector. EntryIndex is
// kept as the caller set it.
void TPlaylistContentsModel::SetRows(std::vector<std::unique_ptr<TContentsRow>> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    renumberPositions();
    endResetModel();
}

void TPlaylistContentsModel::ClearContents()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// The pointer is good only while its row lives, so an index kept over a removal or reset must not
// be passed in. The index must also come from this model, since its internal pointer is cast
// unchecked.
TContentsRow *TPlaylistContentsModel::Row(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TContentsRow *>(index.internalPointer()) : nullptr;
}

// The index is built from the stored Position without a search, which is why each change of the
// top level renumbers.
QModelIndex TPlaylistContentsModel::IndexOf(const TContentsRow *row, int column) const
{
    return row ? createIndex(row->Position, column, const_cast<TContentsRow *>(row)) : QModelIndex();
}

void TPlaylistContentsModel::RemoveTopLevelRows(QList<int> positions)
{
    // Sorted and freed of duplicates, then worked from the highest down, so a removal never shifts
    // a position still to come: 3, 1, 3 becomes 1, 3 and row 3 goes before row 1. A duplicate left
    // in would remove the neighbour that moved up.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const int position = *it;
        if (position < 0 || position >= TopLevelCount())
            continue;
        beginRemoveRows(QModelIndex(), position, position);
        m_rows.erase(m_rows.begin() + position);
        // Renumbered before the removal is announced as finished, since views may ask for parents
        // or indexes in answer. EntryIndex stays as it was; RenumberEntryNodes brings it in line
        // once the playlist has changed too.
        renumberPositions();
        endRemoveRows();
    }
}

// A list of the wrong length is ignored. Otherwise it must hold each old position exactly once,
// because a row is moved out at its first use. With rows A, B, C the order 2, 0, 1 gives C, A, B.
void TPlaylistContentsModel::Reorder(const std::vector<int> &newOrder)
{
    if (newOrder.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read only after the signal above, because views and selection models may create persistent
    // indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    QList<TContentsRow *> rowsBefore;
    rowsBefore.reserve(before.size());
    // The row pointers are noted before the move. They stay good through it, since only the owning
    // pointers change places and the row objects stay where they are.
    for (const QModelIndex &index : before)
        rowsBefore << Row(index);
    std::vector<std::unique_ptr<TContentsRow>> moved;
    moved.reserve(m_rows.size());
    for (int old : newOrder)
        moved.push_back(std::move(m_rows[size_t(old)]));
    m_rows = std::move(moved);
    renumberPositions();
    QModelIndexList after;
    after.reserve(before.size());
    // Each index is rebuilt from its row's new Position and its old column. A subtrack row keeps
    // its Position, as its place under its parent does not change.
    for (int i = 0; i < before.size(); ++i)
        after << (rowsBefore.at(i)
                      ? createIndex(rowsBefore.at(i)->Position, before.at(i).column(), rowsBefore.at(i))
                      : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Subtrack rows take their parent's index, since both look up the same entry. The result fits only
// when the list stands in the playlist's order; in any other order Entry finds the ID different
// and searches.
void TPlaylistContentsModel::RenumberEntryNodes()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->EntryIndex = int(i);
        for (auto &child : m_rows[i]->Children)
            child->EntryIndex = int(i);
    }
    Repaint();
}

void TPlaylistContentsModel::SetFileMissing(TContentsRow *row)
{
    if (!row)
        return;
    row->FileExists = false;
    const QModelIndex first = IndexOf(row, 0);
    emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

void TPlaylistContentsModel::Repaint()
{
    // Without rows or columns there is no valid corner index to report.
    if (m_rows.empty() || m_tags.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(TopLevelCount() - 1, int(m_tags.size()) - 1));
}

// Top level only: fetchMore numbers the subtrack rows once, and nothing here reorders them.
void TPlaylistContentsModel::renumberPositions()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->Position = int(i);
}

// Tries the remembered index first and accepts it only if the ID there matches, else searches the
// playlist by ID. The found index is not written back, so a stale row searches again on each call.
// The entry belongs to the playlist and should not be held over a change to it.
TPlaylistEntryItem *TPlaylistContentsModel::Entry(const TContentsRow &row) const
{
    TPlaylistItem *playlist = m_selected ? m_selected() : nullptr;
    if (!playlist)
        return nullptr;
    // The row's index is right unless the playlist changed behind the list.
    if (row.EntryIndex >= 0 && row.EntryIndex < playlist->EntryCount()) {
        TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(row.EntryIndex);
        if (entry->ID() == row.EntryID)
            return entry;
    }
    const int index = playlist->EntryCollection.IndexOfID(row.EntryID);
    return index < 0 ? nullptr : playlist->EntryCollection.GetEntry(index);
}

QString TPlaylistContentsModel::CellText(const TContentsRow &row, int tag) const
{
    // Answered before the entry is looked up, so a row keeps its number even when its entry is
    // gone. EntryIndex 4 shows as "5".
    if (tag == ContentsColumn::RowNumber)
        return row.SubtrackRow ? QString() : QString::number(row.EntryIndex + 1);
    const TPlaylistEntryItem *entry = Entry(row);
    if (!entry)
        return QString();
    const TPlaylistEntryMixItem *sub = subtrackOf(*entry, row);
    // Without this a subtrack row whose subtrack is gone would show the entry's own texts, as if
    // it were the entry.
    if (row.SubtrackRow && !sub)
        return QString();
    switch (tag) {
    case ContentsColumn::Folder:
        return sub ? QString() : folderText(entry->Filename);
    case ContentsColumn::FileName:
        return sub ? QString() : nameText(entry->Filename);
    case ContentsColumn::Artist:
        return sub ? sub->Artist : entry->Artist;
    case ContentsColumn::Title:
        return sub ? sub->Title : entry->Title;
    case ContentsColumn::Album:
        return entry->Album;
    case ContentsColumn::Length:
        return FormatDuration(numberOf(*entry, row, tag), false);
    case ContentsColumn::Genre:
        return sub ? sub->Genre : entry->Genre;
    case ContentsColumn::PlayCounter:
    case ContentsColumn::Bitrate:
        return QString::number(numberOf(*entry, row, tag));
    case ContentsColumn::Track:
        // Subtracks are counted from 1 by their place in the entry, whatever the entry's own track
        // text says.
        return sub ? QString::number(row.SubtrackIndex + 1) : entry->Track;
    case ContentsColumn::Subtitle:
        return sub ? sub->Subtitle : entry->Subtitle;
    case ContentsColumn::Remix:
        return sub ? sub->Remix : entry->Remix;
    case ContentsColumn::Comment:
        return entry->Comment;
    case ContentsColumn::Year: {
        const qint64 year = numberOf(*entry, row, tag);
        // A year of 0 or less shows as blank.
        return year > 0 ? QString::number(year) : QString();
    }
    case ContentsColumn::Rating: {
        const int rating = int(numberOf(*entry, row, tag));
        // A rating without a name shows as blank: with six names 0 to 5 have a text and 6 has
        // none.
        return rating >= 0 && rating < m_ratingNames.size() ? m_ratingNames.at(rating) : QString();
    }
    default:
        return QString();
    }
}

// Numbers skip the cell's formatting, so the searched text can differ from the shown one: a year
// of 0 is searched as "0" though its cell is blank, and a rating is searched by its number, not
// its name.
QString TPlaylistContentsModel::SearchText(const TContentsRow &row, int tag) const
{
    if (ContentsColumn::IsNumeric(tag)) {
        const TPlaylistEntryItem *entry = Entry(row);
        return entry ? QString::number(numberOf(*entry, row, tag)) : QString();
    }
    return CellText(row, tag);
}

int TPlaylistContentsModel::Compare(const TContentsRow &a, const TContentsRow &b, int tag) const
{
    // All rows tie on the row number, so this column asks for no change of order.
    if (tag == ContentsColumn::RowNumber)
        return 0;
    const TPlaylistEntryItem *ea = Entry(a);
    const TPlaylistEntryItem *eb = Entry(b);
    if (!ea || !eb)
        return 0;
    if (ContentsColumn::IsNumeric(tag))
        return CompareIntegers(numberOf(*ea, a, tag), numberOf(*eb, b, tag));
    // Folded first: not every collation backend ignores case itself.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int result = collator.compare(CellText(a, tag).toCaseFolded(), CellText(b, tag).toCaseFolded());
    // The collator promises only a sign, so the result is brought to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Gives the order in the form Reorder takes: the old position for each new place. Titles "b", "a",
// "C" sorted ascending give 1, 0, 2. It compares by the same rules as Compare, but looks each
// entry up once instead of at every comparison.
std::vector<int> TPlaylistContentsModel::SortedOrder(int tag, bool ascending) const
{
    const int count = TopLevelCount();
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    if (tag == ContentsColumn::RowNumber)
        return order;
    // Keys made once per row: a row without entry compares equal to every other.
    std::vector<bool> known(size_t(count), false);
    std::vector<qint64> numbers;
    std::vector<QCollatorSortKey> keys;
    const bool numeric = ContentsColumn::IsNumeric(tag);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (numeric)
        numbers.assign(size_t(count), 0);
    else
        keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const TContentsRow &row = *m_rows[size_t(i)];
        const TPlaylistEntryItem *entry = Entry(row);
        known[size_t(i)] = entry != nullptr;
        if (numeric) {
            if (entry)
                numbers[size_t(i)] = numberOf(*entry, row, tag);
        } else {
            // A row without entry still adds a key, an empty one, so that keys[i] goes on
            // belonging to row i. The comparison never reads it, because known is checked first.
            keys.push_back(collator.sortKey(entry ? CellText(row, tag).toCaseFolded() : QString()));
        }
    }
    auto compare = [&](int a, int b) {
        if (!known[size_t(a)] || !known[size_t(b)])
            return 0;
        if (numeric)
            return CompareIntegers(numbers[size_t(a)], numbers[size_t(b)]);
        const int r = keys[size_t(a)].compare(keys[size_t(b)]);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    };
    if (std::find(known.begin(), known.end(), false) == known.end()) {
        // Descending flips the test instead of reversing the result, so that equal rows keep their
        // order. Numbers 3, 5, 3 descending give 1, 0, 2, where a reversed ascending order would
        // give 1, 2, 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return ascending ? compare(a, b) < 0 : compare(a, b) > 0; });
        return order;
    }
    // With rows that compare equal to everything the order is no longer strict weak:
    // an insertion sort keeps every such row where the comparison leaves it.
    for (size_t i = 1; i < order.size(); ++i) {
        // A row without entry acts as a barrier: with 5, unknown, 3 ascending, the 3 ties with the
        // unknown row and stops there, so it never reaches the 5. std::stable_sort may not be
        // given such a comparison. The cost grows with the square of the row count, but only when
        // an entry is missing.
        const int moving = order[i];
        size_t j = i;
        while (j > 0) {
            const int c = compare(moving, order[j - 1]);
            if (ascending ? c < 0 : c > 0) {
                order[j] = order[j - 1];
                --j;
            } else {
                break;
            }
        }
        order[j] = moving;
    }
    return order;
}

QModelIndex TPlaylistContentsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount() || row < 0)
        return QModelIndex();
    // An invalid parent means the top level, where the position is looked up directly in m_rows.
    if (!parent.isValid())
        return row < TopLevelCount() ? createIndex(row, column, m_rows[size_t(row)].get()) : QModelIndex();
    const TContentsRow *owner = Row(parent);
    if (!owner || row >= int(owner->Children.size()))
        return QModelIndex();
    return createIndex(row, column, owner->Children[size_t(row)].get());
}

QModelIndex TPlaylistContentsModel::parent(const QModelIndex &child) const
{
    const TContentsRow *row = Row(child);
    if (!row || !row->Parent)
        return QModelIndex();
    // Column 0 by Qt's convention: children hang on the first column, whichever column the child
    // index has.
    return createIndex(row->Parent->Position, 0, row->Parent);
}

int TPlaylistContentsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return TopLevelCount();
    // Only column 0 has children; other cells of the row report none, to agree with parent.
    if (parent.column() > 0)
        return 0;
    const TContentsRow *row = Row(parent);
    return row ? int(row->Children.size()) : 0;
}

int TPlaylistContentsModel::columnCount(const QModelIndex &) const
{
    return int(m_tags.size());
}

bool TPlaylistContentsModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_rows.empty();
    const TContentsRow *row = Row(parent);
    if (!row || row->SubtrackRow)
        return false;
    // Until the children are made the flag decides on the expand button. Afterwards the real rows
    // do, so the button goes if the entry turned out to have no subtracks.
    return row->ChildrenMade ? !row->Children.empty() : row->HasChildren;
}

// True for an entry row without subtracks too, until fetchMore has looked once.
bool TPlaylistContentsModel::canFetchMore(const QModelIndex &parent) const
{
    const TContentsRow *row = Row(parent);
    return row && !row->SubtrackRow && !row->ChildrenMade;
}

void TPlaylistContentsModel::fetchMore(const QModelIndex &parent)
{
    TContentsRow *row = Row(parent);
    if (!row || row->SubtrackRow || row->ChildrenMade)
        return;
    // Set before anything else, so an entry without subtracks is not asked again, and a nested
    // call during the insert signals returns at once.
    row->ChildrenMade = true;
    const TPlaylistEntryItem *entry = Entry(*row);
    const int count = entry ? entry->MixEntryCollection.Count() : 0;
    // Zero rows must not be announced: the range would run from 0 to -1.
    if (count == 0)
        return;
    // The view may expand from an index in another column, but the children belong to column 0.
    beginInsertRows(parent.siblingAtColumn(0), 0, count - 1);
    for (int n = 0; n < count; ++n) {
        auto child = std::make_unique<TContentsRow>();
        child->EntryID = row->EntryID;
        child->EntryIndex = row->EntryIndex;
        // Copied once, at this moment; SetFileMissing on the entry row later changes that row
        // alone.
        child->FileExists = row->FileExists;
        child->ChildrenMade = true;
        child->SubtrackRow = true;
        child->SubtrackIndex = n;
        // The plain pointer back stays good through Reorder, as the parent object does not move,
        // and the parent owns the child, so it outlives it.
        child->Parent = row;
        child->Position = n;
        row->Children.push_back(std::move(child));
    }
    endInsertRows();
}

// Subtrack rows carry their entry's ID and so match too. The background uses that to mark them
// along with the entry; CurrentEntryRowRole rules them out itself.
bool TPlaylistContentsModel::isCurrentEntryRow(const TContentsRow &row) const
{
    const TPlaylistItem *active = m_active ? m_active() : nullptr;
    const TPlaylistEntryItem *current = active ? active->CurrentEntry() : nullptr;
    return current && current->ID() == row.EntryID;
}

QVariant TPlaylistContentsModel::background(const TContentsRow &row, int column) const
{
    const TPlaylistItem *active = m_active ? m_active() : nullptr;
    if (active && m_selected && m_selected()) {
        // With an active playlist that has no current entry every cell is white, and the tints of
        // the number and sort columns below are not reached.
        if (!active->CurrentEntry())
            return QColor(Qt::white);
        // The current entry's colour goes over the column tints, and the number column's tint over
        // the sort column's.
        if (isCurrentEntryRow(row))
            return m_colours.CurrentEntry;
    }
    if (ColumnTag(column) == ContentsColumn::RowNumber)
        return m_colours.RowNumberColumn;
    if (column == m_sortColumn)
        return m_colours.SortColumn;
    return QVariant();
}

QVariant TPlaylistContentsModel::data(const QModelIndex &index, int role) const
{
    const TContentsRow *row = Row(index);
    if (!row)
        return QVariant();
    const int tag = ColumnTag(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (m_columnUpdate)
            return QVariant();
        return CellText(*row, tag);
    case Qt::DecorationRole: {
        if (tag != ContentsColumn::Rating)
            return QVariant();
        // The image shows the entry's rating on its subtrack rows too.
        const TPlaylistEntryItem *entry = Entry(*row);
        // A rating beyond the last image gets no image.
        if (!entry || entry->Rating >= m_ratingImages.size())
            return QVariant();
        return m_ratingImages.at(entry->Rating);
    }
    case Qt::ForegroundRole:
        if (!row->FileExists)
            return m_colours.MissingFile;
        return QVariant();
    case Qt::FontRole:
        if (!row->FileExists) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return background(*row, index.column());
    case RowRole:
        // Handed out as void pointer, so a reader takes it back as void pointer and casts it to
        // TContentsRow. It lives no longer than the row.
        return QVariant::fromValue(static_cast<void *>(const_cast<TContentsRow *>(row)));
    case CurrentEntryRowRole:
        return !row->SubtrackRow && m_active && m_active() && m_selected && m_selected() &&
               isCurrentEntryRow(*row);
    default:
        return QVariant();
    }
}

QVariant TPlaylistContentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_titles.at(section);
    if (role == Qt::BackgroundRole && ColumnTag(section) == ContentsColumn::RowNumber)
        return m_colours.RowNumberColumn;
    return QVariant();
}

Qt::ItemFlags TPlaylistContentsModel::flags(const QModelIndex &index) const
{
    // The invalid index is the root. Only it accepts drops, so by these flags a drop goes between
    // top-level rows or into the empty space, not onto a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Never edited in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
