#include "FileChangeRecord.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace FileChangeRecord {

namespace {

// A program holds the lock for a few writes at most: longer means something is wrong.
constexpr int kLockPatienceMs = 10000;

QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The record's own lock: a file beside it, locked for the time of one read or write.
class TLock {
public:
    explicit TLock(const QString &record)
    {
        const QByteArray name = QFile::encodeName(record + QStringLiteral(".lock"));
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QStringLiteral("%1.lock: %2").arg(record, systemError());
            return;
        }
        int pause = 1;
        int error = 0;
        for (int waited = 0; waited < kLockPatienceMs; waited += pause) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            error = errno;
            if (error != EWOULDBLOCK && error != EINTR)
                break;
            QThread::msleep(pause);
            pause = qMin(pause * 2, 16);
        }
        m_error = error == EWOULDBLOCK ? QStringLiteral("%1 is locked by another program").arg(record)
                                       : QStringLiteral("%1.lock: %2").arg(record, systemError(error));
    }
    ~TLock()
    {
        if (m_fd < 0)
            return;
        if (m_held)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

    bool Held() const { return m_held; }
    QString Error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QByteArray headLine(const QString &id, qint64 after)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("record"), id}, {QStringLiteral("after"), after}})
        .toJson(QJsonDocument::Compact);
}

QByteArray entryLine(qint64 serial, const FileOps::TFileChange &change)
{
    QJsonObject entry{
        {QStringLiteral("serial"), serial},
        {QStringLiteral("change"),
         change.Kind == FileOps::TFileChange::Moved ? QStringLiteral("moved") : QStringLiteral("removed")},
        {QStringLiteral("kind"), change.Folder ? QStringLiteral("folder") : QStringLiteral("file")},
        {QStringLiteral("path"), change.Path},
    };
    if (change.Kind == FileOps::TFileChange::Moved)
        entry.insert(QStringLiteral("target"), change.Target);
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

bool parseHead(const QByteArray &line, QString &id, qint64 &after)
{
    const QJsonObject head = QJsonDocument::fromJson(line).object();
    const QJsonValue record = head.value(QStringLiteral("record"));
    const QJsonValue from = head.value(QStringLiteral("after"));
    if (!record.isString() || record.toString().isEmpty() || !from.isDouble() || from.toInteger(-1) < 0)
        return false;
    id = record.toString();
    after = from.toInteger();
    return true;
}

bool parseEntry(const QByteArray &line, TEntry &entry)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString change = object.value(QStringLiteral("change")).toString();
    const QString kind = object.value(QStringLiteral("kind")).toString();
    entry.Serial = object.value(QStringLiteral("serial")).toInteger(0);
    entry.Change.Path = object.value(QStringLiteral("path")).toString();
    entry.Change.Target = object.value(QStringLiteral("target")).toString();
    entry.Change.Folder = kind == QLatin1String("folder");
    if (change == QLatin1String("moved"))
        entry.Change.Kind = FileOps::TFileChange::Moved;
    else if (change == QLatin1String("removed"))
        entry.Change.Kind = FileOps::TFileChange::Removed;
    else
        return false;
    const bool moved = entry.Change.Kind == FileOps::TFileChange::Moved;
    return entry.Serial > 0 && (kind == QLatin1String("file") || entry.Change.Folder) &&
           !entry.Change.Path.isEmpty() && moved != entry.Change.Target.isEmpty();
}

// The record as it lies on the disk, read under its lock.
struct TScan {
    TContents Contents;
    qint64 After = 0;
    qint64 LastSerial = 0;
    bool Exists = false;
    // There, but not to be read: it must not be written over.
    QString Unreadable;
    bool EndsWithNewline = true;
    // Lines were there, but no head to tell whose they are.
    int Headless = 0;
};

TScan scan(const QString &record)
{
    TScan result;
    QFile file(record);
    if (!file.exists())
        return result;
    result.Exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.Unreadable = QStringLiteral("%1: %2").arg(record, file.errorString());
        Log(QStringLiteral("The record of file changes cannot be read: ") + result.Unreadable, LogLevel::Error);
        return result;
    }
    const QByteArray bytes = file.readAll();
    result.EndsWithNewline = bytes.isEmpty() || bytes.endsWith('\n');
    const QList<QByteArray> lines = bytes.split('\n');
    int number = 0;
    for (const QByteArray &line : lines) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        if (result.Contents.Id.isEmpty()) {
            if (number == 1 && parseHead(line, result.Contents.Id, result.After)) {
                result.LastSerial = result.After;
                continue;
            }
            ++result.Headless;
            continue;
        }
        TEntry entry;
        // Serials only grow: a smaller one is no line this record wrote in its place.
        if (!parseEntry(line, entry) || entry.Serial <= result.LastSerial) {
            Log(QStringLiteral("The record of file changes %1: line %2 cannot be read and is left out: %3")
                    .arg(record)
                    .arg(number)
                    .arg(QString::fromUtf8(line.left(200))),
                LogLevel::Error);
            continue;
        }
        result.LastSerial = entry.Serial;
        result.Contents.Entries << entry;
    }
    if (result.Headless > 0)
        Log(QStringLiteral("The record of file changes %1 has no readable head: its %2 lines are left out")
                .arg(record)
                .arg(result.Headless),
            LogLevel::Error);
    return result;
}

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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        return fail(error, QStringLiteral("%1: %2").arg(record, file.errorString()));
    syncFolderOf(record);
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
    const QByteArray head = file.readLine(64 * 1024);
    if (!head.endsWith('\n') || !parseHead(head, result.Contents.Id, result.After))
        return std::nullopt;
    result.LastSerial = result.After;
    const qint64 size = file.size();
    if (file.pos() == size)
        return result;
    constexpr qint64 kTail = 64 * 1024;
    const qint64 from = qMax(file.pos(), size - kTail);
    if (!file.seek(from))
        return std::nullopt;
    const QByteArray tail = file.readAll();
    if (!tail.endsWith('\n'))
        return std::nullopt;
    const qsizetype start = tail.lastIndexOf('\n', tail.size() - 2);
    if (start < 0 && from > head.size())
        return std::nullopt;
    TEntry last;
    if (!parseEntry(tail.mid(start + 1, tail.size() - start - 2), last) || last.Serial <= result.After)
        return std::nullopt;
    result.LastSerial = last.Serial;
    return result;
}

bool appendBytes(const QString &record, const QByteArray &bytes, bool sync, QString *error)
{
    const QByteArray name = QFile::encodeName(record);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("%1: %2").arg(record, systemError()));
    qsizetype written = 0;
    int writeError = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeError = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    if (writeError == 0 && sync && ::fsync(fd) != 0)
        writeError = errno;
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

bool Append(const FileOps::TFileChange &change, QString *error, bool sync)
{
    if (change.Kind == FileOps::TFileChange::Written)
        return fail(error, QStringLiteral("only moves and removals are recorded"));
    const QString record = FileName();
    if (!AppFolders::ensureFolder(QFileInfo(record).absolutePath()))
        return fail(error, QStringLiteral("the folder %1 could not be made").arg(QFileInfo(record).absolutePath()));
    const TLock lock(record);
    if (!lock.Held())
        return fail(error, lock.Error());
    std::optional<TScan> tail = tailScan(record);
    TScan current = tail ? std::move(*tail) : scan(record);
    if (!current.Unreadable.isEmpty())
        return fail(error, current.Unreadable);
    if (current.Contents.Id.isEmpty()) {
        // A first change, or a record whose head was lost: whose its lines were cannot be
        // told, so they stay unfollowed rather than followed twice.
        current.Contents.Id = QUuid::createUuid().toString(QUuid::WithBraces);
        current.LastSerial = 0;
        current.EndsWithNewline = true;
        if (!rewrite(record, headLine(current.Contents.Id, 0) + '\n', error))
            return false;
    }
    QByteArray bytes = current.EndsWithNewline ? QByteArray() : QByteArray("\n");
    bytes += entryLine(current.LastSerial + 1, change) + '\n';
    return appendBytes(record, bytes, sync, error);
}

bool Sync(QString *error)
{
    const QString record = FileName();
    const int fd = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_CLOEXEC);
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
    if (!QFileInfo::exists(record))
        return {};
    const TLock lock(record);
    if (!lock.Held()) {
        Log(QStringLiteral("The record of file changes cannot be read: ") + lock.Error(), LogLevel::Error);
        return {};
    }
    return scan(record).Contents;
}

bool Prune(const QString &id, qint64 upTo, QString *error)
{
    const QString record = FileName();
    if (id.isEmpty() || !QFileInfo::exists(record))
        return true;
    const TLock lock(record);
    if (!lock.Held())
        return fail(error, lock.Error());
    const TScan current = scan(record);
    if (!current.Unreadable.isEmpty())
        return fail(error, current.Unreadable);
    if (current.Contents.Id != id)
        return true;
    QByteArray bytes = headLine(id, qMax(current.After, upTo)) + '\n';
    for (const TEntry &entry : current.Contents.Entries)
        if (entry.Serial > upTo)
            bytes += entryLine(entry.Serial, entry.Change) + '\n';
    return rewrite(record, bytes, error);
}

QString ShownName(const FileOps::TFileChange &change)
{
    return change.Kind == FileOps::TFileChange::Moved ? change.Target : change.Path;
}

} // namespace FileChangeRecord
