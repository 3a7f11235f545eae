#include "MainViewBaseFrame.h"

#include "controls/CaptionPanel.h"
#include "PanelLayout.h"
#include "QuickFilterFrame.h"
#include "SummaryFrame.h"

#include "controls/CLVSpeedButton.h"
#include "controls/ImageList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ToolBarOverflow.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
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
    // A narrower status line shortens the file name it shows anew.
    StatusBar->installEventFilter(this);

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

void TMainViewBaseFrame::ShowSelectionStatus(int count, int visible, qint64 listSize,
                                             const TListItemData &one, const TSelectionStruct &many)
{
    m_selectionStatus = TSelectionStatus{count, visible, listSize, one, many};
    showSelectionStatus();
}

void TMainViewBaseFrame::showSelectionStatus()
{
    TZvGlobal *global = ZvGlobal();
    if (!global || !m_selectionStatus)
        return;
    const TSelectionStatus &s = *m_selectionStatus;
    // The word after the list's count follows that count.
    const auto text = [global, &s](int many, int single) {
        const QString plural = global->GetMiscText(many);
        return s.Visible == 1
                   ? TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), single, plural)
                   : plural;
    };
    const auto size = [](qint64 bytes) { return TZvGlobal::FormatFileSize(true, bytes); };
    QString shown;
    if (s.Count == 0) {
        shown = FormatLogText(text(58, 101), {0, s.Visible, size(s.ListSize)});
    } else if (s.Count == 1) {
        const QString format = text(59, 102);
        const auto withName = [&](const QString &name) {
            return FormatLogText(format,
                                 {1, s.Visible, name, size(s.One.FileSize), s.One.LengthText, s.One.Bitrate});
        };
        shown = withName(s.One.FileName);
        constexpr int kMessageMargins = 2 * 6;
        const QFontMetrics metrics = StatusBar->fontMetrics();
        const int over =
            metrics.horizontalAdvance(shown) - (StatusBar->contentsRect().width() - kMessageMargins);
        if (StatusBar->isVisible() && over > 0) {
            const int nameWidth = metrics.horizontalAdvance(s.One.FileName);
            shown = withName(metrics.elidedText(s.One.FileName, Qt::ElideMiddle, qMax(0, nameWidth - over)));
        }
    } else {
        shown =
            FormatLogText(text(60, 103), {s.Count, s.Visible, size(s.Many.TotalSize), s.Many.TotalLengthText,
                                          s.Many.AverageBitrate, size(s.Many.AverageSize)});
    }
    StatusBar->showMessage(shown);
}

bool TMainViewBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusBar && event->type() == QEvent::Resize && m_selectionStatus &&
        m_selectionStatus->Count == 1)
        showSelectionStatus();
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
