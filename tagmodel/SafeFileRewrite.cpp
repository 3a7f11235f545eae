#include "SafeFileRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileRewrite {

namespace {

bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

class FileSink : public TSink {
public:
    explicit FileSink(QFile &file) : m_file(file) {}

    bool write(const QByteArray &bytes) override
    {
        if (bytes.isEmpty())
            return true;
        const qint64 limit = testHooks().FailWriteAfter;
        if (limit >= 0 && m_written + bytes.size() > limit) {
            // Let the part before the limit through, as a disk filling up would.
            const qint64 room = qMax<qint64>(0, limit - m_written);
            if (room > 0 && m_file.write(bytes.constData(), room) == room)
                m_written += room;
            m_error = QStringLiteral("Simulated write failure");
            return false;
        }
        if (m_file.write(bytes) != bytes.size()) {
            m_error = m_file.errorString();
            return false;
        }
        m_written += bytes.size();
        return true;
    }

    qint64 written() const override { return m_written; }
    QString error() const { return m_error; }

private:
    QFile &m_file;
    qint64 m_written = 0;
    QString m_error;
};

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

TPiece TPiece::literal(const QByteArray &bytes)
{
    TPiece p;
    p.Bytes = bytes;
    return p;
}

TPiece TPiece::range(const QString &sourceFile, qint64 from, qint64 count)
{
    TPiece p;
    p.SourceFile = sourceFile;
    p.From = from;
    p.Count = count;
    return p;
}

TTestHooks &testHooks()
{
    static TTestHooks hooks;
    return hooks;
}

bool TSink::copyRange(const QString &sourceFile, qint64 from, qint64 count, QString *errorText)
{
    if (count == 0)
        return true;
    QFile in(sourceFile);
    if (!in.open(QIODevice::ReadOnly))
        return fail(errorText, in.errorString());
    if (from < 0 || count < 0 || from > in.size() || count > in.size() - from)
        return fail(errorText, QStringLiteral("The data to copy lies beyond the end of the file"));
    if (!in.seek(from))
        return fail(errorText, in.errorString());
    QByteArray chunk;
    qint64 left = count;
    while (left > 0) {
        const qint64 want = qMin(left, kChunkSize);
        chunk.resize(want);
        const qint64 got = in.read(chunk.data(), want);
        if (got != want)
            return fail(errorText, got < 0 ? in.errorString() : QStringLiteral("Couldnt read the file. 0 bytes read."));
        if (!write(chunk))
            return fail(errorText, QStringLiteral("Couldn't save the file. 0 bytes written."));
        left -= got;
    }
    return true;
}

bool RewriteFileWith(const QString &fileName, const std::function<bool(TSink &, QString *)> &writer,
                     QString *errorText)
{
    // A link is followed so that the file it names is replaced, not the link.
    QFileInfo info(fileName);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();

    struct stat original {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &original) == 0;
    if (existed && !S_ISREG(original.st_mode))
        return fail(errorText, QStringLiteral("Not a regular file: ") + fileName);

    if (testHooks().FailCreateTemp)
        return fail(errorText, QStringLiteral("Cannot create a temporary file in ") + folder);
    // Cut the name so the temporary one stays within the file system's limit.
    const QString stem = QFileInfo(target).fileName().left(200);
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.zvtmp").arg(stem)));
    if (!temp.open())
        return fail(errorText, temp.errorString());

    FileSink sink(temp);
    QString why;
    if (!writer(sink, &why)) {
        if (!sink.error().isEmpty() && why.isEmpty())
            why = sink.error();
        return fail(errorText, why.isEmpty() ? sink.error() : why);
    }
    if (!temp.flush())
        return fail(errorText, temp.errorString());

    const int fd = temp.handle();
    if (existed) {
        if ((original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            && ::fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return fail(errorText, errnoText());
        if (::fchmod(fd, original.st_mode & 07777) != 0)
            return fail(errorText, errnoText());
    } else if (::fchmod(fd, 0644) != 0) {
        return fail(errorText, errnoText());
    }
    if (::fsync(fd) != 0)
        return fail(errorText, errnoText());

    if (testHooks().FailRename)
        return fail(errorText, QStringLiteral("Cannot replace ") + fileName);
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errorText, errnoText());
    temp.setAutoRemove(false);
    temp.close();
    // The data is in place; a folder that refuses fsync only weakens crash safety.
    syncFolder(folder);
    return true;
}

bool RewriteFile(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText)
{
    // Refuse ranges that cannot be satisfied before a single byte is written.
    for (const TPiece &p : pieces) {
        if (p.SourceFile.isEmpty())
            continue;
        QFileInfo src(p.SourceFile);
        if (!src.exists())
            return fail(errorText, QStringLiteral("File not found: ") + p.SourceFile);
        if (p.From < 0 || p.Count < 0 || p.From > src.size() || p.Count > src.size() - p.From)
            return fail(errorText, QStringLiteral("The data to copy lies beyond the end of the file"));
    }
    return RewriteFileWith(
        fileName,
        [&pieces](TSink &sink, QString *why) {
            for (const TPiece &p : pieces) {
                if (p.SourceFile.isEmpty()) {
                    if (!sink.write(p.Bytes)) {
                        if (why)
                            *why = QStringLiteral("Couldn't save the file. 0 bytes written.");
                        return false;
                    }
                } else if (!sink.copyRange(p.SourceFile, p.From, p.Count, why)) {
                    return false;
                }
            }
            return true;
        },
        errorText);
}

} // namespace SafeFileRewrite
