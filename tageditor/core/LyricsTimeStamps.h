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
// last character position (0-based), or false when none is near enough.
bool FindNear(const QString &line, int column, int &from, int &to);

} // namespace LyricsTimeStamps
