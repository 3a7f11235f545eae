#pragma once

// Texts and numbers as the tags store them, read one way everywhere.

#include <QString>

// Without blanks, control characters and zero characters at both ends.
QString TrimTagText(const QString &text);
// A text as lists and editors show it: trimmed, and the values of a list
// (2.4 keeps them apart by zero characters) joined by " / ".
QString ShownTagText(const QString &text);
// The trimmed text as a decimal number; 0 when it is not one.
int TagNumber(const QString &text);

// A track or part of a set: "n/m" gives number and total; a text without "/"
// has no total (0).
struct TTagNumberPair {
    int Number = 0;
    int Total = 0;
};
TTagNumberPair TagNumberPair(const QString &text);
