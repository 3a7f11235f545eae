/*
 * Asks for the name of a new library and stores it. ExecuteNewLibraryDialog reads the names
 * already in use, hands them to the form, runs it modally, then checks the entered name against
 * the database once more before it inserts the library and broadcasts its id. The form itself
 * writes nothing to the database; it only keeps OK disabled while the text is not a new name.
 * LoadNames has to run before exec, since the list it fills is what that check compares with.
 */
#include "NewCollectionToolBaseForm.h"

#include "LibraryDialogs.h"

#include "controls/SharedMessageBoxes.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/gui/TitlePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kLibraryType = 0;
constexpr int kMaxNameLength = 64;

} // namespace

TNewCollectionToolBaseForm::TNewCollectionToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("NewCollectionToolBaseForm"));
    setWindowTitle(QStringLiteral("New Database Library"));
    ATTitlePanel->SetTitle(QStringLiteral("Select a name for the new Library"));
    ATTitlePanel->SetCaption(QStringLiteral("The name can be max 64 characters"));
    resize(400, 200);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 16, 16, 16);
    NameLabel = new QLabel(QStringLiteral("&Name:"), ClientArea);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameComboBox = new QComboBox(ClientArea);
    NameComboBox->setObjectName(QStringLiteral("NameComboBox"));
    NameComboBox->setEditable(true);
    // Return in the edit field must not add the typed text to the list, or the new name would
    // count as listed.
    NameComboBox->setInsertPolicy(QComboBox::NoInsert);
    NameComboBox->lineEdit()->setMaxLength(kMaxNameLength);
    NameLabel->setBuddy(NameComboBox);
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameComboBox, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // UpdateOKButton dereferences OKButton, so the buttons are made before the signal is connected
    // and before the direct call.
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    connect(NameComboBox, &QComboBox::editTextChanged, this, &TNewCollectionToolBaseForm::UpdateOKButton);
    UpdateOKButton();
}

void TNewCollectionToolBaseForm::LoadNames(const QStringList &names)
{
    NameComboBox->clear();
    NameComboBox->addItems(names);
    // Filling an empty combo box selects its first entry, which would leave an existing name in
    // the edit field.
    NameComboBox->setEditText(QString());
    // With no names the text does not change and no signal comes, so the button is set here as
    // well.
    UpdateOKButton();
}

void TNewCollectionToolBaseForm::UpdateOKButton()
{
    OKButton->setEnabled(LibraryDialogs::IsNewName(NameComboBox));
}

void TNewCollectionToolBaseForm::showEvent(QShowEvent *event)
{
    LibraryDialogs::TranslateKeepingTitle(this);
    TDialogBaseForm::showEvent(event);
}

bool ExecuteNewLibraryDialog(QString &name)
{
    name.clear();
    TZelvarDataModule &module = LibraryDialogs::Module();
    TNewCollectionToolBaseForm form(LibraryDialogs::DialogOwner());
    QStringList names;
    module.GetLibraryNamesOfType(kLibraryType, names);
    form.LoadNames(names);
    if (form.exec() != QDialog::Accepted)
        return false;

    name = LibraryDialogs::EnteredName(form.NameComboBox->currentText());
    // Another program may have stored the name since the list was read.
    if (LibraryDialogQueries::LibraryExists(module.DBEConnection(), name, kLibraryType)) {
        // The name stays filled although nothing was stored, so callers must go by the return
        // value.
        SharedMessageBoxes::ShowLibraryExists();
        return false;
    }
    const int id = LibraryDialogQueries::InsertLibrary(module.DBEConnection(), name, kLibraryType);
    TNewLibraryItem item(name, QString(), id);
    // The item is a local that dies on return, so a receiver must not keep the pointer.
    EventManager().Broadcast(ZvEvent::LibraryAdded, &item);
    return true;
}
