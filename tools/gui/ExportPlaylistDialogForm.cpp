/*
 * Collects the target of a playlist export in a dialog with a folder tree, a name, a type and two
 * options. Execute copies m_choice into the controls, runs the dialog and copies the controls back
 * on OK; CreateWriter then builds a writer from m_choice, not from the controls. Name and folder
 * changes both lead to updateState, which enables OK and shows the overwrite warning. SelectFolder
 * and JumpToFirstFile share selectNode to move the tree's current node, and that node is the
 * selected folder.
 */
#include "ExportPlaylistDialogForm.h"

#include "tools/core/PlaylistIO.h"

#include "foundation/core/PathHelpers.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/PlaylistExport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The buddy gives the label's "&" mnemonic its target, so the widget it names must exist before
// the label is made.
QLabel *newExportDialogLabel(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TExportPlaylistDialogBaseForm::TExportPlaylistDialogBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("ExportPlaylistDialogBaseForm"));
    setWindowTitle(QStringLiteral("Export playlist"));
    ATTitlePanel->SetTitle(QStringLiteral("Select destionation directory, filename and playlist type"));
    ATTitlePanel->SetCaption(QStringLiteral(
        "You can also choose whether the playlist should use relative paths and extended information"));

    const auto engine = TTranslationEngine::Create();
    // The model has this dialog as its parent and so lives as long as the tree view that shows it.
    FolderModel = new TFolderTreeModel(TZvGlobal::GetDesktopFolder(), QDir::homePath(),
                                       engine->GetTextDef(QStringLiteral("Folder Tree"), 1, QStringLiteral("Desktop")),
                                       engine->GetTextDef(QStringLiteral("Folder Tree"), 2, QStringLiteral("Computer")),
                                       this);
    VirtualExplorerTree = new QTreeView(ClientArea);
    VirtualExplorerTree->setObjectName(QStringLiteral("VirtualExplorerTree"));
    VirtualExplorerTree->setModel(FolderModel);
    VirtualExplorerTree->setHeaderHidden(true);
    VirtualExplorerTree->setUniformRowHeights(true);
    VirtualExplorerTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VirtualExplorerTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy Qt builds the context menu from the actions added to the tree, so the jump
    // command needs no menu code of its own.
    VirtualExplorerTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    JumpToFirstFileAction = new QAction(QStringLiteral("Jump To Location Of First File"), VirtualExplorerTree);
    JumpToFirstFileAction->setObjectName(QStringLiteral("JumpToFirstFileAction"));
    VirtualExplorerTree->addAction(JumpToFirstFileAction);

    FilenameEdit = new QLineEdit(ClientArea);
    FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
    TypeComboBox = new QComboBox(ClientArea);
    TypeComboBox->setObjectName(QStringLiteral("TypeComboBox"));
    // The order matters: the index is what m_choice.TypeIndex holds and what CreateWriter passes
    // to PlaylistTypeExtension, and GetFileName uses the text itself, in lower case, as the
    // extension.
    TypeComboBox->addItems({QStringLiteral("M3U"), QStringLiteral("PLS"), QStringLiteral("BPL")});
    RelativePathCLVFlatCheckBox = new QCheckBox(QStringLiteral("Use &relative paths"), ClientArea);
    RelativePathCLVFlatCheckBox->setObjectName(QStringLiteral("RelativePathCLVFlatCheckBox"));
    ExtendedInfoCLVFlatCheckBox = new QCheckBox(QStringLiteral("Use &extended information"), ClientArea);
    ExtendedInfoCLVFlatCheckBox->setObjectName(QStringLiteral("ExtendedInfoCLVFlatCheckBox"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(newExportDialogLabel(ClientArea, "DestinationLabel", QStringLiteral("&Destination Directoy:"),
                                           VirtualExplorerTree));
    layout->addWidget(VirtualExplorerTree, 1);
    auto *grid = new QGridLayout;
    grid->addWidget(newExportDialogLabel(ClientArea, "FilenameLabel", QStringLiteral("&Filename:"), FilenameEdit), 0, 0);
    grid->addWidget(FilenameEdit, 0, 1);
    grid->addWidget(newExportDialogLabel(ClientArea, "TypeLabel", QStringLiteral("&Type:"), TypeComboBox), 1, 0);
    grid->addWidget(TypeComboBox, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(RelativePathCLVFlatCheckBox);
    layout->addWidget(ExtendedInfoCLVFlatCheckBox);

    auto *warning = new QHBoxLayout;
    WarningImage = new QLabel(ClientArea);
    WarningImage->setObjectName(QStringLiteral("WarningImage"));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    InfoLabel = new QLabel(QStringLiteral("A file with that name already exists. It will be overwritten if you press OK."),
                           ClientArea);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setWordWrap(true);
    warning->addWidget(WarningImage, 0, Qt::AlignTop);
    warning->addWidget(InfoLabel, 1);
    layout->addLayout(warning);
    // Icon and text start hidden and are switched together by updateState once the chosen file is
    // found to exist.
    WarningImage->hide();
    InfoLabel->hide();

    AddOKCancelButtons(OKButton, CancelButton);
    // OK stays off until updateState has seen a name and an existing folder; the constructor does
    // not call it, LoadChoice does.
    OKButton->setEnabled(false);

    FormTranslation::TranslateForm(*engine, this);
    // Wide enough for the whole caption line of the title panel, in any language.
    const QFontMetrics captionMetrics(ATTitlePanel->CaptionFont());
    // Measured after the translation, since the caption's length depends on the language. A
    // caption 500 pixels wide gives a width of 564; one of 396 or less gives the minimum of 460.
    resize(qMax(460, captionMetrics.horizontalAdvance(ATTitlePanel->Caption()) + 64), 520);

    connect(FilenameEdit, &QLineEdit::textChanged, this, &TExportPlaylistDialogBaseForm::updateState);
    // The selection model is created by setModel, so this connection has to come after it; a later
    // setModel would leave it tied to the old selection model.
    connect(VirtualExplorerTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TExportPlaylistDialogBaseForm::updateState);
    connect(JumpToFirstFileAction, &QAction::triggered, this, &TExportPlaylistDialogBaseForm::JumpToFirstFile);
}

int TExportPlaylistDialogBaseForm::Execute()
{
    LoadChoice();
    const int result = exec();
    // After a cancel m_choice keeps its preset values, although the controls may show others.
    if (result == QDialog::Accepted)
        StoreChoice();
    return result;
}

void TExportPlaylistDialogBaseForm::LoadChoice()
{
    FilenameEdit->setText(m_choice.FileName);
    RelativePathCLVFlatCheckBox->setChecked(m_choice.Relative);
    ExtendedInfoCLVFlatCheckBox->setChecked(m_choice.Extended);
    // An index outside the list falls back to the first type, M3U: with three entries, 3 or -1
    // becomes 0.
    TypeComboBox->setCurrentIndex(m_choice.TypeIndex >= 0 && m_choice.TypeIndex < TypeComboBox->count()
                                      ? m_choice.TypeIndex
                                      : 0);
    // The default name is used here solely as the jump command's target; the text in the name
    // field comes from FileName.
    SetFirstFileName(m_choice.DefaultName);
    SelectFolder(m_choice.Folder);
    // The calls above reach updateState only when the name or the current folder really changes,
    // and the type has no signal connected. This last call makes the button and the warning fit
    // the loaded values in all cases.
    updateState();
}

void TExportPlaylistDialogBaseForm::StoreChoice()
{
    m_choice.FileName = FilenameEdit->text();
    m_choice.Folder = SelectedFolder();
    m_choice.TypeIndex = TypeComboBox->currentIndex();
    m_choice.Relative = RelativePathCLVFlatCheckBox->isChecked();
    m_choice.Extended = ExtendedInfoCLVFlatCheckBox->isChecked();
}

// Works on m_choice, so StoreChoice has to run first for the user's input to count; Execute does
// that on OK.
std::unique_ptr<IPlaylistWriter> TExportPlaylistDialogBaseForm::CreateWriter()
{
    // The name "playlist" is a dummy: CreateForFile gets a file name, and the extension appended
    // to it carries the chosen type.
    std::unique_ptr<IPlaylistWriter> writer =
        PlaylistIO::CreateForFile(QStringLiteral("playlist.") + PlaylistTypeExtension(m_choice.TypeIndex));
    writer->ExtendedInfo = m_choice.Extended;
    writer->RelativePaths = m_choice.Relative;
    return writer;
}

void TExportPlaylistDialogBaseForm::SelectFolder(const QString &path)
{
    const QModelIndex first = FolderModel->DesktopIndex();
    QModelIndex target;
    // The first node's caption is not a path, so it is caught before the lookup and leads to the
    // first node, as an empty path does.
    if (!path.isEmpty() && path != FolderModel->CaptionOf(first))
        target = FolderModel->IndexOfPath(path);
    // A folder that the model cannot find ends at the first node too, so the tree has a current
    // node after this call as long as the model has a first one.
    if (!target.isValid())
        target = first;
    selectNode(target);
}

QString TExportPlaylistDialogBaseForm::SelectedFolder() const
{
    // The tree's current index is the single source for the folder; no copy of the path is kept in
    // the dialog.
    return FolderModel->PathOf(VirtualExplorerTree->currentIndex());
}

// Joins the parts as they stand: folder "/music", name "mix" and type "PLS" give "/music/mix.pls".
// The trailing slash helper keeps folder and name apart.
QString TExportPlaylistDialogBaseForm::GetFileName() const
{
    return PathHelpers::WithTrailingSlash(SelectedFolder()) + FilenameEdit->text() + QLatin1Char('.') +
           TypeComboBox->currentText().toLower();
}

void TExportPlaylistDialogBaseForm::JumpToFirstFile()
{
    if (m_firstFileName.isEmpty())
        return;
    // absolutePath drops the file's own name, so "/music/a/01.mp3" leads to "/music/a". This is
    // work on the text of the path, so the file itself need not exist.
    const QModelIndex target = FolderModel->IndexOfPath(QFileInfo(m_firstFileName).absolutePath());
    // Unlike SelectFolder, an unknown folder leaves the current selection alone instead of moving
    // to the first node.
    if (!target.isValid())
        return;
    selectNode(target);
}

void TExportPlaylistDialogBaseForm::selectNode(const QModelIndex &node)
{
    // Opens the ancestors but not the node itself, so the node becomes visible in the tree. A
    // top-level node has no valid parent and the loop does nothing.
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        VirtualExplorerTree->expand(p);
    // Making a different node current emits currentChanged, which runs updateState; callers
    // therefore need not refresh the OK button for a folder change.
    VirtualExplorerTree->setCurrentIndex(node);
    VirtualExplorerTree->scrollTo(node);
}

void TExportPlaylistDialogBaseForm::updateState()
{
    const QString folder = SelectedFolder();
    // The folder is checked on disk at this moment, so a node whose path is empty or is not a
    // directory keeps OK disabled.
    const bool ok = !FilenameEdit->text().isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir();
    OKButton->setEnabled(ok);
    // The file is looked up only when name and folder are usable; otherwise GetFileName would join
    // incomplete parts into a misleading path.
    const bool exists = ok && QFileInfo::exists(GetFileName());
    InfoLabel->setVisible(exists);
    WarningImage->setVisible(exists);
}
