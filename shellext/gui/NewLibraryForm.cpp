/*
 * Asks for the name of a new library and stores it. ExecuteShellNewLibraryDialog gives the form
 * the existing names, runs it and adds the library after OK. The form itself never touches the
 * database: it only keeps OK disabled while the typed name is not a new one.
 */
#include "NewLibraryForm.h"

#include "ZvShellExtDataModuleUnit.h"

#include "database/gui/LibraryDialogs.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewLibraryForm::TNewLibraryForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("NewLibraryForm"));
    setWindowTitle(QStringLiteral("New Library"));
    ATTitlePanel->SetTitle(QStringLiteral("New Library"));
    ATTitlePanel->SetCaption(QStringLiteral("Enter a name for the new Library"));
    resize(400, 200);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 16, 16, 16);
    LibraryNameLabel =
        LibraryDialogs::NewLabel(ClientArea, "LibraryNameLabel", QStringLiteral("&Library Name:"));
    LibraryNameComboBox = new QComboBox(ClientArea);
    LibraryNameComboBox->setObjectName(QStringLiteral("LibraryNameComboBox"));
    LibraryNameComboBox->setEditable(true);
    // Without this, Enter in the edit field would add the typed text to the list, and the new name
    // would then count as one already there.
    LibraryNameComboBox->setInsertPolicy(QComboBox::NoInsert);
    LibraryNameLabel->setBuddy(LibraryNameComboBox);
    grid->addWidget(LibraryNameLabel, 0, 0);
    grid->addWidget(LibraryNameComboBox, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    connect(LibraryNameComboBox, &QComboBox::editTextChanged, this, &TNewLibraryForm::UpdateOKButton);
    UpdateOKButton();
}

void TNewLibraryForm::LoadNames(const QStringList &names)
{
    LibraryNameComboBox->clear();
    LibraryNameComboBox->addItems(names);
    // Filling an empty combo box selects its first entry, so the edit field is emptied again for
    // the new name.
    LibraryNameComboBox->setEditText(QString());
    // The answer depends on the list as well as the text, and a changed list alone sends no
    // editTextChanged.
    UpdateOKButton();
}

void TNewLibraryForm::UpdateOKButton()
{
    // A name that differs from a listed one only in case is the same library to
    // the look-ups that find the remembered one.
    OKButton->setEnabled(LibraryDialogs::IsNewName(LibraryNameComboBox));
}

void TNewLibraryForm::showEvent(QShowEvent *event)
{
    UpdateOKButton();
    TDialogBaseForm::showEvent(event);
}

QString ExecuteShellNewLibraryDialog(TZvShellExtDataModule &data)
{
    TNewLibraryForm form(QApplication::activeWindow());
    QStringList names;
    // Exceptions from the data module are not caught here, so the caller has to handle them.
    data.ListLibraryNames(names);
    form.LoadNames(names);
    if (form.exec() != QDialog::Accepted)
        return QString();
    const QString name = LibraryDialogs::EnteredName(form.LibraryNameComboBox->currentText());
    data.AddLibrary(name);
    return name;
}
