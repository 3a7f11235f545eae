#pragma once

#include <QtGlobal>

#include <optional>

class TSqlConnection;

// Totals of the library's files under a node of the custom browse view, as the
// summary strip shows them. Whole numbers, rounded as the totals of albums are.
struct TLibraryTotals {
    qint64 Files = 0;
    qint64 TotalMegabytes = 0;
    qint64 AverageSize = 0;    // bytes
    qint64 AverageBitrate = 0; // kbit/s
    qint64 TotalLength = 0;    // seconds
    qint64 AverageLength = 0;  // seconds
};

namespace SummaryNode {
enum : int { WholeDatabase = 13, Library = 14, Volume = 15 };
}

// The totals of the whole database (always one answer), of one library or of one
// volume (none when it holds no file). Other node kinds have no totals. Throws
// EDatabaseError when the statement fails.
std::optional<TLibraryTotals> QueryLibraryTotals(TSqlConnection &connection, int nodeKind, qint64 id);
