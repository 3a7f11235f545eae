/*
 * Lets the opening of a library wait for another program's write behind one window with a Cancel.
 * BeginOpening starts holding the modules' messages, WaitUntilFree probes the file until its write
 * lock can be had, and EndOpening closes the window and releases the messages. The scope made in
 * the constructor lends the same window and Cancel to other waits. The Cancel has no flag of its
 * own here: it is asked of the window and is gone once the window is deleted.
 */
#include "ZvShellExtLibraryWait.h"

#include "database/core/SqlConnection.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/MessageService.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <sqlite3.h>

#include <utility>

namespace {

// How long SQLite itself may wait in one try; this paces the loop in WaitUntilFree, which looks
// for a Cancel only between tries.
constexpr int kTryMs = 100;

struct TCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

} // namespace

// Shared with the functions that Host hands out, so their state stays valid even if a module
// outlives this object.
struct TShellLibraryWait::THeld {
    bool Holding = false;
    struct TMessage {
        TMessageKind Kind;
        QString Text;
    };
    QList<TMessage> Messages;
    std::function<void(const QString &)> ShowError;
    std::function<void(const QString &)> ShowInformation;
};

TShellLibraryWait::TShellLibraryWait(const QString &caption)
    : m_caption(caption), m_held(std::make_shared<THeld>())
{
    m_scope = std::make_unique<TLibraryWaitScope>(
        TLibraryWaitView{[this](int) { showWaiting(); }, [this] { return stopRequested(); }});
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        m_idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { idle(); });
}

TShellLibraryWait::~TShellLibraryWait()
{
    QObject::disconnect(m_idle);
    // The scope's callbacks reach m_window through this, so the scope goes first.
    m_scope.reset();
    m_window.reset();
}

TDatabaseHost TShellLibraryWait::Host(TDatabaseHost base)
{
    base.Complete();
    m_held->ShowError = base.ShowError;
    m_held->ShowInformation = base.ShowInformation;
    const std::shared_ptr<THeld> held = m_held;
    base.ShowError = [held](const QString &text) {
        if (held->Holding)
            held->Messages << THeld::TMessage{TMessageKind::Error, text};
        else
            held->ShowError(text);
    };
    base.ShowInformation = [held](const QString &text) {
        if (held->Holding)
            held->Messages << THeld::TMessage{TMessageKind::Information, text};
        else
            held->ShowInformation(text);
    };
    base.LibraryOpened = &LibraryWait::Install;
    return base;
}

void TShellLibraryWait::BeginOpening()
{
    m_opening = true;
    m_held->Holding = true;
}

bool TShellLibraryWait::WaitUntilFree(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !TSqlConnection::WriteProblem(info.absoluteFilePath()).isEmpty())
        return true;
    sqlite3 *opened = nullptr;
    const int open = sqlite3_open_v2(QFile::encodeName(info.absoluteFilePath()).constData(), &opened,
                                     SQLITE_OPEN_READWRITE, nullptr);
    // SQLite can hand back a connection even when opening fails, and that one must be closed too,
    // so it is owned before the result is checked.
    const std::unique_ptr<sqlite3, TCloser> db(opened);
    if (open != SQLITE_OK)
        return true;
    // A connection that cannot wait a moment per try leaves the waiting to the opening.
    if (sqlite3_busy_timeout(db.get(), kTryMs) != SQLITE_OK)
        return true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // BEGIN IMMEDIATE asks for the write lock at once, so success shows that no other program
        // is writing. The mask cuts an extended code to its primary one: 517
        // (SQLITE_BUSY_SNAPSHOT) becomes 5, SQLITE_BUSY.
        const int begin = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xFF;
        if (begin == SQLITE_OK) {
            // Nothing was written; should the rollback fail, closing lets go all the same.
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        if (begin != SQLITE_BUSY && begin != SQLITE_LOCKED)
            return true;
        // Without a QApplication there can be no window, so the loop keeps trying with no way to
        // cancel.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
            waited.elapsed() < kLibraryQuietWaitMs)
            continue;
        showWaiting();
        QCoreApplication::processEvents();
        if (stopRequested())
            return false;
        QThread::msleep(20);
    }
}

bool TShellLibraryWait::EndOpening(bool failed)
{
    // Read before the window is deleted below, as the answer comes from it.
    const bool cancelled = stopRequested();
    m_opening = false;
    m_window.reset();
    m_held->Holding = false;
    // Holding is off and the list emptied before anything is shown, so a message arriving
    // meanwhile goes straight to its handler and none is shown twice.
    const QList<THeld::TMessage> messages = std::exchange(m_held->Messages, {});
    for (const THeld::TMessage &message : messages) {
        if (cancelled && !failed)
            MessageService::WriteLine(message.Kind, message.Text);
        else if (message.Kind == TMessageKind::Error)
            m_held->ShowError(message.Text);
        else
            m_held->ShowInformation(message.Text);
    }
    return cancelled;
}

void TShellLibraryWait::showWaiting()
{
    if (!m_window) {
        m_window = std::make_unique<TLibraryWaitWindow>(m_caption);
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_shown.start();
    }
    // The seconds of the whole wait, also when the other program let go for a moment.
    if (!m_window->Cancelled())
        m_window->ShowWaiting(int(m_shown.elapsed() / 1000));
}

bool TShellLibraryWait::stopRequested() const
{
    return m_window && m_window->Cancelled();
}

void TShellLibraryWait::idle()
{
    // The extension waits for the user again: the next wait is a new one.
    if (!m_opening)
        m_window.reset();
}
