/*
 * Runs the extension's wizard from choosing files to storing the pictures found for them. The
 * dialog owns the database session, and its pages work on that session, so it is made before them
 * and released after them. Showing the progress page starts the adding; depending on the options
 * and on what was inserted, runAdding then finishes at once or goes on to the picture search.
 * FinishWizard stores the chosen pictures before it closes the dialog. Stored settings supply the
 * starting choices, and the destructor writes the library and volume back by name.
 */
#include "ZvShellExtAddToDBWizardDialog.h"

#include "ZvShellExtAddToDBFilesWizardPageFrame.h"
#include "ZvShellExtDataModuleUnit.h"
#include "ZvShellExtDatabaseSession.h"
#include "ZvShellExtTexts.h"

#include "controls/FolderDialog.h"
#include "database/core/AlbumMatcher.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/AddToDBProgressWizardPageFrame.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A setting the main program never wrote (its key missing) reads as its default.
template <typename F, typename T> T shellSetting(F &&read, T fallback)
{
    // The type of the fallback decides the result type. A failed read is logged and costs only
    // this one setting, so the wizard can still open.
    try {
        return read();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Add to database: a setting could not be read: ") + QString::fromUtf8(e.what()),
            LogLevel::Error);
        return fallback;
    }
}
} // namespace

// ---------------------------------------------------------------- pictures page

TZvShellExtAddToDBPicturesWizardPageFrame::TZvShellExtAddToDBPicturesWizardPageFrame(QWidget *owner)
    : TAddToDBPicturesWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("ZvShellExtAddToDBPicturesWizardPageFrame"));
    // The extension has no settings dialog to open.
    actSettings->setVisible(false);
    // A tool button does not disappear with its default action, so each button that shows this
    // action is hidden as well.
    for (QToolButton *button : findChildren<QToolButton *>())
        if (button->defaultAction() == actSettings)
            button->setVisible(false);

    CopyCoversCheckBox = new QCheckBox(QStringLiteral("Copy Cover Files Before They Are Indexed"), Content());
    CopyCoversCheckBox->setObjectName(QStringLiteral("CopyCoversCheckBox"));
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Destination Folder"), Content());
    label->setObjectName(QStringLiteral("DestinationLabel"));
    DestinationEdit = new QLineEdit(Content());
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    label->setBuddy(DestinationEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), Content());
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    row->addWidget(label);
    row->addWidget(DestinationEdit, 1);
    row->addWidget(BrowseButton);
    // The row can only be appended to a box layout; with any other layout the controls exist but
    // are not placed.
    if (auto *layout = qobject_cast<QBoxLayout *>(Content()->layout())) {
        layout->addWidget(CopyCoversCheckBox);
        layout->addLayout(row);
    }
    connect(CopyCoversCheckBox, &QCheckBox::toggled, this,
            &TZvShellExtAddToDBPicturesWizardPageFrame::UpdateCopyControls);
    connect(BrowseButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBPicturesWizardPageFrame::BrowseClicked);
    connect(DestinationEdit, &QLineEdit::textChanged, label, [label](const QString &) { label->update(); });
    // toggled has not been sent yet, so this call disables the folder controls to match the
    // unchecked box.
    UpdateCopyControls();
}

void TZvShellExtAddToDBPicturesWizardPageFrame::UpdateCopyControls()
{
    const bool on = CopyCoversCheckBox->isChecked();
    DestinationEdit->setEnabled(on);
    BrowseButton->setEnabled(on);
    // The label has no member of its own and is found by the object name given in the constructor.
    // The two names have to stay the same.
    if (QWidget *label = findChild<QLabel *>(QStringLiteral("DestinationLabel")))
        label->setEnabled(on);
}

void TZvShellExtAddToDBPicturesWizardPageFrame::BrowseClicked()
{
    TCLVFolderDialog dialog(this);
    dialog.Folder = DestinationEdit->text();
    if (dialog.Execute(window()))
        DestinationEdit->setText(dialog.Folder);
}

// ---------------------------------------------------------------- the wizard

TZvShellExtAddToDBWizardDialog::TZvShellExtAddToDBWizardDialog(QWidget *owner, TRegZelvar &store,
                                                               const QString &folder,
                                                               const QStringList &files)
    : TAddToDBWizardDialogBase(owner, PicturesPageIndex, PictureProgressPageIndex), m_store(store)
{
    setObjectName(QStringLiteral("ZvShellExtAddToDBWizardDialog"));
    // Titled as the command that opens it, as the main program's wizard is.
    setWindowTitle(QStringLiteral("Add to Database"));
    setMinimumSize(561, 478);

    // The pages reach the databases through the context the session fills.
    m_session = std::make_unique<TZvShellExtDatabaseSession>(store);

    // The files page keeps a reference to the session's data module, so the session has to exist
    // before this line and outlive the page.
    m_filesPage = new TZvShellExtAddToDBFilesWizardPageFrame(this, m_session->Data());
    m_progressPage = new TAddToDBProgressWizardPageFrame(this);
    auto *picturesPage = new TZvShellExtAddToDBPicturesWizardPageFrame(this);
    m_picturesPage = picturesPage;
    m_libraryVolumePage = new TSelectLibraryVolumePageFrame(this);
    m_libraryVolumePage->SetAfterRemove(TSelectLibraryVolumePageFrame::TAfterRemove::NodeBefore);
    m_pictureProgressPage = new TAddToDBWizardPictureProgressPage(this);

    const QString templatePath = shellSetting([&store] { return store.GetFN2TTemplatePath(); }, QString());
    TRegZelvar *settings = &store;
    // The template path is read once and copied into the function, while the matcher settings are
    // read afresh each time a matcher is made. The function keeps a pointer to the store, which
    // therefore has to outlive the page.
    picturesPage->MakeMatcher = [templatePath, settings] {
        return std::make_unique<TAlbumMatcher>(templatePath, TAlbumMatcherSettings::Read(*settings),
                                               FilenameParserFactory());
    };
    m_libraryVolumePage->VST->setHeaderLabel(ShellText(ShellMiscString, 27));

    // The order of these calls sets the page numbers: files 0, progress 1, pictures 2, library and
    // volume 3, picture progress 4. The files page jumps to 1 and 3 by number, so a page moved or
    // inserted here means changing those too.
    AddPage(m_filesPage, ShellText(ShellAddToDBString, 1), ShellText(ShellAddToDBString, 2));
    AddPage(m_progressPage);
    AddPage(m_picturesPage, ShellText(ShellAddToDBString, 9), ShellText(ShellAddToDBString, 10));
    AddPage(m_libraryVolumePage, ShellText(ShellAddToDBString, 11), ShellText(ShellAddToDBString, 12));
    AddPage(m_pictureProgressPage);

    ReadPictureOptions();
    m_filesPage->AddFiles(files);
    // An empty folder adds no pictures.
    m_filesPage->AddFolderPictures(folder);
}

TZvShellExtAddToDBWizardDialog::~TZvShellExtAddToDBWizardDialog()
{
    // The order matters. The choices are looked up in the databases, so they are stored while the
    // session is open. The pages go next, because Qt would delete child widgets only after this
    // destructor, when the session they use is gone. The progress callback and the quiet flag are
    // then reset before the session itself is released.
    storeChoices();
    deleteSharedPages();
    delete m_filesPage;
    if (m_session) {
        m_session->Management().OnAddProgress = nullptr;
        m_session->Management().QuietAddProgress = false;
    }
    m_session.reset();
}

TZvShellExtDataModule &TZvShellExtAddToDBWizardDialog::Data() const
{
    return m_session->Data();
}

void TZvShellExtAddToDBWizardDialog::storeChoices()
{
    // This runs in the destructor, where an escaping exception would end the process, so a failure
    // is only logged. Names are stored rather than ids, and StartWizard turns them back into ids.
    try {
        m_store.SetADBWLastLibrary(Data().GetLibraryName(m_libraryId));
        m_store.SetADBWLastVolume(Data().GetVolumeName(m_libraryId, m_volumeId));
    } catch (const std::exception &e) {
        Log(QStringLiteral("Add to database: the choices could not be remembered: ") +
                QString::fromUtf8(e.what()),
            LogLevel::Error);
    }
}

bool TZvShellExtAddToDBWizardDialog::HasFiles()
{
    return m_filesPage->HasFiles();
}

bool TZvShellExtAddToDBWizardDialog::GetAvoidDuplicates()
{
    return m_filesPage->AvoidDuplicatesCheckBox->isChecked();
}

void TZvShellExtAddToDBWizardDialog::ReadPictureOptions()
{
    m_lookupPicturesSetting = shellSetting([this] { return m_store.GetADBWLookupPictures(); }, true);
    m_lookForAPICSetting = shellSetting([this] { return m_store.GetADBWLookForAPIC(); }, true);
}

void TZvShellExtAddToDBWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    m_filesPage->AvoidDuplicatesCheckBox->setChecked(
        shellSetting([this] { return m_store.GetALWAddDuplicates(); }, false));
    // -1 means that no starting library has been set. The remembered names are then looked up, the
    // volume within the library just found. A name that is not found gives 0, not -1, so the
    // look-up is not repeated on a later start.
    if (m_startLibraryId == -1) {
        const QString library = shellSetting([this] { return m_store.GetADBWLastLibrary(); }, QString());
        const QString volume = shellSetting([this] { return m_store.GetADBWLastVolume(); }, QString());
        m_startLibraryId = Data().GetLibraryIdByName(library);
        m_startVolumeId = Data().GetVolumeIdByName(m_startLibraryId, volume);
    }
    m_libraryVolumePage->SelectLibraryVolume(m_startLibraryId, m_startVolumeId);
    m_filesPage->UpdateNextButton();
}

void TZvShellExtAddToDBWizardDialog::GoNext()
{
    // The shared library page leads on to adding here.
    if (CurrentPage() == m_libraryVolumePage) {
        GotoPage(ProgressPageIndex);
        return;
    }
    TAbstractWizardDialog::GoNext();
}

void TZvShellExtAddToDBWizardDialog::GoBack()
{
    // Back from the library page leads to the files page, whichever way the user came.
    if (CurrentPage() == m_libraryVolumePage) {
        GotoPage(FilesPageIndex);
        return;
    }
    TAbstractWizardDialog::GoBack();
}

void TZvShellExtAddToDBWizardDialog::ShowCurrentPage()
{
    // The base class runs first, since the button states set below have to replace the ones it
    // chose.
    TAbstractWizardDialog::ShowCurrentPage();
    if (CurrentPage() == m_libraryVolumePage) {
        SetBackEnabled(true);
        SetFinishCaption(false);
        m_libraryVolumePage->NotifyOwner();
    } else if (CurrentPage() == m_filesPage) {
        m_filesPage->UpdateNextButton();
    } else if (CurrentPage() == m_progressPage) {
        // Showing this page is what starts the work, so every way to it, through Next or GotoPage,
        // begins the adding.
        runAdding();
    }
}

void TZvShellExtAddToDBWizardDialog::runAdding()
{
    TManagementDataModule &management = m_session->Management();
    QStringList files;
    m_filesPage->GetFileNames(files);
    // The lists are cleared before the run, so that entries from an earlier one do not remain.
    management.ClearTempLists();
    // When runFiles returns false, neither the picture search nor the finish follows.
    if (!runFiles(files, m_filesPage->LookForAPICCheckBox->isChecked()))
        return;

    // The picture search needs all three: the option checked, at least one candidate and at least
    // one inserted file. With 12 pictures found but 0 files inserted, the wizard finishes at once.
    if (!m_filesPage->LookupPicturesCheckBox->isChecked() || m_filesPage->PictureFiles.isEmpty() ||
        management.InsertedCount() == 0) {
        FinishWizard();
        return;
    }
    searchPictures(ShellText(ShellAddToDBString, 8), m_filesPage->PictureFiles, false);
}

void TZvShellExtAddToDBWizardDialog::FinishWizard()
{
    SetFinishing(true);
    // The tests run from left to right, so storePictures is called only after a picture step with
    // rows to store and the lookup option still checked. If it returns false, the dialog stays
    // open.
    if (m_pictureStep && m_filesPage->LookupPicturesCheckBox->isChecked() && m_picturesPage->RowCount() > 0 &&
        !storePictures())
        return;
    accept();
}

bool TZvShellExtAddToDBWizardDialog::storePictures()
{
    startStoringPictures();
    TAlbumPictureList::TStoreOptions options;
    // The folder is passed along even when copying is off; CopyCovers tells whether the copy was
    // asked for.
    options.CopyCovers = PicturesPage()->CopyCoversCheckBox->isChecked();
    options.CoversFolder = PicturesPage()->DestinationEdit->text();
    TManagementDataModule &management = m_session->Management();
    return storeOnPictureProgressPage([&] {
        // Storing runs on the thread of the user interface. The last function passed in lets Qt
        // handle waiting events, so the window keeps repainting and reacting during a long run.
        m_picturesPage->Pictures().StorePictures(
            m_session->AlbumView(), options,
            [this, &management](int index) {
                m_pictureProgressPage->ShowProgress(index);
                // The callback may be unset, as the destructor leaves it, so it is tested before
                // each call.
                if (management.OnAddProgress)
                    management.OnAddProgress(index);
            },
            [] { QCoreApplication::processEvents(); });
    });
}
