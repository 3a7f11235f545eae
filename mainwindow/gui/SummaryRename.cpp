#include "SummaryRename.h"

#include "controls/SharedMessageBoxes.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/TagModelServices.h"

#include <QFileInfo>

namespace {

// The player follows the file to its new name, so that a play of the file it played, or
// of an entry of it, finds the file there.
void tellPlayerOfRename(const QString &oldName, const QString &newName)
{
    TZvGlobal *global = ZvGlobal();
    auto *link = global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    if (!link)
        return;
    try {
        link->PlayerFileRenamed(oldName, newName);
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: rename: ") + e.message(), LogLevel::Error);
        MessageService::ShowWarning(
            QStringLiteral("The player was not told the new name of %1:\r%2").arg(oldName, e.message()));
    }
}

} // namespace

TSummaryRename RenameToTypedName(QWidget *parent, const QString &oldName, const QString &typed)
{
    TSummaryRename rename;
    const QFileInfo old(oldName);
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
        player.stop();
    }
    const FileOps::TItemResult result = FileOps::Rename(oldName, rename.NewFileName);
    rename.Kind = result.Succeeded() ? TSummaryRename::Renamed : TSummaryRename::Failed;
    rename.Target = result.Target;
    rename.Error = result.Error;
    if (result.Succeeded())
        tellPlayerOfRename(oldName, result.Target);
    return rename;
}
