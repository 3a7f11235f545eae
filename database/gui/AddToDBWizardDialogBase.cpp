/*
 * Puts the wizard's long steps through one frame, runStep, which turns an exception or a user's
 * stop into a failure shown on the step's own page. runFiles stores the files and reports those
 * the volume held already, searchPictures fills the pictures page and sets m_pictureStep, and
 * storeOnPictureProgressPage runs the storing that follows. While a step runs, m_runningPage makes
 * reject ask for a stop instead of closing. A derived wizard has to create the shared pages before
 * it calls a step, and deleteSharedPages removes them.
 */
#include "AddToDBWizardDialogBase.h"

#include "AddToDBPicturesWizardPageFrame.h"
#include "AddToDBProgressWizardPageFrame.h"
#include "DatabaseGuiContext.h"
#include "DatabaseGuiHost.h"
#include "LibraryWait.h"
#include "SelectLibraryVolumePageFrame.h"

#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QPushButton>

TAddToDBWizardDialogBase::TAddToDBWizardDialogBase(QWidget *owner, int picturesPageIndex,
                                                   int pictureProgressPageIndex)
    : TAbstractWizardDialog(owner), m_picturesPageIndex(picturesPageIndex),
      m_pictureProgressPageIndex(pictureProgressPageIndex)
{
}

void TAddToDBWizardDialogBase::SetLibraryVolume(int libraryId, int volumeId)
{
    m_libraryId = libraryId;
    m_volumeId = volumeId;
}

QString TAddToDBWizardDialogBase::FailureText() const
{
    return m_failedPage ? m_failedPage->FailureText() : QString();
}

void TAddToDBWizardDialogBase::reject()
{
    if (m_runningPage) {
        // The step is still on the call stack and uses the pages, so the dialog must not close
        // under it. During a wait the request reaches the step through the stop callback that
        // runStep gave the wait scope; at other times it is ignored.
        if (m_runningPage->Waiting())
            m_runningPage->RequestStop();
        return;
    }
    TAbstractWizardDialog::reject();
}

bool TAddToDBWizardDialogBase::runStep(TAddToDBStepProgressFrame *page, const QString &heading,
                                       const std::function<void()> &step)
{
    m_runningPage = page;
    // Cancel can only stop a wait; the page offers it while it waits.
    CancelButton->setEnabled(false);
    const QMetaObject::Connection offer =
        connect(page, &TAddToDBStepProgressFrame::waitingChanged, CancelButton, &QWidget::setEnabled);
    QString failure;
    {
        TLibraryWaitScope wait({[page](int seconds) { page->ShowWaiting(seconds); },
                                [page] { return page->StopRequested(); }});
        try {
            step();
        } catch (const EDatabaseError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    disconnect(offer);
    m_runningPage = nullptr;
    // A page that already reported a failure keeps its own text. Otherwise a stop counts as a
    // failure even if the step returned normally, and its text takes the place of an exception's:
    // a stopped wait that throws EDatabaseError shows the sentence about being stopped, not the
    // database message.
    if (!page->Failed() && (page->StopRequested() || !failure.isEmpty())) {
        const QString why = page->StopRequested()
                                ? QStringLiteral("It was stopped while another program was writing to the library.")
                                : failure;
        Log(heading + QStringLiteral(": ") + why, LogLevel::Error);
        page->ShowFailure(heading, why, {});
    }
    if (page->Failed()) {
        endOnFailure(page);
        return false;
    }
    CancelButton->setEnabled(true);
    return true;
}

void TAddToDBWizardDialogBase::endOnFailure(TAddToDBStepProgressFrame *page)
{
    m_failedPage = page;
    SetBackEnabled(false);
    SetNextEnabled(false);
    // m_runningPage is null by now, so a reject from here on goes to the base class and closes the
    // dialog.
    CancelButton->setText(QStringLiteral("Close"));
    CancelButton->setEnabled(true);
    CancelButton->setDefault(true);
}

bool TAddToDBWizardDialogBase::runFiles(QStringList files, bool extractPictures)
{
    // The volume is asked before the run, because afterwards the files just added would be found
    // in it too. Without a management module the list stays empty and no message follows.
    TManagementDataModule *context = DatabaseGuiContext().Management;
    // Passed over without a word, a file whose tags changed since it was added would look
    // added; read again without one, the add would look as if it had done nothing.
    const QStringList stored = context ? FilesOfVolume(*context, GetVolumeId(), files, true) : QStringList();
    const bool readAgain = !GetAvoidDuplicates();
    const qsizetype listed = files.size();
    m_progressPage->SetFiles(&files);
    // The page holds the address of this function's own list, so it has to be cleared on each way
    // out, an exception included; the destructor does that before the list goes.
    struct Forget {
        TAddToDBProgressWizardPageFrame *page;
        ~Forget() { page->SetFiles(nullptr); }
    } forget{m_progressPage};
    // The page says itself what a run that failed did.
    const bool ok = runStep(m_progressPage, TAddToDBProgressWizardPageFrame::NotAllAddedHeading(),
                            [this, extractPictures] { m_progressPage->Run(extractPictures); });
    TManagementDataModule *management = DatabaseGuiContext().Management;
    // Recorded before the check for failure, so a run that broke off still tells the caller that
    // files went in; once true it stays true.
    if (management)
        m_filesAdded = m_filesAdded || management->InsertedCount() > 0;
    if (!ok || stored.isEmpty())
        return ok;
    if (!readAgain) {
        MessageService::ShowInformation(LeftAsTheyWereText(stored, listed));
        return ok;
    }
    // A row that could not be read again is among the add's failures, which it showed.
    const QStringList failed = management ? management->NotAdded() : QStringList();
    // Files in NotAdded() are left out, while listed stays the full count: with 3 files listed, 2
    // of them stored and 1 of those failed, the message begins "1 of the 3 files was".
    QStringList read;
    for (const QString &file : stored)
        if (!failed.contains(file))
            read << file;
    if (!read.isEmpty())
        MessageService::ShowInformation(ReadAgainText(read, listed));
    return ok;
}

namespace {

// How many of the listed files the library held already ("The file was", "1 of the 2 files
// was", "All 2 files were", "2 of the 3 files were") followed by what was done with them, in
// the singular or the plural, and their names, the first few of many.
QString alreadyInLibraryText(const QStringList &stored, qsizetype listed, const QString &didWithOne,
                             const QString &didWithMany)
{
    constexpr qsizetype kNamed = 10;
    const qsizetype count = stored.size();
    QString text;
    // Callers pass at least one stored file. A single one takes the singular, with its own wording
    // when it was also the only file listed, while 3 of 3 becomes "All 3 files".
    if (count == 1)
        text = (listed == 1 ? QStringLiteral("The file was already in the library")
                            : QStringLiteral("1 of the %1 files was already in the library").arg(listed)) +
               didWithOne;
    else
        text =
            (count == listed
                 ? QStringLiteral("All %1 files were already in the library").arg(count)
                 : QStringLiteral("%1 of the %2 files were already in the library").arg(count).arg(listed)) +
            didWithMany;
    QStringList named;
    for (qsizetype i = 0; i < count && i < kNamed; ++i)
        named << QDir::toNativeSeparators(stored.at(i));
    // With 12 stored files, 10 names are followed by "and 2 more"; with exactly 10 this line is
    // left out.
    if (count > kNamed)
        named << QStringLiteral("and %1 more").arg(count - kNamed);
    return text + QStringLiteral(":\r\r") + named.join(QLatin1Char('\r'));
}

} // namespace

QString TAddToDBWizardDialogBase::LeftAsTheyWereText(const QStringList &stored, qsizetype listed)
{
    return alreadyInLibraryText(stored, listed, QStringLiteral(" and was left as it was"),
                                QStringLiteral(" and were left as they were")) +
           (stored.size() == 1
                ? QStringLiteral("\r\rIts row in the library keeps the tags read when it was added.")
                : QStringLiteral("\r\rTheir rows in the library keep the tags read when they were added."));
}

QString TAddToDBWizardDialogBase::ReadAgainText(const QStringList &stored, qsizetype listed)
{
    return alreadyInLibraryText(
        stored, listed, QStringLiteral("; it was not added again, and its row was read again from the file"),
        QStringLiteral("; they were not added again, and their rows were read again from "
                       "the files"));
}

void TAddToDBWizardDialogBase::searchPictures(const QString &stepText, const QStringList &pictureFiles,
                                              bool keepPreset)
{
    const bool ok = runStep(m_progressPage,
                            QStringLiteral("The files were added; no pictures could be proposed for their albums"),
                            [&] {
                                m_progressPage->ShowStepText(stepText);
                                const TDatabaseHost host = MakeGuiDatabaseHost();
                                TBusyCursorScope hourglass(host);
                                // The albums come first: their row count is what the search is
                                // started with, and the matching is done for the loaded rows.
                                m_picturesPage->LoadAddedAlbums();
                                m_progressPage->StartPictureSearch(m_picturesPage->RowCount());
                                m_picturesPage->MatchPictures(pictureFiles, keepPreset);
                            });
    if (!ok)
        return;
    // Set only after a search that went through, so FinishWizard does not try to store pictures
    // when the search failed.
    m_pictureStep = true;
    GotoPage(m_picturesPageIndex);
}

void TAddToDBWizardDialogBase::startStoringPictures()
{
    GotoPage(m_pictureProgressPageIndex);
    m_pictureProgressPage->StartSteps(m_picturesPage->RowCount());
}

bool TAddToDBWizardDialogBase::storeOnPictureProgressPage(const std::function<void()> &store)
{
    return runStep(m_pictureProgressPage,
                   QStringLiteral("The files were added; their album pictures were not all stored"), store);
}

void TAddToDBWizardDialogBase::deleteSharedPages()
{
    // The page entries go first, so that the base keeps no pointer to a page deleted below.
    // Nulling each pointer makes a second delete of it do nothing.
    ClearPages();
    delete m_pictureProgressPage;
    m_pictureProgressPage = nullptr;
    delete m_libraryVolumePage;
    m_libraryVolumePage = nullptr;
    delete m_picturesPage;
    m_picturesPage = nullptr;
    delete m_progressPage;
    m_progressPage = nullptr;
}
