#pragma once

#include "discs/core/CDDBHandlerUnit2.h"
#include "discs/core/CDDBWizardRows.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/gui/ToolBaseFormUnit.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class TCLVStringGrid;
class THtmlView;

// What the CDDB wizard's steps and the settings dialog ask of the wizard.
class ICDDBWizardForm {
public:
    virtual ~ICDDBWizardForm() = default;
    // The white strip's heading and the line under it.
    virtual void SetStepTexts(const QString &caption, const QString &description) = 0;
    // "Use Padding", "Auto Set Sort Order" and "TOC Mode" read again.
    virtual void ReloadSettings() = 0;
};

// Step 0: the welcome page and its box.
class TCDDDBW_WelcomeFrame : public QFrame {
    Q_OBJECT
public:
    explicit TCDDDBW_WelcomeFrame(QWidget *parent);
    THtmlView *EmbeddedWB = nullptr;
    QCheckBox *DoNotShowCheckBox = nullptr;
};

// Step 1: where the disc's table of contents comes from.
class TCDDBW_SelectTOCFrame : public QFrame {
    Q_OBJECT
public:
    explicit TCDDBW_SelectTOCFrame(QWidget *parent);
    // 0 audio CD, 1 audio files, 2 direct file reading.
    int Source() const;
    void SetSource(int source);

    QLabel *InfoLabel = nullptr;
    QRadioButton *AudioCDRadioButton = nullptr;
    QRadioButton *AudioFilesRadioButton = nullptr;
    QRadioButton *DirectReadingRadioButton = nullptr;
    QPushButton *SettingsButton = nullptr;
};

// Step 2: the look-up under way.
class TCDDBW_ProgressFrame : public QFrame {
    Q_OBJECT
public:
    explicit TCDDBW_ProgressFrame(QWidget *parent);
    QLabel *WaitLabel = nullptr;
    QLabel *ProgressLabel = nullptr;
};

// Step 3: the results, one grid row per file, with the tag tool bar.
class TCDDBW_ResultsFrame : public QFrame {
    Q_OBJECT
public:
    explicit TCDDBW_ResultsFrame(QWidget *parent);
    QToolBar *TagToolBar = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    TCLVStringGrid *Grid = nullptr;
    QAction *actApplyToColumn = nullptr;
    QAction *actUseCapitalizer = nullptr;
    QAction *actConfigureCapitalizer = nullptr;
    QAction *actEditCDDBContent = nullptr;
    QAction *actMusicBrowser = nullptr;
    QAction *actRegister = nullptr;
    QAction *actProxy = nullptr;
};

// "CDDB Wizard": disc and track information for the selected files, looked up,
// edited in a grid and written into their tags; the library rows follow.
class TCDDBW_BaseForm : public TToolBaseForm, public ICDDBWizard, public ICDDBWizardForm {
    Q_OBJECT
public:
    enum TStep { WelcomeStep = 0, SourceStep = 1, ProgressStep = 2, ResultsStep = 3, FinishStep = 4 };

    explicit TCDDBW_BaseForm(QWidget *owner = nullptr);
    // Stores "Skip First Step" and "TOC Mode".
    ~TCDDBW_BaseForm() override;

    void SetViewKind(int viewKind) { m_viewKind = viewKind; }

    // ICDDBWizard
    int Execute() override { return exec(); }
    bool Changed() const override { return m_finished; }
    bool AddFile(const QString &fileName, qint32 id) override;
    // Shows the current step; once before Execute.
    void ShowResults() override { ShowStep(); }

    // ICDDBWizardForm
    void SetStepTexts(const QString &caption, const QString &description) override;
    void ReloadSettings() override;

    void ShowStep();
    int Step() const { return m_step; }
    bool Finished() const { return m_finished; }
    void GoNext();
    void GoBack();
    // The "Cancel" action: asks on the results step.
    void CancelWizard();
    void reject() override { CancelWizard(); }

    // Opens the proxy dialog; on OK the handler takes the stored values.
    void EditProxy();

    TCDDBHandler &Handler() { return *m_handler; }
    // What Finish writes the rows with; its "Save TDTG" is read when Finish runs.
    TCDDBWizardWriter Writer;
    const TToolFileList &Files() const { return m_files; }

    QStackedWidget *Steps = nullptr;
    QLabel *DescriptionLabel = nullptr;
    TCDDDBW_WelcomeFrame *WelcomeFrame = nullptr;
    TCDDBW_SelectTOCFrame *SelectTOCFrame = nullptr;
    TCDDBW_ProgressFrame *ProgressFrame = nullptr;
    TCDDBW_ResultsFrame *ResultsFrame = nullptr;
    QPushButton *BackButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void setUpResultsFrame();
    void runLookup();
    void fillResults();
    void finish();
    // Each file's row to write: the grid's texts, empty for a placeholder the user
    // left alone.
    QList<QStringList> rowsToWrite();
    void showFileOfRow();
    QString capitalised(const QString &text) const;
    void updateButtons();

    TRegZelvar m_settings;
    TToolFileList m_files;
    std::unique_ptr<TCDDBHandler> m_handler;
    int m_step = WelcomeStep;
    int m_firstStep = WelcomeStep;
    int m_viewKind = 0;
    bool m_finished = false;
    bool m_usePadding = true;
    bool m_autoSetSortOrder = true;
    bool m_useCapitalizer = true;
    // The rows as the look-up filled them, and which were placeholders.
    QList<QStringList> m_filledRows;
    QList<bool> m_placeholders;
};
