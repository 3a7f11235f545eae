/*
 * A modal dialog that edits the description, target and parameters of one external application.
 * Execute fills the edits from the caller's strings, runs the dialog and copies the texts back on
 * acceptance. While it is open, changes to the description or target, typed or chosen through
 * Browse, lead to updateOK, which decides whether OK can be pressed.
 */
#include "AppLinkDialogForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel *appLinkLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit *appLinkEdit(QWidget *parent, const char *name, QLabel *label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The buddy makes the "&" letter of the label's caption move the focus to this edit.
    label->setBuddy(edit);
    return edit;
}

} // namespace

TAppLinkDialogForm::TAppLinkDialogForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("AppLinkDialogForm"));
    setWindowTitle(QStringLiteral("External Applications"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("External Applications"));
    ATTitlePanel->SetCaption(QStringLiteral("Description and Target are mandatory."));

    auto *grid = new QGridLayout(ClientArea);
    QLabel *description = appLinkLabel(ClientArea, "DescriptionLabel", QStringLiteral("&Description:"));
    DescriptionEdit = appLinkEdit(ClientArea, "DescriptionEdit", description);
    QLabel *target = appLinkLabel(ClientArea, "TargetLabel", QStringLiteral("&Target:"));
    TargetEdit = appLinkEdit(ClientArea, "TargetEdit", target);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    QLabel *parameters = appLinkLabel(ClientArea, "ParametersLabel", QStringLiteral("&Parameters:"));
    ParametersEdit = appLinkEdit(ClientArea, "ParametersEdit", parameters);
    grid->addWidget(description, 0, 0);
    grid->addWidget(DescriptionEdit, 0, 1, 1, 2);
    grid->addWidget(target, 1, 0);
    grid->addWidget(TargetEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(parameters, 2, 0);
    grid->addWidget(ParametersEdit, 2, 1, 1, 2);
    const char *const helpNames[] = {"DirectoryHelpLabel", "FilenameHelpLabel", "FilesHelpLabel",
                                     "WaFilesHelpLabel", "SeeHelpLabel"};
    const char *const helpTexts[] = {
        "%directory% will be translated into the directory of the selected file.",
        "%filename% will be translated into the filename of the selected file.",
        "%files% is used to generate a commandstring of all selected files.",
        "%wafiles% will be run the command on all selected files.",
        "Please see the help for detailed examples.",
    };
    // The two arrays run in step, and both must keep five entries. The help lines take grid rows 3
    // to 7, so row 8 below is the empty one that takes up spare height.
    for (int i = 0; i < 5; ++i) {
        QLabel *help = appLinkLabel(ClientArea, helpNames[i], QString::fromLatin1(helpTexts[i]));
        help->setWordWrap(true);
        grid->addWidget(help, 3 + i, 1, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
    // The buttons must exist before updateOK runs, as it uses OKButton without a check.
    AddOKCancelButtons(OKButton, CancelButton);
    resize(520, 330);

    connect(DescriptionEdit, &QLineEdit::textChanged, this, &TAppLinkDialogForm::updateOK);
    connect(TargetEdit, &QLineEdit::textChanged, this, &TAppLinkDialogForm::updateOK);
    connect(BrowseButton, &QPushButton::clicked, this, &TAppLinkDialogForm::Browse);
    // No text has changed yet, so the signals have not fired; this call disables OK for the empty
    // form.
    updateOK();
}

void TAppLinkDialogForm::showEvent(QShowEvent *event)
{
    // Translation is done at each showing, before the base class handles the event, and the state
    // of OK is then worked out again from the texts.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    updateOK();
    TDialogBaseForm::showEvent(event);
}

void TAppLinkDialogForm::updateOK()
{
    // The target must be an existing file: a folder or a command name looked up through PATH does
    // not do, and a relative path is taken from the current directory. Parameters may stay empty.
    OKButton->setEnabled(!DescriptionEdit->text().isEmpty() && QFileInfo(TargetEdit->text()).isFile());
}

void TAppLinkDialogForm::Browse()
{
    // Programs here carry no extension: every file is offered.
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("BrowseTargetDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All files (*)"));
    const QFileInfo current(TargetEdit->text());
    // An empty target would yield the current directory, so the dialog is then left at its own
    // starting folder. For a target that no longer exists, its folder is still used if that is
    // there.
    if (!TargetEdit->text().isEmpty() && current.dir().exists())
        dialog.setDirectory(current.dir());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Setting the text emits textChanged, so OK is updated without a further call. A cancelled
    // choice returns above and keeps the old target.
    TargetEdit->setText(dialog.selectedFiles().constFirst());
}

// The three strings are both input and output. After Cancel they hold what the caller passed in,
// so the result need not be tested to protect them.
int TAppLinkDialogForm::Execute(QString &description, QString &target, QString &parameters, QWidget *owner)
{
    TAppLinkDialogForm dialog(owner);
    // Filled before exec, so OK already reflects these values when the dialog appears: an existing
    // entry with a valid target can be accepted unchanged.
    dialog.DescriptionEdit->setText(description);
    dialog.TargetEdit->setText(target);
    dialog.ParametersEdit->setText(parameters);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        description = dialog.DescriptionEdit->text();
        target = dialog.TargetEdit->text();
        parameters = dialog.ParametersEdit->text();
    }
    return result;
}
