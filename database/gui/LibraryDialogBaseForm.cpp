/*
 * Lets the user rename a library and see how many volumes and records it holds.
 * ShowLibraryProperties reads the data, fills the form, runs it modally and, after OK with a
 * different name, stores the name and then tells the rest of the program. The form itself writes
 * nothing to the database; it only keeps OK in step with the name typed, through the checks shared
 * in LibraryDialogs.
 */
#include "LibraryDialogBaseForm.h"

#include "LibraryDialogs.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLibraryDialogBaseForm::TLibraryDialogBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("LibraryDialogBaseForm"));
    setWindowTitle(QStringLiteral("Library Properties"));
    ATTitlePanel->SetCaption(QStringLiteral("You can rename the Library by changing it's name"));
    resize(400, 250);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 16, 16, 16);
    NameLabel = LibraryDialogs::NewLabel(ClientArea, "NameLabel", QStringLiteral("Name:"));
    NameEdit = new QLineEdit(ClientArea);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(64);
    NameLabel->setBuddy(NameEdit);
    VolumesLabel = LibraryDialogs::NewLabel(ClientArea, "VolumesLabel", QStringLiteral("Number of Volumes:"));
    NumVolumesLabel = LibraryDialogs::NewLabel(ClientArea, "NumVolumesLabel", QString());
    RecordsLabel = LibraryDialogs::NewLabel(ClientArea, "RecordsLabel", QStringLiteral("Number Of Records:"));
    NumRecordsLabel = LibraryDialogs::NewLabel(ClientArea, "NumRecordsLabel", QString());
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameEdit, 0, 1);
    grid->addWidget(VolumesLabel, 1, 0);
    grid->addWidget(NumVolumesLabel, 1, 1);
    grid->addWidget(RecordsLabel, 2, 0);
    grid->addWidget(NumRecordsLabel, 2, 1);
    grid->setColumnStretch(1, 1);
    // The empty row below the last line takes the spare height, which keeps the three lines
    // together at the top.
    grid->setRowStretch(3, 1);

    // Has to run before SetOtherNames, which works on the OKButton that is filled in here.
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    // A library without a name, or with another's, could not be told apart in any list.
    SetOtherNames({});
}

void TLibraryDialogBaseForm::SetOtherNames(const QStringList &names)
{
    LibraryDialogs::EnableOKForNewName(NameEdit, OKButton, names);
}

void TLibraryDialogBaseForm::ShowLibrary(const QString &name, int volumeCount, int recordCount)
{
    NumVolumesLabel->setText(QString::number(volumeCount));
    NumRecordsLabel->setText(QString::number(recordCount));
    const QString title = TTranslationEngine::Create()->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 18,
                                                                   QStringLiteral("Properties of %s"));
    ATTitlePanel->SetTitle(FormatLogText(title, {name}));
    // A changed text sets off the check tied to the edit, so OK is judged again by the names known
    // at this point.
    NameEdit->setText(name);
}

void TLibraryDialogBaseForm::showEvent(QShowEvent *event)
{
    // The title holds the library's name by now, set by ShowLibrary before the form is shown; a
    // plain translation could replace it.
    LibraryDialogs::TranslateKeepingTitle(this);
    TDialogBaseForm::showEvent(event);
}

int ShowLibraryProperties(int libraryId)
{
    TZelvarDataModule &module = LibraryDialogs::Module();
    TSqlConnection &db = module.DBEConnection();
    QString oldName;
    module.GetLibraryName(libraryId, oldName);

    // The library's own name is left out, or OK would be off for the unchanged name and for a mere
    // change of case.
    QStringList otherNames;
    for (const TLibraryEntry &library : LibraryDialogQueries::Libraries(db))
        if (library.Id != libraryId)
            otherNames << library.Name;

    TLibraryDialogBaseForm form(LibraryDialogs::DialogOwner());
    form.ShowLibrary(oldName, LibraryDialogQueries::CountVolumes(db, libraryId),
                     LibraryDialogQueries::CountRecords(db, libraryId));
    form.SetOtherNames(otherNames);
    const int result = form.exec();
    // Trimmed before it is compared: "Rock " typed over "Rock" is no change and stores nothing,
    // while "rock" differs from "Rock" and is stored.
    const QString name = LibraryDialogs::EnteredName(form.NameEdit->text());
    if (result == QDialog::Accepted && name != oldName) {
        // Stored before the broadcast, so that a listener reading the library again finds the new
        // name.
        LibraryDialogQueries::RenameLibrary(db, libraryId, name);
        // The item lives on the stack until this block ends; a listener must not keep its address.
        TNewLibraryItem item(name, oldName, libraryId);
        EventManager().Broadcast(ZvEvent::LibraryRenamed, &item);
    }
    return result;
}
