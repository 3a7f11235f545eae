#include "NaturalSort.h"

#include "platform/LoggerUnit.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>

namespace {

inline bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype textRunEnd(QStringView s, qsizetype from)
{
    while (from < s.size() && !isDigit(s[from]))
        ++from;
    return from;
}

QCollator caseInsensitiveCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// One collator per thread, following the default locale.
const QCollator &collator()
{
    struct Cached {
        QLocale locale;
        QCollator collator;
    };
    thread_local Cached cached{QLocale(), caseInsensitiveCollator(QLocale())};
    if (const QLocale current; cached.locale != current) {
        cached.locale = current;
        cached.collator = caseInsensitiveCollator(current);
    }
    return cached.collator;
}

// The text up to the next number, and a stand-in digit for that number when one
// follows: a number then sorts where the locale puts digits among the other
// characters ("a-1" before "a1", "1.mp3" before "a.mp3"), whatever its value.
using TextKey = QVarLengthArray<QChar, 64>;
QStringView textKey(QStringView s, qsizetype from, qsizetype end, TextKey &key)
{
    key.clear();
    key.append(s.constData() + from, end - from);
    if (end < s.size())
        key.append(QLatin1Char('0'));
    return QStringView(key.constData(), key.size());
}

} // namespace

int NaturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    int zeroTieBreak = 0; // decided only when nothing else differs
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype si = i, sj = j;
            while (si < a.size() && a[si] == u'0')
                ++si;
            while (sj < b.size() && b[sj] == u'0')
                ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Significant digits: a longer run is a larger number, whatever its size.
            const qsizetype lenA = ei - si, lenB = ej - sj;
            if (lenA != lenB)
                return lenA < lenB ? -1 : 1;
            for (qsizetype k = 0; k < lenA; ++k) {
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            }
            if (zeroTieBreak == 0 && (si - i) != (sj - j))
                zeroTieBreak = (si - i) < (sj - j) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Text on at least one side (the other may be at a number).
        const qsizetype ei = textRunEnd(a, i), ej = textRunEnd(b, j);
        const bool same = ei - i == ej - j && a.mid(i, ei - i) == b.mid(j, ej - j);
        if (!same) {
            TextKey keyA, keyB;
            const int order = collator().compare(textKey(a, i, ei, keyA), textKey(b, j, ej, keyB));
            if (order != 0)
                return order < 0 ? -1 : 1;
        }
        i = ei;
        j = ej;
    }
    const qsizetype restA = a.size() - i, restB = b.size() - j;
    if (restA != restB)
        return restA < restB ? -1 : 1;
    return zeroTieBreak;
}

TXPSorter::TXPSorter()
{
    Log(QStringLiteral("XPSorter Init"), LogLevel::Begin);
    Log(QStringLiteral("Hooked XP Sorter"), LogLevel::Info);
    Log(QStringLiteral("XPSorter Init"), LogLevel::End);
}
