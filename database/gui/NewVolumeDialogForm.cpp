/*
 * Asks for a name and an icon for a new volume of one library and adds the volume.
 * ExecuteNewVolumeDialog runs the form, copies name and icon out of it, has the data module add
 * the volume, looks up the id of the new entry and broadcasts it. The constructor fills the form
 * from the library's volumes and the stored icon index, and the destructor writes the index back,
 * so the setting is up to date only once the form is gone.
 */
#include "NewVolumeDialogForm.h"

#include "DatabaseGuiContext.h"
#include "LibraryDialogs.h"

#include "controls/PictureComboBox.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewVolumeDialogForm::TNewVolumeDialogForm(QWidget *owner, int libraryId) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("NewVolumeDialogForm"));
    setWindowTitle(QStringLiteral("New Volume"));
    ATTitlePanel->SetTitle(QStringLiteral("Select a name for the new Volume"));
    ATTitlePanel->SetCaption(QStringLiteral("The name can be max 48 characters long"));
    resize(400, 220);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 16, 16, 16);
    NameLabel = new QLabel(QStringLiteral("&Name:"), ClientArea);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameComboBox = new QComboBox(ClientArea);
    NameComboBox->setObjectName(QStringLiteral("NameComboBox"));
    NameComboBox->setEditable(true);
    NameComboBox->setInsertPolicy(QComboBox::NoInsert);
    NameComboBox->lineEdit()->setMaxLength(48);
    NameLabel->setBuddy(NameComboBox);
    IconLabel = new QLabel(QStringLiteral("&Icon:"), ClientArea);
    IconLabel->setObjectName(QStringLiteral("IconLabel"));
    IconComboBox = new TPictureComboBox(ClientArea);
    IconComboBox->setObjectName(QStringLiteral("IconComboBox"));
    IconComboBox->SetImageList(LibraryDialogs::CreateImageList(IconComboBox));
    // Its captions are drawn in the text colour: on the field colour they can be read.
    IconComboBox->SetBackgroundColour(IconComboBox->palette().color(QPalette::Base));
    // The order of the rows matters: the row index is what IconIndex returns, and it goes into the
    // volume as well as into the settings. Choosing "CD-R(W) Disc" gives 1.
    IconComboBox->addItems(
        {QStringLiteral("Harddisc|0"), QStringLiteral("CD-R(W) Disc|1"), QStringLiteral("Zip Disc|2")});
    IconLabel->setBuddy(IconComboBox);
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameComboBox, 0, 1);
    grid->addWidget(IconLabel, 1, 0);
    grid->addWidget(IconComboBox, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);

    QStringList names;
    // Without a data module the form still opens, with no names to compare the entry with.
    if (TZelvarDataModule *module = DatabaseGuiContext().Main)
        module->GetVolumeNames(libraryId, names, true);
    NameComboBox->addItems(names);
    NameComboBox->setEditText(QString());
    const int lastIcon = ZvGlobal() ? ZvGlobal()->Settings().GetLastIcon() : 0;
    // A stored index outside the list falls back to the first row: with these three rows 2 is
    // kept, while 3 and -1 become 0.
    IconComboBox->setCurrentIndex(lastIcon >= 0 && lastIcon < IconComboBox->count() ? lastIcon : 0);
    // Connected after the list is filled, so filling it does not run the slot; the call below sets
    // the first state.
    connect(NameComboBox, &QComboBox::editTextChanged, this, &TNewVolumeDialogForm::UpdateOKButton);
    UpdateOKButton();
}

TNewVolumeDialogForm::~TNewVolumeDialogForm()
{
    // The combo box can still be read here, because child widgets are deleted later, in the base
    // class destructor.
    if (ZvGlobal())
        ZvGlobal()->Settings().SetLastIcon(IconIndex());
}

int TNewVolumeDialogForm::IconIndex() const
{
    // currentIndex is -1 when no row is selected; that counts as the first icon, so a negative
    // index is never stored.
    return qMax(0, IconComboBox->currentIndex());
}

void TNewVolumeDialogForm::UpdateOKButton()
{
    OKButton->setEnabled(LibraryDialogs::IsNewName(NameComboBox));
}

void TNewVolumeDialogForm::showEvent(QShowEvent *event)
{
    LibraryDialogs::TranslateKeepingTitle(this);
    UpdateOKButton();
    TDialogBaseForm::showEvent(event);
}

bool ExecuteNewVolumeDialog(int libraryId, QString &name)
{
    name.clear();
    TZelvarDataModule &module = LibraryDialogs::Module();
    int icon = 0;
    {
        // The inner block destroys the form before the volume is added. By the time the event goes
        // out the icon index has been handed to the settings and the closed dialog no longer
        // exists.
        TNewVolumeDialogForm form(LibraryDialogs::DialogOwner(), libraryId);
        if (form.exec() != QDialog::Accepted)
            return false;
        name = LibraryDialogs::EnteredName(form.NameComboBox->currentText());
        icon = form.IconIndex();
    }
    module.AddVolume(libraryId, name, icon);
    // The newest of the name: another program may have added one of the same name meanwhile.
    TNewVolumeItem item(name, QString(),
                        LibraryDialogQueries::NewestVolumeId(module.DBEConnection(), libraryId, name), icon,
                        libraryId);
    EventManager().Broadcast(ZvEvent::VolumeAdded, &item);
    return true;
}
