#pragma once

#include "foundation/gui/DialogBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "External Applications": one program the explorers can run on the selected
// files. A description and an existing program file are required.
class TAppLinkDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TAppLinkDialogForm(QWidget *owner = nullptr);

    // Modal over the three texts; on OK they take the edits. The modal result.
    static int Execute(QString &description, QString &target, QString &parameters, QWidget *owner = nullptr);

    // Lets the user pick the program file into the target edit.
    void Browse();

    QLineEdit *DescriptionEdit = nullptr;
    QLineEdit *TargetEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QLineEdit *ParametersEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOK();
};
