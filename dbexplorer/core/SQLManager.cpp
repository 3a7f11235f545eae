/*
 * Turns the condition slots of a search into two statements with bound values, one over the
 * library's records and one over subtracks. buildCondition walks kColumns in order, and
 * slotCondition sends each slot by its kind to a text pattern, an equality test or a numeric
 * comparison, which first converts the typed text to the stored form. A slot with nothing to test
 * gives an empty condition, and a build that ends with no condition returns an empty statement. An
 * unusable value leaves the helpers as EQueryValueError, which the build methods pass on to their
 * caller.
 */
#include "SQLManager.h"

#include "DBEStatements.h"

#include "foundation/core/TranslationEngine.h"

#include <QLocale>

#include <algorithm>

namespace {

// Decides how a slot's text is converted and tested. Text and Encoding are handled in
// slotCondition; the other kinds go through comparison().
enum class Kind { Text, Number, FileSize, Rating, Length, Bpm, Encoding };

// Ties a slot to the columns it is tested on. The column texts go into the SQL as they stand, so
// they must stay fixed names and never come from input.
struct SlotColumn {
    TSQLManager::Slot slot;
    Kind kind;
    const char *column;         // in the library statement
    const char *subtrackColumn; // null: not tested on subtracks
};

// In the order the statements test them.
constexpr SlotColumn kColumns[] = {
    {TSQLManager::Artist, Kind::Text, "artist", "tblMix.artist"},
    {TSQLManager::FeaturedArtist, Kind::Text, "featured_artist", "tblMix.featured_artist"},
    {TSQLManager::Title, Kind::Text, "title", "tblMix.title"},
    {TSQLManager::Subtitle, Kind::Text, "subtitle", "tblMix.subtitle"},
    {TSQLManager::Remix, Kind::Text, "remix", "tblMix.remix"},
    {TSQLManager::Album, Kind::Text, "album", nullptr},
    {TSQLManager::Composer, Kind::Text, "composer", "tblMix.composer"},
    {TSQLManager::Lyricist, Kind::Text, "lyricist", "tblMix.lyricist"},
    {TSQLManager::RecYear, Kind::Number, "recyear", nullptr},
    {TSQLManager::RelYear, Kind::Number, "relyear", "tblMix.rel_year"},
    {TSQLManager::Bpm, Kind::Bpm, "bpm", nullptr},
    {TSQLManager::Genre, Kind::Text, "genre", "tblMix.genre"},
    {TSQLManager::Mood, Kind::Text, "mood", "tblMix.mood"},
    {TSQLManager::Preference, Kind::Text, "preference", "tblMix.preference"},
    {TSQLManager::Situation, Kind::Text, "situation", "tblMix.situation"},
    {TSQLManager::Tempo, Kind::Text, "tempo", "tblMix.tempo"},
    {TSQLManager::Rating, Kind::Rating, "rating", "tblMix.rating"},
    {TSQLManager::Path, Kind::Text, "path", nullptr},
    {TSQLManager::FileName, Kind::Text, "filename", nullptr},
    {TSQLManager::Bitrate, Kind::Number, "bitrate", nullptr},
    {TSQLManager::Frequency, Kind::Number, "frequency", nullptr},
    {TSQLManager::FileSize, Kind::FileSize, "filesize", nullptr},
    {TSQLManager::OrgYear, Kind::Number, "orgyear", nullptr},
    {TSQLManager::OrgArtist, Kind::Text, "org_artist", nullptr},
    {TSQLManager::OrgTitle, Kind::Text, "org_title", nullptr},
    {TSQLManager::OrgLyricist, Kind::Text, "org_lyricist", nullptr},
    {TSQLManager::SongLength, Kind::Length, "songlength", "tblMix.songlength"},
    {TSQLManager::Library, Kind::Text, "tblCollections.DisplayName", "tblCollections.DisplayName"},
    {TSQLManager::Volume, Kind::Text, "tblAliases.DisplayName", "tblAliases.DisplayName"},
    {TSQLManager::Publisher, Kind::Text, "publisher", nullptr},
    {TSQLManager::BandOrch, Kind::Text, "band_orch", nullptr},
    {TSQLManager::Comment, Kind::Text, "comment", nullptr},
    {TSQLManager::VbrCbr, Kind::Encoding, "vbr_cbr", nullptr},
    {TSQLManager::ReleaseType, Kind::Number, "releasetype", nullptr},
    {TSQLManager::Quality, Kind::Number, "quality", nullptr},
    // The template name stays "language"; the column is lang.
    {TSQLManager::Language, Kind::Text, "lang", nullptr},
    {TSQLManager::PartOfSeries, Kind::Text, "partofseries", nullptr},
};
// This checks the count only: a slot listed twice while another is left out would still compile.
static_assert(std::size(kColumns) == std::size_t(TSQLManager::SlotCount));

// Indexed by the Slot value, so the order must follow the enum. The names are also the field names
// in template files: after renaming one, templates already saved lose that field when loaded.
constexpr const char *kSlotNames[] = {
    "library",     "volume",    "artist",     "featured_artist", "title",      "subtitle",     "remix",
    "album",       "composer",  "lyricist",   "recyear",         "relyear",    "rating",       "bpm",
    "genre",       "mood",      "preference", "situation",       "tempo",      "path",         "filename",
    "bitrate",     "frequency", "songlength", "filesize",        "org_artist", "org_title",    "org_lyricist",
    "orgyear",     "publisher", "band_orch",  "comment",         "language",   "partofseries", "vbr_cbr",
    "releasetype", "quality"};
static_assert(std::size(kSlotNames) == std::size_t(TSQLManager::SlotCount));

QString valueError(const TSQLArgument &slot, const QString &value)
{
    // Both texts go into one arg() call, so a typed value that contains "%2" is shown as typed and
    // is not replaced by the slot's name.
    return TTranslationEngine::Create()
        ->GetTextDef(QStringLiteral("CustomQueryFrame"), 4,
                     QStringLiteral("\"%1\" is not a valid value of the field %2."))
        .arg(value, slot.Name);
}

qint64 wholeNumber(const TSQLArgument &slot, const QString &value)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    // Blank text, letters, a decimal point or a number too large for 64 bits all end here; a minus
    // sign is accepted.
    if (!ok)
        throw EQueryValueError(valueError(slot, value));
    return number;
}

// "HH:MM:SS" as seconds; blank parts (or no text) count 0.
qint64 seconds(const TSQLArgument &slot, const QString &value)
{
    if (value.trimmed().isEmpty())
        return 0;
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 3)
        throw EQueryValueError(valueError(slot, value));
    // Each step shifts the earlier parts by a factor of 60: "01:02:03" gives 1, then 62, then
    // 3723. Parts are not limited to 59, so "00:90:00" is 5400.
    qint64 total = 0;
    for (const QString &part : parts) {
        const QString digits = part.trimmed();
        // A blank part is accepted before parsing, since toLongLong would report it as a failure.
        bool ok = digits.isEmpty();
        const qint64 n = ok ? 0 : digits.toLongLong(&ok);
        if (!ok || n < 0)
            throw EQueryValueError(valueError(slot, value));
        total = total * 60 + n;
    }
    return total;
}

// The BPM as the library stores it: the digits without the decimal separator.
QString bpmDigits(const TSQLArgument &slot, const QString &value)
{
    QString digits = value.trimmed();
    // "128.5" becomes "1285". The separator of the current locale goes as well as point and comma,
    // so either style can be typed; a sign or letter that remains is an error.
    digits.remove(QLocale().decimalPoint());
    digits.remove(QLatin1Char('.'));
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty() || std::any_of(digits.begin(), digits.end(), [](QChar c) { return !c.isDigit(); }))
        throw EQueryValueError(valueError(slot, value));
    return digits;
}

qint64 storedRating(const TSQLArgument &slot, const QString &value)
{
    // List index 1 stands for rating 5 down to index 6 for rating 0.
    const qint64 index = wholeNumber(slot, value);
    // Index 2 gives 6 - 2 = 4. Index 6 and every other number outside 1 to 5 give 0; text that is
    // no number has already thrown.
    return index >= 1 && index <= 5 ? 6 - index : 0;
}

qint64 bytes(const TSQLArgument &slot, const QString &value, int sizeFormat)
{
    qint64 n = wholeNumber(slot, value);
    // One factor of 1024 for each unit step: 3 with format 2 (MB) is 3 * 1024 * 1024 = 3145728.
    // SetSizeFormat keeps the format within 0 to 3.
    for (int i = 0; i < sizeFormat; ++i)
        n *= 1024;
    return n;
}

// The value as it is bound for the kind.
QVariant boundValue(Kind kind, const TSQLArgument &slot, const QString &value, int sizeFormat)
{
    switch (kind) {
    case Kind::FileSize:
        return bytes(slot, value, sizeFormat);
    case Kind::Rating:
        return storedRating(slot, value);
    case Kind::Length:
        return seconds(slot, value);
    case Kind::Bpm:
        return bpmDigits(slot, value);
    // Only Number gets here, because slotCondition deals with Text and Encoding before
    // comparison() is called.
    default:
        return wholeNumber(slot, value);
    }
}

// The second value of a "between" that stands for none: equality is tested.
bool noSecondValue(Kind kind, const TSQLArgument &slot)
{
    const QString second = slot.Value2.trimmed();
    // An untouched "00:00:00" counts as no second value, just like blank text. Converting it here
    // means that a malformed second length throws already at this point.
    if (kind == Kind::Length)
        return second.isEmpty() || seconds(slot, slot.Value2) == 0;
    if (kind == Kind::Bpm)
        return second.isEmpty() || bpmDigits(slot, slot.Value2).toLongLong() == 0;
    // For the remaining kinds a typed 0 is a real bound; only blank text means none.
    return second.isEmpty();
}

TSqlCondition comparison(const SlotColumn &entry, const QString &column, const TSQLArgument &slot,
                         int sizeFormat)
{
    // The operator is looked at before any conversion, so a slot without one never throws,
    // whatever its value holds.
    const QString op = TSQLManager::GetOperatorText(slot.Operator);
    if (op.isEmpty())
        return {};
    // Numbers with nothing typed test nothing; a length or BPM always has a value.
    if (slot.Value.trimmed().isEmpty() && entry.kind != Kind::Length)
        return {};
    const QVariant first = boundValue(entry.kind, slot, slot.Value, sizeFormat);
    // "between" is only a marker: it is never handed to Compare but spelled out below as >= and
    // <=.
    if (op != QLatin1String("between"))
        return TSqlCondition::Compare(column, op, first);
    if (noSecondValue(entry.kind, slot))
        return TSqlCondition::Compare(column, QStringLiteral("="), first);
    QVariant second = boundValue(entry.kind, slot, slot.Value2, sizeFormat);
    // Bounds typed (or rating indexes mapped) high to low still mean the range between them.
    QVariant low = first;
    // Rating indexes 1 and 3 arrive as ratings 5 and 3 and are swapped, giving >= 3 and <= 5. BPM
    // digits are held as text, so toLongLong is needed to order them by number: 9000 before 12850.
    if (low.toLongLong() > second.toLongLong())
        std::swap(low, second);
    return TSqlCondition::Compare(column, QStringLiteral(">="), low)
        .And(TSqlCondition::Compare(column, QStringLiteral("<="), second));
}

TSqlCondition textCondition(const QString &column, const TSQLArgument &slot, bool exact)
{
    // The value is not trimmed, so spaces count as a pattern. Without this test an empty value
    // would become "**".
    if (slot.Value.isEmpty())
        return {};
    // "*" and "?" typed are wildcards; unless exact, the pattern matches anywhere.
    const QString typed = exact ? slot.Value : QLatin1Char('*') + slot.Value + QLatin1Char('*');
    const TSqlCondition like = TSqlCondition::Like(column, typed, true);
    // Expr 1 reverses the finished pattern, so "is not" with "love" excludes records that contain
    // it anywhere, or, when exact, those that match it as a whole.
    return slot.Expr == 1 ? like.Not() : like;
}

TSqlCondition slotCondition(const SlotColumn &entry, const QString &column, const TSQLArgument &slot,
                            bool exact, int sizeFormat)
{
    switch (entry.kind) {
    case Kind::Text:
        return textCondition(column, slot, exact);
    case Kind::Encoding: {
        const QString value = slot.Value.trimmed();
        // "2" stands for no choice, and the constructor sets it. Any other value is tested for
        // equality; the slot's operator plays no part.
        if (value.isEmpty() || value == QLatin1String("2"))
            return {};
        return TSqlCondition::Compare(column, QStringLiteral("="), wholeNumber(slot, value));
    }
    default:
        return comparison(entry, column, slot, sizeFormat);
    }
}

} // namespace

// The text is kept twice: as UTF-8 for what(), and as a QString so that Message() returns it
// without conversion.
EQueryValueError::EQueryValueError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

EQueryTemplateError::EQueryTemplateError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TSQLManager::TSQLManager()
{
    // Naming the slots here is what lets a template's fields find them again, since loading
    // compares with Name.
    for (int i = 0; i < SlotCount; ++i)
        Conditions[std::size_t(i)] = TSQLArgument(QString::fromLatin1(kSlotNames[i]));
    Condition(VbrCbr).Value = QStringLiteral("2");
}

int TSQLManager::SlotOf(const QString &name)
{
    for (int i = 0; i < SlotCount; ++i) {
        // The comparison is case-sensitive: "Artist" gives -1.
        if (name == QLatin1String(kSlotNames[i]))
            return i;
    }
    return -1;
}

void TSQLManager::SetCombinator(const QString &combinator)
{
    // The combinator comes from templates too; only the two words reach SQL.
    m_combinator = combinator.trimmed().compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("OR")
                       : QStringLiteral("AND");
}

void TSQLManager::SetSizeFormat(int format)
{
    m_sizeFormat = format >= 0 && format <= 3 ? format : 1;
}

QString TSQLManager::GetOperatorText(const QString &code)
{
    // The code is an index into this table, so "4" gives ">=". An operator read from a template
    // can therefore only reach the SQL as one of these fixed texts.
    static const char *const texts[] = {"", "=", ">", "<", ">=", "<=", "<>", "between"};
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 7)
        return QString();
    return QString::fromLatin1(texts[n]);
}

TSqlCondition TSQLManager::buildCondition(bool subtracks) const
{
    // An exact comparison is enough, as SetCombinator stores only "OR" or "AND".
    const bool orJoined = m_combinator == QLatin1String("OR");
    TSqlCondition where;
    for (const SlotColumn &entry : kColumns) {
        const char *column = subtracks ? entry.subtrackColumn : entry.column;
        // A slot without a subtrack column is passed over completely, so an unusable value in it
        // does not make the subtrack build throw.
        if (!column)
            continue;
        const TSqlCondition condition =
            slotCondition(entry, QString::fromLatin1(column), Condition(entry.slot), m_exact, m_sizeFormat);
        where = orJoined ? where.Or(condition) : where.And(condition);
    }
    return where;
}

TSqlStatement TSQLManager::BuildDetailSQL() const
{
    const TSqlCondition where = buildCondition(false);
    // With nothing to test there is no statement, rather than one that would list the whole
    // library.
    return where.IsEmpty() ? TSqlStatement() : DBEStatements::StandardRecords().And(where);
}

TSqlStatement TSQLManager::BuildSubtrackSQL() const
{
    const TSqlCondition where = buildCondition(true);
    // This can be empty while BuildDetailSQL is not: a search by album alone has no column to test
    // on subtracks.
    return where.IsEmpty() ? TSqlStatement() : DBEStatements::SubtrackSearch().And(where);
}
