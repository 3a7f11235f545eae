/*
 * Describes, as one table, how each tag editor field is read from a tag, offered in a combo,
 * stored and compared. Small builder functions make a rule for each common kind of field, and
 * makeRule adds what is special to a single one. Callers get rules from All or by code from Find,
 * then follow the getters and setters in them; Items fills the combo of a rule and ReplaceComment
 * stores the fields kept as comments. TTagEditorLoadedValues is a separate copy of the values as
 * loaded, reached through the slot a rule names. The table is constant, so pointers and spans into
 * it stay valid while the program runs.
 */
#include "TagEditorFieldRule.h"

#include "mainwindow/core/ViewFields.h"
#include "tagmodel/GenreObject.h"
#include "tagmodel/LANObject.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MediaObject.h"

#include <algorithm>
#include <array>

namespace {

using K = TFieldValueKind;
using S = TFieldSaveRule;
using L = TLoadedSlot;
using T = TStandardDatabaseDataModule::TLookupTable;
using M = TMP3Object;

// Number fields go through small functions like this one instead of member pointers, which leaves
// room for a conversion, as in setReleaseType.
int rating(const M &t)
{
    return t.GetRating();
}
void setRating(M &t, int n)
{
    t.SetRating(n);
}
int releaseType(const M &t)
{
    return t.GetReleaseType();
}
void setReleaseType(M &t, int n)
{
    // Limited before the cast, because quint8 would wrap: 300 would become 44, while here it
    // becomes 255, and -1 becomes 0.
    t.SetReleaseType(quint8(qBound(0, n, 255)));
}
int quality(const M &t)
{
    return t.GetSongsDBPreference();
}
void setQuality(M &t, int n)
{
    t.SetSongsDBPreference(n);
}
int year(const M &t)
{
    return t.GetYear();
}
// Used beside year for the recording year: the value comes from GetYear, the check for presence
// from GetID32Year, and the two can differ.
int id32Year(const M &t)
{
    return t.GetID32Year();
}
int releaseYear(const M &t)
{
    return t.GetReleaseYear();
}
int originalYear(const M &t)
{
    return t.GetID32OriginalReleaseYear();
}
void setID31Year(M &t, int n)
{
    t.SetID31Year(n);
}

// With auto the type has to come from the cast, which picks the form taking (int, bool).
constexpr auto kSetYear = static_cast<void (M::*)(int, bool)>(&M::SetID32Year);
constexpr auto kSetReleaseYear = static_cast<void (M::*)(int, bool)>(&M::SetID32ReleaseYear);

// A plain text field whose combo offers the table and whose text is capitalised.
constexpr TTagEditorFieldRule listed(const char *code, TTagTextGetter get, TTagTextSetter set, T table,
                                     bool ogg = false)
{
    // Sets the table twice over: HasLookup and Lookup tie the field to it, Items makes the combo
    // show it. A rule can take back the second and keep the first, as TOAR does.
    TTagEditorFieldRule r{code, K::Text};
    r.Get = get;
    r.Set = set;
    r.HasLookup = true;
    r.Lookup = table;
    r.Items = TFieldItems::Lookup;
    r.Capitalise = true;
    r.OggEditable = ogg;
    return r;
}

// Works on a copy and returns it, so it can wrap any other builder. The slot must be one that
// TTagEditorLoadedValues::Text answers, or the loaded value reads as empty.
constexpr TTagEditorFieldRule promoted(TTagEditorFieldRule r, TTagTextGetter present, L slot)
{
    r.Present = present;
    r.Loaded = slot;
    return r;
}

// Leaves the lookup members alone, so such a field has no combo list unless its rule sets Items
// afterwards.
constexpr TTagEditorFieldRule text(const char *code, TTagTextGetter get, TTagTextSetter set, bool capitalise)
{
    TTagEditorFieldRule r{code, K::Text};
    r.Get = get;
    r.Set = set;
    r.Capitalise = capitalise;
    return r;
}

// Gives no Set: a comment field is found by its description and stored through ReplaceComment. An
// empty description stands for the ordinary comment.
constexpr TTagEditorFieldRule comment(const char *code, const char *description, TTagTextGetter get, bool ogg)
{
    TTagEditorFieldRule r{code, K::Comment};
    r.Get = get;
    r.CommentDescription = description;
    r.Capitalise = true;
    r.OggEditable = ogg;
    return r;
}

// Adds to a finished rule the same three lookup members that listed sets, for fields that are
// stored as comments but still offer a list.
constexpr TTagEditorFieldRule withTable(TTagEditorFieldRule r, T table)
{
    r.HasLookup = true;
    r.Lookup = table;
    r.Items = TFieldItems::Lookup;
    return r;
}

// For fields whose number is picked from a list. The same getter serves for the value and for the
// check whether the tag has one.
constexpr TTagEditorFieldRule index(const char *code, TTagNumberGetter get, TTagNumberSetter set,
                                    TFieldItems items, bool ogg)
{
    TTagEditorFieldRule r{code, K::ItemIndex, S::NotEmpty};
    r.Items = items;
    r.GetNumber = get;
    r.SetNumber = set;
    r.PresentNumber = get;
    r.OggEditable = ogg;
    return r;
}

// Takes two setters, one for a plain year and one for a full date. PresentNumber is left unset
// here; TRECY adds its own.
constexpr TTagEditorFieldRule yearField(const char *code, TTagNumberGetter get, TTagYearSetter set,
                                        TTagDateSetter date, bool ogg)
{
    TTagEditorFieldRule r{code, K::Year};
    r.GetNumber = get;
    r.SetYear = set;
    r.SetDate = date;
    r.OggEditable = ogg;
    return r;
}

// For fields that need handling of their own: it sets just the value kind, the save rule and
// whether Ogg files can hold the field. Getters and the rest are added through makeRule where a
// field has them.
constexpr TTagEditorFieldRule kind(const char *code, K valueKind, bool ogg, S save = S::ModifiedOrLocked)
{
    TTagEditorFieldRule r{code, valueKind, save};
    r.OggEditable = ogg;
    return r;
}

// Lets an element of the array below set rare members inside the initialiser. The change is a
// plain function pointer, so the lambdas passed in cannot capture anything. As this function is
// not constexpr, the table is const and not constexpr.
TTagEditorFieldRule makeRule(TTagEditorFieldRule r, void (*change)(TTagEditorFieldRule &))
{
    change(r);
    return r;
}

// In the order of the field-name catalogue.
const std::array kRules = {
    makeRule(promoted(listed("TART", &M::GetArtist, &M::SetID32Artist, T::Artists, true), &M::GetID32Artist,
                      L::Artist),
             [](TTagEditorFieldRule &r) {
                 // Has to be the code of another rule in this table. The three rules named this
                 // way, TARSO, TTSO and TASO, are all marked OnlyIntoEmpty.
                 r.SortOrderCode = "TARSO";
                 r.SetID31 = &M::SetID31Artist;
                 r.SetLyrics3 = &M::SetLyrics3Artist;
             }),
    listed("TFEA", &M::GetFeaturedArtist, &M::SetID32FeaturedArtist, T::FeaturedArtists, true),
    makeRule(
        promoted(listed("TITL", &M::GetTitle, &M::SetID32Title, T::Titles, true), &M::GetID32Title, L::Title),
        [](TTagEditorFieldRule &r) {
            r.SortOrderCode = "TTSO";
            r.SetID31 = &M::SetID31Title;
            r.SetLyrics3 = &M::SetLyrics3Title;
        }),
    listed("TSUB", &M::GetSubtitle, &M::SetID32Subtitle, T::Subtitles, true),
    makeRule(
        promoted(listed("TALB", &M::GetAlbum, &M::SetID32Album, T::Albums, true), &M::GetAlbum, L::Album),
        [](TTagEditorFieldRule &r) {
            r.SortOrderCode = "TASO";
            r.SetID31 = &M::SetID31Album;
            r.SetLyrics3 = &M::SetLyrics3Album;
        }),
    listed("TALBS", &M::GetAlbumSubtitle, &M::SetID32SetSubtitle, T::SetSubtitles, true),
    promoted(listed("TREM", &M::GetRemix, &M::SetID32Remix, T::Remixes, true), &M::GetID32Remix, L::Remix),
    makeRule(kind("TGEN", K::Genre, true, S::Always),
             [](TTagEditorFieldRule &r) {
                 // Not built with listed, because the list is Genres, which joins the built-in
                 // names with those of the library, and the save rule is Always.
                 r.Get = &M::GetGenre;
                 r.Set = &M::SetID32Genre;
                 r.HasLookup = true;
                 r.Lookup = T::Genres;
                 r.Items = TFieldItems::Genres;
                 r.Capitalise = true;
             }),
    kind("TRCK", K::Track, true),
    kind("TCD", K::PartOfSet, true),
    index("TRAT", rating, setRating, TFieldItems::Ratings, true),
    makeRule(yearField("TRECY", year, kSetYear, &M::SetID32RecordingDate, true),
             [](TTagEditorFieldRule &r) {
                 // Replaces the default so that presence is judged by the ID3v2 year alone, while
                 // the value shown comes from GetYear.
                 r.PresentNumber = id32Year;
                 r.SetID31Year = setID31Year;
             }),
    yearField("TRELY", releaseYear, kSetReleaseYear, &M::SetID32ReleaseDate, true),
    index("TRTY", releaseType, setReleaseType, TFieldItems::ReleaseTypes, true),
    kind("TPIC", K::Pictures, false),
    kind("TFDT", K::FileData, false, S::Never),
    makeRule(listed("TASO", &M::GetID32AlbumSortOrder, &M::SetID32AlbumSortOrder, T::AlbumSortNames),
             [](TTagEditorFieldRule &r) { r.OnlyIntoEmpty = true; }),
    makeRule(listed("TARSO", &M::GetID32ArtistSortOrder, &M::SetID32ArtistSortOrder, T::ArtistSortNames),
             [](TTagEditorFieldRule &r) { r.OnlyIntoEmpty = true; }),
    listed("TBAND", &M::GetBand, &M::SetID32Band, T::Bands, true),
    makeRule(comment("TBIO", "MusicMatch_Bio", &M::GetMusicMatchBio, false),
             [](TTagEditorFieldRule &r) { r.Capitalise = false; }),
    makeRule(kind("TBPM", K::BPM, true), [](TTagEditorFieldRule &r) { r.Get = &M::GetBPM; }),
    makeRule(comment("TCOMM", "", &M::GetComment, true),
             [](TTagEditorFieldRule &r) { r.SetID31 = &M::SetID31Comment; }),
    listed("TCOM", &M::GetID32Composer, &M::SetID32Composer, T::Composers),
    listed("TCONDU", &M::GetID32Conductor, &M::SetID32Conductor, T::Conductors),
    promoted(listed("TCOP", &M::GetCopyright, &M::SetID32Copyright, T::Copyrights, true),
             &M::GetID32Copyright, L::Copyright),
    listed("TENC", &M::GetID32EncodedBy, &M::SetID32EncodedBy, T::EncodedBy),
    makeRule(text("TOWN", &M::GetID32FileOwner, &M::SetID32FileOwner, true),
             [](TTagEditorFieldRule &r) { r.EmptyNeedsLock = true; }),
    makeRule(listed("TLYR", &M::GetID32Lyricist, &M::SetID32Lyricist, T::Lyricists),
             [](TTagEditorFieldRule &r) { r.SetLyrics3 = &M::SetLyrics3Author; }),
    makeRule(kind("TMED", K::MediaName, false),
             [](TTagEditorFieldRule &r) {
                 r.Get = &M::GetID32MediaName;
                 r.Set = &M::SetID32MediaType;
                 r.Items = TFieldItems::MediaNames;
             }),
    makeRule(withTable(comment("TMOO", "MusicMatch_Mood", &M::GetMood, true), T::Moods),
             [](TTagEditorFieldRule &r) { r.Set = &M::SetID32Mood; }),
    makeRule(text("TOFN", &M::GetID32OriginalFileName, &M::SetID32OriginalFileName, false),
             [](TTagEditorFieldRule &r) { r.FromFileName = true; }),
    yearField("TORGY", originalYear, &M::SetID32OriginalReleaseYear, &M::SetID32OriginalReleaseDate, false),
    withTable(comment("TPREF", "MusicMatch_Preference", &M::GetPreference, true), T::Preferences),
    listed("TPRO", &M::GetID32Produced, &M::SetID32Produced, T::Produced),
    promoted(listed("TPUB", &M::GetPublisher, &M::SetID32Publisher, T::Publishers, true),
             &M::GetID32Publisher, L::Publisher),
    withTable(comment("TSIT", "MusicMatch_Situation", &M::GetSituation, true), T::Situations),
    listed("TSST", &M::GetID32EncoderSettings, &M::SetID32EncoderSettings, T::SoftwareSettings),
    promoted(listed("TSTU", &M::GetLocation, &M::SetID32Location, T::Studios, true), &M::GetID32Location,
             L::Location),
    withTable(comment("TEMP", "MusicMatch_Tempo", &M::GetTempo, true), T::Tempos),
    makeRule(listed("TTSO", &M::GetID32TitleSortOrder, &M::SetID32TitleSortOrder, T::TitleSortNames),
             [](TTagEditorFieldRule &r) { r.OnlyIntoEmpty = true; }),
    makeRule(listed("TOAR", &M::GetID32OriginalArtist, &M::SetID32OriginalArtist, T::Artists),
             [](TTagEditorFieldRule &r) {
                 // Takes back the combo list that listed has set; the tie to the Artists table
                 // stays. TOALB does the same with Albums.
                 r.Items = TFieldItems::None;
                 r.ListUnwritten = true;
             }),
    makeRule(listed("TOALB", &M::GetID32OriginalAlbum, &M::SetID32OriginalAlbum, T::Albums),
             [](TTagEditorFieldRule &r) {
                 r.Items = TFieldItems::None;
                 r.ListUnwritten = true;
             }),
    text("WOAR", &M::GetID32ArtistURL, &M::SetID32ArtistURL, false),
    text("WOAF", &M::GetID32AudioFileURL, &M::SetID32AudioFileURL, false),
    text("WCOM", &M::GetID32CommercialURL, &M::SetID32CommercialURL, false),
    text("WPUB", &M::GetID32PublisherURL, &M::SetID32PublisherURL, false),
    text("WORS", &M::GetID32RadioStationURL, &M::SetID32RadioStationURL, false),
    makeRule(listed("TOLY", &M::GetID32OriginalLyricist, &M::SetID32OriginalLyricist, T::Lyricists),
             [](TTagEditorFieldRule &r) { r.Items = TFieldItems::None; }),
    makeRule(text("TLAN", &M::GetID32Language, &M::SetID32Language, true),
             [](TTagEditorFieldRule &r) { r.Items = TFieldItems::Languages; }),
    makeRule(kind("TLYRI", K::Lyrics, false), [](TTagEditorFieldRule &r) { r.Save = S::NotEmpty; }),
    index("TQUAL", quality, setQuality, TFieldItems::Qualities, false),
    makeRule(text("TIPL", &M::GetID32InvolvedPeople, &M::SetID32InvolvedPeople, false),
             [](TTagEditorFieldRule &r) { r.Save = S::NotEmpty; }),
    makeRule(text("TMCL", &M::GetID32MusicianCredits, &M::SetID32MusicianCredits, false),
             [](TTagEditorFieldRule &r) { r.Save = S::NotEmpty; }),
    makeRule(listed("TPARTOF", &M::GetPartOfSeries, &M::SetPartOfSeries, T::Series),
             [](TTagEditorFieldRule &r) { r.Capitalise = false; }),
};
// Adding or removing a rule means changing this number. A code entered twice is not caught here,
// and Find would return the first of the two.
static_assert(kRules.size() == 54);

// The pair is replaced before the single character; the other way round "\r\n" would become two
// breaks. "a\r\nb\rc" gives "a\nb\nc".
QString normalBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// Copies the values out of the tag, so later changes to the tag do not reach them.
TTagEditorLoadedValues TTagEditorLoadedValues::From(const TMP3Object &tag)
{
    TTagEditorLoadedValues v;
    v.Album = tag.GetAlbum();
    v.Artist = tag.GetArtist();
    v.Copyright = tag.GetCopyright();
    v.Genre = tag.GetGenre();
    v.Publisher = tag.GetPublisher();
    v.Year = tag.GetYear();
    v.Remix = tag.GetRemix();
    v.Location = tag.GetLocation();
    v.Title = tag.GetTitle();
    // These numbers, like Genre and Year, have no slot: they are read from the members directly
    // and not through Text.
    v.VorbisTrackNumber = tag.GetVorbisTrackNumber();
    v.VorbisTrackTotal = tag.GetVorbisTrackTotal();
    v.ID31TrackNumber = tag.GetID31TrackNumber();
    return v;
}

QString TTagEditorLoadedValues::Text(TLoadedSlot slot) const
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // slot added later and not handled here.
    switch (slot) {
    case TLoadedSlot::Album:
        return Album;
    case TLoadedSlot::Artist:
        return Artist;
    case TLoadedSlot::Copyright:
        return Copyright;
    case TLoadedSlot::Publisher:
        return Publisher;
    case TLoadedSlot::Remix:
        return Remix;
    case TLoadedSlot::Location:
        return Location;
    case TLoadedSlot::Title:
        return Title;
    case TLoadedSlot::None:
        break;
    }
    return QString();
}

namespace TagEditorFieldRules {

// In table order, which is the order of the field-name catalogue.
std::span<const TTagEditorFieldRule> All()
{
    return kRules;
}

// Compares the whole code with case and returns null for an unknown one, so the result has to be
// checked before use.
const TTagEditorFieldRule *Find(const QString &code)
{
    const auto it = std::find_if(kRules.begin(), kRules.end(),
                                 [&](const TTagEditorFieldRule &r) { return code == QLatin1String(r.Code); });
    return it == kRules.end() ? nullptr : &*it;
}

// An unknown code counts as not editable.
bool IsOggEditable(const QString &code)
{
    const TTagEditorFieldRule *rule = Find(code);
    return rule && rule->OggEditable;
}

// Builds the list anew on each call. Without the database module a Lookup list is empty and the
// genre list holds just the built-in names; the other lists do not need it.
QStringList Items(const TTagEditorFieldRule &rule, TStandardDatabaseDataModule *standard)
{
    QStringList items;
    switch (rule.Items) {
    case TFieldItems::None:
        break;
    case TFieldItems::Lookup:
        if (standard)
            standard->ReadLookupValues(rule.Lookup, items);
        break;
    case TFieldItems::Ratings:
        items = TRatingFields().Lines();
        break;
    case TFieldItems::ReleaseTypes:
        items = TReleaseTypeFields().Lines();
        break;
    case TFieldItems::Qualities:
        items = TQualityTypeFields().Lines();
        break;
    case TFieldItems::MediaNames:
        TMediaObject().AssignNames(items);
        // An empty first line lets the user choose no medium. It moves each name down by one, so
        // the first name is at position 1.
        items.prepend(QString());
        break;
    case TFieldItems::Languages:
        TLANObject().AssignNames(items);
        break;
    case TFieldItems::Genres: {
        items = TGenreObject().names();
        QString text;
        // The check for empty text matters because splitting an empty string gives one empty
        // entry, which would show as a blank genre.
        if (standard && standard->GetGenresText(text) && !text.isEmpty())
            items += text.split(QLatin1String("\r\n"));
        // The first of equal names stays, so the built-in order is kept: Blues and Rock joined
        // with Rock and Zydeco give Blues, Rock, Zydeco. Names that differ in case count as
        // different.
        items.removeDuplicates();
        break;
    }
    }
    return items;
}

TCOMMFrame *ShownComment(const TMP3Object &tag)
{
    // The one GetComment shows, wherever the compatibility comments stand.
    return tag.ID32->OrdinaryComment();
}

// Removes the old comment, then adds the new one; empty text therefore just deletes. shownComment
// is compared and never read through, but it may point to a deleted frame afterwards, so callers
// must fetch it again with ShownComment.
void ReplaceComment(TMP3Object &tag, const TTagEditorFieldRule &rule, TCOMMFrame *shownComment,
                    const QString &text)
{
    auto &comments = tag.ID32->Comments;
    const QString description = QString::fromLatin1(rule.CommentDescription);
    const bool ordinary = description.isEmpty();
    // For the ordinary comment one frame goes, the one shown, and other comments stay. For a
    // described field every frame with that description goes, so duplicates do not survive an
    // edit.
    comments.erase(std::remove_if(comments.begin(), comments.end(),
                                  [&](const std::unique_ptr<TCOMMFrame> &c) {
                                      return ordinary ? c.get() == shownComment
                                                      : c->Description == description;
                                  }),
                   comments.end());
    if (text.isEmpty())
        return;
    // The rotation below moves the last frame to the front and so relies on the new one being
    // added at the end. With frames A, B, C and B shown, the list goes from A, C to A, C, N and
    // ends as N, A, C.
    tag.AddComment(QStringLiteral("XXX"), ordinary ? QStringLiteral("Comment") : description, text);
    // GetComment reads the first frame only.
    if (ordinary)
        std::rotate(comments.begin(), comments.end() - 1, comments.end());
}

// Line breaks are brought to one form on both sides first, so "a\r\nb" equals "a\nb". Every other
// difference counts, case and trailing spaces included.
bool SameText(const QString &a, const QString &b)
{
    return normalBreaks(a) == normalBreaks(b);
}

} // namespace TagEditorFieldRules
