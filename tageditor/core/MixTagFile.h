#pragma once

#include "TagSideFileCommit.h"

#include <QString>

#include <functional>

class TCacheHandler;

// The subtrack list of a file as it goes into the file: the user text
// "#Zelvar2 MixTag" of its ID3v2 tag. Every other frame keeps its bytes.
namespace MixTagFile {

struct TOptions {
    // "Save TDTG": the tagging time becomes now.
    bool SaveTaggingTime = true;
    std::function<void(TCacheHandler &)> PrepareHandler;
};

// The mix tag (trimmed) replaces the file's one, or is added.
TTagSideFileOutcome Write(const QString &fileName, const QString &mixTag, const TOptions &options);
// Removes the file's mix tag; a file without one is left as it is.
TTagSideFileOutcome Remove(const QString &fileName, const TOptions &options);

} // namespace MixTagFile
