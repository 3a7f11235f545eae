/*
 * Deletes the flagged kinds of tag from the files selected in a list: the selection is checked,
 * turned into file names and passed on to TTagDeleteManager.
 */
#include "TagDeleteTool.h"

#include "tools/core/TagDeleteManager.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "mainwindow/gui/CLVContainer.h"
#include "mainwindow/gui/SelectionCheck.h"

namespace {

// Must match the viewKind callers pass for the database view; other values are handled like the
// explorer view.
constexpr int kDatabaseView = 2;

QString deleteToolMiscText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), id, QString::fromUtf8(english));
}

} // namespace

void TTagDeleteTool::DeleteTagsOfSelection(TCLVContainer &list, int viewKind, bool ogg, bool lyrics3, bool id3v1,
                                           bool id3v2)
{
    // Ogg files only in Ogg mode; Musepack files are admitted, WMA files never.
    if (!EnsureSelection(list, true, ogg, true, false))
        return;
    const bool database = viewKind == kDatabaseView;
    QStringList files;
    // Missing files are reported only for the database view. The message does not end the command:
    // the remaining names, possibly none, still go to the manager.
    const bool missing = list.GetSelectedFileNames(files, database, false);
    if (database && missing)
        MessageService::ShowInformation(
            files.isEmpty() ? deleteToolMiscText(66, "None of the selected files could be found.")
                            : deleteToolMiscText(65, "Some of the selected files could not be found; only the "
                                                     "files that exist are used."));
    TTagDeleteKinds kinds;
    kinds.ID32 = id3v2;
    kinds.ID31 = id3v1;
    kinds.Lyrics3 = lyrics3;
    kinds.Ogg = ogg;
    TTagDeleteManager::DeleteTagsOfFiles(files, database, kinds);
}
