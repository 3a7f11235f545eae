#include "InstallDiscTools.h"

#include "CDWriteWizardDialog.h"
#include "CddbDialogs.h"

#include "mainwindow/gui/ToolFactory.h"

void InstallDiscTools()
{
    CddbControlUi::SetFactory([] { return std::make_unique<TCddbWidgetUi>(); });
    ToolFactory().CDWriteWizard.Set([](QWidget *owner) -> std::unique_ptr<ICDWriteWizard> {
        return std::make_unique<TCDWriteWizardDialog>(owner);
    });
}
