#pragma once

#include "foundation/gui/DialogBase.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

// "CDDB Settings": where the tag editor's CDDB look-up takes the disc from and
// which files get the result. Starts from "TOC Mode" (Wizards\CDDB) and never
// writes it; the caller reads the buttons after OK.
class TCDDBQueryDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TCDDBQueryDialogBaseForm(QWidget *owner = nullptr);
    ~TCDDBQueryDialogBaseForm() override;

    // The look-up mode of the checked buttons: 2 for the current file only, else
    // 1 for the selected files and 0 for the audio CD (also when neither is checked).
    int LookupMode() const;
    // Shows the dialog modally: the look-up mode after OK, -1 after Cancel.
    static int ChooseMode(QWidget *owner);
    // The dialog while one exists.
    static TCDDBQueryDialogBaseForm *Instance();

    QGroupBox *DataGroupBox = nullptr;
    QRadioButton *MP3CLVFlatRadioButton = nullptr;
    QRadioButton *AudioCDCLVFlatRadioButton = nullptr;
    QGroupBox *FilesGroupBox = nullptr;
    QRadioButton *FilesCLVFlatRadioButton = nullptr;
    QRadioButton *AlbumCLVFlatRadioButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void ButtonClick();

    bool m_translated = false;
};
