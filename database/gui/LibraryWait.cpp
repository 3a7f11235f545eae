#include "LibraryWait.h"

#include "DatabaseGuiContext.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryBusy.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/RowsWaiting.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/FileChangeRecord.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/WindowFit.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

constexpr unsigned long kPauseMs = 20;
// The handler is called every few milliseconds while a statement waits: this long
// without a call, the wait is over and its window goes.
constexpr qint64 kWaitOverMs = 200;
constexpr int kWatchMs = 100;
// How often the rows another program's write kept out are tried again.
constexpr int kRetryMs = 1000;
constexpr int kDefaultTimeoutMs = 5000;

sqlite3 *handleOf(TSqlConnection &connection)
{
    const QSqlDatabase db = connection.Database();
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

struct TState {
    // The library Install was given, and the one the scopes set up for their time.
    sqlite3 *Installed = nullptr;
    sqlite3 *Scoped = nullptr;
    int ScopedDepth = 0;
    // What a connection waits by itself, kept for the time without windows.
    int OwnTimeoutMs = kDefaultTimeoutMs;

    std::vector<TLibraryWaitView> Views;
    QPointer<TLibraryWaitWindow> Window;
    QPointer<QTimer> Watch;
    QPointer<QTimer> Retry;
    QMetaObject::Connection Idle;

    QElapsedTimer Waited;
    QElapsedTimer LastCall;
    qint64 ShownSecond = -1;
    bool InHandler = false;
    // Cancel in the wait window: until the program waits for the user again.
    bool Cancelled = false;
    int Quiet = 0;
    int Commands = 0;
    // Commands whose Cancel holds through the windows they show.
    int WholeCommands = 0;

    // The changes of the record of file changes said to wait, by record and serial: each
    // is said once.
    QString SaidRecord;
    QSet<qint64> SaidChanges;
    bool FollowAsked = false;
    // Changes that could not be recorded, followed by this program while it runs, in order;
    // each said once when it has to wait.
    struct TNotRecorded {
        FileOps::TFileChange Change;
        bool Said = false;
    };
    QList<TNotRecorded> NotRecorded;
    // What was said of the record itself, each once a run.
    QStringList SaidRecordProblems;
    // A wait for the record's lock under way: its window says so.
    bool RecordWait = false;

    QStringList Failures;
    QList<TRowRefresh> NotUpdated;
    std::vector<std::function<bool()>> Retries;
    QStringList AlbumsNotUpdated;
    bool SayPosted = false;
};

TState &state()
{
    static TState s;
    return s;
}

// The album passes another program's write kept out are the album module's to make again.
TAlbumDetailUpdateDataModule *albumDetails()
{
    TZvGlobal *global = ZvGlobal();
    return global ? global->GetAlbumDetailDataModule() : nullptr;
}

bool staleAlbums()
{
    const TAlbumDetailUpdateDataModule *albums = albumDetails();
    return albums && !albums->PendingFiles().isEmpty();
}

bool staleRows()
{
    const TManagementDataModule *management = DatabaseGuiContext().Management;
    return management && !management->StaleFiles().isEmpty();
}

// The window stays for the next wait: a dialog may have been given it as its owner
// while it was the active window.
void closeWindow()
{
    TState &s = state();
    if (s.Watch)
        s.Watch->stop();
    if (s.Window)
        s.Window->hide();
}

void showWaiting(int seconds)
{
    TState &s = state();
    if (!s.Views.empty()) {
        s.Views.back().ShowWaiting(seconds);
        return;
    }
    if (!s.Window) {
        s.Window = new TLibraryWaitWindow(MessageService::Caption(QApplication::applicationDisplayName()));
        QObject::connect(s.Window, &QDialog::rejected, [] { state().Cancelled = true; });
    }
    if (!s.Watch) {
        s.Watch = new QTimer(QCoreApplication::instance());
        s.Watch->setInterval(kWatchMs);
        QObject::connect(s.Watch, &QTimer::timeout, [] {
            TState &st = state();
            if (!st.InHandler && st.LastCall.elapsed() > kWaitOverMs)
                closeWindow();
        });
    }
    if (!s.Watch->isActive())
        s.Watch->start();
    s.Window->ShowWaitingText(s.RecordWait ? RecordWaitText(seconds) : LibraryWaitText(seconds));
}

bool stopRequested()
{
    const TState &s = state();
    if (!s.Views.empty())
        return s.Views.back().StopRequested && s.Views.back().StopRequested();
    return s.Cancelled;
}

int busy(void *, int count)
{
    TState &s = state();
    // An event let through during a wait ran a statement that meets the same write: it
    // fails rather than start a second wait inside the first.
    if (s.InHandler)
        return 0;
    if (count == 0) {
        s.Waited.start();
        s.ShownSecond = -1;
    }
    s.LastCall.start();
    if (s.Quiet > 0 || stopRequested())
        return 0;
    if (!hasWindows()) {
        if (s.Waited.elapsed() >= s.OwnTimeoutMs)
            return 0;
        QThread::msleep(kPauseMs);
        return 1;
    }
    if (s.Waited.elapsed() >= kLibraryQuietWaitMs) {
        const qint64 second = s.Waited.elapsed() / 1000;
        if (second != s.ShownSecond) {
            s.ShownSecond = second;
            showWaiting(int(second));
        }
        // Paints and Cancel. The bus waits (socket notifiers): a call from another
        // program must not reach the library's connection while SQLite waits in it.
        s.InHandler = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        s.InHandler = false;
    }
    QThread::msleep(kPauseMs);
    return stopRequested() ? 0 : 1;
}

// Another program holds the lock of the record of file changes: waited for as its write on
// the library is, in the wait window with Cancel. A try nobody waits for (a quiet retry, a
// statement an event let through during a wait) gives up at once.
bool waitForRecord(qint64 waitedMs)
{
    TState &s = state();
    if (s.InHandler || s.Quiet > 0 || stopRequested())
        return false;
    if (waitedMs < 5)
        s.ShownSecond = -1;
    s.LastCall.start();
    if (waitedMs >= kLibraryQuietWaitMs) {
        const qint64 second = waitedMs / 1000;
        if (second != s.ShownSecond) {
            s.ShownSecond = second;
            s.RecordWait = true;
            showWaiting(int(second));
            s.RecordWait = false;
        }
        s.InHandler = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        s.InHandler = false;
    }
    return !stopRequested();
}

bool attach(TSqlConnection &library, sqlite3 *handle)
{
    TState &s = state();
    bool ok = false;
    // 0 once a wait of ours is set: the value read before stays.
    const int timeout = library.Scalar(QStringLiteral("PRAGMA busy_timeout"), {}, &ok).toInt();
    if (ok && timeout > 0)
        s.OwnTimeoutMs = timeout;
    // Without it the connection's own timeout stays: a long write fails as before.
    if (sqlite3_busy_handler(handle, &busy, nullptr) != SQLITE_OK) {
        Log(QStringLiteral("The library cannot wait for other programs' writes: ") +
                QString::fromUtf8(sqlite3_errmsg(handle)),
            LogLevel::Error);
        return false;
    }
    return true;
}

void sayNow()
{
    TState &s = state();
    QStringList parts = std::exchange(s.Failures, {});
    const QList<TRowRefresh> rows = std::exchange(s.NotUpdated, {});
    const QStringList albums = std::exchange(s.AlbumsNotUpdated, {});
    if (!rows.isEmpty()) {
        if (TManagementDataModule *management = DatabaseGuiContext().Management) {
            parts << management->RowsNotUpdatedText(rows);
        } else {
            QStringList names;
            for (const TRowRefresh &row : rows)
                names << row.FileName + QStringLiteral(": ") + row.Reason;
            parts << QStringLiteral("The library rows of these files and folders were not updated:\n\n") +
                         names.join(QLatin1Char('\n'));
        }
    }
    if (!albums.isEmpty()) {
        if (const TAlbumDetailUpdateDataModule *module = albumDetails()) {
            const bool rowsFollow = std::any_of(rows.cbegin(), rows.cend(),
                                                [](const TRowRefresh &row) { return row.LibraryBusy(); });
            parts << module->KeptOutText(albums, rowsFollow);
        }
    }
    // A failure said with its context already is not said again on its own.
    QStringList said;
    for (const QString &part : std::as_const(parts)) {
        const auto within = [&part](const QString &other) { return other != part && other.contains(part); };
        if (!part.isEmpty() && !said.contains(part) && std::none_of(parts.cbegin(), parts.cend(), within))
            said << part;
    }
    parts = said;
    // Another program's write is named once, at the head of the message.
    if (TZelvarDataModule *library = DatabaseGuiContext().Main) {
        const QString busy = LibraryBusyText(library->DBEConnection().FileName()) + QLatin1Char(' ');
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts.first().startsWith(busy) && parts[i].startsWith(busy))
                parts[i] = parts[i].mid(busy.size());
    }
    if (!parts.isEmpty())
        MessageService::ShowError(parts.join(QStringLiteral("\n\n")));
}

void retryStale()
{
    TState &s = state();
    TManagementDataModule *management = DatabaseGuiContext().Management;
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!library || (!staleRows() && !staleAlbums() && s.Retries.empty())) {
        if (s.Retry)
            s.Retry->stop();
        return;
    }
    // Only while nothing else is under way: a command, a dialog, a transaction, a wait.
    if (s.InHandler || s.Commands > 0 || (hasWindows() && QApplication::activeModalWidget()) ||
        library->DBEConnection().InTransaction())
        return;
    // Nobody waits for these tries: another program's write fails them at once.
    ++s.Quiet;
    const auto loud = qScopeGuard([&s] { --s.Quiet; });
    // The other work first, in the order it was kept out: a file's rows follow it
    // before they are read again.
    auto retries = std::exchange(s.Retries, {});
    std::erase_if(retries, [](const std::function<bool()> &retry) { return retry(); });
    s.Retries.insert(s.Retries.begin(), retries.begin(), retries.end());
    if (staleRows() && management->RefreshStaleFiles() > 0)
        EventManager().Broadcast(ZvEvent::FileDetailsChanged);
    // The albums follow the rows: their pass reads what the rows hold.
    if (!staleRows() && staleAlbums()) {
        // Its own outcome: still kept out, it is tried again; failed otherwise, its box said so.
        const TAlbumDetailsOutcome outcome = albumDetails()->UpdatePendingAlbumDetails();
        if (outcome.Result == TAlbumDetailsOutcome::Done)
            EventManager().Broadcast(ZvEvent::FileDetailsChanged);
    }
    if (!staleRows() && !staleAlbums() && s.Retries.empty() && s.Retry)
        s.Retry->stop();
}

void retryLater()
{
    TState &s = state();
    if ((!staleRows() && !staleAlbums() && s.Retries.empty()) || !QCoreApplication::instance())
        return;
    if (!s.Retry) {
        s.Retry = new QTimer(QCoreApplication::instance());
        s.Retry->setInterval(kRetryMs);
        QObject::connect(s.Retry, &QTimer::timeout, &retryStale);
    }
    if (!s.Retry->isActive())
        s.Retry->start();
}

void say()
{
    sayNow();
    retryLater();
}

using LibraryRowsFollow::TRecordFollowed;

TRecordFollowed followRecord()
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!library || !library->DBEConnection().IsOpen())
        return {};
    return LibraryRowsFollow::FollowRecord(library->DBEConnection(), DatabaseGuiContext().Management);
}

TRowRefresh notUpdated(const QString &file, const QString &reason, int code)
{
    TRowRefresh refresh;
    refresh.FileName = file;
    refresh.Outcome = TRowRefresh::NotUpdated;
    refresh.Reason = reason;
    refresh.Code = code;
    return refresh;
}

TRowRefresh changeNotFollowed(const FileOps::TFileChange &change, const QString &reason, int code)
{
    TRowRefresh refresh = notUpdated(FileChangeRecord::ShownName(change), reason, code);
    refresh.Folder = change.Folder;
    return refresh;
}

// What is wrong with the record itself is said once a run, with the command's other failures.
void sayRecordProblem(const TRecordFollowed &followed)
{
    if (followed.RecordProblem.isEmpty())
        return;
    TState &s = state();
    if (s.SaidRecordProblems.contains(followed.RecordProblem))
        return;
    s.SaidRecordProblems << followed.RecordProblem;
    // Not read at all now (its lock, its rights): what it holds follows once it can be read.
    LibraryWait::Say(
        followed.Waits() && followed.Waiting.isEmpty()
            ? QStringLiteral("The record of file changes could not be read (%1). The library's rows "
                             "follow the changes in it once it can be.")
                  .arg(followed.RecordProblem)
            : followed.RecordProblem);
}

// The changes that could not be recorded wait: each is said once.
void noteNotRecordedWaiting(const QString &reason, int code)
{
    for (TState::TNotRecorded &waiting : state().NotRecorded)
        if (!std::exchange(waiting.Said, true))
            LibraryWait::NoteNotUpdated(changeNotFollowed(waiting.Change, reason, code));
}

// The changes that could not be recorded, in their order, after the record's: each follows
// now; kept out by another program's write (or held back by the library's own transaction),
// they and the ones after them wait, and are said once when sayKeptOut. True when none waits.
bool followNotRecorded(bool sayKeptOut)
{
    TState &s = state();
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (s.NotRecorded.isEmpty())
        return true;
    if (!library || !library->DBEConnection().IsOpen())
        return false;
    TSqlConnection &db = library->DBEConnection();
    int followed = 0;
    const auto waitAll = [sayKeptOut](const QString &reason, int code) {
        if (sayKeptOut)
            noteNotRecordedWaiting(reason, code);
        return false;
    };
    bool done = true;
    while (!s.NotRecorded.isEmpty()) {
        if (db.InTransaction()) {
            done = waitAll(QStringLiteral("the library is in the middle of another change"), 0);
            break;
        }
        const FileOps::TFileChange change = s.NotRecorded.constFirst().Change;
        QString error;
        int code = 0;
        if (LibraryRowsFollow::FollowChange(db, change, error, code, DatabaseGuiContext().Management)) {
            s.NotRecorded.removeFirst();
            ++followed;
            continue;
        }
        if (IsLibraryBusy(code) || TSqlConnection::IsStorageFailure(code)) {
            done = waitAll(error, code);
            break;
        }
        // Refused for good: the others go on without it.
        s.NotRecorded.removeFirst();
        LibraryWait::NoteNotUpdated(changeNotFollowed(change, error, code));
    }
    if (followed > 0)
        EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
    return done;
}

// Where a file is once the changes are followed, in their order; empty when it went.
QString whereNow(QString file, const QList<FileChangeRecord::TEntry> &changes)
{
    for (const FileChangeRecord::TEntry &entry : changes) {
        const FileOps::TFileChange &change = entry.Change;
        const bool below = change.Folder && file.startsWith(change.Path + QLatin1Char('/'));
        if (file != change.Path && !below)
            continue;
        if (change.Kind == FileOps::TFileChange::Removed)
            return QString();
        if (change.Kind == FileOps::TFileChange::Moved)
            file = change.Target + file.mid(change.Path.size());
    }
    return file;
}

void noteRefused(const TRecordFollowed &followed)
{
    for (const TRecordFollowed::TNotFollowed &change : followed.NotFollowed)
        LibraryWait::NoteNotUpdated(changeNotFollowed(change.Change, change.Reason, 0));
}

// Quietly, once the library is free; true when nothing waits any more.
bool followWaitingChanges()
{
    const TRecordFollowed followed = followRecord();
    if (followed.Count > 0)
        EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
    noteRefused(followed);
    const bool done = !followed.Waits() && followNotRecorded(false);
    if (done)
        state().FollowAsked = false;
    return done;
}

// What the last run kept for the library is brought up to date once the rows followed the
// record; true when nothing of it is left to try. With sayKeptOut, what another program's
// write keeps out now is said with the command's other failures.
bool takeUpWhatWaited(bool sayKeptOut)
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    TManagementDataModule *management = DatabaseGuiContext().Management;
    if (!library || !library->DBEConnection().IsOpen() || !management)
        return true;
    TSqlConnection &db = library->DBEConnection();
    // A row kept by its id is read where its file is now.
    if (const TRecordFollowed followed = followRecord(); followed.Waits()) {
        if (sayKeptOut) {
            const RowsWaiting::TWaiting waiting = RowsWaiting::Waiting(db);
            // A file the record moved is said by its new name already.
            for (const QString &file : waiting.Rows)
                if (const QString now = whereNow(file, followed.Waiting); now == file)
                    LibraryWait::NoteNotUpdated(notUpdated(file, followed.Reason, followed.Code));
            TAlbumDetailsOutcome albums;
            albums.Result = TAlbumDetailsOutcome::KeptOut;
            albums.Files = waiting.Albums;
            LibraryWait::NoteAlbumsNotUpdated(albums);
        }
        return false;
    }
    const RowsWaiting::TWaiting waiting = RowsWaiting::Take(db);
    // Kept out once more, they wait with this run's own (StaleFiles, PendingFiles).
    for (const TRowRefresh &refresh : management->RefreshFileRecords(waiting.Rows))
        if (sayKeptOut || !refresh.LibraryBusy())
            LibraryWait::NoteNotUpdated(refresh);
    if (TAlbumDetailUpdateDataModule *albums = albumDetails(); albums && !waiting.Albums.isEmpty()) {
        const TAlbumDetailsOutcome outcome = albums->UpdateAlbumDetails(waiting.Albums);
        if (outcome.Result == TAlbumDetailsOutcome::Done)
            EventManager().Broadcast(ZvEvent::FileDetailsChanged);
        else if (sayKeptOut)
            LibraryWait::NoteAlbumsNotUpdated(outcome);
    }
    return true;
}

// The program waits for the user again: the command is over.
void idle()
{
    TState &s = state();
    if (s.WholeCommands == 0)
        s.Cancelled = false;
    if (s.Window && s.Window->isVisible())
        closeWindow();
    retryLater();
    if (s.Commands > 0 || s.SayPosted ||
        (s.Failures.isEmpty() && s.NotUpdated.isEmpty() && s.AlbumsNotUpdated.isEmpty()))
        return;
    // Not from inside the dispatcher: once it has let go.
    s.SayPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        state().SayPosted = false;
        if (state().Commands == 0)
            say();
    });
}

void watchIdle()
{
    TState &s = state();
    if (s.Idle || !QCoreApplication::instance())
        return;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
        s.Idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &idle);
}

} // namespace

QString RecordWaitText(int seconds)
{
    return QStringLiteral("Another program is writing to the record of file changes. Waiting until it has "
                          "finished (%1 s)... Cancel stops here.")
        .arg(seconds);
}

QString LibraryWaitText(int seconds)
{
    return QStringLiteral(
               "Another program is writing to the library. Waiting until it has finished (%1 s)... "
               "Cancel stops here.")
        .arg(seconds);
}

TLibraryWaitWindow::TLibraryWaitWindow(const QString &caption)
{
    setObjectName(QStringLiteral("LibraryWaitWindow"));
    setWindowTitle(caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("WaitLabel"));
    Text->setWordWrap(true);
    Text->setMinimumWidth(360);
    layout->addWidget(Text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TLibraryWaitWindow::ShowWaiting(int seconds)
{
    ShowWaitingText(LibraryWaitText(seconds));
}

namespace {

// The window the user works in: the active one, else (a box or a progress window that just
// went leaves none active) the main window, else the largest window shown.
QWidget *workingWindow(const QWidget *besides)
{
    for (QWidget *candidate :
         {QApplication::activeModalWidget(), QApplication::activeWindow(), TStartupManager::MainWindow()})
        if (candidate && candidate != besides && candidate->isVisible())
            return candidate;
    QWidget *largest = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == besides || !window->isVisible() || !window->isWindow() ||
            (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog))
            continue;
        const auto area = [](const QWidget *w) { return qint64(w->width()) * w->height(); };
        if (!largest || area(window) > area(largest))
            largest = window;
    }
    return largest;
}

} // namespace

void TLibraryWaitWindow::ShowWaitingText(const QString &text)
{
    Text->setText(text);
    if (!isVisible()) {
        adjustSize();
        // It has no owner of its own (it outlives the windows it waits for): it opens over the
        // window the user works in.
        WindowFit::CentreOn(this, workingWindow(this));
        show();
    }
}

void TLibraryWaitWindow::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void LibraryWait::Install(TSqlConnection &library)
{
    TState &s = state();
    sqlite3 *handle = handleOf(library);
    if (!handle || !attach(library, handle))
        return;
    s.Installed = handle;
    // A library opened anew is waited for anew.
    s.Cancelled = false;
    closeWindow();
    watchIdle();
    // The record of file changes is waited for alike.
    if (hasWindows())
        FileChangeRecord::SetLockWait(&waitForRecord);
}

void LibraryWait::Forget()
{
    state().Installed = nullptr;
    FileChangeRecord::SetLockWait({});
}

void LibraryWait::NoteNotUpdated(const TRowRefresh &refresh)
{
    if (refresh.Done())
        return;
    state().NotUpdated << refresh;
    retryLater();
    watchIdle();
}

void LibraryWait::NoteNotUpdated(const QList<TRowRefresh> &refreshes)
{
    for (const TRowRefresh &refresh : refreshes)
        NoteNotUpdated(refresh);
}

void LibraryWait::RetryWhenFree(std::function<bool()> retry)
{
    if (!retry)
        return;
    state().Retries.push_back(std::move(retry));
    retryLater();
    watchIdle();
}

void LibraryWait::NoteAlbumsNotUpdated(const TAlbumDetailsOutcome &outcome)
{
    if (!outcome.IsKeptOut())
        return;
    TState &s = state();
    for (const QString &file : outcome.Files)
        if (!s.AlbumsNotUpdated.contains(file))
            s.AlbumsNotUpdated << file;
    retryLater();
    watchIdle();
}

TRecordFollowed LibraryWait::FollowFileChanges()
{
    const TRecordFollowed followed = followRecord();
    noteRefused(followed);
    sayRecordProblem(followed);
    if (followed.Result == TRecordFollowed::KeptOut || followed.Result == TRecordFollowed::Failed) {
        TState &s = state();
        if (s.SaidRecord != followed.RecordId) {
            s.SaidRecord = followed.RecordId;
            s.SaidChanges.clear();
        }
        for (const FileChangeRecord::TEntry &entry : followed.Waiting) {
            if (s.SaidChanges.contains(entry.Serial))
                continue;
            s.SaidChanges.insert(entry.Serial);
            NoteNotUpdated(changeNotFollowed(entry.Change, followed.Reason, followed.Code));
        }
    }
    // Changes that are not in the record go after those that are.
    bool notRecordedWait = false;
    if (followed.Waits()) {
        // Behind the record's own changes, which may name the same files.
        const bool recordUnread = followed.Waiting.isEmpty() && !followed.RecordProblem.isEmpty();
        noteNotRecordedWaiting(recordUnread
                                   ? QStringLiteral("they follow once the record of file changes can be "
                                                    "read (%1)")
                                         .arg(followed.RecordProblem)
                                   : followed.Reason,
                               followed.Code);
        notRecordedWait = !state().NotRecorded.isEmpty();
    } else {
        notRecordedWait = !followNotRecorded(true);
    }
    if (followed.Waits() || notRecordedWait)
        FollowFileChangesWhenFree();
    return followed;
}

void LibraryWait::FollowNotRecorded(const FileOps::TFileChange &change)
{
    if (change.Kind == FileOps::TFileChange::Written)
        return;
    TState &s = state();
    s.NotRecorded.append({change, false});
    const QString why =
        change.NotRecorded.isEmpty() ? QStringLiteral("no reason was given") : change.NotRecorded;
    if (s.SaidRecordProblems.contains(why))
        return;
    s.SaidRecordProblems << why;
    Say(QStringLiteral(
            "File changes cannot be recorded for the library: %1.\n\nThe library's rows follow the "
            "changes of this program while it runs and has the library free; until the record can be "
            "written again, the changes of other programs of the suite keep their old place there.")
            .arg(why));
}

void LibraryWait::FollowFileChangesWhenFree()
{
    if (!std::exchange(state().FollowAsked, true))
        RetryWhenFree(&followWaitingChanges);
}

bool LibraryWait::KeepWhatWaits(QString *error)
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!library || !library->DBEConnection().IsOpen())
        return true;
    RowsWaiting::TWaiting waiting;
    if (const TManagementDataModule *management = DatabaseGuiContext().Management)
        waiting.Rows = management->StaleFiles();
    if (const TAlbumDetailUpdateDataModule *albums = albumDetails())
        waiting.Albums = albums->PendingFiles();
    return RowsWaiting::Keep(library->DBEConnection(), waiting, error);
}

void LibraryWait::TakeUpWhatWaited()
{
    if (!takeUpWhatWaited(true))
        RetryWhenFree([] { return takeUpWhatWaited(false); });
}

bool LibraryWait::SwitchLibrary(const QString &file, IDatabaseSettings &settings)
{
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!library)
        return true;
    TSqlConnection &db = library->DBEConnection();
    const QString before = db.FileName();
    if (FileChangeRecord::LibraryName(file) == FileChangeRecord::LibraryName(before))
        return true;
    TState &s = state();
    // What this library has waiting goes in now, or waits for it to be opened again.
    if (db.IsOpen()) {
        ++s.Quiet;
        followRecord();
        followNotRecorded(false);
        --s.Quiet;
        if (QString why; !KeepWhatWaits(&why))
            Say(QStringLiteral(
                    "The library rows and albums that wait for another program to finish writing to "
                    "the library \"%1\" could not be kept for it; synchronise their volume to bring "
                    "them up to date:\n\n%2")
                    .arg(before, why));
    }
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        management->LibraryReopened();
    if (TAlbumDetailUpdateDataModule *albums = albumDetails())
        albums->ForgetPendingFiles();
    for (const TState::TNotRecorded &change : std::as_const(s.NotRecorded))
        Log(QStringLiteral("The rows of %1 in %2 keep the old place: another library was opened")
                .arg(FileChangeRecord::ShownName(change.Change), before),
            LogLevel::Error);
    s.NotRecorded.clear();
    s.Retries.clear();
    s.FollowAsked = false;
    s.SaidRecord.clear();
    s.SaidChanges.clear();
    if (QString why; !library->SwitchTo(file, &why)) {
        settings.SetRecentDatabase(before);
        Say(QStringLiteral("Zelvar 2 goes on with the library \"%1\"; \"%2\" cannot be used:\n\n%3")
                .arg(before, file, why));
        TakeUpWhatWaited();
        return false;
    }
    settings.SetRecentDatabase(library->DBEConnection().FileName());
    if (const TRecordFollowed followed = FollowFileChanges(); followed.Count > 0)
        EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
    TakeUpWhatWaited();
    return true;
}

void LibraryWait::Say(const QString &text)
{
    state().Failures << text;
    watchIdle();
    if (state().Commands == 0 && !QCoreApplication::instance())
        say();
}

QString LibraryWait::FailureText(const EDatabaseError &e)
{
    if (!IsLibraryBusy(e.code()))
        return e.message();
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    return LibraryBusyText(library ? library->DBEConnection().FileName() : QString()) +
           QStringLiteral(" The change was not made.");
}

TLibraryWaitScope::TLibraryWaitScope(TLibraryWaitView view)
{
    TState &s = state();
    if (TZelvarDataModule *main = DatabaseGuiContext().Main) {
        TSqlConnection &library = main->DBEConnection();
        sqlite3 *handle = handleOf(library);
        if (handle && handle != s.Installed) {
            if (handle == s.Scoped) {
                ++s.ScopedDepth;
                m_installed = handle;
            } else if (s.ScopedDepth == 0 && attach(library, handle)) {
                s.Scoped = handle;
                s.ScopedDepth = 1;
                m_installed = handle;
            }
        }
    }
    s.Views.push_back(std::move(view));
}

TLibraryWaitScope::~TLibraryWaitScope()
{
    TState &s = state();
    s.Views.pop_back();
    if (!m_installed || m_installed != s.Scoped || --s.ScopedDepth > 0)
        return;
    s.Scoped = nullptr;
    // The connection's own timeout again.
    if (sqlite3_busy_timeout(m_installed, s.OwnTimeoutMs) != SQLITE_OK)
        Log(QStringLiteral("The library's own wait could not be set again: ") +
                QString::fromUtf8(sqlite3_errmsg(m_installed)),
            LogLevel::Error);
}

TLibraryCommandScope::TLibraryCommandScope(TCancel cancel, TSaying saying)
    : m_cancel(cancel), m_saying(saying)
{
    ++state().Commands;
    if (m_cancel == CancelHoldsThroughout)
        ++state().WholeCommands;
    watchIdle();
}

TLibraryCommandScope::~TLibraryCommandScope()
{
    TState &s = state();
    if (m_cancel == CancelHoldsThroughout)
        --s.WholeCommands;
    if (--s.Commands > 0 && m_saying == SaidByOutermost)
        return;
    if (s.WholeCommands == 0)
        s.Cancelled = false;
    closeWindow();
    // A command that ends on an exception is said by whoever catches it; what was noted
    // waits for the program to be idle.
    if (std::uncaught_exceptions() > 0)
        return;
    say();
}
