#pragma once

#include "foundation/gui/DialogBase.h"

class QComboBox;
class QLabel;
class QPushButton;

// "New Database Library": a name for a new library of type 0, not one of those
// listed (in any case), at most 64 characters.
class TNewCollectionToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TNewCollectionToolBaseForm(QWidget *owner = nullptr);

    // The libraries of type 0 as the combo box lists them.
    void LoadNames(const QStringList &names);
    // OK is enabled when the text is neither empty nor listed.
    void UpdateOKButton();

    QLabel *NameLabel = nullptr;
    QComboBox *NameComboBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Asks for the name and stores the library after OK, unless a library of type 0 of
// that name exists by then ("Library already exists."); posts event 6. name is the
// text after OK, else empty. True when a library was stored.
bool ExecuteNewLibraryDialog(QString &name);
