#pragma once

#include "database/core/StandardDatabaseDataModuleUnit.h"

#include <QString>
#include <QStringList>

#include <span>

class TMP3Object;
class TCOMMFrame;

// What the tag editor's edit page does with each field code when it loads a file
// into its controls and writes them back into a tag: one row per code, read by
// the page's loader and by the writer below, so no code has a branch of its own.

// The values a field shows and writes.
enum class TFieldValueKind : quint8 {
    Text,      // a text or link frame
    Comment,   // a comment of its own (ordinary, MusicMatch), perhaps mirrored in a frame
    ItemIndex, // rating, release type, quality: the position in a fixed list
    MediaName, // the long media name
    Year,
    Genre,
    Track,     // number and total of the track
    PartOfSet, // number and total of the disc
    BPM,
    Lyrics,
    Pictures,
    FileData,
};

// When a text field is written at save; M modified, L locked, T the text.
enum class TFieldSaveRule : quint8 {
    ModifiedOrLocked,
    NotEmpty,
    Always,
    Never,
};

// Where a combo's drop-down list comes from.
enum class TFieldItems : quint8 {
    None,
    Lookup,
    Ratings,
    ReleaseTypes,
    Qualities,
    MediaNames,
    Languages,
    Genres
};

// The values the promote rule compares with (what the tag object reported at load).
enum class TLoadedSlot : quint8 { None, Album, Artist, Copyright, Publisher, Remix, Location, Title };

struct TTagEditorLoadedValues {
    QString Album;
    QString Artist;
    QString Copyright;
    QString Genre;
    QString Publisher;
    int Year = 0;
    QString Remix;
    QString Location;
    QString Title;
    int VorbisTrackNumber = 0;
    int VorbisTrackTotal = 0;
    int ID31TrackNumber = 0;

    static TTagEditorLoadedValues From(const TMP3Object &tag);
    QString Text(TLoadedSlot slot) const;
};

using TTagTextGetter = QString (TMP3Object::*)() const;
using TTagTextSetter = void (TMP3Object::*)(const QString &);
using TTagNumberGetter = int (*)(const TMP3Object &);
using TTagNumberSetter = void (*)(TMP3Object &, int);
using TTagYearSetter = void (TMP3Object::*)(int, bool);
using TTagDateSetter = void (TMP3Object::*)(int, int, bool);

struct TTagEditorFieldRule {
    using TLookupTable = TStandardDatabaseDataModule::TLookupTable;

    const char *Code;
    TFieldValueKind Kind;
    TFieldSaveRule Save = TFieldSaveRule::ModifiedOrLocked;
    // Shown at load; written at save with the text.
    TTagTextGetter Get = nullptr;
    TTagTextSetter Set = nullptr;
    // Promote: the frame as the base tag holds it, and what was shown at load.
    TTagTextGetter Present = nullptr;
    TLoadedSlot Loaded = TLoadedSlot::None;
    // Numbers: item indexes and years.
    TTagNumberGetter GetNumber = nullptr;
    TTagNumberSetter SetNumber = nullptr;
    TTagYearSetter SetYear = nullptr;
    TTagDateSetter SetDate = nullptr;
    TTagNumberGetter PresentNumber = nullptr;
    // The remembered-value table a written text is added to.
    bool HasLookup = false;
    TLookupTable Lookup = TLookupTable::Albums;
    // The combo's list (not every listed field offers its table).
    TFieldItems Items = TFieldItems::None;
    // Added to the table whenever the text is not empty, written or not.
    bool ListUnwritten = false;
    bool Capitalise = false;
    // Takes the file's name when the original file name is assigned automatically.
    bool FromFileName = false;
    // Loaded only into an empty, unlocked control (the sort orders).
    bool OnlyIntoEmpty = false;
    // An empty text is written only when the field is locked.
    bool EmptyNeedsLock = false;
    // The sort-order field this field fills when sort orders are assigned.
    const char *SortOrderCode = nullptr;
    // Comment kinds: the comment's description ("" for the ordinary comment).
    const char *CommentDescription = nullptr;
    // Also written into the ID3v1 and Lyrics3 tags.
    TTagTextSetter SetID31 = nullptr;
    TTagTextSetter SetLyrics3 = nullptr;
    TTagNumberSetter SetID31Year = nullptr;
    // Stays editable for an Ogg file.
    bool OggEditable = false;
};

namespace TagEditorFieldRules {

std::span<const TTagEditorFieldRule> All();
// Exact, case-sensitive; null for a code without a rule (such as TENCD).
const TTagEditorFieldRule *Find(const QString &code);
bool IsOggEditable(const QString &code);

// The drop-down list of a field: a table of the standard database (empty when
// there is none or it cannot be read), the value tables (which need the language
// file), the media or language names, or the genres (ID3v1 names, then the
// table's). Throws what the value tables throw for a missing text.
QStringList Items(const TTagEditorFieldRule &rule, TStandardDatabaseDataModule *standard);

// The comment the ordinary comment field stands for: the tag's first comment
// frame that is neither a MusicMatch nor a quality comment; null when none is.
TCOMMFrame *ShownComment(const TMP3Object &tag);

// Rewrites the comment kind of a comment field with the text: the shown ordinary
// comment (given, as found before any other change) or every comment of the
// rule's description is removed; a non-empty text is added as language "XXX",
// the ordinary comment as the tag's first comment, so that it reads back.
void ReplaceComment(TMP3Object &tag, const TTagEditorFieldRule &rule, TCOMMFrame *shownComment,
                    const QString &text);

// Line breaks of either style compare equal.
bool SameText(const QString &a, const QString &b);

} // namespace TagEditorFieldRules
