#include "SynchronizeVolumeBaseForm.h"

#include "DatabaseGuiContext.h"
#include "LibraryDialogs.h"
#include "LibraryWait.h"

#include "controls/FolderDialog.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The settings dialog's page of the synchronisation options.
constexpr int kSyncSettingsPage = 34;

QToolButton *commandButton(QWidget *parent, const char *buttonName, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(buttonName));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TSynchronizeVolumeBaseForm::TSynchronizeVolumeBaseForm(QWidget *owner, int volumeId)
    : TDialogBaseForm(owner), m_volumeId(volumeId)
{
    setObjectName(QStringLiteral("SynchronizeVolumeBaseForm"));
    setWindowTitle(QStringLiteral("Synchronize Volume"));
    ATTitlePanel->SetTitle(QStringLiteral("Which folders should Zelvar search for new files within?"));
    ATTitlePanel->SetCaption(QStringLiteral("The selected folders will be scanned recursively"));
    resize(480, 400);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 12, 12, 4);
    FolderListBox = new QListWidget(ClientArea);
    FolderListBox->setObjectName(QStringLiteral("FolderListBox"));
    FolderListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(FolderListBox, 1);

    actAddFolder = new QAction(QStringLiteral("Add &Folder"), this);
    actAddFolder->setObjectName(QStringLiteral("actAddFolder"));
    actRemove = new QAction(QStringLiteral("Remove"), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    actRemove->setEnabled(false);
    actSettings = new QAction(QStringLiteral("Settings..."), this);
    actSettings->setObjectName(QStringLiteral("actSettings"));
    // Enabled once the program has a settings dialog to open.
    actSettings->setEnabled(bool(DatabaseGuiContext().ExecuteSettingsAtPage));
    auto *buttons = new QHBoxLayout;
    AddFolderButton = commandButton(ClientArea, "AddFolderButton", actAddFolder);
    RemoveButton = commandButton(ClientArea, "RemoveButton", actRemove);
    SettingsButton = commandButton(ClientArea, "SettingsButton", actSettings);
    buttons->addWidget(AddFolderButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch(1);
    buttons->addWidget(SettingsButton);
    layout->addLayout(buttons);

    NoteLabel = LibraryDialogs::NewLabel(
        ClientArea, "NoteLabel",
        QStringLiteral(
            "The folders that are selected in the list above, will all be scanned for new files. The "
            "folders will be scanned recursively. Only files that don't already exist in the selected "
            "Volume will be added."));
    NoteLabel->setWordWrap(true);
    layout->addWidget(NoteLabel);
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    // OK synchronises first; the form closes when that is done.
    disconnect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->SetNewFolderVisible(false);
    FolderDialog->RecurseVisible = false;

    connect(actAddFolder, &QAction::triggered, this, &TSynchronizeVolumeBaseForm::addFolder);
    connect(actRemove, &QAction::triggered, this, &TSynchronizeVolumeBaseForm::removeFolders);
    connect(actSettings, &QAction::triggered, this, &TSynchronizeVolumeBaseForm::openSettings);
    connect(FolderListBox, &QListWidget::itemSelectionChanged, this,
            [this] { actRemove->setEnabled(!FolderListBox->selectedItems().isEmpty()); });
    connect(OKButton, &QPushButton::clicked, this, &TSynchronizeVolumeBaseForm::RunSynchronization);

    LoadFolders();
    ReadOptions();
}

void TSynchronizeVolumeBaseForm::LoadFolders()
{
    QStringList folders;
    if (TZelvarDataModule *module = DatabaseGuiContext().Main)
        module->GetVolumePaths(m_volumeId, folders);
    FolderListBox->clear();
    FolderListBox->addItems(folders);
}

void TSynchronizeVolumeBaseForm::ReadOptions()
{
    if (TZvGlobal *global = ZvGlobal()) {
        m_deleteOnSync = global->Settings().GetDBEDeleteOnSync();
        m_viewReport = global->Settings().GetViewSyncReport();
    }
}

QStringList TSynchronizeVolumeBaseForm::Folders() const
{
    QStringList folders;
    for (int i = 0; i < FolderListBox->count(); ++i)
        folders << FolderListBox->item(i)->text();
    return folders;
}

void TSynchronizeVolumeBaseForm::addFolder()
{
    if (FolderDialog->Execute(this))
        FolderListBox->addItem(FolderDialog->Folder);
}

void TSynchronizeVolumeBaseForm::removeFolders()
{
    qDeleteAll(FolderListBox->selectedItems());
}

void TSynchronizeVolumeBaseForm::openSettings()
{
    if (DatabaseGuiContext().SettingsAtPage(kSyncSettingsPage) == 1)
        ReadOptions();
}

void TSynchronizeVolumeBaseForm::RunSynchronization()
{
    // One command to the user, whatever windows it shows on the way (a question, the
    // summary): one wait for another program's write, and what it kept out said once, as
    // it ends: the form stays open for another try.
    const TLibraryCommandScope command(TLibraryCommandScope::CancelHoldsThroughout,
                                       TLibraryCommandScope::SaidAtItsEnd);
    TZelvarDataModule &module = LibraryDialogs::Module();
    const auto stopped = [&module](const EDatabaseError &e) {
        // Statements that carry no result code of their own: the connection's last failure is theirs.
        const int code = e.code() != 0 ? e.code() : module.DBEConnection().LastErrorCode();
        LibraryWait::Say(QStringLiteral("Synchronize Volume: the volume was not synchronised.\n\n") +
                         LibraryWait::FailureText(EDatabaseError(e.message(), code)));
    };
    // Files the suite's programs moved or removed take their rows along first: the
    // comparison would otherwise file each moved file again beside its old row.
    if (const LibraryRowsFollow::TRecordFollowed followed = LibraryWait::FollowFileChanges(); followed.Waits()) {
        stopped(EDatabaseError(followed.Reason, followed.Code));
        return;
    }
    // The folders are stored before the synchronisation writes anything else, so that no
    // write is left for after its summary.
    try {
        module.ClearVolumePaths(m_volumeId, Folders());
        module.SynchronizeVolume(m_volumeId, m_deleteOnSync, Folders(), m_viewReport);
    } catch (const EDatabaseError &e) {
        stopped(e);
        return;
    } catch (const std::exception &e) {
        LibraryWait::Say(QString::fromUtf8(e.what()));
        return;
    }
    m_done = true;
    done(QDialog::Accepted);
}

void TSynchronizeVolumeBaseForm::done(int result)
{
    // Whatever closed the form: only a synchronisation that ran makes it OK.
    Q_UNUSED(result);
    TDialogBaseForm::done(m_done ? QDialog::Accepted : QDialog::Rejected);
}

void TSynchronizeVolumeBaseForm::showEvent(QShowEvent *event)
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    TDialogBaseForm::showEvent(event);
}
