#include "ZvShellExtLibraryWait.h"

#include "database/core/SqlConnection.h"
#include "database/gui/LibraryWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kTryMs = 100;

struct TCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

} // namespace

bool WaitUntilLibraryIsFree(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !TSqlConnection::WriteProblem(info.absoluteFilePath()).isEmpty())
        return true;
    sqlite3 *opened = nullptr;
    const int open = sqlite3_open_v2(QFile::encodeName(info.absoluteFilePath()).constData(), &opened,
                                     SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, TCloser> db(opened);
    if (open != SQLITE_OK)
        return true;
    // A connection that cannot wait a moment per try leaves the waiting to the opening.
    if (sqlite3_busy_timeout(db.get(), kTryMs) != SQLITE_OK)
        return true;
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<TLibraryWaitWindow> window;
    for (;;) {
        const int begin = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xFF;
        if (begin == SQLITE_OK) {
            // Nothing was written; should the rollback fail, closing lets go all the same.
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        if (begin != SQLITE_BUSY && begin != SQLITE_LOCKED)
            return true;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
            waited.elapsed() < kLibraryQuietWaitMs)
            continue;
        if (!window)
            window = std::make_unique<TLibraryWaitWindow>(QStringLiteral("Add to Database"));
        window->ShowWaiting(int(waited.elapsed() / 1000));
        QCoreApplication::processEvents();
        if (window->Cancelled())
            return false;
        QThread::msleep(20);
    }
}
