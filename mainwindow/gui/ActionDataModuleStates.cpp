// Which commands the selection of a view's list allows. The commands are shared by
// both main views and their menus; the view in use sets them from its own list.
#include "ActionDataModule.h"

#include "CLVContainer.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "mainwindow/core/ListItemData.h"

#include <QAction>

namespace {

constexpr int kDatabaseView = 2;

struct TTagKinds {
    bool Ogg = false; // Vorbis comments to delete
    bool ID3 = false; // ID3v1, ID3v2 or Lyrics3 tags to delete
};

// What the selected files can hold; nothing selected allows both, as the command
// then offers to select the files itself.
TTagKinds selectedTagKinds(const TCLVContainer &list)
{
    TTagKinds kinds;
    const QModelIndexList nodes = list.SelectedNodes();
    if (nodes.isEmpty())
        return {true, true};
    for (const QModelIndex &node : nodes) {
        const TListItemData *item = list.GetItemData(node);
        if (!item)
            continue;
        if (IsOggFileName(item->FileName))
            kinds.Ogg = true;
        else if (!IsWMAFileName(item->FileName))
            kinds.ID3 = true;
        if (kinds.Ogg && kinds.ID3)
            break;
    }
    return kinds;
}

void enable(QAction *command, bool enabled)
{
    if (command)
        command->setEnabled(enabled);
}

} // namespace

void TActionDataModule::EnableForSelection(const TCLVContainer &list, int viewKind)
{
    const int count = list.GetSelectedCount();
    const TListItemData *first = list.GetFirstSelectedItemData();
    const bool subtrack = first && first->IsSubtrack;
    const bool database = viewKind == kDatabaseView;

    const TTagKinds kinds = selectedTagKinds(list);
    enable(actDeleteOgg, kinds.Ogg);
    for (QAction *command : {actDeleteID31, actDeleteID32, actDeleteL3, actDeleteAllTags})
        enable(command, kinds.ID3);
    enable(actTagRemoveWizard, true);

    // The database view's subtrack rows, and rows that are no files, take no file tool.
    const bool files = !database || !(subtrack || list.SelectionHasOtherItemTypes());
    for (QAction *command : {actLyrics3TagEditor, actSynchronizeTags, actExportTags, actImportTags,
                             actRemapPath, actMPEGAnalyzer, actFilenameChanger, actExportPlaylist,
                             actCDDBWizard, actFRWizard, actCopyFiles, actMoveFiles, actDeleteFiles})
        enable(command, files);
    enable(actRemapFilename, files && count == 1);
    enable(actDTEWizard, true);
    enable(actBasicReport, !(database && subtrack));

    const bool oneFile = count == 1 && !subtrack;
    const bool available = !database || list.IsFirstSelectedAvailable();
    enable(actProperties, oneFile && available);
    enable(actNewSTE, files && oneFile && list.IsFirstSelectedMPEG() && available);
}
