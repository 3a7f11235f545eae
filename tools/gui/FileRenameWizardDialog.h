#pragma once

#include "FilerenameWizardPreviewFrame.h"

#include "foundation/core/ToolFileList.h"
#include "foundation/gui/AbstractWizard.h"
#include "mainwindow/gui/ToolInterfaces.h"

class TAbstractWizardWelcomePageFrame;
class TFileRenameWizardCustomFolderFrame;
class TWizardSelectTemplatePage;

// The file-rename wizard: welcome, template choice, name structure, preview and
// run. Renames only on disk and in its file list; the command that started it
// applies the recorded names to the lists and the library.
class TFileRenameWizardDialog : public TAbstractWizardDialog,
                                public IFileRenameWizard,
                                public IFileRenameWizardForm {
    Q_OBJECT
public:
    enum Page { WelcomePage = 0, TemplatePage = 1, StructurePage = 2, PreviewPage = 3 };

    explicit TFileRenameWizardDialog(QWidget *owner);
    // Stores the volume choice, the mode and the template for the next time.
    ~TFileRenameWizardDialog() override;

    // IFileRenameWizard
    bool AddFile(const QString &fileName, qint32 id) override;
    const TToolFileList &GetFileList() const override { return m_files; }
    bool MovedFiles() const override;
    int Execute() override { return exec(); }
    bool Changed() const override { return IsFinishing(); }

    // IFileRenameWizardForm
    TToolFileList &GetFiles() override { return m_files; }
    quint8 GetMode() const override;

    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;

    QString TemplateFile() const { return m_templateFile; }
    TAbstractWizardWelcomePageFrame *Welcome() const { return m_welcome; }
    TWizardSelectTemplatePage *TemplateChoice() const { return m_templatePage; }
    TFileRenameWizardCustomFolderFrame *Structure() const { return m_structure; }
    TFilerenameWizardPreviewFrame *Preview() const { return m_preview; }

private:
    void preparePreview();

    TToolFileList m_files;
    TAbstractWizardWelcomePageFrame *m_welcome = nullptr;
    TWizardSelectTemplatePage *m_templatePage = nullptr;
    TFileRenameWizardCustomFolderFrame *m_structure = nullptr;
    TFilerenameWizardPreviewFrame *m_preview = nullptr;
    QString m_templateFile;
    bool m_templatePageShown = false;
    int m_shownIndex = -1;
};
