/*
 * Runs what the main views share: a frame that listens for program events, a panel that fills it
 * and a tool bar that travels. The tool bar starts hidden, as a child of the frame but outside its
 * layout. Hosting moves it into the panel given at construction, unhosting brings it back hidden.
 * ToolbarHosted records which of the two came last, and the destructor goes by it.
 */
#include "ViewBaseFrame.h"

#include "PanelLayout.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>

namespace {

// Without the global object the answer is false, which means large icons.
bool smallIconsSetting()
{
    TZvGlobal *global = ZvGlobal();
    return global && global->Settings().GetSmallIcons();
}

} // namespace

TViewBaseFrame::TViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                               TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel)
    : QFrame(owner), ListenerName(QUuid::createUuid().toString()), ToolbarHostPanel(toolbarHostPanel),
      MainDataModule(mainDataModule), StandardDataModule(standardDataModule)
{
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FrameToolBar = new QToolBar(this);
    FrameToolBar->setObjectName(QStringLiteral("FrameToolBar"));
    FrameToolBar->setMovable(false);
    FrameToolBar->setFloatable(false);
    FrameToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FrameToolBar->setIconSize(QSize(24, 24));
    FrameToolBar->hide();

    ClientEmbedPanel = new QWidget(this);
    ClientEmbedPanel->setObjectName(QStringLiteral("ClientEmbedPanel"));
    layout->addWidget(ClientEmbedPanel, 1);

    EventManager().AddListener(this);
    Log(QStringLiteral("Registered view->ClientQueue"), LogLevel::Info);
}

TViewBaseFrame::~TViewBaseFrame()
{
    EventManager().RemoveListener(ListenerName);
    // While hosted, the tool bar is a child of the host panel; taking it back lets it be freed
    // with this frame.
    if (ToolbarHosted)
        UnhostToolbar();
}

void TViewBaseFrame::HandleEvent(quint8, QObject *) {}

void TViewBaseFrame::SetSmallIcons(bool small)
{
    const int side = small ? 16 : 24;
    m_buttonHeight = small ? kSmallButtonHeight : kLargeButtonHeight;
    FrameToolBar->setIconSize(QSize(side, side));
    // Direct children only, so buttons nested inside other tool-bar controls keep their height. A
    // button added later keeps its own height until the next call.
    for (QToolButton *button : FrameToolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        button->setFixedHeight(m_buttonHeight);
}

int TViewBaseFrame::ToolbarWidth() const
{
    // What the tool bar needs to show all of its controls side by side.
    return FrameToolBar->sizeHint().width();
}

void TViewBaseFrame::HostToolbar()
{
    ToolbarHosted = true;
    // Must come before the width is measured, since the icon size changes the size hint.
    SetSmallIcons(smallIconsSetting());
    if (!ToolbarHostPanel)
        return;
    ToolbarHostPanel->setFixedWidth(ToolbarWidth());
    ToolbarHostPanel->show();
    // The test keeps a repeated call from adding the tool bar to the panel's layout twice.
    // Reparenting hides a widget, hence the show() afterwards.
    if (FrameToolBar->parentWidget() != ToolbarHostPanel) {
        FrameToolBar->setParent(ToolbarHostPanel);
        PanelLayout(ToolbarHostPanel, QBoxLayout::LeftToRight)->addWidget(FrameToolBar);
    }
    FrameToolBar->show();
}

void TViewBaseFrame::UnhostToolbar()
{
    ToolbarHosted = false;
    if (FrameToolBar->parentWidget() != this) {
        RemoveFromPanel(FrameToolBar);
        FrameToolBar->setParent(this);
    }
    FrameToolBar->hide();
}

int TViewBaseFrame::FitToolbar()
{
    const int width = ToolbarWidth();
    FrameToolBar->setFixedWidth(width);
    if (ToolbarHostPanel)
        ToolbarHostPanel->setFixedWidth(width);
    return width;
}

void TViewBaseFrame::ShowInPanel(QWidget *panel, bool visible)
{
    if (parentWidget() != panel)
        DockInPanel(panel, this);
    setVisible(visible);
}
