#pragma once

#include <QString>

// Where the tag editor's templates live. The program folder is read-only here:
// the shipped "dte.xml" is only read, and every template the program writes
// (the generated default, upgrades, saves) goes to the user's data folder.
namespace DTETemplateFiles {

// The user's data folder of the main program, created when missing.
QString DataFolder();
// "dte.xml" in the program folder.
QString ShippedTemplate();
// The built-in default written as "dtegenerated.xml" into the data folder;
// returns its path. Throws ETemplateError when it cannot be written.
QString WriteGeneratedTemplate();
// Whether the program may write the file: it lies outside the program folder and
// its owner's write bit is set (or it does not exist yet).
bool IsWritable(const QString &fileName);
// The file itself when the program may write it; otherwise a copy of it in the
// data folder, under its own name, or "name (2).xml" and so on when another file
// of that name is there already (a file that does not exist gives that name
// without a copy). Throws ETemplateError when the copy fails.
QString WritableCopy(const QString &fileName);

} // namespace DTETemplateFiles
