/*
 * The wizard page where the user collects the files to add. Names come from the file dialog, from
 * a folder scan or from the wizard itself, and all pass through AddFiles, which keeps the tree
 * free of repeats. A folder scan also fills PictureFiles, the picture candidates that the wizard
 * searches after adding. The tree rows are the only store of the file names, and the Next button
 * follows whether there are any. The page reaches its wizard through the interfaces of Owner(), so
 * each use checks the cast first.
 */
#include "ZvShellExtAddToDBFilesWizardPageFrame.h"

#include "ExcludePictureListForm.h"
#include "ZvShellExtDataModuleUnit.h"
#include "ZvShellExtTexts.h"

#include "controls/FolderDialog.h"
#include "database/core/RecursiveScan.h"
#include "database/gui/AddToDBWizard.h"
#include "database/gui/DatabaseGuiHost.h"
#include "foundation/core/RegZelvar.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These masks apply to folder scans only. Files picked in the file dialog are taken whatever their
// extension.
const QString kShellPictureMask = QStringLiteral("*.jpg;*.jpe;*.jpeg;*.png;*.gif");
const QString kShellAudioMask = QStringLiteral("*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA");

QPushButton *shellPageButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TZvShellExtAddToDBFilesWizardPageFrame::TZvShellExtAddToDBFilesWizardPageFrame(QWidget *owner,
                                                                               TZvShellExtDataModule &data)
    : TAbstractWizardPageFrame(owner), m_data(data)
{
    setObjectName(QStringLiteral("ZvShellExtAddToDBFilesWizardPageFrame"));
    auto *grid = new QGridLayout(Content());
    VSTFiles = new QTreeWidget(Content());
    VSTFiles->setObjectName(QStringLiteral("VSTFiles"));
    VSTFiles->setColumnCount(1);
    VSTFiles->setHeaderLabel(ShellText(ShellMiscString, 26));
    VSTFiles->setRootIsDecorated(false);
    VSTFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(VSTFiles, 0, 0, 6, 1);

    AddFilesButton = shellPageButton(Content(), "AddFilesButton", QStringLiteral("Add &Files"));
    AddFoldersButton = shellPageButton(Content(), "AddFoldersButton", QStringLiteral("Add F&olders"));
    RemoveButton = shellPageButton(Content(), "RemoveButton", QStringLiteral("Remove"));
    ExcludeListButton = shellPageButton(Content(), "ExcludeListButton", QStringLiteral("Exclude List..."));
    ExcludeListButton->setToolTip(QStringLiteral("Edit the picture exclude list"));
    SelectVolumeButton = shellPageButton(Content(), "SelectVolumeButton", QStringLiteral("Select Volume"));
    grid->addWidget(AddFilesButton, 0, 1);
    grid->addWidget(AddFoldersButton, 1, 1);
    grid->addWidget(RemoveButton, 2, 1);
    grid->addWidget(ExcludeListButton, 3, 1);
    grid->addWidget(SelectVolumeButton, 4, 1);
    // The five buttons fill rows 0 to 4, and the tree spans rows 0 to 5. Row 5 takes the spare
    // height, which keeps the buttons together at the top.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);

    LookupPicturesCheckBox = new QCheckBox(QStringLiteral("Lookup Pictures"), Content());
    LookupPicturesCheckBox->setObjectName(QStringLiteral("LookupPicturesCheckBox"));
    LookupPicturesCheckBox->setChecked(true);
    LookForAPICCheckBox = new QCheckBox(QStringLiteral("Look for pictures in tags"), Content());
    LookForAPICCheckBox->setObjectName(QStringLiteral("LookForAPICCheckBox"));
    // This box is never shown and has no place in the grid. It carries the stored setting: the
    // wizard's StartWizard sets it and GetAvoidDuplicates reads it.
    AvoidDuplicatesCheckBox = new QCheckBox(QStringLiteral("&Do not add existing files"), Content());
    AvoidDuplicatesCheckBox->setObjectName(QStringLiteral("AvoidDuplicatesCheckBox"));
    AvoidDuplicatesCheckBox->setVisible(false);
    grid->addWidget(LookupPicturesCheckBox, 6, 0, 1, 2);
    grid->addWidget(LookForAPICCheckBox, 7, 0, 1, 2);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));

    RemoveButton->setEnabled(false);
    connect(VSTFiles, &QTreeWidget::itemSelectionChanged, this,
            [this] { RemoveButton->setEnabled(!VSTFiles->selectedItems().isEmpty()); });
    // toggled reports changes only, so the starting states have to agree by themselves: the lookup
    // box starts checked and this one enabled.
    connect(LookupPicturesCheckBox, &QCheckBox::toggled, LookForAPICCheckBox, &QWidget::setEnabled);
    connect(AddFilesButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBFilesWizardPageFrame::actAddFilesExecute);
    connect(AddFoldersButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBFilesWizardPageFrame::actAddFoldersExecute);
    connect(RemoveButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBFilesWizardPageFrame::actRemoveExecute);
    connect(ExcludeListButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBFilesWizardPageFrame::actExcludeListExecute);
    connect(SelectVolumeButton, &QPushButton::clicked, this,
            &TZvShellExtAddToDBFilesWizardPageFrame::actSelectVolumeExecute);
}

int TZvShellExtAddToDBFilesWizardPageFrame::GetNextPageIndex()
{
    auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner());
    // Page 1 does the adding and page 3 chooses the library and volume; both numbers depend on the
    // order in which the wizard adds its pages. An owner without the interface leads to page 3.
    return wizard && wizard->IsLibraryVolumeChosen() ? 1 : 3;
}

void TZvShellExtAddToDBFilesWizardPageFrame::AddFiles(const QStringList &names)
{
    // The set spares a walk through the tree for each name. New names go into it as well, so
    // repeats within the same call are caught: with a.mp3 listed, the names a.mp3, b.mp3, b.mp3
    // and "" add one row, b.mp3. The comparison is exact, so names that differ only in letter case
    // get a row each.
    QSet<QString> listed;
    for (int i = 0; i < VSTFiles->topLevelItemCount(); ++i)
        listed.insert(VSTFiles->topLevelItem(i)->text(0));
    QList<QTreeWidgetItem *> items;
    for (const QString &name : names) {
        if (name.isEmpty() || listed.contains(name))
            continue;
        listed.insert(name);
        items << new QTreeWidgetItem(QStringList{name});
    }
    VSTFiles->addTopLevelItems(items);
    UpdateNextButton();
}

void TZvShellExtAddToDBFilesWizardPageFrame::GetFileNames(QStringList &names) const
{
    // Whatever the caller's list held before is lost; the names follow the order of the rows.
    names.clear();
    for (int i = 0; i < VSTFiles->topLevelItemCount(); ++i)
        names << VSTFiles->topLevelItem(i)->text(0);
}

bool TZvShellExtAddToDBFilesWizardPageFrame::HasFiles() const
{
    return VSTFiles->topLevelItemCount() > 0;
}

void TZvShellExtAddToDBFilesWizardPageFrame::AddFolderPictures(const QString &folder)
{
    if (folder.isEmpty())
        return;
    TRecursiveScan scan;
    scan.Scan(folder, kShellPictureMask);
    // The exclude list is applied at scan time. A later change to it affects later scans but does
    // not remove pictures already collected. The contains test keeps a picture from being listed
    // twice when the same folder, or one inside it, is scanned again.
    for (const QString &picture : std::as_const(scan.Files))
        if (!m_data.IsExcludedPicture(picture) && !PictureFiles.contains(picture))
            PictureFiles << picture;
}

void TZvShellExtAddToDBFilesWizardPageFrame::UpdateNextButton()
{
    auto *form = dynamic_cast<IWizardMainForm *>(Owner());
    // The Next button is shared by all the wizard's pages, so it is touched only while this page
    // is the current one. Otherwise a change here would overwrite the state another page had set.
    if (form && form->IsCurrentPage(objectName()))
        form->SetNextEnabled(HasFiles());
}

void TZvShellExtAddToDBFilesWizardPageFrame::actAddFilesExecute()
{
    QFileDialog dialog(this, QStringLiteral("Select which files you would like to add"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddFiles(dialog.selectedFiles());
}

void TZvShellExtAddToDBFilesWizardPageFrame::actAddFoldersExecute()
{
    TRegZelvar store;
    FolderDialog->Folder = store.GetALWLastPath();
    if (!FolderDialog->Execute(window()))
        return;
    // The folder is copied once and used for both scans and for the stored path. Cancel has
    // returned by now, which leaves the remembered path as it was.
    const QString folder = FolderDialog->Folder;
    {
        // The block ends the busy cursor before the path is stored. The host is declared first so
        // that it outlives the cursor scope.
        const TDatabaseHost host = MakeGuiDatabaseHost();
        TBusyCursorScope hourglass(host);
        TRecursiveScan scan;
        scan.Scan(folder, kShellAudioMask);
        AddFiles(scan.Files);
        AddFolderPictures(folder);
    }
    store.SetALWLastPath(folder);
}

void TZvShellExtAddToDBFilesWizardPageFrame::actRemoveExecute()
{
    // Deleting a tree item also takes it out of the tree, and selectedItems returns a separate
    // list, so the loop is not disturbed. PictureFiles stays as it is: pictures found with a
    // removed file's folder remain candidates.
    qDeleteAll(VSTFiles->selectedItems());
    UpdateNextButton();
}

void TZvShellExtAddToDBFilesWizardPageFrame::actExcludeListExecute()
{
    TExcludePictureListForm form(m_data, window());
    // The result is not needed, because the form stores the list through the shared data module
    // itself.
    form.exec();
}

void TZvShellExtAddToDBFilesWizardPageFrame::actSelectVolumeExecute()
{
    if (auto *form = dynamic_cast<IWizardMainForm *>(Owner()))
        form->GotoPage(3);
}
