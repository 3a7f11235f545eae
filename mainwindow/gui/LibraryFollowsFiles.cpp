#include "LibraryFollowsFiles.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryRowsFollow.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"

#include <QFileInfo>
#include <QList>

#include <utility>

namespace {

struct TWaiting {
    FileOps::TFileChange Change;
    // The user was told that its rows wait.
    bool Said = false;
};

struct TState {
    QList<TWaiting> Waiting;
    bool RetryAsked = false;
};

TState &state()
{
    static TState s;
    return s;
}

TZelvarDataModule *openLibrary()
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    return library && library->DBEConnection().IsOpen() ? library : nullptr;
}

// The file the user knows the change by: where it is now, or where it was.
QString shownName(const FileOps::TFileChange &change)
{
    return change.Kind == FileOps::TFileChange::Moved ? change.Target : change.Path;
}

TRowRefresh followOne(TSqlConnection &db, const FileOps::TFileChange &change)
{
    TRowRefresh outcome;
    outcome.FileName = shownName(change);
    bool done = false;
    if (change.Kind == FileOps::TFileChange::Moved) {
        QString error;
        done = QFileInfo(change.Target).isDir()
                   ? LibraryRowsFollow::FollowMovedFolder(db, change.Path, change.Target, error) >= 0
                   : LibraryRowsFollow::FollowMovedFiles(db, {{change.Path, change.Target}}).isEmpty();
    } else {
        done = LibraryRowsFollow::ForgetRemovedFiles(db, DatabaseGuiContext().Management, {change.Path})
                   .isEmpty();
    }
    if (done) {
        outcome.Outcome = TRowRefresh::Updated;
        return outcome;
    }
    outcome.Outcome = TRowRefresh::NotUpdated;
    outcome.Reason = db.LastError();
    outcome.Code = db.LastErrorCode();
    return outcome;
}

// Follows the waiting changes in their order, up to the first that another
// program's write keeps out; the later ones wait behind it, so each row moves in
// the order its files did. Returns whether any rows followed; busy is the refusal
// that stopped it.
bool followWaiting(TRowRefresh &busy)
{
    TState &s = state();
    TZelvarDataModule *library = openLibrary();
    if (!library) {
        // The library went (the program closes): nothing is left to follow into.
        s.Waiting.clear();
        return false;
    }
    bool followed = false;
    while (!s.Waiting.isEmpty()) {
        const TRowRefresh outcome = followOne(library->DBEConnection(), s.Waiting.first().Change);
        if (outcome.LibraryBusy()) {
            busy = outcome;
            break;
        }
        s.Waiting.removeFirst();
        if (outcome.Done())
            followed = true;
        else
            LibraryWait::NoteNotUpdated(outcome);
    }
    return followed;
}

void sayWaiting(const TRowRefresh &busy)
{
    for (TWaiting &waiting : state().Waiting) {
        if (std::exchange(waiting.Said, true))
            continue;
        TRowRefresh refresh = busy;
        refresh.FileName = shownName(waiting.Change);
        LibraryWait::NoteNotUpdated(refresh);
    }
}

// Quietly, once the library is free; true when nothing waits any more.
bool retryWaiting()
{
    TRowRefresh busy;
    if (followWaiting(busy))
        EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
    sayWaiting(busy);
    const bool done = state().Waiting.isEmpty();
    if (done)
        state().RetryAsked = false;
    return done;
}

} // namespace

namespace LibraryFollowsFiles {

void Follow(const FileOps::TFileChange &change)
{
    if (change.Kind == FileOps::TFileChange::Written || !openLibrary())
        return;
    TState &s = state();
    s.Waiting.append({change, false});
    TRowRefresh busy;
    followWaiting(busy);
    if (s.Waiting.isEmpty())
        return;
    sayWaiting(busy);
    if (!std::exchange(s.RetryAsked, true))
        LibraryWait::RetryWhenFree(&retryWaiting);
}

} // namespace LibraryFollowsFiles
