#pragma once

// The subtracks of a playlist entry come from its file's mix tag. The player and
// the playlist object library read them alike.

#include <QString>

class TMP3Object;
class TPlaylistEntryItem;
class TSubtrackManager;

// Appends one subtrack item (play counter 0) per subtrack of the mix-tag text.
// Answers how many were appended; a text that does not parse appends none.
int AppendMixTagSubtracks(TPlaylistEntryItem &entry, const QString &mixTag, TSubtrackManager &parser);

// Reads the file's ID3v2 tag with reader and appends its subtracks. False, with the
// entry unchanged, when the file is not a regular file or cannot be read.
bool ReadEntrySubtracks(TPlaylistEntryItem &entry, const QString &fileName, TMP3Object &reader,
                        TSubtrackManager &parser);
