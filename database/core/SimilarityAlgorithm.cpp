#include "SimilarityAlgorithm.h"

#include <algorithm>
#include <array>

// ---------------------------------------------------------------- base

double TSimilarityAlgorithm::Similarity()
{
    if (Normalize)
        Prepare();
    return Compare(TextA, TextB);
}

void TSimilarityAlgorithm::Prepare()
{
    TextA = PrepareText(TextA);
    TextB = PrepareText(TextB);
}

QString TSimilarityAlgorithm::PrepareText(const QString &text) const
{
    QString out = Options.testFlag(TSimilarityOption::UpperCase) ? NormalizeCase(text) : text;
    if (Options.testFlag(TSimilarityOption::RemoveBlanks))
        out = RemoveText(out, QLatin1Char(' '));
    if (Options.testFlag(TSimilarityOption::RemoveDash))
        out = RemoveText(out, QLatin1Char('-'));
    if (Options.testFlag(TSimilarityOption::RemoveDot))
        out = RemoveText(out, QLatin1Char('.'));
    return out;
}

QString TSimilarityAlgorithm::NormalizeCase(const QString &text) const
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(u - (u'a' - u'A'));
        else if (u == u'ä')
            c = QChar(u'Ä');
        else if (u == u'ö')
            c = QChar(u'Ö');
        else if (u == u'ü')
            c = QChar(u'Ü');
    }
    return out;
}

QString TSimilarityAlgorithm::RemoveText(const QString &text, QChar part) const
{
    if (!text.contains(part))
        return text;
    QString out = text;
    out.remove(part);
    return out;
}

// ---------------------------------------------------------------- TLike

int TLike::CommonSubsequence(QStringView a, QStringView b)
{
    // One row of the table is enough; lengths stay below MaxTotalLength.
    std::array<int, MaxTotalLength + 1> row{};
    for (qsizetype i = 0; i < a.size(); ++i) {
        int diagonal = 0; // row[j] of the previous i
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int above = row[size_t(j + 1)];
            row[size_t(j + 1)] = a[i] == b[j] ? diagonal + 1 : std::max(above, row[size_t(j)]);
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

double TLike::Compare(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty() || a.size() + b.size() >= MaxTotalLength)
        return 0;
    // Characters the other text lacks can never be part of a common subsequence.
    QString shortA;
    for (const QChar c : a)
        if (b.contains(c))
            shortA += c;
    QString shortB;
    for (const QChar c : b)
        if (shortA.contains(c))
            shortB += c;
    return double(CommonSubsequence(shortA, shortB)) / double(std::max(a.size(), b.size()));
}

// ---------------------------------------------------------------- TLevenshtein

int TLevenshtein::Distance(QStringView a, QStringView b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    const size_t columns = size_t(b.size()) + 1;
    m_previous.resize(columns);
    m_current.resize(columns);
    for (size_t j = 0; j < columns; ++j)
        m_previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        m_current[0] = int(i + 1);
        for (qsizetype j = 0; j < b.size(); ++j) {
            const size_t k = size_t(j) + 1;
            m_current[k] = std::min(
                {m_previous[k] + 1, m_current[k - 1] + 1, m_previous[k - 1] + (a[i] == b[j] ? 0 : 1)});
        }
        std::swap(m_previous, m_current);
    }
    return m_previous[columns - 1];
}

double TLevenshtein::Compare(const QString &a, const QString &b)
{
    const qsizetype longer = std::max(a.size(), b.size());
    if (a.isEmpty() || b.isEmpty())
        return 0;
    return std::max(0.0, 1.0 - double(Distance(a, b)) / double(longer));
}

// ---------------------------------------------------------------- sound codes

double TPhoneticAlgorithm::Compare(const QString &a, const QString &b)
{
    m_codes.TextA = Code(a);
    m_codes.TextB = Code(b);
    return m_codes.Similarity();
}

QString TSoundEx::Code(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    QString spelled = text;
    spelled.replace(u'Ä', QLatin1String("AE"));
    spelled.replace(u'Ö', QLatin1String("OE"));
    spelled.replace(u'Ü', QLatin1String("UE"));
    spelled.replace(u'ß', QLatin1String("SS"));

    //                              ABCDEFGHIJKLMNOPQRSTUVWXYZ
    static constexpr char16_t kDigits[] = u"01230120022455012623010202";
    for (QChar &c : spelled) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(kDigits[u - u'A']);
    }

    QString code(spelled.front());
    for (qsizetype i = 1; i < spelled.size(); ++i)
        if (spelled[i] != QLatin1Char('0') && spelled[i] != spelled[i - 1])
            code += spelled[i];
    return code;
}

namespace {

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
    if (!text.sliced(pos).startsWith(rule.pattern))
        return false;
    const qsizetype end = pos + rule.pattern.size();
    if (pos > 0 && rule.notAfter.contains(text[pos - 1]))
        return false;
    if (end < text.size() && rule.notBefore.contains(text[end]))
        return false;
    if (rule.atStart != kEither && (pos == 0) != (rule.atStart == 1))
        return false;
    return !rule.atEnd || end == text.size();
}

} // namespace

QString TMetaphone::Code(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    QString single;
    single.reserve(text.size());
    for (const QChar c : text)
        if (single.isEmpty() || single.back() != c)
            single += c;

    QString code;
    code.reserve(single.size() + 4);
    qsizetype pos = 0;
    while (pos < single.size()) {
        const MetaphoneRule *applied = nullptr;
        for (const MetaphoneRule &rule : kMetaphoneRules) {
            if (ruleApplies(rule, single, pos)) {
                applied = &rule;
                break;
            }
        }
        if (applied) {
            code += applied->replacement;
            pos += applied->pattern.size();
        } else {
            code += single[pos++];
        }
    }
    return code;
}

// ---------------------------------------------------------------- combined

TSimilarityItem &TSimilarityCollection::Add(std::unique_ptr<TSimilarityAlgorithm> algorithm, double weight)
{
    m_items.push_back({std::move(algorithm), weight});
    return m_items.back();
}

double TSimilarityWeightedLink::Similarity()
{
    double sum = 0;
    double weights = 0;
    for (int i = 0; i < Items.Count(); ++i) {
        TSimilarityItem &item = Items.Items(i);
        if (!item.Algorithm)
            continue;
        item.Algorithm->TextA = TextA;
        item.Algorithm->TextB = TextB;
        sum += item.Weight * item.Algorithm->Similarity();
        weights += item.Weight;
    }
    return weights == 0 ? 0 : sum / weights;
}
