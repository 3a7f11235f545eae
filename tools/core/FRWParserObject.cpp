/*
 * Builds file and folder names for a rename by putting the tag values of an audio file into a
 * template's patterns. One table ties a placeholder code to its display name and getter, and its
 * order fixes the field positions and the numbers of the translated names. FillFromTag must run
 * before the two Build methods, which turn the template's display names into codes, set the length
 * limits and call Expand. All of them share one parser object, whose limits stay in place from one
 * file to the next.
 */
#include "FRWParserObject.h"

#include "FRWTemplateHandling.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/TranslationEngine.h"
#include "tagmodel/MP3Object.h"

#include <array>

namespace {

using FrwValueGetter = QString (*)(const TMP3Object &, const QString &);

// The getters receive both the audio object and the full file name, so values from the tags and
// parts of the path fit into the same table.
struct FrwPlaceholder {
    const char *code;
    const char *englishName;
    FrwValueGetter value;
};

QString frwNumber(int n)
{
    return QString::number(n);
}

QString frwCurrentTrack(const TMP3Object &o, const QString &)
{
    // A first number of 0 falls back to the second source: 0 and 7 give "7". When both are 0 the
    // result is "0", which HasValue treats as no value.
    const QString track = frwNumber(o.GetTrackNumber());
    return track == QLatin1String("0") ? frwNumber(o.GetID31TrackNumber()) : track;
}

// A file without a release year would otherwise be filed under the year "0"
// (or "-1", which the audio object answers for WMA files).
QString frwReleaseYear(const TMP3Object &o, const QString &)
{
    const int year = o.GetReleaseYear();
    return year > 0 ? frwNumber(year) : QString();
}

QString frwFileNamePart(const TMP3Object &, const QString &fileName)
{
    // Without a "/" lastIndexOf gives -1, so the start is 0 and the whole name is returned. The
    // extension is kept: "Music/a.mp3" gives "a.mp3".
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString frwFolderPart(const TMP3Object &, const QString &fileName)
{
    // The closing "/" is kept, so "Music/a.mp3" gives "Music/", and a name without a "/" gives an
    // empty text.
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// The lambdas capture nothing, which lets them convert to the plain function pointer that the
// table stores.
#define FRW_TEXT(getter) [](const TMP3Object &o, const QString &) { return o.getter(); }
#define FRW_NUMBER(getter) [](const TMP3Object &o, const QString &) { return frwNumber(o.getter()); }

// The placeholders in list order: code, English display name ("FRW Strings" 1 to
// 47 in this order) and where the value comes from.
const std::array<FrwPlaceholder, TFRWParserObject::kFieldCount> kFrwPlaceholders = {{
    {"%Bitrate%", "Bitrate", FRW_TEXT(GetBitRateText)},
    {"%Band%", "Band/Orchestra", FRW_TEXT(GetBand)},
    {"%EncodingType%", "Encoding Type", FRW_TEXT(GetBitRateModeText)},
    {"%FileName%", "Filename", frwFileNamePart},
    {"%Path%", "Path", frwFolderPart},
    {"%Frequency%", "Frequency", FRW_TEXT(GetSampleRateText)},
    {"%SongLength%", "Song Length", FRW_TEXT(GetDurationText)},
    {"%Artist%", "Artist", FRW_TEXT(GetArtist)},
    {"%ArtistSO%", "Artist Sort Order", FRW_TEXT(GetID32ArtistSortOrder)},
    {"%FeatArtist%", "Featured Artist", FRW_TEXT(GetFeaturedArtist)},
    {"%Title%", "Title", FRW_TEXT(GetTitle)},
    {"%TitleSO%", "Title Sort Order", FRW_TEXT(GetID32TitleSortOrder)},
    {"%Subtitle%", "Subtitle", FRW_TEXT(GetSubtitle)},
    {"%Lyricist%", "Lyricist", FRW_TEXT(GetID32Lyricist)},
    {"%Composer%", "Composer", FRW_TEXT(GetID32Composer)},
    {"%Comment%", "Comment", FRW_TEXT(GetComment)},
    {"%Copyright%", "Copyright", FRW_TEXT(GetCopyright)},
    {"%Publisher%", "Publisher", FRW_TEXT(GetPublisher)},
    {"%OriginalTitle%", "Original Album", FRW_TEXT(GetID32OriginalAlbum)},
    {"%OriginalArtist%", "Original Artist", FRW_TEXT(GetID32OriginalArtist)},
    {"%OriginalLyricist%", "Original Lyricist", FRW_TEXT(GetID32OriginalLyricist)},
    {"%OriginalReleaseYear%", "Original Release Year", FRW_TEXT(GetID32OriginalReleaseYearText)},
    {"%Album%", "Album", FRW_TEXT(GetAlbum)},
    {"%AlbumSO%", "Album Sort Order", FRW_TEXT(GetID32AlbumSortOrder)},
    {"%SetSubtitle%", "Set Subtitle", FRW_TEXT(GetAlbumSubtitle)},
    {"%Media%", "Media", FRW_TEXT(GetID32MediaName)},
    {"%CurrentTrack%", "Current Track", frwCurrentTrack},
    {"%MaxTrack%", "Total Tracks", FRW_NUMBER(GetTrackTotal)},
    {"%WholeTrack%", "Track",
     [](const TMP3Object &o, const QString &) {
         // "3/12" becomes "3-12", so the number and the total stay apart without a "/", which
         // separates folder levels.
         return o.GetTrackText().replace(QLatin1Char('/'), QLatin1Char('-'));
     }},
    {"%CurrentCD%", "Current CD", FRW_NUMBER(GetCDNumber)},
    {"%MaxCD%", "Total CDs", FRW_NUMBER(GetCDTotal)},
    {"%WholeCD%", "CD", FRW_TEXT(GetCDText)},
    {"%Remix%", "Remix", FRW_TEXT(GetRemix)},
    {"%Language%", "Language", FRW_TEXT(GetID32Language)},
    {"%Genre%", "Genre", FRW_TEXT(GetGenre)},
    {"%Mood%", "Mood", FRW_TEXT(GetMood)},
    {"%Produced%", "Produced", FRW_TEXT(GetID32Produced)},
    {"%RecordingYear%", "Recording Year", FRW_TEXT(GetYearText)},
    {"%ReleaseYear%", "Release Year", frwReleaseYear},
    {"%BPM%", "BPM", FRW_TEXT(GetBPM)},
    {"%Tempo%", "Tempo", FRW_TEXT(GetTempo)},
    {"%Situation%", "Situation", FRW_TEXT(GetSituation)},
    {"%Preference%", "Preference", FRW_TEXT(GetPreference)},
    {"%EncodedBy%", "Encoded By", FRW_TEXT(GetID32EncodedBy)},
    {"%SoftwareSettings%", "Software Settings", FRW_TEXT(GetID32EncoderSettings)},
    {"%Rating%", "Rating",
     [](const TMP3Object &o, const QString &) { return TParseObject::RatingText(o.GetRating()); }},
    {"%InitialKey%", "Initial Key", FRW_TEXT(GetID32InitialKey)},
}};

#undef FRW_TEXT
#undef FRW_NUMBER

// The combined texts %WholeTrack% and %WholeCD% are not among these, so they are not padded and a
// "0" in them counts as a value.
bool frwIsNumberCode(const QString &code)
{
    return code == QLatin1String("%CurrentTrack%") || code == QLatin1String("%MaxTrack%") ||
           code == QLatin1String("%CurrentCD%") || code == QLatin1String("%MaxCD%");
}

// Blanks and control characters off both ends.
QString frwTrim(const QString &text)
{
    // A text of blanks alone moves begin up to end and gives an empty result. Blanks inside the
    // text stay.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// The value cut to the limit, never through the middle of a surrogate pair.
QStringView frwLimited(const TFRWField &field, const QString &value)
{
    if (field.LimitLength <= 0 || value.size() <= field.LimitLength)
        return value;
    qsizetype length = field.LimitLength;
    // The limit counts UTF-16 units. With a limit of 5 and a pair in units 5 and 6, the cut moves
    // back to 4. The view returned points into the value, which must outlive it.
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return QStringView(value).left(length);
}

// "." and ".." as folder names would lead to the level itself or above it.
bool frwIsDotName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

// ---- TFRWParserObject

TFRWParserObject::TFRWParserObject()
{
    const auto engine = TTranslationEngine::Create();
    const QString category = QStringLiteral("FRW Strings");
    m_fields.reserve(kFieldCount);
    int number = 0;
    for (const FrwPlaceholder &p : kFrwPlaceholders) {
        TFRWField field;
        // The counter goes up before use, so the texts are numbered from 1 while the list
        // positions start at 0. The names are fetched here once and stay the same for the life of
        // the object.
        field.DisplayName = engine->GetTextDef(category, ++number, QLatin1String(p.englishName));
        field.Code = QLatin1String(p.code);
        // The size before the append is the position the new field is about to get, so both index
        // entries must be made first.
        m_indexOfCode.insert(field.Code, int(m_fields.size()));
        m_indexOfLowerCode.insert(field.Code.toLower(), int(m_fields.size()));
        m_fields.append(field);
    }
}

QString TFRWParserObject::EnglishName(int index)
{
    if (index < 0 || index >= kFieldCount)
        return QString();
    return QLatin1String(kFrwPlaceholders[std::size_t(index)].englishName);
}

void TFRWParserObject::ClearValues()
{
    // The length limits are left alone, since the Build methods set them for the fields they use.
    for (TFRWField &field : m_fields) {
        field.Value.clear();
        field.EmptyText.clear();
    }
}

// The pointer leads into the field list and must not be kept, as BuildFileName replaces the whole
// parser when it restores its copy.
TFRWField *TFRWParserObject::fieldOfCode(const QString &code)
{
    const auto it = m_indexOfCode.constFind(code);
    return it == m_indexOfCode.constEnd() ? nullptr : &m_fields[*it];
}

const TFRWField *TFRWParserObject::fieldOfCode(const QString &code) const
{
    const auto it = m_indexOfCode.constFind(code);
    return it == m_indexOfCode.constEnd() ? nullptr : &m_fields[*it];
}

QString TFRWParserObject::CodeOfName(const QString &displayName) const
{
    // If two fields share a display name, the first in list order is found. SetEmptyTextByName
    // picks the same one, so code and empty text stay together.
    for (const TFRWField &field : m_fields) {
        if (field.DisplayName == displayName)
            return field.Code;
    }
    return QString();
}

void TFRWParserObject::SetValue(const QString &code, const QString &value)
{
    if (TFRWField *field = fieldOfCode(code))
        field->Value = value;
}

QString TFRWParserObject::GetValue(const QString &code) const
{
    const TFRWField *field = fieldOfCode(code);
    return field ? field->Value : QString();
}

void TFRWParserObject::SetEmptyTextByName(const QString &displayName, const QString &text)
{
    for (TFRWField &field : m_fields) {
        if (field.DisplayName == displayName) {
            field.EmptyText = text;
            return;
        }
    }
}

void TFRWParserObject::SetLimit(const QString &code, int length)
{
    if (TFRWField *field = fieldOfCode(code))
        field->LimitLength = length;
}

bool TFRWParserObject::HasValue(const QString &code) const
{
    // An unknown code reads as empty and so counts as having no value.
    const QString value = GetValue(code);
    if (value.isEmpty())
        return false;
    // "00" is what PadNumbers makes of "0", so the answer is the same with and without padding.
    if (frwIsNumberCode(code))
        return value != QLatin1String("0") && value != QLatin1String("00");
    return true;
}

void TFRWParserObject::ApplyEmptyTexts()
{
    for (TFRWField &field : m_fields) {
        // A number "0" is not empty here and stays. The text overwrites the value itself, so a
        // caller that needs the old values must keep a copy.
        if (field.Value.isEmpty())
            field.Value = field.EmptyText;
    }
}

void TFRWParserObject::PadNumbers()
{
    for (TFRWField &field : m_fields) {
        // "7" becomes "07" and "0" becomes "00", while "12" and an empty value stay unchanged.
        if (frwIsNumberCode(field.Code) && field.Value.size() == 1)
            field.Value.prepend(QLatin1Char('0'));
    }
}

QString TFRWParserObject::ReplaceAll(const QString &text) const
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), i);
        if (open < 0)
            break;
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            // The text before this lone "%" has already been added. Going back to it lets the
            // final append copy the "%" and the rest unchanged.
            i = open;
            break;
        }
        const auto it = m_indexOfLowerCode.constFind(text.mid(open, close - open + 1).toLower());
        if (it == m_indexOfLowerCode.constEnd()) {
            // The closing "%" may open the next code.
            out += QLatin1Char('%');
            // Moving on by one character handles "50%%Title%": "%%" is no code, so one "%" is put
            // out, and the search from the second finds "%Title%".
            i = open + 1;
            continue;
        }
        const TFRWField &field = m_fields.at(*it);
        out += frwLimited(field, field.Value);
        // Continuing behind the code in the source text, not in the output, is what keeps a "%"
        // inside a value from being read as a code.
        i = close + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

// ---- TParseObject

TParseObject::TParseObject()
{
    m_parser.ClearValues();
}

QString TParseObject::RatingText(int rating)
{
    return QLatin1String(RatingNameTexts[qBound(0, rating, 5)]);
}

void TParseObject::FillFromTag(const TMP3Object &audioFile, const QString &fileName)
{
    // This also drops the empty texts, so those from a template must be set after the fill, as
    // BuildFileName does.
    m_parser.ClearValues();
    for (const FrwPlaceholder &p : kFrwPlaceholders)
        m_parser.SetValue(QLatin1String(p.code), p.value(audioFile, fileName));
    // Padding changes the stored values, so it has to follow the loop that sets them.
    if (PadNumbers)
        m_parser.PadNumbers();
}

QString TParseObject::Expand(const QString &pattern) const
{
    // The codes are replaced first so that characters coming from the tag values are treated like
    // those of the template.
    QString text = ReplaceIllegalFileNameChars(m_parser.ReplaceAll(pattern),
                                               DeleteIllegalChars ? QString() : QStringLiteral("_"));
    text.replace(QChar(0), DeleteIllegalChars ? QString() : QStringLiteral("_"));
    return text;
}

QString TParseObject::BuildFileName(const TFRW_Template &t)
{
    const TFRW_NodeInfo &node = t.FileNode;
    const int count = node.FieldsInUse();
    QString pattern;
    // This setting wins over UseEmptyText, because the branch returns before the empty texts are
    // looked at.
    if (ExcludeEmpty) {
        for (int i = 0; i < count; ++i) {
            const TFRW_Field &field = node.Fields.at(i);
            const QString code = m_parser.CodeOfName(field.Name);
            // A field without a value drops out together with its prefix and suffix, and so does
            // one whose name the parser does not know.
            if (!m_parser.HasValue(code))
                continue;
            m_parser.SetLimit(code, field.LimitLength);
            pattern += field.Prefix + code + field.Suffix;
        }
        // The trim works on the pattern before the values go in, so blanks at the ends of a value
        // are not removed by it.
        return Expand(frwTrim(pattern));
    }
    for (int i = 0; i < count; ++i)
        m_parser.SetEmptyTextByName(node.Fields.at(i).Name, node.Fields.at(i).EmptyText);
    // Fields without a value stay in the pattern here: an empty artist with the suffix " - "
    // followed by the title "X" leaves " - X" after the replacement.
    for (int i = 0; i < count; ++i) {
        const TFRW_Field &field = node.Fields.at(i);
        const QString code = m_parser.CodeOfName(field.Name);
        // The pattern is expanded after the loop, so for a field used twice the limit set last
        // applies in both places.
        m_parser.SetLimit(code, field.LimitLength);
        pattern += field.Prefix + code + field.Suffix;
    }
    if (!UseEmptyText)
        return Expand(frwTrim(pattern));
    // The empty texts stand in for this name only: the folder path, built from the
    // same values, never uses them.
    const TFRWParserObject values = m_parser;
    m_parser.ApplyEmptyTexts();
    const QString name = Expand(frwTrim(pattern));
    // The limits and empty texts were set before the copy was taken, so they remain; just the
    // filled-in values go back.
    m_parser = values;
    return name;
}

QString TParseObject::BuildFolderPath(const TFRW_Template &t)
{
    QString path;
    const int levels = t.LevelsInUse();
    for (int level = 0; level < levels; ++level) {
        const TFRW_NodeInfo &node = t.FolderNodes.at(level);
        const int count = node.FieldsInUse();
        QString text;
        for (int i = 0; i < count; ++i) {
            const TFRW_Field &field = node.Fields.at(i);
            const QString code = m_parser.CodeOfName(field.Name);
            if (!m_parser.HasValue(code))
                continue;
            m_parser.SetLimit(code, field.LimitLength);
            // Expanding field by field cuts a field that appears more than once to the limit of
            // its own entry, unlike in BuildFileName.
            text += Expand(field.Prefix + code + field.Suffix);
        }
        // The test needs the finished level, since two fields that each give "." would together
        // form "..". That name becomes "__", or is emptied and left out when illegal characters
        // are deleted.
        if (frwIsDotName(text))
            text = DeleteIllegalChars ? QString() : QString(text.size(), QLatin1Char('_'));
        // A level can be empty although a field had a value, for instance when its characters were
        // all deleted. Skipping it avoids a double "/": levels "A", empty and "2001" give
        // "A/2001/".
        if (!text.isEmpty())
            path += text + QLatin1Char('/');
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}
