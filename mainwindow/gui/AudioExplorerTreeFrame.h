#pragma once

#include <QFrame>
#include <QString>

class IAudioExplorer;
class IMainForm;
class QAction;

// The folder tree in the file explorer's side bar ("AFE Folder View"). Focusing a
// folder loads its audio files into the explorer's list.
class TAudioExplorerTreeFrame : public QFrame {
    Q_OBJECT
public:
    // explorer: the view whose list the tree fills; it outlives the frame.
    TAudioExplorerTreeFrame(QWidget *owner, IAudioExplorer *explorer);
    ~TAudioExplorerTreeFrame() override;

    // Called by the view's first activation; browses to the setting "LastPath".
    void Initialize(IMainForm *mainForm);

    // The focused node's folder with a trailing '/', empty for "Computer".
    QString CurrentFolder() const;
    // The folder whose files the list shows, with a trailing '/'; empty when the
    // list was emptied.
    QString LoadedFolder() const;
    void SetShowHiddenFolders(bool show);

    void CreatePlaylistFromFolder(const QString &folder, bool recursive);
    void CopyFolder(const QString &source, const QString &destination);
    void MoveFolder(const QString &source, const QString &destination);

    // "/m/Music/Album/" and "/m/Music/Album" give "/m/Music/"; "/" gives "/".
    static QString GetParentFolder(const QString &path);
    // "/m/Best/" gives "Best".
    static QString GetLastFolderName(const QString &folder);

    QAction *actRefresh = nullptr;
    QAction *actToggleRecurseScan = nullptr;
    QAction *actRenameFolder = nullptr;
    QAction *actDeleteFolder = nullptr;
    QAction *actRecurse = nullptr;
    QAction *actCopyFolder = nullptr;
    QAction *actMoveFolder = nullptr;
    QAction *actNewFolder = nullptr;
    QAction *actExplore = nullptr;
    QAction *actCreateSinglePlaylist = nullptr;
    QAction *actCreateRecursePlaylist = nullptr;
    QAction *actBurnContents = nullptr;

private:
    IAudioExplorer *m_explorer;
    IMainForm *m_mainForm = nullptr;
    QString m_currentFolder;
    QString m_loadedFolder;
};
