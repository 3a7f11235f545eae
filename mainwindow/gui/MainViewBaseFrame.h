#pragma once

#include "ViewBaseFrame.h"

#include "mainwindow/core/ListItemData.h"

#include <optional>

class QAction;
class QSplitter;
class QStatusBar;
class TCLVSpeedButton;
class TQuickFilterFrame;
class TSummaryFrame;

// Base of the two main views (file explorer and database explorer): the side bar
// on the left, the quick-filter bar above the view's content, the summary strip
// and a status bar below it.
class TMainViewBaseFrame : public TViewBaseFrame {
    Q_OBJECT
public:
    // A side bar this narrow or narrower counts as collapsed.
    static constexpr int kCollapsedWidth = 6;
    static constexpr int kDesignedSideBarWidth = 390;

    TMainViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                       TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);

    void SetCloseButtonMargin(int margin);
    int CloseButtonMargin() const { return m_closeButtonMargin; }

    // The view's list or other content, between the quick filter and the summary.
    void SetClientWidget(QWidget *widget);
    // Where the side bar's sub-views are docked.
    QWidget *SideBarHostPanel() const { return m_sideBarHost; }
    // A button of the side bar's top tool bar (the close button stays at the right end).
    void AddSideBarAction(QAction *action);

    // The status line below the list tells what is selected ("Misc Strings" 58, 59, 60; each
    // with its word for one file where the list shows one): with count 0 the list's rows and
    // size, with 1 the file's name and figures, with more the selection's totals. A long name
    // gives way, shortened in its middle, to the figures after it, which stay whole, also when
    // the line narrows later.
    void ShowSelectionStatus(int count, int visible, qint64 listSize, const TListItemData &one,
                             const TSelectionStruct &many);

    int SideBarWidth() const;
    // 0 collapses the side bar.
    void SetSideBarWidth(int width);
    bool IsSideBarCollapsed() const { return SideBarWidth() <= kCollapsedWidth; }

    QSplitter *MainSplitter;
    QWidget *LeftrmPanel;
    QWidget *LeftTopCoolBar;
    QToolBar *LeftTopToolBar;
    QWidget *CloseLayoutPanel;
    TCLVSpeedButton *CloseFrameSpeedButton;
    TQuickFilterFrame *QuickFilterFrame;
    TSummaryFrame *SummaryFrame;
    QStatusBar *StatusBar;
    QAction *actToggleSidebar;
    QAction *actToggleQuickFilter;
    QAction *actToggleSummary;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TSelectionStatus {
        int Count = 0;
        int Visible = 0;
        qint64 ListSize = 0;
        TListItemData One;
        TSelectionStruct Many;
    };
    void showSelectionStatus();
    void LeftrmPanelResize();
    void ApplySideBarWidth();
    void PlaceCloseButton();

    QWidget *m_sideBarHost;
    QWidget *m_clientHost;
    int m_closeButtonMargin = 0;
    int m_sideBarWidth = kDesignedSideBarWidth;
    std::optional<TSelectionStatus> m_selectionStatus;
};
