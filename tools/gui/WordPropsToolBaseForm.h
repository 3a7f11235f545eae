#pragma once

#include "foundation/gui/DialogBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Configure the properties for the word": one word and its replacement, both
// required.
class TWordPropsToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TWordPropsToolBaseForm(QWidget *owner = nullptr);

    // Modal over the pair; on OK both take the edits. The modal result.
    static int Execute(QString &original, QString &replacement, QWidget *owner = nullptr);

    QLabel *OriginalLabel = nullptr;
    QLineEdit *OriginalEdit = nullptr;
    QLabel *ReplaceLabel = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOK();
};
