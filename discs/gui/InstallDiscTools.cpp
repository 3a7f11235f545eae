/*
 * Registers factories rather than objects: each lambda builds its object only when it is called
 * and hands it over through a unique_ptr. The first two go to the setters for the CDDB client's
 * dialogs and the handler's prompts, the others into the slots of ToolFactory().
 */
#include "InstallDiscTools.h"

#include "AddAudioCDWizardDialog.h"
#include "CDDBSelectTracksToolBaseForm.h"
#include "CDDBWizardForm.h"
#include "CDWriteWizardDialog.h"
#include "CddbDialogs.h"

#include "discs/core/CDDBHandlerUnit2.h"
#include "foundation/core/MessageService.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/AudioCdDevice.h"

#include <QWidget>

void InstallDiscTools()
{
    CddbControlUi::SetFactory([] { return std::make_unique<TCddbWidgetUi>(); });
    CDDBHandlerPrompts::SetFactory([] { return std::make_unique<TCDDBHandlerWidgetPrompts>(); });
    ToolFactory().CDDBHandler.Set([](QWidget *owner, TToolFileList *files) -> std::unique_ptr<ICDDBHandler> {
        // The window comes from the owner only when there is one, so a null owner gives a null
        // window.
        return std::make_unique<TCDDBHandler>(owner, owner ? owner->window() : nullptr, files);
    });
    ToolFactory().CDDBWizard.Set([](QWidget *owner, int viewKind) -> std::unique_ptr<ICDDBWizard> {
        std::unique_ptr<TCDDBW_BaseForm> wizard = TToolBaseForm::CreateProgramTool<TCDDBW_BaseForm>(owner);
        // Set before the wizard is returned as an ICDDBWizard, so the caller receives it already
        // configured.
        wizard->SetViewKind(viewKind);
        return wizard;
    });
    ToolFactory().AudioCDWizard.Set([]() -> std::unique_ptr<IToolWindow> {
        // The wizard reads the disc in the drive and nothing else: without a drive
        // that is said before its pages, or its CDDB client's profile question.
        if (AudioCdDevice::Devices().isEmpty()) {
            MessageService::ShowError(TCddbControl::NoDriveText());
            // Null stands for "no wizard"; the user has already been told why.
            return nullptr;
        }
        return std::make_unique<TAddAudioCDWizardDialog>(nullptr);
    });
    ToolFactory().CDWriteWizard.Set([](QWidget *owner) -> std::unique_ptr<ICDWriteWizard> {
        return std::make_unique<TCDWriteWizardDialog>(owner);
    });
}
