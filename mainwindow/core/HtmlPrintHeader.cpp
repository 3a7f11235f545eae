/*
 * Expands a header or footer format in one pass: literal text and code values are added to the
 * last part of a growing list, and &b opens the next part. Inserted values are not scanned again,
 * so an ampersand in a title stays as it is.
 */
#include "HtmlPrintHeader.h"

#include <QStringList>

TPrintLine ExpandPrintLine(const QString &format, const TPrintLineValues &values)
{
    QStringList parts(1);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // An ampersand at the very end has no code after it and is kept as text.
        if (c != QLatin1Char('&') || i + 1 >= format.size()) {
            parts.last() += c;
            continue;
        }
        const QChar code = format.at(++i);
        switch (code.unicode()) {
        case 'w':
            parts.last() += values.Title;
            break;
        case 'u':
            parts.last() += values.Address;
            break;
        case 'd':
            parts.last() += values.Date;
            break;
        case 'p':
            parts.last() += QString::number(values.Page);
            break;
        case 'P':
            parts.last() += QString::number(values.Pages);
            break;
        case 'b':
            parts << QString();
            break;
        default:
            // "&&" and unknown codes keep the character after the ampersand.
            parts.last() += code;
            break;
        }
    }
    // Text after a third &b joins the right part: "x&by&bz&bq" gives Left x, Centre y, Right zq.
    TPrintLine line;
    line.Left = parts.value(0);
    if (parts.size() == 2) {
        line.Right = parts.at(1);
    } else if (parts.size() >= 3) {
        line.Centre = parts.at(1);
        line.Right = parts.mid(2).join(QString());
    }
    return line;
}
