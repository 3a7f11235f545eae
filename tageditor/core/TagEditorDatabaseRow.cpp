/*
 * Reads one library row and turns it into ID3v2 frames. Read fetches a fixed set of columns into a
 * hash keyed by column name; Text and Number look values up there, and BuildTag feeds them to the
 * tag through two tables that pair a column with a setter or a comment description. A column must
 * stand in kColumns before Text, Number or BuildTag can see it: a name missing there raises no
 * error and just reads as empty or 0. Read has to succeed before BuildTag has anything to write.
 */
#include "TagEditorDatabaseRow.h"

#include "database/core/SqlConnection.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <utility>

namespace {

// The columns read, a fixed list: nothing of the caller goes into the statement.
constexpr const char *kColumns[] = {
    "album",
    "albumsortorder",
    "set_subtitle",
    "artist",
    "artistsortorder",
    "band_orch",
    "lang",
    "org_lyricist",
    "bpm",
    "cd",
    "comment",
    "composer",
    "copyright",
    "conductor",
    "encoded_by",
    "featured_artist",
    "genre",
    "lyricist",
    "mood",
    "orgyear",
    "produced",
    "publisher",
    "preference",
    "rating",
    "recyear",
    "relyear",
    "remix",
    "situation",
    "software_settings",
    "subtitle",
    "tempo",
    "title",
    "titlesortorder",
    "track",
    "songlength",
    "filesize",
    "bitrate",
    "path",
    "filename",
};

// Gives "SELECT album, albumsortorder, ... FROM tblDetail WHERE id = ?"; the id is bound when the
// statement runs.
QString selectStatement()
{
    QStringList columns;
    for (const char *column : kColumns)
        columns << QLatin1String(column);
    return QStringLiteral("SELECT %1 FROM tblDetail WHERE id = ?").arg(columns.join(QStringLiteral(", ")));
}

using TTextSetter = void (TMP3Object::*)(const QString &);

struct TextColumn {
    const char *column;
    TTextSetter set;
};

// Columns whose text goes unchanged to one setter. Years, rating, track, disc and comments need
// more than that and are handled in BuildTag.
constexpr TextColumn kTextColumns[] = {
    {"album", &TMP3Object::SetID32Album},
    {"albumsortorder", &TMP3Object::SetID32AlbumSortOrder},
    {"set_subtitle", &TMP3Object::SetID32SetSubtitle},
    {"artist", &TMP3Object::SetID32Artist},
    {"artistsortorder", &TMP3Object::SetID32ArtistSortOrder},
    {"band_orch", &TMP3Object::SetID32Band},
    {"bpm", &TMP3Object::SetID32BPM},
    {"composer", &TMP3Object::SetID32Composer},
    {"copyright", &TMP3Object::SetID32Copyright},
    {"conductor", &TMP3Object::SetID32Conductor},
    {"encoded_by", &TMP3Object::SetID32EncodedBy},
    {"featured_artist", &TMP3Object::SetID32FeaturedArtist},
    {"genre", &TMP3Object::SetID32Genre},
    {"lyricist", &TMP3Object::SetID32Lyricist},
    {"mood", &TMP3Object::SetID32Mood},
    {"produced", &TMP3Object::SetID32Produced},
    {"publisher", &TMP3Object::SetID32Publisher},
    {"remix", &TMP3Object::SetID32Remix},
    {"software_settings", &TMP3Object::SetID32EncoderSettings},
    {"subtitle", &TMP3Object::SetID32Subtitle},
    {"title", &TMP3Object::SetID32Title},
    {"titlesortorder", &TMP3Object::SetID32TitleSortOrder},
};

// The comment without description is the one the tag reports.
constexpr std::pair<const char *, const char *> kComments[] = {
    {"comment", ""},
    {"preference", "MusicMatch_Preference"},
    {"situation", "MusicMatch_Situation"},
    {"tempo", "MusicMatch_Tempo"},
};

} // namespace

bool TTagEditorDatabaseRow::Read(TSqlConnection &db, int id)
{
    // Cleared before the query, so that a failed read leaves no values of the row read before and
    // IsRead stays false.
    m_values.clear();
    m_lastError.clear();
    m_read = false;
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, selectStatement(), {id})) {
        m_lastError = db.LastError();
        return false;
    }
    // The query stands before its first row until next is called; an unknown id is reported as an
    // error and not as an empty row.
    if (!query.next()) {
        m_lastError = QStringLiteral("The library has no row with the id %1.").arg(id);
        return false;
    }
    const QSqlRecord record = query.record();
    // Keys are the names the database reports. The hash compares them with case, so they have to
    // match the spelling in kColumns.
    for (int i = 0; i < record.count(); ++i)
        m_values.insert(record.fieldName(i), query.value(i));
    m_read = true;
    return true;
}

QString TTagEditorDatabaseRow::Text(const char *column) const
{
    // A column that was not read gives an invalid value, which counts as null just like a NULL in
    // the library.
    const QVariant value = m_values.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

// NULL, a column not read and text that is no number all give 0, so callers take 0 as "no value".
int TTagEditorDatabaseRow::Number(const char *column) const
{
    return m_values.value(QLatin1String(column)).toInt();
}

// "3/12" gives 3 and 12, "5" gives 5 and 5, "/8" gives 0 and 8. Only the first slash splits: in
// "1/2/3" the tail "2/3" is no number, so the result is 1 and 1.
void TTagEditorDatabaseRow::ParseNumberPair(const QString &text, int &first, int &second)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString head = slash < 0 ? text : text.left(slash);
    const QString tail = slash < 0 ? QString() : text.mid(slash + 1);
    bool ok = false;
    first = head.trimmed().toInt(&ok);
    if (!ok)
        first = 0;
    second = tail.trimmed().toInt(&ok);
    if (!ok)
        second = 0;
    if (first != 0 && second == 0)
        second = first;
}

// Calls a setter only for a column that holds something; an empty one adds no frame and leaves
// what the tag already has.
void TTagEditorDatabaseRow::BuildTag(TMP3Object &tag) const
{
    for (const TextColumn &column : kTextColumns) {
        const QString value = Text(column.column);
        if (!value.isEmpty())
            (tag.*column.set)(value);
    }
    // By number: a text alone would be written as the numbers the frame holds.
    if (const TTagNumberPair track = TagNumberPair(Text("track")); track.Number != 0 || track.Total != 0) {
        // One part other than 0 is enough to set both, so a total without a number is kept as
        // well.
        tag.SetID32TrackNumber(track.Number);
        tag.SetID32TrackTotal(track.Total);
    }
    if (const TTagNumberPair disc = TagNumberPair(Text("cd")); disc.Number != 0 || disc.Total != 0) {
        tag.SetID32CDNumber(disc.Number);
        tag.SetID32CDTotal(disc.Total);
    }
    const int originalYear = Number("orgyear");
    const int year = Number("recyear");
    const int releaseYear = Number("relyear");
    if (originalYear != 0)
        tag.SetID32OriginalReleaseYear(originalYear, true);
    if (year != 0)
        tag.SetID32Year(year, true);
    if (releaseYear != 0)
        tag.SetID32ReleaseYear(releaseYear, true);
    // A stored 0 means the row has no rating, so none is set.
    if (const int rating = Number("rating"); rating != 0)
        tag.SetRating(rating);
    // The comments are added in table order, the ordinary one first.
    for (const auto &[column, description] : kComments) {
        const QString value = Text(column);
        if (!value.isEmpty())
            tag.AddComment(QStringLiteral("XXX"), QLatin1String(description), value);
    }
}
