/*
 * Holds the name tables behind the list fields and the enumerated tag values. Field and
 * picture-type names are copied from constant arrays, while ratings, release types and qualities
 * are fetched from the translation engine when their object is constructed. In all of them the
 * position carries the meaning: the three field lists run in parallel, and elsewhere the line
 * number is the stored value. Lookups end in lineAt, which checks the index before it reads.
 */
#include "ViewFields.h"

#include "foundation/core/ListErrors.h"
#include "foundation/core/TranslationEngine.h"

#include <initializer_list>

namespace {

struct ViewField {
    const char *name;
    const char *plural;
    const char *column;
};

// One row supplies all three lists, which keeps them in step. Lookups take the first match, so the
// order matters if a name or column occurs twice.
const ViewField kViewFields[] = {
    {"Album", "Albums", "album"},
    {"Artist", "Artists", "artist"},
    {"Band/Orchestra", "Bands/Orchestras", "band_orch"},
    {"Bitrate", "Bitrates", "bitrate"},
    {"BPM", "BPM", "bpm"},
    {"CD", "CD", "cd"},
    {"Comment", "Comments", "comment"},
    {"Composer", "Composers", "composer"},
    {"Conductor", "Conductors", "conductor"},
    {"Copyright", "Copyrights", "copyright"},
    {"Enc. Type", "Enc. Types", "vbr_cbr"},
    {"Encoded By", "Encoded By's", "encoded_by"},
    {"Feat. Artist", "Feat. Artists", "featured_artist"},
    {"Filename", "Filenames", "filename"},
    {"Frequency", "Frequencies", "frequency"},
    {"Genre", "Genres", "genre"},
    {"Language", "Languages", "lang"},
    {"Length", "Lengths", "songlength"},
    {"Library", "Libraries", "collection"},
    {"Lyricist", "Lyricists", "lyricist"},
    {"Media", "Medias", "media"},
    {"Mood", "Moods", "mood"},
    {"Org.Artist", "Org.Artists", "org_artist"},
    {"Org.Lyricist", "Org.Lyricists", "org_lyricist"},
    {"Org.Title", "Org.Titles", "org_title"},
    {"Org.Year", "Org.Years", "orgyear"},
    {"Path", "Paths", "path"},
    {"Pics", "Pics", "pics"},
    {"Preference", "Preferences", "preference"},
    {"Produced", "Producers", "produced"},
    {"Publisher", "Publishers", "publisher"},
    {"Rating", "Ratings", "rating"},
    {"Rec.Date", "Rec.Dates", ""},
    {"Rec.Year", "Rec.Years", "recyear"},
    {"Rel.Date", "Rel.Dates", ""},
    {"Rel.Year", "Rel.Years", "relyear"},
    {"Remix", "Remixes", "remix"},
    {"Set Subtitle", "Set Subtitles", "set_subtitle"},
    {"Situation", "Situations", "situation"},
    {"Size", "Sizes", "filesize"},
    {"Software.Set", "Software Settings", "software_settings"},
    {"Subtitle", "Subtitles", "subtitle"},
    {"Tags", "Tags", "tags"},
    {"Tempo", "Tempos", "tempo"},
    {"Title", "Titles", "title"},
    {"Track", "Tracks", "track"},
    {"Volume", "Volumes", "alias"},
};

// The position is the type byte, so 3 gives "Cover (front)" and 20 the last name. An entry put in
// between would rename all types after it.
const char *const kPictureTypes[] = {
    "Other",
    "32x32 pixels 'file icon'",
    "Other file icon",
    "Cover (front)",
    "Cover (back)",
    "Leaflet page",
    "Media (e.g. lable side of CD)",
    "Lead artist/lead performer/soloist",
    "Artist/performer",
    "Conductor",
    "Band/Orchestra",
    "Composer",
    "Lyricist/text writer",
    "Recording Location",
    "During recording",
    "During performance",
    "Movie/video screen capture",
    "A bright coloured fish",
    "Illustration",
    "Band/artist logotype",
    "Publisher/Studio logotype",
};

// The order of the numbers becomes the order of the lines, so callers list them by the value each
// line stands for, not by text number.
QStringList languageTexts(const char *category, std::initializer_list<int> numbers)
{
    const auto engine = TTranslationEngine::Create();
    const QString name = QString::fromLatin1(category);
    QStringList lines;
    for (int number : numbers)
        lines << engine->GetText(name, number);
    return lines;
}

// The last line gets its line end too, and an empty list gives an empty text.
QString crlfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Returns the first match, or -1, which callers pass on to lineAt to be reported as an error.
int indexOf(const QStringList &list, const QString &value)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString lineAt(const QStringList &list, int index)
{
    // Must come before the read, because at() requires a valid index.
    CheckListIndex(index, list.size());
    return list.at(index);
}

} // namespace

TViewFields::TViewFields()
{
    for (const ViewField &field : kViewFields) {
        m_names << QString::fromLatin1(field.name);
        m_plurals << QString::fromLatin1(field.plural);
        m_columns << QString::fromLatin1(field.column);
    }
}

QString TViewFields::GetPluralName(const QString &column) const
{
    // For example "ORGYEAR" is found at the line of "orgyear" and gives "Org.Years".
    return lineAt(m_plurals, indexOf(m_columns, column));
}

QString TViewFields::GetColumnName(const QString &displayName) const
{
    return lineAt(m_columns, indexOf(m_names, displayName));
}

TRatingFields::TRatingFields() : m_lines(languageTexts("Ratings", {6, 5, 4, 3, 2, 1})) {}

// The text number is the release type plus one, so type 0 takes text 1.
TReleaseTypeFields::TReleaseTypeFields() : m_lines(languageTexts("Release Types", {1, 2, 3, 4, 5, 6, 7, 8}))
{
}

TQualityTypeFields::TQualityTypeFields() : m_lines(languageTexts("Custom View", {36, 31, 32, 33, 34, 35})) {}

QString TQualityTypeFields::GetName(int index) const
{
    return lineAt(m_lines, index);
}

TPictureTypeList::TPictureTypeList()
{
    for (const char *name : kPictureTypes)
        m_lines << QString::fromLatin1(name);
}

QString TPictureTypeList::GetName(int pictureType) const
{
    return lineAt(m_lines, pictureType);
}

QString TPictureTypeList::GetNamesText() const
{
    return crlfLines(m_lines);
}

QString GetRatingNamesText()
{
    // The temporary table lives until the full expression ends, so the reference from Lines stays
    // valid during the call. Building it anew reads the texts from the engine each time.
    return crlfLines(TRatingFields().Lines());
}

QString GetReleaseTypeNamesText()
{
    return crlfLines(TReleaseTypeFields().Lines());
}

QString GetQualityNamesText()
{
    return crlfLines(TQualityTypeFields().Lines());
}
