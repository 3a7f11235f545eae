/*
 * Collects what one run of the wizard will add: audio file names as rows, the folders they came
 * from and candidate album pictures. Names arrive from the file dialog, the folder dialog or the
 * wizard and pass through AddFiles, which keeps m_listed in step with the rows so that a name
 * appears once. PictureFiles and m_pictureSet work as a pair in the same way. The library and
 * volume are held by the wizard, not here; the page reaches it through its owner and shows its
 * choice. Whatever changes the rows through an action ends in UpdateNextButton.
 */
#include "AddToDBFilesWizardPageFrame.h"

#include "AddToDBWizard.h"
#include "DatabaseGuiContext.h"
#include "DatabaseGuiHost.h"
#include "GeneralDataModule.h"
#include "ProgressFormEx.h"
#include "SelectVolumeDialogForm.h"

#include "controls/FolderDialog.h"
#include "controls/LetteredButton.h"
#include "database/core/AddToDBFiles.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/FileGatherer.h"
#include "database/core/RecursiveScan.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "foundation/gui/NamedObjects.h"
#include "AddToDBWizardTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSettingsPage = 30;

// Names the button after its action: mid(3) drops "act", so "actRemove" gives "RemoveButton". An
// action name without that three-letter prefix would lose real letters.
QToolButton *actionButton(QWidget *parent, QAction *action)
{
    return NewLetteredButton(parent, action->objectName().mid(3) + QStringLiteral("Button"), action);
}

} // namespace

TAddToDBFilesWizardPageFrame::TAddToDBFilesWizardPageFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("AddToDBFilesWizardPageFrame"));
    auto *layout = new QVBoxLayout(Content());

    actAddFiles = NewNamedAction(this, "actAddFiles", QStringLiteral("Add &Files..."));
    actAddDirectories = NewNamedAction(this, "actAddDirectories", QStringLiteral("Add F&olders..."));
    actRemove = NewNamedAction(this, "actRemove", QStringLiteral("Remove"));
    actSelectLibraryVolume = NewNamedAction(this, "actSelectLibraryVolume", QStringLiteral("Select..."));
    actSettings = NewNamedAction(this, "actSettings", QStringLiteral("Settings..."));

    auto *listRow = new QHBoxLayout;
    VSTFiles = new QTreeWidget(Content());
    VSTFiles->setObjectName(QStringLiteral("VSTFiles"));
    VSTFiles->setColumnCount(1);
    VSTFiles->setRootIsDecorated(false);
    VSTFiles->setUniformRowHeights(true);
    VSTFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTFiles->setHeaderLabel(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 26,
                                                                      QStringLiteral("File Name")));
    // Delete in the list removes the selected rows.
    actRemove->setShortcut(QKeySequence::Delete);
    // With this context the shortcut works while the list itself has the focus, which is why the
    // action is also added to VSTFiles.
    actRemove->setShortcutContext(Qt::WidgetShortcut);
    VSTFiles->addAction(actRemove);
    // Fetched once and shared by the rows, as a folder scan can add many of them.
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    listRow->addWidget(VSTFiles, 1);
    auto *listButtons = new QVBoxLayout;
    for (QAction *action : {actAddFiles, actAddDirectories, actRemove}) {
        QToolButton *button = actionButton(Content(), action);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        listButtons->addWidget(button);
    }
    listButtons->addStretch(1);
    listRow->addLayout(listButtons);
    layout->addLayout(listRow, 1);

    AvoidDuplicatesCheckBox = new QCheckBox(QStringLiteral("&Do not add existing files"), Content());
    AvoidDuplicatesCheckBox->setObjectName(QStringLiteral("AvoidDuplicatesCheckBox"));
    layout->addWidget(AvoidDuplicatesCheckBox);

    auto *volumeRow = new QHBoxLayout;
    SelectedLibVolCaptionLabel = new QLabel(QStringLiteral("Selected Library/Volume:"), Content());
    SelectedLibVolCaptionLabel->setObjectName(QStringLiteral("SelectedLibVolCaptionLabel"));
    SelectedLibVolLabel = new QLabel(Content());
    SelectedLibVolLabel->setObjectName(QStringLiteral("SelectedLibVolLabel"));
    volumeRow->addWidget(SelectedLibVolCaptionLabel);
    volumeRow->addWidget(SelectedLibVolLabel, 1);
    volumeRow->addWidget(actionButton(Content(), actSelectLibraryVolume));
    volumeRow->addWidget(actionButton(Content(), actSettings));
    layout->addLayout(volumeRow);

    PBFolderDialog = new TCLVFolderDialog(this);
    PBFolderDialog->setObjectName(QStringLiteral("PBFolderDialog"));

    connect(actAddFiles, &QAction::triggered, this, &TAddToDBFilesWizardPageFrame::actAddFilesExecute);
    connect(actAddDirectories, &QAction::triggered, this,
            &TAddToDBFilesWizardPageFrame::actAddDirectoriesExecute);
    connect(actRemove, &QAction::triggered, this, &TAddToDBFilesWizardPageFrame::actRemoveExecute);
    connect(actSelectLibraryVolume, &QAction::triggered, this,
            &TAddToDBFilesWizardPageFrame::actSelectLibraryVolumeExecute);
    connect(actSettings, &QAction::triggered, this, &TAddToDBFilesWizardPageFrame::actSettingsExecute);
    connect(VSTFiles, &QTreeWidget::itemSelectionChanged, this, &TAddToDBFilesWizardPageFrame::UpdateActions);

    // Runs after the actions and widgets have their object names and English texts.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    UpdateActions();
}

// Builds the dialog on the first call and returns the same one afterwards, so it keeps its state
// between uses. The page is its parent and deletes it.
QFileDialog *TAddToDBFilesWizardPageFrame::OpenDialog()
{
    if (m_openDialog)
        return m_openDialog;
    m_openDialog = new QFileDialog(this);
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setWindowTitle(QStringLiteral("Select which files you would like to add"));
    m_openDialog->setFileMode(QFileDialog::ExistingFiles);
    m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
    const auto engine = TTranslationEngine::Create();
    // Repeated because the constructor's pass ran before this dialog existed.
    FormTranslation::TranslateFrame(*engine, this);
    const QStringList filters =
        TGeneralDataModule::QtNameFilters(engine->GetTextDef(QStringLiteral("File Filters"), 1, QString()));
    // With no translated filter text the dialog keeps its default and shows all files.
    if (!filters.isEmpty())
        m_openDialog->setNameFilters(filters);
    return m_openDialog;
}

// Gives null when the owner is not an add-to-database wizard; callers have to test for that.
IAddToDBWizard *TAddToDBFilesWizardPageFrame::wizard() const
{
    return dynamic_cast<IAddToDBWizard *>(Owner());
}

int TAddToDBFilesWizardPageFrame::GetNextPageIndex()
{
    IAddToDBWizard *owner = wizard();
    // Page 2 follows when the volume is known; page 4 follows when it is not, or when there is no
    // wizard to ask.
    return owner && owner->IsLibraryVolumeChosen() ? 2 : 4;
}

// ---------------------------------------------------------------- rows

void TAddToDBFilesWizardPageFrame::AddFile(const QString &name)
{
    AddFiles({name});
}

void TAddToDBFilesWizardPageFrame::AddFiles(const QStringList &names)
{
    // Rows are gathered first and handed to the tree in one call, which spares it an update per
    // file.
    QList<QTreeWidgetItem *> rows;
    for (const QString &name : names) {
        if (name.isEmpty() || m_listed.contains(name))
            continue;
        // Inserted inside the loop, so a repeat within the same list is caught as well as one from
        // an earlier call. The comparison is exact, with upper and lower case distinct.
        m_listed.insert(name);
        auto *row = new QTreeWidgetItem(QStringList{name});
        row->setIcon(0, m_fileIcon);
        rows << row;
    }
    VSTFiles->addTopLevelItems(rows);
}

void TAddToDBFilesWizardPageFrame::ClearFiles()
{
    VSTFiles->clear();
    // Has to be emptied with the tree, or the cleared names would be refused when added again.
    // Folders and PictureFiles keep their contents.
    m_listed.clear();
}

bool TAddToDBFilesWizardPageFrame::HasFiles() const
{
    return VSTFiles->topLevelItemCount() > 0;
}

int TAddToDBFilesWizardPageFrame::FileCount() const
{
    return VSTFiles->topLevelItemCount();
}

void TAddToDBFilesWizardPageFrame::GetFileNames(QStringList &list) const
{
    list.clear();
    list.reserve(VSTFiles->topLevelItemCount());
    for (int i = 0; i < VSTFiles->topLevelItemCount(); ++i)
        list << VSTFiles->topLevelItem(i)->text(0);
}

void TAddToDBFilesWizardPageFrame::UpdateNextButton()
{
    // The Next button belongs to the wizard's form and serves its other pages too, so it is left
    // alone unless this page is the current one.
    auto *form = dynamic_cast<IWizardMainForm *>(Owner());
    if (form && form->IsCurrentPage(objectName()))
        form->SetNextEnabled(HasFiles());
}

void TAddToDBFilesWizardPageFrame::UpdateActions()
{
    actRemove->setEnabled(!VSTFiles->selectedItems().isEmpty());
    actSettings->setEnabled(bool(DatabaseGuiContext().ExecuteSettingsAtPage));
}

// ---------------------------------------------------------------- pictures

QStringList TAddToDBFilesWizardPageFrame::excludeWords() const
{
    QStringList words;
    // Without the standard module the list stays empty and no picture is excluded.
    if (TStandardDatabaseDataModule *standard = DatabaseGuiContext().Standard)
        standard->GetPictureExcludeWords(words);
    return words;
}

// The set answers whether a picture is known; the list keeps the order of arrival. Both must
// change together, so pictures should enter through here.
void TAddToDBFilesWizardPageFrame::addPictures(const QStringList &pictures)
{
    for (const QString &picture : pictures) {
        if (!m_pictureSet.contains(picture)) {
            m_pictureSet.insert(picture);
            PictureFiles << picture;
        }
    }
}

void TAddToDBFilesWizardPageFrame::AddFolderPictures(const QString &folder, bool folderOnly)
{
    if (folder.isEmpty())
        return;
    const QStringList words = excludeWords();
    TRecursiveScan scan;
    // A mount root is scanned without its subfolders even when folderOnly is false, since its tree
    // would be the whole disk.
    if (folderOnly || AddToDBFiles::IsMountRoot(folder))
        scan.ScanFolderOnly(folder, AddToDBFiles::PictureMasks);
    else
        scan.Scan(folder, AddToDBFiles::PictureMasks);
    // Case counts here, unlike in actAddDirectoriesExecute: the exclude word "back" does not match
    // "Back" in this call but does match it there.
    addPictures(AddToDBFiles::WithoutExcluded(scan.Files, words, Qt::CaseSensitive));
}

// ---------------------------------------------------------------- library and volume

void TAddToDBFilesWizardPageFrame::ShowSelectedLibraryVolume()
{
    QString library;
    QString volume;
    IAddToDBWizard *owner = wizard();
    TZelvarDataModule *module = DatabaseGuiContext().Main;
    // Without a wizard or a main module both names stay empty and the placeholder texts below are
    // shown. The same happens when the lookup throws before it has set a name.
    if (owner && module) {
        try {
            AddToDBFiles::LibraryVolumeNames(module->DBEConnection(), owner->GetVolumeId(), library, volume);
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    if (library.isEmpty())
        library = wizardText(15, QStringLiteral("(no library)"));
    if (volume.isEmpty())
        volume = wizardText(16, QStringLiteral("(no volume)"));
    SelectedLibVolLabel->setText(library + QStringLiteral(", ") + volume);
}

// ---------------------------------------------------------------- actions

void TAddToDBFilesWizardPageFrame::actAddFilesExecute()
{
    QFileDialog *dialog = OpenDialog();
    if (dialog->exec() != QDialog::Accepted)
        return;
    AddFiles(dialog->selectedFiles());
    UpdateNextButton();
}

void TAddToDBFilesWizardPageFrame::actAddDirectoriesExecute()
{
    // Null when the program's global object does not exist; the dialog then starts without a
    // remembered folder and none is saved.
    TRegZelvar *store = ZvGlobal() ? &ZvGlobal()->Settings() : nullptr;
    if (store)
        PBFolderDialog->Folder = store->GetALWLastPath();
    if (!PBFolderDialog->Execute(window()))
        return;
    const QString folder = PBFolderDialog->Folder;
    if (folder.isEmpty())
        return;
    // Recorded before the scan, so the folder counts even if no audio file is found in it.
    Folders << folder;
    {
        // The inner block ends the busy cursor before the settings are written and the button is
        // updated.
        const TDatabaseHost host = MakeGuiDatabaseHost();
        TBusyCursorScope busy(host);
        TRecursiveScan scan;
        scan.Scan(folder, TFileGatherer::AudioMasks);
        // The audio names are taken out before the same scan object is used again for the
        // pictures.
        AddFiles(scan.Files);
        scan.Scan(folder, AddToDBFiles::PictureMasks);
        addPictures(AddToDBFiles::WithoutExcluded(scan.Files, excludeWords(), Qt::CaseInsensitive));
    }
    if (store)
        store->SetALWLastPath(folder);
    UpdateNextButton();
}

void TAddToDBFilesWizardPageFrame::actRemoveExecute()
{
    const QList<QTreeWidgetItem *> selected = VSTFiles->selectedItems();
    for (QTreeWidgetItem *row : selected) {
        // Done while the row still exists, because its text is the key. Leaving the name in
        // m_listed would keep the file from being added again.
        m_listed.remove(row->text(0));
        // Deleting the item also takes it out of the tree; the loop runs over a separate list of
        // pointers, which this does not alter.
        delete row;
    }
    UpdateActions();
    UpdateNextButton();
}

void TAddToDBFilesWizardPageFrame::actSelectLibraryVolumeExecute()
{
    // Filled in by the dialog through the reference and used only together with a volume id other
    // than -1.
    int libraryId = -1;
    try {
        const int volumeId = ExecuteSelectVolumeDialog(libraryId, true);
        // With -1 the wizard's earlier choice stays as it was.
        if (volumeId != -1) {
            if (IAddToDBWizard *owner = wizard())
                owner->SetLibraryVolume(libraryId, volumeId);
        }
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
    // Runs after a cancel or an error too, so the label shows what the wizard really holds.
    ShowSelectedLibraryVolume();
    UpdateNextButton();
}

void TAddToDBFilesWizardPageFrame::actSettingsExecute()
{
    // Only the result 1 makes the wizard read the picture options again.
    if (DatabaseGuiContext().SettingsAtPage(kSettingsPage) != 1)
        return;
    if (IAddToDBWizard *owner = wizard())
        owner->ReadPictureOptions();
}
