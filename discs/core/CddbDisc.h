#pragma once

#include <QList>
#include <QString>

// A disc as the CDDB client hands it out. The protocol carries no sort or name
// parts, lyrics, BPM, copyright, language or disc numbers: those fields stay empty.
struct TCddbArtistName {
    QString SortName;
    QString FirstName;
    QString LastName;
};

struct TCddbTrack {
    QString Title;
    QString Artist; // compilations only
    TCddbArtistName ArtistName;
    QString Year;
    QString Copyright;
    QString Notes;
    QString GenreId;
    QString Lyrics;
    QString BPM;
    QString TitleSortFirst;
    QString TitleSortSecond;
};

struct TCddbDisc {
    // The two identification texts: the server's category and the disc id.
    QString Category;
    QString DiscId;
    QString Title;
    QString Artist;
    TCddbArtistName ArtistName;
    QString Year;
    QString Copyright;
    QString Notes;
    // The entry's own genre text, else its category (see CddbGenres).
    QString GenreId;
    QString LanguageId;
    QString DiscNumber;
    QString NumberOfDiscs;
    QString TitleSecondPart;
    // Every track has an artist of its own.
    bool Compilation = false;
    QList<TCddbTrack> Tracks;

    // What the protocol needs besides: the entry was read whole (not only a
    // query's match line), the tracks' start frames, the disc's length in seconds,
    // the entry's revision.
    bool Full = false;
    QList<int> TrackFrames;
    int DiscLengthSeconds = 0;
    int Revision = 0;

    int NumberOfTracks() const { return int(Tracks.size()); }
    // Track by its 1-based number; null when the disc has no such track.
    const TCddbTrack *Track(int number) const
    {
        return number >= 1 && number <= Tracks.size() ? &Tracks[number - 1] : nullptr;
    }
};

// The candidates of a look-up, counted and reached from 1.
class TCddbDiscs {
public:
    TCddbDiscs() = default;
    explicit TCddbDiscs(QList<TCddbDisc> discs) : m_discs(std::move(discs)) {}
    int Count() const { return int(m_discs.size()); }
    // Null outside 1..Count().
    const TCddbDisc *Item(int number) const
    {
        return number >= 1 && number <= m_discs.size() ? &m_discs[number - 1] : nullptr;
    }
    const QList<TCddbDisc> &List() const { return m_discs; }

private:
    QList<TCddbDisc> m_discs;
};

// What the profile holds: where to ask, where to submit, who asks.
struct TCddbProfile {
    QString ServerAddress;
    QString SubmitAddress;
    QString EMail;
};

// The server's categories, which serve as the genre list (id, name).
struct TCddbGenre {
    QString Id;
    QString Name;
};
QList<TCddbGenre> CddbGenres();
bool IsCddbCategory(const QString &text);
