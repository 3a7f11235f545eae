/*
 * Turns the raw inotify notices of one folder into signals about its files. A socket notifier on
 * the non-blocking descriptor calls readNotices from the event loop, which drains the queue and
 * emits as it goes. A move out waits in m_movedFrom until a move in with the same cookie claims
 * it, or until the single-shot timer gives it up as a deletion. The descriptor lives as long as
 * the object while the watch on it changes with SetFolder, so notices of an earlier watch can
 * still arrive.
 */
#include "FolderChangeWatcher.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// IN_ONLYDIR makes adding the watch fail for a path that is no folder. IN_CREATE matters for
// subfolders alone: a new file is told at its IN_CLOSE_WRITE.
constexpr quint32 kWatchedNotices =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF |
    IN_ONLYDIR;

} // namespace

TFolderChangeWatcher::TFolderChangeWatcher(QObject *parent) : QObject(parent)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TFolderChangeWatcher::readNotices);
    }
    m_pairingTimer.setSingleShot(true);
    m_pairingTimer.setInterval(MovePairingWindow);
    connect(&m_pairingTimer, &QTimer::timeout, this, &TFolderChangeWatcher::flushUnpairedMoves);
}

TFolderChangeWatcher::~TFolderChangeWatcher()
{
    stopWatching();
    // The notifier must go before the descriptor is closed, or it would go on watching a number
    // that is no longer open.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TFolderChangeWatcher::SetFolder(const QString &folder)
{
    stopWatching();
    if (folder.isEmpty() || m_fd < 0)
        return folder.isEmpty();
    QString cleaned = QDir::cleanPath(folder);
    const int watch = inotify_add_watch(m_fd, QFile::encodeName(cleaned).constData(), kWatchedNotices);
    if (watch < 0)
        return false;
    m_watch = watch;
    m_folder = cleaned;
    return true;
}

void TFolderChangeWatcher::stopWatching()
{
    if (m_watch >= 0 && m_fd >= 0)
        inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    m_folder.clear();
    // Moves out of the old folder no longer concern anyone.
    m_movedFrom.clear();
    m_pairingTimer.stop();
}

QString TFolderChangeWatcher::pathOf(const QString &name) const
{
    return m_folder == QLatin1String("/") ? m_folder + name : m_folder + QLatin1Char('/') + name;
}

void TFolderChangeWatcher::readNotices()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Stepping on before the checks lets each continue below land on the next notice; len
            // counts the name with its padding.
            offset += ssize_t(sizeof(inotify_event) + notice->len);
            // Notices of a watch given up before they were read.
            if (notice->wd != m_watch)
                continue;
            if (notice->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // A copy, since stopWatching clears m_folder before the signal is sent.
                const QString folder = m_folder;
                stopWatching();
                emit FolderRemoved(folder);
                return;
            }
            if (notice->len == 0)
                continue;
            if (notice->mask & IN_ISDIR) {
                if (notice->mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE))
                    emit SubfoldersChanged(m_folder);
                if (m_watch < 0)
                    return;
                continue;
            }
            const QString path = pathOf(QFile::decodeName(notice->name));
            if (notice->mask & IN_MOVED_FROM) {
                m_movedFrom.insert(notice->cookie, path);
            } else if (notice->mask & IN_MOVED_TO) {
                // A rename of a.txt to b.txt arrives as a move out and a move in with one cookie.
                // A cookie not held here means the file came from another folder.
                const auto from = m_movedFrom.find(notice->cookie);
                if (from != m_movedFrom.end()) {
                    const QString oldPath = from.value();
                    m_movedFrom.erase(from);
                    emit FileRenamed(oldPath, path);
                } else {
                    emit FileCreated(path);
                }
            } else if (notice->mask & IN_CLOSE_WRITE) {
                emit FileCreated(path);
            } else if (notice->mask & IN_DELETE) {
                emit FileDeleted(path);
            }
            // A handler may have moved the watch elsewhere.
            if (m_watch < 0)
                return;
        }
    }
    // A running timer is not restarted, so a steady stream of moves cannot put the deletions off
    // for ever.
    if (!m_movedFrom.isEmpty() && !m_pairingTimer.isActive())
        m_pairingTimer.start();
}

void TFolderChangeWatcher::flushUnpairedMoves()
{
    // Emptied before the signals, because a handler may call SetFolder, which clears m_movedFrom
    // during the loop.
    const QHash<quint32, QString> moved = std::exchange(m_movedFrom, {});
    for (const QString &path : moved)
        emit FileDeleted(path);
}
