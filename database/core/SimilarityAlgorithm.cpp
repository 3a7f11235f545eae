/*
 * Scores how alike two texts are. Similarity normalizes both texts through a small memo and passes
 * them to the measure's Compare: a common subsequence, an edit distance, or a sound code whose
 * results are compared by edit distance in turn. The weighted link runs several measures on the
 * same pair and averages them. Measures keep working buffers and memos between calls, so one
 * object must not be used by two threads at once.
 */
#include "SimilarityAlgorithm.h"

#include <algorithm>
#include <array>

// ---------------------------------------------------------------- base

double TSimilarityAlgorithm::Similarity()
{
    // The prepared texts replace TextA and TextB, so a caller that needs the raw ones must set
    // them again.
    if (Normalize)
        Prepare();
    return Compare(TextA, TextB);
}

void TSimilarityAlgorithm::Prepare()
{
    TextA = PrepareText(TextA);
    TextB = PrepareText(TextB);
}

QString TSimilarityAlgorithm::PrepareText(const QString &text)
{
    // The memo knows a result by its raw text alone. Without clearing it when Options change, a
    // text prepared under the old options would come back.
    if (m_preparedWith != Options) {
        m_prepared.Clear();
        m_preparedWith = Options;
    }
    return m_prepared.Get(text, [this](const QString &raw) {
        QString out = Options.testFlag(TSimilarityOption::UpperCase) ? NormalizeCase(raw) : raw;
        if (Options.testFlag(TSimilarityOption::RemoveBlanks))
            out = RemoveText(out, QLatin1Char(' '));
        if (Options.testFlag(TSimilarityOption::RemoveDash))
            out = RemoveText(out, QLatin1Char('-'));
        if (Options.testFlag(TSimilarityOption::RemoveDot))
            out = RemoveText(out, QLatin1Char('.'));
        return out;
    });
}

QString TSimilarityAlgorithm::NormalizeCase(const QString &text) const
{
    // Must name the same characters as the loop below: a text in which none is found is returned
    // unchanged, without a copy being made.
    const auto folds = [](char16_t u) {
        return (u >= u'a' && u <= u'z') || u == u'ä' || u == u'ö' || u == u'ü';
    };
    qsizetype first = 0;
    while (first < text.size() && !folds(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text;
    QString out = text;
    for (qsizetype i = first; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (u >= u'a' && u <= u'z')
            out[i] = QChar(u - (u'a' - u'A'));
        else if (u == u'ä')
            out[i] = QChar(u'Ä');
        else if (u == u'ö')
            out[i] = QChar(u'Ö');
        else if (u == u'ü')
            out[i] = QChar(u'Ü');
    }
    return out;
}

QString TSimilarityAlgorithm::RemoveText(const QString &text, QChar part) const
{
    // Looking first spares a copy when there is nothing to remove, since QString shares its data
    // until it is changed.
    if (!text.contains(part))
        return text;
    QString out = text;
    out.remove(part);
    return out;
}

// ---------------------------------------------------------------- TLike

int TLike::CommonSubsequence(QStringView a, QStringView b)
{
    // One row of the table is enough; TLike's texts fit on the stack.
    std::array<int, MaxTotalLength + 1> fixed{};
    std::vector<int> grown;
    int *row = fixed.data();
    // The row needs one cell more than b has characters, because cell 0 stands for the empty start
    // of b and stays 0. Longer texts can come from direct callers; Compare's stay below the limit.
    if (b.size() > MaxTotalLength) {
        grown.assign(size_t(b.size()) + 1, 0);
        row = grown.data();
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        int diagonal = 0; // row[j] of the previous i
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int above = row[size_t(j + 1)];
            // Equal characters extend the best result of both shorter starts; otherwise the better
            // neighbour is taken over. For "ABC" and "AC" the row goes from 0 0 0 to 0 1 1, stays
            // so after B, and ends as 0 1 2, giving 2.
            row[size_t(j + 1)] = a[i] == b[j] ? diagonal + 1 : std::max(above, row[size_t(j)]);
            // The old value must be saved before the next column, as the row has already been
            // overwritten.
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

namespace {

// Which characters a text holds; exact for every character.
class CharacterSet {
public:
    // Holds a view, not a copy, so the text must outlive the set.
    explicit CharacterSet(QStringView text) : m_text(text)
    {
        // Two 64-bit words cover ASCII: "A" is 65 and sets bit 1 of the second word. Other
        // characters are searched for in the text itself.
        for (const QChar c : text)
            if (c.unicode() < 128)
                m_ascii[c.unicode() / 64] |= quint64(1) << (c.unicode() % 64);
    }
    bool Contains(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 128 ? (m_ascii[u / 64] >> (u % 64)) & 1 : m_text.contains(c);
    }

private:
    QStringView m_text;
    quint64 m_ascii[2] = {0, 0};
};

// The characters of text that the set holds, in order, into out; their count.
qsizetype keepCommon(QStringView text, const CharacterSet &set, QChar *out)
{
    // out must have room for the whole text, as all of it may be kept.
    qsizetype length = 0;
    for (const QChar c : text)
        if (set.Contains(c))
            out[length++] = c;
    return length;
}

} // namespace

double TLike::Compare(const QString &a, const QString &b)
{
    // The limit on the total also guarantees that either text fits the fixed arrays below.
    if (a.isEmpty() || b.isEmpty() || a.size() + b.size() >= MaxTotalLength)
        return 0;
    // Characters the other text lacks can never be part of a common subsequence.
    std::array<QChar, MaxTotalLength> shortA;
    const QStringView keptA(shortA.data(), keepCommon(a, CharacterSet(b), shortA.data()));
    std::array<QChar, MaxTotalLength> shortB;
    // Filtering by keptA is as good as filtering by a: a character found in both texts has
    // survived in keptA.
    const QStringView keptB(shortB.data(), keepCommon(b, CharacterSet(keptA), shortB.data()));
    // Divides by the full lengths, not the kept ones: "ABC" against "AC" gives 2 / 3, about 0.67.
    return double(CommonSubsequence(keptA, keptB)) / double(std::max(a.size(), b.size()));
}

// ---------------------------------------------------------------- TLevenshtein

int TLevenshtein::Distance(QStringView a, QStringView b)
{
    // A common start or end costs nothing and changes no other cell's value.
    while (!a.isEmpty() && !b.isEmpty() && a.front() == b.front()) {
        // The start is cut before the end is looked at, so no character is matched twice: "AA" and
        // "A" leave "A" and nothing, a distance of 1. MAIER and MEYER leave "AI" and "EY".
        a = a.sliced(1);
        b = b.sliced(1);
    }
    while (!a.isEmpty() && !b.isEmpty() && a.back() == b.back()) {
        a.chop(1);
        b.chop(1);
    }
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // The distance is the same in both directions, and the shorter text is the one that has to fit
    // into 64 bits.
    if (a.size() > b.size())
        std::swap(a, b);
    return a.size() <= 64 ? bitDistance(a, b) : MatrixDistance(a, b);
}

// The shorter text must have 1 to 64 characters: each takes one bit of a word, and an empty one
// would make the shift by m - 1 invalid. Distance sees to both.
int TLevenshtein::bitDistance(QStringView shorter, QStringView longer)
{
    const qsizetype m = shorter.size();
    for (qsizetype i = 0; i < m; ++i) {
        const char16_t u = shorter[i].unicode();
        if (u < m_asciiPositions.size()) {
            // Bit i is set for a character standing at position i: in "ABA", A gets binary 101 and
            // B 010.
            m_asciiPositions[u] |= quint64(1) << i;
        } else {
            auto known = std::find_if(m_otherPositions.begin(), m_otherPositions.end(),
                                      [u](const auto &entry) { return entry.first == QChar(u); });
            if (known == m_otherPositions.end())
                m_otherPositions.emplace_back(QChar(u), quint64(1) << i);
            else
                known->second |= quint64(1) << i;
        }
    }
    const auto positions = [this](QChar c) -> quint64 {
        const char16_t u = c.unicode();
        if (u < m_asciiPositions.size())
            return m_asciiPositions[u];
        for (const auto &[other, bits] : m_otherPositions)
            if (other == c)
                return bits;
        return 0;
    };

    // Vertical and horizontal differences between neighbouring cells of the matrix,
    // one column of it per character of the longer text.
    const quint64 last = quint64(1) << (m - 1);
    // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own. The set
    // bits say that the first column grows by one per row.
    quint64 plusV = m == 64 ? ~quint64(0) : (quint64(1) << m) - 1;
    quint64 minusV = 0;
    // The bottom cell of the first column: turning m characters into an empty text takes m
    // deletions.
    int distance = int(m);
    for (const QChar c : longer) {
        const quint64 equal = positions(c);
        const quint64 xv = equal | minusV;
        // The addition carries a match down through a run of set plusV bits, which does in one
        // step what a cell-by-cell loop would do. Bits above last may fill up, but carries and
        // left shifts only move upwards, so they cannot disturb the rows in use.
        const quint64 xh = (((equal & plusV) + plusV) ^ plusV) | equal;
        quint64 plusH = minusV | ~(xh | plusV);
        quint64 minusH = plusV & xh;
        // Only the bottom row's change is counted, so distance follows the matrix's last row. For
        // "A" against "BC" it starts at 1, stays 1 after B and becomes 2 after C.
        if (plusH & last)
            ++distance;
        else if (minusH & last)
            --distance;
        plusH = (plusH << 1) | 1; // the first row counts up by one
        minusH <<= 1;
        // Uses the shifted plusH and minusH, so it must come after the two shifts; minusV
        // likewise.
        plusV = minusH | ~(xv | plusH);
        minusV = plusH & xv;
    }

    // The position tables are members that the next call expects to be empty. Clearing just the
    // characters of the shorter text saves wiping the whole table.
    for (const QChar c : shorter)
        if (c.unicode() < m_asciiPositions.size())
            m_asciiPositions[c.unicode()] = 0;
    m_otherPositions.clear();
    return distance;
}

int TLevenshtein::MatrixDistance(QStringView a, QStringView b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    const size_t columns = size_t(b.size()) + 1;
    // Contents left from an earlier call do no harm: the first row is filled below, and cells of
    // current are written before they are read.
    m_previous.resize(columns);
    m_current.resize(columns);
    int *previous = m_previous.data();
    int *current = m_current.data();
    // Reaching the first j characters of b from an empty text takes j insertions.
    for (size_t j = 0; j < columns; ++j)
        previous[j] = int(j);
    const QChar *bs = b.data();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar ai = a[i];
        current[0] = int(i + 1);
        for (size_t j = 1; j < columns; ++j) {
            // For "AI" and "EY" the rows are 0 1 2, then 1 1 2, then 2 2 2, so the distance is 2.
            const int substitute = previous[j - 1] + (ai == bs[j - 1] ? 0 : 1);
            const int insertOrDelete = std::min(previous[j], current[j - 1]) + 1;
            current[j] = std::min(substitute, insertOrDelete);
        }
        // Swaps the pointers, not the vectors. The row just finished is then in previous, which is
        // why the result is read from there.
        std::swap(previous, current);
    }
    return previous[columns - 1];
}

double TLevenshtein::Compare(const QString &a, const QString &b)
{
    const qsizetype longer = std::max(a.size(), b.size());
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // MAIER and MEYER differ in two of five characters: 1 - 2 / 5 = 0.6.
    return std::max(0.0, 1.0 - double(Distance(a, b)) / double(longer));
}

// ---------------------------------------------------------------- sound codes

double TPhoneticAlgorithm::Compare(const QString &a, const QString &b)
{
    // Codes are remembered by text, so Code must depend on nothing but its argument.
    const auto code = [this](const QString &text) { return Code(text); };
    m_codes.TextA = m_known.Get(a, code);
    m_codes.TextB = m_known.Get(b, code);
    // m_codes normalizes its texts in place, which is harmless because both are set anew for each
    // comparison.
    return m_codes.Similarity();
}

QString TSoundEx::Code(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    QString spelled;
    spelled.reserve(text.size() + 4);
    // Umlauts are spelled out first so that both spellings get one code: MÜLLER is treated as
    // MUELLER and gives 546.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'Ä':
            spelled += QLatin1String("AE");
            break;
        case u'Ö':
            spelled += QLatin1String("OE");
            break;
        case u'Ü':
            spelled += QLatin1String("UE");
            break;
        case u'ß':
            spelled += QLatin1String("SS");
            break;
        default:
            spelled += c;
        }
    }

    //                              ABCDEFGHIJKLMNOPQRSTUVWXYZ
    static constexpr char16_t kDigits[] = u"01230120022455012623010202";
    // Only capitals are coded. Lower-case letters, digits and other characters stay as they are,
    // so the text should have been through NormalizeCase.
    for (QChar &c : spelled) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(kDigits[u - u'A']);
    }

    QString code;
    code.reserve(spelled.size());
    // The first character is kept even when it is 0: ANNA becomes 0550 and gives 05.
    code += spelled.front();
    // Compares with the neighbour in spelled, not with the last character of the code. A vowel
    // therefore separates equal digits: SAS is 202 and gives 22, while SS gives 2.
    for (qsizetype i = 1; i < spelled.size(); ++i)
        if (spelled[i] != QLatin1Char('0') && spelled[i] != spelled[i - 1])
            code += spelled[i];
    return code;
}

namespace {

// One spelling and its replacement, with the surroundings it needs. An empty notAfter or notBefore
// excludes nothing; the pattern must not be empty, since Code reads its first character.
struct MetaphoneRule {
    QStringView pattern;
    QStringView replacement;
    QStringView notAfter;  // the character before the pattern is none of these
    QStringView notBefore; // the character after the pattern is none of these
    int atStart;           // 1 must, 0 must not, -1 either
    bool atEnd;            // the pattern must end the text
};

constexpr int kEither = -1;

// In the order they are tried.
const MetaphoneRule kMetaphoneRules[] = {
    {u"Ä", u"E", {}, {}, kEither, false},    {u"AE", u"E", {}, {}, kEither, false},
    {u"AY", u"AI", {}, {}, kEither, false},  {u"B", u"P", {}, {}, kEither, true},
    {u"CHS", u"KS", {}, {}, kEither, false}, {u"CK", u"K", {}, {}, kEither, false},
    {u"C", u"K", {}, u"KH", kEither, false}, {u"D", u"T", {}, {}, kEither, true},
    {u"EY", u"AI", {}, {}, kEither, false},  {u"EI", u"AI", {}, {}, kEither, false},
    {u"G", u"K", u"N", {}, kEither, true},   {u"PF", u"F", {}, {}, 1, false},
    {u"PH", u"F", {}, {}, 1, false},         {u"PN", u"N", {}, {}, 1, false},
    {u"QU", u"KW", {}, {}, kEither, false},  {u"Q", u"K", {}, u"U", kEither, false},
    {u"TZ", u"TS", {}, {}, kEither, false},  {u"V", u"F", {}, {}, kEither, false},
    {u"X", u"KS", {}, {}, kEither, false},   {u"Y", u"J", {}, {}, 1, false},
    {u"Y", u"Ü", u"EA", {}, 0, false},       {u"Z", u"TS", u"T", {}, kEither, false},
};

bool ruleApplies(const MetaphoneRule &rule, QStringView text, qsizetype pos)
{
    const qsizetype end = pos + rule.pattern.size();
    if (end > text.size())
        return false;
    for (qsizetype k = 0; k < rule.pattern.size(); ++k)
        if (text[pos + k] != rule.pattern[k])
            return false;
    // At the edges of the text there is no neighbour, so notAfter cannot fail at the start nor
    // notBefore at the end.
    if (pos > 0 && rule.notAfter.contains(text[pos - 1]))
        return false;
    if (end < text.size() && rule.notBefore.contains(text[end]))
        return false;
    // With atStart 1 the rule holds at position 0 alone, with 0 anywhere but there.
    if (rule.atStart != kEither && (pos == 0) != (rule.atStart == 1))
        return false;
    return !rule.atEnd || end == text.size();
}

} // namespace

QString TMetaphone::Code(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    // Runs are shortened before the rules are tried, so patterns and neighbours are matched
    // against the shortened text.
    QString single;
    single.reserve(text.size());
    for (const QChar c : text)
        if (single.isEmpty() || single.back() != c)
            single += c;

    QString code;
    code.reserve(single.size() + 4);
    qsizetype pos = 0;
    // The characters some rule starts with.
    static const CharacterSet kRuleStarts(u"ÄABCDEGPQTVXYZ");
    while (pos < single.size()) {
        // A shortcut past the rule table. A new rule whose pattern starts with another character
        // needs that character in kRuleStarts too, or it is never tried.
        if (!kRuleStarts.Contains(single[pos])) {
            code += single[pos++];
            continue;
        }
        const MetaphoneRule *applied = nullptr;
        // The first rule that applies wins, so longer patterns must stand before shorter ones:
        // with C ahead of CK, "CK" would not reach its own rule.
        for (const MetaphoneRule &rule : kMetaphoneRules) {
            if (rule.pattern.front() != single[pos])
                continue;
            if (ruleApplies(rule, single, pos)) {
                applied = &rule;
                break;
            }
        }
        if (applied) {
            // The replacement goes to the output and is not matched again. MEYER gives M, then AI
            // for EY, then E and R.
            code += applied->replacement;
            pos += applied->pattern.size();
        } else {
            // No rule fits here, so the character stays: the B of ABC is not at the end and is
            // copied, while the C becomes K.
            code += single[pos++];
        }
    }
    return code;
}

// ---------------------------------------------------------------- combined

TSimilarityItem &TSimilarityCollection::Add(std::unique_ptr<TSimilarityAlgorithm> algorithm, double weight)
{
    m_items.push_back({std::move(algorithm), weight});
    // The reference holds until the next Add, which may move the items to new memory.
    return m_items.back();
}

double TSimilarityWeightedLink::Similarity()
{
    double sum = 0;
    double weights = 0;
    for (int i = 0; i < Items.Count(); ++i) {
        TSimilarityItem &item = Items.Items(i);
        // An item without an algorithm is left out together with its weight, so it does not pull
        // the mean down.
        if (!item.Algorithm)
            continue;
        // The texts are set for each run because Similarity leaves its prepared versions in the
        // algorithm; each measure thus starts from the link's own texts and applies its own
        // Options.
        item.Algorithm->TextA = TextA;
        item.Algorithm->TextB = TextB;
        sum += item.Weight * item.Algorithm->Similarity();
        weights += item.Weight;
    }
    // Scores of 0.5 with weight 1 and 1.0 with weight 3 give 3.5 / 4 = 0.875. The test avoids
    // dividing by zero when nothing was weighed.
    return weights == 0 ? 0 : sum / weights;
}
