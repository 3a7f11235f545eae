/*
 * Keeps a list of named views and shows one at a time in the host panel. Showing a view follows a
 * fixed order: hide the current one, dock the new one, make it current, merge its menus, then host
 * and size its tool bar and set its panels. Hiding gives the control back to the parent it had
 * when it was registered. Merged menus share the view's plain actions but copy its sub-menus, and
 * each copy is tagged with its source so that it can be recognised and freed later.
 */
#include "ViewManager.h"

#include "MainViewBaseFrame.h"
#include "PanelLayout.h"
#include "QuickFilterFrame.h"
#include "SummaryFrame.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// The source item a merged copy stands for, kept on the copy so that the same item
// merged twice into one host is recognised.
const char kSourceItem[] = "zvEmbeddedSource";

QObject *sourceOf(QAction *item)
{
    // An action without the tag gives null, so null marks a shared action or one the host had of
    // its own.
    return item->property(kSourceItem).value<QObject *>();
}

bool holdsItem(const QMenu *host, QAction *item)
{
    for (QAction *present : host->actions()) {
        if (present == item || sourceOf(present) == item)
            return true;
    }
    return false;
}

QString itemName(QAction *item)
{
    if (QMenu *sub = item->menu())
        return sub->objectName();
    return item->objectName();
}

void copyItemLook(const QAction *from, QAction *to)
{
    // This is a snapshot: later changes to a sub-menu's own item do not reach the copy, while
    // plain actions are shared and stay live.
    to->setText(from->text());
    to->setIcon(from->icon());
    to->setIconVisibleInMenu(from->isIconVisibleInMenu());
    to->setToolTip(from->toolTip());
    to->setStatusTip(from->statusTip());
    to->setWhatsThis(from->whatsThis());
    to->setCheckable(from->isCheckable());
    to->setChecked(from->isChecked());
    to->setEnabled(from->isEnabled());
    to->setVisible(from->isVisible());
    to->setShortcuts(from->shortcuts());
    to->setFont(from->font());
    to->setData(from->data());
    to->setMenuRole(from->menuRole());
}

// Removes everything merged into the host; copies of sub-menus are ours to free.
void clearHost(QMenu *host)
{
    const QList<QAction *> items = host->actions();
    for (QAction *item : items) {
        // A plain action is only taken out of the host, because it still belongs to the view.
        // Nested copies are children of the copy above them and are freed along with it.
        host->removeAction(item);
        if (sourceOf(item)) {
            QMenu *copy = item->menu();
            // The menu may be the one whose item is running this very call.
            if (copy && copy->parent() == host)
                copy->deleteLater();
        }
    }
}

} // namespace

// ---------------------------------------------------------------- TView

TView::TView(QWidget *control, const QString &name, bool noMenus, QMenu *fileMenu, QMenu *editMenu,
             QMenu *toolsMenu)
    : FileMenu(fileMenu), EditMenu(editMenu), ToolsMenu(toolsMenu), Control(control), Name(name),
      NoMenus(noMenus), m_subViewManager(std::make_unique<TViewManager>()),
      m_owner(control ? control->parentWidget() : nullptr), m_window(control && control->isWindow())
{
}

TView::~TView() = default;

void TView::Dock(QWidget *host)
{
    DockInPanel(host, Control);
    if (Control)
        Control->setVisible(true);
}

void TView::Hide()
{
    if (!Shown)
        return;
    // Cleared before the control is tested, so a view whose control is already gone still ends up
    // as not shown.
    Shown = false;
    if (!Control)
        return;
    if (auto *frame = qobject_cast<TMainViewBaseFrame *>(Control); frame && frame->parentWidget())
        frame->UnhostToolbar();
    Control->setVisible(false);
    RemoveFromPanel(Control);
    QWidget *owner = m_owner;
    if (owner == Control->parentWidget())
        return;
    // Parentless, a former form stays a window, without its frame.
    Control->setParent(owner,
                       owner ? Qt::WindowFlags(Qt::Widget)
                             : Qt::WindowFlags(m_window ? Qt::Window | Qt::FramelessWindowHint : Qt::Widget));
}

// ---------------------------------------------------------------- TViewManager

TViewManager::TViewManager() = default;

TViewManager::~TViewManager() = default;

void TViewManager::SetHost(QWidget *hostPanel, QWidget *toolbarHostPanel, QMenu *fileItem, QMenu *editItem,
                           QMenu *toolsItem)
{
    m_hostPanel = hostPanel;
    m_toolbarHostPanel = toolbarHostPanel;
    m_fileItem = fileItem;
    m_editItem = editItem;
    m_toolsItem = toolsItem;
}

void TViewManager::RegisterView(QWidget *control, const QString &name, bool noMenus, QMenu *fileMenu,
                                QMenu *editMenu, QMenu *toolsMenu)
{
    // The records are held by unique_ptr, so growing the vector leaves m_current and the pointers
    // given out by FindView valid.
    m_views.push_back(std::make_unique<TView>(control, name, noMenus, fileMenu, editMenu, toolsMenu));
}

TView *TViewManager::FindView(const QString &name) const
{
    const int index = IndexOfView(name);
    return index < 0 ? nullptr : m_views[size_t(index)].get();
}

int TViewManager::IndexOfView(const QString &name) const
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i]->Name == name)
            return int(i);
    }
    return -1;
}

void TViewManager::UnregisterView(const QString &name)
{
    const int index = IndexOfView(name);
    if (index < 0)
        return;
    TView *view = m_views[size_t(index)].get();
    if (view->Shown)
        view->Hide();
    // The record is freed below, and the current pointer must not outlive it.
    if (m_current == view)
        m_current = nullptr;
    m_views.erase(m_views.begin() + index);
}

QString TViewManager::GetCurrentViewName() const
{
    return m_current ? m_current->Name : QString();
}

void TViewManager::ShowView(const QString &name, bool sidebarShown, bool quickFilterShown, bool summaryShown,
                            int sidebarWidth)
{
    // ForceShow lets the current view past this test; it is then hidden and docked again like any
    // other.
    if (!ForceShow && m_current && m_current->Name == name)
        return;
    if (m_current) {
        if (m_current->Shown)
            m_current->Hide();
        m_current = nullptr;
    }
    TView *view = FindView(name);
    if (!view)
        return;
    view->Dock(m_hostPanel);
    // Must be set before the menus are merged, because MergeMenu takes the suffix for the copies'
    // names from the current view.
    m_current = view;
    view->Shown = true;
    if (view->NoMenus)
        return;

    const std::pair<QMenu *, QMenu *> menus[] = {
        {m_fileItem, view->FileMenu}, {m_editItem, view->EditMenu}, {m_toolsItem, view->ToolsMenu}};
    for (const auto &[host, source] : menus) {
        if (host && source)
            MergeMenu(host, source);
    }

    auto *frame = qobject_cast<TMainViewBaseFrame *>(view->Control);
    if (!frame)
        return;
    // HostToolbar applies the icon size first, so FitToolbar measures the controls as they will be
    // shown.
    frame->HostToolbar();
    frame->FitToolbar();
    if (sidebarShown) {
        // A side bar already wider than the collapsed width keeps its width; sidebarWidth only
        // opens a closed one.
        if (frame->SideBarWidth() <= TMainViewBaseFrame::kCollapsedWidth)
            frame->SetSideBarWidth(sidebarWidth);
    } else {
        frame->SetSideBarWidth(0);
    }
    frame->QuickFilterFrame->setVisible(quickFilterShown);
    frame->SummaryFrame->setFixedHeight(summaryShown ? TSummaryFrame::kHeight : 0);
}

void TViewManager::HideAll()
{
    for (const auto &view : m_views) {
        try {
            if (view->Shown)
                view->Hide();
        } catch (...) {
            // Closing down: a view that cannot be hidden is freed all the same.
        }
    }
    m_current = nullptr;
    m_views.clear();
}

void TViewManager::MergeMenu(QMenu *host, QMenu *source)
{
    const QString suffix = GetCurrentViewName();
    clearHost(host);
    // Copies go to the host and their sub-items to the copies, to any depth. A
    // sub-menu met again below itself would be copied without end: it counts as
    // the same item twice.
    struct Level {
        QMenu *host;
        QMenu *source;
        std::vector<QMenu *> path;
    };
    // A stack of menus still to be filled. Items are appended to their own host at once, so the
    // order within a menu holds although the sub-menus are filled later, the last one first.
    std::vector<Level> pending{{host, source, {source}}};
    while (!pending.empty()) {
        const Level level = std::move(pending.back());
        pending.pop_back();
        for (QAction *item : level.source->actions()) {
            QMenu *sub = item->menu();
            // The path lists the menus from the root down to this level. If A holds B and B holds
            // A again, the path at B is {A, B}, so meeting A there throws. For a plain action sub
            // is null, which the path does not contain.
            if (holdsItem(level.host, item) || std::count(level.path.begin(), level.path.end(), sub))
                throw EViewManagerError(
                    QStringLiteral("Duplicate embedded menu items %1").arg(itemName(item)));
            if (!sub) {
                level.host->addAction(item);
                continue;
            }
            auto *copy = new QMenu(level.host);
            copy->setObjectName(sub->objectName() + suffix);
            copy->setTitle(sub->title());
            copyItemLook(item, copy->menuAction());
            copy->menuAction()->setObjectName(item->objectName() + suffix);
            copy->menuAction()->setProperty(kSourceItem, QVariant::fromValue<QObject *>(item));
            level.host->addMenu(copy);
            std::vector<QMenu *> path = level.path;
            path.push_back(sub);
            pending.push_back({copy, sub, std::move(path)});
        }
    }
    // The main window hides its empty host menus when it builds the menu bar, so a host that has
    // items now must be made visible.
    if (!host->actions().isEmpty())
        host->menuAction()->setVisible(true);
}

TViewManager &ViewManager()
{
    static TViewManager manager;
    return manager;
}
