#pragma once

#include <QString>
#include <QStringList>

// The involved-people (role, person) and musician-credits (instrument, musician)
// lists as the tag fields carry them: one entry per line, CR LF between lines,
// the two elements of a pair on consecutive lines.
namespace PeopleListText {

// The entries of a list text, always an even number of them: the text is cut at
// every CR LF and the rest after the last one, trimmed, is the last entry (an
// empty text gives one empty entry); an odd count gets an empty entry added.
QStringList Entries(const QString &text);
// The list text of the entries: each followed by CR LF, then the whole trimmed.
QString Text(const QStringList &entries);

} // namespace PeopleListText
