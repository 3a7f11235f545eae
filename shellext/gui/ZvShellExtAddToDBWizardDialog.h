#pragma once

#include "database/gui/AddToDBPicturesWizardPageFrame.h"
#include "database/gui/AddToDBWizardDialogBase.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TRegZelvar;
class TZvShellExtAddToDBFilesWizardPageFrame;
class TZvShellExtDatabaseSession;
class TZvShellExtDataModule;

// The main program's pictures page with the extension's cover copy: with the box
// checked, Finish first copies each picture into the destination folder.
class TZvShellExtAddToDBPicturesWizardPageFrame : public TAddToDBPicturesWizardPageFrame {
    Q_OBJECT
public:
    explicit TZvShellExtAddToDBPicturesWizardPageFrame(QWidget *owner);

    void BrowseClicked();
    void UpdateCopyControls();

    QCheckBox *CopyCoversCheckBox = nullptr;
    QLineEdit *DestinationEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
};

// The extension's add-to-database wizard: the files (with the pictures of their
// folders), the library and volume when none is remembered, the run that stores
// the files, the albums' proposed pictures, and Finish storing them as thumbnails.
// It opens its own databases (throwing EDatabaseError when it cannot) and plugs
// them into the library pages for its life.
class TZvShellExtAddToDBWizardDialog : public TAddToDBWizardDialogBase {
    Q_OBJECT
public:
    enum TPage {
        FilesPageIndex,
        ProgressPageIndex,
        PicturesPageIndex,
        LibraryVolumePageIndex,
        PictureProgressPageIndex
    };

    // The files become rows; the folder's pictures, with its subfolders, candidates.
    TZvShellExtAddToDBWizardDialog(QWidget *owner, TRegZelvar &store, const QString &folder,
                                   const QStringList &files);
    // Remembers the chosen library and volume by name.
    ~TZvShellExtAddToDBWizardDialog() override;

    // ---- IAddToDBWizard
    bool HasFiles() override;
    bool GetAvoidDuplicates() override;
    void ReadPictureOptions() override;

    // ---- the wizard
    void StartWizard() override;
    void ShowCurrentPage() override;
    void GoNext() override;
    void GoBack() override;
    void FinishWizard() override;

    TZvShellExtDataModule &Data() const;
    TZvShellExtAddToDBFilesWizardPageFrame *FilesPage() const { return m_filesPage; }
    TZvShellExtAddToDBPicturesWizardPageFrame *PicturesPage() const
    {
        return static_cast<TZvShellExtAddToDBPicturesWizardPageFrame *>(m_picturesPage);
    }

private:
    void runAdding();
    // False when storing failed (the picture progress page says so).
    bool storePictures();
    void storeChoices();

    TRegZelvar &m_store;
    std::unique_ptr<TZvShellExtDatabaseSession> m_session;
    TZvShellExtAddToDBFilesWizardPageFrame *m_filesPage = nullptr;

    int m_startLibraryId = -1;
    int m_startVolumeId = -1;
    bool m_lookupPicturesSetting = true;
    bool m_lookForAPICSetting = true;
};
