#include "TagEditorBaseTag.h"

#include "tagmodel/MP3Object.h"

namespace TagEditorBaseTag {

namespace {

// A WMA file shows title, artist, album, year, track, genre and comment from
// its attributes; every other field is empty for it.
void takeWMAValues(TMP3Object &tag)
{
    tag.SetID32Title(tag.GetTitle());
    tag.SetID32Artist(tag.GetArtist());
    tag.SetID32Album(tag.GetAlbum());
    tag.SetID32Genre(tag.GetGenre());
    if (const int year = tag.GetYear(); year > 0)
        tag.SetID32Year(year, true);
    if (const int track = tag.GetTrackNumber(); track > 0) {
        tag.SetID32TrackNumber(track);
        tag.SetID32TrackTotal(tag.GetTrackTotal());
    }
    tag.ReplaceOrdinaryComment(tag.GetComment());
}

} // namespace

void TakeShownValues(TMP3Object &tag)
{
    switch (tag.FileTypeCode) {
    case MP3ObjectConst::kTypeOggVorbis:
        tag.ConvertVorbisToID32();
        break;
    case MP3ObjectConst::kTypeWMA:
        takeWMAValues(tag);
        break;
    default:
        break;
    }
}

bool Load(TMP3Object &tag, const QString &fileName)
{
    if (!tag.LoadTags(fileName, false, true, false, true))
        return false;
    TakeShownValues(tag);
    return true;
}

} // namespace TagEditorBaseTag
