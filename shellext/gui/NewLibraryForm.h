#pragma once

#include "foundation/gui/DialogBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class TZvShellExtDataModule;

// "New Library": a name that is neither empty nor listed, in any letter case.
class TNewLibraryForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TNewLibraryForm(QWidget *owner = nullptr);

    void LoadNames(const QStringList &names);
    void UpdateOKButton();

    QLabel *LibraryNameLabel = nullptr;
    QComboBox *LibraryNameComboBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the dialog with every library's name and stores the library after OK; the
// name, or "" when nothing was stored.
QString ExecuteShellNewLibraryDialog(TZvShellExtDataModule &data);
