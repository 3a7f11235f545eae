#pragma once

#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"

#include <QtGlobal>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TCLVCombo;
class TCLVGenre;
class TCLVSpeedButtonEdit;
class TCLVSpeedButtonMaskEdit;
class TCLVSpeedButtonSpin;
class TCLVTrack;

// What the subtrack wizard's pages ask of the wizard.
class ISubtrackWizardForm {
public:
    virtual ~ISubtrackWizardForm() = default;
    // The subtrack shown, -1 when the list is empty.
    virtual int GetCurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;
    // Subtrack count - 1.
    virtual int GetLastIndex() const = 0;
    virtual bool GetUseCapitalizer() const = 0;
    virtual QString GetFileName() const = 0;
    // Seconds: the start is the sum of the lengths of the subtracks before the
    // current one; the end adds the length shown on the subtrack page.
    virtual void GetCurrentRange(qint32 &start, qint32 &end) const = 0;
};

// Page 0: the welcome text, skipped when its box is checked.
class TSubtrackWizardWelcomePageFrame : public TAbstractWizardWelcomePageFrame {
    Q_OBJECT
public:
    explicit TSubtrackWizardWelcomePageFrame(QWidget *owner);
};

// Page 1: how the list begins: empty subtracks added by hand, a cue sheet
// imported, or the stored subtracks modified.
class TSubtrackWizardAddPageFrame : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    enum class TChoice { Manual, ImportCue, Modify };

    explicit TSubtrackWizardAddPageFrame(QWidget *owner);

    int GetPreviousPageIndex() override { return 0; }
    int GetNextPageIndex() override { return 2; }
    bool CanEnableNext() override;

    TChoice Choice() const;
    // With the list's state: "Modify" only for a list that is not empty, and then
    // chosen; else the cue sheet is chosen.
    void Prepare(bool listEmpty);
    // The controls of the chosen way enabled, the others not; Next by the choice.
    void UpdateControls();
    int TrackCount() const;
    QString CueFileName() const;
    void SetAudioFolder(const QString &folder) { m_audioFolder = folder; }

    QRadioButton *ManualRadioButton = nullptr;
    QRadioButton *CUERadioButton = nullptr;
    QRadioButton *ModifyRadioButton = nullptr;
    QLineEdit *CUEFilenameEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QSpinBox *TracksSpinEdit = nullptr;

private:
    void browse();

    QString m_audioFolder;
};

// Page 2: the fields of one subtrack; the wizard shows it once per subtrack.
class TSubtrackWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TSubtrackWizardPageFrame(QWidget *owner);

    int GetPreviousPageIndex() override;
    int GetNextPageIndex() override;

    // Every field and the BPM tools.
    void SetFieldsEnabled(bool enabled);
    // The text combos in the order of their lookup tables (see the wizard).
    QList<TCLVCombo *> TextCombos() const;

    TCLVCombo *ArtistCombo = nullptr;
    TCLVCombo *FeaturedArtistCombo = nullptr;
    TCLVCombo *RemixCombo = nullptr;
    TCLVCombo *TitleCombo = nullptr;
    TCLVCombo *SubtitleCombo = nullptr;
    TCLVTrack *CDTrack = nullptr;
    TCLVSpeedButtonSpin *ReleaseYearSpin = nullptr;
    TCLVSpeedButtonMaskEdit *BPMEdit = nullptr;
    QToolButton *BPMButton = nullptr;
    QMenu *BPMPopupMenu = nullptr;
    QAction *actBPMDelegator = nullptr;
    QAction *actManualBPM = nullptr;
    QAction *actAutoSlow = nullptr;
    QAction *actAutoMedium = nullptr;
    QAction *actAutoFast = nullptr;
    TCLVGenre *GenreField = nullptr;
    TCLVCombo *MoodCombo = nullptr;
    TCLVCombo *PreferenceCombo = nullptr;
    TCLVCombo *SituationCombo = nullptr;
    TCLVCombo *TempoCombo = nullptr;
    TCLVCombo *LyricistCombo = nullptr;
    TCLVCombo *ComposerCombo = nullptr;
    TCLVCombo *StudioCombo = nullptr;
    TCLVCombo *BandCombo = nullptr;
    TCLVCombo *ConductorCombo = nullptr;
    TCLVSpeedButtonEdit *ProductionCreditsEdit = nullptr;
    TCLVSpeedButtonEdit *MusicianCreditsEdit = nullptr;
    QLineEdit *SongLengthEdit = nullptr;
    TCLVCombo *RatingCombo = nullptr;

private:
    ISubtrackWizardForm *wizard() const;
    TCLVCombo *addCombo(const char *name, const QString &caption);
    TCLVSpeedButtonEdit *addCredits(const char *name, const QString &caption);
    void addRow(QWidget *field, QWidget *extra = nullptr);
    void editCredits(TCLVSpeedButtonEdit *edit, bool involvedPeople);

    QList<TCLVCombo *> m_textCombos;
    class QGridLayout *m_grid = nullptr;
};
