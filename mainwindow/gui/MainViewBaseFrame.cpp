#include "MainViewBaseFrame.h"

#include "controls/CaptionPanel.h"
#include "PanelLayout.h"
#include "QuickFilterFrame.h"
#include "SummaryFrame.h"

#include "controls/CLVSpeedButton.h"
#include "controls/ImageList.h"
#include "foundation/gui/ToolBarOverflow.h"

#include <QAction>
#include <QEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace {

QAction *broadcastingAction(QObject *owner, const char *name, quint8 event)
{
    auto *action = new QAction(owner);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, owner, [event] { EventManager().Broadcast(event); });
    return action;
}

} // namespace

TMainViewBaseFrame::TMainViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                                       TStandardDatabaseDataModule *standardDataModule,
                                       QWidget *toolbarHostPanel)
    : TViewBaseFrame(owner, mainDataModule, standardDataModule, toolbarHostPanel)
{
    // The main window turns these into its own toggles.
    actToggleSidebar = broadcastingAction(this, "actToggleSidebar", ZvEvent::ToggleSidebar);
    actToggleQuickFilter = broadcastingAction(this, "actToggleQuickFilter", ZvEvent::ToggleQuickFilter);
    actToggleSummary = broadcastingAction(this, "actToggleSummary", ZvEvent::ToggleSummaryPanel);

    layout()->removeWidget(ClientEmbedPanel);
    MainSplitter = new QSplitter(Qt::Horizontal, this);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    MainSplitter->setChildrenCollapsible(false);
    LeftrmPanel = new QWidget(MainSplitter);
    LeftrmPanel->setObjectName(QStringLiteral("LeftrmPanel"));
    MainSplitter->addWidget(LeftrmPanel);
    MainSplitter->addWidget(ClientEmbedPanel);
    MainSplitter->setCollapsible(0, true);
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);
    layout()->addWidget(MainSplitter);

    // The side bar: its tool bar with the close button at the right end, the
    // sub-views below.
    QBoxLayout *side = PanelLayout(LeftrmPanel);
    LeftTopCoolBar = new QWidget(LeftrmPanel);
    LeftTopCoolBar->setObjectName(QStringLiteral("LeftTopCoolBar"));
    LeftTopToolBar = new QToolBar(LeftTopCoolBar);
    LeftTopToolBar->setObjectName(QStringLiteral("LeftTopToolBar"));
    LeftTopToolBar->setIconSize(QSize(16, 16));
    LeftTopToolBar->setMovable(false);
    ShowToolBarOverflowAsMenu(LeftTopToolBar);
    QBoxLayout *bar = PanelLayout(LeftTopCoolBar, QBoxLayout::LeftToRight);
    bar->addWidget(LeftTopToolBar);
    bar->addStretch(1);
    // Right-aligned over the bar and below the tool bar, outside the layout: its
    // width follows the side bar and must not hold the side bar wide.
    CloseLayoutPanel = new QWidget(LeftTopCoolBar);
    CloseLayoutPanel->setObjectName(QStringLiteral("CloseLayoutPanel"));
    CloseLayoutPanel->stackUnder(LeftTopToolBar);
    CloseFrameSpeedButton = new TCLVSpeedButton(CloseLayoutPanel);
    CloseFrameSpeedButton->setObjectName(QStringLiteral("CloseFrameSpeedButton"));
    CloseFrameSpeedButton->SetFlatLook(true);
    CloseFrameSpeedButton->SetCaption(QString(QChar(0x00D7)));
    CloseFrameSpeedButton->setGeometry(0, 0, 22, 22);
    connect(CloseFrameSpeedButton, &TCLVSpeedButton::clicked, actToggleSidebar, &QAction::trigger);
    side->addWidget(LeftTopCoolBar);
    m_sideBarHost = new QWidget(LeftrmPanel);
    m_sideBarHost->setObjectName(QStringLiteral("SideBarHostPanel"));
    side->addWidget(m_sideBarHost, 1);
    LeftrmPanel->installEventFilter(this);

    // The view's content between the quick filter and the summary.
    QBoxLayout *client = PanelLayout(ClientEmbedPanel);
    QuickFilterFrame = new TQuickFilterFrame(ClientEmbedPanel);
    QuickFilterFrame->SetCloseAction(actToggleQuickFilter);
    client->addWidget(QuickFilterFrame);
    m_clientHost = new QWidget(ClientEmbedPanel);
    m_clientHost->setObjectName(QStringLiteral("ClientContentPanel"));
    client->addWidget(m_clientHost, 1);
    SummaryFrame = new TSummaryFrame(ClientEmbedPanel);
    SummaryFrame->SetToggleAction(actToggleSummary);
    SummaryFrame->SetMainDataModule(mainDataModule);
    client->addWidget(SummaryFrame);
    StatusBar = new QStatusBar(ClientEmbedPanel);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    client->addWidget(StatusBar);

    const QColor activeCaption = palette().color(QPalette::Active, QPalette::Highlight);
    QuickFilterFrame->QuickSearchFECaptionPanel->SetCaptionColor(activeCaption);
    SummaryFrame->SummaryPanel->SetCaptionColor(activeCaption);

    MainSplitter->installEventFilter(this);
    // The user's drag is the new width.
    connect(MainSplitter, &QSplitter::splitterMoved, this, [this] {
        m_sideBarWidth = MainSplitter->sizes().value(0);
        LeftrmPanelResize();
    });
}

void TMainViewBaseFrame::SetCloseButtonMargin(int margin)
{
    m_closeButtonMargin = margin;
    PlaceCloseButton();
}

void TMainViewBaseFrame::SetClientWidget(QWidget *widget)
{
    DockInPanel(m_clientHost, widget);
}

void TMainViewBaseFrame::AddSideBarAction(QAction *action)
{
    LeftTopToolBar->addAction(action);
}

int TMainViewBaseFrame::SideBarWidth() const
{
    return m_sideBarWidth;
}

void TMainViewBaseFrame::SetSideBarWidth(int width)
{
    m_sideBarWidth = qMax(0, width);
    ApplySideBarWidth();
    // A shown side bar tells its new state from its resize; a hidden one waits.
    PlaceCloseButton();
}

// The splitter has a meaningful size only while it is shown: the width is kept here
// and given to it whenever it is laid out. It is given whole even where the splitter
// has less room (a narrow window, or sizes not yet laid out after a switch): the
// splitter squeezes the side bar for as long as it must and gives it its width back
// once there is room, where a cut-down width would stay.
void TMainViewBaseFrame::ApplySideBarWidth()
{
    const QList<int> sizes = MainSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (!MainSplitter->isVisible() || total <= 0)
        return;
    MainSplitter->setSizes({m_sideBarWidth, qMax(1, total - m_sideBarWidth)});
}

bool TMainViewBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MainSplitter && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        ApplySideBarWidth();
    if (watched == LeftrmPanel && event->type() == QEvent::Resize)
        LeftrmPanelResize();
    return TViewBaseFrame::eventFilter(watched, event);
}

void TMainViewBaseFrame::LeftrmPanelResize()
{
    TGeneralEventObject payload(IsSideBarCollapsed() ? QString() : QStringLiteral("Visible"));
    EventManager().Broadcast(ZvEvent::SidebarVisibility, &payload);
    PlaceCloseButton();
}

void TMainViewBaseFrame::PlaceCloseButton()
{
    const int panelWidth = qMax(0, m_sideBarWidth - m_closeButtonMargin);
    CloseLayoutPanel->setGeometry(m_sideBarWidth - panelWidth, 0, panelWidth,
                                  CloseFrameSpeedButton->height());
    CloseFrameSpeedButton->move(qMax(0, panelWidth - CloseFrameSpeedButton->width()), 0);
}
