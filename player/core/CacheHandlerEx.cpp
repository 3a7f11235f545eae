/*
 * Writes prepared tags and ratings into audio files through the tag model, using the settings held
 * in this object's public fields. Those fields are copied into a cache handler by prepare, either
 * directly or as a callback where the tag model takes one, so they have to be set before a call.
 * The writing methods clear LastError first and leave the reason for a failure there.
 */
#include "CacheHandlerEx.h"

#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/MP3Object.h"
#include "foundation/core/RatingTag.h"

#include <QFile>
#include <QFileInfo>

void TCacheHandlerEx::prepare(TCacheHandler &handler) const
{
    // Padding has a floor: a PadSize of 0 becomes 2048, while 4096 stays.
    handler.PadSize = qMax(2048, PadSize);
    handler.OverrideReadOnly = OverrideReadOnly;
    handler.DeleteSideFiles = DeleteSideFiles;
    handler.FileOpenProbe = FileOpenProbe;
    handler.RetryPause = RetryPause;
}

bool TCacheHandlerEx::WaitForWriteAccess(const QString &fileName)
{
    TCacheHandler handler;
    prepare(handler);
    return handler.WaitUntilFileFree(fileName);
}

int TCacheHandlerEx::ApplyTagFiles(const QString &audioFile, const QString &id32SideFile,
                                   const QString &id31SideFile)
{
    LastError.clear();
    TCacheHandler handler;
    prepare(handler);
    // A missing file needs no waiting: the commit says it is gone and drops the side files.
    if (QFileInfo::exists(audioFile) && !handler.WaitUntilFileFree(audioFile)) {
        LastError = QStringLiteral("The file %1 stayed in use; its tags were not written.").arg(audioFile);
        // This path returns before the commit, so the side files have to be removed here. Either
        // name may be empty.
        if (DeleteSideFiles) {
            for (const QString &side : {id32SideFile, id31SideFile})
                if (!side.isEmpty())
                    QFile::remove(side);
        }
        return kCommitSkipped;
    }
    const int result = handler.CommitTagFiles(audioFile, id32SideFile, id31SideFile);
    LastError = handler.LastError;
    return result;
}

int TCacheHandlerEx::WriteTagViaSideFile(TMP3Object &reader, const QString &audioFile)
{
    LastError.clear();
    const TTagSideFileOutcome outcome =
        CommitTagSideFiles(reader, audioFile, false, [this](TCacheHandler &handler) { prepare(handler); });
    LastError = outcome.Error;
    switch (outcome.Kind) {
    case TTagSideFileOutcome::Written:
        return kCommitDone;
    case TTagSideFileOutcome::FileInUse:
        if (LastError.isEmpty())
            LastError =
                QStringLiteral("The file %1 stayed in use; its tags were not written.").arg(audioFile);
        return kCommitSkipped;
    // A failed outcome that still carries kCommitDone is turned into kCommitFailed, so callers get
    // kCommitDone from the Written case alone.
    case TTagSideFileOutcome::CommitFailed:
        return outcome.Result == kCommitDone ? kCommitFailed : outcome.Result;
    default:
        return kCommitFailed;
    }
}

bool TCacheHandlerEx::WriteRating(TMP3Object &reader, const QString &audioFile, int rating)
{
    LastError.clear();
    return WriteRatingTag(reader, audioFile, rating, LastError, [this](TCacheHandler &handler) { prepare(handler); });
}
