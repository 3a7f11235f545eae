#pragma once

#include "foundation/gui/AbstractWizard.h"

#include <QStringList>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TCLVFolderDialog;
class TZvShellExtDataModule;

// The files of the extension's wizard, one row each (a name is listed once), and
// the picture files found in the scanned folders that the exclude list lets pass.
class TZvShellExtAddToDBFilesWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    TZvShellExtAddToDBFilesWizardPageFrame(QWidget *owner, TZvShellExtDataModule &data);

    int GetPreviousPageIndex() override { return NoPage; }
    // Straight to adding with a library and volume chosen, else to choosing them.
    int GetNextPageIndex() override;

    // Appends the names not listed yet.
    void AddFiles(const QStringList &names);
    void GetFileNames(QStringList &names) const;
    bool HasFiles() const;
    // The folder's pictures (with its subfolders) that no exclude expression names.
    void AddFolderPictures(const QString &folder);
    void UpdateNextButton();

    void actAddFilesExecute();
    void actAddFoldersExecute();
    void actRemoveExecute();
    void actExcludeListExecute();
    void actSelectVolumeExecute();

    QStringList PictureFiles;

    QTreeWidget *VSTFiles = nullptr;
    QCheckBox *LookupPicturesCheckBox = nullptr;
    QCheckBox *LookForAPICCheckBox = nullptr;
    QCheckBox *AvoidDuplicatesCheckBox = nullptr;
    QPushButton *AddFilesButton = nullptr;
    QPushButton *AddFoldersButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *ExcludeListButton = nullptr;
    QPushButton *SelectVolumeButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

private:
    TZvShellExtDataModule &m_data;
};
