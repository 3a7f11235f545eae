/*
 * Applies one quick edit to a file: load the tag, set the changed fields in memory, then commit
 * once. The ID3v2 fields are set first, for Ogg files too, and the ID3v1 block follows where it is
 * wanted and possible. Both steps work on the same tag object, and nothing is handed to the commit
 * before all fields are in. Tables pair the plain text fields and the MusicMatch fields with their
 * targets, so such a field needs only a new row.
 */
#include "QuickTagApply.h"

#include "tagmodel/GenreObject.h"
#include "tagmodel/MP3Object.h"

#include <algorithm>

namespace {

using F = TQuickTagField;
using TTextSetter = void (TMP3Object::*)(const QString &);

const QString kLanguage = QStringLiteral("ENG");

struct TTextRole {
    F Field;
    TTextSetter Set;
};

// Only fields whose setter takes nothing but the text belong here; the others need their own
// handling in writeID32.
constexpr TTextRole kTextRoles[] = {
    {F::Artist, &TMP3Object::SetID32Artist},     {F::FeaturedArtist, &TMP3Object::SetID32FeaturedArtist},
    {F::Title, &TMP3Object::SetID32Title},       {F::Subtitle, &TMP3Object::SetID32Subtitle},
    {F::Remix, &TMP3Object::SetID32Remix},       {F::Album, &TMP3Object::SetID32Album},
    {F::Lyricist, &TMP3Object::SetID32Lyricist},
};

struct TMusicMatchRole {
    F Field;
    const char *Description;
};

constexpr TMusicMatchRole kMusicMatchRoles[] = {
    {F::Mood, MP3ObjectConst::kMMMood},
    {F::Preference, MP3ObjectConst::kMMPreference},
    {F::Situation, MP3ObjectConst::kMMSituation},
    {F::Tempo, MP3ObjectConst::kMMTempo},
};

// Removes every MusicMatch comment with this description before adding the new one, so duplicates
// collapse into one and an empty text just deletes. An ordinary comment that happens to have the
// same description stays, because IsMusicMatch is checked too.
void replaceMusicMatchComment(TMP3Object &tag, const char *description, const QString &text)
{
    const QString name = QString::fromLatin1(description);
    auto &comments = tag.ID32->Comments;
    comments.erase(std::remove_if(comments.begin(), comments.end(),
                                  [&name](const std::unique_ptr<TCOMMFrame> &c) {
                                      return c->IsMusicMatch && c->Description == name;
                                  }),
                   comments.end());
    if (!text.isEmpty())
        tag.AddComment(kLanguage, name, text);
}

// Number and total of TRCK or TPOS; 0 of 0 removes the frame.
void writePair(TMP3Object &tag, const TQuickTagValue &pair, void (TMP3Object::*setNumber)(int),
               void (TMP3Object::*setTotal)(int), void (TMP3Object::*clear)())
{
    if (!pair.Modified)
        return;
    // Both must be 0 to remove the frame: 0 of 12 still sets number and total.
    if (pair.Number == 0 && pair.Total == 0) {
        (tag.*clear)();
        return;
    }
    (tag.*setNumber)(pair.Number);
    (tag.*setTotal)(pair.Total);
}

void writeID32(TMP3Object &tag, const TQuickTagEdit &edit)
{
    for (const TTextRole &role : kTextRoles)
        if (edit[role.Field].Modified)
            (tag.*role.Set)(edit[role.Field].Text);
    // The comment shown changes alone, as in the edit page.
    if (edit[F::Comment].Modified)
        tag.ReplaceOrdinaryComment(edit[F::Comment].Text);
    if (const TQuickTagValue &genre = edit[F::Genre]; genre.Modified) {
        if (genre.Text.isEmpty())
            tag.ClearID32Genre();
        else
            tag.SetID32Genre(genre.Text);
    }
    // A rating of 0 takes the MusicMatch preference with it: the preference below
    // goes in after it.
    if (edit[F::Rating].Modified)
        tag.SetRating(edit[F::Rating].Number);
    // Mood is written twice: here into its own frame, and by the loop below as a MusicMatch
    // comment.
    if (edit[F::Mood].Modified)
        tag.SetID32Mood(edit[F::Mood].Text);
    for (const TMusicMatchRole &role : kMusicMatchRoles)
        if (edit[role.Field].Modified)
            replaceMusicMatchComment(tag, role.Description, edit[role.Field].Text);
    if (edit[F::RecordingYear].Modified)
        tag.SetID32Year(edit[F::RecordingYear].Number);
    if (edit[F::ReleaseYear].Modified)
        tag.SetID32ReleaseYear(edit[F::ReleaseYear].Number);
    writePair(tag, edit[F::Track], &TMP3Object::SetID32TrackNumber, &TMP3Object::SetID32TrackTotal,
              &TMP3Object::ClearID32Track);
    writePair(tag, edit[F::CD], &TMP3Object::SetID32CDNumber, &TMP3Object::SetID32CDTotal,
              &TMP3Object::ClearID32PartOfSet);
}

// True when the ID3v1 block is to be written: a new one takes every field, an
// existing one the changed fields.
bool writeID31(TMP3Object &tag, const TQuickTagEdit &edit)
{
    // Asked once, before any setter runs, so that a block coming into being halfway cannot stop
    // the remaining fields from being taken.
    const bool all = !tag.HasID31Tag();
    bool written = all;
    // Tells whether a field is to be set and notes in written that something was. With an existing
    // block and only the mood changed, no field is taken and the result is false; without a block
    // the result is true even if nothing was modified.
    const auto take = [&](F field) {
        const bool taken = all || edit[field].Modified;
        written = written || taken;
        return taken;
    };
    if (take(F::Artist))
        tag.SetID31Artist(edit[F::Artist].Text);
    if (take(F::Title))
        tag.SetID31Title(edit[F::Title].Text);
    if (take(F::Album))
        tag.SetID31Album(edit[F::Album].Text);
    if (take(F::Comment))
        tag.SetID31Comment(edit[F::Comment].Text);
    if (take(F::RecordingYear))
        tag.SetID31Year(edit[F::RecordingYear].Number);
    if (take(F::Track)) {
        // ID3v1 has no room for a total, so only the number is passed on.
        const int track = edit[F::Track].Number;
        tag.SetID31Track(track, track > 0);
    }
    if (take(F::Genre))
        tag.SetID31GenreIndex(TGenreObject().IndexOfGenre(edit[F::Genre].Text));
    return written;
}

} // namespace

TTagSideFileOutcome QuickTagApply(const QString &fileName, const TQuickTagEdit &edit)
{
    TMP3Object tag;
    if (!tag.LoadTagsToWrite(fileName, true, true))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::ReadFailed, tag.LastError);
    // Returns before any field is set; the default outcome stands for nothing done.
    if (tag.FileTypeCode == MP3ObjectConst::kTypeWMA)
        return {};
    const bool ogg = tag.FileTypeCode == MP3ObjectConst::kTypeOggVorbis;
    writeID32(tag, edit);
    // The order of the conditions matters: writeID31 alters the tag, so it must not run when the
    // option is off or the file is Ogg.
    const bool id31 = edit.SaveID31 && !ogg && writeID31(tag, edit);
    // Comes after all ID3v2 fields are set, so the preparation covers the new values as well.
    if (edit.TrueID3v23)
        tag.PrepareForID32v3();
    return CommitTagSideFiles(tag, fileName, id31, edit.PrepareHandler);
}
