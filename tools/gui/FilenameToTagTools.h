#pragma once

#include <QString>

#include <memory>

class IFilenameTagParser;

// The tag editors' engine: the program's file-name-to-tag engine over the folder,
// matching full paths against the folder templates while "Use Full Path" is on.
std::unique_ptr<IFilenameTagParser> MakeTagEditorFilenameParser(const QString &templateFolder);

// Puts the file-name-to-tag engine behind the library, the picture matching and
// the tag editors, with the selection dialog as its chooser.
void InstallFilenameToTag();
