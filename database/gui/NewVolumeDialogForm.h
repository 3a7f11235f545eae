#pragma once

#include "foundation/gui/DialogBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class TPictureComboBox;

// "New Volume": a name for a new volume of a library, not one of the library's
// volumes (in any case), at most 48 characters, and its icon. The icon chosen is
// remembered in "Last Icon" when the form goes, also after Cancel.
class TNewVolumeDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Lists the library's volumes and preselects "Last Icon".
    TNewVolumeDialogForm(QWidget *owner, int libraryId);
    ~TNewVolumeDialogForm() override;

    int IconIndex() const;
    void UpdateOKButton();

    QLabel *NameLabel = nullptr;
    QComboBox *NameComboBox = nullptr;
    QLabel *IconLabel = nullptr;
    TPictureComboBox *IconComboBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Asks for the name and icon and, after OK, adds the volume stamped with today's
// date and time; posts event 9. name is the text after OK, else empty. True when
// a volume was added.
bool ExecuteNewVolumeDialog(int libraryId, QString &name);
