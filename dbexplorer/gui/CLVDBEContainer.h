#pragma once

#include "dbexplorer/core/DBEListRow.h"

#include "mainwindow/gui/CLVContainer.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class IJobProgress;
class QSqlQuery;
class TDBEDataset;
class TSqlConnection;

// The list of the database view: one row per record of a statement on the
// standard record query, read by position, and subtrack rows. A record with
// subtracks carries one empty placeholder child, so it shows an expander; its
// subtracks are read when the user expands it. The rows keep the statement's
// connection for that.
//
// Fills report the row count first (the range), then rows 1, 63, 127, ... (every
// 64th), and ask the cancel query after every record; a cancelled fill leaves the
// list empty. Without callbacks a fill runs silently and cannot be cancelled.
// Failing statements throw EDatabaseError.
class TCLVDBEContainer : public TCLVContainer {
    Q_OBJECT
public:
    // format holds two %d: position and total.
    using TProgressRange = std::function<void(int maximum, int step, const QString &format)>;
    using TProgressStep = std::function<void(int position, const QString &text)>;
    // True when the user cancelled.
    using TCancelQuery = std::function<bool()>;

    TCLVDBEContainer(QWidget *ownerView, QTreeView *tree, const QString &columnsFile, bool option1,
                     bool italicizeMissing, bool option2);
    ~TCLVDBEContainer() override;

    void SetProgressRange(TProgressRange range) { m_progressRange = std::move(range); }
    void SetProgressStep(TProgressStep step) { m_progressStep = std::move(step); }
    void SetCancelQuery(TCancelQuery query) { m_cancelQuery = std::move(query); }
    // The three callbacks on the shared progress window.
    void ConnectProgress(IJobProgress &progress);

    // Database rows are never added file by file.
    void AddFile(const QString &) override {}
    // Also remembers the file as the database view's "Column File" when its
    // settings key exists.
    void CreateColumnsFromFile(const QString &file, QMenu *columnMenu = nullptr,
                               const TColumnMenuClick &onClick = {}) override;

    // The list becomes the dataset's records, sorted as the list was; false when
    // the user cancelled (the list is then empty).
    bool FillFromDataset(const TDBEDataset &dataset);
    // The dataset's subtrack search records after the rows there are; false when
    // cancelled (the list is then empty).
    bool AppendSubtrackResults(const TDBEDataset &dataset);
    // As FillFromDataset, without progress or cancel.
    bool ReloadAll(const TDBEDataset &dataset);

    // The re-reads run the dataset's statement again for the rows' record ids. A
    // row whose record the statement no longer gives is removed, as noted for each.
    // True when the first selected row's record is gone and the row was removed.
    bool RequeryFirstSelected(const TDBEDataset &dataset);
    // False when no top-level row has the id; true when the statement no longer
    // gives it (nothing is removed: the caller fills the list again); else the row
    // is read again and false.
    bool RequeryRecordById(const TDBEDataset &dataset, qint32 id);
    // Every selected row read again, the gone ones removed; true when any was.
    // Nothing happens without a statement.
    bool RequeryItems(const TDBEDataset &dataset);
    // The same for these rows (top-level record rows; others are passed over).
    bool RequeryRows(const TDBEDataset &dataset, const QList<QPersistentModelIndex> &rows);

    // Replaces the row's children by the file's subtracks.
    void LoadSubtracks(TSqlConnection &connection, const QModelIndex &parent, qint64 parentId);

    // Every selected row takes the folder; existence checked again.
    void SetSelectedPaths(const QString &path);
    // The first selected row takes the name's folder and file name.
    void SetFirstSelectedFileName(const QString &fullName);
    void Clear() { ClearList(); }

private:
    // The records of the query as rows, counted and stepped as a fill; false when
    // cancelled.
    bool readRows(QSqlQuery &query, bool subtrackResults, bool progress, std::vector<TListItemData> &rows);
    // Appends the rows with their placeholder children, then sorts again.
    void appendRows(std::vector<TListItemData> rows);
    bool fill(const TDBEDataset &dataset, bool clear, bool subtrackResults, bool progress);
    // The statement's records of the ids, by id.
    QHash<qint64, TListItemData> readIds(const TDBEDataset &dataset, const QList<qint64> &ids) const;
    // The row's data replaced; its subtrack rows follow the new record.
    void replaceRow(const QModelIndex &row, TListItemData data);
    void expanded(const QModelIndex &index);
    static bool hasPlaceholder(const TListItemModel &model, const QModelIndex &row);
    static bool isRecordRow(const QModelIndex &row, const TListItemData *data);

    TDBERowReader m_reader;
    TProgressRange m_progressRange;
    TProgressStep m_progressStep;
    TCancelQuery m_cancelQuery;
    TSqlConnection *m_connection = nullptr;
};
