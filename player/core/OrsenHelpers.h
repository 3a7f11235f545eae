#pragma once

// Small helpers of the player's windows that need no widgets.

#include <QString>

// The player's own version, "major.minor.release.build".
inline constexpr const char *kOrsenVersion = "3.0.0.1";

// The remaining text (mode 0) or the elapsed text (mode 1), for skins that show one
// time alone; other modes give the previous text unchanged.
QString FormatPlayerTimeShort(const QString &elapsed, const QString &total, const QString &remaining,
                              int mode, const QString &previous = QString());

// Files the player's window takes from a drop: ".MP3", ".MP2", ".MP+", ".MPC", ".OGG"
// or ".WMA", in any case.
bool IsPlayableFileName(const QString &fileName);

// "major.minor.release  (Build n)" of the program's version (the application's
// version text, four numbers); a missing or unreadable part counts 0.
QString GetBuildText();
