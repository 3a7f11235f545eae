#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class TFolderTreeModel;

// Asks where a playlist goes: folder, name, type and the writer's two options.
// It writes nothing; the caller presets and stores Choice() and saves through
// CreateWriter().
class TExportPlaylistDialogBaseForm : public TDialogBaseForm, public IPlaylistExportDialog {
    Q_OBJECT
public:
    explicit TExportPlaylistDialogBaseForm(QWidget *owner = nullptr);

    // IPlaylistExportDialog: Execute shows the preset choice and, on OK only,
    // takes the controls' values back into Choice().
    TPlaylistExportChoice &Choice() override { return m_choice; }
    int Execute() override;
    std::unique_ptr<IPlaylistWriter> CreateWriter() override;

    // The controls from Choice(), and back; Execute's two halves, for tests that
    // drive the dialog without running it modally.
    void LoadChoice();
    void StoreChoice();

    // The first node when the folder is not in the tree (or is the first node's text).
    void SelectFolder(const QString &path);
    QString SelectedFolder() const;
    // Folder/name.type, the type in lower case.
    QString GetFileName() const;
    // The jump command's target: the folder of this file.
    void SetFirstFileName(const QString &path) { m_firstFileName = path; }
    void JumpToFirstFile();

    TFolderTreeModel *FolderModel = nullptr;
    QTreeView *VirtualExplorerTree = nullptr;
    QLineEdit *FilenameEdit = nullptr;
    QComboBox *TypeComboBox = nullptr;
    QCheckBox *RelativePathCLVFlatCheckBox = nullptr;
    QCheckBox *ExtendedInfoCLVFlatCheckBox = nullptr;
    QLabel *InfoLabel = nullptr;
    QLabel *WarningImage = nullptr;
    QAction *JumpToFirstFileAction = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    // The type is not watched: a new type is checked with the next name or folder change.
    void updateState();
    void selectNode(const QModelIndex &node);

    TPlaylistExportChoice m_choice;
    QString m_firstFileName;
};
