#pragma once

// Commits the tag side files that tools prepare into the audio files: the
// ID3v2 tag in place when it fits, otherwise a safe rewrite with fresh
// padding, then the ID3v1 block. Callers make one handler per file or batch,
// call WaitUntilFileFree, then CommitTagFiles.

#include <QString>

#include <functional>

// Results of CommitTagFiles.
enum : int {
    kCommitDone = 0,     // written, or nothing to do
    kCommitReadOnly = 3, // write-protected and not cleared (override off, or it failed): file unchanged
    kCommitAbort = 4,    // Abort in the free-space box: stop the whole batch
    kCommitSkipped = 5,  // Cancel in the free-space box, or the file stayed in use: file unchanged
    kCommitFailed = 6,   // a write failed or the file vanished; the message was shown
};

// Where side files live: the tag-cache setting when it names a folder of this
// system, else the program's cache folder. Created when missing.
QString TagSideFileFolder();
// A fresh side-file name in that folder: a GUID and the extension ("ID32",
// "ID31", "L3", "OGG"); nothing of the audio file's path goes into it. From the first
// name on, the program holds a shared lock for the folder (a file in the user's runtime
// folder) while it runs.
QString NewTagSideFileName(const QString &extension);
// That folder with a trailing '/', for a caller that names its side files itself (a
// tool file list: the folder, a GUID and the extension); the lock is held as for
// NewTagSideFileName, so that a start meanwhile leaves them alone.
QString ClaimTagSideFileFolder();
// Removes the side files a killed run left in that folder: names of that exact form,
// regular files of this user, older than this program's start; only while no other
// program that writes side files runs (none holds the folder's lock). The number removed.
int RemoveStaleTagSideFiles();

class TCacheHandler {
public:
    // Reads "Override Readonly", "PadSize" (never below 2048) and "Compatible Mode".
    TCacheHandler();
    explicit TCacheHandler(bool deleteSideFiles);

    bool OverrideReadOnly = false;
    int PadSize = 2048;
    bool DeleteSideFiles = true;
    bool CompatibleMode = true;
    // Why the last commit left something unwritten; empty after a full commit.
    QString LastError;

    // Stand-ins for tests: whether the file can be opened now, and the pause
    // between two tries (by default until the clock's seconds changed twice).
    std::function<bool(const QString &)> FileOpenProbe;
    std::function<void()> RetryPause;

    TCacheHandler(const TCacheHandler &other);
    TCacheHandler &operator=(const TCacheHandler &) = delete;
    // Resumes a player that WaitUntilFileFree let go of and nothing resumed yet.
    ~TCacheHandler();

    // True when the file may be written now: a player playing the file lets go of
    // it and remembers its place (it plays on from there once CommitTagFiles is
    // done, or ResumePlayer is called, or the handler goes); a file that cannot be
    // opened is retried while the user says Retry.
    bool WaitUntilFileFree(const QString &fileName);
    int CommitTagFiles(const QString &fileName, const QString &id32SideFileName, const QString &id31SideFileName);
    // Plays on what WaitUntilFileFree let go of; nothing when it let go of nothing.
    void ResumePlayer();

private:
    bool canOpen(const QString &fileName) const;
    void pause() const;

    bool m_playerStored = false;
};
