/*
 * Renames a file to a typed name while keeping its extension, and reports the outcome as a kind;
 * unchanged and invalid names return before the player is consulted, so they never interrupt
 * playback.
 */
#include "SummaryRename.h"

#include "controls/SharedMessageBoxes.h"
#include "foundation/core/FileOps.h"
#include "tagmodel/TagModelServices.h"

#include <QFileInfo>

TSummaryRename RenameToTypedName(QWidget *parent, const QString &oldName, const QString &typed)
{
    TSummaryRename rename;
    const QFileInfo old(oldName);
    // Only the part after the last dot is kept: "a.tar.gz" with "b" typed becomes "b.gz".
    rename.NewFileName = typed + (old.suffix().isEmpty() ? QString() : QLatin1Char('.') + old.suffix());
    if (rename.NewFileName == old.fileName())
        return rename;
    if (!FileOps::IsValidName(typed)) {
        // Rename says why such a name fails, and touches nothing for it.
        rename.Kind = TSummaryRename::Invalid;
        rename.Error = FileOps::Rename(oldName, typed).Error;
        return rename;
    }
    TagModelServices::IPlayerControl &player = TagModelServices::playerControl();
    if (player.playingFileName() == oldName) {
        if (!SharedMessageBoxes::AskRetryRenamingPlayedFile(parent, oldName)) {
            rename.Kind = TSummaryRename::Declined;
            return rename;
        }
        // Stopped before the rename, and only once the user agreed; declining leaves the file
        // playing.
        player.stop();
    }
    const FileOps::TItemResult result = FileOps::Rename(oldName, rename.NewFileName);
    rename.Kind = result.Succeeded() ? TSummaryRename::Renamed : TSummaryRename::Failed;
    rename.Target = result.Target;
    rename.Error = result.Error;
    return rename;
}
