/*
 * Gathers files into one shared list, sets up the two file dialogs and runs the single progress
 * window of long jobs. The Show methods go through newProgressForm, which closes the window before
 * and remembers who had the keyboard; CloseProgress gives the keyboard back. The setters do
 * nothing without a window, so a job can report progress whether or not one is up. The window is
 * held by a guarded pointer because it can disappear while events are processed.
 */
#include "GeneralDataModule.h"

#include "ProgressFormEx.h"

#include "controls/FolderDialog.h"
#include "database/core/FileGatherer.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/TranslationManager.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <exception>

TGeneralDataModule::TGeneralDataModule(QWidget *owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("GeneralDataModule"));
    ProcessEvents = [] { QCoreApplication::processEvents(); };

    AddFilesOpenDialog = new QFileDialog(owner);
    AddFilesOpenDialog->setObjectName(QStringLiteral("AddFilesOpenDialog"));
    AddFilesOpenDialog->setFileMode(QFileDialog::ExistingFiles);
    AddFilesOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A second, guarded handle on the same dialog: it turns null if the owner window deletes the
    // dialog first, while the public raw pointer would keep the old address.
    m_openDialog = AddFilesOpenDialog;

    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("FolderDialog"));
    FolderDialog->ExtendedControlType = TCLVFolderDialog::ectFilterCombo;
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->SetNewFolderVisible(false);
    FolderDialog->SetNewFolderEnabled(false);
    FolderDialog->RecurseVisible = true;
    FolderDialog->Recurse = true;
}

TGeneralDataModule::~TGeneralDataModule()
{
    // The progress window was given a pointer to this module, so it has to go while the module is
    // still whole.
    CloseProgress();
    // Parented to the owner window, which may outlive the module.
    delete m_openDialog.data();
}

// ---------------------------------------------------------------- gathering

void TGeneralDataModule::gather(const QString &folder, bool recursive, bool clearFirst)
{
    if (clearFirst)
        m_files.clear();
    // The gatherer is made anew for each call, so a changed FileMask counts from the next
    // gathering on. Matches are appended to what m_files still holds.
    TFileGatherer(FileMask).Gather(folder, recursive, m_files);
}

void TGeneralDataModule::GatherFiles(const QString &folder)
{
    gather(folder, false, true);
}

void TGeneralDataModule::GatherFilesRecursive(const QString &folder)
{
    gather(folder, true, true);
}

void TGeneralDataModule::AddFolderFiles(const QString &folder)
{
    gather(folder, false, false);
}

void TGeneralDataModule::AddFolderFilesRecursive(const QString &folder)
{
    gather(folder, true, false);
}

// ---------------------------------------------------------------- dialogs

QStringList TGeneralDataModule::QtNameFilters(const QString &pipeFilter)
{
    // The text is read as pairs of name and masks; a last part without a partner is dropped.
    // "Audio (*.mp3)|*.mp3;*.*" is cut to the name "Audio", gets the masks "*.mp3" and "*", and
    // comes out as "Audio (*.mp3 *)".
    QStringList filters;
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i).trimmed();
        // Qt reads the patterns from the last brackets of a filter: a name that
        // carries its own "(*.mp3)" loses it for the masks that follow.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // An opening bracket at position 0 is left in place, since cutting there would leave an
        // empty name.
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        QStringList masks;
        for (const QString &mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << (mask.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : mask.trimmed());
        if (!masks.isEmpty())
            filters << QStringLiteral("%1 (%2)").arg(name, masks.join(QLatin1Char(' ')));
    }
    return filters;
}

void TGeneralDataModule::ApplyFileFilters()
{
    const auto engine = TTranslationEngine::Create();
    const QStringList openFilters =
        QtNameFilters(engine->GetTextDef(QStringLiteral("File Filters"), 1, QString()));
    // Without a usable text the open dialog keeps the filters it has. The folder dialog below is
    // set in either case.
    if (!openFilters.isEmpty())
        AddFilesOpenDialog->setNameFilters(openFilters);
    FolderDialog->SetFilters(
        SplitItemLines(engine->GetTextDef(QStringLiteral("File Filters"), 2, QString())));
    FolderDialog->SetFiltersExt(
        SplitItemLines(engine->GetTextDef(QStringLiteral("File Filters"), 3, QString())));
}

// ---------------------------------------------------------------- progress

void TGeneralDataModule::pumpEvents()
{
    if (ProcessEvents)
        ProcessEvents();
}

void TGeneralDataModule::progressFormGone(TProgressFormEx *form)
{
    // Compares first, so that a late notice from an old window cannot clear the pointer to a newer
    // one.
    if (m_progress == form)
        m_progress = nullptr;
}

TProgressFormEx *TGeneralDataModule::newProgressForm(int kind)
{
    // Closing comes before the keyboard is noted; otherwise the old progress window could be
    // remembered as the one to return to, and it would be deleted a moment later.
    CloseProgress();
    m_keyboardWindow = QApplication::activeWindow();
    m_keyboardWidget = QApplication::focusWidget();
    m_progress = new TProgressFormEx(this, kind, m_owner);
    return m_progress;
}

void TGeneralDataModule::ShowProgress(int kind, bool cancellable)
{
    TProgressFormEx *form = newProgressForm(kind);
    if (cancellable)
        form->CancelButton->show();
    else
        form->setFixedHeight(TProgressFormEx::FullHeight - 30);
    form->show();
    // Lets the window paint before the caller starts its work, which may keep the event loop
    // waiting for long.
    pumpEvents();
}

void TGeneralDataModule::ShowActivityProgress(int kind)
{
    TProgressFormEx *form = newProgressForm(kind);
    form->setFixedHeight(TProgressFormEx::FullHeight - 30);
    form->FileCounterLabel->hide();
    form->ProgressBar->hide();
    form->FilenameLabel->hide();
    form->show();
    pumpEvents();
}

void TGeneralDataModule::ShowMessageProgress(int kind, const QString &text)
{
    TProgressFormEx *form = newProgressForm(kind);
    form->setFixedHeight(210);
    form->ProgressBar->hide();
    form->FilenameLabel->hide();
    form->FileCounterLabel->setText(text);
    form->WavePanel->show();
    form->show();
    pumpEvents();
}

void TGeneralDataModule::SetProgressRange(int total, int step, const QString &captionFormat)
{
    if (!m_progress)
        return;
    try {
        m_progress->StartProgress(total, step, captionFormat);
        // Asked again because events may run while the range is set, and the window can be gone
        // afterwards.
        if (m_progress)
            m_progress->ProgressBar->setValue(0);
    } catch (const std::exception &e) {
        Log(QStringLiteral("SetProgressRange: ") + QString::fromUtf8(e.what()), LogLevel::Error);
    }
}

void TGeneralDataModule::SetProgress(int index, const QString &text)
{
    if (!m_progress)
        return;
    // An index of -1 changes the counter text only and leaves the bar where it is; other values
    // move the bar as well.
    if (index == -1)
        m_progress->SetCounterText(text);
    else
        m_progress->StepTo(index, text);
}

void TGeneralDataModule::SetProgressPosition(int value)
{
    if (m_progress)
        m_progress->ProgressBar->setValue(value);
}

void TGeneralDataModule::SetProgressLabels(const QString &counterText, const QString &fileName)
{
    if (m_progress)
        m_progress->SetLabels(counterText, fileName);
}

bool TGeneralDataModule::IsProgressCancelled()
{
    // Without a window the answer is false, so a job that shows no progress runs to its end.
    return m_progress && m_progress->Cancelled();
}

void TGeneralDataModule::ShowProgressWindow()
{
    if (!m_progress)
        return;
    m_progress->show();
    m_progress->raise();
}

void TGeneralDataModule::CloseProgress()
{
    if (!m_progress)
        return;
    TProgressFormEx *form = m_progress;
    // The member is cleared before the delete, so code that runs during destruction finds no
    // window, and a call to progressFormGone changes nothing.
    m_progress = nullptr;
    delete form;
    // The progress window took the keyboard while it was up. Without a window manager nothing
    // hands it back, and the window's keys (F5 among them) went nowhere until the user
    // clicked into it again.
    if (m_keyboardWindow && QApplication::activeWindow() != m_keyboardWindow) {
        m_keyboardWindow->activateWindow();
        if (m_keyboardWidget)
            m_keyboardWidget->setFocus(Qt::OtherFocusReason);
    }
}

TProgressFormEx *TGeneralDataModule::ProgressForm() const
{
    return m_progress;
}
