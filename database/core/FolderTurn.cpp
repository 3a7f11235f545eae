/*
 * Takes an exclusive flock on the folder itself by polling every 20 ms, and gives it up when the
 * object dies.
 */
#include "FolderTurn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFolderTurn::TFolderTurn(const QString &folder)
{
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Any error other than a lock held elsewhere ends the wait at once, without the lock.
        if (errno != EWOULDBLOCK || waited.elapsed() > 60000) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        QThread::msleep(20);
    }
}

TFolderTurn::~TFolderTurn()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
