#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TSqlConnection;

// The library statistics: how often each value of one file column occurs, and
// the totals of the whole library. Statements fail with EDatabaseError.

struct TStatGroup {
    QString Label; // at most 50 characters; "[None]" for files without a value
    qint32 Num = 0;

    bool operator==(const TStatGroup &) const = default;
};
using TStatGroups = QList<TStatGroup>;

struct TStatTotals {
    qint64 Libraries = 0;
    qint64 Volumes = 0;
    qint64 Files = 0;
    qint64 TotalSize = 0; // bytes
    qint64 AverageSize = 0; // bytes
    qint64 AverageBitrate = 0;
    qint64 TotalLength = 0; // seconds
    qint64 AverageLength = 0;
};

namespace Statistics {

constexpr int LabelLength = 50;
extern const QLatin1String NoneLabel;      // "[None]"
extern const QLatin1String RowsetFileName; // "~xmlstat.xml"

// The 27 field captions of the window's menu, in menu order.
const QStringList &FieldCaptions();
// The column of one of those captions ("&" ignored), as the list fields name
// it; empty for any other caption.
QString ColumnOfCaption(const QString &caption);
// Whether the column belongs to one of the captions.
bool IsStatisticsColumn(const QString &column);

// The groups of the column's values over every file, in the column's order.
// Values that differ only in the case of ASCII letters form one group, shown
// with a capital first letter and the rest in lower case. Throws
// std::invalid_argument for a column outside the captions' columns.
TStatGroups Calculate(TSqlConnection &library, const QString &column);

// The groups as a persisted rowset (ISO-8859-1, other characters as references).
QByteArray RowsetXml(const TStatGroups &groups);
// Replaced whole or not at all; false with the reason otherwise.
bool SaveRowset(const QString &fileName, const TStatGroups &groups, QString &error);

// On the counts or on the labels (ignoring case); equal keys keep their order.
void Sort(TStatGroups &groups, bool onValues, bool ascending);
// The text under a bar: names for the encoding type, tag kinds and ratings,
// "mm:ss" lengths, sizes, "128 kbps", "44100 Hz"; the label itself otherwise.
QString BarLabel(const QString &column, const QString &label);
// Pages of perPage bars (at least 1 each); 0 bars make 0 pages.
int PageCount(int bars, int perPage);

// The count axis of a chart whose highest bar counts `highest` files: ticks at 0, Step, 2 Step
// ... up to Top, at most ten steps of 1, 2 or 5 times a power of ten, so every tick is a whole
// count (never 2.5 shown as "2").
struct TCountAxis {
    int Top = 1;
    int Step = 1;
    int TickCount() const { return Top / Step + 1; }
};
TCountAxis CountAxis(int highest);

TStatTotals Totals(TSqlConnection &library);
// Caption and value of each totals row, in order.
QList<QPair<QString, QString>> TotalsRows(const TStatTotals &totals);

} // namespace Statistics
