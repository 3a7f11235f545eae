#pragma once

#include "foundation/gui/DialogBase.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCLVFolderDialog;
struct TBackupOutcome;

// "Backup": copies the settings, both databases and the templates into a dated
// folder under the destination the user picks (TBackupRun), with every step
// logged in the status memo. The destination is remembered when the window closes.
class TBackupToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TBackupToolBaseForm(QWidget *owner = nullptr);

    QLabel *DestLabel = nullptr;
    QLineEdit *DestEdit = nullptr;
    QAction *actBrowse = nullptr;
    QPushButton *BrowseButton = nullptr;
    QLabel *NoteLabel = nullptr;
    QPlainTextEdit *StatusMemo = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

    // The dated folder of the last run; empty before a run.
    QString BackupFolder() const { return m_backupFolder; }

    void Browse();
    // Runs the backup, tells the user where it went (or what is missing), then closes.
    void RunBackup();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appendLog(const QString &line);
    void showOutcome(const TBackupOutcome &outcome);

    QString m_backupFolder;
    bool m_shown = false;
};
