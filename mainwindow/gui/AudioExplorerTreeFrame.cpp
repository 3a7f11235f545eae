#include "AudioExplorerTreeFrame.h"

#include <QAction>

// Placeholder until the folder tree is built: the actions exist, nothing loads.
TAudioExplorerTreeFrame::TAudioExplorerTreeFrame(QWidget *owner, IAudioExplorer *explorer)
    : QFrame(owner), m_explorer(explorer)
{
    for (QAction **action : {&actRefresh, &actToggleRecurseScan, &actRenameFolder, &actDeleteFolder, &actRecurse,
                             &actCopyFolder, &actMoveFolder, &actNewFolder, &actExplore, &actCreateSinglePlaylist,
                             &actCreateRecursePlaylist, &actBurnContents})
        *action = new QAction(this);
}

TAudioExplorerTreeFrame::~TAudioExplorerTreeFrame() = default;

void TAudioExplorerTreeFrame::Initialize(IMainForm *mainForm) { m_mainForm = mainForm; }
QString TAudioExplorerTreeFrame::CurrentFolder() const { return m_currentFolder; }
QString TAudioExplorerTreeFrame::LoadedFolder() const { return m_loadedFolder; }
void TAudioExplorerTreeFrame::SetShowHiddenFolders(bool) {}
void TAudioExplorerTreeFrame::CreatePlaylistFromFolder(const QString &, bool) {}
void TAudioExplorerTreeFrame::CopyFolder(const QString &, const QString &) {}
void TAudioExplorerTreeFrame::MoveFolder(const QString &, const QString &) {}
QString TAudioExplorerTreeFrame::GetParentFolder(const QString &path) { return path; }
QString TAudioExplorerTreeFrame::GetLastFolderName(const QString &folder) { return folder; }
