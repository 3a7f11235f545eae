/*
 * Makes, places, finds and overwrites time stamps in single lyrics lines. All functions are pure:
 * they take a line and give back a new one or positions in it. To change a stamp, FindNear gives
 * the bracket positions around the caret and Replace takes them together with a stamp from Format.
 */
#include "LyricsTimeStamps.h"

namespace LyricsTimeStamps {

QString Format(bool hasPlayer, uint seconds)
{
    // Two digits are a minimum width: 75 seconds give "[01:15]", 6000 give "[100:00]".
    if (!hasPlayer)
        return QStringLiteral("[]");
    return QStringLiteral("[%1:%2]")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString InsertIntoLine(const QString &line, const QString &stamp)
{
    if (!line.contains(QLatin1Char('[')) || !line.contains(QLatin1Char(']')))
        return stamp + line;
    QString prefix;
    QString rest = line;
    // Each pass moves at least the "]" out of rest, so the loop ends.
    while (rest.contains(QLatin1Char('[')) && rest.contains(QLatin1Char(']'))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        prefix += rest.left(close + 1);
        rest.remove(0, close + 1);
    }
    return prefix + stamp + rest;
}

bool FindNear(const QString &line, int column, int &from, int &to, int openReach)
{
    // Positions counted from 1: "[" from c + 1 down to c + 1 - openReach, "]"
    // from c up to c + 6.
    const int length = int(line.size());
    from = -1;
    for (int p = qMin(column + 1, length); p >= qMax(column + 1 - openReach, 1); --p) {
        if (line.at(p - 1) == QLatin1Char('[')) {
            from = p - 1;
            break;
        }
    }
    to = -1;
    for (int p = qMax(column, 1); p <= qMin(column + 6, length); ++p) {
        if (line.at(p - 1) == QLatin1Char(']')) {
            to = p - 1;
            break;
        }
    }
    return from >= 0 && to >= 0 && from < to;
}

QString Replace(const QString &line, int from, int to, const QString &stamp)
{
    if (from < 0 || to <= from || to >= line.size() || stamp.size() < 2)
        return line;
    const QString text = stamp.mid(1, stamp.size() - 2);
    if (text.isEmpty())
        return line;
    // A longer stamp makes the line grow: "100:00" in "[00:10]" has room 5, so five characters go
    // and six come in.
    const int room = to - from - 1;
    QString result = line;
    result.replace(from + 1, qMin(int(text.size()), room), text);
    return result;
}

} // namespace LyricsTimeStamps
