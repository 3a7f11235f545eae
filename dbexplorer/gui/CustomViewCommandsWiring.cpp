/*
 * Binds a custom view frame to the object that carries out its commands. AttachCustomViewCommands
 * fills the hooks with lambdas over the frame, creates the commands with them, points the frame's
 * pop-up menu lookup at them and installs an event filter. The filter turns Delete and drag events
 * on the tree into calls on the commands. In both directions tree positions pass through nodeOf,
 * so the commands receive plain TCVNode values and no model indexes.
 */
#include "CustomViewCommandsWiring.h"

#include "CustomViewCommandsDrag.h"
#include "CustomViewCommandsGui.h"
#include "DBENewCustomViewFrame.h"

#include "dbexplorer/core/CustomViewModel.h"
#include "dbexplorer/core/CustomViewNode.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTreeView>

namespace {

// A node of the frame's tree as the commands see it.
TCVNode nodeOf(const TDBENewCustomViewFrame *frame, const QModelIndex &index)
{
    TCVNode result;
    // Without a model, or for an index that has no node, the result keeps its defaults: Valid
    // false and Value -1. Callers can therefore pass the index of an empty area unchecked.
    const TCustomViewNode *node = frame->Model() ? frame->Model()->Node(index) : nullptr;
    if (!node)
        return result;
    result.Valid = true;
    result.Kind = node->Kind;
    result.Value = node->Value;
    result.Caption = node->Caption;
    if (node->Kind == CustomViewKind::Folder) {
        result.FolderPath = frame->GetFolderPath(index, true, false);
        // Folders below a mount point show the open folder when selected.
        result.IsDrive = node->SelectedImage != 5;
    }
    // The library is the volume's parent in the tree; LibraryId stays -1 when that parent has no
    // node.
    if (node->Kind == CustomViewKind::Volume)
        if (const TCustomViewNode *library = frame->Model()->Node(index.parent()))
            result.LibraryId = library->Value;
    return result;
}

// Delete on the tree, and drops of database-list rows on its nodes.
class TTreeEvents : public QObject {
public:
    // The object is a child of the commands and is deleted with them. Two filters are needed
    // because key events go to the tree itself, while drag and drop events go to its viewport.
    TTreeEvents(TDBENewCustomViewFrame *frame, TCustomViewCommandsGui *commands)
        : QObject(commands), m_frame(frame), m_commands(commands), m_tree(frame->VST),
          m_viewport(frame->VST->viewport())
    {
        m_tree->installEventFilter(this);
        m_viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The tree goes before the frame's other children: nothing of the frame is
        // touched for its other events.
        if (watched == m_tree && event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            m_commands->DeleteKey();
            return true;
        }
        if (watched != m_viewport)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const QModelIndex target = m_frame->VST->indexAt(drag->position().toPoint());
            m_frame->DropTarget = target;
            m_frame->DragSource = m_frame->FocusedNode();
            if (m_commands->CanDrop(drag->mimeData(), nodeOf(m_frame, m_frame->DragSource),
                                    nodeOf(m_frame, target))) {
                drag->setDropAction(Qt::MoveAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            // Returned for refused drags too, which keeps the tree view's own drag handling from
            // running afterwards.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QModelIndex target = m_frame->VST->indexAt(drop->position().toPoint());
            // Source and target are worked out again from the event and checked once more, rather
            // than taken from DropTarget and DragSource. Both are copies, so they stay usable if
            // the command rebuilds the tree.
            const TCVNode source = nodeOf(m_frame, m_frame->FocusedNode());
            const TCVNode node = nodeOf(m_frame, target);
            if (!m_commands->CanDrop(drop->mimeData(), source, node)) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            m_commands->Drop(DBEListDrag::Ids(drop->mimeData()), source, node);
            return true;
        }
        default:
            return false;
        }
    }

private:
    TDBENewCustomViewFrame *m_frame;
    TCustomViewCommandsGui *m_commands;
    QObject *m_tree;
    QObject *m_viewport;
};

} // namespace

TCustomViewCommandsGui *AttachCustomViewCommands(TDBENewCustomViewFrame *frame)
{
    TCustomViewTreeHooks hooks;
    // Each hook copies this guarded pointer. Once the frame is gone it reads as null, and the
    // hooks then do nothing or return an invalid node, an empty string or an empty list.
    QPointer<TDBENewCustomViewFrame> view(frame);
    hooks.FocusedNode = [view] { return view ? nodeOf(view, view->FocusedNode()) : TCVNode(); };
    hooks.Refresh = [view] {
        if (view)
            view->actDoRefresh->trigger();
    };
    hooks.RequeryFocused = [view] {
        if (view)
            view->RequeryFocusedNode();
    };
    hooks.FocusFolder = [view](const QString &folder) {
        if (view)
            view->FocusFolder(folder);
    };
    hooks.ClearLastQuery = [view] {
        if (view)
            view->LastQuery.clear();
    };
    hooks.SendStatement = [view](const TSqlStatement &statement) {
        if (view)
            view->SendStatement(statement);
    };
    hooks.StoredQueryFile = [view](int index) { return view ? view->StoredQueryFile(index) : QString(); };
    hooks.DeleteFocusedNode = [view] {
        if (view)
            view->DeleteFocusedNode();
    };
    hooks.Hierarchy = [view] { return view ? view->Hierarchy() : QStringList(); };
    hooks.SetHierarchy = [view](const QStringList &levels) {
        if (view)
            view->SetHierarchy(levels);
    };
    auto *commands = new TCustomViewCommandsGui(frame, hooks);
    frame->PopupMenuFor = [commands](int kind) { return commands->PopupMenuFor(kind); };
    // No pointer is kept here because the constructor makes the commands its parent.
    new TTreeEvents(frame, commands);
    return commands;
}
