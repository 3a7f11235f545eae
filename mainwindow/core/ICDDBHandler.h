#pragma once

// What the tag editor asks of a CDDB look-up. The handler itself comes with the
// CD tools; their library hands a creator to the tool factory (CDDBHandler there).

#include <QString>
#include <QtGlobal>

// One look-up result: the tag fields of one track of the disc found.
struct TCDDBTrackItem {
    // Set only by a look-up of each file's own disc; 0 otherwise.
    quint8 TrackNumber = 0;
    quint8 NumberOfTracks = 0;
    quint8 DiscNumber = 0;
    quint8 NumberOfDiscs = 0;
    QString Track; // "n/m"
    QString CD;    // "n/m"
    QString Album;
    QString AlbumSortOrder;
    QString Artist;
    QString ArtistSortOrder;
    QString Title;
    QString TitleSortOrder;
    QString Subtitle;
    QString Remix;
    QString Year;
    QString Genre;
    QString Language;
    QString Comment;
    QString Copyright;
    QString Lyricist;
    QString BPM;
};

class ICDDBHandler {
public:
    // Where the disc's table of contents comes from.
    enum TSourceMode : int {
        AudioCD = 0,     // the audio CD in the drive
        FileLengths = 1, // built from the lengths of the handler's files
        FileTags = 2,    // each file by its own tag
    };
    // What Lookup came to.
    enum TLookupResult : int {
        Found = 0,
        NotRegistered = 1,
        InsertCancelled = 2,
        NoDiscMatch = 3, // the table of contents may be submitted
        NoFileMatch = 4,
        Error = 5, // already shown
        NoneChosen = 6,
    };

    virtual ~ICDDBHandler() = default;
    virtual void SetSourceMode(int mode) = 0;
    // warnOnCountMismatch: the handler may ask the user when the disc's track count
    // differs from the number of files.
    virtual int Lookup(bool warnOnCountMismatch) = 0;
    virtual int GetResultCount() const = 0;
    // One per track of the disc found, in track order.
    virtual TCDDBTrackItem GetResult(int index) const = 0;
    virtual void SubmitTOC() = 0;
};
