#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "tools/core/TagFileExchange.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Import Tags": one row per file; for the selected row the ".TG1" and ".TG2"
// files are chosen with the browse buttons (the edits only show them). OK
// commits every row's tag files into its file.
class TImportTagsToolBaseForm : public TDialogBaseForm, public IFileListDialog {
    Q_OBJECT
public:
    explicit TImportTagsToolBaseForm(QWidget *owner = nullptr);

    void SetFiles(const QStringList &files) override;
    int Execute() override;
    bool Changed() const override { return m_imported; }

    const QList<TTagImportRow> &Rows() const { return m_rows; }
    void BrowseID31();
    void BrowseID32();
    void UpdateSelection();
    void accept() override;

    // Asks for a file: (caption, filter) -> the chosen path, empty after Cancel.
    // An open dialog by default; tests answer it themselves.
    std::function<QString(const QString &, const QString &)> ChooseFile;

    QTreeWidget *FileList = nullptr;
    QLabel *ID31Label = nullptr;
    QLineEdit *ID31Edit = nullptr;
    QPushButton *ID31BrowseButton = nullptr;
    QLabel *ID32Label = nullptr;
    QLineEdit *ID32Edit = nullptr;
    QPushButton *ID32BrowseButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    int selectedRow() const;

    QList<TTagImportRow> m_rows;
    bool m_imported = false;
};
