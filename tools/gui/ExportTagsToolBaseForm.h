#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCLVFolderDialog;

// "Export Tags": the folder the tag files go to and which tags; OK (enabled
// only while the folder exists) writes a ".TG1" and/or ".TG2" per file.
class TExportTagsToolBaseForm : public TDialogBaseForm, public IFileListDialog {
    Q_OBJECT
public:
    explicit TExportTagsToolBaseForm(QWidget *owner = nullptr);

    void SetFiles(const QStringList &files) override { m_files = files; }
    int Execute() override;
    bool Changed() const override { return !m_written.isEmpty(); }
    // The tag files of the last run.
    QStringList WrittenFiles() const { return m_written; }

    void Browse();
    void UpdateOKButton();
    void accept() override;

    QLabel *FolderLabel = nullptr;
    QLineEdit *FolderEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QCheckBox *ExportID31CheckBox = nullptr;
    QCheckBox *ExportID32CheckBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

private:
    QStringList m_files;
    QStringList m_written;
};
