#include "TagEditorTools.h"

#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"

namespace {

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
