#include "InstallDiscTools.h"

#include "CDDBSelectTracksToolBaseForm.h"
#include "CDWriteWizardDialog.h"
#include "CddbDialogs.h"

#include "discs/core/CDDBHandlerUnit2.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QWidget>

void InstallDiscTools()
{
    CddbControlUi::SetFactory([] { return std::make_unique<TCddbWidgetUi>(); });
    CDDBHandlerPrompts::SetFactory([] { return std::make_unique<TCDDBHandlerWidgetPrompts>(); });
    ToolFactory().CDDBHandler.Set([](QWidget *owner, TToolFileList *files) -> std::unique_ptr<ICDDBHandler> {
        return std::make_unique<TCDDBHandler>(owner, owner ? owner->window() : nullptr, files);
    });
    ToolFactory().CDWriteWizard.Set([](QWidget *owner) -> std::unique_ptr<ICDWriteWizard> {
        return std::make_unique<TCDWriteWizardDialog>(owner);
    });
}
