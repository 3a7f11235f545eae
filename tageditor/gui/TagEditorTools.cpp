#include "TagEditorTools.h"

#include "QuickTagEditorFrameUnit.h"
#include "SubtrackWizardTool.h"
#include "TagEditorWizardTool.h"

#include "tageditor/core/GetBPM.h"

#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/StartupManager.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QDialog>

namespace {

// The template dialog's kind for tag-editor templates.
constexpr int kTagEditorTemplates = 5;

void notAvailable(int text, const char *english)
{
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Tag Editor Strings"), text, QLatin1String(english)));
}

} // namespace

void TTagEditorTools::Reset()
{
    OpenTemplate = [](QWidget *) {
        notAvailable(11, "The template chooser is not available yet.");
        return QString();
    };
    SaveTemplate = [](QWidget *, QString &, QString &) {
        notAvailable(11, "The template chooser is not available yet.");
        return false;
    };
    SettingsAtPage = [](QWidget *, int page) {
        const TDatabaseGuiContext &context = DatabaseGuiContext();
        if (context.ExecuteSettingsAtPage)
            return context.SettingsAtPage(page) == 1;
        notAvailable(12, "The settings dialog is not available yet.");
        return false;
    };
    MPEGAnalyzer = [](QWidget *, const QString &) {
        notAvailable(13, "The MPEG analyzer is not available yet.");
    };
    PictureFormats = [](QWidget *) {
        notAvailable(14, "The picture formats dialog is not available yet.");
        return false;
    };
    MakeFilenameParser = nullptr;
}

TTagEditorTools &TagEditorTools()
{
    static TTagEditorTools tools = [] {
        TTagEditorTools defaults;
        defaults.Reset();
        return defaults;
    }();
    return tools;
}

void InstallTagEditorTools()
{
    ToolFactory().TagEditor.Set([](QWidget *owner, int viewKind) -> std::unique_ptr<ITagEditorWizard> {
        return TTagEditorWizardTool::Create(owner, viewKind);
    });
    ToolFactory().SubtrackWizard.Set([](QWidget *owner) -> std::unique_ptr<ISubtrackWizard> {
        return std::make_unique<TSubtrackWizardTool>(owner);
    });
    SetQuickTagEditorFactory([](QWidget *parent, QAction *wordPrefs) {
        return std::make_unique<TQuickTagEditorFrame>(parent, wordPrefs);
    });
    // The analysis library is looked for where the start-up checked for it.
    TGetBPM::SetLibraryFolders(TStartupManager::LibraryFolders());

    TTagEditorTools &tools = TagEditorTools();
    tools.OpenTemplate = [](QWidget *owner) {
        QString path;
        QString description;
        return ToolFactory().ChooseTemplate(owner, kTagEditorTemplates, false, path, description) ? path
                                                                                                  : QString();
    };
    tools.SaveTemplate = [](QWidget *owner, QString &fileName, QString &description) {
        return ToolFactory().ChooseTemplate(owner, kTagEditorTemplates, true, fileName, description);
    };
    tools.SettingsAtPage = [](QWidget *owner, int page) {
        return ToolFactory().ExecuteSettingsAtPage(owner, page) == QDialog::Accepted;
    };
    tools.MPEGAnalyzer = [](QWidget *owner, const QString &fileName) {
        const std::unique_ptr<IMPEGAnalyzer> analyzer = ToolFactory().MPEGAnalyzer.Create(owner);
        if (!analyzer)
            return;
        analyzer->AddFile(fileName, 0);
        analyzer->AnalyzeAll();
        analyzer->Execute();
    };
    tools.PictureFormats = [](QWidget *owner) {
        const std::unique_ptr<IToolWindow> dialog = ToolFactory().PictureFormats.Create(owner);
        return dialog && dialog->Execute() == QDialog::Accepted;
    };
}
