#pragma once

#include "database/core/AlbumSplitData.h"

#include <QWidget>

class QAction;
class QPushButton;
class QTreeWidget;

// The handler's divide list: one row per differing album text of the album's
// files, each to become a new album or to join an existing one.
class TAlbumSplitMergeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAlbumSplitMergeFrame(QWidget *parent = nullptr);

    // Throws EDatabaseError when the library cannot be read.
    void Fill(int pictureId);

    int RowCount() const { return int(m_data.Rows.size()); }
    const TAlbumSplitData &Data() const { return m_data; }
    QString CandidateTextList() const { return m_data.CandidateTextList(); }
    int CandidateId(int index) const { return m_data.CandidateId(index); }
    // Every row, the held-back one added back, as the pass carries them out.
    void AppendSplitItems(TSplitStorageList &list) const { m_data.AppendSplitItems(m_data.Rows, list); }

    // The action editor for the focused row.
    void ChangeFocusedRow();

    QTreeWidget *AlbumListView = nullptr;
    QAction *actChange = nullptr;
    QPushButton *ChangeButton = nullptr;

private:
    void showRows();
    void updateActions();

    TAlbumSplitData m_data;
};
