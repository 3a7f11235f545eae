#pragma once

#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/TagEditorCommit.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/gui/AbstractWizard.h"

#include <QList>
#include <QPointer>

#include <array>
#include <memory>

class IFilenameTagParser;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;
class TCollapsibleSection;
struct TFilenameTagFields;
class TSqlConnection;
class TTagEditorAdjustWizardPageFrame;
class TTagEditorEditWizardPageFrame;
class TTagEditorWizardWelcomePageFrame;

// The tag editor over a selection of files: a welcome page, the template adjust
// page, then one step per file on the same edit page. Moving between files
// writes the edited fields into each file's tag side files; Finish commits them
// into the files, refreshes the files' library rows and recounts album details.
//
// The calling command creates it (CreateForView), feeds it (AddFile), calls
// SetupFileSteps, shows it modally and reads IsFinishing and Committed, through
// TTagEditorWizardTool (TagEditorWizardTool.h); RunTagEditor below does all of
// that on its own.
class TTagEditorWizardDialog : public TAbstractWizardDialog, public ITagEditor {
    Q_OBJECT
public:
    enum TViewKind { ExplorerView = 1, DatabaseView = 2 };

    // Throws ETemplateError when the adjust page cannot read its template.
    explicit TTagEditorWizardDialog(QWidget *owner = nullptr);
    static TTagEditorWizardDialog *CreateForView(QWidget *owner, int viewKind);
    ~TTagEditorWizardDialog() override;

    // A name already listed is ignored; always true.
    bool AddFile(const QString &fileName, int databaseId);
    // Options, picture names and one step per listed file; once, before showing.
    void SetupFileSteps();

    // --- ITagEditor
    TToolFileList *GetFileList() override { return &m_files; }
    bool GetUseCapitalizer() override;
    bool GetSaveID31() override;
    bool GetSaveLyrics3() override;
    QString GetNextFileName() override;
    int GetFilePosition() override;
    void RefreshPictureNames() override;

    // --- the wizard
    void FinishWizard() override;
    void ShowCurrentPage() override;
    void StartWizard() override;
    void GoNext() override;
    void GoBack() override;
    // Every way of closing: the result, and the question when unsaved edits would go.
    void done(int result) override;

    // Builds the edit page from "Last Template", or from the built-in default
    // written as "dtegenerated.xml" into the data folder (the setting stays).
    void LoadTemplate();
    // Loads the shown step's file into the edit page.
    void LoadCurrentFile();
    // "All >>": every remaining step is passed without showing the edit page.
    void All();
    void LoadOptions();
    void SaveOptions();

    // --- the file-name-to-tag panel
    // A new engine over the template folder, the panel's options from the settings.
    void SetupFileNameToTag();
    // The panel's enabled states, then the filling.
    void UpdateFileNameToTagControls();
    // Fills the edit page's fields from the current file's name.
    void ApplyFileNameToTag();
    void TemplateComboChange();
    // Inserts a code of the "Codes" menu at the template box's caret.
    void CodeClickHandler(const QString &code);
    // Whether a file-name-to-tag engine exists.
    bool HasFileNameEngine() const { return bool(m_fn2tEngine); }

    int ViewKind() const { return m_viewKind; }
    bool AllMode() const { return m_allMode; }
    int Direction() const { return m_direction; }
    // Finish wrote at least one changed file (or its row).
    bool Committed() const { return m_committed; }
    // What Finish could not write, as the closing message named it.
    const QList<TTagEditorUnwrittenFile> &Unwritten() const { return m_unwritten; }
    // Replaces the committer's Ogg writer and cache-handler set-up (tests).
    TTagEditorCommitter &CommitterTemplate() { return m_committerTemplate; }

    TTagEditorWizardWelcomePageFrame *WelcomePage() const { return m_welcomePage; }
    TTagEditorAdjustWizardPageFrame *AdjustPage() const { return m_adjustPage; }
    TTagEditorEditWizardPageFrame *EditPage() const;
    QAction *Action(const QString &name) const;
    const std::array<QString, 3> &PictureSlotTypeNames() const { return m_slotTypeNames; }

    QToolButton *SettingsToolButton = nullptr;
    QToolButton *CapitalizerToolButton = nullptr;
    QToolButton *PlayToolButton = nullptr;
    QMenu *CapitalizerPopupMenu = nullptr;
    QMenu *OptionsPopupMenu = nullptr;
    QTabBar *TabControl = nullptr;
    TCollapsibleSection *FN2TrmPanel = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *TemplateCombo = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *StrippedFilenameEdit = nullptr;
    QLabel *GreenImage = nullptr;
    QLabel *RedImage = nullptr;
    QToolButton *CLVSpeedButton1 = nullptr;
    QWidget *FN2TButtonPanel = nullptr;
    QToolButton *UseFN2TButton = nullptr;
    QToolButton *ManualFilenameReadingButton = nullptr;
    QToolButton *OverwriteExistingButton = nullptr;
    QToolButton *FN2TSettingsCLVSpeedButton = nullptr;
    QWidget *CodesPanel = nullptr;
    QToolButton *FN2TPJMenuSpeedButton = nullptr;
    QMenu *CodesPopupMenu = nullptr;
    QFrame *BottomBevel = nullptr;
    QPushButton *AllButton = nullptr;

private:
    void createActions();
    QAction *newAction(const char *name, const char *caption, bool checkable = false);
    void createToolBar();
    QToolButton *addToolButton(const char *name, QAction *action, bool shown = true);
    void createBottom();
    void createFileNameToTagPanel();
    void createCodesMenu();
    void showFileNameMatch(bool matched);
    void setReadingMode(bool manual);
    void fillFromFileName(const TFilenameTagFields &fields);
    QString engineFileName() const;
    void runFileNameSettings();
    void rebuildEditPage();
    void commitFiles();
    void keepToolBarOnTop();
    bool anyFileProcessed() const;
    void removeSideFiles();
    bool checked(const char *action) const;
    void storeCurrentFile();
    void runSubtrackEditor();
    void playCurrentFile();
    TRegZelvar &settings();

    TToolFileList m_files;
    TTagEditorWizardWelcomePageFrame *m_welcomePage = nullptr;
    TTagEditorAdjustWizardPageFrame *m_adjustPage = nullptr;
    QPointer<TTagEditorEditWizardPageFrame> m_editPage;
    TTagEditorCommitter m_committerTemplate;
    QList<TTagEditorUnwrittenFile> m_unwritten;
    std::array<QString, 3> m_slotTypeNames;
    std::array<QString, 3> m_slotCaptions;
    TRegZelvar m_ownSettings;
    int m_viewKind = ExplorerView;
    int m_direction = 1;
    bool m_allMode = false;
    bool m_committed = false;
    // The user changed a field of a step stored since: closing asks first.
    bool m_userEdited = false;
    bool m_reverting = false;
    bool m_editPageBuilt = false;
    // The file-name-to-tag panel.
    std::unique_ptr<IFilenameTagParser> m_fn2tEngine;
    bool m_handChosenTemplate = false;
    bool m_fn2tPanelShown = false;
    bool m_fn2tUseFullPath = false;
    bool m_fn2tVerbose = false;
    int m_fn2tMatchMode = 1;
};

// What the tag-editor command hands over.
struct TTagEditorFile {
    QString FileName;
    int DatabaseId = -1;
};

struct TTagEditorRequest {
    QWidget *Owner = nullptr;
    int ViewKind = TTagEditorWizardDialog::ExplorerView;
    QList<TTagEditorFile> Files;
    // "actDatabaseMode": Finish writes no file and only refreshes library rows.
    bool DatabaseMode = false;
    // The library connection when the run is to be one transaction (the database
    // view): committed when Finish changed anything, rolled back otherwise.
    TSqlConnection *Transaction = nullptr;
};

struct TTagEditorOutcome {
    // The dialog could be created and was shown.
    bool Shown = false;
    bool Finished = false;
    bool Changed = false;
};

// Creates, feeds and shows the tag editor modally, for a caller without the
// command list's launcher. A dialog that cannot be created (its template cannot
// be read) is reported in a message and not shown; an empty file list shows
// nothing.
TTagEditorOutcome RunTagEditor(const TTagEditorRequest &request);
