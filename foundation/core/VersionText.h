#pragma once

#include <QString>

// The program's own version, for display.

// The four numbers of a file's version. Only the running program carries one
// here (its application version, "major.minor.release.build"); for any other file,
// or a program without one, the outputs are left unchanged and false comes back.
bool GetFileVersion(const QString &file, int &major, int &minor, int &release, int &build);

// "%d.%d.%d  (Build %d)", two blanks before the parenthesis.
QString FormatVersionText(int major, int minor, int release, int build);
QString GetProgramVersionText();
