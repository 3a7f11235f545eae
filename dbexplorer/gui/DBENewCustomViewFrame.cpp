/*
 * Shows the library as a tree whose branches are read when opened, under a filter and a tool bar,
 * and turns the focused node into a statement for the database list. A focus change runs
 * VSTFocusChanged, which gets the node's statement from the model, picks the context menu, sets
 * the commands, fills Payload and broadcasts it. LastQuery holds the statement seen last, so an
 * equal one is not sent again unless ForceQuery is set. A refresh saves the tree as captions,
 * kinds and values, builds the root nodes anew and then opens and focuses what it finds again.
 * Events of the program arrive in HandleEvent, which patches single nodes or starts a refresh.
 * Without a library module there is no model, and the tree stays empty.
 */
#include "DBENewCustomViewFrame.h"

#include "FilterFrame.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsOnClose.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ToolBarOverflow.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/ToolFactory.h"
#include "mainwindow/gui/ViewInterfaces.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace K = CustomViewKind;

namespace {

// Never equals a statement, so the focus after a rebuild always posts event 4.
const QString kNoQueryMarker = QStringLiteral("<no query>");
constexpr int kFilterExpandedHeight = 124;

// The pictures of the tree's image numbers: the desktop style's own where it
// has one that fits.
QIcon imageOf(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case 5:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 6:
    case 13:
        return style->standardIcon(QStyle::SP_DirIcon);
    case 22:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 23:
    case 24:
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    // Volume nodes take 37 plus their icon index as image number, so a volume with icon index 7
    // arrives here as 44.
    case 44:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case 18:
    case 3:
    case 19:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 20:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// The model with the pictures of its nodes, selected ones in the selected mode.
class TCustomViewItemModel : public TCustomViewModel {
public:
    using TCustomViewModel::TCustomViewModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Node's result is used without a null test below, so an invalid index must leave here
        // with the other roles.
        if (role != Qt::DecorationRole || !index.isValid())
            return TCustomViewModel::data(index, role);
        const TCustomViewNode *node = Node(index);
        QIcon icon;
        // One icon carries both pictures, and the view picks the pixmap by the row's state. That
        // way a folder node can show a closed folder and, when selected, an open one without the
        // model knowing the selection.
        for (const auto &[image, mode] :
             {std::pair{node->Image, QIcon::Normal}, std::pair{node->SelectedImage, QIcon::Selected}})
            icon.addPixmap(imageOf(image).pixmap(16, 16), mode);
        return icon;
    }
};

// The tree notes which button pressed last, before the press moves the focus.
class TCustomViewTree : public QTreeView {
public:
    // The flag belongs to the frame, which owns the tree; the tree only writes it and
    // VSTFocusChanged reads it.
    TCustomViewTree(QWidget *parent, bool *rightButtonDown)
        : QTreeView(parent), m_rightButtonDown(rightButtonDown)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        *m_rightButtonDown = event->button() == Qt::RightButton;
        // The base handler moves the current index and so runs VSTFocusChanged before it returns.
        // The flag therefore has to be set before this call and may be cleared right after it.
        QTreeView::mousePressEvent(event);
        // Only the focus change of the press itself lists nothing: the menu it opens
        // gets no release here, and the node a command of that menu focuses is listed.
        *m_rightButtonDown = false;
    }

private:
    bool *m_rightButtonDown;
};

// A module passed in wins over the program's own. The result is null when there is neither, and
// the frame then works without a model.
TZelvarDataModule *libraryOf(TZelvarDataModule *given)
{
    return given ? given : DatabaseGuiContext().Main;
}

} // namespace

// The order matters in several places: the actions and menus must exist before the tool bar and
// the filter buttons use them, and the hierarchy must be set before BuildRootNodes makes the nodes
// that depend on it. Without a module m_model stays null, which is why the other methods test it
// first.
TDBENewCustomViewFrame::TDBENewCustomViewFrame(QWidget *owner, TZelvarDataModule *library)
    : TSubViewFrame(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("DBENewCustomViewFrame"));
    FormTranslation::MarkAsFrame(this);
    TZelvarDataModule *module = libraryOf(library);
    if (module)
        m_model = std::make_unique<TCustomViewItemModel>(*module);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FilterFrame = new TFilterFrame(this);
    if (module)
        FilterFrame->SetDataModules(module, DatabaseGuiContext().Standard);
    FilterFrame->setMaximumHeight(kFilterExpandedHeight);
    layout->addWidget(FilterFrame);

    createActions();
    createToolBar();
    layout->addWidget(ToolBar);

    VST = new TCustomViewTree(this, &RightButtonDown);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setHeaderHidden(true);
    VST->setUniformRowHeights(true);
    VST->setExpandsOnDoubleClick(true);
    VST->setAutoExpandDelay(700);
    VST->setAcceptDrops(true);
    VST->setDragDropMode(QAbstractItemView::DropOnly);
    VST->setDefaultDropAction(Qt::MoveAction);
    VST->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(VST, 1);
    if (m_model) {
        VST->setModel(m_model.get());
        // The model gets a function, not a condition, so a call reads the filter as it stands at
        // that moment. Apply therefore only has to rebuild the tree and need not pass the
        // condition on.
        m_model->SetFilter([this] { return GetFilterWhere(); });
        m_model->SetErrorHandler([this](const QString &message) { showError(message); });
        // The dialog lives only for this call and serves as the source of the list. When none can
        // be made, both lists stay as the model passed them.
        m_model->SetStoredQueryLister([this](QStringList &names, QStringList &files) {
            // Stored queries are the query templates (kind 6) of the template dialog.
            if (!ToolFactory().TemplateDialog.IsAvailable())
                return;
            if (const std::unique_ptr<ITemplateDialog> dialog = ToolFactory().TemplateDialog.Create(this))
                dialog->ListTemplates(6, names, files);
        });
        // Setting a model gives the view a new selection model, so this connection has to come
        // after setModel; one made earlier would hang on the replaced object.
        connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { VSTFocusChanged(current); });
        // Children are read on the first opening of a node. ExpandNode fetches before it expands,
        // so canFetchMore keeps this handler from reading the same children twice.
        connect(VST, &QTreeView::expanded, this, [this](const QModelIndex &node) {
            if (m_model->canFetchMore(node))
                m_model->fetchMore(node);
        });
    }
    // A right press moves the focus first, so m_nodeMenu already belongs to the node under the
    // mouse when the request arrives. A node without a menu, or with an empty one, opens nothing.
    connect(VST, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_nodeMenu && !m_nodeMenu->isEmpty())
            m_nodeMenu->popup(VST->viewport()->mapToGlobal(pos));
    });
    connect(FilterFrame->SearchCLVBitBtn, &QAbstractButton::clicked, actApplyFilter, &QAction::trigger);
    connect(FilterFrame->ResetCLVBitBtn, &QAbstractButton::clicked, actReset, &QAction::trigger);

    TRegZelvar *store = ZvSettings();
    FilterFrame->SetCollapsed(store && store->GetCVFilter());
    // The levels are stored as one text with semicolons: "Artist;Album" gives two levels, and a
    // stray semicolon at the end adds no empty third one. Without a settings store the tree starts
    // with artist over album.
    if (m_model)
        m_model->SetHierarchy(
            store ? store->GetDBECustomViewSettings().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                  : QStringList{QStringLiteral("Artist"), QStringLiteral("Album")});
    BuildRootNodes();
    FilterFrame->FillLibraries();
    FilterFrame->TypeComboBox->setCurrentIndex(0);
    // Called directly because a combo box sends no change signal when the index set is the one it
    // already has.
    FilterFrame->TypeComboBoxChange();
}

// The child widgets still exist in this body, so the filter's state can be read here. They are
// deleted by the base class only after the members of this class, the model among them, are gone.
TDBENewCustomViewFrame::~TDBENewCustomViewFrame()
{
    // Done first, so that no broadcast reaches HandleEvent while the frame is being taken down.
    EventManager().RemoveListener(ListenerName);
    StoreSettingsOnClose("Custom view", [this] {
        if (TRegZelvar *store = ZvSettings()) {
            store->SetCVFilter(FilterFrame->IsCollapsed());
            // Joined with the separator the constructor splits at, so the levels Artist and Album
            // are kept as "Artist;Album". Without a model nothing is written and the stored levels
            // stay.
            if (m_model)
                store->SetDBECustomViewSettings(m_model->Hierarchy().join(QLatin1Char(';')));
        }
    });
    // The tree outlives m_model by a moment, so it lets go of the model while both still exist.
    VST->setModel(nullptr);
}

void TDBENewCustomViewFrame::createActions()
{
    // Commands that depend on the focused node start disabled, and enableCommands switches them
    // when a node gets the focus. Adding the action to the frame as well lets its shortcut work
    // without a menu or button showing it.
    auto make = [this](QAction *&action, const char *name, const QString &caption, bool enabled) {
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        addAction(action);
    };
    make(actDoRefresh, "actDoRefresh", QStringLiteral("Refresh"), true);
    make(actApplyFilter, "actApplyFilter", QStringLiteral("Apply"), true);
    make(actReset, "actReset", QStringLiteral("Reset"), true);
    make(actSynchronizeVolume, "actSynchronizeVolume", QStringLiteral("Synchronize Volume"), true);
    make(actNewLibrary, "actNewLibrary", QStringLiteral("New Library..."), false);
    make(actNewVolume, "actNewVolume", QStringLiteral("New Volume..."), false);
    make(actDelete, "actDelete", QStringLiteral("Delete"), false);
    make(actProperties, "actProperties", QStringLiteral("Properties..."), false);
    make(actAddFiles, "actAddFiles", QStringLiteral("Add Files..."), false);
    make(actAddFolders, "actAddFolders", QStringLiteral("Add Folders..."), false);
    make(actRecurse, "actRecurse", QStringLiteral("List All Files"), false);
    make(actRecurseFolder, "actRecurseFolder", QStringLiteral("List All Files in Folder"), false);
    make(actExploreFolder, "actExploreFolder", QStringLiteral("Explore Folder"), false);
    make(RenameFolderAction, "RenameFolderAction", QStringLiteral("Rename Folder..."), false);
    make(MoveFolderAction, "MoveFolderAction", QStringLiteral("Move Folder..."), false);
    make(actPathDelete, "actPathDelete", QStringLiteral("Delete"), true);
    make(actDeleteQuery, "actDeleteQuery", QStringLiteral("Delete Query"), true);
    make(actCustomize, "actCustomize", QStringLiteral("Customize"), true);

    connect(actDoRefresh, &QAction::triggered, this, [this] { refresh(); });
    connect(actApplyFilter, &QAction::triggered, this, [this] { refresh(); });
    // The reset goes on through Apply, so the tree is rebuilt with the emptied filter in the same
    // way as after a change by hand.
    connect(actReset, &QAction::triggered, this, [this] {
        FilterFrame->Reset();
        actApplyFilter->trigger();
    });

    // The menus are made empty and owned by the frame. The tool bar buttons and m_nodeMenu keep
    // plain pointers to them, so they must live as long as the frame.
    auto menu = [this](QMenu *&m, const char *name) {
        m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
    };
    menu(DrivesPopupMenu, "DrivesPopupMenu");
    menu(LibVolPopupMenu, "LibVolPopupMenu");
    menu(SCPopupMenu, "SCPopupMenu");
    menu(CustomPopupMenu, "CustomPopupMenu");
    menu(NewDropDownPopupMenu, "NewDropDownPopupMenu");
    menu(AddDropDownPopupMenu, "AddDropDownPopupMenu");
}

void TDBENewCustomViewFrame::createToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setIconSize(QSize(16, 16));
    ShowToolBarOverflowAsMenu(ToolBar);
    auto button = [this](QToolButton *&b, const char *name, QAction *action, QMenu *menu) {
        b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(name));
        if (action)
            b->setDefaultAction(action);
        if (menu) {
            b->setMenu(menu);
            // With an action, a click runs it and only the arrow opens the menu; without one, the
            // whole button opens the menu. The folder button is of the second kind, and so is the
            // add button when there is no action data module.
            b->setPopupMode(action ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        }
        ToolBar->addWidget(b);
    };
    button(ToolButton1, "ToolButton1", actCustomize, nullptr);
    button(NewToolButton, "NewToolButton", actNewLibrary, NewDropDownPopupMenu);
    button(FoldersToolButton, "FoldersToolButton", nullptr, DrivesPopupMenu);
    // This button has no default action to take a picture or a state from, so both are set by
    // hand. enableCommands turns it on while a folder node is focused.
    FoldersToolButton->setIcon(imageOf(6));
    FoldersToolButton->setEnabled(false);
    QAction *addToDatabase = ActionDataModule() ? ActionDataModule()->actAddToDBAssist : nullptr;
    button(AddToolButton, "AddToolButton", addToDatabase, AddDropDownPopupMenu);
    button(ToolButton4, "ToolButton4", actSynchronizeVolume, nullptr);
}

// --- focus

QModelIndex TDBENewCustomViewFrame::FocusedNode() const
{
    return m_model ? VST->currentIndex() : QModelIndex();
}

const TCustomViewNode *TDBENewCustomViewFrame::FocusedNodeData() const
{
    return m_model ? m_model->Node(FocusedNode()) : nullptr;
}

// Runs for each change of the current node, and is also called directly by RequeryFocusedNode,
// RestoreTreeState and HandleEvent when the same node has to be handled again. An invalid index
// only drops the menu and reports the loss of focus: Payload, LastQuery and the commands keep
// their last values.
void TDBENewCustomViewFrame::VSTFocusChanged(const QModelIndex &index)
{
    m_nodeMenu = nullptr;
    const TCustomViewNode *node = m_model ? m_model->Node(index) : nullptr;
    if (!node) {
        if (NodeFocused)
            NodeFocused(QModelIndex());
        return;
    }
    TSqlStatement subtracks;
    TSqlStatement statement;
    // When the statement cannot be built, the error is shown and the statement stays empty. The
    // node is then handled like one that lists nothing: the database list is cleared, but menu and
    // commands still follow the focus.
    try {
        statement = m_model->NodeStatement(index, &subtracks);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    switch (node->Kind) {
    case K::Folders:
    case K::Folder:
        m_nodeMenu = DrivesPopupMenu;
        break;
    case K::Libraries:
    case K::Library:
    case K::Volume:
        m_nodeMenu = LibVolPopupMenu;
        break;
    case K::StoredQuery:
        m_nodeMenu = SCPopupMenu;
        break;
    case K::Hierarchy:
    case K::HierarchyValue:
        m_nodeMenu = CustomPopupMenu;
        break;
    default:
        break;
    }
    // The hook replaces the choice made above for each kind, also for those the switch leaves
    // without a menu.
    if (PopupMenuFor)
        m_nodeMenu = PopupMenuFor(node->Kind);
    enableCommands(node->Kind, *node);

    // The statement's text with its values stands for it in comparisons.
    QString sql = statement.Text();
    if (!statement.IsEmpty()) {
        // Nodes of one level can share the statement's text and differ only in the values. The
        // separator keeps the values apart: 1 and 23 give another text than 12 and 3, which would
        // be equal if simply joined.
        for (const QVariant &value : statement.Values())
            sql += QLatin1Char('\x1f') + value.toString();
    }
    // Receivers get the address of this member, so it has to be filled completely before the first
    // broadcast that passes it.
    Payload.Kind = node->Kind;
    Payload.NodeValue = node->Value;
    Payload.Statement = statement;
    Payload.SubtrackStatement = subtracks;
    Payload.Query = statement.Text();
    Payload.QueryValues = statement.Values();
    Payload.SubtrackQuery = subtracks.Text();
    Payload.SubtrackQueryValues = subtracks.Values();
    if (statement.IsEmpty() || RightButtonDown) {
        // A right click only opens the menu and must not start a listing. Kind and NodeValue stay
        // in Payload so that BrowseNodeFocused still names the node, and the emptied sql goes into
        // LastQuery, so a later call for the same node counts as new and lists it.
        if (RightButtonDown) {
            sql.clear();
            Payload.Statement = TSqlStatement();
            Payload.SubtrackStatement = TSqlStatement();
            Payload.Query.clear();
            Payload.QueryValues.clear();
            Payload.SubtrackQuery.clear();
            Payload.SubtrackQueryValues.clear();
        }
        EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
        EventManager().Broadcast(ZvEvent::DatabaseListCleared);
    } else if (sql != LastQuery || ForceQuery) {
        EventManager().Broadcast(ZvEvent::CustomViewNodeChosen, &Payload);
    }
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused, &Payload);
    // Stored after the broadcasts, for an empty statement too. Going from an artist to a node
    // without a statement and back therefore lists the artist again.
    LastQuery = sql;
    if (NodeFocused)
        NodeFocused(index);
}

// Sends a statement that does not come from the focused node. The subtrack fields are emptied so
// that none of the node's remain, while Kind, NodeValue and LastQuery keep describing the node.
void TDBENewCustomViewFrame::SendStatement(const TSqlStatement &statement)
{
    Payload.Statement = statement;
    Payload.SubtrackStatement = TSqlStatement();
    Payload.Query = statement.Text();
    Payload.QueryValues = statement.Values();
    Payload.SubtrackQuery.clear();
    Payload.SubtrackQueryValues.clear();
    EventManager().Broadcast(ZvEvent::CustomViewNodeChosen, &Payload);
}

void TDBENewCustomViewFrame::DeleteFocusedNode()
{
    if (m_model)
        m_model->RemoveNode(FocusedNode());
}

// An index outside the list gives an empty string; with three stored queries the valid ones are 0
// to 2.
QString TDBENewCustomViewFrame::StoredQueryFile(int index) const
{
    if (!m_model || index < 0 || index >= m_model->StoredQueryFiles().size())
        return {};
    return m_model->StoredQueryFiles().at(index);
}

void TDBENewCustomViewFrame::enableCommands(quint8 kind, const TCustomViewNode &node)
{
    FoldersToolButton->setEnabled(kind == K::Folder);
    auto set = [](std::initializer_list<QAction *> actions, bool enabled) {
        for (QAction *action : actions)
            action->setEnabled(enabled);
    };
    switch (kind) {
    case K::Folders:
        set({actRecurseFolder, actExploreFolder, RenameFolderAction, MoveFolderAction}, false);
        break;
    // Image 5 is the open folder in imageOf. A node with any other selected picture can still be
    // listed and explored, but renaming and moving stay off.
    case K::Folder: {
        set({actRecurseFolder, actExploreFolder}, true);
        // Mount points are not renamed or moved, only the folders below them.
        const bool folder = node.SelectedImage == 5;
        set({RenameFolderAction, MoveFolderAction}, folder);
        break;
    }
    case K::Libraries:
        set({actRecurse, actNewLibrary}, true);
        set({actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties}, false);
        break;
    case K::Library:
        set({actRecurse, actNewLibrary, actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties},
            true);
        break;
    // Unlike a library, a volume does not offer the command that lists all files.
    case K::Volume:
        actRecurse->setEnabled(false);
        set({actNewLibrary, actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties}, true);
        break;
    default:
        set({actRecurse, actNewLibrary, actNewVolume, actAddFiles, actAddFolders, RenameFolderAction}, false);
        break;
    }
}

void TDBENewCustomViewFrame::RequeryFocusedNode()
{
    // The flag is cleared before the rebuild because FocusFolder ends in this method again; with
    // the flag still set, that call would start a second rebuild. The folder is taken out of the
    // member first, since rebuildFollowing clears the member while it still needs its argument.
    if (std::exchange(m_foldersStale, false)) {
        // The rebuild focuses and lists the node itself.
        rebuildFollowing(std::exchange(m_focusAfterRebuild, {}));
        return;
    }
    const QModelIndex focused = FocusedNode();
    if (!focused.isValid())
        return;
    // ForceQuery lets an unchanged statement through and also makes refresh return at once, so a
    // receiver that asks for a refresh during the broadcast cannot rebuild the tree under the node
    // being handled.
    ForceQuery = true;
    VSTFocusChanged(focused);
    ForceQuery = false;
}

// Walks down from the folder root, reading one level at a time and following the child whose path
// contains the folder. For /music/a/b it passes /music and /music/a and stops at the equal path.
// The folder must come without a trailing separator, as the paths compared have none. False means
// that no child led further; nodes opened on the way stay open.
bool TDBENewCustomViewFrame::FocusFolder(const QString &folder)
{
    if (!m_model)
        return false;
    QModelIndex level = FindRootNode(K::Folders);
    while (level.isValid()) {
        m_model->fetchMore(level);
        QModelIndex next;
        for (int row = 0; row < m_model->rowCount(level) && !next.isValid(); ++row) {
            const QModelIndex child = m_model->index(row, 0, level);
            const QString path = GetFolderPath(child, true, false);
            if (path == folder) {
                VST->selectionModel()->setCurrentIndex(child, QItemSelectionModel::ClearAndSelect);
                VST->scrollTo(child);
                // If the folder was already the current node, setCurrentIndex sends no signal.
                // This call makes sure its files are listed in that case too.
                RequeryFocusedNode();
                return true;
            }
            if (PathHelpers::IsSameOrBelow(folder, path))
                next = child;
        }
        if (next.isValid())
            VST->expand(next);
        level = next;
    }
    return false;
}

// A volume node holds its own id, so the library id comes from its parent node. Other kinds, and
// no focus at all, give -1.
int TDBENewCustomViewFrame::GetSelectedLibraryId() const
{
    const QModelIndex focused = FocusedNode();
    const TCustomViewNode *node = m_model ? m_model->Node(focused) : nullptr;
    if (!node)
        return -1;
    if (node->Kind == K::Library)
        return node->Value;
    if (node->Kind == K::Volume)
        return m_model->Node(focused.parent())->Value;
    return -1;
}

int TDBENewCustomViewFrame::GetSelectedVolumeId() const
{
    const TCustomViewNode *node = FocusedNodeData();
    return node && node->Kind == K::Volume ? node->Value : -1;
}

int TDBENewCustomViewFrame::GetSelectedNodeKind() const
{
    const TCustomViewNode *node = FocusedNodeData();
    return node ? node->Kind : 0;
}

TSqlCondition TDBENewCustomViewFrame::GetFilterWhere() const
{
    return FilterFrame->GetWhere(false);
}

void TDBENewCustomViewFrame::GetStatusText(int itemCount, QString &text)
{
    text = m_model ? m_model->StatusText(FocusedNode(), itemCount) : QString();
}

void TDBENewCustomViewFrame::SetShowTreeLines(bool show)
{
    // Qt's tree views draw no connecting lines in the styles we use; the choice
    // is kept for the settings.
    m_treeLines = show;
}

void TDBENewCustomViewFrame::RepaintFilter()
{
    FilterFrame->update();
}

QString TDBENewCustomViewFrame::GetFolderPath(const QModelIndex &node, bool excludeTrailingSeparator,
                                              bool replaceBrackets) const
{
    return m_model ? m_model->GetFolderPath(node, excludeTrailingSeparator, replaceBrackets) : QString();
}

// The result is a reference, so the empty list for a frame without a model must be static to
// outlive the call.
const QStringList &TDBENewCustomViewFrame::Hierarchy() const
{
    static const QStringList none;
    return m_model ? m_model->Hierarchy() : none;
}

void TDBENewCustomViewFrame::SetHierarchy(const QStringList &levels)
{
    if (!m_model)
        return;
    // The root's caption is made from the levels, so they have to be set before the caption is
    // read. The root may be missing from the tree, and then only the levels change.
    m_model->SetHierarchy(levels);
    const QModelIndex root = m_model->FindRootNode(K::Hierarchy);
    if (root.isValid())
        m_model->SetCaption(root, m_model->HierarchyRootCaption());
}

QModelIndex TDBENewCustomViewFrame::FindLibraryNode(qint32 libraryId) const
{
    return m_model ? m_model->FindLibraryNode(libraryId) : QModelIndex();
}

QModelIndex TDBENewCustomViewFrame::FindVolumeNode(qint32 libraryId, qint32 volumeId) const
{
    return m_model ? m_model->FindVolumeNode(libraryId, volumeId) : QModelIndex();
}

QModelIndex TDBENewCustomViewFrame::FindRootNode(quint8 kind) const
{
    return m_model ? m_model->FindRootNode(kind) : QModelIndex();
}

// An invalid index comes back unchanged, so callers must check it or know that a node is focused.
QModelIndex TDBENewCustomViewFrame::topLevelOf(const QModelIndex &node) const
{
    QModelIndex top = node;
    while (top.parent().isValid())
        top = top.parent();
    return top;
}

// The children are read before the node is opened, so that there are rows to show and
// RestoreTreeState can go on to look for nodes among them.
void TDBENewCustomViewFrame::ExpandNode(const QModelIndex &node)
{
    if (!m_model || !node.isValid())
        return;
    if (m_model->canFetchMore(node))
        m_model->fetchMore(node);
    VST->expand(node);
}

void TDBENewCustomViewFrame::showError(const QString &message)
{
    Log(QStringLiteral("Custom view: ") + message, LogLevel::Error);
    MessageService::ShowError(message);
}

// --- rebuilding

void TDBENewCustomViewFrame::BuildRootNodes()
{
    if (!m_model)
        return;
    TRegZelvar *store = ZvSettings();
    // Without a settings store the default order is used, with a list of seventeen "1" entries for
    // the visibility.
    m_model->BuildRootNodes(store ? store->GetCVOrderList() : TRegZelvar::defaultCVOrderList(),
                            store ? store->GetCVVisibleList() : QStringLiteral("1;").repeated(17));
    m_nodeMenu = nullptr;
}

// Does nothing while RequeryFocusedNode is at work. Otherwise the state is saved before the nodes
// go, since indexes into the old tree mean nothing afterwards.
void TDBENewCustomViewFrame::refresh()
{
    if (ForceQuery || !m_model)
        return;
    // A rebuild that keeps no state restores none either, not an older one.
    if (SaveStateOnRefresh)
        SaveTreeState();
    else
        SavedState.clear();
    BuildRootNodes();
    RestoreTreeState();
    // Leaving out the state holds for one refresh only; the next one keeps it again.
    SaveStateOnRefresh = true;
}

// Writes one entry for each node and then always one more for the focus, even when nothing is
// focused. RestoreTreeState relies on that last place: a tree of five nodes gives six entries.
void TDBENewCustomViewFrame::SaveTreeState()
{
    SavedState.clear();
    if (!m_model)
        return;
    for (const QModelIndex &index : m_model->AllNodes()) {
        const TCustomViewNode *node = m_model->Node(index);
        SavedState.append({node->Caption, node->Kind, node->Value, VST->isExpanded(index), false, QString()});
    }
    TStoredNodeClass focused;
    const QModelIndex current = FocusedNode();
    if (const TCustomViewNode *node = m_model->Node(current)) {
        focused.Caption = node->Caption;
        focused.Kind = node->Kind;
        focused.Value = node->Value;
        focused.Expanded = VST->isExpanded(current);
        // The same caption can occur under several parents, such as an album title under two
        // artists, so the parent's caption is kept to tell them apart. It stays empty for a
        // top-level node.
        if (const TCustomViewNode *parent = m_model->Node(current.parent()))
            focused.ParentCaption = parent->Caption;
    } else {
        focused.NoFocus = true;
    }
    SavedState.append(focused);
}

void TDBENewCustomViewFrame::RestoreTreeState()
{
    if (SavedState.isEmpty() || !m_model)
        return;
    // Stops before the last entry, which is the focus and not a node to open. Nodes that no longer
    // exist are passed over.
    for (qsizetype i = 0; i + 1 < SavedState.size(); ++i) {
        const TStoredNodeClass &entry = SavedState.at(i);
        if (!entry.Expanded)
            continue;
        const QModelIndex node = m_model->FindStoredNode(entry.Caption, entry.Kind, entry.Value);
        if (node.isValid())
            ExpandNode(node);
    }
    const TStoredNodeClass &last = SavedState.constLast();
    if (last.NoFocus)
        return;
    const QModelIndex node =
        m_model->FindStoredNode(last.Caption, last.Kind, last.Value, &last.ParentCaption);
    if (!node.isValid())
        return;
    // The saved node may have the same statement as before the rebuild. The marker makes the
    // comparison fail, so the files are read again.
    LastQuery = kNoQueryMarker;
    const bool moves = VST->currentIndex() != node;
    VST->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    VST->scrollTo(node, QAbstractItemView::PositionAtCenter);
    // setCurrentIndex reports only a change, so a node that is already current has to be handled
    // by a direct call. Calling it in both cases would handle the node twice.
    if (!moves)
        VSTFocusChanged(node);
}

// --- events

void TDBENewCustomViewFrame::HandleEvent(quint8 event, QObject *sender)
{
    if (!m_model)
        return;
    switch (event) {
    case ZvEvent::FilesRenamedOrAdded:
        actDoRefresh->trigger();
        break;
    case ZvEvent::LibraryAdded:
        if (auto *library = qobject_cast<TNewLibraryItem *>(sender)) {
            const int kind = GetSelectedNodeKind();
            // The top of the focused node is the libraries root only for the three kinds tested
            // next, so the node is added only for them. A root whose children are not read yet
            // gets no node here either. The filter's list takes the new name in each case.
            const QModelIndex top = topLevelOf(FocusedNode());
            if ((kind == K::Libraries || kind == K::Library || kind == K::Volume) &&
                m_model->Node(top)->Loaded)
                m_model->AddNode(library->Name, 3, 3, K::Library, top, library->LibraryId, true);
            FilterFrame->AddLibrary(library->Name);
        }
        break;
    case ZvEvent::LibraryRemoved:
        if (auto *library = qobject_cast<TNewLibraryItem *>(sender)) {
            m_model->RemoveNode(m_model->FindLibraryNode(library->LibraryId));
            FilterFrame->RemoveLibrary(library->Name);
        }
        break;
    case ZvEvent::LibraryRenamed:
        if (auto *library = qobject_cast<TNewLibraryItem *>(sender)) {
            m_model->SetCaption(m_model->FindLibraryNode(library->LibraryId), library->Name);
            // The tree finds a library by its id, the filter by its name, which is why the event
            // has to carry the old name as well.
            FilterFrame->RenameLibrary(library->OldName, library->Name);
        }
        break;
    case ZvEvent::VolumeAdded:
        if (auto *volume = qobject_cast<TNewVolumeItem *>(sender)) {
            const int kind = GetSelectedNodeKind();
            const QModelIndex library = m_model->FindLibraryNode(volume->LibraryId);
            if ((kind == K::Library || kind == K::Volume) && library.isValid() &&
                m_model->Node(library)->Loaded) {
                // A volume with icon index 2, for example, gets image 39. VolumeChanged uses the
                // same sum and must stay in step with it.
                const int image = 37 + volume->IconIndex;
                m_model->AddNode(volume->Name, image, image, K::Volume, library, volume->VolumeId, false);
            }
            FilterFrame->AddVolume(volume->Name);
        }
        break;
    case ZvEvent::VolumeRemoved:
        if (auto *volume = qobject_cast<TNewVolumeItem *>(sender)) {
            m_model->RemoveNode(m_model->FindVolumeNode(volume->LibraryId, volume->VolumeId));
            FilterFrame->RemoveVolume(volume->Name);
        }
        break;
    case ZvEvent::VolumeSynchronised:
        if (auto *volume = qobject_cast<TNewVolumeItem *>(sender)) {
            const TCustomViewNode *node = FocusedNodeData();
            // Only the focused volume is handled again, and without ForceQuery: the commands and
            // BrowseNodeFocused follow, but the list gets the statement only if it differs from
            // LastQuery.
            if (node && node->Kind == K::Volume && node->Value == volume->VolumeId)
                VSTFocusChanged(FocusedNode());
        }
        break;
    case ZvEvent::VolumeChanged:
        if (auto *volume = qobject_cast<TNewVolumeItem *>(sender)) {
            const QModelIndex node = m_model->FindVolumeNode(volume->LibraryId, volume->VolumeId);
            m_model->SetCaption(node, volume->Name);
            m_model->SetImages(node, 37 + volume->IconIndex, 37 + volume->IconIndex);
            FilterFrame->RenameVolume(volume->OldName, volume->Name);
        }
        break;
    case ZvEvent::CustomViewCustomised:
        // The nodes on show may have been chosen or ordered anew, so this one refresh starts from
        // a closed tree without a focus to restore.
        SaveStateOnRefresh = false;
        actDoRefresh->trigger();
        break;
    case ZvEvent::SearchQuerySaved:
        if (auto *query = qobject_cast<TTextNotificationItem *>(sender))
            m_model->AppendStoredQuery(query->Text1, query->Text2);
        break;
    case ZvEvent::AlbumDetailsRecomputed:
        // Without a sender the event is ignored. Otherwise LastQuery is emptied first, so that an
        // unchanged statement still counts as new and the recomputed details reach the list.
        if (sender) {
            LastQuery.clear();
            actDoRefresh->trigger();
        }
        break;
    case ZvEvent::FilesChangedByProgram:
        if (auto *changes = qobject_cast<TFileChangesEventObject *>(sender))
            followFileChanges(changes->Changes);
        break;
    default:
        break;
    }
}

bool TDBENewCustomViewFrame::isShownSubView() const
{
    // The database view's kind of sub-view for this one.
    constexpr int kCustomSubView = 7;
    // An owner that is gone or is no database view counts as showing this frame, so a frame used
    // by itself rebuilds at once instead of waiting.
    auto *database = dynamic_cast<IDatabaseExplorer *>(m_owner.data());
    return !database || database->GetSubViewKind() == kCustomSubView;
}

// Works out where the focused folder went, checks whether the folder nodes still match the
// library, and only then rebuilds, at once or when the view is next asked to list its node.
void TDBENewCustomViewFrame::followFileChanges(const QList<FileOps::TFileChange> &changes)
{
    const TCustomViewNode *focused = FocusedNodeData();
    QString focusFolder =
        focused && focused->Kind == K::Folder ? GetFolderPath(FocusedNode(), true, false) : QString();
    bool focusMoved = false;
    bool placesChanged = false;
    for (const FileOps::TFileChange &change : changes) {
        // A written file keeps its place, so a list with nothing but such changes leaves before
        // the folder nodes are compared.
        if (change.Kind == FileOps::TFileChange::Written)
            continue;
        placesChanged = true;
        if (change.Kind == FileOps::TFileChange::Moved && !focusFolder.isEmpty() &&
            PathHelpers::IsSameOrBelow(focusFolder, change.Path)) {
            // Each move works on the result of the one before. With /m/a moved to /m/b and then
            // /m/b to /m/c, a focus on /m/a/x becomes /m/b/x and ends as /m/c/x.
            focusFolder = PathHelpers::Rebase(focusFolder, change.Path, change.Target);
            focusMoved = true;
        }
    }
    if (!placesChanged)
        return;
    // The folder branch is behind when the library's folders (which the command that
    // moved the files has kept in step) differ from the folder nodes read.
    bool outdated = false;
    try {
        const QList<QModelIndex> nodes = m_model->AllNodes();
        // Stops at the first node that differs, as one is enough to need a rebuild. If the library
        // cannot be read, the error is shown and the tree stays as it is.
        outdated = std::any_of(nodes.cbegin(), nodes.cend(), [this](const QModelIndex &node) {
            return m_model->FolderChildrenOutdated(node);
        });
    } catch (const EDatabaseError &e) {
        showError(e.message());
        return;
    }
    if (!outdated)
        return;
    // Left empty when the focused folder did not move: the state saved by refresh then finds the
    // node again by itself.
    const QString toFocus = focusMoved ? focusFolder : QString();
    if (!isShownSubView()) {
        m_foldersStale = true;
        // Several changes can come in while the view is hidden. One that does not move the focus
        // must not wipe out the target an earlier one left here.
        if (focusMoved || m_focusAfterRebuild.isEmpty())
            m_focusAfterRebuild = toFocus;
        return;
    }
    rebuildFollowing(toFocus);
}

// The argument must not be m_focusAfterRebuild itself, which is cleared before the argument is
// used. Both members are reset first because FocusFolder calls RequeryFocusedNode, which would
// otherwise rebuild once more.
void TDBENewCustomViewFrame::rebuildFollowing(const QString &focusFolder)
{
    m_foldersStale = false;
    m_focusAfterRebuild.clear();
    refresh();
    // A moved or renamed folder may no longer match its saved caption and parent, so it is looked
    // up by its new path after the refresh.
    if (!focusFolder.isEmpty())
        FocusFolder(focusFolder);
}
