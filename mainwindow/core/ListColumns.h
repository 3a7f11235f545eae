#pragma once

#include "ListItemData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// What a file list shows in each column and how it sorts it, one rule per column
// id of the column templates ("cn_artist", "Encoding Date", ...).

// Cells that the list draws instead of writing a text.
enum class TDrawnCell : quint8 { None, Rating, ReleaseType, Pictures };

struct TCellTextContext {
    bool DatabaseList = false;                 // the list of the database view
    const QStringList *QualityNames = nullptr; // TQualityTypeFields lines 0..5
};

// Below, equal to or above 0.
using TTextCompare = std::function<int(const QString &, const QString &)>;

struct TListColumnRule {
    const char *Id;
    QString (*Text)(const TListItemData &, const TCellTextContext &);
    // The sort key: a text field, or a number, or neither (the column compares equal).
    QString TListItemData::*TextKey;
    double (*NumberKey)(const TListItemData &);
    // The FromID3v1 flag that colours the cell; Count when none.
    TFromID3v1 FromID3v1;
    TDrawnCell Drawn;

    QString CellText(const TListItemData &item, const TCellTextContext &context) const
    {
        return Text(item, context);
    }
    // Row a against row b in ascending meaning; the caller applies the direction.
    int Compare(const TListItemData &a, const TListItemData &b, const TTextCompare &compareText) const;
    bool IsFromID3v1(const TListItemData &item) const
    {
        return FromID3v1 != TFromID3v1::Count && item.fromID3v1(FromID3v1);
    }
};

// The rule of a column id, compared case-sensitively; null for an id without one
// (the fixed "cn_mix" column, unknown ids), whose cells stay empty and compare equal.
const TListColumnRule *FindListColumnRule(const QString &id);
// Every rule, for tests and choosers.
QStringList ListColumnIds();

// Empty without a track or a total; "%s/%s" with a total, each number below 10
// with a leading "0"; else the number alone.
QString FormatTrack(const TListItemData &item);

// A tempo as the tags and the library keep it ("14200": three digits of whole
// beats and two of fraction, or with a decimal separator) as a number to read:
// "142", "128.5" with the locale's separator; a zero tempo is empty, and a text
// that is no tempo stays as it is.
QString FormatBPMText(const QString &stored);

// The locale's date mask of TDateClass: the letters Y, M and D in the locale's
// order, joined by its date separator.
QString ListDateMask();
// The mask with Y, M and D replaced by the year (four digits), the month and the
// day (two digits), then " hh:mm:ss".
QString FormatListDateTime(const QDateTime &time, const QString &dateMask);
// The file's modification time; a missing file gives the previous text.
QString FormatFileDate(const QString &fileName, const QString &dateMask, const QString &previous);
// From a stored DOS stamp; -1 or a stamp that is no date gives the previous text.
QString FormatFileStamp(qint32 stamp, const QString &dateMask, const QString &previous);
