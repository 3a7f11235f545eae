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
    s.Window->ShowWaiting(seconds);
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
            parts << QStringLiteral("The library rows of these files were not updated:\n\n") +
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
    return notUpdated(FileChangeRecord::ShownName(change), reason, code);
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
    const bool done = !followed.Waits();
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

QString LibraryWaitText(int seconds)
{
    return QStringLiteral("Another program is writing to the library. Waiting until it has finished (%1 s)... "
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
    Text->setText(LibraryWaitText(seconds));
    if (!isVisible()) {
        adjustSize();
        // It has no owner of its own (it outlives the windows it waits for): it opens over the
        // window the user works in.
        QWidget *over = QApplication::activeModalWidget();
        if (!over || over == this)
            over = QApplication::activeWindow();
        WindowFit::CentreOn(this, over && over != this ? over : nullptr);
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
}

void LibraryWait::Forget()
{
    state().Installed = nullptr;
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
    if (followed.Waits())
        FollowFileChangesWhenFree();
    return followed;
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
