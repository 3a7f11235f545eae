#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// How the program's own HTML pages reach the welcome page's object without any
// script engine: a link or a placeholder names one member and its arguments in
// the form a script call would take, and this small reader takes exactly that
// form apart. Nothing of a page is ever run as script.
//
// Arguments are quoted strings ('...' or "...", with backslash escapes and
// \uNNNN) or whole numbers; anything else makes the whole call unreadable.
struct TExternalCall {
    QString Member;
    // QString for a string, qint64 for a number.
    QVariantList Arguments;
};

// "Member(arguments)" with blanks allowed between the parts.
std::optional<TExternalCall> ParseExternalCall(const QString &text);

// A link of the form "JavaScript: window.external.Member(arguments);" (the
// scheme in any case, the closing ";" optional).
std::optional<TExternalCall> ParseExternalLink(const QString &href);

// The page with every placeholder <!--zv:Member(arguments)--> replaced by what
// fill gives for it. A placeholder that cannot be read is dropped and journalled.
QString FillPlaceholders(const QString &html, const std::function<QString(const TExternalCall &)> &fill);
