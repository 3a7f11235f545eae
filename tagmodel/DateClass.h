#pragma once

#include <QLocale>
#include <QString>

// "01"/"1" → "01"; other texts unchanged.
QString PadToTwoDigits(const QString &text);

// Date texts of the tags: parses ID3v2 time stamps ("2003-05-01T12:30:00" and
// shorter) into their parts and formats date numbers (YYYYMMDD) by the locale's
// short date order.
class TDateClass {
public:
    explicit TDateClass(const QLocale &locale = QLocale());

    QString DefaultDate; // "01", "01", "2001" in the locale's order, no separators
    QString EditMask;    // e.g. "!99.99.9999;1;0"
    QString DisplayMask; // e.g. "DD.MM.YYYY"
    QString Order;       // "DMY", "MDY", "YMD", ...
    QString Year, Month, Day, Hour, Minute, Second;

    // Fills the parts the text holds; the rest take the current date and time,
    // then every part is clamped into range.
    void ParseDateText(const QString &text);
    void ClampYear();
    void ClampMonth();
    void ClampDay();
    // The order letters joined by the date separator ("D.M.Y").
    QString GetDateMask() const;
    // YYYYMMDD shown through DisplayMask.
    QString FormatDateNumber(int dateNumber) const;
    static int TodayNumber();

    QChar separator() const { return m_separator; }

private:
    QChar m_separator;
};
