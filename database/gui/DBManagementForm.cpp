/*
 * Runs a modal dialog over the library databases of the data folder. Create and import hand the
 * file work to DatabaseFiles, report a failure through showFailure, then refill the list and
 * select the new row. Activate and Open first check that the file is a library and then meet in
 * makeActive, which stores the path, switches the running program over and raises the flag that
 * ExecuteDBManagementDialog passes on. FillDatabaseList sets m_dataFolder with its closing slash,
 * and the commands build paths by plain joining, so it has to run before them; the constructor
 * sees to that.
 */
#include "DBManagementForm.h"

#include "LibraryDialogs.h"
#include "LibraryWait.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseFiles.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/NamedObjects.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The parent owns the dialog, so both file dialogs live as long as the form and are reused from
// one command to the next. ExistingFile limits the choice to one file that is there already.
QFileDialog *databaseDialog(QWidget *parent, const char *name, const QString &title)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QLatin1String(name));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Zelvar 2 Databases (*.zdf)"));
    return dialog;
}

// Looks a text up by its number in the "DBManagementForm" section, with the English wording as
// default. Texts 5, 6, 8 and 9 carry a %s that the caller fills through FormatLogText; a number
// without a case gives a null string.
QString formText(int id)
{
    auto engine = TTranslationEngine::Create();
    switch (id) {
    case 1:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 1,
                                  QStringLiteral("The active database cannot be deleted."));
    case 2:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 2,
                                  QStringLiteral("Delete the selected database?"));
    case 3:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 3,
                                  QStringLiteral("Create New Database"));
    case 4:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 4,
                                  QStringLiteral("Name of the new database:"));
    case 5:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 5,
                                  QStringLiteral("\"%s\" cannot be the name of a database."));
    case 6:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 6,
                                  QStringLiteral("A database named \"%s\" exists already."));
    case 7:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 7,
                                  QStringLiteral("The database could not be written into the data folder."));
    case 8:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 8,
                                  QStringLiteral("\"%s\" is not a Zelvar 2 library database."));
    case 9:
        return engine->GetTextDef(QStringLiteral("DBManagementForm"), 9,
                                  QStringLiteral("The database \"%s\" could not be deleted."));
    default:
        return QString();
    }
}

// The message of a failed create or import; nothing for success.
void showFailure(DatabaseFiles::TResult result, const QString &name)
{
    // Done returns silently, so callers may pass a result on without testing it first. A bad or
    // taken name is shown as a warning, the other failures as errors. Exists with the name "Jazz"
    // reads: A database named "Jazz" exists already.
    switch (result) {
    case DatabaseFiles::TResult::Done:
        return;
    case DatabaseFiles::TResult::InvalidName:
        MessageService::ShowWarning(FormatLogText(formText(5), {name}));
        return;
    case DatabaseFiles::TResult::Exists:
        MessageService::ShowWarning(FormatLogText(formText(6), {name}));
        return;
    case DatabaseFiles::TResult::CopyFailed:
        MessageService::ShowError(formText(7));
        return;
    case DatabaseFiles::TResult::NotALibrary:
        MessageService::ShowError(FormatLogText(formText(8), {name}));
        return;
    }
}

} // namespace

// Estimates the width from the window's own font, made bold and a fifth larger: a 10 point font is
// measured at 12 points, and a title 200 pixels wide then gives 350. The window title must be set
// before the call.
int TitleFittingWidth(const QWidget &window)
{
    // The title bar's font is the window manager's, mostly bolder and larger than the
    // window's own; its buttons and frame take about 150 pixels beside the title.
    QFont title = window.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + 150;
}

TDBManagementForm::TDBManagementForm(QWidget *owner, IDatabaseSettings &settings)
    : TDialogBaseForm(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("DBManagementForm"));
    setWindowTitle(QStringLiteral("Manage Databases"));
    ATTitlePanel->SetTitle(QStringLiteral("Manage Databases"));
    ATTitlePanel->SetCaption(QStringLiteral("Create new, rename, delete and import Zelvar 2 databases"));
    resize(460, 380);
    // The member is public and is read only when CreateNew runs, so another template can be put in
    // its place after construction.
    TemplateFile = TDatabaseHost().templatePath(TZelvarDataModule::TemplateFileName);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 12, 12, 4);
    DatabaseListView = new QTreeWidget(ClientArea);
    DatabaseListView->setObjectName(QStringLiteral("DatabaseListView"));
    DatabaseListView->setColumnCount(1);
    DatabaseListView->setRootIsDecorated(false);
    DatabaseListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this policy the list would not emit customContextMenuRequested, and the popup menu
    // connected below would not open.
    DatabaseListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DatabaseListView, 1);

    auto *active = new QHBoxLayout;
    ActiveDatabaseLabel =
        LibraryDialogs::NewLabel(ClientArea, "ActiveDatabaseLabel", QStringLiteral("Active Database:"));
    ActiveDatabaseNameLabel = LibraryDialogs::NewLabel(ClientArea, "ActiveDatabaseNameLabel", QString());
    active->addWidget(ActiveDatabaseLabel);
    active->addWidget(ActiveDatabaseNameLabel, 1);
    layout->addLayout(active);

    actCreateNew = NewNamedAction(this, "actCreateNew", QStringLiteral("Create New..."));
    actImport = NewNamedAction(this, "actImport", QStringLiteral("Import..."));
    actActivate = NewNamedAction(this, "actActivate", QStringLiteral("Activate"));
    actOpen = NewNamedAction(this, "actOpen", QStringLiteral("Open..."));
    actDelete = NewNamedAction(this, "actDelete", QStringLiteral("Delete"));
    auto *commands = new QHBoxLayout;
    for (QAction *action : {actCreateNew, actImport, actActivate, actOpen, actDelete}) {
        auto *button = new QToolButton(ClientArea);
        // Drops the "act" prefix: actCreateNew gives the button name "CreateNewButton".
        button->setObjectName(action->objectName().mid(3) + QStringLiteral("Button"));
        // The button takes its text and its enabled state from the action. Disabling actDelete
        // therefore greys the button and the menu entry together.
        button->setDefaultAction(action);
        commands->addWidget(button);
    }
    commands->addStretch(1);
    layout->addLayout(commands);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addActions({actCreateNew, actImport});
    PopupMenu->addSeparator();
    PopupMenu->addActions({actActivate, actOpen});
    PopupMenu->addSeparator();
    PopupMenu->addAction(actDelete);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    ButtonLayout->addWidget(OKButton);
    OpenDialog = databaseDialog(this, "OpenDialog", QStringLiteral("Import Zelvar 2 Database"));
    OpenDatabaseDialog = databaseDialog(this, "OpenDatabaseDialog", QStringLiteral("Open Zelvar 2 Database"));

    // OK only closes the dialog. The commands take effect when they are triggered, so nothing is
    // held back until acceptance.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(actCreateNew, &QAction::triggered, this, &TDBManagementForm::CreateNew);
    connect(actImport, &QAction::triggered, this, &TDBManagementForm::Import);
    connect(actActivate, &QAction::triggered, this, &TDBManagementForm::Activate);
    connect(actOpen, &QAction::triggered, this, &TDBManagementForm::Open);
    connect(actDelete, &QAction::triggered, this, &TDBManagementForm::Delete);
    connect(DatabaseListView, &QTreeWidget::itemSelectionChanged, this, &TDBManagementForm::selectionChanged);
    // The position arrives in the coordinates of the list's viewport, not of the list with its
    // header, so the viewport has to do the mapping to the screen.
    connect(DatabaseListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(DatabaseListView->viewport()->mapToGlobal(at)); });

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    DatabaseListView->setHeaderLabel(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 26, QStringLiteral("File Name")));
    // Comes last because filling the list also writes the active database label and switches the
    // Delete and Activate actions, all of which must exist by then.
    FillDatabaseList();
}

// Reads the data path from the settings on each call, so a changed folder is picked up by the next
// refill. The slash is added only where it is missing: "/music/data" becomes "/music/data/", and a
// file name can be appended directly.
void TDBManagementForm::FillDatabaseList()
{
    m_dataFolder = m_settings.GetDataPath();
    if (!m_dataFolder.endsWith(QLatin1Char('/')))
        m_dataFolder += QLatin1Char('/');
    DatabaseListView->clear();
    for (const QString &name : DatabaseFiles::List(m_dataFolder))
        new QTreeWidgetItem(DatabaseListView, {name});
    showActiveDatabase();
    // Rebuilding the rows drops the selection. The direct call brings the actions in line with
    // that without relying on a signal from the list.
    selectionChanged();
}

void TDBManagementForm::showActiveDatabase()
{
    // Shows the file name alone, so a database opened from another folder appears without its
    // path. It is read back from the settings, not from the list, where such a file has no row.
    ActiveDatabaseNameLabel->setText(QFileInfo(m_settings.GetRecentDatabase()).fileName());
}

QString TDBManagementForm::SelectedName() const
{
    const QList<QTreeWidgetItem *> selected = DatabaseListView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Only Delete and Activate work on the selected row; the other commands choose their file
// themselves and stay enabled.
void TDBManagementForm::selectionChanged()
{
    const bool selected = !SelectedName().isEmpty();
    actDelete->setEnabled(selected);
    actActivate->setEnabled(selected);
}

// Looks for the whole name with its exact case. Making the row current also selects it, which
// enables Delete and Activate through selectionChanged; a name that is not in the list leaves the
// selection alone.
void TDBManagementForm::selectName(const QString &name)
{
    const QList<QTreeWidgetItem *> found =
        DatabaseListView->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        DatabaseListView->setCurrentItem(found.first());
}

void TDBManagementForm::makeActive(const QString &path)
{
    // Both sides are made absolute, so a relative and a full spelling of one path count as the
    // same database. Choosing the active one again then returns early, with no reconnect and no
    // change reported.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == QFileInfo(m_settings.GetRecentDatabase()).absoluteFilePath())
        return;
    m_settings.SetRecentDatabase(file);
    m_changed = true;
    // The program goes on with it at once, as the player and the file-manager extension do;
    // one that cannot serve leaves the one open before active.
    if (!LibraryWait::SwitchLibrary(file, m_settings))
        Log(QStringLiteral("Activate: %1 could not be opened; the library open before stays").arg(file),
            LogLevel::Error);
    // Runs after the switch whether it worked or not, and shows what the settings hold at that
    // point.
    showActiveDatabase();
}

void TDBManagementForm::CreateNew()
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("CreateNewDialog"));
    ask.setInputMode(QInputDialog::TextInput);
    ask.setWindowTitle(formText(3));
    ask.setLabelText(formText(4));
    // Wide enough that the window manager shows its title whole (with its buttons beside it),
    // not cut in the middle.
    if (auto *edit = ask.findChild<QLineEdit *>())
        edit->setMinimumWidth(TitleFittingWidth(ask) -
                              2 * ask.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    if (ask.exec() != QDialog::Accepted)
        return;
    const QString name = ask.textValue();
    QString created;
    const DatabaseFiles::TResult result =
        DatabaseFiles::CreateFromTemplate(m_dataFolder, name, TemplateFile, &created);
    // Called for success too, where it shows nothing. The name is the text as typed, so the
    // message repeats what the user entered.
    showFailure(result, name);
    if (result != DatabaseFiles::TResult::Done)
        return;
    FillDatabaseList();
    // Selects by the name CreateFromTemplate handed back, not by the typed text. The refill must
    // come first, since the new row does not exist before it.
    selectName(created);
}

void TDBManagementForm::Import()
{
    // The dialog can be accepted with no file in its list, so both conditions are tested before
    // first() is called, which needs a list that is not empty.
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString source = OpenDialog->selectedFiles().first();
    QString imported;
    const DatabaseFiles::TResult result = DatabaseFiles::Import(m_dataFolder, source, &imported);
    // The message names the file without its folder: "/tmp/old.zdf" is reported as "old.zdf".
    showFailure(result, QFileInfo(source).fileName());
    if (result != DatabaseFiles::TResult::Done)
        return;
    FillDatabaseList();
    selectName(imported);
}

void TDBManagementForm::Activate()
{
    // The action is disabled without a selection, but the method is public and can be called
    // directly, so it checks again.
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // Only a library becomes the one the program opens.
    if (!DatabaseFiles::IsLibraryDatabase(m_dataFolder + name)) {
        showFailure(DatabaseFiles::TResult::NotALibrary, name);
        return;
    }
    makeActive(m_dataFolder + name);
}

// The chosen file is neither copied nor added to the list; its own path goes into the settings.
// The library check comes before makeActive, so a refused file leaves the settings and the open
// library untouched.
void TDBManagementForm::Open()
{
    if (OpenDatabaseDialog->exec() != QDialog::Accepted || OpenDatabaseDialog->selectedFiles().isEmpty())
        return;
    const QString file = OpenDatabaseDialog->selectedFiles().first();
    if (!DatabaseFiles::IsLibraryDatabase(file)) {
        showFailure(DatabaseFiles::TResult::NotALibrary, QFileInfo(file).fileName());
        return;
    }
    makeActive(file);
}

void TDBManagementForm::Delete()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The active database is refused before the question is asked, so the user never confirms a
    // deletion that is then turned down.
    if (name == QFileInfo(m_settings.GetRecentDatabase()).fileName()) {
        MessageService::ShowInformation(formText(1));
        return;
    }
    if (!LibraryDialogs::AskYesNo(this, formText(2)))
        return;
    if (!DatabaseFiles::Delete(m_dataFolder + name)) {
        Log(QStringLiteral("Could not delete the database ") + m_dataFolder + name, LogLevel::Error);
        MessageService::ShowError(FormatLogText(formText(9), {name}));
    }
    // Refills after a failure as well, so the list shows what is really in the folder and not what
    // was expected.
    FillDatabaseList();
}

void TDBManagementForm::showEvent(QShowEvent *event)
{
    // Reads the folder again whenever the form is shown, so files added or removed since
    // construction appear. Any earlier selection is lost by this.
    FillDatabaseList();
    TDialogBaseForm::showEvent(event);
}

int ExecuteDBManagementDialog(bool &changed)
{
    // Cleared before the early return, so the caller gets a defined value even when there are no
    // program settings to work on.
    changed = false;
    if (!ZvGlobal())
        return QDialog::Rejected;
    // The form keeps only a reference to the settings. Declared before the form, they are
    // destroyed after it.
    TRegZelvarDatabaseSettings settings(ZvGlobal()->Settings());
    TDBManagementForm form(QApplication::activeWindow(), settings);
    const int result = form.exec();
    // Taken whatever the modal result is, because an activation has already happened by the time
    // the dialog closes, even if it was not closed with OK.
    changed = form.ChangedFlag();
    return result;
}
