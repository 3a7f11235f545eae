#pragma once

#include "foundation/core/TagSideFileCommit.h"

#include <QString>

#include <array>
#include <functional>

class TCacheHandler;

// The fields of the quick tag editor.
enum class TQuickTagField : int {
    Artist,
    FeaturedArtist,
    Title,
    Subtitle,
    Remix,
    Album,
    Comment,
    Lyricist,
    Genre,
    Mood,
    Preference,
    Situation,
    Tempo,
    Rating,        // Number 0..5
    RecordingYear, // Number, 0 for none
    ReleaseYear,   // Number, 0 for none
    Track,         // Number and Total, 0 for none
    CD,            // Number and Total, 0 for none
    Count
};

struct TQuickTagValue {
    QString Text;
    int Number = 0;
    int Total = 0;
    bool Modified = false;
};

// One apply of the quick tag editor: the fields as shown, which of them the user
// changed, and the options.
struct TQuickTagEdit {
    std::array<TQuickTagValue, size_t(TQuickTagField::Count)> Fields;
    bool SaveID31 = true;    // "Save ID3 v1.1 tag"
    bool TrueID3v23 = false; // "True ID3v23": the tag is made ready for ID3v2.3
    std::function<void(TCacheHandler &)> PrepareHandler;

    TQuickTagValue &operator[](TQuickTagField field) { return Fields[size_t(field)]; }
    const TQuickTagValue &operator[](TQuickTagField field) const { return Fields[size_t(field)]; }
};

// Writes the changed fields into the file: text fields into their ID3v2 frames
// (an empty text removes the frame), the comment into the ordinary comment
// shown (the tag model's ReplaceOrdinaryComment, as the edit page), mood, preference,
// situation and tempo as their MusicMatch comments (the mood also as TMOO), the
// rating as "#Zelvar2 Rating", years of 0 removed. Every other frame and comment
// keeps its bytes. With SaveID31 the ID3v1 block takes the changed fields, or all
// of them when the file has none yet (a track of 0 writes no track). Ogg files get
// their Vorbis comments rewritten; WMA files are not written (Kind Written, nothing
// done: their attributes are read only here).
TTagSideFileOutcome QuickTagApply(const QString &fileName, const TQuickTagEdit &edit);
