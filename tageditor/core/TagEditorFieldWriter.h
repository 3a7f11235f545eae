#pragma once

#include "TagEditorFieldRule.h"

class TMP3Object;

// One field of the edit page as the writer sees it.
struct TTagEditorFieldState {
    bool Modified = false;
    bool Locked = false;
    bool SaveChecked = false;
    QString Text;
    // Number pairs: current and total; item lists: the item index.
    int Current = 0;
    int Total = 0;
    // A year field without a number.
    bool Empty = false;
};

// Writes the edit page's fields into tag objects by the rules of their codes.
// The base tag is the file's ID3v2 tag as it stands (side file or audio file);
// a field is written when the user changed or locked it or when its rule says
// so, and everything else keeps the base tag's value.
class TTagEditorFieldWriter {
public:
    // Call before the fields of one save.
    TTagEditorFieldWriter(TMP3Object &tag, const TTagEditorLoadedValues &loaded, bool isOgg);

    // The ID3v2 tag; true when the text is to be added to the rule's table.
    bool WriteID32(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field);
    // The tagging time or the ID3v2.3 preparation, after the fields.
    void Finish(bool trueID3v23, bool saveTaggingTime);

    // The ID3v1 and Lyrics3 tags; allMode makes every field count as changed.
    static void WriteID31(TMP3Object &tag, const TTagEditorFieldRule &rule, const TTagEditorFieldState &field,
                          bool allMode);
    static void WriteLyrics3(TMP3Object &tag, const TTagEditorFieldRule &rule,
                             const TTagEditorFieldState &field, bool allMode);

private:
    bool writeText(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field);
    bool writeComment(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field);
    void writeYear(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field);
    void writeTrack(const TTagEditorFieldState &field);

    TMP3Object &m_tag;
    TTagEditorLoadedValues m_loaded;
    bool m_isOgg;
};
