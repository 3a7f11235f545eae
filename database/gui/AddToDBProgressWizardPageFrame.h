#pragma once

#include "foundation/gui/AbstractWizard.h"

#include <QElapsedTimer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class TManagementDataModule;

// The listed files that the volume holds (held true) or does not hold, in list order;
// paths compare exactly, as the add compares them. When the volume's files cannot be
// read (it is logged; the add meets the same failure and says it), none counts as held.
QStringList FilesOfVolume(TManagementDataModule &management, int volumeId, const QStringList &files, bool held);

// What the add-to-database wizard's two progress pages share: a heading, a step
// label counting "n of maximum" and a bar. Neither page lets the user move on or
// back; the wizard moves when its step is done. While a step waits for another
// program's write on the library the page says so and offers Cancel; a step that
// fails or is stopped ends on the page, which then says what happened and what
// was done.
class TAddToDBStepProgressFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    TAddToDBStepProgressFrame(QWidget *owner, const QString &heading);

    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return NoPage; }

    // Bar at maximum and position 0.
    void StartSteps(int maximum);
    // Bar at position; the step label shows the text ("AddToDBWizard" textId) with
    // position and the bar's maximum, painted at once. Steps that follow the last
    // painted one within a frame's time are passed over.
    void ShowStep(int position, int textId, const QString &english);
    // A text in the step label, painted at once.
    void ShowStepText(const QString &text);

    // ---- waiting for the library
    // The step label says the library is in use by another program and for how long
    // the step has waited; waitingChanged(true) offers Cancel. The next step shown
    // ends the wait on the page.
    void ShowWaiting(int seconds);
    bool Waiting() const { return m_waiting; }
    // Cancel while the step waits: the wait ends, and the step with it.
    void RequestStop() { m_stopRequested = true; }
    bool StopRequested() const { return m_stopRequested; }

    // ---- a step that did not end well
    // The heading says what happened, the step label why and what was done, the list
    // below names what was left undone (hidden when empty). The page stays shown.
    // FailureText: the heading and the step label as one message.
    void ShowFailure(const QString &heading, const QString &text, const QStringList &notDone);
    bool Failed() const { return m_failed; }
    QString FailureText() const;

    QLabel *HeadingLabel = nullptr;
    QLabel *StepLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *NotDoneLabel = nullptr;
    QPlainTextEdit *NotDoneList = nullptr;

signals:
    void waitingChanged(bool waiting);

private:
    void paintNow();
    void endWaiting();

    QElapsedTimer m_lastPaint;
    bool m_waiting = false;
    bool m_stopRequested = false;
    bool m_failed = false;
};

// The page shown while the files go into the library, then while pictures are
// proposed for the albums they brought.
class TAddToDBProgressWizardPageFrame : public TAddToDBStepProgressFrame {
    Q_OBJECT
public:
    explicit TAddToDBProgressWizardPageFrame(QWidget *owner);

    // The heading of the page after a run that did not add every file.
    static QString NotAllAddedHeading();

    // The files of the run (kept, not owned): the bar's maximum. Null forgets them
    // and leaves the page as it is.
    void SetFiles(const QStringList *files);
    // Stores the files on the owning wizard's volume under the management module,
    // whose progress handler points here from now on. Another program's write on the
    // library is waited for. False when the library is not open, a statement failed,
    // the add stopped (a full disk) or the user stopped the wait: the page then says
    // so, with the number of files added and the files that were not.
    bool Run(bool extractPictures);
    // Bar over the albums; the module's progress handler follows the search.
    void StartPictureSearch(int albumCount);
    void ShowAddProgress(int position);
    void ShowPictureSearchProgress(int position);

private:
    const QStringList *m_files = nullptr;
};

// The page shown while the chosen pictures are stored.
class TAddToDBWizardPictureProgressPage : public TAddToDBStepProgressFrame {
    Q_OBJECT
public:
    explicit TAddToDBWizardPictureProgressPage(QWidget *owner);

    void ShowProgress(int position);
};
