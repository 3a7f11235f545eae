#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;
class QIcon;

// Shared helpers of formats, colours and file types used by lists, summaries
// and generated pages.

// The text as a single-quoted script string literal that is also safe inside an
// HTML attribute: every character that is not a letter or digit is written as
// \uNNNN, so quotes, "</script>" and line breaks cannot end the string early.
QString QuoteScriptString(const QString &text);

// Each channel c moved towards white by (255 - c) * percent / 100, rounded;
// percent above 100 counts as 100, below 0 as 0.
QColor LightenColor(const QColor &colour, int percent);

// As LightenColor; every colour is its own nearest on a true-colour surface.
QColor LightenColorNearest(const QColor &colour, int percent);

// All channels set to min(240, min(amount, 100) + (red + green + blue) / 3).
QColor GreyOfColor(const QColor &colour, int amount);

// Opens the file with the desktop's program for it; false when that fails.
bool ShellOpenFile(const QString &file);
// Starts the program file with the arguments (never through a shell); without
// arguments, opens the file or address with the desktop's program for it.
bool ShellOpen(const QString &file, const QStringList &arguments = QStringList());

// "mm:ss" (minutes may pass 59), or "hh:mm:ss" with hours.
QString FormatDuration(qint64 seconds, bool withHours);

// From 1024 MB up "x.xx GB", below "x.xx MB" (locale's decimal separator).
QString FormatSizeFromMB(qint64 megabytes);

// "%s/%s" of remaining and total (mode 0), elapsed and total (1), elapsed and
// remaining (2); other modes give the previous text unchanged.
QString FormatPlayerTime(const QString &elapsed, const QString &total, const QString &remaining, int mode,
                         const QString &previous = QString());

// Width 0 means 8. Blanks appended / prepended up to the width; a longer text is
// returned whole.
QString PadRight(const QString &text, int width);
QString PadLeft(const QString &text, int width);

// Extension compared without regard to case.
bool IsMPEGFileName(const QString &fileName); // .MP3 .MP2
bool IsOggFileName(const QString &fileName);  // .OGG
bool IsWMAFileName(const QString &fileName);  // .WMA

int CompareIntegers(qint64 a, qint64 b);
int CompareFloats(double a, double b);

// Shortens the text to fit maximum pixels with "..." appended (the caller calls
// it only for a text that does not fit). ellipsisWidth 0 measures "...".
QString EllipsizeWideText(const std::function<int(const QString &)> &measure, const QString &text,
                          int maximum, int ellipsisWidth = 0);
QString EllipsizeWideText(const QFontMetrics &metrics, const QString &text, int maximum,
                          int ellipsisWidth = 0);

// Whether widgets are drawn by a desktop style (a widget application runs).
bool ThemesActive();
// Background of the side panels: the style's window colour when themes are
// active, else the colour of text fields.
QColor GetExplorerBarColor();

// The player's folder, with a trailing "/", from the value "Path" of the
// machine-wide key "Software\Microsoft\Windows\CurrentVersion\App Paths\orsen.exe";
// empty when the key cannot be opened.
QString GetPlayerFolder();

// Appends the file's icon, or an empty icon when it has none, so that positions
// in the list stay aligned with the files.
void AddFileIconToImageList(const QString &file, QList<QIcon> &images);
