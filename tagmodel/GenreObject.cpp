/*
 * Translates ID3v1 genre numbers into names and back with one fixed table, in which a name's
 * position is its number. The constructor gives the object a list built from that table, and the
 * lookups work on this list. A miss is reported as an empty text in one direction and as -1 in the
 * other.
 */
#include "GenreObject.h"

namespace {

// Reordering, inserting or removing an entry would change the meaning of numbers already stored in
// files: "Blues" is 0, "Rock" 17 and "Synthpop" 147. IndexOfGenre compares with these exact
// spellings apart from case, so a respelled name is no longer found under its old form.
const char *const kGenreNames[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
    "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap",
    "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
    "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
    "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "Alt. Rock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk/Rock", "National Folk", "Swing", "Fast-Fusion", "Bebop", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rythmic Soul", "Freestyle",
    "Duet", "Punk Rock", "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass",
    "Club-House", "Hardcore", "Terror", "Indie", "Brit Pop", "Negerpunk", "Polsk punk", "Beat",
    "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop",
};

// Stops the build when a comma is lost: the two neighbouring literals would merge into one and
// shift all later numbers.
static_assert(sizeof(kGenreNames) / sizeof(kGenreNames[0]) == 148);

} // namespace

TGenreObject::TGenreObject()
{
    // Built once; every object shares the list (objects are made for single lookups).
    static const QStringList names = [] {
        QStringList list;
        list.reserve(148);
        for (const char *name : kGenreNames)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    // QStringList shares its data implicitly, so this does not copy the 148 texts.
    Names = names;
    // The last index must fit into 8 bits and stay below 255, which IndexOfGenre returns for an
    // empty name.
    MaxIndex = uint8_t(Names.size() - 1);
}

QString TGenreObject::GetGenreName(uint8_t number) const
{
    if (number > MaxIndex)
        return QString();
    return Names.at(number);
}

int TGenreObject::IndexOfGenre(const QString &name) const
{
    if (name.isEmpty())
        return 255;
    for (qsizetype i = 0; i < Names.size(); ++i) {
        if (Names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TGenreObject::AssignNames(QStringList &strings) const
{
    strings = Names;
}
