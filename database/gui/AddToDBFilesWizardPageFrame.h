#pragma once

#include "foundation/gui/AbstractWizard.h"

#include <QIcon>
#include <QSet>
#include <QStringList>

class IAddToDBWizard;
class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QTreeWidget;
class TCLVFolderDialog;

// The files page of the add-to-database wizard: the audio files of the run, one
// row each, added by file or by folder; the folders and the picture files found
// in them; whether files the volume holds already are skipped; and which library
// and volume the files go to.
//
// A name is listed once: adding it again (the same folder twice) adds no row, so
// one run never stores a file twice on the volume.
class TAddToDBFilesWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TAddToDBFilesWizardPageFrame(QWidget *owner);

    int GetPreviousPageIndex() override { return 0; }
    // Straight to adding when a library and a volume are chosen, else to the
    // library/volume page.
    int GetNextPageIndex() override;

    void AddFile(const QString &name);
    void AddFiles(const QStringList &names);
    void ClearFiles();
    bool HasFiles() const;
    int FileCount() const;
    // Next follows HasFiles while this page is shown.
    void UpdateNextButton();
    // Empties the list, then the rows' names in row order.
    void GetFileNames(QStringList &list) const;
    // Appends the pictures of the folder that no exclude word names (compared as
    // written) to PictureFiles: of the folder alone with folderOnly or when it is a
    // mount root, else of its whole tree.
    void AddFolderPictures(const QString &folder, bool folderOnly);
    // "library, volume" of the wizard's chosen volume.
    void ShowSelectedLibraryVolume();
    // Remove follows the selection, Settings... a connected settings dialog.
    void UpdateActions();

    // ---- actions
    void actAddFilesExecute();
    void actAddDirectoriesExecute();
    void actRemoveExecute();
    void actSelectLibraryVolumeExecute();
    void actSettingsExecute();

    // The folders given to the wizard or added by folder: the volume's stored
    // folders once the pictures are stored.
    QStringList Folders;
    // The candidates for album pictures, each once.
    QStringList PictureFiles;

    QTreeWidget *VSTFiles = nullptr;
    QCheckBox *AvoidDuplicatesCheckBox = nullptr;
    QLabel *SelectedLibVolCaptionLabel = nullptr;
    QLabel *SelectedLibVolLabel = nullptr;
    QAction *actAddFiles = nullptr;
    QAction *actAddDirectories = nullptr;
    QAction *actRemove = nullptr;
    QAction *actSelectLibraryVolume = nullptr;
    QAction *actSettings = nullptr;
    TCLVFolderDialog *PBFolderDialog = nullptr;
    // Made when first asked for: a file dialog starts watching folders at once.
    QFileDialog *OpenDialog();

private:
    IAddToDBWizard *wizard() const;
    void addPictures(const QStringList &pictures);
    QStringList excludeWords() const;

    QFileDialog *m_openDialog = nullptr;
    QIcon m_fileIcon;
    QSet<QString> m_listed;
    QSet<QString> m_pictureSet;
};
