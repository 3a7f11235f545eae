/*
 * Formats texts, sizes and times, compares numbers, recognises file types by extension and looks
 * up the player's folder. The functions keep no state between calls and are independent apart from
 * two small local helpers. Only GetPlayerFolder reads the settings store, and it opens its key
 * read-only.
 */
#include "CLVHelpersUnit.h"
#include "HelperRoutines.h"

#include "platform/KeyStore.h"

#include <QLocale>

#include <algorithm>

namespace {

QString twoDecimals(double value)
{
    QLocale locale;
    // Without this an English locale would show 1048576 MB as "1,024.00 GB" instead of "1024.00
    // GB".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

bool isPlainLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

QString QuoteScriptString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (isPlainLetterOrDigit(c))
            out += c;
        else
            out += QString::asprintf("\\u%04X", unsigned(c.unicode()));
    }
    out += QLatin1Char('\'');
    return out;
}

QString FormatDuration(qint64 seconds, bool withHours)
{
    // 3725 seconds give "01:02:05" with hours and "62:05" without.
    if (withHours)
        return QString::asprintf("%.2lld:%.2lld:%.2lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return QString::asprintf("%.2lld:%.2lld", seconds / 60, seconds % 60);
}

QString FormatSizeFromMB(qint64 megabytes)
{
    if (megabytes >= 1024)
        return twoDecimals(double(megabytes) / 1024.0) + QStringLiteral(" GB");
    return twoDecimals(double(megabytes)) + QStringLiteral(" MB");
}

QString FormatPlayerTime(const QString &elapsed, const QString &total, const QString &remaining, int mode,
                         const QString &previous)
{
    switch (mode) {
    case 0:
        return remaining + QLatin1Char('/') + total;
    case 1:
        return elapsed + QLatin1Char('/') + total;
    case 2:
        return elapsed + QLatin1Char('/') + remaining;
    default:
        return previous;
    }
}

QString PadRight(const QString &text, int width)
{
    if (width == 0)
        width = 8;
    return text.size() >= width ? text : text.leftJustified(width, QLatin1Char(' '));
}

QString PadLeft(const QString &text, int width)
{
    if (width == 0)
        width = 8;
    return text.size() >= width ? text : text.rightJustified(width, QLatin1Char(' '));
}

bool IsMPEGFileName(const QString &fileName)
{
    const QString ext = UpperFileExtension(fileName);
    return ext == QLatin1String(".MP3") || ext == QLatin1String(".MP2");
}

bool IsOggFileName(const QString &fileName)
{
    return UpperFileExtension(fileName) == QLatin1String(".OGG");
}

bool IsWMAFileName(const QString &fileName)
{
    return UpperFileExtension(fileName) == QLatin1String(".WMA");
}

int CompareIntegers(qint64 a, qint64 b)
{
    // Comparing instead of subtracting avoids overflow and the narrowing of a 64-bit difference to
    // int.
    return a > b ? 1 : (a < b ? -1 : 0);
}

int CompareFloats(double a, double b)
{
    // A NaN on either side makes both comparisons false and so gives 0.
    return a > b ? 1 : (a < b ? -1 : 0);
}

QString EllipsizeWideText(const std::function<int(const QString &)> &measure, const QString &text,
                          int maximum, int ellipsisWidth)
{
    const QString ellipsis = QStringLiteral("...");
    if (text.isEmpty() || maximum <= 0)
        return QString();
    if (ellipsisWidth == 0)
        ellipsisWidth = measure(ellipsis);
    // Dots that fill the whole width leave no room for text, so the result is empty rather than
    // bare dots.
    if (ellipsisWidth >= maximum)
        return QString();
    qsizetype low = 0;
    qsizetype high = text.size();
    qsizetype mid = 0;
    // Binary search over the prefix length; it relies on a longer prefix never measuring narrower
    // than a shorter one.
    while (high >= low) {
        mid = (low + high) / 2;
        const int w = measure(text.left(mid));
        if (ellipsisWidth + w < maximum) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (ellipsisWidth + w == maximum)
                low = mid;
        }
        if (ellipsisWidth + w == maximum)
            break;
    }
    // One less than the last length tried, which fits whether that length did or was the first too
    // long. With 20 characters of 10 pixels, dots of 30 and a maximum of 100, the search tries 10,
    // 4 and 7, stops at the exact match and keeps 6, 90 pixels in all. The lower bound covers a
    // search that ends at length 0.
    qsizetype keep = std::max<qsizetype>(mid - 1, 0);
    // Never leave half of a surrogate pair before the dots.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + ellipsis;
}

QString GetPlayerFolder()
{
    RegistryKey key(RegistryHive::LocalMachine, true);
    if (!key.openKeyReadOnly(
            QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe")))
        return QString();
    QString folder = key.readString(QStringLiteral("Path"));
    // An empty value stays empty; a slash added to it would name the root folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
