#pragma once

// Values of freedesktop.org desktop entries, as the menus and file-type
// associations write them.

#include <QString>

namespace DesktopEntry {

// One argument of an Exec line, already escaped as a string value: inside double
// quotes '"', '`', '$' and '\' take a backslash, the value then escapes its
// backslashes (and line breaks, tabs) once more, and '%' is doubled.
QString ExecQuote(const QString &argument);

} // namespace DesktopEntry
