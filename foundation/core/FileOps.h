#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Copy, move, trash and rename of files and folders. Every item gets its own
// result; an existing target is never replaced. Widget-free: callers show the
// failures (FileOps::FailureText) and ask the questions.
namespace FileOps {

enum class TResultKind {
    Done,      // done under the name asked for
    Renamed,   // done, under a new name because the target existed
    Failed,    // nothing happened to this item; Error says why
    Cancelled, // not tried: the operation was cancelled before it
};

struct TItemResult {
    QString Source;
    QString Target; // the name the item now has (empty for a trashed item or a failure)
    TResultKind Kind = TResultKind::Failed;
    QString Error;

    bool Succeeded() const { return Kind == TResultKind::Done || Kind == TResultKind::Renamed; }
};

using TResults = QList<TItemResult>;

enum class TCollision {
    Fail,   // the item fails with "exists"
    Rename, // "name (2).ext", "name (3).ext", ...
    // A folder is merged into the existing folder of its name, and a file there is
    // replaced by the new one. Only for callers whose user agreed to that.
    Merge,
};

// Called before each item with its index and the number of items; false cancels
// this and every later item.
using TProgress = std::function<bool(int index, int count)>;

// Copies (move = false) or moves files and folders into an existing folder.
// Copying or moving a folder into itself or below it fails for that item.
TResults CopyOrMove(const QStringList &sources, const QString &destinationFolder, bool move,
                    TCollision collision, const TProgress &progress = {});
inline TResults Copy(const QStringList &sources, const QString &destinationFolder,
                     TCollision collision = TCollision::Rename, const TProgress &progress = {})
{
    return CopyOrMove(sources, destinationFolder, false, collision, progress);
}
inline TResults Move(const QStringList &sources, const QString &destinationFolder,
                     TCollision collision = TCollision::Rename, const TProgress &progress = {})
{
    return CopyOrMove(sources, destinationFolder, true, collision, progress);
}

// Copies or moves one file or folder to exactly the path target (whose folder must
// exist). A move across file systems copies the whole item first and removes the
// source only after the copy is complete.
TItemResult CopyOrMoveTo(const QString &source, const QString &target, bool move, TCollision collision);

// Moves files or folders to the desktop's trash.
TResults Trash(const QStringList &paths, const TProgress &progress = {});
// The question before the move, in the user's language: one file by its name, more by their
// number.
QString TrashQuestion(const QStringList &paths);

// What this process did to a file or folder. Paths are whole and clean, without a
// trailing "/".
struct TFileChange {
    enum TKind {
        Moved,   // moved or renamed: from Path to Target
        Removed, // gone from its place (moved to the trash)
        Written, // its contents were rewritten where it is (its tags saved)
    };
    TKind Kind = Moved;
    QString Path;
    QString Target; // Moved only
    // A folder (or a link to one) went, with everything below it; told when it happened,
    // since by the time anyone follows the change the name may hold something else.
    bool Folder = false;
    // Why a move or removal is not in the lasting record (FileChangeRecord); empty when it is.
    QString NotRecorded = {};

    bool operator==(const TFileChange &) const = default;
};

// Each file or folder this process moved, renamed or trashed goes into the lasting record
// of file changes (FileChangeRecord) as it happens, and is then told to the hook, as is
// each file whose writer announced it (TellWritten): a program whose views or other
// programs hold files by their names follows them. One hook per process; an empty hook
// tells nobody.
using TChangeHook = std::function<void(const TFileChange &change)>;
void SetChangeHook(TChangeHook hook);

// Many changes of one command as one: each is recorded and told as it happens, but the record
// goes to the disk once, and what waits for the changes to settle (WhenSettled) runs once, when
// the outermost batch of the thread ends. Copying, moving and trashing lists of items is one
// batch by itself; a command that renames or moves items one by one holds one around its loop.
class TChangeBatch {
public:
    TChangeBatch();
    ~TChangeBatch();
    TChangeBatch(const TChangeBatch &) = delete;
    TChangeBatch &operator=(const TChangeBatch &) = delete;
};

// Runs `settled` once the thread's outermost batch has ended, or at once outside a batch (the
// library's rows follow the record in one pass for a whole command, not one per file).
void WhenSettled(std::function<void()> settled);

// Code that rewrote a file where it is (a tag saved into it) tells the change hook.
void TellWritten(const QString &path);

// Renames a file or folder inside its folder. newName is a bare name: "/" or "\",
// ".", ".." and empty names fail, and so does an existing target.
TItemResult Rename(const QString &path, const QString &newName);

// Creates the folder name (a bare name, as for Rename) inside an existing folder;
// an existing file or folder of that name fails.
TItemResult CreateFolder(const QString &parentFolder, const QString &name);

// Whether a name can be a file or folder name here (see Rename).
bool IsValidName(const QString &name);

// "name (2).ext" for "name.ext" (n = 2), "folder (2)" for a folder.
QString NumberedName(const QString &name, int n, bool isFolder);

// The failures of a result list, one line each ("file: why"), with the warnings of
// items that were done all the same; empty when there are none.
QString FailureText(const TResults &results);

} // namespace FileOps
