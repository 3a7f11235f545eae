/*
 * Cleans stored tag strings and turns them into display text or numbers, with all trimming and
 * number reading going through TrimTagText.
 */
#include "TagText.h"

#include <QStringList>

QString TrimTagText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString ShownTagText(const QString &text)
{
    if (!text.contains(QChar(0)))
        return TrimTagText(text);
    QStringList values;
    for (const QString &value : text.split(QChar(0))) {
        // A blank value leaves no stray separator.
        const QString trimmed = TrimTagText(value);
        if (!trimmed.isEmpty())
            values << trimmed;
    }
    return values.join(QStringLiteral(" / "));
}

int TagNumber(const QString &text)
{
    bool ok = false;
    const int n = TrimTagText(text).toInt(&ok);
    return ok ? n : 0;
}

// Splits at the first slash, so "3/12" gives 3 and 12; a part that is no number counts as 0.
TTagNumberPair TagNumberPair(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {TagNumber(text), 0};
    return {TagNumber(text.left(slash)), TagNumber(text.mid(slash + 1))};
}
