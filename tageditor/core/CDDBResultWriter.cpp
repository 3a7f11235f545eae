/*
 * Copies one CDDB track result into the ID3v2 or the ID3v1 fields of a TMP3Object. Each field is
 * first checked for its lock by code, and descriptive texts then go through the capitaliser.
 * Track, disc and year are parsed from text, with 0 standing for a missing or unreadable number.
 * The two methods share these helpers but write independently, so filling both tags takes both
 * calls.
 */
#include "CDDBResultWriter.h"

#include "tagmodel/GenreObject.h"
#include "tagmodel/MP3Object.h"

// With no IsFieldEditable set, every field counts as locked and nothing is written.
bool TCDDBResultWriter::editable(const char *code) const
{
    return IsFieldEditable && IsFieldEditable(QLatin1String(code));
}

QString TCDDBResultWriter::capitalised(const QString &text) const
{
    return Capitalize ? Capitalize(text) : text;
}

int TCDDBResultWriter::NumberPart(const QString &pair, bool total)
{
    // "5/12" gives 5 and 12. Without a slash indexOf returns -1, and left(-1) is the whole text,
    // so "5" gives 5 and a total of 0.
    const qsizetype slash = pair.indexOf(QLatin1Char('/'));
    const QString part = total ? (slash < 0 ? QString() : pair.mid(slash + 1)) : pair.left(slash);
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

namespace {

// The whole text must be a number: "1999" gives 1999, but "1999-05-01" gives 0.
int yearOf(const QString &text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok ? year : 0;
}

} // namespace

void TCDDBResultWriter::ApplyToID32(const TCDDBTrackItem &result, TMP3Object &tag) const
{
    const struct {
        const char *code;
        const QString &value;
        void (TMP3Object::*set)(const QString &);
    } texts[] = {
        {"TART", result.Artist, &TMP3Object::SetID32Artist},
        {"TARSO", result.ArtistSortOrder, &TMP3Object::SetID32ArtistSortOrder},
        {"TALB", result.Album, &TMP3Object::SetID32Album},
        {"TASO", result.AlbumSortOrder, &TMP3Object::SetID32AlbumSortOrder},
        {"TITL", result.Title, &TMP3Object::SetID32Title},
        {"TTSO", result.TitleSortOrder, &TMP3Object::SetID32TitleSortOrder},
        {"TSUB", result.Subtitle, &TMP3Object::SetID32Subtitle},
        {"TREM", result.Remix, &TMP3Object::SetID32Remix},
        {"TGEN", result.Genre, &TMP3Object::SetID32Genre},
        {"TLAN", result.Language, &TMP3Object::SetID32Language},
        {"TCOP", result.Copyright, &TMP3Object::SetID32Copyright},
        {"TLYR", result.Lyricist, &TMP3Object::SetID32Lyricist},
    };
    // Empty texts reach the setters too; only the comment and the BPM below are skipped when
    // empty.
    for (const auto &text : texts)
        if (editable(text.code))
            (tag.*text.set)(capitalised(text.value));
    if (editable("TCOMM") && !result.Comment.isEmpty())
        tag.SetComment(QStringLiteral("ENG"), QStringLiteral("CDDB Comment"), capitalised(result.Comment));
    if (editable("TBPM") && !result.BPM.isEmpty())
        tag.SetID32BPM(result.BPM);
    // One result year feeds both year fields, each under its own lock; the setters' second
    // argument is false when no year could be read.
    const int year = yearOf(result.Year);
    if (editable("TRELY"))
        tag.SetID32ReleaseYear(year, year != 0);
    if (editable("TRECY"))
        tag.SetID32Year(year, year != 0);
    if (editable("TRCK")) {
        tag.SetID32TrackNumber(NumberPart(result.Track, false));
        tag.SetID32TrackTotal(NumberPart(result.Track, true));
    }
    if (editable("TCD")) {
        tag.SetID32CDNumber(NumberPart(result.CD, false));
        tag.SetID32CDTotal(NumberPart(result.CD, true));
    }
}

void TCDDBResultWriter::ApplyToID31(const TCDDBTrackItem &result, TMP3Object &tag) const
{
    if (editable("TITL"))
        tag.SetID31Title(capitalised(result.Title));
    // An empty comment keeps the file's, as in the ID3v2 tag.
    if (editable("TCOMM") && !result.Comment.isEmpty())
        tag.SetID31Comment(capitalised(result.Comment));
    if (editable("TART"))
        tag.SetID31Artist(capitalised(result.Artist));
    if (editable("TALB"))
        tag.SetID31Album(capitalised(result.Album));
    if (editable("TGEN")) {
        const int index = TGenreObject().IndexOfGenre(capitalised(result.Genre));
        // A genre that is not found has a negative index; 0 is a real ID3v1 genre, so 255 is
        // stored instead.
        tag.SetID31GenreIndex(index < 0 ? 255 : index);
    }
    if (editable("TRCK")) {
        // ID3v1 holds the track in one byte.
        const int track = NumberPart(result.Track, false) & 0xFF;
        tag.SetID31Track(track, track != 0);
    }
    if (editable("TRELY"))
        tag.SetID31Year(yearOf(result.Year));
}
