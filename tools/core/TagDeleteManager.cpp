#include "TagDeleteManager.h"
#include "WorkFileGuard.h"

#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TagSideFileCommit.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MP3ObjectConstUnit.h"
#include "tagmodel/TagModelServices.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kProgressDeletion = 3;

// Waits until the file may be written. When it stays in use, says so: into
// reason when one is asked for, else in a box.
bool waitForFileToDelete(const QString &fileName, QString *reason)
{
    TCacheHandler handler;
    if (handler.WaitUntilFileFree(fileName))
        return true;
    QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 73,
        QStringLiteral("The tags of %s were not saved: the file stayed in use."));
    text.replace(QLatin1String("%s"), fileName);
    if (reason)
        *reason = text;
    else
        MessageService::ShowInformation(text);
    return false;
}

// Files the batch can do something for: Ogg files in Ogg mode, else the files
// that can hold ID3 and Lyrics3 tags.
bool anyFileToDo(const QStringList &files, const TTagDeleteKinds &kinds)
{
    return std::any_of(files.begin(), files.end(), [&kinds](const QString &file) {
        return kinds.Ogg ? IsOggFileName(file) : !IsOggFileName(file) && !IsWMAFileName(file);
    });
}

// Whether the file holds one of the MPEG kinds asked for; one that cannot be read
// is left to the rewrite, which says why.
bool holdsAKindToDelete(const QString &fileName, const TTagDeleteKinds &kinds)
{
    TMP3Object probe(false, false, false);
    if (!probe.LoadTags(fileName, false, false, false, false))
        return true;
    const quint8 held = probe.GetTagPresence();
    using namespace MP3ObjectConst;
    return (kinds.ID32 && (held & kHasID32)) || (kinds.ID31 && (held & kHasID31)) ||
           (kinds.Lyrics3 && (held & kHasLyrics3));
}

// "ID3 v1.x", "ID3 v2.x or Lyrics3 v2.0", ... as the commands name the kinds.
QString kindNames(const TTagDeleteKinds &kinds)
{
    QStringList names;
    if (kinds.ID32)
        names << QStringLiteral("ID3 v2.x");
    if (kinds.ID31)
        names << QStringLiteral("ID3 v1.x");
    if (kinds.Lyrics3)
        names << QStringLiteral("Lyrics3 v2.0");
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

void reportNothingToDelete(const QStringList &files, const TTagDeleteKinds &kinds)
{
    if (files.isEmpty())
        return;
    constexpr int kNamed = 30;
    QStringList lines = files.mid(0, kNamed);
    if (files.size() > kNamed)
        lines << QStringLiteral("... and %1 more").arg(files.size() - kNamed);
    MessageService::ShowInformation(
        (files.size() == 1
             ? QStringLiteral(
                   "There was nothing to delete: this file holds no %1 tag and was left as it was.")
             : QStringLiteral(
                   "There was nothing to delete: these files hold no %1 tag and were left as they were."))
            .arg(kindNames(kinds)) +
        QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

} // namespace

bool TTagDeleteManager::DeleteTags(const QString &fileName, bool keepID32, bool keepID31, bool keepLyrics3,
                                   QString *reason)
{
    if (!waitForFileToDelete(fileName, reason))
        return false;
    TMP3Object tag(false, false, TagModelServices::overrideReadonly());
    if (tag.RewriteKeepingTags(fileName, keepID31, keepID32, keepLyrics3))
        return true;
    Log(QStringLiteral("tags of %1 not deleted: %2").arg(fileName, tag.LastError), LogLevel::Error);
    if (reason)
        *reason = tag.LastError;
    return false;
}

bool TTagDeleteManager::DeleteOggTags(const QString &fileName, QString *reason)
{
    if (!waitForFileToDelete(fileName, reason))
        return false;
    QString error;
    if (ClearOggComments(fileName, TagModelServices::overrideReadonly(), &error))
        return true;
    Log(QStringLiteral("comments of %1 not deleted: %2").arg(fileName, error), LogLevel::Error);
    if (reason)
        *reason = error;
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
    if (!anyFileToDo(files, kinds)) {
        MessageService::ShowInformation(
            kinds.Ogg
                ? QStringLiteral("None of the selected files is an Ogg Vorbis file: no tags were deleted.")
                : QStringLiteral("None of the selected files can hold ID3 or Lyrics3 tags (Ogg Vorbis "
                                 "and WMA files keep theirs in their own form): no tags were deleted."));
        return true;
    }
    QList<TFileNotWritten> notWritten;
    // The tag model's boxes are held back: each file's reason goes into the one
    // summary at the end.
    TTagModelMessageCollector collector;
    QStringList kept;
    // Files without a kind to delete keep every byte and their time, and their rows and
    // albums stay as they are: nothing of them is read again.
    QStringList nothingToDelete;
    {
        TJobProgressScope progress(host.progress(), kProgressDeletion, false);
        progress->SetProgressRange(int(files.size()));
        TagModelServices::BusyCursor busy;
        // Also when an exception passes: the files done so far have changed.
        struct TAlbumsAfter {
            const TTagToolsHost &Host;
            const QStringList &Files;
            const QStringList &LeftAlone;
            ~TAlbumsAfter()
            {
                const QSet<QString> alone(LeftAlone.cbegin(), LeftAlone.cend());
                QStringList changed;
                for (const QString &file : Files)
                    if (!alone.contains(file))
                        changed << file;
                if (!changed.isEmpty())
                    Host.updateAlbumDetails(changed);
            }
        } albums{host, files, nothingToDelete};
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            collector.Messages.clear();
            bool written = true;
            bool leftAlone = false;
            QString reason;
            if (kinds.Ogg) {
                if (IsOggFileName(fileName))
                    written = DeleteOggTags(fileName, &reason);
            } else if (!IsOggFileName(fileName) && !IsWMAFileName(fileName) &&
                       !holdsAKindToDelete(fileName, kinds)) {
                nothingToDelete << fileName;
                leftAlone = true;
            } else {
                written = DeleteTags(fileName, !kinds.ID32, !kinds.ID31, !kinds.Lyrics3, &reason);
            }
            if (!written) {
                if (reason.isEmpty() && !collector.Messages.isEmpty())
                    reason = collector.Messages.last();
                if (reason.isEmpty())
                    reason = QStringLiteral("The file was not changed.");
                notWritten.append({fileName, reason});
                // Those say the reason again.
                collector.Messages.clear();
            }
            if (!leftAlone)
                host.refreshFileRecord(fileName);
            // What writing and reading the file again said besides.
            kept << collector.Messages;
            progress->SetProgress(int(i), fileName);
            host.processEvents();
        }
    }
    host.clearTempLists();
    // The database view reads its rows again from the files; none changed when every
    // file was left as it was.
    if (databaseView && nothingToDelete.size() < files.size())
        EventManager().Broadcast(ZvEvent::TagsSynchronised);
    EventManager().Broadcast(ZvEvent::TagUpdateFinished);
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not deleted:"), notWritten);
    reportNothingToDelete(nothingToDelete, kinds);
    collector.Messages = kept;
    collector.ShowKept();
    return notWritten.isEmpty();
}
