#pragma once

#include <QString>
#include <QStringList>

// Where an album's files lie, for moving the album's paths to another root.
namespace AlbumRoot {

// The deepest folder that holds every one of the files (full names), compared
// exactly, component by component; "" for no files or names that are not absolute.
QString CommonFolder(const QStringList &files);

// How many of the files exist at their place below newRoot (their path below
// oldRoot kept), out of how many lie below oldRoot.
struct TPresence {
    int Total = 0;
    int Present = 0;
    int Missing() const { return Total - Present; }
};
TPresence CountPresentUnder(const QStringList &files, const QString &oldRoot, const QString &newRoot);

} // namespace AlbumRoot
