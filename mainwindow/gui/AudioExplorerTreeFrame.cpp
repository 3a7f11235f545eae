/*
 * Shows the folder tree beside the explorer's file list and keeps both in step. Focusing a node
 * reaches focusChanged, which has scanInto fill the explorer's container. Renaming, deleting,
 * copying and moving go through FileOps, then clear the focus, set m_folderToSelect and call
 * refresh to read the tree and list again. Reported file changes wait in m_pendingChanges until
 * nothing is scanning, and follow then edits rows and nodes in place. Flags such as
 * m_modelChanging stop focus changes made by the code from starting scans. Until Initialize
 * supplies a main form, focusing a node loads nothing.
 */
#include "AudioExplorerTreeFrame.h"

#include "ActionDataModule.h"
#include "ActionImages.h"
#include "CLVMP3Container.h"
#include "IMainForm.h"
#include "ListItemModel.h"
#include "PlaylistTarget.h"
#include "ToolFactory.h"
#include "ViewInterfaces.h"

#include "controls/FolderDialog.h"
#include "controls/NameQuestion.h"
#include "database/core/FileGatherer.h"
#include "database/core/JobProgress.h"
#include "database/gui/GeneralDataModule.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ToolBarOverflow.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/AudioFolderScan.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// The number picks the text within the frame's own section, and the English text is the default
// handed to the engine. A number must therefore keep its meaning once it is in use.
QString treeText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("AudioExplorerTreeFrame"), id,
                                                    QString::fromUtf8(english));
}

QString fileOpsText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Operations"), id,
                                                    QString::fromUtf8(english));
}

// The "%s" of a text in turn, each argument inserted once and never read again.
QString formatS(const QString &pattern, const QStringList &arguments)
{
    // "%s to %s from %s" with Move, Rock and /music/ gives "Move to Rock from /music/". A folder
    // whose own name contains "%s" is inserted as it is, because the scan runs over the pattern
    // and not over the result. When the arguments run out, a remaining "%s" stays in the text;
    // surplus arguments are ignored.
    QString text;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (next < arguments.size() && pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size() &&
            pattern.at(i + 1) == QLatin1Char('s')) {
            text += arguments.at(next++);
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

// Without the general data module the inert object is returned, so callers can take a reference
// and need no null check.
IJobProgress &jobProgress()
{
    TGeneralDataModule *general = ZvGlobal() ? ZvGlobal()->GetGeneralDataModule() : nullptr;
    return general ? static_cast<IJobProgress &>(*general) : IJobProgress::Inert();
}

// Qt keeps override cursors on a stack, so these scopes may be nested. Copying is forbidden
// because a copy would restore once more than was set.
class TOverrideCursor {
public:
    explicit TOverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~TOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    TOverrideCursor(const TOverrideCursor &) = delete;
    TOverrideCursor &operator=(const TOverrideCursor &) = delete;
};

// Runs the function when the scope ends, on every path.
template <typename F> class TFinally {
public:
    // The function runs inside a destructor, where an exception that escapes ends the program.
    // Whatever is passed in must catch its own, as the player's clean-up in
    // CreatePlaylistFromFolder does.
    explicit TFinally(F f) : m_f(std::move(f)) {}
    ~TFinally() { m_f(); }
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    F m_f;
};

// The three known exception types carry their text as a QString, which is taken unchanged. For
// others what() is bytes, read in the system's local encoding.
QString errorText(const std::exception &e)
{
    if (const auto *missing = dynamic_cast<const EETE *>(&e))
        return missing->message();
    if (const auto *playlist = dynamic_cast<const EPlaylistTargetError *>(&e))
        return playlist->message();
    if (const auto *player = dynamic_cast<const EPlayerLinkError *>(&e))
        return player->message();
    return QString::fromLocal8Bit(e.what());
}

QAction *newAction(QObject *parent, const char *name, const char *caption, const char *hint,
                   TActionGlyph glyph)
{
    auto *action = new QAction(QString::fromUtf8(caption), parent);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QString::fromUtf8(hint));
    action->setIcon(QIcon(QPixmap::fromImage(DrawActionGlyph(glyph, 16))));
    return action;
}

// The node pictures, and the focused node in the window's text colour on a
// lightened highlight.
class TFolderNodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first, so the icon set afterwards is the one
    // that stays. HasDecoration has to be set too, or the style would leave no room for an icon
    // and draw none.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QStyle::StandardPixmap picture = QStyle::SP_DirIcon;
        switch (TFolderTreeModel::TNodeKind(index.data(TFolderTreeModel::KindRole).toInt())) {
        case TFolderTreeModel::TNodeKind::Desktop:
            picture = QStyle::SP_DesktopIcon;
            break;
        case TFolderTreeModel::TNodeKind::Home:
            picture = QStyle::SP_DirHomeIcon;
            break;
        case TFolderTreeModel::TNodeKind::Computer:
            picture = QStyle::SP_ComputerIcon;
            break;
        case TFolderTreeModel::TNodeKind::Volume:
            picture = QStyle::SP_DriveHDIcon;
            break;
        case TFolderTreeModel::TNodeKind::Folder:
            break;
        }
        const QWidget *widget = option->widget;
        option->icon = (widget ? widget->style() : QApplication::style())->standardIcon(picture);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// Dotted lines between the nodes, when the setting asks for them; the style's
// own expand marks stay.
class TTreeLineStyle : public QProxyStyle {
public:
    bool ShowLines = true;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorBranch && ShowLines) {
            painter->save();
            painter->setPen(QPen(option->palette.color(QPalette::Mid), 1, Qt::DotLine));
            const QRect r = option->rect;
            const int x = r.center().x();
            const int y = r.center().y();
            // A row that is an item gets an elbow: from the top to the middle, then right to the
            // name. One with a sibling below also gets the line down to the bottom, so the last
            // child ends in the elbow and the ones above it join up. The base style draws last,
            // which puts its expand marks over the dots.
            if (option->state & State_Item) {
                painter->drawLine(x, r.top(), x, y);
                painter->drawLine(x, y, r.right(), y);
            }
            if (option->state & State_Sibling)
                painter->drawLine(x, r.top(), x, r.bottom());
            painter->restore();
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

// The tree control: keys, the right button and drag and drop go to the frame.
class TFolderTreeView : public QTreeView {
public:
    explicit TFolderTreeView(TAudioExplorerTreeFrame *frame) : QTreeView(frame), m_frame(frame) {}

    // Deep folders are as wide as their names: the tree scrolls sideways to the
    // folder it shows, with its own button in view, instead of cutting its name.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override
    {
        QTreeView::scrollTo(index, hint);
        keepNameInView(index);
    }

protected:
    // The side bar or its scroll bars changed the room: the folder shown stays in view.
    bool viewportEvent(QEvent *event) override
    {
        // The base class goes first because it adjusts the scroll bars to the new size, which
        // keepNameInView then reads and moves.
        const bool handled = QTreeView::viewportEvent(event);
        if (event->type() == QEvent::Resize)
            keepNameInView(currentIndex());
        return handled;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Plain Delete and F2 end here even when their action is disabled, so the tree does not
        // handle them in some other way. With a modifier, such as Shift+Delete, the key goes to
        // the base class.
        if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
            if (m_frame->actDeleteFolder->isEnabled())
                m_frame->actDeleteFolder->trigger();
            return;
        }
        if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
            if (m_frame->actRenameFolder->isEnabled())
                m_frame->actRenameFolder->trigger();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
    // The Menu key and Shift+F10: the menu of the current folder, at its row.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (event->reason() != QContextMenuEvent::Keyboard) {
            QTreeView::contextMenuEvent(event);
            return;
        }
        // Without a current folder the menu comes for none, not for the top one.
        const QRect row = visualRect(currentIndex()) & viewport()->rect();
        // The row is cut to the visible viewport, so the menu opens on the part in view, and a row
        // scrolled out of sight counts as none. The point (-1, -1) hits no node, which
        // rightClicked accepts.
        m_frame->rightClicked(row.isValid() ? row.center() : QPoint(-1, -1));
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press is kept from the base class, which would make the node current and so list its
        // folder. The release handles the right button through rightClicked.
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        // A node a right click made current is listed by a left click, which changes
        // no current node.
        m_pressedOnCurrent = event->button() == Qt::LeftButton && currentIndex().isValid() &&
                             visualRect(currentIndex()).contains(event->position().toPoint());
        // The flag above is worked out before this call, since the press may itself change the
        // current node; a click on another node is then already handled by the change of focus.
        QTreeView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            m_frame->rightClicked(event->position().toPoint());
            event->accept();
            return;
        }
        QTreeView::mouseReleaseEvent(event);
        // The flag is cleared whatever the outcome, and both press and release must be on the
        // current row. When that folder is already listed, focusChanged returns without scanning,
        // so a repeated click costs nothing.
        if (std::exchange(m_pressedOnCurrent, false) && event->button() == Qt::LeftButton &&
            visualRect(currentIndex()).contains(event->position().toPoint()))
            m_frame->focusChanged(currentIndex());
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Only the source is judged on entry. Whether the place under the pointer can take the
        // drop is decided with each move in dragOver.
        if (m_frame->acceptsSource(event))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // The order matters: the base class also accepts or refuses by its own view of the model,
        // and dragOver must have the last word.
        QTreeView::dragMoveEvent(event); // scrolling and opening folders while hovering
        m_frame->dragOver(event);
    }
    void dragLeaveEvent(QDragLeaveEvent *event) override
    {
        QTreeView::dragLeaveEvent(event);
        m_frame->dragEnded();
    }
    void dropEvent(QDropEvent *event) override
    {
        // The base class is not called, so the model does not act on the drop as well. The lines
        // after it therefore end auto-scrolling and the dragging state and repaint, which the base
        // class would otherwise have done.
        m_frame->drop(event);
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
    }
    void startDrag(Qt::DropActions) override
    {
        // A folder is dragged by its path alone, so a node without one cannot start a drag. A
        // right click still being handled does not start one either, and its mark is taken back
        // here.
        const QString folder = m_frame->Model->PathOf(currentIndex());
        // The roots and mount points are never dragged away.
        if (m_frame->m_rightClickPending || folder.isEmpty() || m_frame->Model->IsFixedPlace(currentIndex())) {
            m_frame->m_rightClickPending = false;
            return;
        }
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(folder)});
        // The drag object takes over the mime data, and Qt deletes the drag itself when it is
        // over. exec returns when the drag has ended; the refresh after it runs however it ended,
        // a cancelled drag included.
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        m_frame->dragEnded();
        m_frame->actRefresh->trigger();
    }

private:
    // The margin keeps one indentation free for the expand button, or less if the name needs the
    // room. With a view 200 wide, a name of 120 and an indentation of 20, a left edge at -30
    // scrolls by -50 to 20, and one at 150 scrolls by min(70, 130) = 70, so the name ends at the
    // right edge. For a name wider than the view the margin is 0 and its beginning is shown.
    void keepNameInView(const QModelIndex &index)
    {
        if (!index.isValid())
            return;
        const int left = visualRect(index).left();
        const int width = viewport()->width();
        const int nameWidth = sizeHintForIndex(index).width();
        const int margin = qBound(0, width - nameWidth, indentation());
        int delta = 0;
        if (left < margin)
            delta = left - margin;
        else if (left + nameWidth > width)
            delta = qMin(left + nameWidth - width, left - margin);
        if (delta != 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta);
    }

    TAudioExplorerTreeFrame *m_frame;
    bool m_pressedOnCurrent = false;
};

TAudioExplorerTreeFrame::TAudioExplorerTreeFrame(QWidget *owner, IAudioExplorer *explorer)
    : QFrame(owner), m_explorer(explorer)
{
    setObjectName(QStringLiteral("AudioExplorerTreeFrame"));
    FormTranslation::MarkAsFrame(this);

    const auto engine = TTranslationEngine::Create();
    Model = new TFolderTreeModel(
        TZvGlobal::GetDesktopFolder(), QDir::homePath(),
        engine->GetTextDef(QStringLiteral("Folder Tree"), 1, QStringLiteral("Desktop")),
        engine->GetTextDef(QStringLiteral("Folder Tree"), 2, QStringLiteral("Computer")), this);
    m_tree = new TFolderTreeView(this);
    VirtualExplorerTreeview = m_tree;
    m_tree->setObjectName(QStringLiteral("VirtualExplorerTreeview"));
    m_tree->setModel(Model);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    // A closed folder opens after the pointer has hovered on it for 700 milliseconds during a
    // drag, so subfolders can be reached as targets.
    m_tree->setAutoExpandDelay(700);
    m_tree->setItemDelegate(new TFolderNodeDelegate(m_tree));
    // Owned by the frame, so it outlives the tree that draws with it.
    auto *lines = new TTreeLineStyle;
    lines->setParent(this);
    m_tree->setStyle(lines);
    // The focused node: the highlight lightened by 78 %, text in the window's colour.
    QPalette palette = m_tree->palette();
    // The active group's highlight serves for both groups, so the focused node keeps its colour
    // when the window is inactive.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, LightenColor(highlight, 78));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::WindowText));
    }
    m_tree->setPalette(palette);
    // Both calls use the actions that buildActions makes further down, so no node may become
    // current before that. The actions are set here as well as in focusChanged, because
    // focusChanged returns early for a right click or while the program is busy, and the menu must
    // still fit the new node.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        setFolderActionsEnabled(current);
        focusChanged(current);
    });

    buildActions();
    buildMenus();

    FolderViewToolBar = new QToolBar(this);
    FolderViewToolBar->setObjectName(QStringLiteral("FolderViewToolBar"));
    FolderViewToolBar->setIconSize(QSize(16, 16));
    FolderViewToolBar->addAction(actToggleRecurseScan);
    FolderViewToolBar->addSeparator();
    for (QAction *action : {actNewFolder, actCopyFolder, actMoveFolder, actDeleteFolder})
        FolderViewToolBar->addAction(action);
    FolderViewToolBar->addSeparator();
    FolderViewToolBar->addAction(actRecurse);
    FolderViewToolBar->addAction(actExplore);
    ShowToolBarOverflowAsMenu(FolderViewToolBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(FolderViewToolBar);

    // Translation has to come before the hints are stored, as setFolderActionsEnabled puts the
    // stored text back. Qt answers toolTip() with the action's caption when no tip is set, so
    // actBurnContents, created with an empty one, can be stored with its caption.
    FormTranslation::TranslateFrame(*engine, this);
    for (QAction *action : folderActions())
        m_hints.insert(action, action->toolTip());
}

TAudioExplorerTreeFrame::~TAudioExplorerTreeFrame() = default;

// These are the actions whose hints name the focused folder. Refreshing and the recursion switch
// are left out because they are not about one folder.
QList<QAction *> TAudioExplorerTreeFrame::folderActions() const
{
    return {actRenameFolder, actDeleteFolder, actRecurse,      actCopyFolder,           actMoveFolder,
            actNewFolder,    actExplore,      actBurnContents, actCreateSinglePlaylist, actCreateRecursePlaylist};
}

void TAudioExplorerTreeFrame::buildActions()
{
    using G = TActionGlyph;
    // No key of its own: the window's Refresh (F5) reaches it.
    actRefresh = newAction(this, "actRefresh", "Refresh", "Refresh", G::Arrow);
    actRenameFolder =
        newAction(this, "actRenameFolder", "Rename Folder", "Rename the selected folder", G::Document);
    actDeleteFolder =
        newAction(this, "actDeleteFolder", "Delete Folder", "Delete the selected folder", G::Cross);
    actRecurse = newAction(this, "actRecurse", "Recurse Folder", "Recurse-scan the selected folder", G::Bars);
    actRecurse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actCopyFolder = newAction(this, "actCopyFolder", "Copy Folder...", "Copy the selected folder", G::Copy);
    actMoveFolder = newAction(this, "actMoveFolder", "Move Folder...", "Move the selected folder", G::Up);
    actNewFolder = newAction(this, "actNewFolder", "New Folder...", "Create a new folder", G::Folder);
    actExplore = newAction(this, "actExplore", "Explore Folder", "Explorer the selected folder", G::Folder);
    actCreateSinglePlaylist =
        newAction(this, "actCreateSinglePlaylist", "Add Selected Folder To A New Playlist..",
                  "Create a new playlist from the contents in the selected folder", G::Playlist);
    actCreateRecursePlaylist = newAction(
        this, "actCreateRecursePlaylist", " Add Selected Folder Recursively To A New Playlist...",
        "Create a new playlist with contents from the selected folder and it subdirectories", G::Playlist);
    actToggleRecurseScan =
        newAction(this, "actToggleRecurseScan", "actToggleRecurseScan", "Recurse scan directories", G::Bars);
    actToggleRecurseScan->setCheckable(true);
    actBurnContents = newAction(this, "actBurnContents", "Burn Contents Of This Folder...", "", G::Disc);

    for (QAction *action : {actRefresh, actToggleRecurseScan, actRenameFolder, actDeleteFolder, actRecurse,
                            actCopyFolder, actMoveFolder, actNewFolder, actExplore, actCreateSinglePlaylist,
                            actCreateRecursePlaylist, actBurnContents}) {
        // The shortcut works while the focus is in this frame or one of its children, so Ctrl+R
        // stays free elsewhere in the window. addAction ties the action to the frame, without
        // which this context would have no widget to refer to.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    setFolderActionsEnabled(QModelIndex());

    connect(actRefresh, &QAction::triggered, this, [this] { refresh(); });
    connect(actRenameFolder, &QAction::triggered, this, [this] { renameFolder(); });
    connect(actDeleteFolder, &QAction::triggered, this, [this] { deleteFolder(); });
    connect(actRecurse, &QAction::triggered, this, [this] { recurse(); });
    connect(actCopyFolder, &QAction::triggered, this, [this] { copyOrMoveFolder(false); });
    connect(actMoveFolder, &QAction::triggered, this, [this] { copyOrMoveFolder(true); });
    connect(actNewFolder, &QAction::triggered, this, [this] { newFolder(); });
    connect(actExplore, &QAction::triggered, this, [this] { explore(); });
    connect(actBurnContents, &QAction::triggered, this, [this] { burnContents(); });
    connect(actCreateSinglePlaylist, &QAction::triggered, this,
            [this] { CreatePlaylistFromFolder(commandFolder(), false); });
    connect(actCreateRecursePlaylist, &QAction::triggered, this,
            [this] { CreatePlaylistFromFolder(commandFolder(), true); });
    connect(actToggleRecurseScan, &QAction::triggered, this, [this](bool checked) {
        // The switch just passes the setting to the main form; the folder shown is not scanned
        // again here.
        if (m_mainForm)
            m_mainForm->SetRecurseSubDirs(checked);
    });

    CLVFolderDialog = new TCLVFolderDialog(this);
    CLVFolderDialog->setObjectName(QStringLiteral("CLVFolderDialog"));
    CLVFolderDialog->Flags = TCLVFolderDialog::ShowPath | TCLVFolderDialog::OnlyFileSystem;
    CLVFolderDialog->ExtendedControlType = TCLVFolderDialog::ectNewFolder;
    CLVFolderDialog->RecurseVisible = false;
    CLVFolderDialog->Recurse = false;
}

void TAudioExplorerTreeFrame::buildMenus()
{
    AddToDBPopupMenu = new QMenu(this);
    AddToDBPopupMenu->setObjectName(QStringLiteral("AddToDBPopupMenu"));

    TreeViewPopupMenu = new QMenu(this);
    TreeViewPopupMenu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
    QMenu *folders = TreeViewPopupMenu->addMenu(
        QIcon(QPixmap::fromImage(DrawActionGlyph(TActionGlyph::Folder, 16))), QStringLiteral("Folders"));
    folders->setObjectName(QStringLiteral("Folders1"));
    folders->addActions({actCopyFolder, actMoveFolder});
    folders->addSeparator();
    folders->addActions({actDeleteFolder, actRenameFolder});
    folders->addSeparator();
    folders->addAction(actNewFolder);
    folders->addSeparator();
    folders->addAction(actBurnContents);
    QMenu *database = TreeViewPopupMenu->addMenu(
        QIcon(QPixmap::fromImage(DrawActionGlyph(TActionGlyph::Database, 16))), QStringLiteral("Database"));
    // addCommandListActions looks this submenu up by its object name to fill it later, so the name
    // must stay the same in both places.
    database->setObjectName(QStringLiteral("Database1"));
    QMenu *playlists = TreeViewPopupMenu->addMenu(
        QIcon(QPixmap::fromImage(DrawActionGlyph(TActionGlyph::Playlist, 16))), QStringLiteral("Playlists"));
    playlists->setObjectName(QStringLiteral("Playlists1"));
    playlists->addActions({actCreateSinglePlaylist, actCreateRecursePlaylist});
    TreeViewPopupMenu->addSeparator();
    TreeViewPopupMenu->addActions({actExplore, actRecurse});
    // The hints name the folder the entries act on.
    for (QMenu *menu : {TreeViewPopupMenu, folders, database, playlists})
        menu->setToolTipsVisible(true);
}

// The command list's add-to-database commands, in both menus and behind the
// tool bar's drop-down button.
void TAudioExplorerTreeFrame::addCommandListActions()
{
    TActionDataModule *commands = ActionDataModule();
    // A filled menu means the commands were added before, so a second Initialize does not add the
    // entries and the button again. When the command list is not there yet, nothing is added and a
    // later call can still do it.
    if (!commands || !AddToDBPopupMenu->isEmpty())
        return;
    if (!commands->actAddDirectoryToDatabase || !commands->actAddDirectoryRecursivelyToDatabase)
        return;
    QAction *folder = forFocusedFolder(commands->actAddDirectoryToDatabase);
    QAction *recursive = forFocusedFolder(commands->actAddDirectoryRecursivelyToDatabase);
    AddToDBPopupMenu->addActions({folder, recursive});
    if (QMenu *database = TreeViewPopupMenu->findChild<QMenu *>(QStringLiteral("Database1")))
        database->addActions({folder, recursive});
    FolderViewToolBar->addSeparator();
    auto *button = new QToolButton(FolderViewToolBar);
    button->setObjectName(QStringLiteral("AddToDBToolButton"));
    // A click on the button adds the one folder; its arrow opens the menu that also offers the
    // recursive command.
    button->setDefaultAction(folder);
    button->setMenu(AddToDBPopupMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    FolderViewToolBar->addWidget(button);
}

// Makes an entry that looks like the shared command but first brings the list to the focused
// folder. Text, icon, hint, enabled and visible state are copied now and again at each change of
// the command. The entry is the context of that connection, so the copying stops when the entry is
// destroyed.
QAction *TAudioExplorerTreeFrame::forFocusedFolder(QAction *command)
{
    auto *entry = new QAction(this);
    entry->setObjectName(command->objectName());
    const auto mirror = [entry, command] {
        entry->setText(command->text());
        entry->setIcon(command->icon());
        entry->setToolTip(command->toolTip());
        entry->setEnabled(command->isEnabled());
        entry->setVisible(command->isVisible());
    };
    mirror();
    connect(command, &QAction::changed, entry, mirror);
    connect(entry, &QAction::triggered, this, [this, command] {
        // After a right click the focused node may differ from the folder in the list. The
        // right-click mark is off by the time a menu entry runs, so focusChanged can load the
        // folder before the command starts.
        const QModelIndex node = m_tree->currentIndex();
        if (node.isValid() && folderOf(node) != m_loadedFolder)
            focusChanged(node);
        command->trigger();
    });
    return entry;
}

// Connects the frame to the main form and shows the first folder: the one remembered from the
// settings, or the desktop when that path is the root's caption, is not found or cannot be read
// from the settings. The two menus are announced at the end, when the shared commands are in them.
void TAudioExplorerTreeFrame::Initialize(IMainForm *mainForm)
{
    Log(QStringLiteral("AFE:Initialize"), LogLevel::Begin);
    m_mainForm = mainForm;
    if (!m_mainForm)
        return;
    addCommandListActions();
    Log(QStringLiteral("Shell options"), LogLevel::Info);
    SetShowTreeLines(ZvGlobal() ? ZvGlobal()->Settings().GetShowTreeLines() : true);
    Log(QStringLiteral("Tree lines"), LogLevel::Info);
    m_rootCaption = Model->CaptionOf(Model->DesktopIndex());
    const QString lastPath = ZvGlobal() ? ZvGlobal()->Settings().GetMP3ELastPath() : QString();
    if (lastPath == m_rootCaption || !BrowseTo(lastPath)) {
        const QModelIndex first = Model->DesktopIndex();
        // Setting the node that is already current sends no signal, so in that case the loading is
        // started directly. BrowseTo does the same.
        if (m_tree->currentIndex() == first)
            focusChanged(first);
        else
            m_tree->setCurrentIndex(first);
        m_tree->expand(first);
    }
    Log(QStringLiteral("Last Path"), LogLevel::Info);
    QCoreApplication::processEvents();
    Log(QStringLiteral("AFE:Initialize"), LogLevel::End);
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, AddToDBPopupMenu);
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, TreeViewPopupMenu);
}

// This is the folder last asked for. It is set before the scan, so after a failed scan it still
// names that folder while LoadedFolder is empty.
QString TAudioExplorerTreeFrame::CurrentFolder() const
{
    return m_currentFolder;
}

// The folder whose files the list holds, or empty when the last attempt failed or the node had no
// path.
QString TAudioExplorerTreeFrame::LoadedFolder() const
{
    return m_loadedFolder;
}

QString TAudioExplorerTreeFrame::FocusedCaption() const
{
    return Model->CaptionOf(m_tree->currentIndex());
}

void TAudioExplorerTreeFrame::SetShowHiddenFolders(bool show)
{
    // The persistent index follows its node while rows come and go and turns invalid if the node
    // is removed, so the comparison below shows whether the focus moved. m_modelChanging keeps the
    // focus changes in between from starting scans.
    const QPersistentModelIndex before = m_tree->currentIndex();
    m_modelChanging = true;
    Model->SetShowHidden(show);
    m_modelChanging = false;
    // A hidden folder that was focused is gone: its neighbour took the focus.
    if (QModelIndex(before) != m_tree->currentIndex())
        focusChanged(m_tree->currentIndex());
}

void TAudioExplorerTreeFrame::SetShowTreeLines(bool show)
{
    if (auto *style = dynamic_cast<TTreeLineStyle *>(m_tree->style()))
        style->ShowLines = show;
    m_tree->viewport()->update();
}

// The stored folders use this form with its trailing slash, so they can be compared with ==. Code
// that needs the bare path, such as listsFileAt, removes the slash first.
QString TAudioExplorerTreeFrame::folderOf(const QModelIndex &node) const
{
    return PathHelpers::WithTrailingSlash(Model->PathOf(node));
}

void TAudioExplorerTreeFrame::setFolderActionsEnabled(const QModelIndex &node)
{
    // Without a node the folder is empty, which disables the actions handled here and puts the
    // plain hints back. A path that no longer leads to a folder has the same effect. New folder,
    // explore and burn are not switched here.
    const QString folder = node.isValid() ? folderOf(node) : QString();
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    // The roots and the places the system stands on are never renamed, trashed
    // or moved away, nor copied whole.
    const bool movable = exists && !Model->IsFixedPlace(node);
    for (QAction *action : {actRenameFolder, actDeleteFolder, actCopyFolder, actMoveFolder})
        action->setEnabled(movable);
    actCreateSinglePlaylist->setEnabled(exists);
    actCreateRecursePlaylist->setEnabled(exists);
    const QString name = exists ? Model->CaptionOf(node) : QString();
    // The hint is built from the stored text each time, so the names of earlier folders do not
    // pile up. "Delete the selected folder" becomes "Delete the selected folder: Rock" while Rock
    // is focused.
    for (auto it = m_hints.cbegin(); it != m_hints.cend(); ++it)
        it.key()->setToolTip(name.isEmpty() || it.value().isEmpty()
                                 ? it.value()
                                 : QStringLiteral("%1: %2").arg(it.value(), name));
}

QString TAudioExplorerTreeFrame::commandFolder() const
{
    const QModelIndex node = m_tree->currentIndex();
    return node.isValid() ? folderOf(node) : QString();
}

// Chooses what to show after a folder was changed. With /music/rock/ listed, a change to /music or
// /music/rock gives the alternative, and a change to /music/jazz keeps the listed folder. With
// nothing listed the alternative is used.
QString TAudioExplorerTreeFrame::listedFolderAfter(const QString &changed, const QString &otherwise) const
{
    const QString listed = PathHelpers::WithoutTrailingSlash(m_currentFolder);
    if (listed.isEmpty() || PathHelpers::IsSameOrBelow(listed, changed))
        return otherwise;
    return m_currentFolder;
}

bool TAudioExplorerTreeFrame::isFixedFolder(const QString &path) const
{
    return path.isEmpty() || Model->IsFixedPlace(Model->IndexOfPath(path));
}

// Opens the parents and the node, scrolls to it and makes it current, which starts the loading.
// False means the path has no node, and the tree and its focus are then left alone. True says the
// node was found, not that its files could be read.
bool TAudioExplorerTreeFrame::BrowseTo(const QString &folder)
{
    const QModelIndex node = Model->IndexOfPath(folder);
    if (!node.isValid())
        return false;
    for (QModelIndex up = node.parent(); up.isValid(); up = up.parent())
        m_tree->expand(up);
    m_tree->expand(node);
    m_tree->scrollTo(node);
    if (m_tree->currentIndex() == node)
        focusChanged(node);
    else
        m_tree->setCurrentIndex(node);
    return true;
}

// ---- following the program's own changes

bool TAudioExplorerTreeFrame::listsFileAt(const QString &fileName) const
{
    // With /music/ loaded, /music/a.mp3 belongs to the list, while /music/rock/b.mp3 belongs to it
    // only if the whole tree was scanned. Nothing loaded means no file belongs.
    const QString shown = PathHelpers::WithoutTrailingSlash(m_loadedFolder);
    if (shown.isEmpty())
        return false;
    const QString folder = QFileInfo(fileName).path();
    return m_loadedWholeTree ? PathHelpers::IsSameOrBelow(folder, shown) : folder == shown;
}

// Adds files that came to a place the list covers and tells whether it added one. A folder is
// scanned with what lies below it, which makes sense only for a list of a whole tree. Files
// already listed are skipped, so a change reported twice adds no second row.
bool TAudioExplorerTreeFrame::addArrivedFiles(const QString &path)
{
    auto *list = qobject_cast<TCLVMP3Container *>(m_explorer ? m_explorer->GetContainer() : nullptr);
    if (!list)
        return false;
    const QFileInfo arrived(path);
    // The scan's own rules decide which files the list would have found there.
    TAudioFolderScan scan;
    if (arrived.isDir()) {
        // The made-up name "x" turns the question about a folder into one about a file lying
        // directly in it, which is what listsFileAt answers.
        if (!m_loadedWholeTree || !listsFileAt(path + QStringLiteral("/x")))
            return false;
        scan.ScanTree(PathHelpers::WithTrailingSlash(path));
    } else if (arrived.isFile() && listsFileAt(path)) {
        // The file's whole folder is scanned and the result then cut down to this file. If the
        // scan did not find it, the list would not have shown it either, and it is not added.
        scan.ScanFolder(PathHelpers::WithTrailingSlash(arrived.path()));
        if (!scan.Files().contains(path))
            return false;
        scan.Files() = QStringList{path};
    } else {
        return false;
    }
    bool added = false;
    for (const QString &file : std::as_const(scan.Files())) {
        if (list->FindItemByFileName(file).isValid())
            continue;
        list->AddFile(file);
        added = true;
    }
    return added;
}

// New changes join the end of the queue, because a later one may refer to a path that an earlier
// one created.
void TAudioExplorerTreeFrame::FollowFileChanges(const QList<FileOps::TFileChange> &changes)
{
    m_pendingChanges += changes;
    followPending();
}

bool TAudioExplorerTreeFrame::followingBlocked() const
{
    return m_scanRunning || m_refreshing || m_modelChanging || (m_explorer && m_explorer->IsBusy()) ||
           (m_mainForm && m_mainForm->IsBusy());
}

// Works off the queue at once, or tries again after a delay while something blocks it. The
// scheduled mark keeps it to one waiting timer however many changes arrive, and it is cleared
// before the retry, so a retry that is blocked again can set the next timer.
void TAudioExplorerTreeFrame::followPending()
{
    if (m_pendingChanges.isEmpty())
        return;
    if (followingBlocked()) {
        if (!std::exchange(m_followScheduled, true))
            QTimer::singleShot(TFileChangeQueue::kHoldRetryMilliseconds, this, [this] {
                m_followScheduled = false;
                followPending();
            });
        return;
    }
    // The queue is emptied before the work starts. Changes that arrive meanwhile begin a new queue
    // and are neither lost nor handled twice.
    if (follow(std::exchange(m_pendingChanges, {})))
        EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
}

// Applies the changes in order to the list's rows and the remembered folders, and just collects
// which tree folders to read. The tree is read once afterwards, and then the focus is put right.
// The result tells whether rows or the folder shown changed, which decides on the broadcast.
bool TAudioExplorerTreeFrame::follow(const QList<FileOps::TFileChange> &changes)
{
    using FileOps::TFileChange;
    auto *list = m_explorer ? m_explorer->GetContainer() : nullptr;
    TListItemModel *rows = list ? list->Model() : nullptr;
    QStringList foldersToRead;
    bool listChanged = false;
    bool shownGone = false;
    const QString shownBefore = m_loadedFolder;
    const QPersistentModelIndex focusedBefore = m_tree->currentIndex();
    const bool hadFocus = focusedBefore.isValid();
    for (const TFileChange &change : changes) {
        // A folder's node is read again in its parent; files leave the tree alone.
        const bool treeHasIt = Model->LoadedIndexOfPath(change.Path).isValid();
        switch (change.Kind) {
        case TFileChange::Moved: {
            // A moved folder leaves one parent and appears in another, so both are read again. The
            // target is tested too, because the old place may not have been opened in the tree.
            if (treeHasIt || QFileInfo(change.Target).isDir())
                foldersToRead << QFileInfo(change.Path).path() << QFileInfo(change.Target).path();
            // The folder shown (or one it lies in) moved: the list stays on it.
            for (QString *folder : {&m_loadedFolder, &m_currentFolder})
                if (!folder->isEmpty() && PathHelpers::IsSameOrBelow(*folder, change.Path))
                    *folder = PathHelpers::WithTrailingSlash(
                        PathHelpers::Rebase(*folder, change.Path, change.Target));
            if (!rows)
                break;
            // The rows take their new paths first, and those now outside the list's folder are
            // then removed. As m_loadedFolder was already rebased above, moving the shown folder
            // itself keeps its rows. Persistent indexes are needed because removing a row shifts
            // the ones after it. If no row moved, the file or folder may have come from elsewhere.
            const QList<QPersistentModelIndex> moved = rows->FollowMove(change.Path, change.Target);
            for (const QPersistentModelIndex &row : moved)
                if (row.isValid() && !listsFileAt(rows->ItemData(row)->FullName()))
                    rows->RemoveRow(row);
            listChanged = !moved.isEmpty() || listChanged;
            if (moved.isEmpty() && addArrivedFiles(change.Target))
                listChanged = true;
            break;
        }
        case TFileChange::Removed:
            if (treeHasIt)
                foldersToRead << QFileInfo(change.Path).path();
            // The loss is just noted here; choosing another folder has to wait until the remaining
            // changes are applied and the tree is read.
            if (!m_loadedFolder.isEmpty() && PathHelpers::IsSameOrBelow(m_loadedFolder, change.Path))
                shownGone = true;
            if (!rows)
                break;
            for (const QPersistentModelIndex &row : rows->RowsAt(change.Path)) {
                rows->RemoveRow(row);
                listChanged = true;
            }
            break;
        case TFileChange::Written:
            if (!rows)
                break;
            for (const QPersistentModelIndex &row : rows->RowsAt(change.Path)) {
                list->RefreshItem(row);
                listChanged = true;
            }
            break;
        }
    }

    if (!foldersToRead.isEmpty()) {
        // Reading the folders again can move the current node, and with this flag set focusChanged
        // ignores that. The guard takes the flag back at the end of the block, before BrowseTo
        // below needs focusChanged to work.
        m_modelChanging = true;
        TFinally over([this] { m_modelChanging = false; });
        Model->ReadFoldersAgain(foldersToRead);
    }
    if (shownGone) {
        // The folder shown went with a folder the program trashed: its nearest
        // parent that is still there is shown instead.
        const QString parent = PathHelpers::NearestExistingFolder(m_loadedFolder);
        // Clearing the current node and the loaded folder makes BrowseTo start a real load;
        // otherwise focusChanged could take the folder for one already shown. If the parent has no
        // node in the tree, the default root is tried.
        m_tree->setCurrentIndex(QModelIndex());
        m_loadedFolder.clear();
        if (!BrowseTo(parent))
            BrowseTo(TRegZelvar::defaultRootFolder());
        return true;
    }
    // The node of the folder shown, under its new name when it took one, or again
    // when the focused node went; focusing it loads nothing, the list holds it.
    const bool focusLost = hadFocus && !focusedBefore.isValid();
    if (!m_loadedFolder.isEmpty() && (m_loadedFolder != shownBefore || focusLost))
        BrowseTo(m_loadedFolder);
    // The header counts what the list holds now, also when the command that made the
    // changes took its rows out of the list itself.
    if (m_explorer)
        m_explorer->UpdateHeaderText(m_loadedWholeTree);
    return listChanged || m_loadedFolder != shownBefore;
}

// Loads the node's folder into the list, unless the program is busy, the change came from the code
// itself or the folder is already shown. A refused change is not queued: the node stays current,
// and a later click or refresh loads it.
void TAudioExplorerTreeFrame::focusChanged(const QModelIndex &node)
{
    if (!m_mainForm || !m_explorer || m_mainForm->IsBusy() || (ZvGlobal() && ZvGlobal()->IsPlayerLinkClosed()))
        return;
    // The right-click mark covers one change of focus and is used up here.
    if (m_scanRunning || m_modelChanging || !node.isValid() || m_rightClickPending) {
        m_rightClickPending = false;
        return;
    }
    // Waiting events are handled and this request is dropped, so no second load starts inside the
    // running one.
    if (m_explorer->IsBusy()) {
        QCoreApplication::processEvents();
        return;
    }
    const QString folder = folderOf(node);
    setFolderActionsEnabled(node);
    // A refresh passes this test on purpose, since it has to read the same folder again.
    if (folder == m_loadedFolder && !m_refreshing)
        return;
    m_currentFolder = folder;

    TCLVContainer *container = m_explorer->GetContainer();
    container->SetLoading(true);
    // The marks go on every path, a failed scan included: else the list would stay
    // "loading" and the tree deaf to every later focus change.
    TFinally done([this, container] {
        m_explorer->DisableMoveActions();
        container->SetLoading(false);
        m_scanRunning = false;
        EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
    });
    if (!folder.isEmpty()) {
        m_scanRunning = true;
        // LoadFolder may have taken the subfolders too, depending on the container's setting.
        // m_loadedWholeTree records that, and listsFileAt relies on it when files arrive or move.
        if (scanInto(folder, false)) {
            m_loadedFolder = folder;
            const auto *explorerList = qobject_cast<TCLVMP3Container *>(container);
            m_loadedWholeTree = explorerList && explorerList->IsRecursive();
            m_explorer->UpdateHeaderText(false);
            m_explorer->ClearSummary();
            return;
        }
    }
    // Reached when the node has no path or the scan failed. The list is emptied and no folder
    // counts as loaded, so focusing the same node again makes a new attempt.
    container->ClearList();
    m_loadedFolder.clear();
    m_explorer->UpdateHeaderText(false);
}

// Fills the container with the files of one folder or of the tree below it, showing progress. A
// cancelled scan also returns true, with the files cleared, so callers treat the folder as loaded
// and empty. False means the container is of another type or an exception was caught and shown.
bool TAudioExplorerTreeFrame::scanInto(const QString &folder, bool wholeTree)
{
    auto *container = qobject_cast<TCLVMP3Container *>(m_explorer->GetContainer());
    if (!container)
        return false;
    m_mainForm->SetStatusText(treeText(1, "Scanning folder..."), 1);
    IJobProgress &progress = jobProgress();
    // The callbacks refer to the local progress variable, so they are taken out of the container
    // on each way out, an exception included.
    TFinally restore([this, container] {
        container->SetProgressStart({});
        container->SetProgressStep({});
        container->SetCancelQuery({});
        m_mainForm->SetStatusText(QString(), 1);
    });
    try {
        TJobProgressScope window(progress, 0, true);
        TOverrideCursor cursor(Qt::BusyCursor);
        container->SetProgressStart([&progress](int total, int step, const QString &format) {
            progress.SetProgressRange(total, step, format);
        });
        container->SetProgressStep(
            [&progress](int position, const QString &text) { progress.SetProgress(position, text); });
        container->SetCancelQuery([&progress] { return progress.IsProgressCancelled(); });
        // Both scan methods answer true when the user cancelled. A partial result is then dropped
        // and not shown as if it were the whole folder.
        const bool cancelled =
            wholeTree ? container->ScanFolderRecursive(folder) : container->LoadFolder(folder);
        if (cancelled)
            container->ClearFiles();
        else
            container->FillTree();
        return true;
    } catch (const std::exception &e) {
        Log(QStringLiteral("AFE: scan of %1: %2").arg(folder, errorText(e)), LogLevel::Error);
        MessageService::ShowError(errorText(e));
        return false;
    }
}

// Scans the focused folder with its subfolders, whatever the recursion switch says and also when
// that folder is already listed.
void TAudioExplorerTreeFrame::recurse()
{
    if (m_scanRunning || !m_tree->currentIndex().isValid() || !m_mainForm || !m_explorer)
        return;
    if (m_explorer->IsBusy()) {
        QCoreApplication::processEvents();
        return;
    }
    {
        // The busy mark belongs to this inner block, so it is off again before the broadcast below
        // and receivers do not find the program busy.
        if (ZvGlobal())
            ZvGlobal()->SetBusy(true);
        TFinally notBusy([] {
            if (ZvGlobal())
                ZvGlobal()->SetBusy(false);
        });
        scanWholeTree(commandFolder());
    }
    // The list holds another set of files: its selection and the status line follow,
    // as after a folder's focus.
    EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
}

// The counterpart of focusChanged for a whole tree: it sets the same folder fields, but reloads
// without comparing with what is loaded. An empty folder and a failed scan both leave an empty
// list and no loaded folder.
void TAudioExplorerTreeFrame::scanWholeTree(const QString &folder)
{
    m_currentFolder = folder;
    if (folder.isEmpty()) {
        m_loadedFolder.clear();
        m_explorer->UpdateHeaderText(false);
        m_explorer->GetContainer()->ClearList();
        return;
    }
    bool scanned = false;
    {
        // This mark covers the scan alone and is taken back before the result is looked at, also
        // if the scan throws.
        m_mainForm->SetRecursiveScanRunning(true);
        TFinally scanOver([this] { m_mainForm->SetRecursiveScanRunning(false); });
        scanned = scanInto(folder, true);
    }
    if (!scanned) {
        m_explorer->GetContainer()->ClearList();
        m_loadedFolder.clear();
        m_explorer->UpdateHeaderText(false);
        return;
    }
    m_loadedFolder = folder;
    m_loadedWholeTree = true;
    m_explorer->UpdateHeaderText(true);
    m_explorer->ClearSummary();
}

// Gathers the folder's audio files, creates a playlist named after the folder and adds them one by
// one with their tags. An empty folder ends with a message before a playlist is made. If an
// exception stops the loop, it is shown, and nothing here removes the entries added so far.
void TAudioExplorerTreeFrame::CreatePlaylistFromFolder(const QString &folder, bool recursive)
{
    if (!m_mainForm || folder.isEmpty())
        return;
    QStringList names;
    m_mainForm->GetPlaylistNames(names);
    QStringList files;
    {
        TOverrideCursor cursor(Qt::WaitCursor);
        // Mask by mask, so the files come grouped by kind.
        for (const QString &mask : TFileGatherer::SplitMasks(TFileGatherer::AudioMasks))
            TFileGatherer(mask).Gather(folder, recursive, files);
    }
    if (files.isEmpty()) {
        MessageService::ShowInformation(TActionDataModule::NoAudioFilesText(folder, recursive));
        return;
    }
    const TPlaylistTarget target = TPlaylistTarget::Of(*m_mainForm);
    if (!target.IsValid())
        return;
    TOverrideCursor cursor(Qt::WaitCursor);
    try {
        TJobProgressScope progress(jobProgress(), 8, false);
        progress->SetProgressRange(int(files.size()), 1, QString());
        // The name comes from the part before the last slash, so the folder has to be passed with
        // a trailing slash, as commandFolder does. Names are compared without regard to case: with
        // "rock" present, "Rock" is made unique.
        QString name = GetLastFolderName(folder);
        if (names.contains(name, Qt::CaseInsensitive))
            name = MakeUniqueListName(names, name);
        target.AddPlaylist(name, QString(), QString());
        IOrsenPlayer3 *player = target.Player();
        if (player)
            player->DisableUpdates();
        // The player's updates were switched off for the long loop and must come back even if a
        // file fails. The errors are caught inside because this runs in a destructor.
        TFinally updatesBack([player] {
            if (!player)
                return;
            try {
                player->EnableUpdates();
                player->RefreshSelectedPlaylist();
            } catch (const std::exception &e) {
                Log(QStringLiteral("AFE: player: %1").arg(errorText(e)), LogLevel::Error);
            }
        });
        TMP3Object mp3;
        for (int i = 0; i < files.size(); ++i) {
            mp3.LoadTagsChecked(files.at(i), true, true, false, true);
            target.AddItem(TPlaylistEntryValues::OfFile(name, files.at(i), mp3));
            progress->SetProgress(i, files.at(i));
            // Events are handled at files 0, 20, 40 and so on, which keeps the window alive
            // without doing it for each file.
            if (i % 20 == 0)
                QCoreApplication::processEvents();
        }
    } catch (const std::exception &e) {
        MessageService::ShowError(errorText(e));
    }
}

void TAudioExplorerTreeFrame::CopyFolder(const QString &source, const QString &destination)
{
    transferFolder(source, destination, false);
}

void TAudioExplorerTreeFrame::MoveFolder(const QString &source, const QString &destination)
{
    transferFolder(source, destination, true);
}

// A source that is empty or no folder is ignored without a message. A name already taken at the
// destination is handled by renaming here, while a drop asks for failure.
void TAudioExplorerTreeFrame::transferFolder(const QString &source, const QString &destination, bool move)
{
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;
    showFailures(FileOps::CopyOrMove({PathHelpers::WithoutTrailingSlash(source)}, destination, move, FileOps::TCollision::Rename));
}

// Nothing is shown when no item failed, so callers can hand over their results without checking
// them first.
void TAudioExplorerTreeFrame::showFailures(const FileOps::TResults &results)
{
    const QString failures = FileOps::FailureText(results);
    if (failures.isEmpty())
        return;
    MessageService::ShowError(fileOpsText(10, "These items could not be copied, moved, renamed or deleted:") +
                              QLatin1Char('\r') + failures);
}

// "/music/rock/" gives "/music/", and "/music" gives "/". Empty parts are skipped, so a trailing
// slash makes no difference, and an empty path also ends at the root.
QString TAudioExplorerTreeFrame::GetParentFolder(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() <= 1)
        return QStringLiteral("/");
    return QLatin1Char('/') + parts.mid(0, parts.size() - 1).join(QLatin1Char('/')) + QLatin1Char('/');
}

// "/music/rock/" gives "rock", but "/music/rock" gives "music", because what follows the last
// slash is cut off. Text without a slash is returned whole.
QString TAudioExplorerTreeFrame::GetLastFolderName(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString upToSlash = slash < 0 ? folder : folder.left(slash);
    const QStringList parts = upToSlash.split(QLatin1Char('/'));
    return parts.last();
}

// Focus changes caused by reading the model again are ignored. Callers that want the list to
// follow have to ask for it afterwards, as refresh does.
void TAudioExplorerTreeFrame::ReadFoldersAgain()
{
    m_modelChanging = true;
    TFinally over([this] { m_modelChanging = false; });
    Model->Refresh();
}

// Reads the tree again and reloads the list. While m_refreshing is set, focusChanged does not skip
// a folder that is already loaded, and changes reported meanwhile wait in the queue.
void TAudioExplorerTreeFrame::refresh()
{
    m_refreshing = true;
    TFinally over([this] { m_refreshing = false; });
    QString target = m_folderToSelect;
    // A command that knows where to go has set m_folderToSelect. Otherwise the folder last asked
    // for is taken, or the default root when no node is focused.
    if (target.isEmpty())
        target = m_tree->currentIndex().isValid() ? m_currentFolder : TRegZelvar::defaultRootFolder();
    const QPersistentModelIndex before = m_tree->currentIndex();
    ReadFoldersAgain();
    if (!target.isEmpty()) {
        if (BrowseTo(target))
            return;
        // The folder went away: the nearest node stays focused, without a reload.
    }
    // Here the target was empty or has no node any more. The list is reloaded for a missing target
    // only if reading the tree moved the focus to another node.
    if (m_tree->currentIndex().isValid() &&
        (target.isEmpty() || QModelIndex(before) != m_tree->currentIndex()))
        focusChanged(m_tree->currentIndex());
}

// The typed name has its illegal characters replaced by "_" before it is compared, so a name that
// ends up unchanged does nothing. After a successful rename the tree is read again and the listed
// folder is found under its new path.
void TAudioExplorerTreeFrame::renameFolder()
{
    const QModelIndex node = m_tree->currentIndex();
    const QString path = Model->PathOf(node);
    if (Model->IsFixedPlace(node) || path.isEmpty())
        return;
    const QString oldName = QFileInfo(path).fileName();
    const std::optional<QString> typed =
        AskName(this, fileOpsText(12, "Rename Folder"), fileOpsText(13, "Name: "), oldName);
    if (!typed)
        return;
    const QString name = TZvGlobal::ReplaceIllegalFileNameChars(*typed, QStringLiteral("_"));
    if (name == oldName)
        return;
    const FileOps::TItemResult result = FileOps::Rename(path, name);
    if (!result.Succeeded()) {
        showFailures({result});
        return;
    }
    // An invalid node makes focusChanged return at once, so the list keeps its rows while the
    // folder actions are switched off.
    m_tree->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    // With /music/rock/live/ listed, renaming /music/rock to /music/metal selects
    // /music/metal/live/. A listed folder outside the renamed one stays as it is. The field must
    // be empty again after the refresh, or a later refresh would jump back here.
    m_folderToSelect = listedFolderAfter(
        path, PathHelpers::WithTrailingSlash(PathHelpers::Rebase(m_currentFolder, path, result.Target)));
    refresh();
    m_folderToSelect.clear();
}

// Asks first, then moves the folder to the trash. If that fails, the reason is shown and neither
// focus nor list is touched.
void TAudioExplorerTreeFrame::deleteFolder()
{
    const QModelIndex node = m_tree->currentIndex();
    const QString path = Model->PathOf(node);
    if (Model->IsFixedPlace(node) || path.isEmpty())
        return;
    if (!MessageService::AskYesNo(
            formatS(fileOpsText(11, "Do you want to move the folder %s to the trash?"), {path})))
        return;
    const FileOps::TResults results = FileOps::Trash({path});
    if (!results.value(0).Succeeded()) {
        showFailures(results);
        return;
    }
    QCoreApplication::processEvents();
    // The list stays on its folder unless that one went with the deleted folder.
    m_tree->setCurrentIndex(QModelIndex());
    // Deleting /music/rock while /music/rock/live/ is listed leads to /music/; with /music/jazz/
    // listed, that one is loaded again.
    m_folderToSelect = listedFolderAfter(path, GetParentFolder(path));
    refresh();
    m_folderToSelect.clear();
}

// Asks for a target folder, transfers the focused folder into it and refreshes. Fixed places are
// refused here as well, in addition to the disabled actions. The refresh also follows a failed
// transfer, since some of the files may have been handled.
void TAudioExplorerTreeFrame::copyOrMoveFolder(bool move)
{
    const QString source = PathHelpers::WithoutTrailingSlash(commandFolder());
    if (source.isEmpty() || !QFileInfo(source).isDir() || isFixedFolder(source))
        return;
    TRegZelvar *settings = ZvGlobal() ? &ZvGlobal()->Settings() : nullptr;
    // The last target may be gone: the browser opens at what is left of it (OK needs a folder).
    const QString last = PathHelpers::NearestExistingFolder(settings ? settings->GetLastMovePath() : QString());
    CLVFolderDialog->Folder = last.isEmpty() || last == QLatin1String("/") ? TRegZelvar::defaultRootFolder() : last;
    CLVFolderDialog->Caption = move ? treeText(10, "Move Folder") : treeText(9, "Copy Folder");
    CLVFolderDialog->Hint = formatS(move ? treeText(8, "Move the folder %s into the folder chosen below:")
                                         : treeText(7, "Copy the folder %s into the folder chosen below:"),
                                    {source});
    if (!CLVFolderDialog->Execute(this))
        return;
    // The choice is stored before the transfer starts, so the next dialog opens there even if this
    // one fails.
    if (settings)
        settings->SetLastMovePath(CLVFolderDialog->Folder);
    TOverrideCursor cursor(Qt::WaitCursor);
    if (move)
        MoveFolder(source, PathHelpers::WithTrailingSlash(CLVFolderDialog->Folder));
    else
        CopyFolder(source, PathHelpers::WithTrailingSlash(CLVFolderDialog->Folder));
    QCoreApplication::processEvents();
    m_tree->setCurrentIndex(QModelIndex());
    // Moving /music/rock away while it is listed shows /music/ afterwards; the list does not
    // follow the folder to its new place.
    if (move)
        m_folderToSelect = listedFolderAfter(source, GetParentFolder(source));
    else // a copy leaves every folder where it was
        m_folderToSelect = m_currentFolder.isEmpty() ? source : m_currentFolder;
    refresh();
    m_folderToSelect.clear();
}

// The name box starts with a sample text. A failed creation is reported and leaves the tree
// unread.
void TAudioExplorerTreeFrame::newFolder()
{
    const QString folder = commandFolder();
    if (folder.isEmpty())
        return;
    const std::optional<QString> name =
        AskName(this, treeText(5, "New Folder"), treeText(6, "Folder name:"), QStringLiteral("Folder Name"));
    if (!name)
        return;
    const FileOps::TItemResult created = FileOps::CreateFolder(folder, *name);
    if (!created.Succeeded()) {
        showFailures({created});
        return;
    }
    // The tree has to be read first, as the new folder has no node until then. BrowseTo then
    // focuses it, which lists the new, empty folder.
    refresh();
    BrowseTo(created.Target);
}

void TAudioExplorerTreeFrame::explore()
{
    const QString folder = commandFolder();
    if (folder.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    MessageService::ShowError(formatS(
        treeText(11, "The folder %s could not be shown: no program to show folders was found."),
        {PathHelpers::WithoutTrailingSlash(folder)}));
}

// The wizard is set up and opened only if the folder gave it audio files; otherwise a message says
// so. Exceptions from the wizard go to the log and are not shown.
void TAudioExplorerTreeFrame::burnContents()
{
    setCursor(Qt::WaitCursor);
    TFinally cursorBack([this] { unsetCursor(); });
    std::unique_ptr<ICDWriteWizard> wizard = ToolFactory().CDWriteWizard.Create(this);
    if (!wizard)
        return;
    try {
        // The folder's audio files, written into the disc's root as in file mode.
        wizard->SetWorkMode(1);
        if (wizard->AddAudioFilesOfFolder(commandFolder())) {
            wizard->GotoPage(2);
            wizard->Execute();
        } else {
            MessageService::ShowError(treeText(4, "This folder holds no audio files to burn."));
        }
    } catch (const std::exception &e) {
        Log(QStringLiteral("AFE: CD writing: %1").arg(errorText(e)), LogLevel::Error);
    }
}

// ---- drag and drop

QStringList TAudioExplorerTreeFrame::localFiles(const QMimeData *data)
{
    // Links that are not local files are left out, so the result can be shorter than the data's
    // list, or empty. Missing data gives an empty list.
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// DragSourceOf, when set, replaces Qt's own answer about where the drag began. A drag from another
// program has no source object and is refused; what remains is this tree and the list with the
// given object name.
bool TAudioExplorerTreeFrame::acceptsSource(const QDropEvent *event) const
{
    const QObject *source = DragSourceOf ? DragSourceOf(event) : event->source();
    if (!source || localFiles(event->mimeData()).isEmpty())
        return false;
    return source == m_tree || source->objectName() == QLatin1String("MP3ExplorerListView");
}

// An empty result means no drop here: no node, a node without a folder, or the folder last asked
// for, where dropping its own files would change nothing.
QString TAudioExplorerTreeFrame::dropTargetAt(const QPoint &position) const
{
    const QString folder = Model->PathOf(m_tree->indexAt(position));
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || folder == PathHelpers::WithoutTrailingSlash(m_currentFolder))
        return QString();
    return folder;
}

void TAudioExplorerTreeFrame::dragOver(QDropEvent *event)
{
    const QString target = acceptsSource(event) ? dropTargetAt(event->position().toPoint()) : QString();
    if (target.isEmpty()) {
        event->ignore();
        dragEnded();
        return;
    }
    // The control key alone decides between copying and moving, whatever action the system
    // proposes. drop reads it again, so the key's state at the moment of release counts.
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    if (m_mainForm) {
        // The root has no file name, so its path is shown; otherwise the text would have a gap.
        const QString name = target == QLatin1String("/") ? target : QFileInfo(target).fileName();
        m_mainForm->SetStatusText(
            formatS(treeText(3, "%s to %s from %s"),
                    {copy ? QStringLiteral("Copy") : QStringLiteral("Move"), name, m_currentFolder}),
            2);
        m_dragStatusShown = true;
    }
}

// The text is cleared only if a drag put it there, so other messages in that part of the status
// line survive. Calling this twice does no harm.
void TAudioExplorerTreeFrame::dragEnded()
{
    if (m_dragStatusShown && m_mainForm)
        m_mainForm->SetStatusText(QString(), 2);
    m_dragStatusShown = false;
}

// Copies or moves the dragged files to the folder under the pointer. Source and target are checked
// anew, because the accepted move event says nothing certain about the place of release. The
// status text goes first, also for a refused drop.
void TAudioExplorerTreeFrame::drop(QDropEvent *event)
{
    const QObject *source = DragSourceOf ? DragSourceOf(event) : event->source();
    const QString target = acceptsSource(event) ? dropTargetAt(event->position().toPoint()) : QString();
    dragEnded();
    if (target.isEmpty()) {
        event->ignore();
        return;
    }
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    // The library's rows follow what moved, with the player, as for every file command.
    const FileOps::TResults results =
        FileOps::CopyOrMove(localFiles(event->mimeData()), target, !copy, FileOps::TCollision::Fail);
    // For files moved out of the list, the rows of those that succeeded are removed here; a file
    // that failed keeps its row because it is still in its place.
    if (source != m_tree && !copy && m_explorer) {
        TCLVContainer *list = m_explorer->GetContainer();
        for (const FileOps::TItemResult &result : results)
            if (result.Succeeded())
                list->DeleteItemByFileName(result.Source);
        m_explorer->UpdateHeaderText(false);
    }
    // The moved rows are gone already: the list must not remove anything itself.
    event->setDropAction(source == m_tree ? (copy ? Qt::CopyAction : Qt::MoveAction) : Qt::CopyAction);
    event->accept();
    showFailures(results);
}

// Makes the node under the pointer current and opens the menu there. popup returns at once, so the
// commands run later and take the then current node. A click on empty space changes no focus but
// still brings the menu.
void TAudioExplorerTreeFrame::rightClicked(const QPoint &position)
{
    m_rightClickedNode = m_tree->indexAt(position);
    if (m_rightClickedNode.isValid() && m_rightClickedNode != m_tree->currentIndex()) {
        // The node is focused for the menu's commands, which act on it; the list
        // keeps its folder.
        m_rightClickPending = true;
        // The change signal runs within this call: the actions are set for the new node, and
        // focusChanged then sees the mark and leaves the list alone.
        m_tree->setCurrentIndex(m_rightClickedNode);
        // Needed although focusChanged clears the mark too: it returns before that while the main
        // form is busy, and a mark left over would swallow the next real change of focus.
        m_rightClickPending = false;
    }
    TreeViewPopupMenu->popup(m_tree->viewport()->mapToGlobal(position));
}
