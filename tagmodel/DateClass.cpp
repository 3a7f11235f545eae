/*
 * Splits tag time stamps into text parts and shows date numbers in a locale's order of day, month
 * and year. The constructor derives the order, separator, masks and default date from the locale;
 * GetDateMask and FormatDateNumber only read them. ParseDateText replaces all six part fields,
 * then calls the clamps for year, month and day in that order, because the last day of a month
 * depends on the two other parts.
 */
#include "DateClass.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QString PadToTwoDigits(const QString &text)
{
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

TDateClass::TDateClass(const QLocale &locale)
{
    // Upper case lets one comparison serve both "d" and "D". A format of "dd.MM.yyyy" gives the
    // order "DMY" and the separator '.', since a repeated letter is taken once.
    const QString format = locale.dateFormat(QLocale::ShortFormat).toUpper();
    QString order;
    QChar separator;
    for (const QChar c : format) {
        if (c == QLatin1Char('D') || c == QLatin1Char('M') || c == QLatin1Char('Y')) {
            if (!order.contains(c))
                order.append(c);
        } else if (separator.isNull() && !order.isEmpty() && c != QLatin1Char(' ')) {
            // The first character after a date letter that is neither a date letter nor a space
            // wins, so literal text in front of the first part is passed over.
            separator = c;
        }
    }
    // Every part is shown, also where the locale's short format omits one.
    for (const QChar c : {QLatin1Char('D'), QLatin1Char('M'), QLatin1Char('Y')}) {
        if (!order.contains(c))
            order.append(c);
    }
    m_separator = separator.isNull() ? QLatin1Char('/') : separator;
    Order = order;

    QStringList parts;
    for (const QChar c : Order) {
        if (c == QLatin1Char('D')) {
            parts << QStringLiteral("DD");
            DefaultDate += QStringLiteral("01");
        } else if (c == QLatin1Char('M')) {
            parts << QStringLiteral("MM");
            DefaultDate += QStringLiteral("01");
        } else {
            parts << QStringLiteral("YYYY");
            DefaultDate += QStringLiteral("2001");
        }
    }
    DisplayMask = parts.join(m_separator);
    QString edit = DisplayMask;
    for (QChar &c : edit) {
        if (c == QLatin1Char('D') || c == QLatin1Char('M') || c == QLatin1Char('Y'))
            c = QLatin1Char('9');
    }
    EditMask = QStringLiteral("!") + edit + QStringLiteral(";1;0");
}

void TDateClass::ParseDateText(const QString &text)
{
    Year.clear();
    Month.clear();
    Day.clear();
    Hour.clear();
    Minute.clear();
    Second.clear();
    // The length alone picks the layout and the separators are not checked: "2003" is a year,
    // "05-01" a month and day, "2003-05" a year and month. A part that is cut short is not taken:
    // "2003-05-01T1" has 12 characters, so its hour comes from the clock. Other lengths take
    // nothing from the text.
    const qsizetype n = text.size();
    if (n == 4) {
        Year = text.mid(0, 4);
    } else if (n == 5) {
        Month = text.mid(0, 2);
        Day = text.mid(3, 2);
    } else if (n >= 7 && n <= 19) {
        Year = text.mid(0, 4);
        Month = text.mid(5, 2);
        if (n >= 10)
            Day = text.mid(8, 2);
        if (n >= 13)
            Hour = text.mid(11, 2);
        if (n >= 16)
            Minute = text.mid(14, 2);
        if (n == 19)
            Second = text.mid(17, 2);
    }
    // The clock is read once, so the parts filled in below belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (Year.isEmpty())
        Year = QString::number(now.date().year());
    if (Month.isEmpty())
        Month = twoDigits(now.date().month());
    if (Day.isEmpty())
        Day = twoDigits(now.date().day());
    if (Hour.isEmpty())
        Hour = twoDigits(now.time().hour());
    if (Minute.isEmpty())
        Minute = twoDigits(now.time().minute());
    if (Second.isEmpty())
        Second = twoDigits(now.time().second());
    ClampYear();
    ClampMonth();
    ClampDay();
}

void TDateClass::ClampYear()
{
    // A text that is no number counts as too low. A year within range keeps its text as it was,
    // without padding.
    bool ok = false;
    const int y = Year.toInt(&ok);
    if (!ok || y <= 0)
        Year = QStringLiteral("0000");
    else if (y > 9999)
        Year = QStringLiteral("9999");
}

void TDateClass::ClampMonth()
{
    bool ok = false;
    const int m = Month.toInt(&ok);
    if (!ok || m <= 0)
        Month = QStringLiteral("01");
    else if (m > 12)
        Month = QStringLiteral("12");
}

void TDateClass::ClampDay()
{
    bool ok = false;
    int d = Day.toInt(&ok);
    if (!ok || d <= 0)
        d = 1;
    // Month and Year must already be clamped: a month outside 1 to 12 leaves maxDay at 0, and the
    // upper limit is then skipped. Day 31 of month 02 becomes 28 in 2003 and 29 in 2004.
    const int m = Month.toInt();
    const int y = Year.toInt();
    int maxDay = 0;
    switch (m) {
    case 2: maxDay = isLeapYear(y) ? 29 : 28; break;
    case 4: case 6: case 9: case 11: maxDay = 30; break;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: maxDay = 31; break;
    default: break;
    }
    if (maxDay > 0 && d > maxDay)
        d = maxDay;
    Day = twoDigits(d);
}

QString TDateClass::GetDateMask() const
{
    QStringList letters;
    for (const QChar c : Order)
        letters << QString(c);
    return letters.join(m_separator);
}

QString TDateClass::FormatDateNumber(int dateNumber) const
{
    // Padding to eight digits keeps the cuts in place for small numbers: 20030501 splits into
    // "2003", "05" and "01", and the mask "DD.MM.YYYY" turns them into "01.05.2003".
    const QString digits = QStringLiteral("%1").arg(dateNumber, 8, 10, QLatin1Char('0'));
    QString result = DisplayMask;
    result.replace(QStringLiteral("YYYY"), digits.mid(0, 4), Qt::CaseInsensitive);
    result.replace(QStringLiteral("MM"), digits.mid(4, 2), Qt::CaseInsensitive);
    result.replace(QStringLiteral("DD"), digits.mid(6, 2), Qt::CaseInsensitive);
    return result;
}

int TDateClass::TodayNumber()
{
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}
