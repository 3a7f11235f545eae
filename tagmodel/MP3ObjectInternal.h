#pragma once

// Helpers shared by the units of the audio-file object; not for other callers.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace MP3ObjectInternal {

// Gives a read-only file its owner write bit for a write and puts the old mode
// back when it goes out of scope, whatever path the write took. Works on the
// mode bits themselves: Qt's permission flags fold in what the current user
// may do, which would turn a restore into a grant for root.
class TReadOnlyGuard {
public:
    explicit TReadOnlyGuard(const QString &fileName) : m_path(QFile::encodeName(fileName)) {}
    ~TReadOnlyGuard()
    {
        if (m_cleared)
            ::chmod(m_path.constData(), m_mode & 07777);
    }
    TReadOnlyGuard(const TReadOnlyGuard &) = delete;
    TReadOnlyGuard &operator=(const TReadOnlyGuard &) = delete;

    bool isReadOnly() const
    {
        struct stat st {};
        return ::stat(m_path.constData(), &st) == 0 && !(st.st_mode & S_IWUSR);
    }
    bool clear()
    {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0 || ::chmod(m_path.constData(), (st.st_mode & 07777) | S_IWUSR) != 0)
            return false;
        m_mode = st.st_mode;
        m_cleared = true;
        return true;
    }

private:
    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_cleared = false;
};

// A read-only file may be written only with overrideReadOnly, its write bit
// given for as long as the guard lives; otherwise the refusal is kept in
// lastError and shown.
bool MayWriteFile(TReadOnlyGuard &readOnly, const QString &fileName, bool overrideReadOnly,
                  QString &lastError);

// A file opened with plain system calls: the commits touch a few bytes of a
// file, where the general file machinery would cost more than the work.
class TRawFile {
public:
    // flags as for open(2).
    TRawFile(const QString &fileName, int flags);
    ~TRawFile();
    TRawFile(const TRawFile &) = delete;
    TRawFile &operator=(const TRawFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const;
    // Whole reads and writes; false (error() says why) on a failure or a short read.
    bool readAt(qint64 position, char *data, qint64 count);
    bool writeAt(qint64 position, const char *data, qint64 count);
    bool truncate(qint64 size);
    // Bytes the last readAt or writeAt moved, also when it failed part-way.
    qint64 transferred() const { return m_transferred; }
    // The data and the size that find it again on the disk.
    bool syncData();
    QString error() const { return m_error; }

private:
    bool failed();
    // The whole count bytes, however many calls of transfer (pread, pwrite) it takes.
    template <class Data, class Transfer>
    bool whole(qint64 position, Data *data, qint64 count, Transfer transfer, int errorOnNothing);
    int m_fd = -1;
    QString m_error;
    qint64 m_transferred = 0;
};

// The first count bytes of a file; empty when fewer are there.
QByteArray ReadFileHead(const QString &fileName, qint64 count);

// Why an ID3v1 block appended to the file would be played as sound: behind an
// APE tag, or behind a Musepack stream of a version the readers do not know,
// decoders take it for audio. Empty when a block may be appended.
QString WhyNoID31BlockMayFollow(const QString &fileName);

// A message that names the file once: why as it is when it names the file, else
// "file: why".
QString NamingFile(const QString &fileName, const QString &why);

// Brings the data written into a file to the disk (its size included).
bool SyncFileData(const QString &fileName, QString *error);

// Asks while the answer is Retry; true when the write may go on. answer, when
// given, receives the last answer (kFreeSpaceOk, kFreeSpaceCancel or kFreeSpaceAbort).
bool EnoughFreeSpace(const QString &fileName, qint64 required, int *answer = nullptr);

} // namespace MP3ObjectInternal
