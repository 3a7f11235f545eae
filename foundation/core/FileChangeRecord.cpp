/*
 * Keeps a log of moves and removals as JSON lines that several programs share, with a lock file
 * beside it to keep writers apart. An append normally reads just the head and the last line to
 * find the next serial and falls back to a full scan when those do not parse; the first append
 * writes a head with a fresh id. Reading scans the whole log, and pruning rewrites it without the
 * followed entries while the head keeps the highest serial, so no number is handed out twice. The
 * library provider and the lock wait are callbacks shared by the whole process.
 */
#include "FileChangeRecord.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileChangeRecord {

namespace {

// Without a wait of the program's own, a program holds the lock for a few writes at most:
// longer means something is wrong.
constexpr qint64 kLockPatienceMs = 10000;

// The default argument is evaluated at the call, so errno must still hold the failure there;
// callers that do other work first save it and pass it in.
QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Returned by reference, so the setter assigns through the same static that Append later calls.
std::function<QString()> &libraryProvider()
{
    static std::function<QString()> provider;
    return provider;
}

std::function<bool(qint64)> &lockWait()
{
    static std::function<bool(qint64)> wait;
    return wait;
}

// What stands in the way, and who can put it right when another user owns it (a start
// under sudo leaves such files).
QString withAdvice(const QString &text, const QString &path)
{
    const QString advice = KeyStore::GiveBackAdvice(path);
    return advice.isEmpty() ? text : text + QStringLiteral(": ") + advice;
}

// The record's own lock: a file beside it, locked for the time of one read or write.
class TLock {
public:
    // Polls with LOCK_NB instead of blocking, so the wait callback gets its turn between two tries
    // and can give up.
    explicit TLock(const QString &record)
    {
        const QString lock = record + QStringLiteral(".lock");
        // A file of its own, because rewrite puts a new file in the record's place and a lock on
        // the old one would then keep nobody out. O_CLOEXEC keeps started programs from inheriting
        // the lock.
        m_fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            const int error = errno;
            // The advice is about the lock file when there is one, else about the folder that
            // refused to have it created.
            m_error = withAdvice(QStringLiteral("%1: %2").arg(lock, systemError(error)),
                                 QFileInfo::exists(lock) ? lock : QFileInfo(lock).absolutePath());
            return;
        }
        QElapsedTimer waited;
        waited.start();
        int pause = 1;
        int error = 0;
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            error = errno;
            // Waiting helps against another holder and a signal only; other errors would come back
            // on each try.
            if (error != EWOULDBLOCK && error != EINTR)
                break;
            const std::function<bool(qint64)> &wait = lockWait();
            // With a callback the limit is the callback's own; the 10 seconds count only without
            // one.
            if (wait ? !wait(waited.elapsed()) : waited.elapsed() >= kLockPatienceMs) {
                // The last try may have ended in EINTR; this makes the message below speak of a
                // locked record all the same.
                error = EWOULDBLOCK;
                m_busy = true;
                break;
            }
            QThread::msleep(pause);
            // The pauses run 1, 2, 4, 8, 16 and then stay at 16 ms.
            pause = qMin(pause * 2, 16);
        }
        m_error = error == EWOULDBLOCK ? QStringLiteral("%1 is locked by another program").arg(record)
                                       : QStringLiteral("%1: %2").arg(lock, systemError(error));
    }
    ~TLock()
    {
        if (m_fd < 0)
            return;
        if (m_held)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    // A copy would unlock and close the same descriptor a second time.
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

    // To be asked after construction, which does not throw when the lock cannot be had.
    bool Held() const { return m_held; }
    // Another program holds it (rather than it could not be opened).
    bool Busy() const { return m_busy; }
    QString Error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_busy = false;
    QString m_error;
};

// Gives false back so that callers can fail in one return statement; a null error is allowed.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The number is the highest serial given so far: with 12 in the head and no entries left, the next
// entry gets 13.
QByteArray headLine(const QString &id, qint64 after)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("record"), id}, {QStringLiteral("after"), after}})
        .toJson(QJsonDocument::Compact);
}

// JSON escapes control characters inside strings, so even a path with a newline in it stays on one
// line. The target is written for moves only and the library only when named; parseEntry reads a
// missing one as empty.
QByteArray entryLine(const TEntry &entry)
{
    const FileOps::TFileChange &change = entry.Change;
    QJsonObject line{
        {QStringLiteral("serial"), entry.Serial},
        {QStringLiteral("change"),
         change.Kind == FileOps::TFileChange::Moved ? QStringLiteral("moved") : QStringLiteral("removed")},
        {QStringLiteral("kind"), change.Folder ? QStringLiteral("folder") : QStringLiteral("file")},
        {QStringLiteral("path"), change.Path},
    };
    if (change.Kind == FileOps::TFileChange::Moved)
        line.insert(QStringLiteral("target"), change.Target);
    if (!entry.Library.isEmpty())
        line.insert(QStringLiteral("library"), entry.Library);
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// Leaves id and after untouched on a bad line, since scan and Append take an empty id to mean that
// no head was found.
bool parseHead(const QByteArray &line, QString &id, qint64 &after)
{
    const QJsonObject head = QJsonDocument::fromJson(line).object();
    const QJsonValue record = head.value(QStringLiteral("record"));
    const QJsonValue from = head.value(QStringLiteral("after"));
    // A fraction such as 1.5 makes toInteger give its default of -1, so it is refused like a
    // negative number.
    if (!record.isString() || record.toString().isEmpty() || !from.isDouble() || from.toInteger(-1) < 0)
        return false;
    id = record.toString();
    after = from.toInteger();
    return true;
}

// May leave entry half filled when it answers false, so the entry counts only after true. A
// missing serial becomes 0 and is refused at the end.
bool parseEntry(const QByteArray &line, TEntry &entry)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString change = object.value(QStringLiteral("change")).toString();
    const QString kind = object.value(QStringLiteral("kind")).toString();
    entry.Serial = object.value(QStringLiteral("serial")).toInteger(0);
    entry.Change.Path = object.value(QStringLiteral("path")).toString();
    entry.Change.Target = object.value(QStringLiteral("target")).toString();
    entry.Change.Folder = kind == QLatin1String("folder");
    entry.Library = object.value(QStringLiteral("library")).toString();
    if (change == QLatin1String("moved"))
        entry.Change.Kind = FileOps::TFileChange::Moved;
    else if (change == QLatin1String("removed"))
        entry.Change.Kind = FileOps::TFileChange::Removed;
    else
        return false;
    const bool moved = entry.Change.Kind == FileOps::TFileChange::Moved;
    // The last comparison asks a target of a move and forbids one for a removal.
    return entry.Serial > 0 && (kind == QLatin1String("file") || entry.Change.Folder) &&
           !entry.Change.Path.isEmpty() && moved != entry.Change.Target.isEmpty();
}

// The record as it lies on the disk, read under its lock.
struct TScan {
    TContents Contents;
    // The number from the head, which still counts once pruning has taken away the entries up to
    // it.
    qint64 After = 0;
    // The highest serial given so far: the next entry goes on from it.
    qint64 LastSerial = 0;
    bool Exists = false;
    // There, but not to be read: it must not be written over.
    QString Unreadable;
    // False after a line was cut short; Append then begins with a newline, so that its own line
    // does not join the broken one.
    bool EndsWithNewline = true;
    // Lines were there, but no head to tell whose they are.
    int Headless = 0;
};

QString headlessText(const QString &record, int lines)
{
    return QStringLiteral(
               "The record of file changes %1 cannot be followed: its first line is damaged, so it "
               "cannot be told which of its %2 lines were followed already. It is kept as it is, and "
               "no change is added to it. Move it aside (for example: mv \"%1\" \"%1.damaged\") to "
               "begin a new record; Synchronize Volume then brings the library rows of those files "
               "up to date.")
        .arg(record)
        .arg(lines);
}

// Reports trouble through the result: defaults for a record that does not exist, Unreadable for
// one that cannot be opened, Headless for lines without a head.
TScan scan(const QString &record)
{
    TScan result;
    QFile file(record);
    if (!file.exists())
        return result;
    result.Exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.Unreadable = withAdvice(QStringLiteral("%1: %2").arg(record, file.errorString()), record);
        Log(QStringLiteral("The record of file changes cannot be read: ") + result.Unreadable,
            LogLevel::Error);
        return result;
    }
    const QByteArray bytes = file.readAll();
    result.EndsWithNewline = bytes.isEmpty() || bytes.endsWith('\n');
    const QList<QByteArray> lines = bytes.split('\n');
    int number = 0;
    qint64 lastEntry = 0;
    for (const QByteArray &line : lines) {
        ++number;
        // The split leaves an empty piece after the final newline, which is dropped here along
        // with blank lines.
        if (line.trimmed().isEmpty())
            continue;
        if (result.Contents.Id.isEmpty()) {
            if (number == 1 && parseHead(line, result.Contents.Id, result.After))
                continue;
            ++result.Headless;
            continue;
        }
        TEntry entry;
        // Serials only grow: a smaller one is no line this record wrote in its place.
        if (!parseEntry(line, entry) || entry.Serial <= lastEntry) {
            Log(QStringLiteral("The record of file changes %1: line %2 cannot be read and is left out: %3")
                    .arg(record)
                    .arg(number)
                    .arg(QString::fromUtf8(line.left(200))),
                LogLevel::Error);
            continue;
        }
        // Only accepted entries raise the mark: serials 4, 6, 5, 7 give the entries 4, 6 and 7.
        lastEntry = entry.Serial;
        result.Contents.Entries << entry;
    }
    // A head at 12 with no entries gives 12, and one with entries up to 15 gives 15.
    result.LastSerial = qMax(result.After, lastEntry);
    if (result.Headless > 0) {
        result.Contents.Problem = headlessText(record, result.Headless);
        Log(result.Contents.Problem, LogLevel::Error);
    }
    return result;
}

// Syncing a file does not cover its name in the folder, so a freshly placed record needs this as
// well.
bool syncFolderOf(const QString &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The whole record written anew, in its place once it is on the disk.
bool rewrite(const QString &record, const QByteArray &bytes, QString *error)
{
    CheckedSaveFile file(record);
    // The rights are set before the commit, so the new record is open to its owner alone from the
    // moment it takes its place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        return fail(error, withAdvice(QStringLiteral("%1: %2").arg(record, file.errorString()), record));
    // Only a warning, because the new record already stands in its place.
    if (!syncFolderOf(record))
        Log(QStringLiteral("The folder of %1 may not be on the disk").arg(record), LogLevel::Warning);
    return true;
}

// Where the next entry goes on: the head and the last line are enough, so an append costs the
// same however many changes wait. None when the end does not read as a whole entry (cut off by
// a crash, changed by hand): the caller then reads the record whole.
std::optional<TScan> tailScan(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TScan result;
    result.Exists = true;
    // A head longer than 64 KiB comes back without its newline and sends the caller to the full
    // scan.
    const QByteArray head = file.readLine(64 * 1024);
    if (!head.endsWith('\n') || !parseHead(head, result.Contents.Id, result.After))
        return std::nullopt;
    result.LastSerial = result.After;
    const qint64 size = file.size();
    // Nothing follows the head, so its own number is the last serial.
    if (file.pos() == size)
        return result;
    constexpr qint64 kTail = 64 * 1024;
    // Starts no earlier than the end of the head, so the head cannot be taken for an entry.
    const qint64 from = qMax(file.pos(), size - kTail);
    if (!file.seek(from))
        return std::nullopt;
    const QByteArray tail = file.readAll();
    if (!tail.endsWith('\n'))
        return std::nullopt;
    // The search begins before the final newline. For "a\nbc\n", 5 bytes long, it starts at index
    // 3 and finds index 1; the last line is then the 2 bytes from index 2, "bc".
    const qsizetype start = tail.lastIndexOf('\n', tail.size() - 2);
    // No earlier newline is right when the tail begins directly after the head, with a single
    // entry. Further on it means that the last line began before the part that was read.
    if (start < 0 && from > head.size())
        return std::nullopt;
    TEntry last;
    if (!parseEntry(tail.mid(start + 1, tail.size() - start - 2), last))
        return std::nullopt;
    result.LastSerial = qMax(result.After, last.Serial);
    return result;
}

// Appended whole, or not at all: a write the disk took only part of is taken back.
bool appendBytes(const QString &record, const QByteArray &bytes, bool sync, QString *error)
{
    const QByteArray name = QFile::encodeName(record);
    // Opened without O_CREAT: Append has made sure of the head by now, and a file created here
    // would have none.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        return fail(error, withAdvice(QStringLiteral("%1: %2").arg(record, systemError(openError)), record));
    }
    // The size to cut back to. This holds only under the record's lock, where no other program
    // appends in between.
    struct stat before {};
    // When the size cannot be had nothing is written, so the truncation below never works with a
    // size of zero left from the initialisation.
    int writeError = ::fstat(fd, &before) == 0 ? 0 : errno;
    qsizetype written = 0;
    while (writeError == 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as an error, or the loop would not end.
        if (n <= 0) {
            writeError = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    // A failed flush takes the line back too, so that false means the change is not in the record.
    if (writeError == 0 && sync && ::fsync(fd) != 0)
        writeError = errno;
    if (writeError != 0 && written > 0 && ::ftruncate(fd, before.st_size) != 0)
        Log(QStringLiteral("The record of file changes %1 keeps part of a line: %2")
                .arg(record, systemError()),
            LogLevel::Error);
    ::close(fd);
    if (writeError != 0)
        return fail(error, QStringLiteral("%1: %2").arg(record, systemError(writeError)));
    return true;
}

} // namespace

QString FileName()
{
    return QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absolutePath() +
           QStringLiteral("/file-changes.jsonl");
}

void SetLibraryProvider(std::function<QString()> provider)
{
    libraryProvider() = std::move(provider);
}

// Entries are matched by this text. cleanPath works on the text alone: "/m/../lib" and "/lib"
// agree, while a link and its target remain two names.
QString LibraryName(const QString &file)
{
    return file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

void SetLockWait(std::function<bool(qint64 waitedMs)> wait)
{
    lockWait() = std::move(wait);
}

bool Append(const FileOps::TFileChange &change, QString *error, bool sync)
{
    if (change.Kind == FileOps::TFileChange::Written)
        return fail(error, QStringLiteral("only moves and removals are recorded"));
    const QString record = FileName();
    const QString folder = QFileInfo(record).absolutePath();
    // Comes before the lock, whose file lies in the same folder.
    if (!AppFolders::ensureFolder(folder))
        return fail(error, withAdvice(QStringLiteral("the folder %1 could not be made").arg(folder), folder));
    // Held until the return, because finding the last serial and writing the next one must be one
    // step; otherwise two programs could take the same number.
    const TLock lock(record);
    if (!lock.Held())
        return fail(error, lock.Error());
    std::optional<TScan> tail = tailScan(record);
    TScan current = tail ? std::move(*tail) : scan(record);
    if (!current.Unreadable.isEmpty())
        return fail(error, current.Unreadable);
    // Whose its lines were cannot be told: a new head would take them for followed.
    if (current.Headless > 0)
        return fail(error, current.Contents.Problem);
    if (current.Contents.Id.isEmpty()) {
        // A first change, or a record left empty.
        current.Contents.Id = QUuid::createUuid().toString(QUuid::WithBraces);
        current.LastSerial = 0;
        current.EndsWithNewline = true;
        // Written ahead of the entry. A crash between the two leaves a head without entries, which
        // tailScan accepts.
        if (!rewrite(record, headLine(current.Contents.Id, 0) + '\n', error))
            return false;
    }
    TEntry entry;
    entry.Serial = current.LastSerial + 1;
    entry.Change = change;
    // The reason for a failed recording belongs to the caller's copy of the change and not to the
    // log.
    entry.Change.NotRecorded.clear();
    entry.Library = libraryProvider() ? LibraryName(libraryProvider()()) : QString();
    // Closes a line that was cut off. A later scan leaves out that line alone and still reads the
    // new one.
    QByteArray bytes = current.EndsWithNewline ? QByteArray() : QByteArray("\n");
    bytes += entryLine(entry) + '\n';
    return appendBytes(record, bytes, sync, error);
}

// fsync works on the file and not on one descriptor, so a fresh one also flushes what Append wrote
// through its own.
bool Sync(QString *error)
{
    const QString record = FileName();
    const int fd = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_CLOEXEC);
    // No record means that there is nothing to flush, which counts as success.
    if (fd < 0)
        return errno == ENOENT || fail(error, QStringLiteral("%1: %2").arg(record, systemError()));
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    return synced || fail(error, QStringLiteral("%1: %2").arg(record, systemError(syncError)));
}

TContents Read()
{
    const QString record = FileName();
    // Asked before locking, so that reading does not create a lock file for a record that was
    // never begun.
    if (!QFileInfo::exists(record))
        return {};
    const TLock lock(record);
    if (!lock.Held() && lock.Busy()) {
        Log(QStringLiteral("The record of file changes cannot be read: ") + lock.Error(), LogLevel::Error);
        TContents none;
        none.Problem = lock.Error();
        none.Unavailable = true;
        none.Locked = true;
        return none;
    }
    // A lock that cannot be had at all (its rights) keeps no other program from writing: the
    // record is read as it stands, and what stands in the way is said.
    TScan read = scan(record);
    // Damage found by the scan is the more important word and is not replaced by the lock's.
    if (!lock.Held() && read.Contents.Problem.isEmpty())
        read.Contents.Problem = lock.Error();
    if (!read.Unreadable.isEmpty()) {
        read.Contents.Problem = read.Unreadable;
        read.Contents.Unavailable = true;
    }
    return read.Contents;
}

bool Prune(const QString &id, const QString &library, qint64 upTo, QString *error)
{
    const QString record = FileName();
    if (id.isEmpty() || !QFileInfo::exists(record))
        return true;
    const TLock lock(record);
    if (!lock.Held())
        return fail(error, lock.Error());
    // Read again under the lock, so entries appended since the caller's Read are seen and written
    // back.
    const TScan current = scan(record);
    if (!current.Unreadable.isEmpty())
        return fail(error, current.Unreadable);
    // A record begun anew starts its serials at 1, so upTo from the old one would drop the wrong
    // entries. A record without a readable head has an empty id and is left alone here too.
    if (current.Contents.Id != id)
        return true;
    const QString followedIn = LibraryName(library);
    QByteArray bytes = headLine(id, current.LastSerial) + '\n';
    bool pruned = false;
    for (const TEntry &entry : current.Contents.Entries) {
        // With upTo 5 for library A, entry 4 of A and entry 5 without a library go, while entry 3
        // of B and entry 6 of A stay.
        if (entry.Serial <= upTo && (entry.Library.isEmpty() || entry.Library == followedIn)) {
            pruned = true;
            continue;
        }
        bytes += entryLine(entry) + '\n';
    }
    return !pruned || rewrite(record, bytes, error);
}

QString ShownName(const FileOps::TFileChange &change)
{
    return change.Kind == FileOps::TFileChange::Moved ? change.Target : change.Path;
}

} // namespace FileChangeRecord
