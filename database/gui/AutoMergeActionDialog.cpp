/*
 * Asks whether an album whose new name is already taken should be renamed anyway or added to the
 * existing one. AskRenameOrMerge creates the dialog, fills in both names, runs it modally and
 * reads the answer from the radio buttons.
 */
#include "AutoMergeActionDialog.h"
#include "AlbumDialogSupport.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TAutoMergeActionDialog::TAutoMergeActionDialog(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("AutoMergeActionDialog"));
    setWindowTitle(QStringLiteral("Differing Album Fields Found"));
    resize(448, 260);
    ATTitlePanel->SetTitle(QStringLiteral("Differing Album Fields Found"));
    ATTitlePanel->SetCaption(QStringLiteral("An album with the new name already exists"));

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    auto *names = new QFormLayout;
    CurrentLabel = AlbumDialogs::ValueLabel(ClientArea, "CurrentLabel");
    NewLabel = AlbumDialogs::ValueLabel(ClientArea, "NewLabel");
    names->addRow(QStringLiteral("Current album name:"), CurrentLabel);
    names->addRow(QStringLiteral("New album name:"), NewLabel);
    body->addLayout(names);
    RenameRadioButton = new QRadioButton(QStringLiteral("Rename album"), ClientArea);
    RenameRadioButton->setObjectName(QStringLiteral("RenameRadioButton"));
    // Rename is preselected, so confirming without a choice keeps the albums apart.
    RenameRadioButton->setChecked(true);
    MergeRadioButton = new QRadioButton(QStringLiteral("Add to existing album"), ClientArea);
    MergeRadioButton->setObjectName(QStringLiteral("MergeRadioButton"));
    body->addWidget(RenameRadioButton);
    body->addWidget(MergeRadioButton);
    body->addStretch(1);

    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout);

    // The name labels are still empty here; AskRenameOrMerge sets them afterwards, so the
    // translation meets no library text.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

bool TAutoMergeActionDialog::AskRenameOrMerge(const QString &currentName, const QString &newName)
{
    TAutoMergeActionDialog dialog(QApplication::activeWindow());
    dialog.CurrentLabel->setText(currentName);
    dialog.NewLabel->setText(newName);
    // The modal result is not used: however the dialog closes, the radio buttons decide. Left
    // untouched, they give true, which means rename; false means merge.
    dialog.exec();
    return !dialog.MergeRadioButton->isChecked();
}
