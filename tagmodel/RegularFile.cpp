/*
 * Opens a file by name only when it proves to be a regular one. The name goes to open(2) with
 * O_NONBLOCK, fstat then judges the descriptor rather than the name, and only afterwards is
 * blocking mode restored. The QFile overload builds on the descriptor overload, so the file
 * checked and the file read are the same.
 */
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QString NotRegularText(const QString &fileName)
{
    return QStringLiteral("%1 is not a regular file.").arg(fileName);
}

int Open(const QString &fileName, int flags, QString *error)
{
    // O_NONBLOCK: opening a FIFO without a writer, or a device, does not wait.
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int statusFlags = ok ? ::fcntl(fd, F_GETFL) : -1;
    if (!ok || statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        // close may change errno, so the cause is kept first.
        const int saved = errno;
        ::close(fd);
        if (error)
            *error = ok ? QString::fromLocal8Bit(std::strerror(saved)) : NotRegularText(fileName);
        return -1;
    }
    return fd;
}

bool Open(QFile &file, const QString &fileName, QIODevice::OpenMode mode, QString *error)
{
    int flags = O_RDONLY;
    // ReadWrite contains the WriteOnly bit, so it has to be tested before WriteOnly.
    if (mode.testFlag(QIODevice::ReadWrite))
        flags = O_RDWR;
    else if (mode.testFlag(QIODevice::WriteOnly))
        flags = O_WRONLY;
    QString why;
    const int fd = Open(fileName, flags, &why);
    if (fd >= 0) {
        if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
            return true;
        why = file.errorString();
        // Some failures of that open close the descriptor already.
        if (::fcntl(fd, F_GETFD) != -1)
            ::close(fd);
    }
    if (error)
        *error = why;
    return false;
}

} // namespace RegularFile
