#pragma once

#include "foundation/core/FileOps.h"

// The library's rows follow what the suite's programs do to files and folders, whichever
// command or program did it: every move, rename and removal is in the lasting record of
// file changes (FileChangeRecord) before anyone is told, and the rows follow from there
// (LibraryRowsFollow::FollowRecord): a moved file or folder takes its rows along (the rows
// of everything below a folder too), a trashed one takes them away and its albums are
// counted again. What another program's write keeps out is said once with the command's
// other failures and follows, in order, once the library is free: while the program runs,
// at its next start, or in whichever program of the suite has the library free first.
namespace LibraryFollowsFiles {

// The program's follower (TMainWindowServices::FollowFileChange).
void Follow(const FileOps::TFileChange &change);

// Once the library is open: changes that still wait (recorded by another program, or kept
// out at the start) are followed now, or, when another program's write keeps them out,
// said with the opening's other failures and followed once the library is free; so is
// whatever another program records while this one runs. Then the rows and albums the last
// run left waiting (LibraryWait::TakeUpWhatWaited).
void LibraryOpened();

} // namespace LibraryFollowsFiles
