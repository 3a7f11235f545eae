/*
 * Converts the letter case of a text and then swaps whole words by a list of pairs. LoadWords
 * fetches the pairs from the database and passes them through the Configure overloads, the last of
 * which stores pairs and settings and calls buildIndex. ConvertText works on that state:
 * convertCase runs first and replaceWords on its result, so a replacement keeps the spelling given
 * in the list. The index depends on both the originals and the case-insensitive flag, so it must
 * be rebuilt when either changes.
 */
#include "CapitalizerObject.h"

#include "ReplaceWords.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/RegZelvar.h"
#include "platform/LoggerUnit.h"

#include <algorithm>
#include <exception>

namespace {

// Blanks and control characters, as the word replacement drops them at the end.
bool isCapitalizerTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

// Leading blanks stay. A text with nothing to cut is returned as it is, so Qt shares its data
// instead of copying it.
QString trimCapitalizerRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isCapitalizerTrimmed(text.at(end - 1)))
        --end;
    return end == text.size() ? text : text.left(end);
}

} // namespace

TCapitalizerObject::TCapitalizerObject() = default;

TCapitalizerObject::~TCapitalizerObject()
{
    Log(QStringLiteral("Capitalizer - Free"), LogLevel::Info);
}

void TCapitalizerObject::LoadWords(TStandardDatabaseDataModule *standard, TRegZelvar &settings)
{
    QStringList originals;
    QStringList replacements;
    if (!standard || !standard->IsConnected()) {
        Log(QStringLiteral("Capitalizer: the standard database is not open; no word replacements"),
            LogLevel::Error);
    } else {
        QList<TWordPair> pairs;
        QString error;
        // The pairs are copied out only after a successful read, so a failed one passes two empty
        // lists to Configure, which drops the pairs held before.
        if (!ReplaceWords::Read(standard->ADOConnection(), pairs, &error)) {
            Log(QStringLiteral("Capitalizer: the word replacements cannot be read: ") + error,
                LogLevel::Error);
        } else {
            for (const TWordPair &pair : std::as_const(pairs)) {
                originals << pair.Original;
                replacements << pair.Replacement;
            }
        }
    }
    Configure(originals, replacements, settings);
}

void TCapitalizerObject::Configure(const QStringList &originals, const QStringList &replacements,
                                   TRegZelvar &settings)
{
    // The locals start from the values held. When a getter throws, its value and those after it
    // stay as they were, while the ones already read are taken over.
    int mode = m_mode;
    QString charList = m_charList;
    bool caseInsensitive = m_caseInsensitive;
    try {
        mode = settings.GetCapitalizerMode();
        charList = settings.GetCapitalizerCharList();
        // The stored value is true when the user asked for case-sensitive matching.
        caseInsensitive = !settings.GetCapitalizerInsensitive();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Capitalizer: the settings cannot be read: ") + QString::fromLocal8Bit(e.what()),
            LogLevel::Error);
    }
    Configure(originals, replacements, mode, charList, caseInsensitive);
}

void TCapitalizerObject::Configure(const QStringList &originals, const QStringList &replacements, int mode,
                                   const QString &charList, bool caseInsensitive)
{
    // replaceWords uses a position in the originals to fetch from the replacements, so both lists
    // must have the same length: 3 originals and 2 replacements give 2 pairs.
    const qsizetype pairs = std::min(originals.size(), replacements.size());
    m_originals = originals.mid(0, pairs);
    m_replacements = replacements.mid(0, pairs);
    m_mode = mode;
    m_charList = charList;
    m_caseInsensitive = caseInsensitive;
    buildIndex();
}

// The originals in buildIndex and the words in replaceWords both pass through here, so the two
// sides are folded alike.
QString TCapitalizerObject::matchKey(const QString &word) const
{
    if (!m_caseInsensitive)
        return word;
    // Only a to z: other letters compare exactly.
    QString key = word;
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

void TCapitalizerObject::buildIndex()
{
    m_index.clear();
    // Going up by position keeps the list under a key ascending, which the binary search in
    // replaceWords relies on. Originals with the same key share one list.
    for (int i = 0; i < m_originals.size(); ++i)
        m_index[matchKey(m_originals.at(i))].append(i);
}

QString TCapitalizerObject::ConvertText(const QString &text, bool enabled) const
{
    if (!enabled)
        return text;
    return replaceWords(convertCase(text));
}

QString TCapitalizerObject::convertCase(const QString &text) const
{
    // The test for an empty text also protects the access to the first character below.
    if (text.isEmpty() || m_mode < LowerCase || m_mode > Sentence)
        return text;
    // One character at a time, so the text keeps its length.
    QString result = text;
    for (QChar &c : result)
        c = m_mode == UpperCase ? c.toUpper() : c.toLower();
    switch (m_mode) {
    case FirstLetters:
        result[0] = result.at(0).toUpper();
        // The text is in lower case by now: "AC/DC live" has become "ac/dc live" and leaves as
        // "Ac/Dc Live" with the default character list.
        for (qsizetype i = 1; i < result.size(); ++i) {
            const QChar previous = result.at(i - 1);
            if (previous == QLatin1Char(' ') || m_charList.contains(previous))
                result[i] = result.at(i).toUpper();
        }
        break;
    case Sentence:
        result[0] = result.at(0).toUpper();
        break;
    default:
        break;
    }
    return result;
}

QString TCapitalizerObject::replaceWords(const QString &text) const
{
    // Neighbouring spaces give empty pieces, which are kept, so a double space inside the text
    // survives.
    const QStringList words = text.split(QLatin1Char(' '));
    QString result;
    result.reserve(text.size() + 8);
    for (const QString &piece : words) {
        QString word = trimCapitalizerRight(piece);
        if (!m_index.isEmpty()) {
            // Every pair in list order; a replaced word is compared on with the
            // later pairs, so (feat, Feat.) then (Feat., ft.) gives ft.
            int next = 0;
            for (;;) {
                const auto found = m_index.constFind(matchKey(word));
                if (found == m_index.constEnd())
                    break;
                const QList<int> &indexes = *found;
                const auto at = std::lower_bound(indexes.begin(), indexes.end(), next);
                if (at == indexes.end())
                    break;
                word = m_replacements.at(*at);
                // Moving past the pair just used makes next grow with each replacement, so the
                // loop ends even when pairs undo each other: (a, b) then (b, a) turns a into b and
                // back into a, and then finds no later pair.
                next = *at + 1;
            }
        }
        result += word;
        result += QLatin1Char(' ');
    }
    // Takes off the space added after the last word, together with blanks that already ended the
    // text.
    return trimCapitalizerRight(result);
}
