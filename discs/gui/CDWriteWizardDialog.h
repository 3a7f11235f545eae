#pragma once

#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "mainwindow/gui/ToolInterfaces.h"

class TCDWriteWizardBurnFrame;
class TCDWriteWizardMoveFrame;
class TCDWriteWizardOptionsFrame;
class TCDWriteWizardWorkFrame;

// The welcome page, whose Next skips the options once the caller chose the mode.
class TCDWriteWizardWelcomeFrame : public TAbstractWizardWelcomePageFrame {
    Q_OBJECT
public:
    explicit TCDWriteWizardWelcomeFrame(QWidget *owner);
    int GetNextPageIndex() override { return m_next; }
    void SetNextPageIndex(int index) { m_next = index; }

private:
    int m_next = 1;
};

// The CD-writing wizard: welcome, options, compilation, move, write.
class TCDWriteWizardDialog : public TAbstractWizardDialog, public ICDWriteWizard {
    Q_OBJECT
public:
    enum Page { WelcomePage = 0, OptionsPage = 1, WorkPage = 2, MovePage = 3, BurnPage = 4 };

    explicit TCDWriteWizardDialog(QWidget *owner);
    ~TCDWriteWizardDialog() override;

    // ICDWriteWizard
    int Execute() override { return exec(); }
    bool Changed() const override { return IsFinishing(); }
    void SetWorkMode(int mode) override;
    // An unreadable file is shown; the files after it are still added.
    void AddSourcePath(const QString &fileName) override;
    bool AddAudioFilesOfFolder(const QString &folder) override;
    // A folder row for each immediate sub-folder, then the compilation page; false when
    // there is none.
    bool AddSubFolders(const QString &folder);
    void GotoPage(int page) override { TAbstractWizardDialog::GotoPage(page); }

    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;

    TCDWriteWizardWelcomeFrame *Welcome() const { return m_welcome; }
    TCDWriteWizardOptionsFrame *Options() const { return m_options; }
    TCDWriteWizardWorkFrame *Work() const { return m_work; }
    TCDWriteWizardMoveFrame *Move() const { return m_move; }
    TCDWriteWizardBurnFrame *Burn() const { return m_burn; }

private:
    TCDWriteWizardWelcomeFrame *m_welcome = nullptr;
    TCDWriteWizardOptionsFrame *m_options = nullptr;
    TCDWriteWizardWorkFrame *m_work = nullptr;
    TCDWriteWizardMoveFrame *m_move = nullptr;
    TCDWriteWizardBurnFrame *m_burn = nullptr;
    int m_shownIndex = -1;
};
