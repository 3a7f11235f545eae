#pragma once

#include "TagEditorWizardDialogUnit.h"

#include "mainwindow/gui/DatabaseToolAdapters.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <memory>

// The tag editor wizard as the tag-editor command sees it. The command owns the
// database transaction around the run; the tool only reports whether Finish wrote.
class TTagEditorWizardTool : public ITagEditorWizard {
public:
    // Null after the error message when the dialog cannot read its template.
    static std::unique_ptr<TTagEditorWizardTool> Create(QWidget *owner, int viewKind);

    bool AddFile(const QString &fileName, qint32 id) override { return m_form->AddFile(fileName, id); }
    void SetupFileSteps() override { m_form->SetupFileSteps(); }
    int Execute() override { return m_form.exec(); }
    bool Changed() const override { return m_form->IsFinishing() && m_form->Committed(); }

    TTagEditorWizardDialog *Dialog() const { return m_form.operator->(); }

private:
    explicit TTagEditorWizardTool(TTagEditorWizardDialog *dialog) : m_form(dialog) {}

    DatabaseTools::TOwnedForm<TTagEditorWizardDialog> m_form;
};
