/*
 * Replaces SQLite's limited wait for a locked library with one that lasts until the lock is gone
 * or the user cancels. The constructor saves the connection's timeout and installs busy() as its
 * handler; SQLite calls that from inside a blocked statement, and it pauses, updates the page and
 * says whether to retry. The destructor puts the timeout back.
 */
#include "AddToDBLibraryWait.h"

#include "AddToDBProgressWizardPageFrame.h"
#include "DatabaseGuiContext.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/SqlConnection.h"
#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

namespace {

constexpr unsigned long kPauseMs = 20;

sqlite3 *handleOf(TSqlConnection &connection)
{
    const QSqlDatabase db = connection.Database();
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below is valid only for this type. The variant holds the pointer itself, so its
    // data is a pointer to a sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

TAddToDBLibraryWait::TAddToDBLibraryWait(TAddToDBStepProgressFrame &page) : m_page(page)
{
    TZelvarDataModule *main = DatabaseGuiContext().Main;
    if (!main)
        return;
    TSqlConnection &library = main->DBEConnection();
    m_handle = handleOf(library);
    if (!m_handle)
        return;
    bool ok = false;
    // Must be read before the handler is installed, because sqlite3_busy_handler clears the
    // connection's timeout.
    m_timeoutMs = library.Scalar(QStringLiteral("PRAGMA busy_timeout"), {}, &ok).toInt();
    if (!ok)
        m_timeoutMs = 5000;
    // Without the handler the connection's own timeout stays: a long write fails as before.
    if (sqlite3_busy_handler(m_handle, &TAddToDBLibraryWait::busy, this) != SQLITE_OK) {
        Log(QStringLiteral("Add to database: cannot wait for other programs' writes: ") +
                QString::fromUtf8(sqlite3_errmsg(m_handle)),
            LogLevel::Error);
        // Tells the destructor that there is nothing to undo.
        m_handle = nullptr;
    }
}

TAddToDBLibraryWait::~TAddToDBLibraryWait()
{
    if (m_handle)
        if (sqlite3_busy_timeout(m_handle, m_timeoutMs) != SQLITE_OK)
            Log(QStringLiteral("Add to database: the library's own wait could not be set again: ") +
                    QString::fromUtf8(sqlite3_errmsg(m_handle)),
                LogLevel::Error);
}

int TAddToDBLibraryWait::busy(void *self, int count)
{
    auto &wait = *static_cast<TAddToDBLibraryWait *>(self);
    // SQLite counts from 0 for each new lock it meets.
    if (count == 0) {
        wait.m_waited.start();
        wait.m_shownSecond = -1;
    }
    if (wait.m_page.StopRequested())
        return 0;
    if (wait.m_waited.elapsed() >= kLibraryQuietWaitMs) {
        const qint64 second = wait.m_waited.elapsed() / 1000;
        // The text changes once a second, not on every 20 ms turn. At 300 ms the second is 0,
        // which differs from -1, so "0 s" appears first.
        if (second != wait.m_shownSecond) {
            wait.m_shownSecond = second;
            wait.m_page.ShowWaiting(int(second));
        }
        // Paints and Cancel. Nothing may use the library's connection while SQLite
        // waits in it: the wizard is modal, and the bus (socket notifiers) waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    QThread::msleep(kPauseMs);
    // Asked again because Cancel may have been handled just above; 0 ends the wait with an error.
    return wait.m_page.StopRequested() ? 0 : 1;
}

QString LibraryWaitText(int seconds)
{
    return QStringLiteral("Another program is writing to the library. Waiting until it has finished (%1 s)... "
                          "Cancel stops here.")
        .arg(seconds);
}
