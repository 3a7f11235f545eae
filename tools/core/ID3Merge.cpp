/*
 * Copies tag values between the ID3v1 and ID3v2 tags of a file, in the direction the options give.
 * A single merge loads both tags, gives up when the source tag is absent, changes the receiving
 * tag in memory, saves it to a side file and has the cache handler commit that to the audio file.
 * The batch loop runs this for a list of files, gathers the names that failed and reports them
 * together at the end.
 */
#include "ID3Merge.h"
#include "WorkFileGuard.h"

#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/FileOps.h"
#include "platform/LoggerUnit.h"
#include "platform/TextCodecs.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/GenreObject.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/ID32Frames.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"
#include "tagmodel/TagText.h"

#include <QFile>

namespace {

constexpr int kProgressMerge = 17;

// The ID3v1 texts as stored, up to their first zero but not trimmed: the tag
// model trims what it reads, and a field of blanks counts as filled for the
// specified fields.
struct TRawID31Texts {
    QString Title, Artist, Album, Year, Comment;
};

// Any failure, from an unopenable file to a missing "TAG" marker, gives five empty texts, so the
// caller then sees these fields as free.
TRawID31Texts rawID31Texts(const QString &fileName)
{
    TRawID31Texts texts;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < TID31Object::BlockSize ||
        !file.seek(file.size() - TID31Object::BlockSize))
        return texts;
    const QByteArray block = file.read(TID31Object::BlockSize);
    if (block.size() != TID31Object::BlockSize || !block.startsWith("TAG"))
        return texts;
    // Thirty blanks come back as thirty blanks, while a field starting with a zero byte comes back
    // empty. The size check above keeps every slice inside the block.
    const auto text = [&block](int offset, int width) {
        return CutAtZero(TextCodecs::fromWindows1252(QByteArrayView(block).sliced(offset, width)));
    };
    texts.Title = text(3, 30);
    texts.Artist = text(33, 30);
    texts.Album = text(63, 30);
    texts.Year = text(93, 4);
    // Only 28 of the 30 comment bytes are read: in ID3v1.1 the last two hold a zero byte and the
    // track number.
    texts.Comment = text(97, 28);
    return texts;
}

// The whole name's place in the genre table (any case), 255 for none or an
// unknown name.
int genreIndexOf(const QString &name)
{
    const int index = TGenreObject().IndexOfGenre(name);
    return index < 0 ? TID31Object::NoGenre : index;
}

void mergeV2IntoV1(TMP3Object &tag, const QString &fileName, const TID3MergeOptions &options)
{
    using F = TID3MergeOptions;
    // The extra read of the file is skipped with all fields, because the test then ignores the
    // stored texts.
    const TRawID31Texts raw = options.AllFields ? TRawID31Texts{} : rawID31Texts(fileName);
    // With all fields the test is on trimmed texts, with the specified ones on
    // the texts as they stand.
    const auto free = [&](const QString &trimmed, const QString &asStored) {
        // Without Overwrite, a title of blanks is replaced when all fields are merged, but kept
        // when Title was specified.
        return options.Overwrite || (options.AllFields ? TrimTagText(trimmed).isEmpty() : asStored.isEmpty());
    };
    if (options.Takes(F::Title) && free(tag.GetID31Title(), raw.Title))
        tag.SetID31Title(tag.GetID32Title());
    if (options.Takes(F::Artist) && free(tag.GetID31Artist(), raw.Artist))
        tag.SetID31Artist(tag.GetID32Artist());
    if (options.Takes(F::Album) && free(tag.GetID31Album(), raw.Album))
        tag.SetID31Album(tag.GetID32Album());
    if (options.Takes(F::Year) && free(tag.GetID31YearText(), raw.Year))
        tag.SetID31Year(tag.GetID32Year());
    // The genre is a number in ID3v1, with no stored text to compare, so its name serves for both
    // tests.
    if (options.Takes(F::Genre) && free(tag.GetID31GenreName(), tag.GetID31GenreName()))
        tag.SetID31GenreIndex(genreIndexOf(tag.GetID32Genre()));
    if (options.Takes(F::Comment) && free(tag.GetID31Comment(), raw.Comment)) {
        const TCOMMFrame *comment = tag.ID32->OrdinaryComment();
        tag.SetID31Comment(comment ? comment->Text : QString());
    }
    // Track number 0 means no track here, both as the test for a free field and as the value taken
    // from ID3v2.
    if (options.Takes(F::Track) && (options.Overwrite || tag.GetID31TrackNumber() == 0)) {
        const int track = tag.GetID32TrackNumber();
        tag.SetID31Track(track, track != 0);
    }
    // MergeFile only requires the source tag, so the file may have had no ID3v1 tag until now.
    tag.ID31->Loaded = true;
}

void mergeV1IntoV2(TMP3Object &tag, const TID3MergeOptions &options)
{
    using F = TID3MergeOptions;
    // In this direction the presence of a value decides, not its trimmed text.
    const auto free = [&](bool present) { return options.Overwrite || !present; };
    if (options.Takes(F::Title) && free(tag.HasID32Title()))
        tag.SetID32Title(tag.GetID31Title());
    if (options.Takes(F::Artist) && free(tag.HasID32Artist()))
        tag.SetID32Artist(tag.GetID31Artist());
    if (options.Takes(F::Album) && free(tag.HasID32Album()))
        tag.SetID32Album(tag.GetID31Album());
    if (options.Takes(F::Year) && free(tag.HasID32Year())) {
        const int year = tag.GetID31Year();
        tag.SetID32Year(year, year != 0);
    }
    if (options.Takes(F::Genre) && free(tag.HasID32Genre())) {
        const QString name = tag.GetID31GenreName();
        // A name outside the genre table is passed on as an empty genre.
        tag.SetID32Genre(genreIndexOf(name) != TID31Object::NoGenre ? name : QString());
    }
    if (options.Takes(F::Comment) && free(tag.ID32->OrdinaryComment() != nullptr))
        tag.ReplaceOrdinaryComment(tag.GetID31Comment());
    if (options.Takes(F::Track) && free(tag.HasID32Track())) {
        // No ID3v1 track: no track frame rather than a track "0".
        const int track = tag.GetID31TrackNumber();
        if (track != 0)
            tag.SetID32TrackNumber(track);
        else
            tag.ClearID32Track();
    }
    tag.ID32->HasTag = true;
}

} // namespace

// All fields leaves out the comment, which is merged only when it is specified with AllFields off.
// The range check keeps a stray value from indexing outside Fields.
bool TID3MergeOptions::Takes(TField field) const
{
    if (AllFields)
        return field != Comment;
    return field >= 0 && field < FieldCount && Fields[field];
}

TID3Merge::TResult TID3Merge::MergeFile(const QString &fileName, const TID3MergeOptions &options)
{
    if (IsOggFileName(fileName) || IsWMAFileName(fileName))
        return TResult::NoSource;
    TMP3Object tag(false, false, TagModelServices::overrideReadonly());
    if (!tag.LoadTags(fileName, true, true, false, false)) {
        Log(QStringLiteral("tags of %1 not merged: %2").arg(fileName, tag.LastError), LogLevel::Error);
        return TResult::Unreadable;
    }
    const bool intoV1 = options.Direction == TID3MergeOptions::TDirection::V2IntoV1;
    if (intoV1 ? !tag.HasID32Tag() : !tag.HasID31Tag())
        return TResult::NoSource;

    // Only the tag that takes the values is written: the other stays byte for byte.
    TWorkFileGuard side{NewTagSideFileName(intoV1 ? QStringLiteral("ID31") : QStringLiteral("ID32"))};
    bool saved = false;
    if (intoV1) {
        mergeV2IntoV1(tag, fileName, options);
        saved = tag.SaveID31ToFile(side.Name);
    } else {
        mergeV1IntoV2(tag, options);
        saved = tag.SaveID32ToFile(side.Name);
    }
    if (!saved)
        return TResult::NotWritten;

    TCacheHandler handler;
    // Declared at function level, so the scope also covers the commit below.
    TPlayerPauseScope pause(fileName);
    if (!handler.WaitUntilFileFree(fileName))
        return TResult::NotWritten;
    // The second argument takes the ID3v2 side file and the third the ID3v1 one; the tag left
    // alone gets an empty name.
    const int result = intoV1 ? handler.CommitTagFiles(fileName, QString(), side.Name)
                              : handler.CommitTagFiles(fileName, side.Name, QString());
    if (result == kCommitDone) {
        FileOps::TellWritten(fileName);
        return TResult::Merged;
    }
    Log(QStringLiteral("tags of %1 not merged: %2").arg(fileName, handler.LastError), LogLevel::Error);
    // An abort is kept apart from a failed write because MergeFiles ends the whole batch on it.
    return result == kCommitAbort ? TResult::Aborted : TResult::NotWritten;
}

// Files without a source tag are passed over and do not count as failures, so true can also mean
// that nothing was merged.
bool TID3Merge::MergeFiles(const QStringList &files, const TID3MergeOptions &options)
{
    const TTagToolsHost &host = TagToolsHost();
    QStringList notWritten;
    {
        TJobProgressScope progress(host.progress(), kProgressMerge, false);
        progress->SetProgressRange(int(files.size()));
        TagModelServices::BusyCursor busy;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            progress->SetProgress(int(i), fileName);
            const TResult result = MergeFile(fileName, options);
            if (result == TResult::NotWritten || result == TResult::Unreadable)
                notWritten << fileName;
            if (result == TResult::Aborted) {
                // The aborted file and all after it are reported: with five files and an abort at
                // index 2, those at 2, 3 and 4 are added.
                notWritten << files.mid(i);
                break;
            }
            host.processEvents();
        }
    }
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not merged:"), notWritten);
    return notWritten.isEmpty();
}
