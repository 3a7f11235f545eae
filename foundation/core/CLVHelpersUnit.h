#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Shared helpers of formats and file types used by lists, summaries and generated
// pages. Colours, fonts, icons and the desktop's opener are in the GUI library
// (GuiHelpers.h).

// The text as a single-quoted script string literal that is also safe inside an
// HTML attribute: every character that is not a letter or digit is written as
// \uNNNN, so quotes, "</script>" and line breaks cannot end the string early.
QString QuoteScriptString(const QString &text);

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

// The player's folder, with a trailing "/", from the value "Path" of the
// machine-wide key "Software\Microsoft\Windows\CurrentVersion\App Paths\orsen.exe";
// empty when the key cannot be opened.
QString GetPlayerFolder();
