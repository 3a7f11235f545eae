#pragma once

#include "database/core/SqlCondition.h"
#include "mainwindow/gui/SubViewFrame.h"

class QAction;

// The sub-view "DBE Custom View" of the database view: the browse tree over the
// library. The frame stands in the side bar with what the database view calls on
// it; the tree comes later and leaves these calls as they are.
class TDBENewCustomViewFrame : public TSubViewFrame {
    Q_OBJECT
public:
    explicit TDBENewCustomViewFrame(QWidget *owner);

    void GetStatusText(int itemCount, QString &text) override;

    // Runs the focus handling of the focused node again, even when its statement
    // is the one it sent last, so the list shows that node's files again.
    void RequeryFocusedNode();
    // Library or volume of the focused node; -1 when it is none.
    int GetSelectedLibraryId() const;
    int GetSelectedVolumeId() const;
    // The filter's condition; empty when it restricts nothing.
    TSqlCondition GetFilterWhere() const;
    void SetShowTreeLines(bool show);
    bool ShowTreeLines() const { return m_treeLines; }
    void RepaintFilter();

    // Rebuilds the tree.
    QAction *actDoRefresh;
    QAction *actSynchronizeVolume;

private:
    bool m_treeLines = true;
};
