/*
 * Asks for an existing folder and returns it with a trailing slash. The static SelectFolder runs
 * the form modally and takes the path from Folder after OK. The path can be typed or picked in the
 * folder dialog; both ways end in the edit field, whose change signal makes updateOK test the path
 * and switch the button.
 */
#include "PictureDestDirForm.h"
#include "AlbumDialogSupport.h"

#include "controls/FolderDialog.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPictureDestDirForm::TPictureDestDirForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PictureDestDirForm"));
    setWindowTitle(QStringLiteral("Extract Pictures"));
    resize(420, 120);

    auto *layout = new QGridLayout(this);
    DestinationLabel = new QLabel(QStringLiteral("&Destination Directory:"), this);
    DestinationLabel->setObjectName(QStringLiteral("DestinationLabel"));
    DestinationEdit = new QLineEdit(this);
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    DestinationLabel->setBuddy(DestinationEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    // Push buttons in a dialog are candidates for the default button, so without this Return in
    // the edit field could open the folder dialog.
    BrowseButton->setAutoDefault(false);
    layout->addWidget(DestinationLabel, 0, 0, 1, 2);
    layout->addWidget(DestinationEdit, 1, 0);
    layout->addWidget(BrowseButton, 1, 1);
    layout->setRowStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = AlbumDialogs::AddOKButton(this, buttons);
    CancelButton = AlbumDialogs::AddCancelButton(this, buttons);
    layout->addLayout(buttons, 3, 0, 1, 2);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);

    connect(BrowseButton, &QPushButton::clicked, this, &TPictureDestDirForm::browse);
    connect(DestinationEdit, &QLineEdit::textChanged, this, &TPictureDestDirForm::updateOK);
    updateOK();
}

QString TPictureDestDirForm::Folder() const
{
    QString folder = DestinationEdit->text();
    // "/a" becomes "/a/", while "/a/" stays as it is. An empty edit would give "/", but OK is
    // disabled then.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TPictureDestDirForm::browse()
{
    // The dialog is handed the current text; when it is cancelled the edit keeps that text.
    FolderDialog->Folder = DestinationEdit->text();
    if (FolderDialog->Execute(this))
        DestinationEdit->setText(FolderDialog->Folder);
}

void TPictureDestDirForm::updateOK()
{
    const QString text = DestinationEdit->text();
    OKButton->setEnabled(!text.isEmpty() && QFileInfo(text).isDir());
}

void TPictureDestDirForm::SelectFolder(QString &folder)
{
    TPictureDestDirForm form(QApplication::activeWindow());
    // The caller's old value is not used as a start path and is lost on Cancel.
    folder = form.exec() == QDialog::Accepted ? form.Folder() : QString();
}
