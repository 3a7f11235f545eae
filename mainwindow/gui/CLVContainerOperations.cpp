// The operations that views, commands and tools call on a list: rows and the
// selection, file names and ids, summaries, the current row, the quick filter,
// moving rows, playlist entries and the rowset export.
#include "CLVContainer.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/IntegerList.h"
#include "foundation/core/ToolFileList.h"
#include "tools/core/PlaylistIOClass.h"
#include "mainwindow/core/RowsetXml.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A selected row: its top-level row and, for a subtrack, its row below that (-1
// for the file itself), so sorting the keys gives the order on screen.
using RowKey = std::pair<int, int>;

// Turns the selection ranges into one sorted key per row: with file 4, its first subtrack and file
// 5 selected, the keys are (4,-1), (4,0), (5,-1). Methods that work on the selection build on this
// order, so "first" means topmost and "last" means lowest.
std::vector<RowKey> selectedKeys(const QItemSelectionModel *selection)
{
    std::vector<RowKey> keys;
    if (!selection)
        return keys;
    for (const QItemSelectionRange &range : selection->selection()) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row)
            keys.emplace_back(parent.isValid() ? RowKey(parent.row(), row) : RowKey(row, -1));
    }
    std::sort(keys.begin(), keys.end());
    // Ranges may cover the same row more than once, for instance with different columns, and
    // columns do not count here. unique drops equal neighbours only, so it has to follow the sort.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Adds the rows first..last of the parent, all columns.
void addRun(QItemSelection &selection, const QAbstractItemModel *model, const QModelIndex &parent, int first,
            int last)
{
    const int lastColumn = qMax(0, model->columnCount(parent) - 1);
    selection.append(
        QItemSelectionRange(model->index(first, 0, parent), model->index(last, lastColumn, parent)));
}

// The runs of the parent's rows for which take gives true.
template <typename Take>
void addRuns(QItemSelection &selection, const QAbstractItemModel *model, const QModelIndex &parent, Take take)
{
    const int rows = model->rowCount(parent);
    int start = -1;
    // Runs one step past the last row so that a run reaching the end is closed too. With five rows
    // and take true for 1, 2 and 4, row 3 adds 1..2 and the extra step 5 adds 4..4.
    for (int row = 0; row <= rows; ++row) {
        // The bounds test comes first, so take is not called for the extra step, where there is no
        // row to look at.
        const bool taken = row < rows && take(row);
        if (taken && start < 0) {
            start = row;
        } else if (!taken && start >= 0) {
            addRun(selection, model, parent, start, row - 1);
            start = -1;
        }
    }
}

} // namespace

// --- rows and nodes

QModelIndex TCLVContainer::GetFirstNode() const
{
    return m_model->index(0, 0);
}

// Stays on the node's own level and does not go down into subtracks. After the last row
// siblingAtRow gives an invalid index, which stays invalid through siblingAtColumn and so ends a
// caller's loop.
QModelIndex TCLVContainer::GetNextSibling(const QModelIndex &node) const
{
    return node.isValid() ? node.siblingAtRow(node.row() + 1).siblingAtColumn(0) : QModelIndex();
}

// A snapshot in screen order, which callers can walk while they change the rows' data or the
// selection. The indexes are not persistent: they hold only until rows are inserted, removed or
// moved.
QModelIndexList TCLVContainer::SelectedNodes() const
{
    // Lists hold two levels: files and their subtracks.
    const std::vector<RowKey> keys = selectedKeys(m_tree->selectionModel());
    QModelIndexList nodes;
    nodes.reserve(qsizetype(keys.size()));
    for (const auto &[top, child] : keys)
        nodes << (child < 0 ? m_model->index(top, 0) : m_model->index(child, 0, m_model->index(top, 0)));
    return nodes;
}

QModelIndex TCLVContainer::GetFirstSelectedNode() const
{
    const std::vector<RowKey> keys = selectedKeys(m_tree->selectionModel());
    if (keys.empty())
        return {};
    const auto [top, child] = keys.front();
    return child < 0 ? m_model->index(top, 0) : m_model->index(child, 0, m_model->index(top, 0));
}

// Finds the first key greater than the node's, so the node need not be selected itself: with
// (2,-1), (2,1) and (5,-1) selected, subtrack (2,0) leads to (2,1). Every call collects and sorts
// the selection again, so for a walk over many rows SelectedNodes is cheaper.
QModelIndex TCLVContainer::GetNextSelectedNode(const QModelIndex &node) const
{
    if (!node.isValid())
        return GetFirstSelectedNode();
    const QModelIndex parent = node.parent();
    const RowKey after = parent.isValid() ? RowKey(parent.row(), node.row()) : RowKey(node.row(), -1);
    const std::vector<RowKey> keys = selectedKeys(m_tree->selectionModel());
    const auto next = std::upper_bound(keys.begin(), keys.end(), after);
    if (next == keys.end())
        return {};
    return next->second < 0 ? m_model->index(next->first, 0)
                            : m_model->index(next->second, 0, m_model->index(next->first, 0));
}

TListRows TCLVContainer::selectedRows() const
{
    TListRows rows;
    const QModelIndexList nodes = SelectedNodes();
    rows.reserve(nodes.size());
    for (const QModelIndex &node : nodes)
        rows << m_model->ItemData(node);
    return rows;
}

TListRows TCLVContainer::topLevelRows() const
{
    TListRows rows;
    const int count = m_model->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << m_model->ItemData(m_model->index(row, 0));
    return rows;
}

// Selected subtracks are dropped. When nothing but subtracks is selected the result is empty, and
// the moving methods then do nothing. The ascending order lets callers take front() and back() as
// the ends of the block.
std::vector<int> TCLVContainer::selectedTopLevelRows() const
{
    std::vector<int> rows;
    for (const auto &[top, child] : selectedKeys(m_tree->selectionModel())) {
        if (child < 0)
            rows.push_back(top);
    }
    return rows;
}

int TCLVContainer::GetItemCount()
{
    // Rows are filled late, and their subtracks count as well, so every row must be filled before
    // counting. This is why the method is not const.
    m_model->InitializeAll();
    int count = 0;
    // A std::function rather than a plain lambda, because the lambda has to call itself for the
    // children.
    const std::function<void(const QModelIndex &)> countBelow = [&](const QModelIndex &parent) {
        const int rows = m_model->rowCount(parent);
        count += rows;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_model->index(row, 0, parent);
            if (m_model->hasChildren(child))
                countBelow(child);
        }
    };
    countBelow(QModelIndex());
    return count;
}

// A subtrack counts as a row of its own: a file selected together with two of its subtracks gives
// 3.
int TCLVContainer::GetSelectedCount() const
{
    return int(selectedKeys(m_tree->selectionModel()).size());
}

int TCLVContainer::GetVisibleCount() const
{
    int count = 0;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // A hidden file takes its subtracks out of the count whatever their own state. A collapsed
        // file does not: isRowHidden knows only rows hidden explicitly, not branches that are
        // closed.
        if (m_tree->isRowHidden(row, QModelIndex()))
            continue;
        ++count;
        const QModelIndex parent = m_model->index(row, 0);
        const int children = m_model->rowCount(parent);
        for (int child = 0; child < children; ++child)
            count += m_tree->isRowHidden(child, parent) ? 0 : 1;
    }
    return count;
}

void TCLVContainer::ClearList()
{
    m_model->Clear();
}

void TCLVContainer::DeleteSelectedItems()
{
    // Taken once before anything is removed, since each removal changes the selection as well as
    // the row numbers.
    const std::vector<RowKey> keys = selectedKeys(m_tree->selectionModel());
    std::vector<int> files;
    std::vector<RowKey> subtracks;
    for (const RowKey &key : keys)
        (key.second < 0 ? files.push_back(key.first) : subtracks.push_back(key));
    // Subtracks of files that stay first, while the files' rows still hold; each
    // from the bottom up, so the rows still to go keep their numbers.
    for (auto it = subtracks.rbegin(); it != subtracks.rend(); ++it) {
        // A subtrack whose file is selected too needs no removal of its own, as it goes with the
        // file's row. The binary search is valid because files was filled from sorted keys.
        if (!std::binary_search(files.begin(), files.end(), it->first))
            m_model->RemoveRowRange(m_model->index(it->first, 0), it->second, 1);
    }
    // Joins neighbouring rows, so that each run is a single removal in the model. With files 3, 4
    // and 7 selected it removes row 7 first, then two rows from row 3.
    for (auto it = files.rbegin(); it != files.rend();) {
        int first = *it;
        int count = 1;
        for (++it; it != files.rend() && *it == first - 1; ++it) {
            --first;
            ++count;
        }
        m_model->RemoveRowRange(QModelIndex(), first, count);
    }
}

void TCLVContainer::RefreshSelected()
{
    for (const QModelIndex &node : SelectedNodes())
        m_model->ResetRow(node);
}

void TCLVContainer::RefreshItem(const QModelIndex &node)
{
    m_model->ResetRow(node);
}

void TCLVContainer::Repaint()
{
    // update() only schedules a paint, so several calls in a row end in one redraw.
    m_tree->viewport()->update();
}

void TCLVContainer::AutoFitColumns()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_tree->resizeColumnToContents(column);
}

void TCLVContainer::ScrollToFirstSelected()
{
    const QModelIndex first = GetFirstSelectedNode();
    if (first.isValid())
        m_tree->scrollTo(first, QAbstractItemView::EnsureVisible);
}

int TCLVContainer::GetLastSelectedIndex() const
{
    const std::vector<RowKey> keys = selectedKeys(m_tree->selectionModel());
    if (keys.empty())
        return -1;
    // For a subtrack this is its number below its file, not the file's row: a last key of (4,2)
    // gives 2.
    return keys.back().second < 0 ? keys.back().first : keys.back().second;
}

QString TCLVContainer::GetSortColumnText(const QModelIndex &node) const
{
    // An invalid node has no data and ends in the same empty text as a list without a sort column.
    const TListItemData *item = m_model->ItemData(node);
    if (!item || m_sortColumn < 0)
        return {};
    return SortColumnText(*item, m_model->ColumnId(m_sortColumn), m_model->CellTextContext());
}

// --- file names

void TCLVContainer::GetItemFileName(const QModelIndex &node, QString &name) const
{
    if (const TListItemData *item = m_model->ItemData(node))
        name = item->FullName();
}

QString TCLVContainer::GetFirstSelectedFileName() const
{
    QString name;
    GetItemFileName(GetFirstSelectedNode(), name);
    return name;
}

bool TCLVContainer::GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack) const
{
    list.clear();
    bool missing = false;
    for (const TListItemData *item : selectedRows()) {
        const QString name = item->FullName();
        // Looks at the disk rather than at the row's FileExists. It comes before the Musepack
        // test, so a missing Musepack file makes the result true even when skipMusepack would have
        // left it out.
        if (checkExists && !QFileInfo::exists(name)) {
            missing = true;
            continue;
        }
        if (skipMusepack && IsMusepackFile(item->FileName))
            continue;
        list << name;
    }
    return missing;
}

void TCLVContainer::GetSelectedFileItems(QList<TFileItem> &items) const
{
    items.clear();
    for (const TListItemData *item : selectedRows()) {
        const QString name = item->FullName();
        // The existence flag is read from the disk at this moment, not copied from the row.
        items.append({name, item->Id, QFileInfo::exists(name)});
    }
}

// Walks the top-level rows one by one, so the cost grows with the list. When a file is listed
// twice, the upper row is the one found.
QModelIndex TCLVContainer::FindItemByFileName(const QString &fullName) const
{
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex node = m_model->index(row, 0);
        if (m_model->ItemData(node)->FullName() == fullName)
            return node;
    }
    return {};
}

// Removes one row at most: a second row of the same name stays in the list.
void TCLVContainer::DeleteItemByFileName(const QString &fullName)
{
    const QModelIndex node = FindItemByFileName(fullName);
    if (node.isValid())
        m_model->RemoveRow(node);
}

void TCLVContainer::RenameItem(const QString &oldName, const QString &newName)
{
    const QModelIndex node = FindItemByFileName(oldName);
    if (!node.isValid())
        return;
    TListItemData *item = m_model->ItemData(node);
    // "/music/a/x.mp3" splits into "/music/a/" and "x.mp3"; the folder keeps its separator. A name
    // without a slash gives -1 here, hence an empty folder and the whole text as the file name.
    const qsizetype slash = newName.lastIndexOf(QLatin1Char('/'));
    item->Path = newName.left(slash + 1);
    item->FileName = newName.mid(slash + 1);
    m_model->RowChanged(node);
    contentChanged();
}

void TCLVContainer::SetAllPaths(const QString &path)
{
    // The path goes into the rows as given, so it has to end with its separator as the other rows'
    // folders do. Subtracks are not touched, and one Repaint after the loop stands in for a change
    // notice per row.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->ItemData(m_model->index(row, 0))->Path = path;
    Repaint();
}

void TCLVContainer::ApplyRenamedFiles(const TToolFileList &files)
{
    for (const QModelIndex &node : SelectedNodes()) {
        TListItemData *item = m_model->ItemData(node);
        // Rows are matched by the name they still carry, so this has to run before anything else
        // gives them their new names. Entries the tool did not process leave their row alone.
        const int entry = files.IndexOfOldName(item->FullName());
        if (entry < 0 || !files.GetProcessed(entry))
            continue;
        // The folder keeps its separator, as every row's folder does.
        const QString newName = files.GetFileName(entry);
        item->Path = files.GetFilePath(entry);
        // Cuts the folder off by its length, which relies on GetFilePath being the exact start of
        // GetFileName: "/m/new.mp3" with the folder "/m/" leaves "new.mp3".
        item->FileName = newName.mid(item->Path.size());
        m_model->RowChanged(node);
        // Calling this for every renamed row costs little, because contentChanged gathers the
        // calls into one run of the handler.
        contentChanged();
    }
}

// --- database ids

qint32 TCLVContainer::GetItemId(const QModelIndex &node) const
{
    const TListItemData *item = m_model->ItemData(node);
    // -1 stands for "no row", so GetFirstSelectedId gives -1 when nothing is selected.
    return item ? item->Id : -1;
}

qint32 TCLVContainer::GetFirstSelectedId() const
{
    return GetItemId(GetFirstSelectedNode());
}

void TCLVContainer::GetSelectedIds(TIntegerList &ids) const
{
    ids.Clear();
    for (const TListItemData *item : selectedRows())
        ids.Add(item->Id);
}

void TCLVContainer::GetSelectedIdsText(QString &text) const
{
    QStringList ids;
    for (const TListItemData *item : selectedRows())
        ids << QString::number(item->Id);
    // Nothing is put between the existing text and the first id: "x" with ids 3 and 7 becomes
    // "x3,7". An empty selection leaves the text as it was.
    text += ids.join(QLatin1Char(','));
}

QString TCLVContainer::GetSelectedIdsList() const
{
    QStringList ids;
    for (const TListItemData *item : selectedRows())
        ids << QString::number(item->Id);
    return ids.join(QLatin1String(", "));
}

void TCLVContainer::SelectItemsByIds(const TIntegerList &ids)
{
    const QList<qint32> &values = ids.values();
    // A set keeps the test for each row quick, since every top-level row is tested twice below.
    const QSet<qint32> wanted(values.begin(), values.end());
    auto listed = [&](int row) { return wanted.contains(m_model->ItemData(m_model->index(row, 0))->Id); };
    QItemSelection select;
    QItemSelection deselect;
    addRuns(select, m_model, QModelIndex(), listed);
    addRuns(deselect, m_model, QModelIndex(), [&](int row) { return !listed(row); });
    QItemSelectionModel *selection = m_tree->selectionModel();
    // Deselects and selects in two steps instead of clearing, so that selected subtracks keep
    // their state. Each step can report a selection change of its own; callers who want neither to
    // reach the view go between DetachChangeHandler and AttachChangeHandler.
    selection->select(deselect, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    selection->select(select, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString TCLVContainer::BuildIdWhereClause(bool existingOnly) const
{
    QStringList terms;
    // Selected subtracks add their own terms. If no row is left the text is empty, which is not a
    // condition matching nothing.
    for (const TListItemData *item : selectedRows()) {
        if (existingOnly && !QFileInfo::exists(item->FullName()))
            continue;
        terms << QStringLiteral("ID=%1").arg(item->Id);
    }
    return terms.join(QLatin1String(" OR "));
}

// --- selection

void TCLVContainer::SelectAll()
{
    QItemSelection selection;
    auto shown = [this](const QModelIndex &parent) {
        // The inner lambda holds parent by value because it is used after the call that made it
        // has returned.
        return [this, parent](int row) { return !m_tree->isRowHidden(row, parent); };
    };
    addRuns(selection, m_model, QModelIndex(), shown(QModelIndex()));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex parent = m_model->index(row, 0);
        // Subtracks of a hidden file stay out even when they are not hidden themselves; those of a
        // collapsed file are taken.
        if (m_model->hasChildren(parent) && !m_tree->isRowHidden(row, QModelIndex()))
            addRuns(selection, m_model, parent, shown(parent));
    }
    // Adds to the selection without clearing it, so a row that was selected before the filter hid
    // it stays selected.
    m_tree->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TCLVContainer::ClearSelection()
{
    m_tree->selectionModel()->clearSelection();
}

void TCLVContainer::InvertSelection()
{
    QItemSelection every;
    const int rows = m_model->rowCount();
    // An empty list must not reach addRun, which would be handed the rows 0..-1.
    if (rows > 0)
        addRun(every, m_model, QModelIndex(), 0, rows - 1);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex parent = m_model->index(row, 0);
        if (const int children = m_model->rowCount(parent))
            addRun(every, m_model, parent, 0, children - 1);
    }
    // Toggles all rows in one call, which means one selection change. Unlike SelectAll it includes
    // rows hidden by the quick filter.
    m_tree->selectionModel()->select(every, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Clears first, so selected subtracks drop out, and when no row passes the selection ends up
// empty. Hidden rows are tested like shown ones and may become selected.
void TCLVContainer::selectTopLevelWhere(const std::function<bool(const TListItemData &)> &pass)
{
    QItemSelection selection;
    addRuns(selection, m_model, QModelIndex(),
            [&](int row) { return pass(*m_model->ItemData(m_model->index(row, 0))); });
    m_tree->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TCLVContainer::SelectFilesOfTypes(bool allowOgg, bool allowMusepack, bool allowWMA)
{
    // This way differs from the one below in more than speed: SelectAll also takes subtracks and
    // the audio types that the switch turns down, leaves hidden rows out and keeps what was
    // already selected.
    if (allowOgg && allowMusepack && allowWMA) {
        SelectAll();
        return;
    }
    selectTopLevelWhere([&](const TListItemData &item) {
        switch (item.AudioType) {
        // MPEG files have no flag of their own and pass whatever the caller allows.
        case ZvAudioType::MPEG:
            return true;
        case ZvAudioType::Musepack:
            return allowMusepack;
        case ZvAudioType::OggVorbis:
            return allowOgg;
        case ZvAudioType::WMA:
            return allowWMA;
        default:
            return false;
        }
    });
}

void TCLVContainer::SelectUntagged()
{
    selectTopLevelWhere([](const TListItemData &item) { return item.TagKind == 0; });
}

void TCLVContainer::SelectWithID3v1()
{
    // TagKind is tested bit by bit, so a row can pass several of these methods: 5 (4 + 1) passes
    // here and in SelectWithLyrics3, but not in SelectWithID3v2.
    selectTopLevelWhere([](const TListItemData &item) { return (item.TagKind & 1) != 0; });
}

void TCLVContainer::SelectWithID3v2()
{
    selectTopLevelWhere([](const TListItemData &item) { return (item.TagKind & 2) != 0; });
}

void TCLVContainer::SelectWithLyrics3()
{
    selectTopLevelWhere([](const TListItemData &item) { return (item.TagKind & 4) != 0; });
}

void TCLVContainer::SelectMissing()
{
    // Goes by the state stored in the row and does not look at the disk, so a file deleted since
    // the row was filled is not found.
    selectTopLevelWhere([](const TListItemData &item) { return !item.FileExists; });
}

// --- queries

bool TCLVContainer::IsFirstSelectedAvailable() const
{
    const TListItemData *item = GetFirstSelectedItemData();
    return item && item->FileExists;
}

bool TCLVContainer::IsItemAvailable(const QModelIndex &node) const
{
    const TListItemData *item = m_model->ItemData(node);
    return item && item->FileExists;
}

bool TCLVContainer::HasAvailableItems() const
{
    // Subtracks are not asked: the answer rests on the files' rows alone.
    const TListRows rows = topLevelRows();
    return std::any_of(rows.begin(), rows.end(), [](const TListItemData *item) { return item->FileExists; });
}

bool TCLVContainer::IsFirstSelectedMPEG() const
{
    const TListItemData *item = GetFirstSelectedItemData();
    return item && item->AudioType == ZvAudioType::MPEG;
}

bool TCLVContainer::SelectionHasNonMPEG() const
{
    const TListRows rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(),
                       [](const TListItemData *item) { return item->AudioType != ZvAudioType::MPEG; });
}

bool TCLVContainer::SelectionHasOtherItemTypes() const
{
    // Types 0, 5 and 6 count as the ordinary ones; a single selected row of another type makes the
    // result true. An empty selection gives false.
    const TListRows rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(), [](const TListItemData *item) {
        return item->ItemType != 0 && item->ItemType != 5 && item->ItemType != 6;
    });
}

bool TCLVContainer::IsSelectionAllWMA() const
{
    const TListRows rows = selectedRows();
    // all_of is true for no rows, so an empty selection counts as all WMA here, whereas
    // IsListAllWMA gives false for an empty list.
    return std::all_of(rows.begin(), rows.end(),
                       [](const TListItemData *item) { return item->AudioType == ZvAudioType::WMA; });
}

bool TCLVContainer::IsListAllWMA() const
{
    const TListRows rows = topLevelRows();
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](const TListItemData *item) {
        return item->AudioType == ZvAudioType::WMA;
    });
}

bool TCLVContainer::FirstSelectedHasPictures() const
{
    const TListItemData *item = GetFirstSelectedItemData();
    return item && item->PictureCount > 0;
}

bool TCLVContainer::SelectionHasPictures() const
{
    const TListRows rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(),
                       [](const TListItemData *item) { return item->PictureCount > 0; });
}

TListItemData *TCLVContainer::GetFirstSelectedItemData() const
{
    return m_model->ItemData(GetFirstSelectedNode());
}

QString TCLVContainer::GetFirstSelectedAlbum() const
{
    const TListItemData *item = GetFirstSelectedItemData();
    return item ? item->Album : QString();
}

int TCLVContainer::CountSelectedAlbums() const
{
    // Case folding makes "Abbey" and "ABBEY" one album. Rows without an album share the empty text
    // and together count as one more.
    QSet<QString> albums;
    for (const TListItemData *item : selectedRows())
        albums.insert(item->Album.toCaseFolded());
    return int(albums.size());
}

qint64 TCLVContainer::GetTotalSize() const
{
    qint64 total = 0;
    // Only files are summed; the sizes held by subtrack rows are not added on top.
    for (const TListItemData *item : topLevelRows())
        total += item->FileSize;
    return total;
}

// --- current row

void TCLVContainer::FocusCurrent()
{
    QModelIndex row;
    if (GetSelectedCount() > 0) {
        // The focused cell can be in any column, while nodes are in column 0. The focused row is
        // taken even if it is not among the selected ones; the first selected row serves only when
        // nothing has the focus.
        row = m_tree->currentIndex().siblingAtColumn(0);
        if (!row.isValid())
            row = GetFirstSelectedNode();
    } else {
        row = GetFirstNode();
    }
    SetCurrentRow(row);
}

void TCLVContainer::FocusNext()
{
    // The current row is a persistent index: it follows its row when rows move and turns invalid
    // when the row is removed. There is then no place to go on from until FocusCurrent sets one.
    if (!m_currentRow.isValid())
        return;
    // sibling() stays on the level of the current row, so a file leads to the next file and a
    // subtrack to the next one of the same file.
    const QModelIndex next = m_currentRow.sibling(m_currentRow.row() + 1, 0);
    SetCurrentRow(next.isValid() ? next : QModelIndex(m_currentRow));
}

void TCLVContainer::FocusPrevious()
{
    if (!m_currentRow.isValid())
        return;
    const QModelIndex previous =
        m_currentRow.row() > 0 ? m_currentRow.sibling(m_currentRow.row() - 1, 0) : QModelIndex();
    SetCurrentRow(previous.isValid() ? previous : QModelIndex(m_currentRow));
}

QString TCLVContainer::GetFocusedFileName() const
{
    const TListItemData *item = m_model->ItemData(m_currentRow);
    return item ? item->FullName() : QString();
}

qint32 TCLVContainer::GetFocusedSongLength() const
{
    const TListItemData *item = m_model->ItemData(m_currentRow);
    return item ? item->LengthSeconds : 0;
}

// --- change handler

void TCLVContainer::connectChangeHandler()
{
    // The connection is kept so that DetachChangeHandler can cut this one alone. The lambda reads
    // m_changeHandler when the signal comes, so SetChangeHandler can exchange the handler without
    // connecting again.
    m_changeConnection =
        connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (m_changeHandler)
                m_changeHandler();
        });
}

void TCLVContainer::contentChanged()
{
    // While a run is waiting in the event loop, further changes are covered by it: renaming fifty
    // rows in one go queues a single call.
    if (m_contentChangePending)
        return;
    m_contentChangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the handler runs, so that a change made by the handler itself queues a
            // new run instead of being lost.
            m_contentChangePending = false;
            if (m_contentChangeHandler)
                m_contentChangeHandler();
        },
        Qt::QueuedConnection);
}

// While detached, the new handler has to go to the saved slot: the last AttachChangeHandler
// overwrites m_changeHandler with what is saved there.
void TCLVContainer::SetChangeHandler(TChangeHandler handler)
{
    (m_detachDepth > 0 ? m_savedChangeHandler : m_changeHandler) = std::move(handler);
}

// Only the outermost pair acts. Detach, detach, attach, attach takes the depth through 1, 2, 1, 0:
// the first call cuts the connection and the last one restores it.
void TCLVContainer::DetachChangeHandler()
{
    // A nested pair must not hand back an empty handler.
    if (m_detachDepth++ > 0)
        return;
    disconnect(m_changeConnection);
    m_savedChangeHandler = std::exchange(m_changeHandler, nullptr);
}

void TCLVContainer::AttachChangeHandler()
{
    // The test for 0 comes before the decrement, so an attach without its detach does nothing.
    // Selection changes made while detached are not reported afterwards; the caller has to bring
    // the view up to date.
    if (m_detachDepth == 0 || --m_detachDepth > 0)
        return;
    m_changeHandler = std::exchange(m_savedChangeHandler, nullptr);
    connectChangeHandler();
}

// --- sorting, summaries, filter

void TCLVContainer::SortByColumnCaption(const QString &caption, const QString &direction)
{
    // Captions are compared exactly and the first match wins. Without a match the list keeps its
    // order.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_model->headerData(column, Qt::Horizontal).toString() == caption) {
            sortBy(column, direction == QLatin1String("ASC") ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    }
}

void TCLVContainer::GetSelectionSummary(TSelectionStruct &summary) const
{
    // Selected subtracks enter this summary as rows of their own, while GetListSummary counts
    // files only.
    SummarizeSelection(selectedRows(), summary);
}

void TCLVContainer::GetListSummary(TSelectionStruct &summary) const
{
    SummarizeList(topLevelRows(), summary);
}

void TCLVContainer::ApplyQuickFilter(const QString &fieldName, const QString &text, bool exactStart)
{
    const TQuickFilter filter(fieldName, text, exactStart);
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Only the display changes: a row hidden here stays selected if it was, and the operations
        // on selected rows still reach it.
        const bool hide = !filter.Shows(*m_model->ItemData(m_model->index(row, 0)));
        // setRowHidden makes the tree lay out its rows again, so it is called only for rows whose
        // state really changes.
        if (m_tree->isRowHidden(row, QModelIndex()) != hide)
            m_tree->setRowHidden(row, QModelIndex(), hide);
    }
    Repaint();
}

// --- moving rows

void TCLVContainer::MoveSelectionTo(int newIndex)
{
    if (m_dragLocked)
        return;
    const std::vector<int> rows = selectedTopLevelRows();
    if (rows.empty())
        return;
    // newIndex is meant for the first selected row, and the others shift by the same amount: rows
    // 2, 3 and 5 moved to 4 give a delta of 2, that is 4, 5 and 7. MoveSelectionUp can arrive here
    // with -1; the delta goes on to MovedRowOrder without a range check.
    const int delta = newIndex - rows.front();
    if (delta == 0)
        return;
    m_model->ReorderTopLevel(MovedRowOrder(m_model->rowCount(), rows, delta));
}

void TCLVContainer::MoveSelectionUp()
{
    const std::vector<int> rows = selectedTopLevelRows();
    if (!rows.empty())
        MoveSelectionTo(rows.front() - 1);
}

void TCLVContainer::MoveSelectionDown()
{
    const std::vector<int> rows = selectedTopLevelRows();
    if (!rows.empty())
        MoveSelectionTo(rows.front() + 1);
}

int TCLVContainer::topLevelRowAt(const QPoint &viewportPos) const
{
    const QModelIndex index = m_tree->indexAt(viewportPos);
    // A subtrack gives -1 like empty space, so a press on one starts no drag and a drop on one
    // moves nothing.
    return index.isValid() && !index.parent().isValid() ? index.row() : -1;
}

void TCLVContainer::MouseDown(const QPoint &viewportPos)
{
    m_pressedIndex = topLevelRowAt(viewportPos);
}

void TCLVContainer::StartDrag()
{
    // Cleared before the tests, because handleDragMouse and DragOver take a negative m_dragFirst
    // as "no drag".
    m_dragFirst = m_dragLast = -1;
    const std::vector<int> rows = selectedTopLevelRows();
    if (rows.empty() || m_dragLocked)
        return;
    m_dragFirst = rows.front();
    m_dragLast = rows.back();
    // With rows 3, 4 and 6 selected and the press on row 4, the distances are 1 to the first row
    // and -2 to the last. DragOver uses them to see where the ends of the block would land.
    m_pressedToFirst = m_pressedIndex - m_dragFirst;
    m_pressedToLast = m_pressedIndex - m_dragLast;
}

bool TCLVContainer::DragOver(const QPoint &viewportPos) const
{
    const int target = topLevelRowAt(viewportPos);
    if (target < 0 || m_dragFirst < 0 || m_pressedIndex < 0)
        return false;
    // Upwards the first row must not pass the top. In the example of StartDrag, target 2 puts it
    // on row 1, while target 0 would put it on -1 and is refused.
    if (target < m_pressedIndex)
        return target - m_pressedToFirst >= 0;
    // Downwards the last row must stay inside the list. In the same example with ten rows, target
    // 7 puts it on row 9, the last one; target 8 would need row 10 and is refused.
    if (target > m_pressedIndex)
        return m_model->rowCount() - 1 >= target - m_pressedToLast;
    return false;
}

void TCLVContainer::DragDrop(QObject *source, const QPoint &viewportPos)
{
    // The point is tested again here, since the release may be somewhere that no mouse move has
    // tested.
    if (!source || source != m_tree || !DragOver(viewportPos))
        return;
    const int target = topLevelRowAt(viewportPos);
    // Moves the block by the distance between press and drop: first row 3, press on 4 and drop on
    // 7 give 6, a shift of 3.
    MoveSelectionTo(m_dragFirst + target - m_pressedIndex);
    m_dragFirst = m_dragLast = -1;
}

// Follows one press of the left button through three states: pending after the press, dragging
// once the mouse has gone far enough, and over at the release, which is either a drop or a plain
// click. Returning true keeps the event from the tree, so a press that was kept needs its moves
// and its release kept as well.
bool TCLVContainer::handleDragMouse(QEvent::Type type, QMouseEvent *mouse)
{
    const QPoint pos = mouse->position().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress: {
        m_pressPending = m_dragging = m_pressHeld = false;
        if (mouse->button() != Qt::LeftButton)
            return false;
        MouseDown(pos);
        m_pressPending = m_pressedIndex >= 0 && !m_dragLocked;
        m_pressPos = pos;
        // The tree would select the pressed row alone: a block of selected rows
        // stays whole until it is clear that the press does not start a drag.
        m_pressHeld = m_pressPending && mouse->modifiers() == Qt::NoModifier &&
                      m_tree->selectionModel()->isRowSelected(m_pressedIndex, QModelIndex()) &&
                      GetSelectedCount() > 1;
        // With a modifier key, on an unselected row or with a single row selected, the tree gets
        // the press and selects as usual; a drag can still follow.
        return m_pressHeld;
    }
    case QEvent::MouseMove:
        // A move event names no button of its own, so the held buttons are asked.
        if (!m_pressPending || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if (!m_dragging) {
            // Below the platform's drag distance this may still be a click. The tree sees these
            // small moves only if it saw the press.
            if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return m_pressHeld;
            // The selection is read now and not at the press, so it includes what the tree made of
            // a press that it was given.
            StartDrag();
            m_dragging = m_dragFirst >= 0;
            // Nothing can be moved, for example because the list was locked after the press. With
            // m_pressPending off, the next moves go to the tree.
            if (!m_dragging) {
                m_pressPending = false;
                return m_pressHeld;
            }
        }
        m_tree->viewport()->setCursor(DragOver(pos) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        // Kept from the tree even if it had the press, as it would otherwise change the selection
        // that is being dragged.
        return true;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton || !m_pressPending)
            return false;
        const bool held = std::exchange(m_pressHeld, false);
        m_pressPending = false;
        if (std::exchange(m_dragging, false)) {
            m_tree->viewport()->unsetCursor();
            // The drag never leaves this list, so its own tree is the source that DragDrop asks
            // for. Over a point that DragOver refuses, the rows stay where they are.
            DragDrop(m_tree, pos);
            // A tree that had the press ends it on its release.
            return held;
        }
        if (held) {
            // A click without a drag: the row alone, as the tree would have done.
            m_tree->selectionModel()->setCurrentIndex(m_model->index(m_pressedIndex, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// --- playlists and export

void TCLVContainer::WritePlaylist(TPlaylistIOClass &writer, const QString &titleFormat) const
{
    // The format is split once, before the loop, and serves all entries.
    const QStringList parts = PlaylistTitleParts(titleFormat);
    // Entries that the writer already held are dropped, so an empty selection leaves it without
    // any.
    writer.ClearEntries();
    for (const TListItemData *item : selectedRows())
        writer.AddEntry(item->FullName(), PlaylistEntryTitle(*item, parts), item->LengthSeconds);
}

void TCLVContainer::ExportRowsetXml(const QString &fileName, bool selectedOnly) const
{
    TListRows rows;
    if (selectedOnly) {
        // Selected subtracks are not exported: a selection of subtracks alone hands SaveRowsetXml
        // an empty list.
        for (int row : selectedTopLevelRows())
            rows << m_model->ItemData(m_model->index(row, 0));
    } else {
        rows = topLevelRows();
    }
    SaveRowsetXml(fileName, rows);
}
