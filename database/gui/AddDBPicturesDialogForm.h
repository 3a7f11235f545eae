#pragma once

#include "foundation/gui/DialogBase.h"

class QPushButton;
class TAddToDBPicturesWizardPageFrame;

// The library's albums without a picture on a pictures page: "Add..." searches a
// folder for pictures and proposes them, OK stores the chosen ones. Its rows hold
// the albums' picture ids, by which the page finds the albums' folders.
class TAddDBPicturesDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Deletes the albums no file references, then lists those without picture.
    explicit TAddDBPicturesDialogForm(QWidget *owner = nullptr);

    int GetAlbumCount() const;

    // Shows the dialog; on OK stores the pictures under the progress window and
    // tells the program that albums changed (event 23).
    static void ExecuteAddDBPicturesDialog();

    TAddToDBPicturesWizardPageFrame *Page = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
