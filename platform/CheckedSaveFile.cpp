#include "CheckedSaveFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool CheckedSaveFile::open(OpenMode mode)
{
    m_writeFailed.clear();
    return QSaveFile::open(mode | QIODevice::Unbuffered);
}

qint64 CheckedSaveFile::writeData(const char *data, qint64 len)
{
    // A write the disk took only part of is tried on, so that the reason of the refusal
    // (a full disk) is what the file reports.
    qint64 done = 0;
    while (done < len) {
        const qint64 n = QSaveFile::writeData(data + done, len - done);
        if (n <= 0) {
            if (m_writeFailed.isEmpty())
                m_writeFailed = n < 0 && !errorString().isEmpty()
                                    ? errorString()
                                    : QStringLiteral("%1 of %2 bytes could be written").arg(done).arg(len);
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

bool CheckedSaveFile::commit()
{
    if (!isOpen())
        return QSaveFile::commit(); // false, as QSaveFile says
    if (!m_writeFailed.isEmpty())
        return fail(m_writeFailed);
    while (bytesToWrite() > 0)
        if (!flush())
            return fail(errorString());
    if (!flush())
        return fail(errorString());
    while (::fsync(handle()) != 0)
        if (errno != EINTR)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return QSaveFile::commit();
}

bool CheckedSaveFile::fail(const QString &why)
{
    // The new file is dropped; the old one was never touched.
    cancelWriting();
    QSaveFile::commit();
    setErrorString(why.isEmpty() ? QStringLiteral("the file could not be written") : why);
    return false;
}
