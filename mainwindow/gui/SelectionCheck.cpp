/*
 * Settles whether a command has files to work on, asking for rows first, then for a selection, and
 * selecting by type last. The scope guard reattaches the change handler on each way out.
 */
#include "SelectionCheck.h"

#include "CLVContainer.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"

#include <QScopeGuard>

bool EnsureSelection(TCLVContainer &list, bool showMessage, bool allowOgg, bool allowMusepack, bool allowWMA)
{
    list.DetachChangeHandler();
    const auto attach = qScopeGuard([&list] { list.AttachChangeHandler(); });
    TZvGlobal *global = ZvGlobal();
    // Without filling the rows: in the explorer that reads every file.
    if (!list.GetFirstNode().isValid()) {
        if (showMessage)
            MessageService::ShowInformation(global->GetMiscText(63));
        return false;
    }
    if (list.GetSelectedCount() > 0)
        return true;
    if (!global->Settings().GetAutoSelectItems()) {
        const int rows = list.GetItemCount();
        QString question = global->GetMiscText(64);
        // A single row gets its own text, 105, with text 64 as the fallback.
        if (rows == 1)
            question =
                TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 105, question);
        // Only the first %d is filled in; a text without one is asked as it stands.
        const qsizetype at = question.indexOf(QLatin1String("%d"));
        if (at >= 0)
            question.replace(at, 2, QString::number(rows));
        if (!MessageService::AskYesNo(question))
            return false;
    }
    list.SelectFilesOfTypes(allowOgg, allowMusepack, allowWMA);
    // Counted again, since the list may hold no file of an allowed type.
    return list.GetSelectedCount() > 0;
}
