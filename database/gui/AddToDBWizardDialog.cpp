/*
 * Takes audio files, a library and a volume, stores the files, then offers a picture for the
 * albums the run brought. ExecuteAddToDBWizard builds the dialog from a request and shows it;
 * ShowCurrentPage starts the run on entering the progress page, and runAdding leads on to the
 * pictures page or straight to FinishWizard. The base class runs the steps and holds the chosen
 * ids and the flag that tells FinishWizard to store pictures. The destructor writes the choices to
 * the settings, where a later StartWizard finds them.
 */
#include "AddToDBWizardDialog.h"

#include "AddToDBFilesWizardPageFrame.h"
#include "AddToDBPicturesWizardPageFrame.h"
#include "AddToDBProgressWizardPageFrame.h"
#include "AddToDBWelcomeWizardPageFrame.h"
#include "DatabaseGuiContext.h"
#include "SelectLibraryVolumePageFrame.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "AddToDBWizardTexts.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <memory>

namespace {

} // namespace

TAddToDBWizardDialog::TAddToDBWizardDialog(QWidget *owner)
    : TAddToDBWizardDialogBase(owner, PicturesPageIndex, PictureProgressPageIndex)
{
    setObjectName(QStringLiteral("AddToDBWizardDialog"));
    setWindowTitle(QStringLiteral("Add to Database"));

    m_welcomePage = new TAddToDBWelcomeWizardPageFrame(this);
    m_filesPage = new TAddToDBFilesWizardPageFrame(this);
    m_progressPage = new TAddToDBProgressWizardPageFrame(this);
    m_picturesPage = new TAddToDBPicturesWizardPageFrame(this);
    m_libraryVolumePage = new TSelectLibraryVolumePageFrame(this);
    m_pictureProgressPage = new TAddToDBWizardPictureProgressPage(this);

    // The order of these calls has to match TPage: the base got PicturesPageIndex and
    // PictureProgressPageIndex as plain numbers and goes to those pages by them, so a page added
    // or moved here needs the enum changed as well.
    AddPage(m_welcomePage);
    AddPage(
        m_filesPage, wizardText(1, QStringLiteral("Files to add")),
        wizardText(2, QStringLiteral("Add the audio files and folders you want to store in the library.")));
    AddPage(m_progressPage);
    AddPage(m_picturesPage, wizardText(9, QStringLiteral("Album pictures")),
            wizardText(10, QStringLiteral("Check the picture proposed for each album, then click Finish "
                                          "to store them.")));
    AddPage(m_libraryVolumePage, wizardText(11, QStringLiteral("Library and volume")),
            wizardText(12, QStringLiteral("Select the library and the volume the files belong to, or "
                                          "create new ones.")));
    AddPage(m_pictureProgressPage);

    ReadPictureOptions();
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

TAddToDBWizardDialog *TAddToDBWizardDialog::CreateWithFiles(QWidget *owner, const QStringList &files,
                                                            const QString &folder)
{
    auto *wizard = new TAddToDBWizardDialog(owner);
    wizard->m_filesPage->AddFiles(files);
    // The false takes in the subfolders; SetFiles passes the same argument as the opposite of its
    // recursePictures.
    wizard->m_filesPage->AddFolderPictures(folder, false);
    if (!folder.isEmpty())
        wizard->m_filesPage->Folders << folder;
    return wizard;
}

TAddToDBWizardDialog::~TAddToDBWizardDialog()
{
    // Has to come first, as it reads the check box on the files page, which is deleted below.
    storeChoices();
    if (TManagementDataModule *management = DatabaseGuiContext().Management) {
        management->OnAddProgress = nullptr;
        management->QuietAddProgress = false;
    }
    // The pages go before the base forgets them; the welcome page writes its box last.
    deleteSharedPages();
    delete m_filesPage;
    delete m_welcomePage;
}

TRegZelvar &TAddToDBWizardDialog::settings()
{
    return ZvGlobal() ? ZvGlobal()->Settings() : m_ownSettings;
}

void TAddToDBWizardDialog::storeChoices()
{
    // This runs from the destructor, where an escaping exception would end the program, so a
    // failing store is only logged.
    try {
        TRegZelvar &store = settings();
        if (TZelvarDataModule *module = DatabaseGuiContext().Main) {
            QString library;
            QString volume;
            module->GetLibraryName(m_libraryId, library);
            module->GetVolumeName(m_volumeId, volume);
            store.SetADBWLastLibrary(library);
            store.SetADBWLastVolume(volume);
        }
        store.SetALWAddDuplicates(m_filesPage->AvoidDuplicatesCheckBox->isChecked());
    } catch (const std::exception &e) {
        Log(QStringLiteral("Add to database: the choices could not be remembered: ") +
                QString::fromUtf8(e.what()),
            LogLevel::Error);
    }
}

void TAddToDBWizardDialog::SetFiles(const QStringList &files, const QString &folder, bool recursePictures)
{
    m_filesPage->ClearFiles();
    m_filesPage->AddFiles(files);
    m_filesPage->AddFolderPictures(folder, !recursePictures);
}

bool TAddToDBWizardDialog::ExecuteAddToDBWizard(const TAddToDBWizardRequest &request)
{
    std::unique_ptr<TAddToDBWizardDialog> wizard;
    if (request.Source == TAddToDBWizardRequest::Gathered) {
        wizard.reset(CreateWithFiles(request.Owner, request.Files, request.Folder));
    } else {
        wizard = std::make_unique<TAddToDBWizardDialog>(request.Owner);
        if (request.Source == TAddToDBWizardRequest::Selection)
            wizard->SetFiles(request.Files, request.Folder, request.RecursePictures);
    }
    wizard->SetLibraryId(request.LibraryId);
    wizard->SetVolumeId(request.VolumeId);
    wizard->exec();
    // Evaluated before the unique_ptr deletes the wizard. If a run breaks off after inserting 3 of
    // 10 files, IsFinishing is false but FilesWereAdded is true, so the caller still gets true.
    return wizard->IsFinishing() || wizard->FilesWereAdded();
}

// ---------------------------------------------------------------- IAddToDBWizard

bool TAddToDBWizardDialog::HasFiles()
{
    return m_filesPage->HasFiles();
}

bool TAddToDBWizardDialog::GetAvoidDuplicates()
{
    return m_filesPage->AvoidDuplicatesCheckBox->isChecked();
}

void TAddToDBWizardDialog::ReadPictureOptions()
{
    try {
        TRegZelvar &store = settings();
        m_lookupPictures = store.GetADBWLookupPictures();
        m_lookForAPIC = store.GetADBWLookForAPIC();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Add to database: the picture options could not be read: ") +
                QString::fromUtf8(e.what()),
            LogLevel::Error);
    }
}

// ---------------------------------------------------------------- the wizard

void TAddToDBWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    m_filesPage->AvoidDuplicatesCheckBox->setChecked(true);
    // Only a missing library preset brings in the remembered names; a preset library with volume
    // -1 is passed on as it is. Without a module both ids stay 0, and as they then become the
    // presets, a further call does not look them up again.
    if (m_presetLibraryId == -1) {
        int libraryId = 0;
        int volumeId = 0;
        if (TZelvarDataModule *module = DatabaseGuiContext().Main) {
            try {
                TRegZelvar &store = settings();
                libraryId = module->GetDefaultLibraryId(store.GetADBWLastLibrary());
                volumeId = module->GetVolumeId(libraryId, store.GetADBWLastVolume());
            } catch (const std::exception &e) {
                MessageService::ShowError(QString::fromUtf8(e.what()));
            }
        }
        m_presetLibraryId = libraryId;
        m_presetVolumeId = volumeId;
    }
    m_libraryVolumePage->SelectLibraryVolume(m_presetLibraryId, m_presetVolumeId);
    if (m_welcomePage->HideStartDialogCheckBox->isChecked())
        NextPage();
}

void TAddToDBWizardDialog::ShowCurrentPage()
{
    // Taken before the base switches pages, since afterwards the page the user came from is no
    // longer known.
    const QString before = ShownPageName();
    TAbstractWizardDialog::ShowCurrentPage();
    const QString shown = GetCurrentPageName();
    if (shown == m_libraryVolumePage->objectName()) {
        if (before == m_filesPage->objectName())
            m_libraryVolumePage->SelectLibraryVolume(m_presetLibraryId, m_presetVolumeId);
        m_libraryVolumePage->NotifyOwner();
    } else if (shown == m_filesPage->objectName()) {
        m_filesPage->UpdateActions();
        m_filesPage->UpdateNextButton();
        m_filesPage->ShowSelectedLibraryVolume();
    } else if (shown == m_progressPage->objectName()) {
        // The whole run happens inside this call; when it returns, the wizard may already show the
        // pictures page, have accepted or have ended on a failure.
        runAdding();
    }
}

bool TAddToDBWizardDialog::HasPicturesToHandle()
{
    // This option alone gives true, whatever the run did. Otherwise picture files, an inserted
    // file and an album are all needed: 5 picture files with InsertedCount() 0 give false, and
    // runAdding finishes at once.
    if (m_lookForAPIC)
        return true;
    TManagementDataModule *management = DatabaseGuiContext().Management;
    return !m_filesPage->PictureFiles.isEmpty() && management && management->InsertedCount() > 0 &&
           management->AlbumList().Count() > 0;
}

void TAddToDBWizardDialog::runAdding()
{
    QStringList files;
    m_filesPage->GetFileNames(files);
    if (!runFiles(files, m_lookForAPIC))
        return;

    // With both options off nothing is proposed, whatever the folders held, and so
    // Finish stores no pictures and records no folders.
    if ((!m_lookupPictures && !m_lookForAPIC) || !HasPicturesToHandle()) {
        FinishWizard();
        return;
    }
    // The last argument, keepPreset, is true only with m_lookForAPIC on and m_lookupPictures off;
    // with both on it is false.
    searchPictures(wizardText(8, QStringLiteral("Looking for album pictures...")), m_filesPage->PictureFiles,
                   m_lookForAPIC && !m_lookupPictures);
}

void TAddToDBWizardDialog::FinishWizard()
{
    // Set before storing, so ExecuteAddToDBWizard returns true even if storePictures fails; the
    // dialog then stays open on the failed page.
    SetFinishing(true);
    if (m_pictureStep && !storePictures())
        return;
    accept();
}

bool TAddToDBWizardDialog::storePictures()
{
    startStoringPictures();
    m_picturesPage->OnStoreProgress = [this](int position) { m_pictureProgressPage->ShowProgress(position); };
    return storeOnPictureProgressPage([this] {
        // Lets the page just shown paint before the storing starts. It runs inside the step, so a
        // close request arriving here meets reject with a running page and does not close the
        // dialog.
        QCoreApplication::processEvents();
        m_picturesPage->StorePictures();
        // Not reached when StorePictures throws, so the folders are not recorded after such a
        // failure.
        if (TManagementDataModule *management = DatabaseGuiContext().Management)
            management->AddVolumePaths(m_volumeId, m_filesPage->Folders);
    });
}
