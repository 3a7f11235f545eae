/*
 * Supplies the callable entries through which the tag editor reaches dialogs, the desktop and the
 * plug-ins. One shared set is built on first use with defaults, some of which only show a message
 * while others already do the real work. At start-up the installer registers the editor's own
 * windows with the tool factory, then replaces some entries by lambdas that ask that factory.
 * Those lambdas look at the factory on each call, so a creator plugged in later is found without
 * installing again.
 */
#include "TagEditorTools.h"

#include "BPMCounterToolBaseForm.h"
#include "CDDBQueryDialogBaseFormUnit.h"
#include "IPLMCLToolBaseFormUnit.h"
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
#include "foundation/core/PluginManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ConnectionCheck.h"
#include "mainwindow/core/PluginsAddress.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The template dialog's kind for tag-editor templates.
constexpr int kTagEditorTemplates = 5;

void notAvailable(int text, const char *english)
{
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Tag Editor Strings"), text, QLatin1String(english)));
}

// "Caption|*.a;*.b|..." as Qt writes filters: "Caption (*.a *.b);;...".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Captions and patterns come in pairs, hence the step of two. The bound i + 1 drops a last
    // caption that has no pattern, and an empty filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString caption = parts[i];
        // The caption may already name its patterns.
        const qsizetype open = caption.indexOf(QLatin1String(" ("));
        // Qt reads the patterns from the parentheses, so an existing list is cut off first:
        // "Images (*.jpg)|*.jpg;*.png" becomes "Images (*.jpg *.png)" and not a caption with two
        // lists.
        if (open >= 0)
            caption.truncate(open);
        filters << QStringLiteral("%1 (%2)").arg(caption, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

// Reassigns every entry, so whatever InstallTagEditorTools or a test put there is lost. The
// installer has to run again before the set reaches the tool factory.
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
        // The seam is tested when the dialog is wanted, not when the default is set, so it may be
        // filled at any later time. The 1 compared with is the value of QDialog::Accepted.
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
    // These two stay empty instead of showing a message. A caller must test them first, because
    // calling an empty std::function throws std::bad_function_call.
    MakeFilenameParser = nullptr;
    MakeCDDBHandler = nullptr;
    ChooseOpenFile = [](QWidget *owner, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), qtFilter(filter));
    };
    ChooseSaveFile = [](QWidget *owner, const QString &fileName, const QString &defaultExtension,
                        const QString &filter) {
        // A dialog object is used because the static getSaveFileName() takes no default suffix.
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(qtFilter(filter));
        dialog.setDefaultSuffix(defaultExtension);
        dialog.selectFile(fileName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    CheckConnection = [] { return TConnectionCheck::CheckConnection(); };
    PluginQuery = [](quint32 mask, const QString &artist, const QString &album, const QString &title, int index) {
        return TPluginQueryForm::Execute(mask, artist, album, title, index);
    };
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    EditPeopleList = [](QWidget *owner, bool musicianCredits, QString &text) {
        return musicianCredits ? TIPLMCLToolBaseForm::EditMusicianCredits(text, owner)
                               : TIPLMCLToolBaseForm::EditInvolvedPeople(text, owner);
    };
    CountBPM = [](QWidget *owner, QString &text) { return TBPMCounterToolBaseForm::Execute(text, owner); };
    Plugins = [] {
        QList<TTagEditorPlugin> plugins;
        TZvGlobal *global = ZvGlobal();
        // Each plug-in gets an entry, even one with no capability asked for here. Leaving one out
        // would shift the positions, and PluginQuery would then be given the index of another
        // plug-in.
        for (int i = 0; global && i < global->GetPluginCount(); ++i) {
            const TAbstractZvPlugin *plugin = global->GetPlugin(i);
            TTagEditorPlugin entry;
            entry.Name = plugin->Name();
            entry.ArtistPicture = plugin->HasCapability(TAbstractZvPlugin::ArtistPicture);
            entry.AlbumPicture = plugin->HasCapability(TAbstractZvPlugin::AlbumPicture);
            entry.Lyrics = plugin->HasCapability(TAbstractZvPlugin::Lyrics);
            entry.Biography = plugin->HasCapability(TAbstractZvPlugin::ArtistData);
            plugins << entry;
        }
        return plugins;
    };
    PluginsAddress = [] { return TPluginsAddress::Address(); };
    ChooseCDDBMode = [](QWidget *owner) { return TCDDBQueryDialogBaseForm::ChooseMode(owner); };
}

TTagEditorTools &TagEditorTools()
{
    // The initialiser runs once, on the first call, and Reset() has filled the set before anyone
    // can read it. Callers share this object by reference, so a replaced entry is seen everywhere
    // at once.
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

    // Only the entries assigned below change. The others keep their defaults, so
    // MakeFilenameParser is still empty afterwards.
    TTagEditorTools &tools = TagEditorTools();
    tools.OpenTemplate = [](QWidget *owner) {
        QString path;
        QString description;
        // The condition runs before the result is picked, so path is already filled when it is
        // returned. After Cancel whatever path holds is dropped, and the description is not passed
        // on in either case.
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
        // The analyzer lives until this lambda returns, which is after Execute(). When none can be
        // created the call ends without doing anything.
        const std::unique_ptr<IMPEGAnalyzer> analyzer = ToolFactory().MPEGAnalyzer.Create(owner);
        if (!analyzer)
            return;
        analyzer->AddFile(fileName, 0);
        analyzer->AnalyzeAll();
        analyzer->Execute();
    };
    tools.MakeCDDBHandler = [](QWidget *owner, TToolFileList *files) -> std::unique_ptr<ICDDBHandler> {
        // Once installed, the entry itself is set even while no CD tool is plugged in. Callers
        // must therefore test the returned handler for null as well as the entry.
        return ToolFactory().CDDBHandler.IsAvailable() ? ToolFactory().CDDBHandler.Create(owner, files) : nullptr;
    };
    tools.PictureFormats = [](QWidget *owner) {
        const std::unique_ptr<IToolWindow> dialog = ToolFactory().PictureFormats.Create(owner);
        // A dialog that could not be created gives the same false as Cancel.
        return dialog && dialog->Execute() == QDialog::Accepted;
    };
}
