/*
 * Lets the user choose a destination folder and runs the backup into it from one dialog. The
 * constructor builds the widgets, and the first show translates them and fills in the last used
 * destination. RunBackup hands the settings and whichever databases are open to a TBackupRun,
 * whose log lines come back through appendLog into the memo. The outcome decides what follows: a
 * run that made nothing leaves the dialog open, any other is reported by showOutcome and then
 * accepted. Closing passes through done, which stores the destination for the next time.
 */
#include "BackupToolBaseFormUnit.h"

#include "tools/core/BackupRun.h"

#include "controls/FolderDialog.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// "%s" of a language text, in order.
QString backupFormatText(QString text, const QStringList &values)
{
    // The search resumes behind the inserted value, so a "%s" inside a folder name is not taken
    // for a placeholder. With "in\r%s\ris" and the value "D:/x", the match is at 3 and the next
    // search starts at 3 + 4 = 7. Values without a placeholder are dropped, and placeholders
    // without a value stay in the text.
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

} // namespace

TBackupToolBaseForm::TBackupToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("BackupToolBaseForm"));
    setWindowTitle(QStringLiteral("Backup"));
    resize(520, 420);
    ATTitlePanel->SetTitle(QStringLiteral("Backup your Settings, Databases and Templates"));
    ATTitlePanel->SetCaption(QStringLiteral("Select the folder where backup files should be placed. Zelvar "
                                            "will put them in a sub-dir, Zelvar2 Backup"));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    DestLabel = new QLabel(QStringLiteral("Destination &Folder:"), ClientArea);
    DestLabel->setObjectName(QStringLiteral("DestLabel"));
    DestEdit = new QLineEdit(ClientArea);
    DestEdit->setObjectName(QStringLiteral("DestEdit"));
    DestLabel->setBuddy(DestEdit);
    actBrowse = new QAction(QStringLiteral("Browse..."), this);
    actBrowse->setObjectName(QStringLiteral("actBrowse"));
    BrowseButton = new QPushButton(actBrowse->text(), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    NoteLabel = new QLabel(
        QStringLiteral("The backed up files will be stored in a sub-folder (auto-created) under the "
                       "Destination Folder that you select above."),
        ClientArea);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    StatusMemo = new QPlainTextEdit(ClientArea);
    StatusMemo->setObjectName(QStringLiteral("StatusMemo"));
    StatusMemo->setReadOnly(true);
    StatusMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusMemo->setPlainText(QStringLiteral("Waiting...\n"));
    grid->addWidget(DestLabel, 0, 0);
    grid->addWidget(DestEdit, 0, 1);
    grid->addWidget(BrowseButton, 0, 2);
    grid->addWidget(NoteLabel, 1, 0, 1, 3);
    grid->addWidget(StatusMemo, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    AddOKCancelButtons(OKButton, CancelButton);
    // OK runs the backup first; it closes the window itself.
    disconnect(OKButton, nullptr, this, nullptr);

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->RecurseVisible = false;

    connect(actBrowse, &QAction::triggered, this, &TBackupToolBaseForm::Browse);
    connect(BrowseButton, &QPushButton::clicked, actBrowse, &QAction::trigger);
    // Must come after the disconnect above, which removes every connection from the button to this
    // form and would take this one too.
    connect(OKButton, &QPushButton::clicked, this, &TBackupToolBaseForm::RunBackup);
}

void TBackupToolBaseForm::showEvent(QShowEvent *event)
{
    // Only the first show does this; a later one must not replace a path the user has typed with
    // the stored one.
    if (!m_shown) {
        m_shown = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        // The button only got a copy of the action's caption when it was built, so the caption is
        // copied again once the form has been translated.
        BrowseButton->setText(actBrowse->text());
        if (TRegZelvar *settings = ZvSettings()) {
            // A setting that cannot be read is reported and the edit stays as it was; the dialog
            // still opens.
            try {
                DestEdit->setText(settings->GetRecentBackupPath());
            } catch (const std::exception &e) {
                MessageService::ShowError(QString::fromUtf8(e.what()));
            }
        }
    }
    TDialogBaseForm::showEvent(event);
}

void TBackupToolBaseForm::Browse()
{
    // The picker starts from what is in the edit, typed or picked, and a cancelled picker leaves
    // that text alone.
    FolderDialog->Folder = DestEdit->text();
    if (FolderDialog->Execute(this))
        DestEdit->setText(FolderDialog->Folder);
}

void TBackupToolBaseForm::appendLog(const QString &line)
{
    StatusMemo->appendPlainText(line);
    // The memo shows each step while the run goes on; no second command may start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBackupToolBaseForm::RunBackup()
{
    TRegZelvar *settings = ZvSettings();
    if (!settings) {
        MessageService::ShowError(QStringLiteral("Backup: the settings are not available."));
        return;
    }
    // The result and log of an earlier attempt are dropped only once the settings are known to be
    // there; without them the form stays as it was.
    m_backupFolder.clear();
    StatusMemo->clear();
    // appendLog processes events during the run, so both buttons are off until Execute has
    // returned.
    OKButton->setEnabled(false);
    CancelButton->setEnabled(false);

    TBackupRun run(*settings);
    run.SetLog([this](const QString &line) { appendLog(line); });
    TZvGlobal *global = ZvGlobal();
    // A database is handed over only if its data module exists; otherwise the run is simply not
    // told of one.
    if (TZelvarDataModule *library = global ? global->GetMainDataModule() : nullptr)
        run.SetLibraryDatabase({&library->DBEConnection(), QString()});
    if (TStandardDatabaseDataModule *standard = global ? global->GetStandardDataModule() : nullptr)
        run.SetStandardDatabase({&standard->ADOConnection(), QString()});
    const TBackupOutcome outcome = run.Execute(DestEdit->text());
    m_backupFolder = outcome.BackupFolder;

    OKButton->setEnabled(true);
    CancelButton->setEnabled(true);
    if (!outcome.Ran)
        return; // nothing was made: the user may pick another folder or cancel
    // The message comes before accept, so the user reads the result while the dialog is still
    // open. A run with failures closes it as well.
    showOutcome(outcome);
    accept();
}

void TBackupToolBaseForm::showOutcome(const TBackupOutcome &outcome)
{
    auto engine = TTranslationEngine::Create();
    if (outcome.Failures.isEmpty()) {
        MessageService::ShowInformation(backupFormatText(
            engine->GetTextDef(
                QStringLiteral("BackupToolBaseForm"), 1,
                QStringLiteral("Your settings, databases and templates were backed up into\r%s")),
            {outcome.BackupFolder}));
        return;
    }
    // The values fill the placeholders by position: first the folder, then the failures, one to a
    // line. A translation has to keep that order.
    MessageService::ShowWarning(backupFormatText(
        engine->GetTextDef(
            QStringLiteral("BackupToolBaseForm"), 2,
            QStringLiteral("The backup in\r%s\ris not complete. These could not be backed up:\r%s")),
        {outcome.BackupFolder, outcome.Failures.join(QLatin1Char('\r'))}));
}

void TBackupToolBaseForm::done(int result)
{
    // QDialog's accept and reject both end in done, so the destination is remembered after Cancel
    // too. A failure to store it is shown but does not keep the dialog open.
    if (TRegZelvar *settings = ZvSettings()) {
        try {
            settings->SetRecentBackupPath(DestEdit->text());
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    TDialogBaseForm::done(result);
}
