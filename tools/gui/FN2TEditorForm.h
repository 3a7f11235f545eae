#pragma once

#include "foundation/gui/DialogBase.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// "Template Editor": edits one file-name-to-tag template, with the "Codes" menu
// inserting placeholders and separators at the caret.
class TFN2TEditorForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TFN2TEditorForm(QWidget *owner = nullptr);

    // Modal over templateText; on OK templateText becomes the edited text. The
    // modal result.
    static int EditTemplate(QWidget *owner, QString &templateText);

    QLabel *TemplateLabel = nullptr;
    QLineEdit *TemplateEdit = nullptr;
    QToolButton *CodesButton = nullptr;
    QMenu *CodesPopupMenu = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // Puts the text at the caret (in front when the caret is at the start) and
    // moves the caret behind it.
    void InsertCode(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;
};
