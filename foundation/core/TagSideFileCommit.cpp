/*
 * Writes a prepared tag object into an audio file by way of temporary side files, and lets a batch
 * gather the tag model's messages. CommitTagSideFiles saves the side files, waits until the target
 * is free, then takes either the Ogg or the cache handler route; a failure at any step returns
 * early with its kind. The collector stands in for the current user interface while it lives,
 * keeping messages and passing questions on.
 */
#include "TagSideFileCommit.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/FileOps.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Removes the side files on every way out.
struct TSideFiles {
    QString ID32;
    QString ID31;
    QString Ogg;
    ~TSideFiles()
    {
        for (const QString *name : {&ID32, &ID31, &Ogg})
            if (!name->isEmpty())
                QFile::remove(*name);
    }
};

} // namespace

TTagSideFileOutcome CommitTagSideFiles(TMP3Object &tag, const QString &fileName, bool writeID31,
                                       const std::function<void(TCacheHandler &)> &prepareHandler)
{
    const bool ogg = IsOggFileName(fileName);
    TSideFiles sides;
    // Each name is recorded before its file is saved, so the destructor also removes a file left
    // half written. An ID31 name that stays empty means that no such block is saved.
    sides.ID32 = NewTagSideFileName(QStringLiteral("ID32"));
    if (writeID31 && !ogg)
        sides.ID31 = NewTagSideFileName(QStringLiteral("ID31"));
    if (!tag.SaveID32ToFile(sides.ID32) || (!sides.ID31.isEmpty() && !tag.SaveID31ToFile(sides.ID31)))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::SideFileFailed, tag.LastError);

    TCacheHandler handler;
    if (prepareHandler)
        prepareHandler(handler);
    // A file that is gone needs no waiting: the commit below says so.
    if (QFileInfo::exists(fileName) && !handler.WaitUntilFileFree(fileName))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::FileInUse, QString(), kCommitSkipped);
    if (ogg) {
        sides.Ogg = NewTagSideFileName(QStringLiteral("OGG"));
        // The writer reads the stream itself and shows what went wrong.
        TMP3Object target;
        if (!target.CommitID32FileToOgg(fileName, sides.ID32, sides.Ogg))
            return TTagSideFileOutcome::Failed(TTagSideFileOutcome::CommitFailed, target.LastError,
                                               kCommitFailed);
        FileOps::TellWritten(fileName);
        return {};
    }
    const int result = handler.CommitTagFiles(fileName, sides.ID32, sides.ID31);
    if (result != kCommitDone)
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::CommitFailed, handler.LastError, result);
    FileOps::TellWritten(fileName);
    return {};
}

// m_outer is declared before m_installed, so the interface in force is fetched before this object
// replaces it; the other way round, forwarded questions would come back here without end.
TTagModelMessageCollector::TTagModelMessageCollector()
    : m_outer(TagModelServices::userInterface()), m_installed(nullptr, this)
{
}

TagModelServices::TPromptResult TTagModelMessageCollector::askRetryCancel(const QString &text)
{
    return m_outer.askRetryCancel(text);
}

TagModelServices::TPromptResult TTagModelMessageCollector::askCancelAbortRetry(const QString &text)
{
    return m_outer.askCancelAbortRetry(text);
}

void TTagModelMessageCollector::beginBusy()
{
    m_outer.beginBusy();
}

void TTagModelMessageCollector::endBusy()
{
    m_outer.endBusy();
}

void TTagModelMessageCollector::ShowKept()
{
    // Messages is emptied before the first box opens, so a text that arrives while one is shown is
    // kept for the next call.
    for (const QString &text : std::exchange(Messages, {}))
        m_outer.showInformation(text);
}
