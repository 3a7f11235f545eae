#include "TagDeleteManager.h"
#include "WorkFileGuard.h"

#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QFile>

namespace {

constexpr int kProgressDeletion = 3;

// Waits until the file may be written; says so when it stays in use.
bool waitForFileToDelete(const QString &fileName)
{
    TCacheHandler handler;
    if (handler.WaitUntilFileFree(fileName))
        return true;
    QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 73,
        QStringLiteral("The tags of %s were not saved: the file stayed in use."));
    MessageService::ShowInformation(text.replace(QLatin1String("%s"), fileName));
    return false;
}

} // namespace

bool TTagDeleteManager::DeleteTags(const QString &fileName, bool keepID32, bool keepID31, bool keepLyrics3)
{
    if (!waitForFileToDelete(fileName))
        return false;
    TMP3Object tag(false, false, TagModelServices::overrideReadonly());
    if (tag.RewriteKeepingTags(fileName, keepID31, keepID32, keepLyrics3))
        return true;
    Log(QStringLiteral("tags of %1 not deleted: %2").arg(fileName, tag.LastError), LogLevel::Error);
    return false;
}

bool TTagDeleteManager::DeleteOggTags(const QString &fileName)
{
    if (!waitForFileToDelete(fileName))
        return false;
    QString error;
    if (ClearOggComments(fileName, TagModelServices::overrideReadonly(), &error))
        return true;
    Log(QStringLiteral("comments of %1 not deleted: %2").arg(fileName, error), LogLevel::Error);
    return false;
}

bool TTagDeleteManager::ClearOggComments(const QString &fileName, bool overrideReadonly, QString *error)
{
    TMP3Object tag(false, false, overrideReadonly);
    TWorkFileGuard work{NewTagSideFileName(QStringLiteral("~ogg"))};
    tag.LastError.clear();
    tag.ClearVorbisComments(fileName, work.Name);
    if (error)
        *error = tag.LastError;
    return tag.LastError.isEmpty();
}

bool TTagDeleteManager::RemovePictures(const QString &fileName)
{
    // Only ID3v2 tags hold pictures the tag model writes.
    if (IsOggFileName(fileName) || IsWMAFileName(fileName))
        return true;
    TMP3Object tag(false, false, TagModelServices::overrideReadonly());
    if (!tag.LoadTags(fileName, true, true, true, true)) {
        Log(QStringLiteral("pictures of %1 not removed: %2").arg(fileName, tag.LastError), LogLevel::Error);
        return false;
    }
    tag.ClearPictures();
    // Only the ID3v2 tag goes back: the commit keeps every byte behind it, so the
    // ID3v1 block and the Lyrics3 tag stay exactly as they are rather than being
    // written again from copies.
    return CommitTagSideFiles(tag, fileName, false).Ok();
}

bool TTagDeleteManager::DeleteTagsOfFiles(const QStringList &files, bool databaseView,
                                          const TTagDeleteKinds &kinds)
{
    const TTagToolsHost &host = TagToolsHost();
    host.clearTempLists();
    if (files.isEmpty())
        return true;
    QStringList notWritten;
    {
        TJobProgressScope progress(host.progress(), kProgressDeletion, false);
        progress->SetProgressRange(int(files.size()));
        TagModelServices::BusyCursor busy;
        // Also when an exception passes: the files done so far have changed.
        struct TAlbumsAfter {
            const TTagToolsHost &Host;
            const QStringList &Files;
            ~TAlbumsAfter() { Host.updateAlbumDetails(Files); }
        } albums{host, files};
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            bool written = true;
            if (kinds.Ogg) {
                if (IsOggFileName(fileName))
                    written = DeleteOggTags(fileName);
            } else {
                written = DeleteTags(fileName, !kinds.ID32, !kinds.ID31, !kinds.Lyrics3);
            }
            if (!written)
                notWritten << fileName;
            host.refreshFileRecord(fileName);
            progress->SetProgress(int(i), fileName);
            host.processEvents();
        }
    }
    host.clearTempLists();
    if (databaseView)
        EventManager().Broadcast(ZvEvent::TagsSynchronised);
    EventManager().Broadcast(ZvEvent::TagUpdateFinished);
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not deleted:"), notWritten);
    return notWritten.isEmpty();
}
