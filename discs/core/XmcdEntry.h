#pragma once

#include "CddbDisc.h"

#include <QByteArray>

// The database entries the CDDB servers send and take (xmcd format).
namespace XmcdEntry {

// The entry's lines (without the terminating "."): keys continued over several
// lines are joined, escapes (\n \t \\) decoded; each value read as UTF-8, or as
// Latin-1 when it is not valid UTF-8. The result is Full.
TCddbDisc Parse(const QByteArray &entry, const QString &category, const QString &discId);

// The entry for a submission, UTF-8, lines ended by "\n", no terminating ".".
QByteArray Build(const TCddbDisc &disc);

// "Artist / Title" of a DTITLE or a query's match line; a text without " / " is
// the title of a disc whose artist is that text too (the format's own rule).
void SplitTitle(const QString &text, QString &artist, QString &title);

} // namespace XmcdEntry
