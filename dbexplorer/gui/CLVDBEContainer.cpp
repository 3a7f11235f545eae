/*
 * Fills the explorer's list from a dataset and keeps its rows in step with the database
 * afterwards. The filling functions share fill(), which reads all rows first and only then adds
 * them to the model. Files with MixMaster 1 get an empty child so that they can be opened, and
 * expanded() swaps it for the real subtracks. The requery functions read records again by id
 * through readIds() and hand them to replaceRow(). Opening a row uses the connection remembered by
 * the last fill of file rows, which must therefore still exist.
 */
#include "CLVDBEContainer.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"

#include "database/core/DatabaseError.h"
#include "database/core/JobProgress.h"
#include "foundation/core/MessageService.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Calverin Design\\Zelvar2\\DBE");
const QString kItemOfFormat = QStringLiteral("Item %d of %d");
constexpr int kRangeStep = 32;
constexpr int kStepEvery = 64;

// next() returns false at the end of the rows and on an error alike; the last error tells them
// apart after a read loop.
void throwOnError(const QSqlQuery &query)
{
    if (query.lastError().isValid())
        throw EDatabaseError(query.lastError().text());
}

} // namespace

TCLVDBEContainer::TCLVDBEContainer(QWidget *ownerView, QTreeView *tree, const QString &columnsFile,
                                   bool option1, bool italicizeMissing, bool option2)
    : TCLVContainer(ownerView, tree, columnsFile, option1, italicizeMissing, option2), m_reader(DateMask())
{
    SetCurrentRow({});
    SetSettingsKey(kSettingsKey);
    SetTemplateKind(2);
    connect(tree, &QTreeView::expanded, this, &TCLVDBEContainer::expanded);
}

TCLVDBEContainer::~TCLVDBEContainer() = default;

// The callbacks hold a reference to progress, so it must live as long as fills can run. Without
// this call filling reports nothing and cannot be cancelled.
void TCLVDBEContainer::ConnectProgress(IJobProgress &progress)
{
    m_progressRange = [&progress](int maximum, int step, const QString &format) {
        progress.SetProgressRange(maximum, step, format);
    };
    m_progressStep = [&progress](int position, const QString &text) { progress.SetProgress(position, text); };
    m_cancelQuery = [&progress] { return progress.IsProgressCancelled(); };
}

void TCLVDBEContainer::CreateColumnsFromFile(const QString &file, QMenu *columnMenu,
                                             const TColumnMenuClick &onClick)
{
    TCLVContainer::CreateColumnsFromFile(file, columnMenu, onClick);
    RememberColumnsFile();
}

// --- filling

bool TCLVDBEContainer::readRows(QSqlQuery &query, bool subtrackResults, bool progress,
                                std::vector<TListItemData> &rows)
{
    int count = 0;
    while (query.next()) {
        TListItemData &row = rows.emplace_back();
        if (subtrackResults)
            row = m_reader.ReadSubtrackResult(query);
        else
            m_reader.ReadRecord(query, row);
        ++count;
        if (!progress)
            continue;
        // Reports at the first row and then at rows 63, 127, 191 and so on.
        if (m_progressStep && (count == 1 || (count + 1) % kStepEvery == 0))
            m_progressStep(count, row.FileName);
        if (m_cancelQuery && m_cancelQuery())
            return false;
    }
    throwOnError(query);
    return true;
}

void TCLVDBEContainer::appendRows(std::vector<TListItemData> rows)
{
    TListItemModel *model = Model();
    // Taken before appending: with 10 rows in the list, element 2 of the new ones becomes row 12.
    // The expandable rows are noted now because the vector is moved away below.
    const int first = model->rowCount();
    std::vector<int> expandable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].MixMaster == 1 && !rows[i].IsSubtrack)
            expandable.push_back(first + int(i));
    }
    model->AppendRows(std::move(rows));
    // An empty child gives the expander; the subtracks replace it when expanded.
    for (const int row : expandable)
        model->AppendRow(TListItemData(), model->index(row, 0));
}

// Returns false only after a cancel; a failing query throws. The progress flag switches on both
// reporting and cancelling.
bool TCLVDBEContainer::fill(const TDBEDataset &dataset, bool clear, bool subtrackResults, bool progress)
{
    SetLoading(true);
    const auto loaded = qScopeGuard([this] { SetLoading(false); });
    // Subtrack results leave the connection of the file rows alone.
    if (!subtrackResults)
        m_connection = &dataset.Connection();
    int expected = 0;
    if (progress && m_progressRange) {
        expected = dataset.RecordCount();
        m_progressRange(expected, kRangeStep, kItemOfFormat);
    }
    SetCurrentRow({});
    if (clear) {
        ClearList();
        // Shows the emptied list now, since painting is off during the read.
        Repaint();
    }
    QTreeView *tree = GetTree();
    tree->setUpdatesEnabled(false);
    // The guards run on return and on exception alike, in reverse order: painting comes back
    // first, then the loading state ends.
    const auto repaint = qScopeGuard([tree] { tree->setUpdatesEnabled(true); });

    QSqlQuery query = dataset.Open();
    std::vector<TListItemData> rows;
    rows.reserve(std::size_t(expected));
    if (!readRows(query, subtrackResults, progress, rows)) {
        // A cancel empties the whole list, so a cancelled append also drops the rows that were
        // there before.
        ClearList();
        return false;
    }
    appendRows(std::move(rows));
    ReapplySort();
    return true;
}

bool TCLVDBEContainer::FillFromDataset(const TDBEDataset &dataset)
{
    return fill(dataset, true, false, true);
}

bool TCLVDBEContainer::AppendSubtrackResults(const TDBEDataset &dataset)
{
    return fill(dataset, false, true, true);
}

bool TCLVDBEContainer::ReloadAll(const TDBEDataset &dataset)
{
    // Without progress no cancel is asked for, so fill() cannot return false here.
    fill(dataset, true, false, false);
    return true;
}

// --- subtracks

bool TCLVDBEContainer::hasPlaceholder(const TListItemModel &model, const QModelIndex &row)
{
    // A file with one real subtrack also has one child; IsSubtrack on that child tells it from the
    // placeholder.
    if (model.rowCount(row) != 1)
        return false;
    const TListItemData *child = model.ItemData(model.index(0, 0, row));
    return child && !child->IsSubtrack;
}

void TCLVDBEContainer::LoadSubtracks(TSqlConnection &connection, const QModelIndex &parent, qint64 parentId)
{
    TListItemModel *model = Model();
    // Children hang on column 0, and a persistent index stays right while the model changes.
    const QPersistentModelIndex row(parent.siblingAtColumn(0));
    const TListItemData *file = model->ItemData(row);
    if (!file)
        return;
    // The subtracks are read in full before the children are touched. If the query fails, the
    // placeholder remains and opening the row again retries.
    QSqlQuery query = TDBEDataset::Run(connection, DBEStatements::SubtrackRows(parentId));
    std::vector<TListItemData> subtracks;
    while (query.next())
        subtracks.push_back(m_reader.ReadSubtrack(query, *file));
    throwOnError(query);
    model->RemoveChildren(row);
    model->AppendRows(std::move(subtracks), row);
}

void TCLVDBEContainer::expanded(const QModelIndex &index)
{
    TListItemModel *model = Model();
    const QModelIndex row = index.siblingAtColumn(0);
    // Rows already loaded have no placeholder and are not read again.
    if (!m_connection || row.parent().isValid() || !hasPlaceholder(*model, row))
        return;
    // This runs as a slot, and exceptions must not pass through Qt's event handling, so the error
    // ends in a message.
    try {
        LoadSubtracks(*m_connection, row, model->ItemData(row)->Id);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
}

// --- re-reading rows

bool TCLVDBEContainer::isRecordRow(const QModelIndex &row, const TListItemData *data)
{
    // Subtrack rows, children or search results, are no records of the statement.
    return row.isValid() && !row.parent().isValid() && data && !data->IsSubtrack;
}

QHash<qint64, TListItemData> TCLVDBEContainer::readIds(const TDBEDataset &dataset,
                                                       const QList<qint64> &ids) const
{
    // Ids that the dataset does not return are simply absent, which the callers take as the record
    // being gone.
    QHash<qint64, TListItemData> found;
    dataset.ForEachRecordOf(ids, [&](const QSqlQuery &record) {
        TListItemData row;
        m_reader.ReadRecord(record, row);
        found.insert(row.Id, std::move(row));
    });
    return found;
}

void TCLVDBEContainer::replaceRow(const QModelIndex &row, TListItemData data)
{
    TListItemModel *model = Model();
    // Asked before the children go, since the row may lose its expanded state with them.
    const bool wasExpanded = GetTree()->isExpanded(row);
    TListItemData *item = model->ItemData(row);
    *item = std::move(data);
    // The old children belong to the previous contents. A file whose MixMaster is no longer 1 gets
    // no new child and so loses its expander.
    model->RemoveChildren(row);
    if (item->MixMaster == 1) {
        // An open row shows its subtracks at once; a closed one reads them when opened.
        if (wasExpanded && m_connection)
            LoadSubtracks(*m_connection, row, item->Id);
        else
            model->AppendRow(TListItemData(), row);
    }
    model->RowChanged(row);
}

bool TCLVDBEContainer::RequeryFirstSelected(const TDBEDataset &dataset)
{
    const QModelIndex node = GetFirstSelectedNode();
    const TListItemData *data = ItemData(node);
    if (!isRecordRow(node, data))
        return false;
    // Copied, because data points into the model and the row may be replaced or removed.
    const qint64 id = data->Id;
    QHash<qint64, TListItemData> found = readIds(dataset, {id});
    if (!found.contains(id)) {
        Model()->RemoveRow(node);
        return true;
    }
    replaceRow(node, found.take(id));
    return false;
}

bool TCLVDBEContainer::RequeryRecordById(const TDBEDataset &dataset, qint32 id)
{
    TListItemModel *model = Model();
    QModelIndex node;
    for (int row = 0; row < model->rowCount() && !node.isValid(); ++row) {
        const QModelIndex at = model->index(row, 0);
        const TListItemData *data = model->ItemData(at);
        if (data->Id == id && !data->IsSubtrack)
            node = at;
    }
    if (!node.isValid())
        return false;
    QHash<qint64, TListItemData> found = readIds(dataset, {id});
    if (!found.contains(id))
        return true;
    replaceRow(node, found.take(id));
    return false;
}

bool TCLVDBEContainer::RequeryItems(const TDBEDataset &dataset)
{
    // Persistent, because removing a row shifts those below it.
    QList<QPersistentModelIndex> selected;
    for (const QModelIndex &node : SelectedNodes())
        selected << QPersistentModelIndex(node);
    return RequeryRows(dataset, selected);
}

bool TCLVDBEContainer::RequeryRows(const TDBEDataset &dataset, const QList<QPersistentModelIndex> &given)
{
    if (!dataset.IsActive())
        return false;
    QList<QPersistentModelIndex> rows;
    QList<qint64> ids;
    // Indexes with the same item behind them count once.
    QSet<const TListItemData *> seen;
    for (const QPersistentModelIndex &node : given) {
        const TListItemData *data = ItemData(node);
        if (!isRecordRow(node, data) || seen.contains(data))
            continue;
        seen.insert(data);
        rows << node;
        ids << data->Id;
    }
    if (rows.isEmpty())
        return false;
    // One read serves all rows; ids[i] belongs to rows[i].
    QHash<qint64, TListItemData> found = readIds(dataset, ids);
    bool removed = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].isValid())
            continue;
        if (found.contains(ids[i])) {
            // value() copies instead of taking, so a second row with the same id still finds its
            // record.
            replaceRow(rows[i], found.value(ids[i]));
        } else {
            // If rows 3 and 5 are both gone, removing row 3 moves the second index to row 4, where
            // its item now is.
            Model()->RemoveRow(rows[i]);
            removed = true;
        }
    }
    return removed;
}

// --- paths

void TCLVDBEContainer::SetSelectedPaths(const QString &path)
{
    TListItemModel *model = Model();
    for (const QModelIndex &node : SelectedNodes()) {
        TListItemData *data = model->ItemData(node);
        if (data->IsSubtrack)
            continue;
        data->Path = path;
        // Asks the disk after Path has changed, so that the flag describes the file at its new
        // place.
        data->FileExists = QFileInfo::exists(data->FullName());
        model->RowChanged(node);
    }
}

void TCLVDBEContainer::SetFirstSelectedFileName(const QString &fullName)
{
    const QModelIndex node = GetFirstSelectedNode();
    TListItemData *data = ItemData(node);
    if (!data)
        return;
    const QFileInfo file(fullName);
    // "D:/Music/a.mp3" gives the path "D:/Music", without a closing slash, and the name "a.mp3".
    data->Path = file.path();
    data->FileName = file.fileName();
    data->FileExists = file.exists();
    Model()->RowChanged(node);
}
