#pragma once

// How the programs wait when another program writes to the library: SQLite lets a
// statement wait for the other program's write only a few seconds by itself. Here a
// statement waits as long as it takes; after a moment a window (or the add wizard's
// page) says so and offers Cancel, and the program paints meanwhile. What the writes
// of a command could not do is said once, when the command ends.

#include "database/core/LibraryRowsFollow.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class EDatabaseError;
class IDatabaseSettings;
class QLabel;
struct TAlbumDetailsOutcome;
class TSqlConnection;
struct TRowRefresh;
struct sqlite3;

// How long a wait for another program's write goes unsaid: a lock let go at once is no news.
inline constexpr qint64 kLibraryQuietWaitMs = 300;

// What a window says while it waits for another program's write on the library, and on the
// record of file changes.
QString LibraryWaitText(int seconds);
QString RecordWaitText(int seconds);

// The small window of such a wait: its text and Cancel.
class TLibraryWaitWindow : public QDialog {
public:
    explicit TLibraryWaitWindow(const QString &caption);
    // The wait has lasted this long; the first call shows the window, sized for its text,
    // over the window the user works in.
    void ShowWaiting(int seconds);
    void ShowWaitingText(const QString &text);
    // Cancel or the window's close box was chosen.
    bool Cancelled() const { return m_cancelled; }

    QLabel *Text = nullptr;

protected:
    void reject() override;

private:
    bool m_cancelled = false;
};

// Who says that a statement waits, and takes its Cancel, in place of the wait window
// (the add wizard's progress pages); a stop requested there holds until the view goes.
struct TLibraryWaitView {
    std::function<void(int seconds)> ShowWaiting;
    std::function<bool()> StopRequested;
};

namespace LibraryWait {

// From now on every statement of the library that meets another program's write
// waits for it in the wait window. Once the user chose Cancel there, each statement
// that meets the write fails at once ("database is locked") until the command ends or
// the program waits for the user again, so a command stops waiting as a whole. A
// statement that an event let through during a wait runs fails at once as well.
// Without a window system the connection's own timeout holds. Zelvar sets this up for
// every library it opens.
void Install(TSqlConnection &library);
// The library Install was given is closed: nothing is kept of it.
void Forget();

// Refreshes of rows that did not go in. They are said once, by name, when the command
// ends (outside a command: once the program waits for the user again); rows that another
// program's write kept out are brought up to date in the background once it is free.
void NoteNotUpdated(const TRowRefresh &refresh);
void NoteNotUpdated(const QList<TRowRefresh> &refreshes);
// Other work another program's write kept out of the library, tried again quietly
// with those rows (and before them) while nothing else is under way, until it
// answers that nothing is left to do.
void RetryWhenFree(std::function<bool()> retry);
// An album pass that another program's write kept out is said the same way, once, with the
// rows; its albums are brought up to date in the background too once the library is free.
// Any other outcome says nothing here (a failed pass has shown its own box).
void NoteAlbumsNotUpdated(const TAlbumDetailsOutcome &outcome);
// The library's rows follow the record of file changes now (LibraryRowsFollow::FollowRecord
// on the GUI context's library). Changes another program's write keeps out are said once,
// with the command's other failures, as rows that follow once the library is free, and are
// then followed quietly; so are changes the library's own transaction holds back, once it
// ends. Changes the library refused for good are said as well. What it came to.
LibraryRowsFollow::TRecordFollowed FollowFileChanges();
// Changes that wait (recorded by another program, or kept out before) are followed quietly
// once the library is free; nothing is said of them.
void FollowFileChangesWhenFree();
// A change of this program that could not be recorded (change.NotRecorded says why): its
// rows follow it with the next FollowFileChanges, after the record's, or, kept out, once the
// library is free, while the program runs. Why it could not be recorded is said once a run.
void FollowNotRecorded(const FileOps::TFileChange &change);
// What another program's write still keeps out of the library when the program ends (rows
// a tag write left behind, album passes) is kept for the next start (RowsWaiting); false
// with the reason when it could not be.
bool KeepWhatWaits(QString *error = nullptr);
// At a start: what the last run kept is brought up to date, once the rows followed the
// record of file changes (a row kept by its id is read where its file is now): at once
// when the library is free; kept out, it is said with the command's other failures as
// rows that follow once the library is free, and is then brought up to date quietly.
void TakeUpWhatWaited();
// Zelvar goes on with another library at once (Manage Databases' Activate): the changes and
// rows that wait for the one open are followed or kept for it (RowsWaiting), the other is
// opened and checked as at the start, and what waits for it is taken up. When it cannot
// serve, the one open before stays, "Recent Database" names it again, and why is said;
// false then.
bool SwitchLibrary(const QString &file, IDatabaseSettings &settings);
// A failure said with the rest of the command's, in one message.
void Say(const QString &text);
// A failure of the library as the user is told of it: another program's write is named
// as such, with the library.
QString FailureText(const EDatabaseError &e);

} // namespace LibraryWait

// For its life, the library's waits (on the GUI context's main module's connection) are
// shown by the view rather than the wait window; the wait is set up for the time when
// the program has not done so.
class TLibraryWaitScope {
public:
    explicit TLibraryWaitScope(TLibraryWaitView view);
    ~TLibraryWaitScope();
    TLibraryWaitScope(const TLibraryWaitScope &) = delete;
    TLibraryWaitScope &operator=(const TLibraryWaitScope &) = delete;

private:
    sqlite3 *m_installed = nullptr;
};

// One command of the user: what its writes to the library could not do is said once,
// when the outermost command ends. A command that is one step to the user, but shows
// windows of its own on the way (a question, a summary), holds a Cancel of its wait for
// the whole of it (CancelHoldsThroughout): the windows' own waiting for the user does not
// end it, and no later statement of the command starts a second wait. A try the user makes
// in a window that stays open for another (a dialog's OK) is a command of its own
// (SaidAtItsEnd): what it could not do is said when it ends, also inside the command that
// opened the window, and the next try waits anew.
class TLibraryCommandScope {
public:
    enum TCancel { CancelEndsAtUser, CancelHoldsThroughout };
    enum TSaying { SaidByOutermost, SaidAtItsEnd };
    explicit TLibraryCommandScope(TCancel cancel = CancelEndsAtUser, TSaying saying = SaidByOutermost);
    ~TLibraryCommandScope();
    TLibraryCommandScope(const TLibraryCommandScope &) = delete;
    TLibraryCommandScope &operator=(const TLibraryCommandScope &) = delete;

private:
    TCancel m_cancel;
    TSaying m_saying;
};
