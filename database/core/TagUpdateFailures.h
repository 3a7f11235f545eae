#pragma once

#include <QStringList>

class ITagUpdateManager;

// What a batch tag writer can say beyond its answer: which files of its last
// batch it did not write. A writer implements it beside ITagUpdateManager; the
// callers then keep the library rows of exactly those files as they were.
class ITagUpdateFailures {
public:
    virtual ~ITagUpdateFailures();
    // The existing files of the last UpdateFiles or ClearField call whose tags
    // were not written (missing files are never written and are not listed).
    virtual QStringList FilesNotWritten() const = 0;
};

// The existing files among files that the writer's last batch, which answered
// false, did not write: what the writer says when it can tell, else (it cannot,
// or names none) every one.
QStringList TagFilesNotWritten(ITagUpdateManager &writer, const QStringList &files);
