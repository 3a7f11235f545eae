#pragma once

#include "foundation/gui/DialogBase.h"

class QLabel;
class QPushButton;
class QTextBrowser;

// "View Errors": shows an HTML log file that a long job wrote, or in information
// mode any such report under the caller's caption.
class TErrorLogDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TErrorLogDialogForm(QWidget *owner, const QString &logFile);
    ~TErrorLogDialogForm() override;

    // Caption and panel title := caption, panel text := subtitle; the information
    // picture replaces the error picture.
    void SetInfoMode(const QString &caption, const QString &subtitle);

    QTextBrowser *WebBrowser = nullptr;
    QLabel *ErrorImage = nullptr;
    QLabel *InfoImage = nullptr;
    QPushButton *OKButton = nullptr;
};

// The program's open error-log dialog, if any; cleared when that dialog goes.
extern TErrorLogDialogForm *ErrorLogDialogForm;
