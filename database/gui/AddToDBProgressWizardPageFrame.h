#pragma once

#include "foundation/gui/AbstractWizard.h"

#include <QElapsedTimer>
#include <QStringList>

class QLabel;
class QProgressBar;

// What the add-to-database wizard's two progress pages share: a heading, a step
// label counting "n of maximum" and a bar. Neither page lets the user move on or
// back; the wizard moves when its step is done.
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

    QLabel *HeadingLabel = nullptr;
    QLabel *StepLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;

private:
    void paintNow();

    QElapsedTimer m_lastPaint;
};

// The page shown while the files go into the library, then while pictures are
// proposed for the albums they brought.
class TAddToDBProgressWizardPageFrame : public TAddToDBStepProgressFrame {
    Q_OBJECT
public:
    explicit TAddToDBProgressWizardPageFrame(QWidget *owner);

    // The files of the run (kept, not owned; null forgets them): the bar's maximum.
    void SetFiles(const QStringList *files);
    // Stores the files on the owning wizard's volume under the management module,
    // whose progress handler points here from now on. Throws when the library is
    // not open or a statement of the module fails.
    void Run(bool extractPictures);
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
