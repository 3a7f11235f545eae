#include "InstallTagTools.h"

#include "FilenameToTagTools.h"
#include "SaveWizardTemplateDialogForm.h"

#include "mainwindow/gui/ToolFactory.h"

void InstallTagTools()
{
    ToolFactory().TemplateDialog.Set([](QWidget *owner) -> std::unique_ptr<ITemplateDialog> {
        return std::make_unique<TTemplateDialogTool>(owner);
    });
    InstallFilenameToTag();
}
