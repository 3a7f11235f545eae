#pragma once

#include "foundation/gui/DialogBase.h"

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCLVFolderDialog;

// "Remap File Paths": asks for the new folder (mode 0) or the new file name
// (mode 1) of stored files whose location changed. OK is enabled only while the
// text names an existing folder, or an existing file. The caller sets Mode, calls
// ApplyMode, shows the form and on OK reads PathEdit.
class TRemapPathToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    enum : quint8 { RemapFolder = 0, RemapFileName = 1 };

    explicit TRemapPathToolBaseForm(QWidget *owner = nullptr);
    ~TRemapPathToolBaseForm() override;

    quint8 Mode = RemapFolder;
    // Heading, caption and label (and the tip) of the mode.
    void ApplyMode();
    void Browse();
    void UpdateOKButton();

    QLabel *HeadingLabel = nullptr;
    QLabel *PathLabel = nullptr;
    QLineEdit *PathEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QLabel *TipImage = nullptr;
    QLabel *TipLabel = nullptr;
    QFrame *TipBevel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;
    QFileDialog *OpenDialog = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The remap tool of the path command, kept between uses; null once it is destroyed.
extern TRemapPathToolBaseForm *RemapPathToolBaseForm;
