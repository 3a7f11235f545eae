#pragma once

#include "foundation/core/TagSideFileCommit.h"

#include <QString>

#include <functional>

class TCacheHandler;
class TMP3Object;

// The subtrack list of a file as it goes into the file: the user text
// "#Zelvar2 MixTag" of its ID3v2 tag. Every other frame keeps its bytes.
namespace MixTagFile {

struct TOptions {
    // "Save TDTG": the tagging time becomes now.
    bool SaveTaggingTime = true;
    std::function<void(TCacheHandler &)> PrepareHandler;
};

// MP3, MP2 and MP1 files, any case.
bool IsMPEGFileName(const QString &fileName);

// The mix tag (trimmed) replaces the file's one, or is added. Only MPEG audio
// files carry it: any other file is refused (NotMPEG) before it is touched, as
// the writer would rebuild its own tags from an empty ID3v2 tag.
TTagSideFileOutcome Write(const QString &fileName, const QString &mixTag, const TOptions &options);
// Removes the file's mix tag; a file without one is left as it is, and so is
// a file that is no MPEG audio file (NotMPEG).
TTagSideFileOutcome Remove(const QString &fileName, const TOptions &options);

// Gives the tag the source's mix tag, or takes its own away when the source has
// none; true when the tag changed.
bool CopyMixTag(const TMP3Object &source, TMP3Object &tag);

} // namespace MixTagFile
