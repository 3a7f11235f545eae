#include "AddToDBWizardDialogBase.h"

#include "AddToDBPicturesWizardPageFrame.h"
#include "AddToDBProgressWizardPageFrame.h"
#include "DatabaseGuiHost.h"
#include "SelectLibraryVolumePageFrame.h"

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

void TAddToDBWizardDialogBase::runFiles(QStringList files, bool extractPictures)
{
    m_progressPage->SetFiles(&files);
    struct Forget {
        TAddToDBProgressWizardPageFrame *page;
        ~Forget() { page->SetFiles(nullptr); }
    } forget{m_progressPage};
    m_progressPage->Run(extractPictures);
}

void TAddToDBWizardDialogBase::searchPictures(const QString &stepText, const QStringList &pictureFiles,
                                              bool keepPreset)
{
    m_progressPage->ShowStepText(stepText);
    {
        const TDatabaseHost host = MakeGuiDatabaseHost();
        TBusyCursorScope hourglass(host);
        m_picturesPage->LoadAddedAlbums();
        m_progressPage->StartPictureSearch(m_picturesPage->RowCount());
        m_picturesPage->MatchPictures(pictureFiles, keepPreset);
    }
    m_pictureStep = true;
    GotoPage(m_picturesPageIndex);
}

void TAddToDBWizardDialogBase::startStoringPictures()
{
    GotoPage(m_pictureProgressPageIndex);
    m_pictureProgressPage->StartSteps(m_picturesPage->RowCount());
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
