/*
 * Builds the dialog for renaming a volume and choosing its icon, and runs the edit from reading to
 * storing. ShowVolumeProperties reads the volume, its statistics and the other volumes' names,
 * hands them to the form through ShowVolume and SetOtherNames, and runs it modally. The form makes
 * no database calls of its own: it holds the widgets and the icon it was given, and
 * ShowVolumeProperties reads the outcome back from them. Only an accepted, real change is written,
 * and the event goes out after the write.
 */
#include "VolumeDialogBaseForm.h"

#include "LibraryDialogs.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/DateClass.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The label's font is copied, made bold and set back, because font() gives read-only access. The
// rest of the font stays as the label had it.
QLabel *newSection(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = LibraryDialogs::NewLabel(parent, name, text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Zero and negative day numbers give an empty text, so an unknown date leaves its label blank.
QString dateText(int dateNumber)
{
    return dateNumber > 0 ? TDateClass().FormatDateNumber(dateNumber) : QString();
}

} // namespace

// The text labels for the statistics start empty and are filled by ShowVolume.
TVolumeDialogBaseForm::TVolumeDialogBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("VolumeDialogBaseForm"));
    setWindowTitle(QStringLiteral("Volume Properties"));
    ATTitlePanel->SetCaption(QStringLiteral("You can rename the volume and change the icon below"));
    resize(420, 330);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 12, 16, 12);
    SettingsSectionLabel = newSection(ClientArea, "SettingsSectionLabel", QStringLiteral("Volume Settings"));
    NameLabel = LibraryDialogs::NewLabel(ClientArea, "NameLabel", QStringLiteral("Name:"));
    NameEdit = new QLineEdit(ClientArea);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // Qt applies this limit to setText as well as to typing, so the name set by ShowVolume is held
    // to 64 characters too.
    NameEdit->setMaxLength(64);
    NameLabel->setBuddy(NameEdit);
    IconLabel = LibraryDialogs::NewLabel(ClientArea, "IconLabel", QStringLiteral("Icon:"));
    IconComboBox = new QComboBox(ClientArea);
    IconComboBox->setObjectName(QStringLiteral("IconComboBox"));
    LibraryDialogs::AddVolumeIconItems(
        IconComboBox,
        {QStringLiteral("Hard Disc"), QStringLiteral("Compact Disc"), QStringLiteral("Removable Media")});
    IconLabel->setBuddy(IconComboBox);
    StatisticsSectionLabel = newSection(ClientArea, "StatisticsSectionLabel", QStringLiteral("Statistics"));
    ItemsLabel =
        LibraryDialogs::NewLabel(ClientArea, "ItemsLabel", QStringLiteral("Number of items in volume: "));
    NumItemsLabel = LibraryDialogs::NewLabel(ClientArea, "NumItemsLabel", QString());
    CreatedLabel = LibraryDialogs::NewLabel(ClientArea, "CreatedLabel", QStringLiteral("Created:"));
    CreatedDateLabel = LibraryDialogs::NewLabel(ClientArea, "CreatedDateLabel", QString());
    SynchronizedLabel =
        LibraryDialogs::NewLabel(ClientArea, "SynchronizedLabel", QStringLiteral("Last synchronized:"));
    SynchronizedDateLabel = LibraryDialogs::NewLabel(ClientArea, "SynchronizedDateLabel", QString());

    // The row number advances only with the last widget of a row, so a caption and its value share
    // one. The seven rows use 0 to 6.
    int row = 0;
    grid->addWidget(SettingsSectionLabel, row++, 0, 1, 2);
    grid->addWidget(NameLabel, row, 0);
    grid->addWidget(NameEdit, row++, 1);
    grid->addWidget(IconLabel, row, 0);
    grid->addWidget(IconComboBox, row++, 1);
    grid->addWidget(StatisticsSectionLabel, row++, 0, 1, 2);
    grid->addWidget(ItemsLabel, row, 0);
    grid->addWidget(NumItemsLabel, row++, 1);
    grid->addWidget(CreatedLabel, row, 0);
    grid->addWidget(CreatedDateLabel, row++, 1);
    grid->addWidget(SynchronizedLabel, row, 0);
    grid->addWidget(SynchronizedDateLabel, row++, 1);
    grid->setColumnStretch(1, 1);
    // Here row is 7, an empty row below the last widget. It takes the spare height, so the rows
    // above stay together at the top.
    grid->setRowStretch(row, 1);

    // SetOtherNames passes OKButton on, so the buttons have to exist before it is called.
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    // A volume without a name, or with another's, could not be told apart in any list.
    SetOtherNames({});
}

void TVolumeDialogBaseForm::SetOtherNames(const QStringList &names)
{
    LibraryDialogs::EnableOKForNewName(NameEdit, OKButton, names);
}

// Keeps the icon number before touching the combo box, because the box cannot represent a number
// outside its entries.
void TVolumeDialogBaseForm::ShowVolume(const QString &name, int iconIndex,
                                       const TVolumeStatistics &statistics)
{
    m_iconIndex = iconIndex;
    NumItemsLabel->setText(QString::number(statistics.Items));
    CreatedDateLabel->setText(dateText(statistics.CreateDate));
    // Only a timestamp of exactly 0 reads as never synchronized; other values go through dateText.
    SynchronizedDateLabel->setText(statistics.SyncTimestamp == 0
                                       ? TTranslationEngine::Create()->GetTextDef(
                                             QStringLiteral("DBEViewBaseFrame"), 17, QStringLiteral("Never"))
                                       : dateText(statistics.SyncTimestamp));
    const QString title = TTranslationEngine::Create()->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 16,
                                                                   QStringLiteral("Properties of %s"));
    ATTitlePanel->SetTitle(FormatLogText(title, {name}));
    NameEdit->setText(name);
    // An icon outside the list selects nothing instead of a wrong entry. With three entries, icon
    // 7 gives index -1, and IconIndex then answers 7 from m_iconIndex, so pressing OK without
    // choosing an icon leaves the stored number alone.
    IconComboBox->setCurrentIndex(iconIndex >= 0 && iconIndex < IconComboBox->count() ? iconIndex : -1);
}

int TVolumeDialogBaseForm::IconIndex() const
{
    return IconComboBox->currentIndex() >= 0 ? IconComboBox->currentIndex() : m_iconIndex;
}

// Translation runs at each show, before the base class handles the event. In ShowVolumeProperties
// that is after ShowVolume has already set the title.
void TVolumeDialogBaseForm::showEvent(QShowEvent *event)
{
    LibraryDialogs::TranslateKeepingTitle(this);
    TDialogBaseForm::showEvent(event);
}

int ShowVolumeProperties(int libraryId, int volumeId)
{
    TZelvarDataModule &module = LibraryDialogs::Module();
    TSqlConnection &db = module.DBEConnection();
    QString oldName;
    module.GetVolumeNameOfLibrary(libraryId, volumeId, oldName);
    const int oldIcon = module.GetVolumeIcon(volumeId);

    QStringList otherNames;
    // The volume's own name is left out; otherwise the unchanged name would count as taken and OK
    // would stay off for a change of icon alone.
    for (const TVolumeEntry &volume : LibraryDialogQueries::Volumes(db, libraryId))
        if (volume.Id != volumeId)
            otherNames << volume.Name;

    TVolumeDialogBaseForm form(LibraryDialogs::DialogOwner());
    form.ShowVolume(oldName, oldIcon, LibraryDialogQueries::VolumeStatistics(db, volumeId));
    form.SetOtherNames(otherNames);
    const int result = form.exec();
    // The name is compared and stored in the form EnteredName returns, not as the raw text of the
    // edit.
    const QString name = LibraryDialogs::EnteredName(form.NameEdit->text());
    const int icon = form.IconIndex();
    // Cancel, or OK with nothing changed, neither writes to the library nor sends an event.
    if (result == QDialog::Accepted && (name != oldName || icon != oldIcon)) {
        LibraryDialogQueries::UpdateVolume(db, volumeId, name, icon);
        // The database is updated first, so a receiver that reads the library again finds the new
        // values. The item is a local object: its address is valid only until this block ends.
        TNewVolumeItem item(name, oldName, volumeId, icon, libraryId);
        EventManager().Broadcast(ZvEvent::VolumeChanged, &item);
    }
    return result;
}
