#pragma once

#include "database/core/SqlCondition.h"
#include "mainwindow/gui/SubViewFrame.h"

// The sub-view "DBE Album View" of the database view: the library's albums with
// their filter. The frame stands in the side bar with what the database view
// calls on it; its album list comes later and leaves these calls as they are.
// Until then it stands for all albums at once: loading the album list has the
// database view list every file, as soon as the frame is seen.
class TDBENewAlbumFrameFrame : public TSubViewFrame {
    Q_OBJECT
public:
    explicit TDBENewAlbumFrameFrame(QWidget *owner);

    void GetStatusText(int itemCount, QString &text) override;

    // Rebuilds the album list from the library.
    void ReloadAlbums();
    // Empties the database list, then rebuilds the album list.
    void ClearListAndReload();
    // The album filter's condition for file lists; empty when it restricts nothing.
    TSqlCondition GetFileListWhere() const;
    void FillFilterLibraries();
    void RepaintFilter();
    void LoadAllThumbnails();
    // The album summary panel above the list.
    void SetAlbumSummaryVisible(bool visible) { m_albumSummaryVisible = visible; }
    bool IsAlbumSummaryVisible() const { return m_albumSummaryVisible; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void listEveryFile();

    QWidget *m_owner;
    bool m_albumSummaryVisible = true;
    bool m_listPending = false;
};
