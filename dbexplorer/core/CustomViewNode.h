#pragma once

#include <QString>
#include <QtGlobal>

// The record of one node of the custom browse tree.
struct TCustomViewNode {
    QString Caption; // shown; also the value its statements compare with
    qint32 SelectedImage = 0;
    qint32 Image = 0;
    quint8 Kind = 0;
    bool Loaded = false; // the children were loaded
    qint32 Value = -1;   // the id or number the node stands for; -1 for none
};

// Node kinds of the custom browse tree.
namespace CustomViewKind {
enum : quint8 {
    None = 0,
    Artists = 1,
    Artist = 2,
    Albums = 3,
    Album = 4,
    Genres = 5,
    Genre = 6,
    Years = 7,
    Year = 8,
    Folders = 9,
    Folder = 10, // a mount point or a folder below it
    Ratings = 11,
    Rating = 12,
    Libraries = 13,
    Library = 14,
    Volume = 15,
    ArtistsWithAlbums = 16,
    ArtistWithAlbums = 17,
    AlbumOfArtist = 18,
    FileDates = 19,
    FileDate = 20,
    Decades = 21,
    Decade = 22,
    YearOfDecade = 23,
    StoredQueries = 24,
    StoredQuery = 25,
    Hierarchy = 26,
    HierarchyValue = 27,
    Moods = 28,
    Mood = 29,
    Situations = 30,
    Situation = 31,
    ReleaseTypes = 32,
    ReleaseType = 33,
    AlbumOfReleaseType = 34,
    Qualities = 35,
    Quality = 36,
    Duplicates = 37,
    DuplicateTest = 38,
    SeriesRoot = 41,
    Series = 42,
    AlbumInSeries = 43,
};
}
