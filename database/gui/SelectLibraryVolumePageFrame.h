#pragma once

#include "foundation/gui/AbstractWizard.h"

class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;

// The page on which a library and one of its volumes are chosen: a tree of all
// libraries, each library's volumes loaded when it is first expanded, and the
// commands New Library, New Volume and Remove. When its owner is an add-to-database
// wizard (IAddToDBWizard), every change of the selection hands the choice to it
// and updates its Next button.
//
// The page handles the tree's signals first; a host that wants to act on a change
// of selection connects to VST->itemSelectionChanged after the page is built.
class TSelectLibraryVolumePageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    enum ItemRole { IdRole = Qt::UserRole + 1, LevelRole, LoadedRole, IconRole };

    explicit TSelectLibraryVolumePageFrame(QWidget *owner);

    // 0 in the audio-CD import ("AddAudioCDWizardDialog"), else 1.
    int GetPreviousPageIndex() override;
    int GetNextPageIndex() override { return 2; }

    // -1 when none: a library row gives volume -1, a volume row its library and itself.
    int LibraryId() const { return m_libraryId; }
    int VolumeId() const { return m_volumeId; }
    bool HasSelection() const { return m_libraryId != -1 && m_volumeId != -1; }

    // Nothing for library -1. Else expands and selects the library's row, or, when
    // volumeId is not -1, that volume's row among its children.
    void SelectLibraryVolume(int libraryId, int volumeId);
    // Next of the owning wizard: on while it shows another page, else only with a
    // library, a volume and files to add.
    void NotifyOwner();
    // Reads the libraries again; the selection is cleared.
    void FillTree();

    // The page's own handlers of the tree and its new-volume command.
    void VSTChange();
    void VSTExpanding(QTreeWidgetItem *item);
    void actNewLibraryExecute();
    void actNewVolumeExecute();
    // Deletes the library or volume with everything in it, without asking, posts
    // event 7 or 10 and selects the node the page's rule names.
    void actRemoveExecute();

    // Which node Remove selects afterwards: the one after the removed one (the main
    // program's wizards) or the one before it (the file-manager extension's).
    enum class TAfterRemove { NodeAfter, NodeBefore };
    void SetAfterRemove(TAfterRemove rule) { m_afterRemove = rule; }

    QTreeWidget *VST = nullptr;
    TImageList *ImageList = nullptr;
    QAction *actNewLibrary = nullptr;
    QAction *actNewVolume = nullptr;
    QAction *actRemove = nullptr;
    QToolButton *NewLibraryButton = nullptr;
    QToolButton *NewVolumeButton = nullptr;
    QToolButton *RemoveButton = nullptr;

private:
    void fillLibraries();
    QTreeWidgetItem *libraryItem(int libraryId) const;
    void loadVolumes(QTreeWidgetItem *library);
    // (library, volume) of the node after the item in tree order (a volume's next
    // sibling, else the next library); (-1, -1) for none.
    QPair<int, int> nodeAfter(QTreeWidgetItem *item) const;
    // (library, volume) of the row before the item in tree order; (-1, -1) for none.
    QPair<int, int> rowBefore(QTreeWidgetItem *item) const;
    QIcon image(int index) const;

    int m_libraryId = -1;
    int m_volumeId = -1;
    TAfterRemove m_afterRemove = TAfterRemove::NodeAfter;
};
