/*
 * Lets the user edit a word and its replacement in a modal dialog. Execute copies the caller's
 * pair into the edits, runs the dialog and copies the texts back on acceptance. Each text change
 * passes through updateOK, which keeps OK disabled while either edit is empty.
 */
#include "WordPropsToolBaseForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TWordPropsToolBaseForm::TWordPropsToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("WordPropsToolBaseForm"));
    setWindowTitle(QStringLiteral("Word Properties"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Configure the properties for the word"));
    ATTitlePanel->SetCaption(QStringLiteral("Please note that the settings are case-sensetive"));

    auto *layout = new QFormLayout(ClientArea);
    OriginalLabel = new QLabel(QStringLiteral("&Original word:"), ClientArea);
    OriginalLabel->setObjectName(QStringLiteral("OriginalLabel"));
    OriginalEdit = new QLineEdit(ClientArea);
    OriginalEdit->setObjectName(QStringLiteral("OriginalEdit"));
    OriginalLabel->setBuddy(OriginalEdit);
    ReplaceLabel = new QLabel(QStringLiteral("&Replace with:"), ClientArea);
    ReplaceLabel->setObjectName(QStringLiteral("ReplaceLabel"));
    ReplaceEdit = new QLineEdit(ClientArea);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    ReplaceLabel->setBuddy(ReplaceEdit);
    layout->addRow(OriginalLabel, OriginalEdit);
    layout->addRow(ReplaceLabel, ReplaceEdit);
    // The buttons must exist before updateOK is first called below, since it uses OKButton without
    // a null check.
    AddOKCancelButtons(OKButton, CancelButton);
    resize(400, 210);

    connect(OriginalEdit, &QLineEdit::textChanged, this, &TWordPropsToolBaseForm::updateOK);
    connect(ReplaceEdit, &QLineEdit::textChanged, this, &TWordPropsToolBaseForm::updateOK);
    updateOK();
}

void TWordPropsToolBaseForm::showEvent(QShowEvent *event)
{
    // Translation happens on showing, after Execute has filled the edits, and the OK state is then
    // worked out again from the current texts.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    updateOK();
    TDialogBaseForm::showEvent(event);
}

void TWordPropsToolBaseForm::updateOK()
{
    // The texts are not trimmed, so a single space counts as filled.
    OKButton->setEnabled(!OriginalEdit->text().isEmpty() && !ReplaceEdit->text().isEmpty());
}

int TWordPropsToolBaseForm::Execute(QString &original, QString &replacement, QWidget *owner)
{
    TWordPropsToolBaseForm dialog(owner);
    dialog.OriginalEdit->setText(original);
    dialog.ReplaceEdit->setText(replacement);
    const int result = dialog.exec();
    // On any other result the caller's strings stay untouched.
    if (result == QDialog::Accepted) {
        original = dialog.OriginalEdit->text();
        replacement = dialog.ReplaceEdit->text();
    }
    return result;
}
