#pragma once

#include <QString>
#include <QStringList>

// The small HTML pages that long jobs leave in the temporary folder ("~adderror.html",
// "~syncmry.html") for the error-log dialog: a title, then sections of file names.
// File names are outside text and are always escaped here.
namespace ReportPage {

// What a section's count counts, named in the caption's brackets: "(2 items)", "(1 item)".
enum class TCounted { Items, Files };

// The page up to and including the title row.
QString Begin(const QString &title);
// One section: its caption with the count in the caption's brackets, then the names as a
// list. Nothing for an empty list.
QString Section(const QString &caption, TCounted counted, const QStringList &fileNames);
// A section of one paragraph of text under its caption.
QString Paragraph(const QString &caption, const QString &text);
QString End();

// Writes the page atomically, creating its folder; false with the reason otherwise.
bool Save(const QString &path, const QString &page, QString &error);

} // namespace ReportPage
