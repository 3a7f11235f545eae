#pragma once

#include "database/core/SqlStatement.h"

#include <QString>

// What the simple search's controls hold: one word matched against the text
// columns, narrowed by a size class and a length class.
struct TSimpleSearchChoice {
    enum Class { Ignore, Small, Medium, Large, Specified };

    QString Word; // "*" and "?" are wildcards
    bool Exact = false;
    Class SizeClass = Ignore;
    bool SizeAtMost = false; // else at least
    qint64 SizeKB = 0;
    Class LengthClass = Ignore;
    bool LengthAtMost = false;
    QString Length; // "HH:MM:SS"; blank parts count 0
};

namespace SimpleSearch {

// The files whose text columns match the word within the classes; empty when the
// word is empty and neither class is chosen.
TSqlStatement Statement(const TSimpleSearchChoice &choice);
// The subtracks whose text columns match the word; the classes do not apply.
TSqlStatement SubtrackStatement(const QString &word, bool exact);
// "HH:MM:SS" in seconds: characters 1-2, 4-5 and 7-8, each not a number counting 0.
qint64 MaskSeconds(const QString &text);

} // namespace SimpleSearch
