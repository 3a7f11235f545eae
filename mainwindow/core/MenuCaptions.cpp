/*
 * Doubles ampersands for menu captions and undoes that in one pass.
 */
#include "MenuCaptions.h"

QString EscapeMenuAccelerators(const QString &text)
{
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString StripMenuAccelerators(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    // A pair is consumed whole, so "A&&&B" gives "A&B"; a lone "&" at the end goes.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            text += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
            text += caption[++i];
    }
    return text;
}
