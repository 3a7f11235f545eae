/*
 * Shows the progress of an add to the library and runs the add itself. The shared base page paints
 * a count and a bar; the derived pages feed it through ShowStep after StartSteps has set the
 * maximum. Run hangs a progress handler on the management module, calls AddFiles on the calling
 * thread and turns an exception or a stop reason into the page's failure display. Waiting, stop
 * and failure are flags on the page: a shown step, text or failure ends a wait, while stop and
 * failure stay set once raised.
 */
#include "AddToDBProgressWizardPageFrame.h"

#include "AddToDBWizard.h"
#include "DatabaseGuiContext.h"
#include "LibraryWait.h"

#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/LoggerUnit.h"
#include "AddToDBWizardTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Measured from the last paint: a step 99 ms after it is dropped, one at 100 ms is shown.
constexpr qint64 kRepaintIntervalMs = 100;

} // namespace

// The result keeps the order and the duplicates of files. With files a, b, c and a volume holding
// b, held true gives b and held false gives a, c. After a failed read the set is empty, so held
// true gives nothing and held false gives the whole list.
QStringList FilesOfVolume(TManagementDataModule &management, int volumeId, const QStringList &files, bool held)
{
    QStringList stored;
    try {
        management.GetVolumeFiles(volumeId, stored);
    } catch (const std::exception &e) {
        // The add meets the same failure and says it.
        Log(QStringLiteral("Add to database: the files already in the library could not be read: ") +
                QString::fromUtf8(e.what()),
            LogLevel::Error);
        // The call may have filled part of the list before it threw; a partial list would pass for
        // the volume's full contents.
        stored.clear();
    }
    const QSet<QString> inLibrary(stored.cbegin(), stored.cend());
    QStringList out;
    for (const QString &file : files)
        if (inLibrary.contains(file) == held)
            out << file;
    return out;
}

TAddToDBStepProgressFrame::TAddToDBStepProgressFrame(QWidget *owner, const QString &heading)
    : TAbstractWizardPageFrame(owner)
{
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    HeadingLabel = new QLabel(heading, Content());
    HeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    QFont bold = HeadingLabel->font();
    bold.setBold(true);
    HeadingLabel->setFont(bold);
    layout->addWidget(HeadingLabel);
    StepLabel = new QLabel(Content());
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    // A wait or a failure says more than a count.
    StepLabel->setWordWrap(true);
    layout->addWidget(StepLabel);
    ProgressBar = new QProgressBar(Content());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);
    NotDoneLabel = new QLabel(QStringLiteral("Not added:"), Content());
    NotDoneLabel->setObjectName(QStringLiteral("NotDoneLabel"));
    NotDoneLabel->hide();
    layout->addWidget(NotDoneLabel);
    NotDoneList = new QPlainTextEdit(Content());
    NotDoneList->setObjectName(QStringLiteral("NotDoneList"));
    NotDoneList->setReadOnly(true);
    NotDoneList->setLineWrapMode(QPlainTextEdit::NoWrap);
    NotDoneList->hide();
    // While the list is hidden, only the stretches 1 and 2 share the spare height, so the labels
    // and bar sit about a third of the way down. Once shown, the list takes about four sevenths of
    // it.
    layout->addWidget(NotDoneList, 4);
    layout->addStretch(2);
}

// Invalidating the timer lets the first step of the new run paint at once, however recently the
// previous run painted. A maximum of 0 gives the range 0 to 0, which QProgressBar shows as a busy
// indicator.
void TAddToDBStepProgressFrame::StartSteps(int maximum)
{
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    StepLabel->clear();
    m_lastPaint.invalidate();
}

// A dropped step is not kept for later: the page shows the older count until another step arrives
// after the interval.
void TAddToDBStepProgressFrame::ShowStep(int position, int textId, const QString &english)
{
    // A run of thousands of small steps must not spend its time on texts and
    // painting (a paint of the bar costs as much as adding a few files): ten
    // times a second is enough to see it move. A wait that ended shows at once.
    if (!m_waiting && m_lastPaint.isValid() && m_lastPaint.elapsed() < kRepaintIntervalMs)
        return;
    endWaiting();
    ProgressBar->setValue(qBound(0, position, ProgressBar->maximum()));
    StepLabel->setText(FormatLogText(wizardText(textId, english), {position, ProgressBar->maximum()}));
    paintNow();
}

void TAddToDBStepProgressFrame::ShowStepText(const QString &text)
{
    endWaiting();
    StepLabel->setText(text);
    paintNow();
}

// Called again as the wait goes on: each call refreshes the seconds, but the signal goes out only
// on the first one.
void TAddToDBStepProgressFrame::ShowWaiting(int seconds)
{
    StepLabel->setText(LibraryWaitText(seconds));
    if (!m_waiting) {
        m_waiting = true;
        emit waitingChanged(true);
    }
    paintNow();
}

void TAddToDBStepProgressFrame::endWaiting()
{
    if (!m_waiting)
        return;
    // Cleared before the signal, so a slot that asks Waiting() gets the new state and a nested
    // call returns early.
    m_waiting = false;
    emit waitingChanged(false);
}

void TAddToDBStepProgressFrame::ShowFailure(const QString &heading, const QString &text,
                                            const QStringList &notDone)
{
    endWaiting();
    m_failed = true;
    HeadingLabel->setText(heading);
    StepLabel->setText(text);
    NotDoneList->setPlainText(notDone.join(QLatin1Char('\n')));
    NotDoneLabel->setVisible(!notDone.isEmpty());
    NotDoneList->setVisible(!notDone.isEmpty());
    paintNow();
}

// Built from the labels as they stand, so it must be read before another step or text replaces
// what ShowFailure wrote.
QString TAddToDBStepProgressFrame::FailureText() const
{
    if (!m_failed)
        return QString();
    return HeadingLabel->text() + QStringLiteral(".\n\n") + StepLabel->text();
}

void TAddToDBStepProgressFrame::paintNow()
{
    // Restarted even when the page is hidden, so the interval also limits the label and bar
    // updates of a page nobody sees.
    m_lastPaint.start();
    if (!isVisible())
        return;
    // repaint() draws immediately; update() would wait for the event loop, which does not run
    // while a step holds this thread.
    StepLabel->repaint();
    ProgressBar->repaint();
}

// ---------------------------------------------------------------- adding files

TAddToDBProgressWizardPageFrame::TAddToDBProgressWizardPageFrame(QWidget *owner)
    : TAddToDBStepProgressFrame(owner, QStringLiteral("Please wait. Adding files to the database"))
{
    setObjectName(QStringLiteral("AddToDBProgressWizardPageFrame"));
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

QString TAddToDBProgressWizardPageFrame::NotAllAddedHeading()
{
    return QStringLiteral("The files were not all added to the library");
}

void TAddToDBProgressWizardPageFrame::SetFiles(const QStringList *files)
{
    // Only the pointer is kept: the caller's list must live until Run has copied it or
    // SetFiles(nullptr) is called.
    m_files = files;
    // Forgetting them leaves the page as the run left it.
    if (files)
        StartSteps(int(files->size()));
}

void TAddToDBProgressWizardPageFrame::ShowAddProgress(int position)
{
    ShowStep(position, 13, QStringLiteral("%d of %d"));
}

void TAddToDBProgressWizardPageFrame::ShowPictureSearchProgress(int position)
{
    ShowStep(position, 14, QStringLiteral("Album %d of %d"));
}

bool TAddToDBProgressWizardPageFrame::Run(bool extractPictures)
{
    const QStringList files = m_files ? *m_files : QStringList();
    const QString heading = NotAllAddedHeading();
    TManagementDataModule *management = DatabaseGuiContext().Management;
    auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner());
    if (!management || !wizard) {
        ShowFailure(heading,
                    QStringLiteral("The library database is not open.\n\n") +
                        TManagementDataModule::FilesAddedText(0, files.size()),
                    files);
        return false;
    }
    // The handler captures this page and stays installed after Run returns, so it must be replaced
    // before the page goes away if the module may still report progress.
    management->OnAddProgress = [this](int position) { ShowAddProgress(position); };
    // It only paints: the module need not commit before every file for it.
    management->QuietAddProgress = true;

    // Tells whether AddFiles was reached. If the step before it throws, the module's counts and
    // stop reason do not belong to this run, so they are not read: 0 files count as added and the
    // whole list is the starting point for what is missing.
    bool adding = false;
    QString failure;
    try {
        // Lets pending show and paint events through before the calls below occupy the thread.
        QCoreApplication::processEvents();
        management->DeleteOrphanPictures();
        adding = true;
        management->AddFiles(wizard->GetVolumeId(), files, wizard->GetAvoidDuplicates(), extractPictures);
    } catch (const EDatabaseError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (failure.isEmpty() && (!adding || management->StopReason().isEmpty()))
        return true;

    // Example: of a, b, c the run stores a and then stops, and c was in the volume before. The
    // count is 1, NotAdded gives b and c, and the page lists only b.
    const int added = adding ? management->InsertedCount() : 0;
    // A file stored before the run is in the library although the run did not get to it.
    const QStringList notAdded =
        FilesOfVolume(*management, wizard->GetVolumeId(), adding ? management->NotAdded() : files, false);
    // The order matters: a stop asked for by the user is reported as such even when an exception
    // or a stop reason came with it.
    QString text;
    if (StopRequested())
        text = QStringLiteral("The add was stopped while another program was writing to the library.\n\n") +
               TManagementDataModule::FilesAddedText(added, files.size());
    else if (adding && !management->StopReason().isEmpty())
        // Word for word what the results box of the add says.
        text = management->StoppedText();
    else
        text = QStringLiteral("The add failed: %1\n\n").arg(failure) +
               TManagementDataModule::FilesAddedText(added, files.size());
    Log(QStringLiteral("Add to database: ") + text, LogLevel::Error);
    ShowFailure(heading, text, notAdded);
    return false;
}

// Takes over the handler that Run installed; otherwise album positions would appear under the file
// count's text.
void TAddToDBProgressWizardPageFrame::StartPictureSearch(int albumCount)
{
    StartSteps(albumCount);
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        management->OnAddProgress = [this](int position) { ShowPictureSearchProgress(position); };
}

// ---------------------------------------------------------------- storing pictures

TAddToDBWizardPictureProgressPage::TAddToDBWizardPictureProgressPage(QWidget *owner)
    : TAddToDBStepProgressFrame(owner, QStringLiteral("Please wait. Adding pictures to the database"))
{
    setObjectName(QStringLiteral("AddToDBWizardPictureProgressPage"));
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

// Needs StartSteps first: until then the count runs against QProgressBar's default maximum of 100.
void TAddToDBWizardPictureProgressPage::ShowProgress(int position)
{
    ShowStep(position, 13, QStringLiteral("%d of %d"));
}
