#pragma once

#include "ViewBaseFrame.h"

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
    void LeftrmPanelResize();
    void ApplySideBarWidth();
    void PlaceCloseButton();

    QWidget *m_sideBarHost;
    QWidget *m_clientHost;
    int m_closeButtonMargin = 0;
    int m_sideBarWidth = kDesignedSideBarWidth;
};
