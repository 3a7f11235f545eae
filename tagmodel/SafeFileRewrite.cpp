/*
 * Builds a file's new contents beside it and swaps them in with a rename. A piece list passes
 * through rewrite, which turns it into a writer and, when asked, a verify callback for
 * RewriteFileWith; that function owns the temporary file and the order of steps. The writer's
 * bytes all pass through a FileSink, while TRangeDigest records what each source delivered so that
 * the finished copy can be read back and compared. Leftovers of killed runs are told apart from
 * files in use by their age and an flock. The test hooks are one shared object, consulted at each
 * step they can make fail.
 */
#include "SafeFileRewrite.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <QDateTime>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileRewrite {

namespace {

// Returns false in every case, so a caller can set the text and leave in one statement; a null
// errorText is accepted.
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

// Holds the file by reference, so the QFile must outlive the sink. The first error text stays
// readable after write returns false, which lets RewriteFileWith report it when the writer gave
// none.
class FileSink : public TSink {
public:
    explicit FileSink(QFile &file) : m_file(file) {}

    bool write(const QByteArray &bytes) override
    {
        if (bytes.isEmpty())
            return true;
        const qint64 limit = testHooks().FailWriteAfter;
        // With a limit of 10, 8 bytes written and 5 arriving, room is 2: two bytes go out, then
        // the write fails. Later non-empty writes find room 0 and fail as well.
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

// This program's start, as near as the tag code knows it: the moment it was loaded.
const qint64 g_loadedAtMs = QDateTime::currentMSecsSinceEpoch();

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync gives EINVAL for a descriptor that does not support syncing; that is no failure of the
    // rewrite, so it counts as success.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

namespace {

constexpr quint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr quint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 kPrime3 = 0x165667B19E3779F9ull;

// bits must lie in 1 .. 63, since a shift by 0 on the other side would be one by 64, which is
// undefined.
quint64 rotl(quint64 v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

// memcpy reads from any address, aligned or not. The value follows the machine's byte order, so
// digests compare only between machines of the same order.
quint64 word(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

quint64 mix(quint64 lane, quint64 input)
{
    return rotl(lane + input * kPrime2, 31) * kPrime1;
}

} // namespace

// The sums and the subtraction wrap modulo 2^64, as unsigned arithmetic does; the digest relies on
// that throughout.
TRangeDigest::TRangeDigest() : m_lane{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

// Reads exactly 32 bytes, eight for each lane; the caller guarantees that they are there.
void TRangeDigest::block(const char *data)
{
    for (int i = 0; i < 4; ++i)
        m_lane[i] = mix(m_lane[i], word(data + 8 * i));
}

// Between calls m_tail holds the 0 .. 31 bytes that do not yet fill a block. Adding 20 bytes and
// then 50: the 20 wait in the tail, 12 of the 50 complete the first block, 32 form the second, and
// 6 remain. This is why the cuts between calls do not affect the digest.
void TRangeDigest::add(const char *data, qint64 size)
{
    m_total += quint64(size);
    if (m_tailSize > 0) {
        const int take = int(qMin<qint64>(32 - m_tailSize, size));
        std::memcpy(m_tail + m_tailSize, data, size_t(take));
        m_tailSize += take;
        data += take;
        size -= take;
        // The input is used up here. Going on would reach the copy at the end, which restarts the
        // tail at its beginning and would lose the bytes gathered so far.
        if (m_tailSize < 32)
            return;
        block(m_tail);
        m_tailSize = 0;
    }
    for (; size >= 32; data += 32, size -= 32)
        block(data);
    std::memcpy(m_tail, data, size_t(size));
    m_tailSize = int(size);
}

// Changes no member, so more data may be added afterwards. The total length is mixed in along with
// the tail bytes; for a stream under 32 bytes the lanes still hold their start values and only
// length and tail make the difference.
quint64 TRangeDigest::result() const
{
    quint64 h = rotl(m_lane[0], 1) + rotl(m_lane[1], 7) + rotl(m_lane[2], 12) + rotl(m_lane[3], 18);
    for (int i = 0; i < 4; ++i)
        h = (h ^ mix(0, m_lane[i])) * kPrime1 + kPrime3;
    h += m_total;
    for (int i = 0; i < m_tailSize; ++i)
        h = rotl(h ^ (quint64(quint8(m_tail[i])) * kPrime3), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

// SourceFile stays empty, and that alone marks a piece as literal for checkSources and the writer.
TPiece TPiece::literal(const QByteArray &bytes)
{
    TPiece p;
    p.Bytes = bytes;
    return p;
}

// Nothing is checked here; the limits are tested when the rewrite starts and again when the range
// is copied.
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

bool TSink::copyRange(const QString &sourceFile, qint64 from, qint64 count, QString *errorText,
                      TRangeDigest *digest)
{
    // An empty range succeeds without opening the source.
    if (count == 0)
        return true;
    QFile in;
    if (QString why; !RegularFile::Open(in, sourceFile, QIODevice::ReadOnly, &why))
        return fail(errorText, why);
    // Compared by subtraction, because from + count could overflow. With a size of 100 and from
    // 90, a count of 20 exceeds the remaining 10 and is refused.
    if (from < 0 || count < 0 || from > in.size() || count > in.size() - from)
        return fail(errorText, QStringLiteral("The data to copy lies beyond the end of the file"));
    if (!in.seek(from))
        return fail(errorText, in.errorString());
    QByteArray chunk;
    qint64 left = count;
    while (left > 0) {
        // A range of 2.5 MiB goes in chunks of 1, 1 and 0.5 MiB; chunk is resized each time so
        // that the digest and the sink see just the bytes read.
        const qint64 want = qMin(left, kChunkSize);
        chunk.resize(want);
        const qint64 got = in.read(chunk.data(), want);
        // The size was checked above, so a short read means that the source shrank or failed
        // meanwhile.
        if (got != want)
            return fail(errorText, got < 0 ? in.errorString() : QStringLiteral("Couldnt read the file. 0 bytes read."));
        // The digest takes the bytes as the source gave them, before the write, so damage done on
        // the way to the disk shows up when the copy is read back.
        if (digest)
            digest->add(chunk);
        if (!write(chunk))
            return fail(errorText, QStringLiteral("Couldn't save the file. 0 bytes written."));
        left -= got;
    }
    return true;
}

// Each test only narrows the choice, and any failure skips the file and goes on to the next. A
// file that cannot be opened or locked stays and is not counted.
int RemoveStaleFiles(const QString &folder, const QRegularExpression &pattern)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // lstat judges the entry itself, so a link is not mistaken for the file it names.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Brought to the milliseconds of g_loadedAtMs: 12 s and 345678901 ns give 12345. A file
        // stamped in the very millisecond of the start is kept.
        const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (modifiedMs >= g_loadedAtMs)
            continue;
        // The name may have changed hands since the lstat: O_NOFOLLOW refuses a link, and
        // O_NONBLOCK keeps a FIFO from blocking the open.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A program still writing it holds it locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

int RemoveStaleTemporaryFiles(const QString &folder)
{
    // Files older than this program cannot appear later: each folder is looked at once.
    static QMutex guard;
    static QSet<QString> cleaned;
    {
        // Only the set is guarded; the removal runs outside the lock. The folder is entered before
        // it is cleaned, so a second thread does not wait and returns 0 at once.
        const QMutexLocker locker(&guard);
        if (cleaned.contains(folder))
            return 0;
        cleaned.insert(folder);
    }
    // The name QTemporaryFile gives from the template below: six letters or digits.
    static const QRegularExpression own(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.zvtmp$"));
    // For song.mp3 a name like ".song.mp3.a1B2c3.zvtmp" matches; one with five characters in the
    // middle part does not.
    return RemoveStaleFiles(folder, own);
}

// The order of steps carries the guarantee: write, flush, set owner and mode, fsync, verify,
// rename. Syncing before the rename keeps a crash from leaving the final name on data that never
// reached the disk. Each early return leaves temp with auto-removal on, so its destructor deletes
// the unfinished copy.
bool RewriteFileWith(const QString &fileName, const std::function<bool(TSink &, QString *)> &writer,
                     QString *errorText, const std::function<bool(const QString &tempFile, QString *)> &verify)
{
    // A link is followed so that the file it names is replaced, not the link.
    QFileInfo info(fileName);
    // A dangling link has no canonical path, so there the link's own path becomes the target.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();

    struct stat original {};
    // The result serves twice: to refuse anything but a regular file now, and to supply owner and
    // mode for the copy later.
    const bool existed = ::stat(QFile::encodeName(target).constData(), &original) == 0;
    if (existed && !S_ISREG(original.st_mode))
        return fail(errorText, QStringLiteral("Not a regular file: ") + fileName);

    if (testHooks().FailCreateTemp)
        return fail(errorText, QStringLiteral("Cannot create a temporary file in ") + folder);
    RemoveStaleTemporaryFiles(folder);
    // Cut the name so the temporary one stays within the file system's limit.
    const QString stem = QFileInfo(target).fileName().left(200);
    // The file must lie in the target's folder, because rename works only within one file system.
    // A stem of 200 characters gives a name of 214.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX.zvtmp").arg(stem)));
    if (!temp.open())
        return fail(errorText, temp.errorString());
    // Held while this program writes it: a later one cleaning the folder leaves it alone.
    // Where the file system keeps no locks its age guards it still: a cleaner removes only
    // files older than its own start.
    if (::flock(temp.handle(), LOCK_EX | LOCK_NB) != 0)
        qDebug("The temporary file %s is written unlocked: %s", qPrintable(temp.fileName()),
               std::strerror(errno));

    FileSink sink(temp);
    QString why;
    if (!writer(sink, &why)) {
        // The writer's own text comes first; the sink's error fills in only when the writer left
        // none.
        if (!sink.error().isEmpty() && why.isEmpty())
            why = sink.error();
        return fail(errorText, why.isEmpty() ? sink.error() : why);
    }
    // QTemporaryFile buffers its writes. The steps below use the bare descriptor or open the file
    // by name, so the buffer has to be emptied first.
    if (!temp.flush())
        return fail(errorText, temp.errorString());

    const int fd = temp.handle();
    if (testHooks().FailChmod)
        return fail(errorText, QStringLiteral("Cannot set the mode of the new copy of ") + fileName);
    if (existed) {
        // An ordinary user may not give files away, so EPERM is tolerated and the copy keeps the
        // current owner. The mode is set after this, since a change of owner can clear the
        // set-user-ID and set-group-ID bits.
        if ((original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            && ::fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return fail(errorText, errnoText());
        // The mask drops the file type and keeps the permission, set-ID and sticky bits.
        if (::fchmod(fd, original.st_mode & 07777) != 0)
            return fail(errorText, errnoText());
    } else if (::fchmod(fd, 0644) != 0) {
        return fail(errorText, errnoText());
    }
    if (::fsync(fd) != 0)
        return fail(errorText, errnoText());
    // Runs after the sync and before verify, so that verify meets the damage. An offset past the
    // end reads 0 bytes and changes nothing; the XOR with a non-zero value always alters the byte.
    if (testHooks().CorruptByteAt >= 0) {
        const qint64 at = testHooks().CorruptByteAt;
        char byte = 0;
        if (::pread(fd, &byte, 1, at) == 1) {
            byte = char(byte ^ 0x5A);
            if (::pwrite(fd, &byte, 1, at) != 1)
                return fail(errorText, errnoText());
        }
    }
    if (verify) {
        QString why;
        if (!verify(temp.fileName(), &why))
            return fail(errorText, why);
    }

    if (testHooks().FailRename)
        return fail(errorText, QStringLiteral("Cannot replace ") + fileName);
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errorText, errnoText());
    // Only now is auto-removal switched off: after a failed rename the temporary file still exists
    // and must go, after a successful one its name is gone.
    temp.setAutoRemove(false);
    temp.close();
    // The data is in place; a folder that refuses fsync only weakens crash safety.
    syncFolder(folder);
    return true;
}

namespace {

// Looks at sizes only, without opening a source. copyRange repeats the range test on the opened
// file, as the source can change in between.
bool checkSources(const std::vector<TPiece> &pieces, QString *errorText)
{
    for (const TPiece &p : pieces) {
        if (p.SourceFile.isEmpty())
            continue;
        QFileInfo src(p.SourceFile);
        if (!src.exists())
            return fail(errorText, QStringLiteral("File not found: ") + p.SourceFile);
        if (p.From < 0 || p.Count < 0 || p.From > src.size() || p.Count > src.size() - p.From)
            return fail(errorText, QStringLiteral("The data to copy lies beyond the end of the file"));
    }
    return true;
}

// The digest of count bytes of file from position from, read in chunks.
bool hashRange(QFile &file, qint64 from, qint64 count, quint64 *digest)
{
    TRangeDigest hash;
    if (!file.seek(from))
        return false;
    QByteArray chunk;
    for (qint64 left = count; left > 0;) {
        const qint64 want = qMin(left, kChunkSize);
        chunk.resize(want);
        // A short read is a failure too: the new file must hold the whole range.
        if (file.read(chunk.data(), want) != want)
            return false;
        hash.add(chunk);
        left -= want;
    }
    *digest = hash.result();
    return true;
}

// The two callbacks share copied and total by reference: the writer fills them, verify reads them
// afterwards. Both refer to locals of this function, which is sound because RewriteFileWith calls
// them before it returns.
bool rewrite(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText, bool verifyRanges)
{
    // Refuse ranges that cannot be satisfied before a single byte is written.
    if (!checkSources(pieces, errorText))
        return false;
    struct Copied {
        // An offset in the new file, not in the source. A literal of 10 bytes followed by a range
        // of 100 gives At 10 and a total of 110.
        qint64 At = 0;
        qint64 Count = 0;
        quint64 Digest = 0;
    };
    std::vector<Copied> copied;
    qint64 total = 0;
    const auto writer = [&](TSink &sink, QString *why) {
        for (const TPiece &p : pieces) {
            if (p.SourceFile.isEmpty()) {
                if (!sink.write(p.Bytes)) {
                    if (why)
                        *why = QStringLiteral("Couldn't save the file. 0 bytes written.");
                    return false;
                }
                total += p.Bytes.size();
                continue;
            }
            TRangeDigest hash;
            if (!sink.copyRange(p.SourceFile, p.From, p.Count, why, verifyRanges ? &hash : nullptr))
                return false;
            if (verifyRanges && p.Count > 0)
                copied.push_back({total, p.Count, hash.result()});
            total += p.Count;
        }
        return true;
    };
    const auto verify = [&](const QString &tempFile, QString *why) {
        QFile check(tempFile);
        // Literal pieces are covered by this size test alone; only copied ranges are compared by
        // digest.
        if (!check.open(QIODevice::ReadOnly) || check.size() != total) {
            *why = QStringLiteral("The new file has the wrong size; the original was kept.");
            return false;
        }
        for (const Copied &c : copied) {
            quint64 digest = 0;
            if (!hashRange(check, c.At, c.Count, &digest) || digest != c.Digest) {
                *why = QStringLiteral("The audio data of the new file differs from the original; the original "
                                      "was kept.");
                return false;
            }
        }
        return true;
    };
    return RewriteFileWith(fileName, writer, errorText,
                           verifyRanges ? std::function<bool(const QString &, QString *)>(verify) : nullptr);
}

} // namespace

bool RewriteFile(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText)
{
    return rewrite(fileName, pieces, errorText, false);
}

bool RewriteFileVerified(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText)
{
    return rewrite(fileName, pieces, errorText, true);
}

} // namespace SafeFileRewrite
