#pragma once

#include <QString>

// Time stamps in lyrics lines: "[mm:ss]" in front of the words sung at that time.
namespace LyricsTimeStamps {

// "[mm:ss]" of the elapsed seconds (minutes not wrapped at the hour); "[]" when no
// player is connected.
QString Format(bool hasPlayer, uint seconds);

// The line with the stamp behind its leading stamps ("[00:10]Hello" gives
// "[00:10]" + stamp + "Hello"), or in front of a line that holds none.
QString InsertIntoLine(const QString &line, const QString &stamp);

// The stamp around the caret column (characters before the caret): its first and
// last character position (0-based), or false when none is near enough. The "["
// is looked for from the column down to column - openReach, the "]" from
// column - 1 up to column + 5; the nearest first, never beyond the line.
bool FindNear(const QString &line, int column, int &from, int &to, int openReach = 7);

// The line with the text between the brackets of the stamp at from..to (as
// FindNear gives them) overwritten by the text between the new stamp's brackets.
// Where the new text is longer than the old stamp's, the old stamp's text is
// replaced whole, so nothing after its "]" is overwritten. A new stamp without
// text ("[]", no player) leaves the line as it is.
QString Replace(const QString &line, int from, int to, const QString &stamp);

} // namespace LyricsTimeStamps
