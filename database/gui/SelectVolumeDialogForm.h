#pragma once

#include "foundation/gui/DialogBase.h"

class QPushButton;
class TSelectLibraryVolumePageFrame;

// A volume chosen on the library/volume page; OK only while a volume row is
// selected. Without editing, the page's New Library, New Volume and Remove stay
// disabled whatever is selected.
class TSelectVolumeDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TSelectVolumeDialogForm(QWidget *owner, bool allowEditing);

    TSelectLibraryVolumePageFrame *Page = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void selectionChanged();

    bool m_allowEditing;
};

// The chosen volume, or -1 when the dialog was not closed with OK; libraryId is
// then the volume's library, else -1.
int ExecuteSelectVolumeDialog(int &libraryId, bool allowEditing);
