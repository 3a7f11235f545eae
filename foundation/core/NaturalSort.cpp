#include "NaturalSort.h"

#include "platform/LoggerUnit.h"

namespace {

inline bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

inline char32_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= u'A' && u <= u'Z') ? char32_t(u + 32) : char32_t(u);
    return c.toCaseFolded().unicode();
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
        const char32_t ca = folded(a[i]);
        const char32_t cb = folded(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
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
