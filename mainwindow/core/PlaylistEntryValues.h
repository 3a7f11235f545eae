#pragma once

#include "ListItemData.h"

#include <QString>

class TMP3Object;

// What a playlist is handed for one file: the arguments of AddItemToPlaylist of
// the player and of the playlist object, in their order. Built only here, so the
// list commands and the folder drop agree on every field.
struct TPlaylistEntryValues {
    QString PlaylistName;
    QString FileName; // folder and name
    QString Artist;
    QString Title;
    QString Album;
    QString Genre;
    int Length = 0; // seconds
    int Year = 0;   // 0: none
    QString Remix;
    QString Subtitle;
    int Bitrate = 0; // kbit/s
    QString Comment;
    QString Track;
    int Rating = 0; // 0..5
    // The playlist skips a file it already holds.
    bool ExistCheck = false;
    bool HasSubtracks = false;

    bool operator==(const TPlaylistEntryValues &) const = default;

    // A row of a file list; the track text is the list's own (FormatTrack).
    static TPlaylistEntryValues OfListItem(const QString &playlistName, const TListItemData &item,
                                           bool existCheck, bool hasSubtracks);
    // A file whose tags and stream the object read, with the exist check; a mix
    // tag makes it an entry with subtracks.
    static TPlaylistEntryValues OfFile(const QString &playlistName, const QString &fileName,
                                       const TMP3Object &mp3);
};
