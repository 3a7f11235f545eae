#pragma once

// The player's writer of prepared tags (also built into the file-manager
// extension): the tag model's side-file commit set up as the player writes. A
// read-only file is written and stays read-only, side files never outlive the
// call, a file in use is waited for while the user says Retry.
//
// Results are the cache handler's (tagmodel/CacheHandler.h): kCommitDone is the
// only one that means written; kCommitReadOnly, kCommitAbort, kCommitSkipped and
// kCommitFailed leave the file as it was, and a caller then shows no new rating
// or subtrack text as saved.

#include "tagmodel/CacheHandler.h"

#include <QString>

#include <functional>

class TMP3Object;

class TCacheHandlerEx {
public:
    int PadSize = 2048;
    bool OverrideReadOnly = true;
    bool DeleteSideFiles = true;
    // Why the last call left the file unwritten; empty after a write.
    QString LastError;

    // Stand-ins for tests, handed to the tag model's writer.
    std::function<bool(const QString &)> FileOpenProbe;
    std::function<void()> RetryPause;

    // True once nothing holds the file; asks Retry or Cancel while something does.
    bool WaitForWriteAccess(const QString &fileName);
    // Commits the side files (either may be empty) into the audio file.
    int ApplyTagFiles(const QString &audioFile, const QString &id32SideFile, const QString &id31SideFile);
    // The reader's ID3v2 tag into the audio file through a side file of a fresh
    // name in the player's temp folder.
    int WriteTagViaSideFile(TMP3Object &reader, const QString &audioFile);
    // The file's rating written as the file-manager extension writes it (tagmodel's
    // WriteRatingTag), through this writer; false, with LastError, when the file was
    // left as it was (a WMA file keeps no rating).
    bool WriteRating(TMP3Object &reader, const QString &audioFile, int rating);

private:
    void prepare(TCacheHandler &handler) const;
};
