#pragma once

#include "foundation/gui/DialogBase.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TCLVFolderDialog;

// "Synchronize Volume": the folders that make up a volume. OK brings the rows of the
// files the suite moved or removed up to date, stores the list as the volume's folders
// and synchronises the volume with every listed folder; Cancel stores nothing. The modal
// result is Accepted only when the synchronisation ran.
class TSynchronizeVolumeBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TSynchronizeVolumeBaseForm(QWidget *owner, int volumeId);

    // The volume's stored folders into the list.
    void LoadFolders();
    // "DBE Delete On Sync" and "View Sync Report".
    void ReadOptions();
    // Synchronises with every listed folder, in list order, and closes the form. When
    // another program's write keeps it out, nothing is synchronised and the form stays.
    void RunSynchronization();

    bool DeleteOnSync() const { return m_deleteOnSync; }
    bool ViewReport() const { return m_viewReport; }
    bool Done() const { return m_done; }
    int VolumeId() const { return m_volumeId; }
    QStringList Folders() const;

    QLabel *NoteLabel = nullptr;
    QListWidget *FolderListBox = nullptr;
    QAction *actAddFolder = nullptr;
    QAction *actRemove = nullptr;
    QAction *actSettings = nullptr;
    QToolButton *AddFolderButton = nullptr;
    QToolButton *RemoveButton = nullptr;
    QToolButton *SettingsButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addFolder();
    void removeFolders();
    void openSettings();

    bool m_deleteOnSync = false;
    bool m_viewReport = true;
    bool m_done = false;
    int m_volumeId;
};
