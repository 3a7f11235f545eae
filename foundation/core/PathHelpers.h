#pragma once

#include <QString>

// Folder and path text as the suite stores it: '/'-separated, compared exactly
// (Linux names are case-sensitive), a folder's own path never ending in '/'
// except the root itself.
namespace PathHelpers {

// What an empty folder stands for where a folder gets its trailing slash.
enum class TEmptyFolder {
    None, // "" stays ""
    Root, // "" is the root, "/"
};
// "/m/a" and "/m/a/" both give "/m/a/"; "" as `empty` says.
QString WithTrailingSlash(const QString &folder, TEmptyFolder empty = TEmptyFolder::None);
// "/m/a/" gives "/m/a"; "/" stays "/".
QString WithoutTrailingSlash(const QString &folder);
// Whether path is folder itself or lies below it, by whole components:
// "/m/a/x" is below "/m/a", "/m/ab" is not.
bool IsSameOrBelow(const QString &path, const QString &folder);
// path with its leading folder `from` replaced by `to` (whole components);
// path unchanged when it is not at or below `from`, or either folder is empty.
QString Rebase(const QString &path, const QString &from, const QString &to);
// path when it is an existing folder, else its nearest parent folder that exists ("/" at
// the last); empty for an empty path.
QString NearestExistingFolder(const QString &path);
// path as written in a file of folder ("/m/pl", "/m/a/b.mp3" give "../a/b.mp3"),
// when both lie on one mount point (the counterpart of one drive); else path
// unchanged. Folders compare exactly.
QString RelativeOnSameMount(const QString &path, const QString &folder);

} // namespace PathHelpers
