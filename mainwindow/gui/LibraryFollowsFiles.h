#pragma once

#include "foundation/core/FileOps.h"

// The library's rows follow what the program itself does to files and folders,
// whichever command does it: a file or folder moved or renamed takes its rows
// along (the rows of everything below a folder too), a trashed one takes them away
// and its albums are counted again. Rows another program's write keeps out follow
// in the order they were kept out, once the library is free; what could not
// follow is said once, with the command's other failures.
namespace LibraryFollowsFiles {

// The program's follower (TMainWindowServices::FollowFileChange).
void Follow(const FileOps::TFileChange &change);

} // namespace LibraryFollowsFiles
