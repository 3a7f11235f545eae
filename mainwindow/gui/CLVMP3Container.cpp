/*
 * Lists audio files in two steps that share m_scan: a scan gathers the names, then FillTree sizes
 * the tree to match and asks the model for each row. That request comes back through the row
 * initializer to initializeRow, which finds the file by row number, loads it into the one shared
 * reader, copies the result into the row and hangs the subtracks below it. AddFile and
 * RefreshSelected load through the same reader without going through the initializer. After a scan
 * that was not cancelled the list stays marked as loading until FillTree ends.
 */
#include "CLVMP3Container.h"

#include "foundation/core/TranslationEngine.h"
#include "mainwindow/core/MP3ListRow.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Calverin Design\\Zelvar2\\MP3E");
constexpr int kProgressStep = 32;

} // namespace

TCLVMP3Container::TCLVMP3Container(QWidget *ownerView, QTreeView *tree, const QString &columnsFile,
                                   bool option1, bool italicizeMissing, bool option2)
    : TCLVContainer(ownerView, tree, columnsFile, option1, italicizeMissing, option2),
      // Damaged tags are reported in boxes, as on every read of the file lists.
      m_reader(std::make_unique<TMP3Object>(true, true, false))
{
    // The lambda holds this, so it must not stay in the model once the container is gone; the
    // destructor replaces it with an empty one.
    Model()->SetRowInitializer(
        [this](const QModelIndex &row, TListItemData &data) { initializeRow(row, data); });
    SetCurrentRow({});
    SetSettingsKey(kSettingsKey);
    SetTemplateKind(1);
}

TCLVMP3Container::~TCLVMP3Container()
{
    // The model may outlive the container for a moment (it is a child of it).
    Model()->SetRowInitializer({});
}

void TCLVMP3Container::SetCancelQuery(TCancelQuery query)
{
    // The query is moved into the member first and handed to the scan from there, since the
    // parameter is empty after the move. Scan and FillTree thus ask the same question.
    m_cancelQuery = std::move(query);
    m_scan.SetCancelQuery(m_cancelQuery);
}

bool TCLVMP3Container::cancelQueried()
{
    return m_cancelQuery && m_cancelQuery();
}

// --- scanning

bool TCLVMP3Container::scan(const QString &folder, bool recursive, bool announce)
{
    SetLoading(true);
    ClearList();
    Repaint();
    m_scan.Clear();
    // RemoveRowsOutsideFolders reads this later to decide how to compare a row's folder with the
    // scanned ones.
    m_lastScanWasTree = recursive;
    if (announce && m_progressStep)
        m_progressStep(-1, TTranslationEngine::Create()->GetText(QStringLiteral("Explorer List"), 1));
    if (recursive)
        m_scan.ScanTree(folder);
    else
        m_scan.ScanFolder(folder);
    // A cancelled scan fills nothing, so the list is no longer loading.
    SetLoading(!m_scan.Cancelled());
    return m_scan.Cancelled();
}

bool TCLVMP3Container::LoadFolder(const QString &folder)
{
    return scan(folder, m_recursive, true);
}

bool TCLVMP3Container::ScanFolderRecursive(const QString &folder)
{
    return scan(folder, true, false);
}

void TCLVMP3Container::ClearFiles()
{
    m_scan.Files().clear();
    ClearList();
}

void TCLVMP3Container::FillTree()
{
    // Row ids restart at 0 with each fill and follow the order of the file list.
    m_rowsRead = 0;
    const int files = int(m_scan.Files().size());
    if (m_progressStart)
        m_progressStart(files, kProgressStep,
                        TTranslationEngine::Create()->GetText(QStringLiteral("Explorer List"), 2));
    SetLoading(true);
    SetCurrentRow({});
    {
        // Rows gain children while they are read: nothing may paint meanwhile,
        // even when the cancel query lets events through.
        QTreeView *tree = GetTree();
        tree->setUpdatesEnabled(false);
        const auto repaint = qScopeGuard([tree] { tree->setUpdatesEnabled(true); });
        TListItemModel *model = Model();
        // Top-level row n stands for file n of the scan, and a bare row has no other link to its
        // file.
        model->SetTopLevelCount(files);
        for (int row = 0; row < files; ++row) {
            // The returned item is not needed; asking for it is what gets the row read.
            model->ItemData(model->index(row, 0));
            if (cancelQueried()) {
                // Rows already read are dropped too, so a cancel leaves an empty list and not a
                // partial one. The guard turns painting on again on this way out as well.
                ClearFiles();
                SetLoading(false);
                return;
            }
        }
    }
    // Sorting has to wait until every row is read, because an unread row finds its file by its
    // position.
    ReapplySort();
    SetLoading(false);
}

// --- reading rows

bool TCLVMP3Container::loadFile(const QString &fullName)
{
    // One reader serves all files, so what the previous file left is dropped before the next load.
    m_reader->ResetTags();
    return m_reader->LoadTagsChecked(fullName, true, true, true, true);
}

void TCLVMP3Container::readFile(const QString &fullName, TListItemData &row)
{
    const bool loaded = loadFile(fullName);
    ReadMP3ObjectIntoRow(*m_reader, loaded, fullName, row.Id, FormatFileDate(fullName), row);
}

void TCLVMP3Container::replaceSubtrackRows(const QModelIndex &row, const TListItemData &fileRow)
{
    // Works from whatever file the reader holds, so it must directly follow the load of this row's
    // file. The old children go first, even when the file has no mix tag any more.
    TListItemModel *model = Model();
    model->RemoveChildren(row);
    if (!m_reader->HasMixTag())
        return;
    m_subtracks.SetXML(m_reader->GetMixTag());
    for (int i = 0; i < m_subtracks.GetCount(); ++i)
        model->AppendRow(MakeSubtrackRow(fileRow, *m_subtracks.GetSubtrack(i)), row);
}

void TCLVMP3Container::initializeRow(const QModelIndex &row, TListItemData &data)
{
    // Subtrack rows are made filled; a refresh of one has nothing to read.
    if (row.parent().isValid())
        return;
    // A path or file name in the row means it was read before. It then goes by its own name, since
    // after a sort its position no longer matches the file list.
    const bool again = !data.Path.isEmpty() || !data.FileName.isEmpty();
    const QStringList &files = m_scan.Files();
    // value() gives an empty string when the row number is past the end of the file list, and the
    // row then stays bare.
    const QString file = again ? data.FullName() : files.value(row.row());
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        // A row read before keeps what it showed, drawn as missing.
        if (again)
            data.FileExists = false;
        return;
    }
    // Set before the read, because readFile passes the row's own id back into it. A repeated read
    // therefore keeps the id it had.
    if (!again)
        data.Id = m_rowsRead;
    readFile(file, data);
    replaceSubtrackRows(row, data);
    if (again)
        return;
    // Progress is told after the first row and then once per 32 rows: before is 0, 30, 62, so the
    // positions sent are 1, 31 and 63. Rows read again have already returned and do not count.
    const int before = m_rowsRead++;
    if (m_progressStep && (before == 0 || before % kProgressStep == kProgressStep - 2))
        m_progressStep(m_rowsRead, data.FileName);
}

// --- single files

void TCLVMP3Container::AddFile(const QString &fullName)
{
    QStringList &files = m_scan.Files();
    if (files.contains(fullName))
        return;
    // The name is listed before the file is read, so adding it a second time does nothing, even if
    // the file turned out to be empty. An empty file uses up no row id.
    files << fullName;
    TListItemData row;
    const bool loaded = loadFile(fullName);
    // An empty file keeps an empty row.
    if (m_reader->GetFileSize() != 0)
        ReadMP3ObjectIntoRow(*m_reader, loaded, fullName, m_rowsRead++, FormatFileDate(fullName), row);
    Model()->AppendRow(row);
}

void TCLVMP3Container::RefreshSelected()
{
    TListItemModel *model = Model();
    const qsizetype files = m_scan.Files().size();
    // Replacing subtracks removes and inserts rows while the loop runs, so the selection is first
    // copied into persistent indexes. Selected subtrack rows are left out, as they are rebuilt
    // with their file.
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex &node : SelectedNodes()) {
        if (!node.parent().isValid() && node.row() < files)
            rows << QPersistentModelIndex(node);
    }
    for (const QPersistentModelIndex &row : std::as_const(rows)) {
        TListItemData *data = model->ItemData(row);
        if (!data)
            continue;
        const QString file = data->FullName();
        if (QFileInfo::exists(file)) {
            readFile(file, *data);
            replaceSubtrackRows(row, *data);
        } else {
            // The row stays with its old contents and is only marked as missing;
            // RemoveMissingFiles is what drops it.
            data->FileExists = false;
        }
        model->RowChanged(row);
    }
    ReapplySort();
}

void TCLVMP3Container::RemoveMissingFiles()
{
    TListItemModel *model = Model();
    // Runs from the last row up, so that removing one does not shift the rows still to be checked.
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const QModelIndex node = model->index(row, 0);
        if (!QFileInfo::exists(model->ItemData(node)->FullName()))
            model->RemoveRow(node);
    }
}

void TCLVMP3Container::RemoveRowsOutsideFolders()
{
    TListItemModel *model = Model();
    const QStringList &folders = m_scan.Folders();
    // Empty when no folder was scanned. Each row path ends in a slash by the time it is compared,
    // so no row matches and all of them go.
    const QString onlyFolder = folders.value(0);
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const QModelIndex node = model->index(row, 0);
        TListItemData *data = model->ItemData(node);
        bool keep;
        if (m_lastScanWasTree) {
            keep = folders.contains(data->Path);
        } else {
            // The slash is added to the row itself, not to a copy: "/music" is stored as "/music/"
            // and then compared with the scanned folder.
            if (!data->Path.endsWith(QLatin1Char('/')))
                data->Path += QLatin1Char('/');
            keep = data->Path == onlyFolder;
        }
        if (!keep)
            model->RemoveRow(node);
    }
}

void TCLVMP3Container::RenameFirstSelected(const QString &newName)
{
    // Changes the name shown in the row only; no file is renamed on disk here.
    const QModelIndex node = GetFirstSelectedNode();
    if (TListItemData *data = Model()->ItemData(node)) {
        data->FileName = newName;
        Model()->RowChanged(node);
        contentChanged();
    }
}

void TCLVMP3Container::CreateColumnsFromFile(const QString &file, QMenu *columnMenu,
                                             const TColumnMenuClick &onClick)
{
    TCLVContainer::CreateColumnsFromFile(file, columnMenu, onClick);
    RememberColumnsFile();
}
