#pragma once

#include <QString>
#include <QStringList>

// Where an album's files lie, for moving the album's paths to another root.
namespace AlbumRoot {

// The deepest folder that holds every one of the files (full names), compared
// exactly, component by component; "" for no files or names that are not absolute.
QString CommonFolder(const QStringList &files);

} // namespace AlbumRoot
