#pragma once

#include "database/core/AlbumSplitData.h"

#include <QWidget>

class QTreeWidget;

// The handler's rename list: the album texts of the album's files, one of which
// the whole album may take.
class TAlbumJoinFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAlbumJoinFrame(QWidget *parent = nullptr);

    // Throws EDatabaseError when the library cannot be read.
    void Fill(int pictureId);

    // The focused row; false when no row is focused.
    bool FocusedRow(TAlbumJoinRow &row) const;

    QTreeWidget *AlbumListView = nullptr;

signals:
    // The user picked a row.
    void RowChosen();
    void FocusChanged();

private:
    QList<TAlbumJoinRow> m_rows;
};
