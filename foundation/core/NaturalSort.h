#pragma once

#include <QString>
#include <QStringView>

// File names compared the way a file manager lists them: runs of digits by their
// value, so "track2" sorts before "track10"; the text between them in the order of
// the current locale (QLocale()), without regard to case, so "Élan" sorts among
// the E and not after "Zed".

// Below, equal to or above 0. Texts that differ only in the case of letters are
// equal; equal numbers written with more leading zeros sort after fewer.
int NaturalCompare(QStringView a, QStringView b);

// The natural sorter of the global application object.
class TXPSorter {
public:
    // Our own comparison is always there.
    static bool IsAvailable() { return true; }
    TXPSorter();
    int Compare(const QString &a, const QString &b) const { return NaturalCompare(a, b); }
};
