#pragma once

#include "SubtrackWizardPages.h"

#include "tagmodel/SubtrackManager.h"

#include "foundation/gui/AbstractWizard.h"

#include <QList>
#include <QStringList>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TCLVCombo;

// Edits the subtrack list of one audio file (the mix tag): a welcome page, a
// start page that chooses how to begin (a cue sheet, empty subtracks, or the
// stored ones) and one subtrack page shown once per subtrack, Next and Back
// moving through the list. Finish writes the list into the file, or removes the
// mix tag when the list is empty. Nothing is written before Finish.
class TSubtrackWizardDialog : public TAbstractWizardDialog, public ISubtrackWizardForm {
    Q_OBJECT
public:
    enum TPage { WelcomePageIndex, StartPageIndex, SubtrackPageIndex };

    explicit TSubtrackWizardDialog(QWidget *owner = nullptr);
    // Remembers "Capitalizer" as Preferences "Use Capitalizer".
    ~TSubtrackWizardDialog() override;

    // The open wizard, null when none exists.
    static TSubtrackWizardDialog *Instance();

    // Prepares the wizard for the file: its stored subtracks become the list.
    void LoadFile(const QString &fileName);
    // Replaces the list by the cue sheet's tracks (asking first when the list is
    // not empty). False when the sheet could not be read.
    bool ImportCue(const QString &cueFileName);
    // The mix-tag text of the list.
    QString BuildTracksXML() const;
    // Finish's two ways: false (after the message) when the file was not written.
    bool WriteMixTag();
    bool RemoveMixTag();

    void AddSubtrack();
    void DeleteSubtrack();
    // Asks first; false when the user said No.
    bool DeleteAllSubtracks();
    // The stored subtracks in place of the list.
    void Revert();
    // The player's position less the current subtrack's start becomes its length.
    void TimeMarker();
    void Play();
    // The tapping counter or the analysis, as Preferences "Min BPM" says.
    void GetBPM();
    // Presses Next until the wizard finishes.
    void All();

    const QList<TSubtrack> &Subtracks() const { return m_subtracks; }
    // Finish wrote into the file.
    bool Written() const { return m_written; }
    qint64 DurationSeconds() const { return m_durationSeconds; }

    // ISubtrackWizardForm
    int GetCurrentIndex() const override { return m_currentIndex; }
    void SetCurrentIndex(int index) override { m_currentIndex = index; }
    int GetLastIndex() const override { return int(m_subtracks.size()) - 1; }
    bool GetUseCapitalizer() const override;
    QString GetFileName() const override { return m_fileName; }
    void GetCurrentRange(qint32 &start, qint32 &end) const override;

    // The wizard
    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;
    void reject() override;

    TSubtrackWizardWelcomePageFrame *WelcomePage() const { return m_welcomePage; }
    TSubtrackWizardAddPageFrame *StartPage() const { return m_startPage; }
    TSubtrackWizardPageFrame *SubtrackPage() const { return m_subtrackPage; }

    QToolButton *CapitalizerToolButton = nullptr;
    QToolButton *CUEToolButton = nullptr;
    QMenu *CapitalizerPopupMenu = nullptr;
    QMenu *CUEPopupMenu = nullptr;
    QPushButton *AllButton = nullptr;
    QAction *actWordPrefs = nullptr;
    QAction *actUseCapitalizer = nullptr;
    QAction *actImportCUE = nullptr;
    QAction *actExportCUE = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actDeleteAll = nullptr;
    QAction *actRevert = nullptr;
    QAction *actPlay = nullptr;
    QAction *actPause = nullptr;
    QAction *actStop = nullptr;
    QAction *actTimeMarker = nullptr;
    QAction *actAll = nullptr;

private:
    void createActions();
    void createToolBar();
    void loadStoredSubtracks();
    void fillValueLists();
    void savePage();
    void showSubtrack();
    void clearFields();
    void updateTitle();
    void updateCommands();
    void enterSubtrackPage();
    void chooseMinBPM(int minBPM);
    void capitalize(TCLVCombo *combo);
    // The page's text combos with the lookup table of each (-1: none).
    QList<QPair<TCLVCombo *, int>> lookupCombos() const;
    bool onSubtrackPage() const;
    QString mixTaggerText(int id, const char *english) const;

    TSubtrackWizardWelcomePageFrame *m_welcomePage = nullptr;
    TSubtrackWizardAddPageFrame *m_startPage = nullptr;
    TSubtrackWizardPageFrame *m_subtrackPage = nullptr;
    QList<TSubtrack> m_subtracks;
    int m_currentIndex = -1;
    QString m_fileName;
    QString m_caption;
    qint64 m_durationSeconds = 0;
    bool m_written = false;
};
