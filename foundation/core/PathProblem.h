#pragma once

#include <QString>

// What stands in the way of a folder or file the programs need, in words that name the
// path at fault: a file where a folder belongs, a link to nothing, no permission, a file
// system mounted read-only. Widget-free, so every program and the file-manager
// extension say it alike.
namespace PathProblem {

// "rw-r--r--, owner alice": the mode and owner of what stands at path.
QString ModeAndOwner(const QString &path);

// Why folder cannot hold the program's files: it, or a folder above it, is a file (or a
// link to nothing), or this user may not read and write in it. A missing folder that
// can be made is no problem. Empty when nothing stands in the way.
QString OfFolder(const QString &folder);

// The message for a file the program needs that is not there, e.g.
// NotFoundText("Main database", ".../Zelvar2/zelvar2.mdb", "Zelvar 2"): what and where
// it is, and, when its folder is at fault, what stands there and how to put it right;
// otherwise that the file must be restored.
QString NotFoundText(const QString &what, const QString &file, const QString &program);

// "Zelvar 2 keeps its databases in the folder "F", but PROBLEM.": how every program names
// a data folder it cannot use, with the problem as OfFolder gives it.
QString DataFolderRefused(const QString &folder, const QString &problem);

} // namespace PathProblem
