/*
 * Lets the user type or pick a new path, for a folder or for a single file depending on Mode. The
 * form only collects the path in PathEdit; it changes no files and no library entries. Mode must
 * be set before the form is shown, because showing it translates the form and then has ApplyMode
 * set the words, the visible widgets and the OK button. Browse and UpdateOKButton read Mode each
 * time they run, so code that changes it on a visible form has to call ApplyMode again.
 */
#include "RemapPathToolBaseForm.h"

#include "LibraryDialogs.h"

#include "controls/FolderDialog.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// The constructor does not set this pointer, so whoever creates the form has to; the destructor
// clears it.
TRemapPathToolBaseForm *RemapPathToolBaseForm = nullptr;

TRemapPathToolBaseForm::TRemapPathToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("RemapPathToolBaseForm"));
    setWindowTitle(QStringLiteral("Remap File Paths"));
    // The heading carries the title of this small tool.
    ATTitlePanel->hide();
    resize(440, 230);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    HeadingLabel =
        LibraryDialogs::NewLabel(ClientArea, "HeadingLabel", QStringLiteral("Select the new path"));
    QFont bold = HeadingLabel->font();
    bold.setBold(true);
    HeadingLabel->setFont(bold);
    PathLabel = LibraryDialogs::NewLabel(ClientArea, "PathLabel", QStringLiteral("New &path:"));
    PathEdit = new QLineEdit(ClientArea);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathLabel->setBuddy(PathEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    TipBevel = new QFrame(ClientArea);
    TipBevel->setObjectName(QStringLiteral("TipBevel"));
    TipBevel->setFrameShape(QFrame::HLine);
    TipBevel->setFrameShadow(QFrame::Sunken);
    TipImage = LibraryDialogs::NewLabel(ClientArea, "TipImage", QString());
    TipImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    TipLabel = LibraryDialogs::NewLabel(
        ClientArea, "TipLabel",
        QStringLiteral("The selected files path will be change to the path that you selects."));
    TipLabel->setWordWrap(true);
    grid->addWidget(HeadingLabel, 0, 0, 1, 3);
    grid->addWidget(PathLabel, 1, 0);
    grid->addWidget(PathEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(TipBevel, 2, 0, 1, 3);
    grid->addWidget(TipImage, 3, 0, Qt::AlignTop);
    grid->addWidget(TipLabel, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);
    // The edit is empty and its signal not yet connected, so the button is switched off directly.
    OKButton->setEnabled(false);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->SetNewFolderVisible(false);
    FolderDialog->RecurseVisible = false;
    OpenDialog = new QFileDialog(this, QStringLiteral("Select a file"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    // Limits the choice to one file that exists, which matches the isFile test for the OK button.
    OpenDialog->setFileMode(QFileDialog::ExistingFile);

    connect(BrowseButton, &QPushButton::clicked, this, &TRemapPathToolBaseForm::Browse);
    connect(PathEdit, &QLineEdit::textChanged, this, &TRemapPathToolBaseForm::UpdateOKButton);
}

TRemapPathToolBaseForm::~TRemapPathToolBaseForm()
{
    // Cleared only when it points to this form, so destroying one form leaves a pointer to another
    // intact.
    if (RemapPathToolBaseForm == this)
        RemapPathToolBaseForm = nullptr;
}

// Puts the form into the state for Mode. The words come from the form's own category by number, 1
// to 4 for a folder and 5 to 7 for a file, with the English text passed along as the default.
void TRemapPathToolBaseForm::ApplyMode()
{
    auto engine = TTranslationEngine::Create();
    const bool folderMode = Mode == RemapFolder;
    if (folderMode) {
        HeadingLabel->setText(
            engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 1,
                               QStringLiteral("Select the new folder of the selected files")));
        setWindowTitle(engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 2,
                                          QStringLiteral("Remap File Paths")));
        PathLabel->setText(
            engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 3, QStringLiteral("New &path:")));
        TipLabel->setText(engine->GetTextDef(
            QStringLiteral("RemapPathToolBaseForm"), 4,
            QStringLiteral("The folder of the selected files will be changed to the folder you select.")));
    } else {
        HeadingLabel->setText(
            engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 5,
                               QStringLiteral("Select the new file name of the selected file")));
        setWindowTitle(engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 6,
                                          QStringLiteral("Remap File Name")));
        PathLabel->setText(engine->GetTextDef(QStringLiteral("RemapPathToolBaseForm"), 7,
                                              QStringLiteral("New &file name:")));
    }
    // File mode sets no tip text, so the tip, its picture and the line above them are hidden.
    // Setting all three in both modes brings them back when the form is used for folders again.
    TipLabel->setVisible(folderMode);
    TipImage->setVisible(folderMode);
    TipBevel->setVisible(folderMode);
    // The text may be valid in one mode and not in the other: the path of an existing folder
    // enables OK in folder mode but not in file mode.
    UpdateOKButton();
}

// Picks the path with the dialog that belongs to the mode. Cancelling either dialog leaves the
// edit as it was; a new text reaches UpdateOKButton through the edit's change signal.
void TRemapPathToolBaseForm::Browse()
{
    if (Mode == RemapFolder) {
        if (!FolderDialog->Execute(this))
            return;
        QString folder = FolderDialog->Folder;
        // Adds the slash only where it is missing: "/music/new" becomes "/music/new/", and "/"
        // stays "/". A folder typed by hand does not pass through here and keeps the form in which
        // it was typed.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        PathEdit->setText(folder);
    } else if (OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty()) {
        // The absolute path keeps the result independent of the working directory.
        PathEdit->setText(QFileInfo(OpenDialog->selectedFiles().first()).absoluteFilePath());
    }
}

void TRemapPathToolBaseForm::UpdateOKButton()
{
    const QString text = PathEdit->text();
    const QFileInfo info(text);
    // The path has to exist already and be of the right sort, so a folder or file that is still to
    // be created cannot be accepted. QFileInfo resolves a relative path against the working
    // directory.
    OKButton->setEnabled(!text.isEmpty() && (Mode == RemapFolder ? info.isDir() : info.isFile()));
}

void TRemapPathToolBaseForm::showEvent(QShowEvent *event)
{
    // The form's section holds the folder mode's words; the mode's own come after it.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    // Runs at each show, so a form that is used again takes up a Mode changed while it was hidden.
    ApplyMode();
    TDialogBaseForm::showEvent(event);
}
