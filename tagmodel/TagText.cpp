#include "TagText.h"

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

int TagNumber(const QString &text)
{
    bool ok = false;
    const int n = TrimTagText(text).toInt(&ok);
    return ok ? n : 0;
}

TTagNumberPair TagNumberPair(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {TagNumber(text), 0};
    return {TagNumber(text.left(slash)), TagNumber(text.mid(slash + 1))};
}
