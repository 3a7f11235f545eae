/*
 * Lets a wizard page pick a library or one of its volumes from a two-level tree, and create or
 * remove either. Libraries are loaded at once, their volumes when a library is first expanded or
 * selected by id. A selection change goes through VSTChange, which stores the two ids, switches
 * the actions and passes the choice to the owning wizard. Creating and removing refill the whole
 * tree, which destroys its items, so anything needed afterwards is carried over as ids and
 * reselected with SelectLibraryVolume.
 */
#include "SelectLibraryVolumePageFrame.h"

#include "AddToDBWizard.h"
#include "DatabaseGuiContext.h"
#include "LibraryDialogs.h"

#include "controls/ImageList.h"
#include "controls/LetteredButton.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLibraryImage = 3;
// Volume images follow one another from here: a volume with IconIndex 2 shows image 7.
constexpr int kFirstVolumeImage = 5;

QToolButton *actionButton(QWidget *parent, const char *name, QAction *action)
{
    return NewLetteredButton(parent, QLatin1String(name), action, Qt::ToolButtonTextBesideIcon);
}

QAction *newAction(QObject *parent, const char *name, const QString &text, const QString &hint)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    return action;
}

// The library module's operations reach the user as a message, never as an
// exception into the event loop.
template <typename F> void guarded(F &&operation)
{
    // An exception ends the operation at the point of the throw, so the steps after it in the same
    // lambda are skipped.
    try {
        operation();
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

TSelectLibraryVolumePageFrame::TSelectLibraryVolumePageFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("SelectLibraryVolumePageFrame"));
    ImageList = LibraryDialogs::CreateImageList(this);

    auto *layout = new QVBoxLayout(Content());
    VST = new QTreeWidget(Content());
    VST->setObjectName(QStringLiteral("VST"));
    VST->setColumnCount(1);
    VST->setSelectionMode(QAbstractItemView::SingleSelection);
    VST->setIconSize(QSize(ImageList->Width(), ImageList->Height()));
    layout->addWidget(VST, 1);

    actNewLibrary = newAction(this, "actNewLibrary", QStringLiteral("New &Library"),
                              QStringLiteral("Create a new Library"));
    actNewVolume =
        newAction(this, "actNewVolume", QStringLiteral("New &Volume"), QStringLiteral("Create a new Volume"));
    actRemove =
        newAction(this, "actRemove", QStringLiteral("Remove"), QStringLiteral("Remove the selected item"));
    actRemove->setShortcut(QKeySequence::Delete);
    // Delete removes an item only while the focus is in this frame or its children, so it keeps
    // its usual meaning elsewhere in the window.
    actRemove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works only for an action that belongs to a widget; adding them to the frame gives
    // Delete its scope.
    addActions({actNewLibrary, actNewVolume, actRemove});
    // Nothing is selected at the start, and both actions need a selection. VSTChange takes over
    // from here.
    actNewVolume->setEnabled(false);
    actRemove->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    NewLibraryButton = actionButton(Content(), "NewLibraryButton", actNewLibrary);
    NewVolumeButton = actionButton(Content(), "NewVolumeButton", actNewVolume);
    RemoveButton = actionButton(Content(), "RemoveButton", actRemove);
    buttons->addWidget(NewLibraryButton);
    buttons->addWidget(NewVolumeButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(actNewLibrary, &QAction::triggered, this, &TSelectLibraryVolumePageFrame::actNewLibraryExecute);
    connect(actNewVolume, &QAction::triggered, this, &TSelectLibraryVolumePageFrame::actNewVolumeExecute);
    connect(actRemove, &QAction::triggered, this, &TSelectLibraryVolumePageFrame::actRemoveExecute);
    connect(VST, &QTreeWidget::itemSelectionChanged, this, &TSelectLibraryVolumePageFrame::VSTChange);
    connect(VST, &QTreeWidget::itemExpanded, this, &TSelectLibraryVolumePageFrame::VSTExpanding);

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    VST->setHeaderLabel(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 27,
                                                                 QStringLiteral("Libraries and Volumes")));
    // The owner is still being built: nothing to tell it yet.
    guarded([this] { fillLibraries(); });
}

// The page sits directly after page 0 in the audio CD wizard and after page 1 elsewhere, including
// when there is no owner.
int TSelectLibraryVolumePageFrame::GetPreviousPageIndex()
{
    return Owner() && Owner()->objectName() == QLatin1String("AddAudioCDWizardDialog") ? 0 : 1;
}

QIcon TSelectLibraryVolumePageFrame::image(int index) const
{
    return QIcon(QPixmap::fromImage(ImageList->Image(index)));
}

// Used after the tree's content has changed. All items are replaced, so pointers to the old ones
// are invalid once it returns, and m_libraryId and m_volumeId are -1.
void TSelectLibraryVolumePageFrame::FillTree()
{
    fillLibraries();
    // Clearing the tree tells nobody; the page and its host must forget the old choice.
    emit VST->itemSelectionChanged();
}

// Without a data module the tree is simply left empty.
void TSelectLibraryVolumePageFrame::fillLibraries()
{
    VST->clear();
    if (TZelvarDataModule *module = DatabaseGuiContext().Main) {
        for (const TLibraryEntry &library : LibraryDialogQueries::Libraries(module->DBEConnection())) {
            auto *item = new QTreeWidgetItem(VST, {library.Name});
            item->setData(0, IdRole, library.Id);
            item->setData(0, LevelRole, 0);
            item->setData(0, LoadedRole, false);
            item->setIcon(0, image(kLibraryImage));
            // A library has no children until it is expanded, so the indicator is forced;
            // otherwise there would be nothing to click to load its volumes.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
}

// Fills one library with its volumes, once. Volume rows and libraries already loaded return at
// once, so it may be called for any expanded item.
void TSelectLibraryVolumePageFrame::loadVolumes(QTreeWidgetItem *library)
{
    if (library->data(0, LevelRole).toInt() != 0 || library->data(0, LoadedRole).toBool())
        return;
    // Set before the query, so a library whose query throws is not queried again on the next
    // expansion; a refill of the tree creates it anew as not loaded.
    library->setData(0, LoadedRole, true);
    TZelvarDataModule *module = DatabaseGuiContext().Main;
    if (!module)
        return;
    for (const TVolumeEntry &volume :
         LibraryDialogQueries::Volumes(module->DBEConnection(), library->data(0, IdRole).toInt())) {
        auto *item = new QTreeWidgetItem(library, {volume.Name});
        item->setData(0, IdRole, volume.Id);
        item->setData(0, LevelRole, 1);
        item->setData(0, IconRole, volume.IconIndex);
        item->setIcon(0, image(kFirstVolumeImage + volume.IconIndex));
    }
    // The volumes are now known, so a library without any loses its indicator.
    library->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TSelectLibraryVolumePageFrame::VSTExpanding(QTreeWidgetItem *item)
{
    guarded([this, item] { loadVolumes(item); });
}

// Turns the selected row into the pair of ids: nothing gives -1 and -1, library 4 gives 4 and -1,
// its volume 9 gives 4 and 9.
void TSelectLibraryVolumePageFrame::VSTChange()
{
    const QList<QTreeWidgetItem *> selected = VST->selectedItems();
    QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    if (!item) {
        m_libraryId = m_volumeId = -1;
    } else if (item->data(0, LevelRole).toInt() == 0) {
        m_libraryId = item->data(0, IdRole).toInt();
        m_volumeId = -1;
    } else {
        m_libraryId = item->parent()->data(0, IdRole).toInt();
        m_volumeId = item->data(0, IdRole).toInt();
    }
    // A volume is created inside a library, so the action is offered only while a library row
    // itself is selected.
    actNewVolume->setEnabled(item && m_volumeId == -1);
    actRemove->setEnabled(item != nullptr);
    // The owner may be a wizard without this interface, or none; the cast then gives null and the
    // choice stays in the page.
    if (auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner())) {
        wizard->SetLibraryVolume(m_libraryId, m_volumeId);
        NotifyOwner();
    }
}

// Decides whether the wizard's Next button is usable. It needs both interfaces of the owner and
// does nothing if one is lacking.
void TSelectLibraryVolumePageFrame::NotifyOwner()
{
    auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner());
    auto *form = dynamic_cast<IWizardMainForm *>(Owner());
    if (!wizard || !form)
        return;
    // Only while this page is showing can Next be blocked, by a missing selection or by a wizard
    // without files. For any other page it is enabled.
    form->SetNextEnabled(!form->IsCurrentPage(objectName()) || (HasSelection() && wizard->HasFiles()));
}

QTreeWidgetItem *TSelectLibraryVolumePageFrame::libraryItem(int libraryId) const
{
    for (int i = 0; i < VST->topLevelItemCount(); ++i)
        if (VST->topLevelItem(i)->data(0, IdRole).toInt() == libraryId)
            return VST->topLevelItem(i);
    return nullptr;
}

// Selects by id after a refill or on request. An unknown library or -1 leaves the selection as it
// is.
void TSelectLibraryVolumePageFrame::SelectLibraryVolume(int libraryId, int volumeId)
{
    if (libraryId == -1)
        return;
    QTreeWidgetItem *library = libraryItem(libraryId);
    if (!library)
        return;
    // The volumes have to be there before the search below. Expanding then triggers VSTExpanding,
    // which finds the library loaded and does nothing.
    guarded([this, library] { loadVolumes(library); });
    library->setExpanded(true);
    // The library itself is the fallback when no volume is asked for or the id is not among its
    // children.
    QTreeWidgetItem *target = library;
    for (int i = 0; volumeId != -1 && i < library->childCount(); ++i)
        if (library->child(i)->data(0, IdRole).toInt() == volumeId)
            target = library->child(i);
    // Changes the selection, which runs VSTChange and so informs the wizard.
    VST->setCurrentItem(target);
    VST->scrollToItem(target);
}

// Gives the ids of the next sibling. With library 1 holding volumes 5 and 6 and followed by
// library 2, volume 5 gives 1 and 6, volume 6 gives 2 and -1, and library 1 also gives 2 and -1.
// The last library gives -1 twice.
QPair<int, int> TSelectLibraryVolumePageFrame::nodeAfter(QTreeWidgetItem *item) const
{
    QTreeWidgetItem *library = item->parent();
    if (library) {
        const int index = library->indexOfChild(item);
        if (index + 1 < library->childCount())
            return {library->data(0, IdRole).toInt(), library->child(index + 1)->data(0, IdRole).toInt()};
    } else {
        library = item;
    }
    QTreeWidgetItem *next = VST->topLevelItem(VST->indexOfTopLevelItem(library) + 1);
    if (!next)
        return {-1, -1};
    return {next->data(0, IdRole).toInt(), -1};
}

// Gives the ids of the row above. With volumes 5 and 6 in library 1, volume 6 gives 1 and 5,
// volume 5 gives 1 and -1, and the library after it gives 1 and 6.
QPair<int, int> TSelectLibraryVolumePageFrame::rowBefore(QTreeWidgetItem *item) const
{
    QTreeWidgetItem *parent = item->parent();
    if (parent) {
        const int index = parent->indexOfChild(item);
        if (index == 0)
            return {parent->data(0, IdRole).toInt(), -1};
        return {parent->data(0, IdRole).toInt(), parent->child(index - 1)->data(0, IdRole).toInt()};
    }
    const int index = VST->indexOfTopLevelItem(item);
    if (index == 0)
        return {-1, -1};
    QTreeWidgetItem *previous = VST->topLevelItem(index - 1);
    // Counts only volumes already loaded, whether or not the library is expanded; one not yet
    // loaded is chosen itself.
    if (previous->childCount() > 0)
        return {previous->data(0, IdRole).toInt(),
                previous->child(previous->childCount() - 1)->data(0, IdRole).toInt()};
    return {previous->data(0, IdRole).toInt(), -1};
}

void TSelectLibraryVolumePageFrame::actNewLibraryExecute()
{
    guarded([this] {
        const int id = LibraryDialogs::Module().CreateLibraryWithDialog();
        // An id of -1 means nothing was created, so tree and selection stay untouched.
        if (id == -1)
            return;
        FillTree();
        SelectLibraryVolume(id, -1);
    });
}

void TSelectLibraryVolumePageFrame::actNewVolumeExecute()
{
    // Copied because FillTree resets m_libraryId to -1 through VSTChange, before the new volume is
    // selected.
    const int libraryId = m_libraryId;
    if (libraryId == -1)
        return;
    guarded([this, libraryId] {
        const int id = LibraryDialogs::Module().CreateVolumeWithDialog(libraryId);
        if (id == -1)
            return;
        FillTree();
        SelectLibraryVolume(libraryId, id);
    });
}

void TSelectLibraryVolumePageFrame::actRemoveExecute()
{
    const QList<QTreeWidgetItem *> selected = VST->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    const bool isLibrary = item->data(0, LevelRole).toInt() == 0;
    const QString name = item->text(0);
    // Worked out while the item is still in the tree, and kept as ids because the refill destroys
    // both the item and its neighbors.
    const QPair<int, int> target =
        m_afterRemove == TAfterRemove::NodeAfter ? nodeAfter(item) : rowBefore(item);
    const int id = item->data(0, IdRole).toInt();
    guarded([&] {
        TZelvarDataModule &module = LibraryDialogs::Module();
        if (isLibrary) {
            module.DeleteLibrary(id);
            // The event goes out only after the deletion returned without throwing. The payload
            // lives on the stack, so it is valid only during the broadcast.
            TNewLibraryItem payload(name, QString(), id);
            EventManager().Broadcast(ZvEvent::LibraryRemoved, &payload);
        } else {
            // The parent and icon are read from the row, which exists until FillTree.
            const int libraryId = item->parent()->data(0, IdRole).toInt();
            const int icon = item->data(0, IconRole).toInt();
            module.DeleteVolume(id);
            TNewVolumeItem payload(name, QString(), id, icon, libraryId);
            EventManager().Broadcast(ZvEvent::VolumeRemoved, &payload);
        }
        FillTree();
        // A target of -1, as after removing the only library, leaves nothing selected.
        SelectLibraryVolume(target.first, target.second);
    });
}
