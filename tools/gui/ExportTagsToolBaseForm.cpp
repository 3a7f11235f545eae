/*
 * Asks for a folder and the tag versions to export, then has TagFileExchange write the tags of the
 * files given through SetFiles. UpdateOKButton ties the OK button to an existing folder and runs
 * on each change of the text. The export happens inside accept, before the dialog closes, and its
 * list of written files is what Changed() and WrittenFiles() report.
 */
#include "ExportTagsToolBaseForm.h"

#include "tools/core/TagFileExchange.h"

#include "controls/FolderDialog.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The texts stay English here; Execute translates them on each run. Both tag versions start
// checked.
TExportTagsToolBaseForm::TExportTagsToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("ExportTagsToolBaseForm"));
    setWindowTitle(QStringLiteral("Export Tags"));
    ATTitlePanel->SetTitle(QStringLiteral("Export Tags"));
    ATTitlePanel->SetCaption(QStringLiteral("Select which tags you would like to export"));
    resize(460, 240);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    FolderLabel = new QLabel(QStringLiteral("&Destination folder:"), ClientArea);
    FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    FolderEdit = new QLineEdit(ClientArea);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderLabel->setBuddy(FolderEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse"), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    ExportID31CheckBox = new QCheckBox(QStringLiteral("Export ID3 v&1 tags"), ClientArea);
    ExportID31CheckBox->setObjectName(QStringLiteral("ExportID31CheckBox"));
    ExportID31CheckBox->setChecked(true);
    ExportID32CheckBox = new QCheckBox(QStringLiteral("Export ID3 v&2 tags"), ClientArea);
    ExportID32CheckBox->setObjectName(QStringLiteral("ExportID32CheckBox"));
    ExportID32CheckBox->setChecked(true);
    // The label and the check boxes span both columns, because only the folder row has a button in
    // the second one. The empty row 4 takes the spare height.
    grid->addWidget(FolderLabel, 0, 0, 1, 2);
    grid->addWidget(FolderEdit, 1, 0);
    grid->addWidget(BrowseButton, 1, 1);
    grid->addWidget(ExportID31CheckBox, 2, 0, 1, 2);
    grid->addWidget(ExportID32CheckBox, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);
    AddOKCancelButtons(OKButton, CancelButton);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));
    connect(BrowseButton, &QPushButton::clicked, this, &TExportTagsToolBaseForm::Browse);
    connect(FolderEdit, &QLineEdit::textChanged, this, &TExportTagsToolBaseForm::UpdateOKButton);
    // The field starts empty, and no textChanged has been emitted yet, so this call is what
    // disables OK at the start.
    UpdateOKButton();
}

int TExportTagsToolBaseForm::Execute()
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    return exec();
}

void TExportTagsToolBaseForm::Browse()
{
    // The dialog object is kept between uses, so its folder is set from the field each time. A
    // typed path is thus its starting value, not the folder of the last browse.
    FolderDialog->Folder = FolderEdit->text();
    // A cancel leaves the field as it was. On success setText emits textChanged for a different
    // path, and that updates the OK button.
    if (FolderDialog->Execute(this))
        FolderEdit->setText(FolderDialog->Folder);
}

void TExportTagsToolBaseForm::UpdateOKButton()
{
    const QString folder = FolderEdit->text();
    OKButton->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
}

void TExportTagsToolBaseForm::accept()
{
    // The folder may have been removed since the text last changed, so the state is worked out
    // again before anything is written. If it is gone, OK turns grey and the dialog stays open.
    UpdateOKButton();
    if (!OKButton->isEnabled())
        return;
    // The result replaces the list of an earlier run. An empty result still closes the dialog as
    // accepted, but Changed() is then false.
    m_written = TagFileExchange::ExportTags(m_files, FolderEdit->text(), ExportID31CheckBox->isChecked(),
                                            ExportID32CheckBox->isChecked());
    TDialogBaseForm::accept();
}
