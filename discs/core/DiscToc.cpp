/*
 * Turns a disc's table of contents into text and back, and computes the CDDB disc id from it.
 * DiscIdOfTocText chains the steps: ParseTocText checks the limits first, since DiscId packs its
 * values into fixed bit fields without checking them.
 */
#include "DiscToc.h"

#include <QStringList>

namespace DiscToc {

QString TocText(const TCdToc &toc)
{
    QStringList numbers;
    numbers.reserve(toc.Tracks.size() + 1);
    for (const TCdTrack &track : toc.Tracks)
        numbers.append(QString::number(track.StartFrame));
    numbers.append(QString::number(toc.LeadOutFrame));
    return numbers.join(QLatin1Char(' '));
}

bool ParseTocText(const QString &text, QList<int> &starts, int &leadOut)
{
    starts.clear();
    leadOut = 0;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > kMaxTracks + 1)
        return false;
    QList<int> numbers;
    numbers.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // Strictly ascending: a start equal to the one before is refused too, so no track has zero
        // length.
        if (!ok || value < 0 || (!numbers.isEmpty() && value <= numbers.last()))
            return false;
        numbers.append(value);
    }
    if (numbers.last() / 75 - numbers.first() / 75 > kMaxLengthSeconds)
        return false;
    leadOut = numbers.takeLast();
    starts = numbers;
    return true;
}

quint32 DiscId(const QList<int> &starts, int leadOut)
{
    auto digitSum = [](int value) {
        int sum = 0;
        for (; value > 0; value /= 10)
            sum += value % 10;
        return sum;
    };
    quint32 checksum = 0;
    for (int start : starts)
        checksum += quint32(digitSum(start / 75));
    const quint32 length = starts.isEmpty() ? 0 : quint32(leadOut / 75 - starts.first() / 75);
    // For "150 1650 3525 7200" the starts are 2, 22 and 47 seconds, with digit sums 2 + 4 + 11 =
    // 17 (0x11); the length is 96 - 2 = 94 (0x5e) and the tracks are 3, giving 11005e03.
    return ((checksum % 0xFF) << 24) | (length << 8) | quint32(starts.size());
}

QString DiscIdText(quint32 id)
{
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

QString DiscIdOfTocText(const QString &text)
{
    QList<int> starts;
    int leadOut = 0;
    return ParseTocText(text, starts, leadOut) ? DiscIdText(DiscId(starts, leadOut)) : QString();
}

} // namespace DiscToc
