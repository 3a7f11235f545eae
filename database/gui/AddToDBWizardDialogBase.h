#pragma once

#include "AddToDBWizard.h"

#include "foundation/gui/AbstractWizard.h"

#include <QStringList>

#include <functional>

class TAddToDBPicturesWizardPageFrame;
class TAddToDBProgressWizardPageFrame;
class TAddToDBStepProgressFrame;
class TAddToDBWizardPictureProgressPage;
class TSelectLibraryVolumePageFrame;

// What the main program's add-to-database wizard and the file-manager extension's
// share: the chosen library and volume, the run on the progress page, the search
// for the added albums' pictures and the start of storing them. Each wizard
// creates the pages and owns its files page, settings and page order.
//
// A step on a progress page that fails, or that the user stops while it waits for
// another program's write on the library, ends on that page: it says what happened
// and what was done, Back and Next stay off, and Cancel reads "Close".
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

    // What the page a step failed on says; empty unless a step failed.
    QString FailureText() const;
    // Files went into the library, whether or not the wizard got to its end.
    bool FilesWereAdded() const { return m_filesAdded; }

    // While a step runs, Cancel (the button, Escape, the window's close) only stops a
    // wait for the library, which the page offers then; otherwise it closes.
    void reject() override;

    // What the add says of the listed files that the volume held already and that "&Do not
    // add existing files" left as they were (their names, the first few of many).
    static QString LeftAsTheyWereText(const QStringList &stored, qsizetype listed);
    // The same of such files whose rows the add read again, the box unchecked.
    static QString ReadAgainText(const QStringList &stored, qsizetype listed);

protected:
    TAddToDBWizardDialogBase(QWidget *owner, int picturesPageIndex, int pictureProgressPageIndex);

    // The progress page stores the files; it forgets them when the run is over.
    // False when the add failed or was stopped (the page says so). With "&Do not add
    // existing files" the files the volume held already are named afterwards.
    bool runFiles(QStringList files, bool extractPictures);
    // Proposes a picture for each album the run brought, then shows them; a failure
    // ends on the progress page, which says so.
    void searchPictures(const QString &stepText, const QStringList &pictureFiles, bool keepPreset);
    // Shows the picture progress page set for the pictures page's rows.
    void startStoringPictures();
    // Runs the storing of the pictures (and what goes with it) on the picture progress
    // page; false when it failed (the page says so).
    bool storeOnPictureProgressPage(const std::function<void()> &store);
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
    // step on page, with the wait for the library and Cancel as a step needs them; a
    // failure is shown there under heading.
    bool runStep(TAddToDBStepProgressFrame *page, const QString &heading, const std::function<void()> &step);
    void endOnFailure(TAddToDBStepProgressFrame *page);
    void watchWaiting(TAddToDBStepProgressFrame *page);

    const int m_picturesPageIndex;
    const int m_pictureProgressPageIndex;
    // The page whose step runs now.
    TAddToDBStepProgressFrame *m_runningPage = nullptr;
    TAddToDBStepProgressFrame *m_failedPage = nullptr;
    bool m_filesAdded = false;
};
