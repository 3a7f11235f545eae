/*
 * Edits one template string in a modal dialog. EditTemplate is the whole round trip: it fills the
 * field, runs the dialog and copies the text back on OK. A pick from the codes menu goes through
 * InsertCode, which puts it at the caret.
 */
#include "FN2TEditorForm.h"

#include "controls/FN2TCodesMenu.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFN2TEditorForm::TFN2TEditorForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("FN2TEditorForm"));
    setWindowTitle(QStringLiteral("Template Editor"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Template Editor"));
    ATTitlePanel->SetCaption(QStringLiteral("Edit the user defined Filename To Tag Template"));

    TemplateLabel = new QLabel(QStringLiteral("Template:"), ClientArea);
    TemplateLabel->setObjectName(QStringLiteral("TemplateLabel"));
    TemplateEdit = new QLineEdit(ClientArea);
    TemplateEdit->setObjectName(QStringLiteral("TemplateEdit"));
    TemplateLabel->setBuddy(TemplateEdit);
    CodesButton = new QToolButton(ClientArea);
    CodesButton->setObjectName(QStringLiteral("CodesButton"));
    CodesButton->setText(QStringLiteral("Codes"));
    CodesButton->setPopupMode(QToolButton::InstantPopup);
    // The callback holds this form's pointer, so the menu must not outlive the form; the form is
    // handed over as the first argument.
    CodesPopupMenu = CreateFN2TCodesMenu(this, [this](const QString &code) { InsertCode(code); });
    CodesButton->setMenu(CodesPopupMenu);

    auto *row = new QHBoxLayout;
    row->addWidget(TemplateEdit, 1);
    row->addWidget(CodesButton);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(TemplateLabel);
    layout->addLayout(row);
    layout->addStretch(1);
    AddOKCancelButtons(OKButton, CancelButton);
    resize(420, 200);
}

void TFN2TEditorForm::showEvent(QShowEvent *event)
{
    // Translated at each show, before the base class handles the event, so the constructor's
    // English texts are replaced before the form appears.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    TDialogBaseForm::showEvent(event);
}

void TFN2TEditorForm::InsertCode(const QString &code)
{
    QString text = TemplateEdit->text();
    // The caret has to be read before setText below, which moves it to the end of the field.
    const int caret = TemplateEdit->cursorPosition();
    // Keeps the position within 0 and the text's length, the range in which insert adds the code
    // without padding.
    const int at = caret > 0 ? qMin(caret, int(text.size())) : 0;
    text.insert(at, code);
    TemplateEdit->setText(text);
    TemplateEdit->deselect();
    // Places the caret behind the inserted code, so that several picks follow each other. In "abc"
    // with the caret at 2, "XY" gives "abXYc" and the caret goes to 4.
    TemplateEdit->setCursorPosition(at + int(code.size()));
    // Picking a code may have taken the focus from the field; this lets the user type on at once.
    TemplateEdit->setFocus();
}

int TFN2TEditorForm::EditTemplate(QWidget *owner, QString &templateText)
{
    TFN2TEditorForm dialog(owner);
    dialog.TemplateEdit->setText(templateText);
    const int result = dialog.exec();
    // The dialog lives on the stack and ends with this function, so the text is copied out here.
    // On cancel the caller's string is not touched.
    if (result == QDialog::Accepted)
        templateText = dialog.TemplateEdit->text();
    return result;
}
