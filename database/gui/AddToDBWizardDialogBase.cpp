#include "AddToDBWizardDialogBase.h"

#include "AddToDBPicturesWizardPageFrame.h"
#include "AddToDBProgressWizardPageFrame.h"
#include "DatabaseGuiContext.h"
#include "DatabaseGuiHost.h"
#include "LibraryWait.h"
#include "SelectLibraryVolumePageFrame.h"

#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "platform/LoggerUnit.h"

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
    CancelButton->setText(QStringLiteral("Close"));
    CancelButton->setEnabled(true);
    CancelButton->setDefault(true);
}

bool TAddToDBWizardDialogBase::runFiles(QStringList files, bool extractPictures)
{
    m_progressPage->SetFiles(&files);
    struct Forget {
        TAddToDBProgressWizardPageFrame *page;
        ~Forget() { page->SetFiles(nullptr); }
    } forget{m_progressPage};
    // The page says itself what a run that failed did.
    const bool ok = runStep(m_progressPage, TAddToDBProgressWizardPageFrame::NotAllAddedHeading(),
                            [this, extractPictures] { m_progressPage->Run(extractPictures); });
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        m_filesAdded = m_filesAdded || management->InsertedCount() > 0;
    return ok;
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
                                m_picturesPage->LoadAddedAlbums();
                                m_progressPage->StartPictureSearch(m_picturesPage->RowCount());
                                m_picturesPage->MatchPictures(pictureFiles, keepPreset);
                            });
    if (!ok)
        return;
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
