/*
 * Turns the rows of the CDDB result grid into ID3 tags and saves them file by file. Finish drives
 * the batch: it loads a file's tags into one reused tag object, lets ApplyRow overwrite the fields
 * from the row, and commits them. Cells are found by their TColumn position, so the enum, the
 * title list and the width list must keep one order. A file that fails is listed in the result and
 * the loop goes on, while an abort ends the loop but not the clean-up after it.
 */
#include "CDDBWizardRows.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "platform/LoggerUnit.h"
#include "tageditor/core/CDDBResultWriter.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/GenreObject.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/MP3Object.h"
#include "tools/core/TagToolsHost.h"

#include <QRegularExpression>

namespace {

// The shared progress window's picture of tag writes.
constexpr int kProgressKind = 2;

// Text that is not wholly a number counts as 0, which ApplyRow takes as no year: " 1999 " gives
// 1999, "1999-05" gives 0.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString outcomeReason(const TTagSideFileOutcome &outcome)
{
    // The outcome's own message wins. Without one, Kind names the step that went wrong, and Result
    // decides when Kind is none of the four cases below.
    if (!outcome.Error.isEmpty())
        return outcome.Error;
    switch (outcome.Kind) {
    case TTagSideFileOutcome::ReadFailed:
        return QStringLiteral("its tags could not be read");
    case TTagSideFileOutcome::SideFileFailed:
        return QStringLiteral("the prepared tags could not be saved");
    case TTagSideFileOutcome::FileInUse:
        return QStringLiteral("the file stayed in use");
    case TTagSideFileOutcome::NotMPEG:
        return QStringLiteral("the file cannot hold these tags");
    default:
        break;
    }
    switch (outcome.Result) {
    case kCommitReadOnly:
        return QStringLiteral("the file is write-protected");
    case kCommitSkipped:
        return QStringLiteral("skipped");
    default:
        return QStringLiteral("the write failed");
    }
}

} // namespace

namespace CDDBWizardColumns {

QString Titles()
{
    // One title for each of the 26 columns, in the order of TColumn. A new column needs its entry
    // at the same place in the enum, here and in Widths, and a title cannot contain a comma.
    return QStringLiteral(
        "Track,CD,Album,Album Sort Order,Album Subtitle,Artist,Artist Sort Order,Feat. Artist,"
        "Title,Title Sort Order,Subtitle,Remix,Rel. Year,Genre,Tempo,Mood,Preference,Situation,"
        "Language,Comment,Copyright,Publisher,Produced Note,Composer,Lyrics,BPM");
}

QString Widths()
{
    return QStringLiteral(
        "40,40,120,120,120,120,120,120,120,120,80,80,50,80,80,80,80,80,75,75,70,70,90,70,70,50");
}

} // namespace CDDBWizardColumns

void TCDDBWizardWriter::ApplyRow(const QStringList &row, bool saveTaggingTime, TMP3Object &tag)
{
    using namespace CDDBWizardColumns;
    // value() gives an empty text past the end, so a short row clears the fields of its missing
    // columns.
    const auto cell = [&row](int column) { return row.value(column); };

    // A number, or a number and a total, as the cell shows it ("03/12" stays so);
    // 0 or no number writes neither.
    const auto setPair = [&tag](const QString &text, void (TMP3Object::*setText)(const QString &),
                                void (TMP3Object::*setNumber)(int), void (TMP3Object::*setTotal)(int),
                                void (TMP3Object::*clear)()) {
        // Text of this form is stored unchanged, which keeps its leading zeros. Other text in
        // which NumberPart still finds a number is stored as a separate number and total.
        static const QRegularExpression shown(QStringLiteral("^\\d+(/\\d+)?$"));
        const int number = TCDDBResultWriter::NumberPart(text, false);
        if (number == 0)
            (tag.*clear)();
        else if (shown.match(text.trimmed()).hasMatch())
            (tag.*setText)(text.trimmed());
        else {
            (tag.*setNumber)(number);
            (tag.*setTotal)(TCDDBResultWriter::NumberPart(text, true));
        }
        // The track number is needed again for the ID3v1 field below; the CD call drops it.
        return number;
    };
    const int track = setPair(cell(Track), &TMP3Object::SetID32TrackText, &TMP3Object::SetID32TrackNumber,
                              &TMP3Object::SetID32TrackTotal, &TMP3Object::ClearID32Track);
    setPair(cell(CD), &TMP3Object::SetID32CDText, &TMP3Object::SetID32CDNumber, &TMP3Object::SetID32CDTotal,
            &TMP3Object::ClearID32PartOfSet);

    tag.SetID32MediaType(QStringLiteral("CD"));
    const struct {
        int column;
        void (TMP3Object::*set)(const QString &);
    } texts[] = {
        {Album, &TMP3Object::SetID32Album},
        {AlbumSortOrder, &TMP3Object::SetID32AlbumSortOrder},
        {AlbumSubtitle, &TMP3Object::SetID32SetSubtitle},
        {Artist, &TMP3Object::SetID32Artist},
        {ArtistSortOrder, &TMP3Object::SetID32ArtistSortOrder},
        {FeatArtist, &TMP3Object::SetID32FeaturedArtist},
        {Title, &TMP3Object::SetID32Title},
        {TitleSortOrder, &TMP3Object::SetID32TitleSortOrder},
        {Subtitle, &TMP3Object::SetID32Subtitle},
        {Remix, &TMP3Object::SetID32Remix},
        {Mood, &TMP3Object::SetID32Mood},
        {Language, &TMP3Object::SetID32Language},
        {Copyright, &TMP3Object::SetID32Copyright},
        {Publisher, &TMP3Object::SetID32Publisher},
        {ProducedNote, &TMP3Object::SetID32Produced},
        {Composer, &TMP3Object::SetID32Composer},
        {Lyrics, &TMP3Object::SetID32Lyricist},
    };
    for (const auto &text : texts)
        (tag.*text.set)(cell(text.column)); // an empty text removes the frame

    // One cell feeds the release year, the year and, further down, the ID3v1 year.
    const int year = wholeNumber(cell(RelYear));
    if (year != 0) {
        tag.SetID32ReleaseYear(year, true);
        tag.SetID32Year(year, true);
    } else {
        tag.ClearID32ReleaseYear();
        tag.ClearID32Year();
    }
    if (cell(Genre).isEmpty())
        tag.ClearID32Genre();
    else
        tag.SetID32Genre(cell(Genre));
    tag.SetID32BPM(cell(BPM));

    // Cleared before the loop adds new ones, because an empty cell adds nothing and an old value
    // would stay in its place. Mood is kept twice, in its own frame above and as a comment here.
    tag.ClearComments(true);
    const struct {
        int column;
        const char *description;
    } comments[] = {
        {Comment, ""},
        {Mood, "MusicMatch_Mood"},
        {Tempo, "MusicMatch_Tempo"},
        {Situation, "MusicMatch_Situation"},
        {Preference, "MusicMatch_Preference"},
    };
    for (const auto &comment : comments)
        if (!cell(comment.column).isEmpty())
            tag.AddComment(QStringLiteral("ENG"), QLatin1String(comment.description), cell(comment.column));

    // The private frames the file had are dropped, whoever wrote them, and a single one takes
    // their place. The count is set first so that index 0 exists.
    tag.ClearPrivateFrames();
    tag.SetPrivateFrameCount(1);
    tag.SetPrivateFrameAt(0, PrivateOwner(), PrivateData());
    if (saveTaggingTime)
        tag.SetTaggingTimeNow();
    // This flag and ID31->Loaded below are set whatever the file held before, since the row fills
    // both tags.
    tag.ID32->HasTag = true;

    tag.SetID31Title(cell(Title));
    tag.SetID31Artist(cell(Artist));
    tag.SetID31Album(cell(Album));
    tag.SetID31Year(year);
    // ID3v1 has one byte for the track, so the low eight bits are passed: 12 stays 12, while 256
    // becomes 0 and goes with false, like a missing track.
    const int v1Track = track & 0xFF;
    tag.SetID31Track(v1Track, v1Track != 0);
    // ID3v1 stores a genre as an index into a fixed list. A name not found there becomes NoGenre,
    // while the ID3v2 genre above keeps the text.
    const int genre = TGenreObject().IndexOfGenre(cell(Genre));
    tag.SetID31GenreIndex(genre < 0 ? TID31Object::NoGenre : genre);
    tag.SetID31Comment(cell(Comment));
    tag.ID31->Loaded = true;
}

TCDDBWizardWriter::TResult TCDDBWizardWriter::Finish(const QStringList &files,
                                                     const QList<QStringList> &rows) const
{
    TResult result;
    const TTagToolsHost &host = TagToolsHost();
    host.clearTempLists();
    {
        IJobProgress &progress = host.progress();
        // Lives in an inner block so that the progress display ends before the lists are cleared
        // and the album details recounted.
        TJobProgressScope scope(progress, kProgressKind, false);
        progress.SetProgressRange(int(files.size()));
        TMP3Object tag;
        for (int i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            progress.SetProgress(i, fileName);
            // A file without a row of its own keeps its tags: an empty row would
            // remove every field.
            if (i >= rows.size() || rows.at(i).isEmpty())
                continue;
            // The tag object is shared by all rounds, so a failed load must skip the rest of this
            // one: applying the row to whatever the object holds could mix two files.
            if (!tag.LoadTagsToWrite(fileName, true, false)) {
                result.Failures.append({fileName, tag.LastError.isEmpty()
                                                      ? QStringLiteral("its tags could not be read")
                                                      : tag.LastError});
                continue;
            }
            ApplyRow(rows.at(i), SaveTaggingTime, tag);
            TTagSideFileOutcome outcome;
            {
                // The pause covers just the write and ends before the file's record is refreshed.
                TPlayerPauseScope pause(fileName);
                outcome = Commit ? Commit(tag, fileName) : CommitTagSideFiles(tag, fileName, true);
            }
            // Tested before Ok(), so that an abort stops the batch and is not listed as a failure
            // of this file.
            if (outcome.Result == kCommitAbort) {
                result.Aborted = true;
                break;
            }
            if (!outcome.Ok()) {
                Log(QStringLiteral("CDDB wizard: %1 not written: %2").arg(fileName, outcomeReason(outcome)),
                    LogLevel::Error);
                result.Failures.append({fileName, outcomeReason(outcome)});
                continue;
            }
            host.refreshFileRecord(fileName);
            result.Written.append(fileName);
            host.processEvents();
        }
    }
    host.clearTempLists();
    host.updateAlbumDetails(files);
    return result;
}
