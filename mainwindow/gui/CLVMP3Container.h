#pragma once

#include "CLVContainer.h"

#include "mainwindow/core/AudioFolderScan.h"
#include "tagmodel/SubtrackManager.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMP3Object;

// The list of the audio-file explorer: the audio files of one folder, or of a
// folder tree, each row read from the file's stream properties and tags, with a
// child row for every subtrack of a mixed file.
//
// A scan only gathers file names; FillTree then makes one bare row per file and
// reads them all, reporting progress every 32 rows and asking the cancel query
// after each. Rows made later (AddFile) or read again (RefreshSelected) are read
// at once. The folder tree starts scans and connects the three callbacks to the
// progress window; without them a scan runs silently and cannot be cancelled.
class TCLVMP3Container : public TCLVContainer {
    Q_OBJECT
public:
    // position -1 only sets the text.
    using TProgressStep = std::function<void(int position, const QString &text)>;
    // format holds two %d: position and total.
    using TProgressStart = std::function<void(int total, int step, const QString &format)>;
    // True when the user cancelled.
    using TCancelQuery = std::function<bool()>;

    TCLVMP3Container(QWidget *ownerView, QTreeView *tree, const QString &columnsFile, bool option1,
                     bool italicizeMissing, bool option2);
    ~TCLVMP3Container() override;

    void SetProgressStep(TProgressStep step) { m_progressStep = std::move(step); }
    void SetProgressStart(TProgressStart start) { m_progressStart = std::move(start); }
    void SetCancelQuery(TCancelQuery query);

    // Scans subfolders too; the view copies the setting "Recurse SubDirs" here.
    bool IsRecursive() const { return m_recursive; }
    void SetRecursive(bool recursive) { m_recursive = recursive; }

    // Empties the list and gathers the folder's files (with the recursive flag);
    // true when cancelled. The caller then fills the tree, or clears the files
    // after a cancel.
    bool LoadFolder(const QString &folder);
    // The same over the folder and all its subfolders, whatever the flag.
    bool ScanFolderRecursive(const QString &folder);
    // One row per gathered file, all read, then sorted as the list was.
    void FillTree();
    // Empties the file list and the tree; the folder list stays.
    void ClearFiles();

    // Appends a read row for a file not listed yet (compared exactly).
    void AddFile(const QString &fullName) override;
    void AddFileIfNew(const QString &fullName) { AddFile(fullName); }
    // Reads the selected files again, with their subtracks, and sorts again.
    void RefreshSelected() override;
    // Drops the rows of files that no longer exist.
    void RemoveMissingFiles() override;
    // Also remembers the file as the explorer's "Column File" when its settings
    // key exists.
    void CreateColumnsFromFile(const QString &file, QMenu *columnMenu = nullptr,
                               const TColumnMenuClick &onClick = {}) override;

    // The first selected row takes the new name (without folder).
    void RenameFirstSelected(const QString &newName);
    // Drops the files outside the scanned folders: after a tree scan, rows whose
    // folder is not listed; after a single-folder scan, rows of another folder.
    void RemoveRowsOutsideFolders();
    int GetFolderCount() const { return int(m_scan.Folders().size()); }

    const QStringList &FileList() const { return m_scan.Files(); }
    const QStringList &FolderList() const { return m_scan.Folders(); }
    bool IsCancelled() const { return m_scan.Cancelled(); }
    int RowsRead() const { return m_rowsRead; }

private:
    bool scan(const QString &folder, bool recursive, bool announce);
    void initializeRow(const QModelIndex &row, TListItemData &data);
    // Loads the file into the reader: what LoadTagsChecked answered.
    bool loadFile(const QString &fullName);
    // Loads the file and fills the row from it; the row keeps its id.
    void readFile(const QString &fullName, TListItemData &row);
    // Replaces the row's children by the subtracks of the file in the reader.
    void replaceSubtrackRows(const QModelIndex &row, const TListItemData &fileRow);
    bool cancelQueried();

    TSubtrackManager m_subtracks;
    TProgressStep m_progressStep;
    TProgressStart m_progressStart;
    TCancelQuery m_cancelQuery;
    TAudioFolderScan m_scan;
    int m_rowsRead = 0;
    std::unique_ptr<TMP3Object> m_reader;
    bool m_recursive = false;
    // What filled the folder list: a tree scan or a single folder.
    bool m_lastScanWasTree = false;
};
