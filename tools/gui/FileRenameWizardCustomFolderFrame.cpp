/*
 * Lets the user build a rename template as a chain of folder levels with at most one file name
 * level at its end. The levels live in m_levels; the tree is a picture of that list, redrawn by
 * rebuildTree, in which an item's depth is its index in the list. Adding, editing, removing and
 * loading change m_levels first and then redraw, and updateActions follows to set the buttons and
 * the wizard's Next. Saving goes the other way: BuildTemplate gathers levels and controls into
 * m_handling.Template, which saveTemplate writes.
 */
#include "FileRenameWizardCustomFolderFrame.h"

#include "FilerenameWizardEditForm.h"

#include "controls/FolderDialog.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Loading and saving pass the same kind to the template chooser, so both work on the same sort of
// template.
constexpr int kRenameTemplateKind = 1;

// A registry failure is shown to the user and gives an empty string, so callers need no handler of
// their own for it. It is read again for each BuildTemplate, and a failure can therefore be
// reported more than once.
QString renameTemplateFolder()
{
    try {
        return TRegZelvar().GetRENWPath();
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
        return QString();
    }
}

QString frwDialogText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("FRW Dialog Strings"), id, QLatin1String(english));
}

} // namespace

// The template folder is read in the initializer list, before any widget exists, so a message
// about it can appear while the page is still being built.
TFileRenameWizardCustomFolderFrame::TFileRenameWizardCustomFolderFrame(QWidget *wizard)
    : TAbstractWizardPageFrame(wizard), m_handling(renameTemplateFolder())
{
    setObjectName(QStringLiteral("FileRenameWizardCustomFolderFrame"));
    auto *layout = new QVBoxLayout(Content());

    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(new QLabel(QStringLiteral("Template name:"), Content()));
    TemplateNameEdit = new QLineEdit(Content());
    TemplateNameEdit->setObjectName(QStringLiteral("TemplateNameEdit"));
    TemplateNameEdit->setReadOnly(true);
    templateRow->addWidget(TemplateNameEdit, 1);
    LoadButton = new QPushButton(QStringLiteral("Load"), Content());
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    SaveButton = new QPushButton(QStringLiteral("Save"), Content());
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveAsButton = new QPushButton(QStringLiteral("Save As"), Content());
    SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
    for (QPushButton *button : {LoadButton, SaveButton, SaveAsButton})
        templateRow->addWidget(button);
    layout->addLayout(templateRow);

    LevelTree = new QTreeWidget(Content());
    LevelTree->setObjectName(QStringLiteral("LevelTree"));
    LevelTree->setHeaderLabels({QStringLiteral("Preview")});
    LevelTree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(LevelTree, 1);

    actAddFolder = new QAction(QStringLiteral("Add Folder..."), this);
    actAddFolder->setObjectName(QStringLiteral("actAddFolder"));
    actAddFile = new QAction(QStringLiteral("Add File..."), this);
    actAddFile->setObjectName(QStringLiteral("actAddFile"));
    actEdit = new QAction(QStringLiteral("Edit File/Folder..."), this);
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actRemove = new QAction(QStringLiteral("Remove..."), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    auto *levelButtons = new QHBoxLayout;
    for (QAction *action : {actAddFolder, actAddFile, actEdit, actRemove}) {
        auto *button = new QToolButton(Content());
        // Drops the "act" prefix to name the button: "actAddFolder" becomes "AddFolderButton". An
        // action added to this list must have a name with a prefix of three characters.
        button->setObjectName(action->objectName().mid(3) + QStringLiteral("Button"));
        // The button takes its text and enabled state from the action, which is why updateActions
        // deals with the actions alone.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        levelButtons->addWidget(button);
    }
    levelButtons->addStretch();
    layout->addLayout(levelButtons);

    auto *destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(QStringLiteral("Destination folder:"), Content()));
    DestinationEdit = new QLineEdit(Content());
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    // Read-only, so the path changes just through BrowseClicked and LoadTemplateIntoTree; both run
    // updateActions afterwards, as no textChanged is connected.
    DestinationEdit->setReadOnly(true);
    destinationRow->addWidget(DestinationEdit, 1);
    BrowseButton = new QPushButton(QStringLiteral("..."), Content());
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    destinationRow->addWidget(BrowseButton);
    layout->addLayout(destinationRow);

    auto *options = new QGridLayout;
    ExcludeEmptyCheckBox = new QCheckBox(QStringLiteral("E&xclude empty fields"), Content());
    ExcludeEmptyCheckBox->setObjectName(QStringLiteral("ExcludeEmptyCheckBox"));
    PadNumbersCheckBox = new QCheckBox(QStringLiteral("&Pad numbers with leading zeros"), Content());
    PadNumbersCheckBox->setObjectName(QStringLiteral("PadNumbersCheckBox"));
    RemoveIllegalCheckBox = new QCheckBox(QStringLiteral("Delete illegal characters"), Content());
    RemoveIllegalCheckBox->setObjectName(QStringLiteral("RemoveIllegalCheckBox"));
    CopyRadioButton = new QRadioButton(QStringLiteral("Rename/copy files"), Content());
    CopyRadioButton->setObjectName(QStringLiteral("CopyRadioButton"));
    // One of the two radio buttons is checked from the start, so BuildTemplate finds a definite
    // choice. Sharing a parent makes them exclude each other.
    CopyRadioButton->setChecked(true);
    MoveRadioButton = new QRadioButton(QStringLiteral("Move files"), Content());
    MoveRadioButton->setObjectName(QStringLiteral("MoveRadioButton"));
    options->addWidget(ExcludeEmptyCheckBox, 0, 0);
    options->addWidget(PadNumbersCheckBox, 1, 0);
    options->addWidget(RemoveIllegalCheckBox, 2, 0);
    options->addWidget(CopyRadioButton, 0, 1);
    options->addWidget(MoveRadioButton, 1, 1);
    layout->addLayout(options);

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);

    connect(actAddFolder, &QAction::triggered, this, [this] { AddLevel(FolderLevel); });
    connect(actAddFile, &QAction::triggered, this, [this] { AddLevel(FileLevel); });
    connect(actEdit, &QAction::triggered, this, &TFileRenameWizardCustomFolderFrame::EditLevel);
    connect(actRemove, &QAction::triggered, this, &TFileRenameWizardCustomFolderFrame::RemoveLevel);
    connect(LevelTree, &QTreeWidget::itemDoubleClicked, this, [this] { EditLevel(); });
    connect(LevelTree, &QTreeWidget::itemSelectionChanged, this, &TFileRenameWizardCustomFolderFrame::updateActions);
    connect(LoadButton, &QPushButton::clicked, this, &TFileRenameWizardCustomFolderFrame::LoadClicked);
    connect(SaveButton, &QPushButton::clicked, this, &TFileRenameWizardCustomFolderFrame::SaveClicked);
    connect(SaveAsButton, &QPushButton::clicked, this, &TFileRenameWizardCustomFolderFrame::SaveAsClicked);
    connect(BrowseButton, &QPushButton::clicked, this, &TFileRenameWizardCustomFolderFrame::BrowseClicked);
    // With no levels this enables both add actions and disables edit and remove.
    updateActions();
}

// Builds the preview of a level from its fields in order. A field "Artist" with the suffix " - "
// and a limit of 10, followed by a plain "Title", reads "<Artist> - (10)<Title>".
QString TFileRenameWizardCustomFolderFrame::levelText(const TFRW_NodeInfo &fields)
{
    QString text;
    for (const TFRW_Field &field : fields.Fields) {
        // The first field without a name ends the list, so fields in use must come first without
        // gaps; later ones would not be shown.
        if (field.Name.isEmpty())
            break;
        text += field.Prefix + QLatin1Char('<') + field.Name + QLatin1Char('>') + field.Suffix;
        if (field.LimitLength > 0)
            text += QStringLiteral("(%1)").arg(field.LimitLength);
    }
    return text;
}

void TFileRenameWizardCustomFolderFrame::rebuildTree()
{
    // Has to be taken before clear, since the selected level is worked out from the items that
    // clear deletes.
    const int selected = selectedLevel();
    LevelTree->clear();
    QTreeWidgetItem *parent = nullptr;
    // Each level becomes the child of the one before it, which yields a chain with a single item
    // per depth and keeps depth equal to the list index.
    for (const TLevel &level : std::as_const(m_levels)) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(LevelTree);
        item->setText(0, levelText(level.Fields));
        item->setData(0, Qt::UserRole, int(level.Kind));
        parent = item;
    }
    LevelTree->expandAll();
    // Puts the selection back by index. Going down from the top item, index 2 takes two child
    // steps; an index past the end of the list is dropped.
    if (selected >= 0 && selected < m_levels.size()) {
        QTreeWidgetItem *item = LevelTree->topLevelItem(0);
        for (int i = 0; i < selected; ++i)
            item = item->child(0);
        LevelTree->setCurrentItem(item);
    }
    updateActions();
}

// Counts the steps from the selected item up to the top: the top item gives 0, its child 1, and no
// selection gives -1. The result is valid as an index into m_levels as long as the tree matches
// the list.
int TFileRenameWizardCustomFolderFrame::selectedLevel() const
{
    const QList<QTreeWidgetItem *> selected = LevelTree->selectedItems();
    if (selected.isEmpty())
        return -1;
    int depth = 0;
    for (QTreeWidgetItem *item = selected.first(); item->parent(); item = item->parent())
        ++depth;
    return depth;
}

void TFileRenameWizardCustomFolderFrame::updateActions()
{
    // New levels go below the last one, and nothing may follow a file name. An empty list accepts
    // either kind, so a template can consist of a file name alone.
    const bool canAdd = m_levels.isEmpty() || m_levels.last().Kind == FolderLevel;
    actAddFolder->setEnabled(canAdd);
    actAddFile->setEnabled(canAdd);
    const bool selected = selectedLevel() >= 0;
    actEdit->setEnabled(selected);
    actRemove->setEnabled(selected);
    // Only while shown: the page's validity is the wizard's Next.
    if (isVisible()) {
        // A wizard that fails the interface cast is passed over silently; the actions above are
        // already set by then, so the page itself keeps working.
        try {
            GetWizard()->SetNextEnabled(CanEnableNext());
        } catch (const EIntfCastError &) {
        }
    }
}

// A file name level is required. If folders come before it, the destination must be an existing
// directory as well; a file name alone needs no destination.
bool TFileRenameWizardCustomFolderFrame::CanEnableNext()
{
    if (m_levels.isEmpty() || !HasFileLevel())
        return false;
    if (StartsWithFolder())
        return !DestinationEdit->text().isEmpty() && QFileInfo(DestinationEdit->text()).isDir();
    return true;
}

// Folder levels always come before the file level, so looking at the first level is enough to know
// whether there are folders at all.
bool TFileRenameWizardCustomFolderFrame::StartsWithFolder() const
{
    return !m_levels.isEmpty() && m_levels.first().Kind == FolderLevel;
}

// Returns true when the fields are to be taken over. EditFields, when set, replaces the dialog
// completely; with the dialog, a cancel leaves the fields unchanged.
bool TFileRenameWizardCustomFolderFrame::runFieldDialog(TFRW_NodeInfo &fields)
{
    if (EditFields)
        return EditFields(fields);
    TFilerenameWizardEditForm dialog(this);
    dialog.LoadFields(fields);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields = dialog.SaveFields();
    return true;
}

void TFileRenameWizardCustomFolderFrame::AddLevel(LevelKind kind)
{
    // Repeats the rule behind the disabled add actions for calls that do not come from them: the
    // file level stays the last one.
    if (HasFileLevel())
        return;
    TFRW_NodeInfo fields;
    // A level without any field in use would have an empty text, so it is treated like a cancel.
    if (!runFieldDialog(fields) || fields.FieldsInUse() == 0)
        return;
    m_levels.append(TLevel{fields, kind});
    rebuildTree();
    // rebuildTree brings back the earlier selection, so the new level is selected here. It is the
    // deepest item, found by following the single child of each item.
    QTreeWidgetItem *item = LevelTree->topLevelItem(0);
    while (item && item->childCount() > 0)
        item = item->child(0);
    LevelTree->setCurrentItem(item);
    updateActions();
}

void TFileRenameWizardCustomFolderFrame::EditLevel()
{
    const int index = selectedLevel();
    if (index < 0)
        return;
    // The dialog works on a copy, so that neither a cancel nor a result without fields alters the
    // stored level. Clearing all fields therefore does not remove the level.
    TFRW_NodeInfo fields = m_levels.at(index).Fields;
    if (!runFieldDialog(fields) || fields.FieldsInUse() == 0)
        return;
    m_levels[index].Fields = fields;
    rebuildTree();
}

void TFileRenameWizardCustomFolderFrame::RemoveLevel()
{
    const int index = selectedLevel();
    if (index < 0)
        return;
    // The file level has nothing below it and gets its own question; the question for a folder
    // warns that the deeper levels go too.
    const bool file = m_levels.at(index).Kind == FileLevel;
    const QString question =
        file ? frwDialogText(17, "Do you want to remove the file name level?")
             : frwDialogText(16, "Do you want to remove the selected folder level and every level below it?");
    if (!MessageService::AskYesNo(question))
        return;
    // Erases to the end of the list, because deeper levels hang below the removed one. With two
    // folders and a file name, removing index 1 leaves the first folder, and the add actions
    // become available again.
    m_levels.erase(m_levels.begin() + index, m_levels.end());
    LevelTree->clearSelection();
    rebuildTree();
}

// Empties the levels without asking. The template name, the options and the destination keep their
// values.
void TFileRenameWizardCustomFolderFrame::ResetTree()
{
    m_levels.clear();
    LevelTree->clear();
    updateActions();
}

void TFileRenameWizardCustomFolderFrame::LoadTemplateIntoTree(const QString &fileName)
{
    // Loads into a separate object first. If LoadTemplate throws, the page and m_handling still
    // hold the previous template; the exception goes on to the caller.
    TFRW_TemplateHandling loaded(m_handling.Template.Folder);
    loaded.LoadTemplate(fileName);
    m_handling.Template = loaded.Template;
    const TFRW_Template &t = m_handling.Template;
    TemplateNameEdit->setText(t.Name);
    m_levels.clear();
    // Folders are added from the outside in and the file name last, which is the order that the
    // index arithmetic and the add rule rely on.
    for (int i = 0; i < t.LevelsInUse(); ++i)
        m_levels.append(TLevel{t.FolderNodes.at(i), FolderLevel});
    if (t.FileNode.FieldsInUse() > 0)
        m_levels.append(TLevel{t.FileNode, FileLevel});
    ExcludeEmptyCheckBox->setChecked(t.ExcludeEmpty);
    PadNumbersCheckBox->setChecked(t.PadNumbers);
    RemoveIllegalCheckBox->setChecked(t.RemoveIllegal);
    // Set before rebuildTree, whose updateActions checks this path when it decides about Next.
    DestinationEdit->setText(t.DestinationDir);
    (t.MoveFiles ? MoveRadioButton : CopyRadioButton)->setChecked(true);
    // Otherwise rebuildTree would carry the old selection over to whichever level of the new
    // template has the same depth.
    LevelTree->clearSelection();
    rebuildTree();
}

// Turns the page into a template from scratch, so nothing from an earlier load or save remains in
// the levels. Call it before reading m_handling.Template, which does not follow the controls by
// itself.
void TFileRenameWizardCustomFolderFrame::BuildTemplate()
{
    m_handling.ClearTemplate();
    TFRW_Template &t = m_handling.Template;
    t.UseFolders = true;
    t.ExcludeEmpty = ExcludeEmptyCheckBox->isChecked();
    t.PadNumbers = PadNumbersCheckBox->isChecked();
    t.RemoveIllegal = RemoveIllegalCheckBox->isChecked();
    t.DestinationDir = DestinationEdit->text();
    t.Folder = renameTemplateFolder();
    t.MoveFiles = MoveRadioButton->isChecked();
    t.FolderNodes.clear();
    t.FileNode = TFRW_NodeInfo();
    // Folder levels keep their order in FolderNodes, outermost first. FileNode stays at its
    // default when there is no file level.
    for (const TLevel &level : std::as_const(m_levels)) {
        if (level.Kind == FolderLevel)
            t.FolderNodes.append(level.Fields);
        else
            t.FileNode = level.Fields;
    }
}

// Returns whether the file was written; an error has already been shown by then. A null name
// leaves the template's name as BuildTemplate left it.
bool TFileRenameWizardCustomFolderFrame::saveTemplate(const QString &fileName, const QString *name)
{
    BuildTemplate();
    // Must follow BuildTemplate, which begins by clearing the template.
    if (name)
        m_handling.Template.Name = *name;
    try {
        m_handling.SaveTemplate(fileName);
        return true;
    } catch (const EFRWTemplateError &e) {
        MessageService::ShowError(e.message());
        return false;
    }
}

void TFileRenameWizardCustomFolderFrame::LoadClicked()
{
    QString path;
    QString description;
    if (!ToolFactory().ChooseTemplate(this, kRenameTemplateKind, false, path, description))
        return;
    try {
        // Both lines are inside the try block: when loading fails, the name field keeps the text
        // of the template that is still on the page.
        LoadTemplateIntoTree(path);
        TemplateNameEdit->setText(description);
    } catch (const EFRWTemplateError &e) {
        MessageService::ShowError(e.message());
    }
}

void TFileRenameWizardCustomFolderFrame::SaveClicked()
{
    // Without a name there is nothing to save to, so the user is asked for one first.
    if (TemplateNameEdit->text().isEmpty()) {
        SaveAsClicked();
        return;
    }
    saveTemplate(TemplateNameEdit->text(), nullptr);
}

void TFileRenameWizardCustomFolderFrame::SaveAsClicked()
{
    // Path and description go in as suggestions and come back as the user's choice, so they are
    // filled from the current template.
    QString path = TemplateNameEdit->text();
    QString description = m_handling.Template.Name;
    if (!ToolFactory().ChooseTemplate(this, kRenameTemplateKind, true, path, description))
        return;
    // Keeps the last part of the path: "/templates/a.txt" becomes "a.txt". The folder travels in
    // the template itself, set by BuildTemplate.
    const QString fileName = QFileInfo(path).fileName();
    // The field shows the new name only after a successful save, so a failed one leaves the next
    // Save pointing at the earlier name.
    if (saveTemplate(fileName, &description))
        TemplateNameEdit->setText(fileName);
}

void TFileRenameWizardCustomFolderFrame::BrowseClicked()
{
    TCLVFolderDialog dialog(this);
    dialog.Folder = DestinationEdit->text();
    if (!dialog.Execute(this))
        return;
    DestinationEdit->setText(dialog.Folder);
    // The new destination can make the page valid or invalid, and this call is what passes that on
    // to Next.
    updateActions();
}
