#pragma once

#include "AddToDBWizard.h"

#include "foundation/gui/AbstractWizard.h"

#include <QStringList>

class TAddToDBPicturesWizardPageFrame;
class TAddToDBProgressWizardPageFrame;
class TAddToDBWizardPictureProgressPage;
class TSelectLibraryVolumePageFrame;

// What the main program's add-to-database wizard and the file-manager extension's
// share: the chosen library and volume, the run on the progress page, the search
// for the added albums' pictures and the start of storing them. Each wizard
// creates the pages and owns its files page, settings and page order.
class TAddToDBWizardDialogBase : public TAbstractWizardDialog, public IAddToDBWizard {
    Q_OBJECT
public:
    // ---- IAddToDBWizard
    int GetVolumeId() override { return m_volumeId; }
    bool IsLibraryVolumeChosen() override { return m_libraryId != -1 && m_volumeId != -1; }
    void SetLibraryVolume(int libraryId, int volumeId) override;

    int ChosenLibraryId() const { return m_libraryId; }
    TAddToDBProgressWizardPageFrame *ProgressPage() const { return m_progressPage; }
    TSelectLibraryVolumePageFrame *LibraryVolumePage() const { return m_libraryVolumePage; }
    TAddToDBWizardPictureProgressPage *PictureProgressPage() const { return m_pictureProgressPage; }

protected:
    TAddToDBWizardDialogBase(QWidget *owner, int picturesPageIndex, int pictureProgressPageIndex);

    // The progress page stores the files; it forgets them when the run is over.
    void runFiles(QStringList files, bool extractPictures);
    // Proposes a picture for each album the run brought, then shows them.
    void searchPictures(const QString &stepText, const QStringList &pictureFiles, bool keepPreset);
    // Shows the picture progress page set for the pictures page's rows.
    void startStoringPictures();
    // Forgets the page entries and deletes the shared pages.
    void deleteSharedPages();

    // The chosen library and volume, -1 for none.
    int m_libraryId = -1;
    int m_volumeId = -1;
    // The run went on to the pictures page: Finish stores what it shows.
    bool m_pictureStep = false;

    // Created by the wizard, deleted by deleteSharedPages.
    TAddToDBProgressWizardPageFrame *m_progressPage = nullptr;
    TAddToDBPicturesWizardPageFrame *m_picturesPage = nullptr;
    TSelectLibraryVolumePageFrame *m_libraryVolumePage = nullptr;
    TAddToDBWizardPictureProgressPage *m_pictureProgressPage = nullptr;

private:
    const int m_picturesPageIndex;
    const int m_pictureProgressPageIndex;
};
