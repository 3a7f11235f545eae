/*
 * Carries the edit page's field states into a file's tags, one rule and one state per call.
 * WriteID32 branches on the rule's kind and reports whether the caller should remember the text;
 * Finish closes the ID3v2 tag once the fields are done. An untouched field can still be written,
 * when the base tag differs from the control and the control still shows the value in m_loaded.
 * WriteID31 and WriteLyrics3 are static, use neither m_tag nor m_loaded, and go by the changed
 * state or All mode.
 */
#include "TagEditorFieldWriter.h"

#include "tagmodel/GenreObject.h"
#include "tagmodel/MP3Object.h"

using K = TFieldValueKind;

// The tag is kept by reference and must outlive the writer; the loaded values are copied.
TTagEditorFieldWriter::TTagEditorFieldWriter(TMP3Object &tag, const TTagEditorLoadedValues &loaded,
                                             bool isOgg)
    : m_tag(tag), m_loaded(loaded), m_isOgg(isOgg)
{
}

bool TTagEditorFieldWriter::WriteID32(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field)
{
    const bool changed = field.Modified || field.Locked;
    const QString &text = field.Text;
    switch (rule.Kind) {
    case K::Text:
    case K::Genre:
        return writeText(rule, field);
    case K::Comment:
        return writeComment(rule, field);
    case K::ItemIndex:
        // Unchanged, the call would still have side effects (rating 0 drops the
        // MusicMatch preference).
        if (!text.isEmpty() && (changed || field.Current != rule.PresentNumber(m_tag)))
            rule.SetNumber(m_tag, field.Current);
        return false;
    case K::MediaName:
        if (changed)
            (m_tag.*rule.Set)(text);
        return false;
    case K::Year:
        writeYear(rule, field);
        return false;
    case K::Track:
        writeTrack(field);
        return false;
    case K::PartOfSet:
        // Checked numbers are written even if untouched. Unchecked ones remove the frame only
        // after an edit or under a lock, so an untouched, unchecked field leaves the tag's disc
        // number alone.
        if (changed || field.SaveChecked) {
            if (field.SaveChecked) {
                m_tag.SetID32CDNumber(field.Current);
                m_tag.SetID32CDTotal(field.Total);
            } else {
                m_tag.ClearID32PartOfSet();
            }
        }
        return false;
    case K::BPM:
        // Only an edit can clear the frame: a field that is locked but empty leaves the tag's BPM
        // as it is.
        if (field.Modified || (field.Locked && !text.isEmpty())) {
            // An empty text would leave a frame holding only the separator.
            if (text.isEmpty())
                m_tag.ClearID32BPM();
            else
                m_tag.SetID32BPM(text);
        }
        return false;
    case K::Lyrics: {
        const QString present = m_tag.GetLyricsCount() < 1 ? QString() : m_tag.GetLyricsText(0);
        if (!text.isEmpty() && (changed || !TagEditorFieldRules::SameText(text, present))) {
            // The tag may have had no lyrics frame, so the count is set before index 0 is filled.
            m_tag.SetLyricsFrameCount(1);
            m_tag.SetLyricsAt(0, QStringLiteral("ENG"), QStringLiteral("Lyrics"), text);
        }
        return false;
    }
    case K::Pictures:
    case K::FileData:
        return false;
    }
    return false;
}

bool TTagEditorFieldWriter::writeText(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field)
{
    const QString &text = field.Text;
    bool written = false;
    switch (rule.Save) {
    case TFieldSaveRule::ModifiedOrLocked:
        if (field.Modified || field.Locked) {
            // With EmptyNeedsLock, a text the user emptied is skipped unless the field is locked,
            // so the tag keeps its old value.
            written = !(rule.EmptyNeedsLock && text.isEmpty() && !field.Locked);
        } else if (rule.Present) {
            // A value shown from ID3v1 or a Vorbis comment reaches the ID3v2 tag.
            written =
                !text.isEmpty() && (m_tag.*rule.Present)() != text && text == m_loaded.Text(rule.Loaded);
        }
        break;
    case TFieldSaveRule::NotEmpty:
        written = !text.isEmpty();
        break;
    case TFieldSaveRule::Always:
        written = true;
        break;
    case TFieldSaveRule::Never:
        break;
    }
    if (written)
        (m_tag.*rule.Set)(text);
    // ListUnwritten lets a text that was left out of the tag still reach the remembered values; an
    // empty text never does.
    return !text.isEmpty() && (written || rule.ListUnwritten);
}

bool TTagEditorFieldWriter::writeComment(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field)
{
    const QString &text = field.Text;
    const bool changed = field.Modified || field.Locked;
    // An untouched empty control must not delete a comment. An edited or locked empty one goes on
    // and does replace the old comment.
    if (!changed && text.isEmpty())
        return false;
    // The ordinary comment is found by its frame, with surrounding whitespace dropped before the
    // comparison; a described comment is read through the rule's getter.
    QString present;
    if (QLatin1String(rule.CommentDescription).isEmpty()) {
        if (const TCOMMFrame *shown = TagEditorFieldRules::ShownComment(m_tag))
            present = shown->Text.trimmed();
    } else {
        present = (m_tag.*rule.Get)();
    }
    // Comment kinds the user left alone keep their frames as they are.
    if (!changed && TagEditorFieldRules::SameText(text, present))
        return false;
    TagEditorFieldRules::ReplaceComment(m_tag, rule, text);
    if (rule.Set)
        (m_tag.*rule.Set)(text);
    return !text.isEmpty();
}

void TTagEditorFieldWriter::writeYear(const TTagEditorFieldRule &rule, const TTagEditorFieldState &field)
{
    if (field.Modified || field.Locked) {
        // An empty field passes year 0 with the flag off, so toInt is not asked to read a text
        // without a number.
        if (field.Empty)
            (m_tag.*rule.SetYear)(0, false);
        else
            (m_tag.*rule.SetYear)(field.Text.toInt(), field.SaveChecked);
        (m_tag.*rule.SetDate)(1, 1, false);
        return;
    }
    if (!rule.PresentNumber)
        return;
    const int year = field.Text.toInt();
    // Fills the ID3v2 year from what was shown at load. If the base tag reports 0 and both control
    // and loaded value are 1999, 1999 is written; a text that is no number gives 0 and is skipped.
    if (year > 0 && year != rule.PresentNumber(m_tag) && year == m_loaded.Year)
        (m_tag.*rule.SetYear)(year, true);
}

void TTagEditorFieldWriter::writeTrack(const TTagEditorFieldState &field)
{
    // Untouched and unchecked, the track is only topped up from the loaded values. For an Ogg file
    // number and total are judged separately; otherwise the ID3v1 number alone counts, so a shown
    // 7 replaces a differing ID3v2 number only if ID3v1 held 7 at load.
    if (!field.Modified && !field.Locked && !field.SaveChecked) {
        if (m_isOgg) {
            if (field.Current != m_tag.GetID32TrackNumber() && field.Current == m_loaded.VorbisTrackNumber)
                m_tag.SetID32TrackNumber(field.Current);
            if (field.Total != m_tag.GetID32TrackTotal() && field.Total == m_loaded.VorbisTrackTotal)
                m_tag.SetID32TrackTotal(field.Total);
        } else if (field.Current != m_tag.GetID32TrackNumber() && field.Current == m_loaded.ID31TrackNumber) {
            m_tag.SetID32TrackNumber(field.Current);
        }
        return;
    }
    if (field.SaveChecked) {
        m_tag.SetID32TrackNumber(field.Current);
        m_tag.SetID32TrackTotal(field.Total);
    } else {
        // Reached only for a modified or locked field with the box cleared.
        m_tag.ClearID32Track();
    }
}

void TTagEditorFieldWriter::Finish(bool trueID3v23, bool saveTaggingTime)
{
    // The two options exclude each other: with trueID3v23 set, no tagging time is written even if
    // it was asked for.
    if (!trueID3v23 && saveTaggingTime)
        m_tag.SetTaggingTimeNow();
    if (trueID3v23)
        m_tag.PrepareForID32v3();
}

void TTagEditorFieldWriter::WriteID31(TMP3Object &tag, const TTagEditorFieldRule &rule,
                                      const TTagEditorFieldState &field, bool allMode)
{
    const bool write = field.Modified || field.Locked || allMode;
    switch (rule.Kind) {
    case K::Text:
    case K::Comment:
        if (rule.SetID31 && write)
            (tag.*rule.SetID31)(field.Text);
        break;
    case K::Genre:
        if (write) {
            const int index = TGenreObject().IndexOfGenre(field.Text);
            // A name outside the genre list becomes 255, the same value given below to an
            // untouched field whose ID3v1 genre has no name.
            tag.SetID31GenreIndex(index < 0 ? 255 : index);
        } else if (tag.GetID31GenreName().isEmpty()) {
            tag.SetID31GenreIndex(255);
        }
        break;
    case K::Track:
        // An unchecked track is cleared even if the field was not touched; a checked one that was
        // not touched keeps the tag's number.
        if (write && field.SaveChecked)
            tag.SetID31Track(field.Current, true);
        else if (!field.SaveChecked)
            tag.SetID31Track(0, false);
        break;
    case K::Year:
        // Year 0 stands for both an empty field and a cleared check box.
        if (rule.SetID31Year && write)
            rule.SetID31Year(tag, field.Empty || !field.SaveChecked ? 0 : field.Text.toInt());
        break;
    default:
        break;
    }
}

void TTagEditorFieldWriter::WriteLyrics3(TMP3Object &tag, const TTagEditorFieldRule &rule,
                                         const TTagEditorFieldState &field, bool allMode)
{
    const bool write = field.Modified || field.Locked || allMode;
    if (rule.SetLyrics3 && write)
        (tag.*rule.SetLyrics3)(field.Text);
    // Lyrics3 lyrics are often a program's own (timed) text: the memo shows the
    // ID3v2 lyrics, so only an edit of it, a lock or All mode replaces them.
    if (rule.Kind == K::Lyrics && write && !field.Text.isEmpty()) {
        // Lines are appended, so the old ones have to go first or both texts would remain.
        tag.ClearLyrics3Lyrics();
        tag.AddLyrics3LyricsLine(field.Text);
    }
}
