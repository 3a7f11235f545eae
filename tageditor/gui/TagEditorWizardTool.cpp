/*
 * Turns a template failure while the wizard dialog is being built into an error message and a null
 * result, which callers must test for.
 */
#include "TagEditorWizardTool.h"

#include "tageditor/core/DTETemplateHandlerUnit.h"

#include "foundation/core/MessageService.h"

std::unique_ptr<TTagEditorWizardTool> TTagEditorWizardTool::Create(QWidget *owner, int viewKind)
{
    try {
        return std::unique_ptr<TTagEditorWizardTool>(
            new TTagEditorWizardTool(TTagEditorWizardDialog::CreateForView(owner, viewKind)));
    } catch (const ETemplateError &e) {
        MessageService::ShowError(e.message());
        return nullptr;
    }
}
