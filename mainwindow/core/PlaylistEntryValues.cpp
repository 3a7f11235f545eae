/*
 * Gathers the values of one playlist entry from either a list row or a file's reader. Both
 * functions fill every field of the struct, and its defaulted comparison looks at every field, so
 * a new field has to be set in both.
 */
#include "PlaylistEntryValues.h"

#include "ListColumns.h"

#include "tagmodel/MP3Object.h"

TPlaylistEntryValues TPlaylistEntryValues::OfListItem(const QString &playlistName, const TListItemData &item,
                                                      bool existCheck, bool hasSubtracks)
{
    TPlaylistEntryValues v;
    v.PlaylistName = playlistName;
    v.FileName = item.FullName();
    v.Artist = item.Artist;
    v.Title = item.Title;
    v.Album = item.Album;
    v.Genre = item.Genre;
    v.Length = item.LengthSeconds;
    v.Year = item.RecordingYear;
    v.Remix = item.Remix;
    v.Subtitle = item.Subtitle;
    v.Bitrate = item.Bitrate;
    v.Comment = item.Comment;
    // The track text is formatted from the row, while OfFile takes the reader's own text.
    v.Track = FormatTrack(item);
    v.Rating = item.Rating;
    // The row is not asked about either flag; the caller decides both.
    v.ExistCheck = existCheck;
    v.HasSubtracks = hasSubtracks;
    return v;
}

TPlaylistEntryValues TPlaylistEntryValues::OfFile(const QString &playlistName, const QString &fileName,
                                                  const TMP3Object &mp3)
{
    TPlaylistEntryValues v;
    v.PlaylistName = playlistName;
    v.FileName = fileName;
    v.Artist = mp3.GetArtist();
    v.Title = mp3.GetTitle();
    v.Album = mp3.GetAlbum();
    v.Genre = mp3.GetGenre();
    // The cast drops any fraction of a second.
    v.Length = int(mp3.GetDurationSeconds());
    v.Year = mp3.GetYear();
    v.Remix = mp3.GetRemix();
    v.Subtitle = mp3.GetID32Subtitle();
    v.Bitrate = mp3.GetBitRate();
    v.Comment = mp3.GetComment();
    v.Track = mp3.GetTrackText();
    v.Rating = mp3.GetRating();
    v.ExistCheck = true;
    v.HasSubtracks = mp3.HasMixTag();
    return v;
}
