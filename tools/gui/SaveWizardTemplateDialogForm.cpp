/*
 * Lets the user pick a template to open, or name and describe one to save, with one form serving
 * both modes. FillList finds the template folder for the given kind and lists what is there;
 * PrepareOpen or PrepareSave then sets the mode, which decides where the chosen name and
 * description are read from. Selecting a row copies its texts into the edits, and in save mode the
 * name edit drives the warnings and the OK button. The static Execute functions build a fresh form
 * for each call, and TTemplateDialogTool passes its calls on to them.
 */
#include "SaveWizardTemplateDialogForm.h"

#include "tools/core/TemplateFiles.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/KeyStore.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Minimum height of the list in open mode, where the edits below it are hidden.
constexpr int kTemplateOpenModeListHeight = 289;

enum TemplateDialogColumn : int { TemplateNameColumn = 0, TemplateDescriptionColumn = 1 };

// The numbers are text ids, and setTexts takes them as arguments. The default branch serves 45 and
// any id without a case, so a new text needs its own case to be seen.
QString templateDialogText(int id)
{
    const auto engine = TTranslationEngine::Create();
    switch (id) {
    case 20:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 20, QStringLiteral("Description"));
    case 26:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 26, QStringLiteral("File Name"));
    case 40:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 40, QStringLiteral("Open Template"));
    case 41:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 41, QStringLiteral("Save Template"));
    case 42:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 42, QStringLiteral("Open a template"));
    case 43:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 43,
                                  QStringLiteral("Select the template you want to open."));
    case 44:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 44, QStringLiteral("Save the template"));
    default:
        return engine->GetTextDef(QStringLiteral("Misc Strings"), 45,
                                  QStringLiteral("Enter a file name and a description for the template."));
    }
}

QLabel *newTemplateDialogLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// Leaves the form in save mode with empty texts; ExecuteOpen switches it afterwards. The labels,
// edits and OK button have to exist before PrepareSave, because fileNameChanged touches them.
TSaveWizardTemplateDialogForm::TSaveWizardTemplateDialogForm(QWidget *owner, int kind)
    : TDialogBaseForm(owner), Kind(kind)
{
    setObjectName(QStringLiteral("SaveWizardTemplateDialogForm"));
    resize(448, 420);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    TemplateListView = new QTreeWidget(ClientArea);
    TemplateListView->setObjectName(QStringLiteral("TemplateListView"));
    TemplateListView->setColumnCount(2);
    TemplateListView->setRootIsDecorated(false);
    TemplateListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows stay in the order in which FindTemplates returns them.
    TemplateListView->setSortingEnabled(false);
    TemplateListView->header()->setStretchLastSection(true);
    TemplateListView->setColumnWidth(TemplateNameColumn, 160);
    layout->addWidget(TemplateListView, 1);

    auto *grid = new QGridLayout;
    FilenameLabel = newTemplateDialogLabel(ClientArea, "FilenameLabel", QStringLiteral("&Filename:"));
    FilenameEdit = new QLineEdit(ClientArea);
    FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
    // The buddy makes the "&" shortcut in the label move the focus to the edit.
    FilenameLabel->setBuddy(FilenameEdit);
    DescriptionLabel =
        newTemplateDialogLabel(ClientArea, "DescriptionLabel", QStringLiteral("&Description:"));
    DescriptionEdit = new QLineEdit(ClientArea);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionLabel->setBuddy(DescriptionEdit);
    grid->addWidget(FilenameLabel, 0, 0);
    grid->addWidget(FilenameEdit, 0, 1);
    grid->addWidget(DescriptionLabel, 1, 0);
    grid->addWidget(DescriptionEdit, 1, 1);
    layout->addLayout(grid);

    auto *warning = new QHBoxLayout;
    WarningImage = newTemplateDialogLabel(ClientArea, "WarningImage", QString());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    WarningLabel = newTemplateDialogLabel(
        ClientArea, "WarningLabel",
        QStringLiteral("A template with that name already exists. It will be overwritten if you press save"));
    WarningLabel->setWordWrap(true);
    warning->addWidget(WarningImage, 0, Qt::AlignTop);
    warning->addWidget(WarningLabel, 1);
    layout->addLayout(warning);
    InvalidNameLabel = newTemplateDialogLabel(
        ClientArea, "InvalidNameLabel",
        QStringLiteral("A template name cannot hold \"/\" or \"\\\", nor be \".\" or \"..\"."));
    InvalidNameLabel->setWordWrap(true);
    layout->addWidget(InvalidNameLabel);
    WarningImage->hide();
    WarningLabel->hide();
    InvalidNameLabel->hide();

    AddOKCancelButtons(OKButton, CancelButton);

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    TemplateListView->setHeaderLabels({templateDialogText(26), templateDialogText(20)});

    connect(TemplateListView, &QTreeWidget::itemSelectionChanged, this,
            &TSaveWizardTemplateDialogForm::selectionChanged);
    connect(TemplateListView, &QTreeWidget::itemDoubleClicked, this,
            &TSaveWizardTemplateDialogForm::itemDoubleClicked);
    connect(FilenameEdit, &QLineEdit::textChanged, this, &TSaveWizardTemplateDialogForm::fileNameChanged);

    // The list goes first: PrepareSave checks the name against TemplateFolder, which FillList
    // sets.
    FillList();
    PrepareSave(QString(), QString());
}

// Rows and folder are cleared up front, so a kind without an expected id or a failed settings read
// leaves an empty list and an empty folder instead of stale ones.
void TSaveWizardTemplateDialogForm::FillList()
{
    TemplateListView->clear();
    TemplateFolder.clear();
    ExpectedId = TemplateFiles::ExpectedId(Kind);
    if (ExpectedId.isEmpty())
        return;
    // Both opening the settings and looking up the folder are covered; a registry error is shown
    // and the form stays usable without rows.
    try {
        TRegZelvar settings;
        TemplateFolder = TemplateFiles::Folder(Kind, settings);
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
        return;
    }
    for (const TemplateFiles::TTemplateEntry &entry :
         TemplateFiles::FindTemplates(TemplateFolder, ExpectedId)) {
        auto *item = new QTreeWidgetItem(TemplateListView);
        // ChosenFileName builds the path from this text, so the column has to hold the name
        // without ".xml".
        item->setText(TemplateNameColumn, entry.Name);
        item->setText(TemplateDescriptionColumn, TemplateFiles::DisplayDescription(entry));
    }
}

// Takes three text ids for templateDialogText. PrepareOpen passes 40, 42 and 43, which default to
// "Open Template", "Open a template" and "Select the template you want to open."
void TSaveWizardTemplateDialogForm::setTexts(int caption, int title, int subtitle)
{
    setWindowTitle(templateDialogText(caption));
    ATTitlePanel->SetTitle(templateDialogText(title));
    ATTitlePanel->SetCaption(templateDialogText(subtitle));
}

void TSaveWizardTemplateDialogForm::PrepareOpen()
{
    // From here on fileNameChanged returns at once. Otherwise a selected row, whose name still
    // goes into the hidden edit, could bring the warning labels back and change the OK button.
    OpenMode = true;
    setTexts(40, 42, 43);
    // The casts give the braced list one element type, since labels and edits share only the
    // QWidget base.
    for (QWidget *widget : {static_cast<QWidget *>(FilenameLabel), static_cast<QWidget *>(FilenameEdit),
                            static_cast<QWidget *>(DescriptionLabel), static_cast<QWidget *>(DescriptionEdit),
                            static_cast<QWidget *>(WarningImage), static_cast<QWidget *>(WarningLabel),
                            static_cast<QWidget *>(InvalidNameLabel)})
        widget->hide();
    TemplateListView->setMinimumHeight(kTemplateOpenModeListHeight);
    OKButton->setEnabled(!TemplateListView->selectedItems().isEmpty());
}

void TSaveWizardTemplateDialogForm::PrepareSave(const QString &fileName, const QString &description)
{
    OpenMode = false;
    setTexts(41, 44, 45);
    FilenameEdit->setText(fileName);
    DescriptionEdit->setText(description);
    // Called directly because setText emits nothing when the text stays the same, as with the
    // empty strings from the constructor.
    fileNameChanged();
}

// In save mode the path comes from the typed name and is empty when SavePath refuses it. In open
// mode it comes from the selected row, and is empty without a selection or folder.
QString TSaveWizardTemplateDialogForm::ChosenFileName() const
{
    if (!OpenMode)
        return TemplateFiles::SavePath(TemplateFolder, FilenameEdit->text());
    const QList<QTreeWidgetItem *> selected = TemplateListView->selectedItems();
    if (selected.isEmpty() || TemplateFolder.isEmpty())
        return QString();
    // No separator is added, so the folder has to end with one: "/templates/" and "Pop" give
    // "/templates/Pop.xml".
    return TemplateFolder + selected.first()->text(TemplateNameColumn) + QStringLiteral(".xml");
}

QString TSaveWizardTemplateDialogForm::ChosenDescription() const
{
    if (!OpenMode)
        return DescriptionEdit->text();
    // In open mode this is the display text that FillList put into the row.
    const QList<QTreeWidgetItem *> selected = TemplateListView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(TemplateDescriptionColumn);
}

// Filling the name edit triggers fileNameChanged, so in save mode picking an existing template
// brings up the overwrite warning. Losing the selection empties both edits.
void TSaveWizardTemplateDialogForm::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = TemplateListView->selectedItems();
    const QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    FilenameEdit->setText(item ? item->text(TemplateNameColumn) : QString());
    DescriptionEdit->setText(item ? item->text(TemplateDescriptionColumn) : QString());
    // fileNameChanged does nothing in open mode, so the button is set here.
    if (OpenMode)
        OKButton->setEnabled(item != nullptr);
}

// Goes through the OK button, so a double click ends the dialog just as a click would. In save
// mode it confirms the name of the clicked template.
void TSaveWizardTemplateDialogForm::itemDoubleClicked(QTreeWidgetItem *)
{
    if (!TemplateListView->selectedItems().isEmpty() && OKButton->isEnabled())
        OKButton->click();
}

// Sorts the typed name into four cases. A usable new name enables OK; the name of an existing file
// also enables it but shows the warning; a refused name disables it and shows the invalid-name
// text; an empty edit disables it without a message.
void TSaveWizardTemplateDialogForm::fileNameChanged()
{
    if (OpenMode)
        return;
    const QString typed = FilenameEdit->text();
    const QString path = TemplateFiles::SavePath(TemplateFolder, typed);
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    WarningImage->setVisible(exists);
    WarningLabel->setVisible(exists);
    // Without a folder the name is not to blame, so the text about invalid names stays hidden.
    InvalidNameLabel->setVisible(!typed.isEmpty() && !TemplateFolder.isEmpty() && path.isEmpty());
    OKButton->setEnabled(!path.isEmpty());
}

// Both strings are output only and keep their old values unless the dialog is accepted.
int TSaveWizardTemplateDialogForm::ExecuteOpen(QWidget *owner, int kind, QString &fileName,
                                               QString &description)
{
    TSaveWizardTemplateDialogForm form(owner, kind);
    form.PrepareOpen();
    const int result = form.exec();
    if (result == QDialog::Accepted) {
        fileName = form.ChosenFileName();
        description = form.ChosenDescription();
    }
    return result;
}

// Here fileName works both ways: it goes in as the text for the name edit and comes back as the
// full path. After Cancel both strings are unchanged.
int TSaveWizardTemplateDialogForm::ExecuteSave(QWidget *owner, int kind, QString &fileName,
                                               QString &description)
{
    TSaveWizardTemplateDialogForm form(owner, kind);
    form.PrepareSave(fileName, description);
    const int result = form.exec();
    if (result == QDialog::Accepted) {
        fileName = form.ChosenFileName();
        description = form.ChosenDescription();
    }
    return result;
}

int TTemplateDialogTool::ExecuteOpen(int kind, QString &path, QString &description)
{
    return TSaveWizardTemplateDialogForm::ExecuteOpen(m_owner, kind, path, description);
}

int TTemplateDialogTool::ExecuteSave(int kind, QString &path, QString &description)
{
    return TSaveWizardTemplateDialogForm::ExecuteSave(m_owner, kind, path, description);
}

// Names and files are cleared together on a registry error, so the caller gets two empty lists and
// not a partly filled pair. Other exceptions pass through.
void TTemplateDialogTool::ListTemplates(int kind, QStringList &names, QStringList &files)
{
    try {
        TemplateFiles::ListTemplates(kind, names, files);
    } catch (const ERegistryException &e) {
        names.clear();
        files.clear();
        MessageService::ShowError(e.message());
    }
}
