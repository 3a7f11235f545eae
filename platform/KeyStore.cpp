/*
 * Keeps a tree of keys and typed values for each hive in a file that several processes may share.
 * A RegistryKey method resolves its path, takes storeMutex, fetches the shared Hive for the file
 * and walks its tree. Reading goes through Hive::tree, which parses the file again when its stamp
 * has changed; changing goes through Hive::modify, which locks the file, brings the tree up to
 * date, applies the change and saves. A Batch holds that lock over several changes so that they
 * are written together. The remaining functions look at owners and modes to explain why a file or
 * folder cannot be used.
 */
#include "KeyStore.h"
#include "KeyStoreFormat.h"

#include "AppFolders.h"
#include "CheckedSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>

#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <utility>

using KeyStoreFormat::Node;

ERegistryException::ERegistryException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// Also names the store file that could not be read or parsed, so that a catcher can tell this case
// from others.
ERegistryException::ERegistryException(const QString &message, const QString &unreadableFile)
    : std::runtime_error(message.toStdString()), m_message(message), m_unreadableFile(unreadableFile)
{
}

// Marks a change that did not reach the file: its folder could not be made, its lock not taken, or
// the new version not written.
ERegistryException ERegistryException::ChangeRefused(const QString &message)
{
    ERegistryException refused(message);
    refused.m_changeRefused = true;
    return refused;
}

namespace {

QString hiveName(RegistryHive hive)
{
    return hive == RegistryHive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                             : QStringLiteral("HKEY_LOCAL_MACHINE");
}

// What identifies one version of a hive file. Writers always replace the file by
// renaming a new one over it, and we keep the version we parsed open, so its inode
// cannot be reused: a different inode means a different version.
struct FileStamp {
    // False stands for a missing file; the other fields then mean nothing.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;

    static FileStamp of(const struct stat &st)
    {
        FileStamp s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        // Seconds and nanoseconds in one number: 2 s and 5 ns become 2000000005.
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return s;
    }
    // Any failure of stat gives the stamp of a missing file. Compared with the stamp of a parsed
    // file it differs, so load runs and finds the actual error.
    static FileStamp ofPath(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        return of(st);
    }
    bool operator==(const FileStamp &o) const
    {
        if (exists != o.exists)
            return false;
        // Two missing files count as the same version, so an absent store is not loaded again at
        // every access.
        return !exists || (dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs);
    }
};

// The user's settings that could not be written, for the program to say at its end.
QStringList &writeFailures()
{
    static QStringList failures;
    return failures;
}

// Separate from storeMutex, which can be held for as long as a change waits for the file lock;
// collecting the failures need not wait for that.
QMutex &writeFailuresMutex()
{
    static QMutex mutex;
    return mutex;
}

class Hive {
public:
    Hive(RegistryHive which, QString file) : m_which(which), m_file(std::move(file)) {}
    ~Hive() { unlockFile(); }
    Hive(const Hive &) = delete;
    Hive &operator=(const Hive &) = delete;

    const QString &file() const { return m_file; }
    bool readOnly() const { return m_which == RegistryHive::LocalMachine; }

    // The current tree; parses the file again when another process replaced it.
    Node &tree()
    {
        // The returned reference holds until the next load or failed save, which replace or drop
        // the tree. Callers keep storeMutex while they use it.
        refresh();
        return *m_root;
    }

    // Runs a change under the lock on the latest version and writes it out.
    template <typename F> auto modify(F &&change)
    {
        if (readOnly())
            throw ERegistryException(QStringLiteral("The key store %1 is read-only.").arg(hiveName(m_which)));
        // Inside an open batch this just raises the depth: no second lock is taken, and endBatch
        // below leaves the saving to the outermost end.
        beginBatch();
        // The change itself does not throw; only reading or writing the file can.
        m_dirty = true;
        // The result is taken before endBatch, which may throw away the tree when saving fails; in
        // that case the exception reaches the caller instead of the result.
        auto result = change(*m_root);
        endBatch();
        return result;
    }

    // The outermost call makes the folder, takes the lock and refreshes the tree, in that order;
    // nested calls just count. Each failure lowers the depth again, so a begin that threw needs no
    // endBatch.
    void beginBatch()
    {
        if (m_batchDepth++ > 0)
            return;
        // The lock file lies in this folder, so the folder has to exist before the lock can be
        // taken.
        if (const QString folder = QFileInfo(m_file).absolutePath(); !AppFolders::ensureFolder(folder)) {
            --m_batchDepth;
            const QString why = KeyStore::FolderRefusal(folder);
            throw ERegistryException::ChangeRefused(
                why.isEmpty()
                    ? QStringLiteral("Cannot create the folder of the key store file %1.").arg(m_file)
                    : QStringLiteral("Cannot create the folder of the key store file %1: %2.")
                          .arg(m_file, why));
        }
        if (const int error = lockFile(); error != 0) {
            --m_batchDepth;
            throw ERegistryException::ChangeRefused(
                error == EWOULDBLOCK
                    ? QStringLiteral("The key store file %1 is locked by another program.").arg(m_file)
                    : lockRefused(error));
        }
        // Another process may have saved while we waited for the lock. Refreshing now makes the
        // change apply to that version instead of undoing it, and a file that cannot be read must
        // not leave the lock held.
        try {
            refresh();
        } catch (...) {
            unlockFile();
            --m_batchDepth;
            throw;
        }
        // From here until the outermost endBatch, refresh relies on the tree in memory without
        // asking the file system.
        m_lockedFresh = true;
    }

    // Only the outermost call saves and unlocks. A batch that changed nothing leaves m_dirty false
    // and writes no file.
    void endBatch()
    {
        if (--m_batchDepth > 0)
            return;
        // A guard object, because save may throw and the lock must be released then too, after the
        // saving and not before it.
        struct Unlock {
            Hive *h;
            ~Unlock()
            {
                h->m_lockedFresh = false;
                h->unlockFile();
            }
        } unlock{this};
        if (m_dirty)
            save();
    }

private:
    void refresh()
    {
        // Nobody else writes while we hold the lock.
        if (m_root && m_lockedFresh)
            return;
        // One stat per access is the price of noticing other processes' changes; parsing happens
        // only when the stamps differ or no tree is held.
        if (m_root && FileStamp::ofPath(m_file) == m_stamp)
            return;
        load();
    }

    // A file of its own, since saving replaces the store file by a rename: a lock on the store
    // file would stay with the replaced version and keep nobody out of the new one.
    QString lockName() const { return m_file + QStringLiteral(".lock"); }

    // A kernel lock on "<file>.lock": released by the kernel when its holder dies, so a
    // crashed program never leaves the store locked, and waiters wake within a few ms.
    // 0 once held; EWOULDBLOCK when another program held it all the time; otherwise why
    // the lock file could not be opened or made.
    int lockFile()
    {
        // O_CLOEXEC matters beyond tidiness: a child program that inherited the descriptor would
        // share the lock and could keep it after we close ours.
        m_lockFd = ::open(QFile::encodeName(lockName()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Zero and EWOULDBLOCK have meanings of their own for the caller, so an open that failed
        // with either is told as EIO.
        if (m_lockFd < 0)
            return errno != 0 && errno != EWOULDBLOCK ? errno : EIO;
        int pause = 1;
        int error = EWOULDBLOCK;
        // The pauses are 1, 2, 4, 8 and then 16 ms each, for roughly thirty seconds altogether.
        // The thread sleeps here, and callers hold storeMutex meanwhile.
        for (int waited = 0; waited < 30000; waited += pause) {
            if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
                return 0;
            // Being held by another or interrupted is worth another try; any other error would not
            // pass by waiting, so it ends the loop and is reported as it is.
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = errno;
                break;
            }
            QThread::msleep(pause);
            pause = qMin(pause * 2, 16);
        }
        ::close(m_lockFd);
        m_lockFd = -1;
        return error;
    }

    // A lock file that cannot be opened or made is nobody's lock: what stands in the way,
    // and, when it belongs to another user (a start under sudo leaves such files), who
    // can put it right.
    QString lockRefused(int error) const
    {
        const QString lock = lockName();
        const QString why = QString::fromLocal8Bit(std::strerror(error));
        struct stat st {};
        // Decides what the message blames: the lock file itself when it stands, otherwise the
        // folder in which it could not be made. The advice below follows the same choice.
        const bool there = ::stat(QFile::encodeName(lock).constData(), &st) == 0;
        const QString folder = QFileInfo(lock).absolutePath();
        QString text =
            there ? QStringLiteral("The key store file %1 cannot be changed: its lock file %2 may not be "
                                   "opened (%3)")
                        .arg(m_file, lock, why)
                  : QStringLiteral("The key store file %1 cannot be changed: its lock file %2 cannot be "
                                   "made or opened in the folder %3 (%4)")
                        .arg(m_file, lock, folder, why);
        const QString advice = KeyStore::GiveBackAdvice(there ? lock : folder);
        if (!advice.isEmpty())
            text += QStringLiteral(": ") + advice;
        return text + QLatin1Char('.');
    }

    // Does nothing when no lock is held. The lock file stays on disk: if it were deleted, one
    // program could lock the old file and another a newly made one at the same time.
    void unlockFile()
    {
        if (m_lockFd >= 0) {
            ::flock(m_lockFd, LOCK_UN);
            ::close(m_lockFd);
            m_lockFd = -1;
        }
    }

    void load()
    {
        // Missing is judged by the open's own error: asking again afterwards would take a
        // file another process just saved for one that cannot be read.
        const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_CLOEXEC);
        // Carries the file's path in the exception besides the text, which sets it apart from a
        // refused change.
        const auto unreadable = [this](int error) {
            return ERegistryException(QStringLiteral("Cannot read the key store file %1: %2")
                                          .arg(m_file, QString::fromLocal8Bit(std::strerror(error))),
                                      m_file);
        };
        if (fd < 0) {
            const int error = errno;
            if (error != ENOENT)
                throw unreadable(error);
            // A missing file is an empty store, not an error. Its stamp says so, and the file is
            // parsed once it appears.
            m_root = std::make_unique<Node>();
            m_stamp = FileStamp();
            m_held.reset();
            return;
        }
        struct stat st {};
        // Asks the open descriptor and not the path, so the stamp describes the very version read
        // below even if another process renames a new file over it meanwhile.
        const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
        if (statError != 0 || !S_ISREG(st.st_mode)) {
            // A folder opens for reading too, and would read as an empty store.
            ::close(fd);
            // The reason given is fstat's own error, or EISDIR for a folder, or EINVAL for
            // anything else that is no regular file.
            throw unreadable(statError != 0 ? statError : S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        }
        auto held = std::make_unique<QFile>(m_file);
        // With AutoCloseHandle the QFile owns the descriptor once it is open; when opening fails
        // it is still ours to close.
        if (!held->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw ERegistryException(
                QStringLiteral("Cannot read the key store file %1: %2").arg(m_file, held->errorString()),
                m_file);
        }
        const QByteArray bytes = held->readAll();
        KeyStoreFormat::ParseError error;
        auto root = KeyStoreFormat::parse(bytes, &error);
        if (!root) {
            // Keep nothing of it: a later write must not replace the file with a guess.
            m_root.reset();
            m_stamp = FileStamp();
            m_held.reset();
            throw ERegistryException(QStringLiteral("The key store file %1 is damaged at line %2: %3")
                                         .arg(m_file, QString::number(error.line), error.reason),
                                     m_file);
        }
        // The expanded texts stay in memory: modify refuses a read-only hive, so they are never
        // written back in place of the placeholders.
        if (readOnly())
            expandPlaceholders(*root);
        // The members change only after every step that can throw, so tree, stamp and held file
        // describe the same version.
        m_root = std::move(root);
        m_stamp = FileStamp::of(st);
        m_held = std::move(held);
    }

    // Goes through the whole subtree; values that are not text stay as they are.
    static void expandPlaceholders(Node &node)
    {
        for (auto &v : node.values)
            if (v.type == RegValueType::String || v.type == RegValueType::ExpandString)
                v.text = KeyStore::expandMachinePlaceholders(v.text);
        for (auto &c : node.children)
            expandPlaceholders(*c);
    }

    // Has to run under the file lock, as endBatch does it; otherwise another program's newer
    // version could be overwritten.
    void save()
    {
        // Cleared before the attempt, so a failed save is not repeated by the next batch that
        // changes nothing.
        m_dirty = false;
        CheckedSaveFile out(m_file);
        const QByteArray bytes = KeyStoreFormat::serialize(
            *m_root, QStringLiteral("Settings of the Calverin Design programs (%1)").arg(hiveName(m_which)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            // The reason is fetched first. The tree in memory now holds a change the file does
            // not, so it is dropped and the next access parses the file anew.
            const QString why = out.errorString();
            m_root.reset();
            m_stamp = FileStamp();
            m_held.reset();
            const QString text =
                QStringLiteral(
                    "Cannot write the key store file %1: %2. It keeps the settings it held before.")
                    .arg(m_file, why);
            // Recorded as well as thrown, because the exception may end as a mere warning, as in
            // the destructor of Batch.
            if (m_which == RegistryHive::CurrentUser) {
                QMutexLocker lock(&writeFailuresMutex());
                writeFailures() << text;
            }
            throw ERegistryException::ChangeRefused(text);
        }
        // Still under the lock: the file on disk is ours.
        auto held = std::make_unique<QFile>(m_file);
        struct stat st;
        if (held->open(QIODevice::ReadOnly) && ::fstat(held->handle(), &st) == 0) {
            m_stamp = FileStamp::of(st);
            m_held = std::move(held);
        } else {
            // The write itself succeeded, so nothing is thrown; without a stamp to trust, the tree
            // is dropped and the next access reads the file again.
            m_stamp = FileStamp();
            m_root.reset();
            m_held.reset();
        }
    }

    RegistryHive m_which;
    QString m_file;
    // Null before the first load and after a failed parse or save; refresh then loads in any case.
    std::unique_ptr<Node> m_root;
    FileStamp m_stamp;
    // The open file whose inode m_stamp names; empty while the store file is missing.
    std::unique_ptr<QFile> m_held;
    // -1 while no lock is held.
    int m_lockFd = -1;
    // Open begins not yet ended; the lock is taken on the step from 0 to 1 and released on the
    // step back to 0.
    int m_batchDepth = 0;
    bool m_dirty = false;
    // True while the lock is held and the tree was refreshed under it.
    bool m_lockedFresh = false;
};

// One parsed hive per file, shared by every access object of the process.
// Function statics: usable from the static initialisation of other units.
QRecursiveMutex &storeMutex()
{
    // Held for the whole of an operation, because pointers to nodes and values are good only until
    // the tree is next replaced.
    static QRecursiveMutex mutex;
    return mutex;
}

std::map<QString, std::unique_ptr<Hive>> &hives()
{
    static std::map<QString, std::unique_ptr<Hive>> all;
    return all;
}

// The caller must hold storeMutex. The path is worked out at each call, so when the environment
// names another file, a second Hive is made beside the first.
Hive &hiveFor(RegistryHive which)
{
    const QString file = KeyStore::hiveFile(which);
    auto &slot = hives()[file];
    if (!slot)
        slot = std::make_unique<Hive>(which, file);
    return *slot;
}

// Empty parts vanish, so "\Software\\App\" gives "Software" and "App", and "\" alone gives an
// empty list, which stands for the root.
QStringList splitPath(const QString &path)
{
    QStringList parts;
    for (const QString &p : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p;
    return parts;
}

// Returns the root itself for an empty list and null as soon as one part is missing; it creates
// nothing.
Node *walk(Node &root, const QStringList &parts)
{
    Node *n = &root;
    for (const QString &p : parts) {
        n = n->child(p);
        if (!n)
            return nullptr;
    }
    return n;
}

// An empty list passes, as the root is a valid place to open. Methods that must not touch the root
// check for it themselves.
bool validPath(const QStringList &parts)
{
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString &p) { return KeyStoreFormat::isValidKeyName(p); });
}

QString setFailure(const QString &name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

} // namespace

// A variable in the environment takes precedence over the usual place, and it is read at every
// call, so a change takes effect at once.
QString KeyStore::hiveFile(RegistryHive hive)
{
    if (hive == RegistryHive::CurrentUser) {
        const QString env = qEnvironmentVariable("ZV_HKCU_FILE");
        return env.isEmpty() ? AppFolders::configFolder() + QStringLiteral("/registry.zks") : env;
    }
    const QString env = qEnvironmentVariable("ZV_HKLM_FILE");
    return env.isEmpty() ? AppFolders::resourcesFolder() + QStringLiteral("/defaults/machine.zks") : env;
}

namespace {

// getpwuid returns a buffer it reuses, so the name is copied out at once. An id without an account
// is shown as its number.
QString userName(uid_t uid)
{
    const struct passwd *user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

} // namespace

// Empty when the path cannot be looked at or already belongs to the effective user; callers then
// leave the advice out of their message.
QString KeyStore::GiveBackAdvice(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const uid_t me = ::geteuid();
    if (st.st_uid == me)
        return QString();
    const QString owner = userName(st.st_uid);
    const QString user = userName(me);
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderStat {};
    // When the folder around it belongs to another user too, giving back the file alone would not
    // let us make new files beside it, so the command names the folder with its contents.
    if (::stat(QFile::encodeName(folder).constData(), &folderStat) == 0 && folderStat.st_uid != me)
        return QStringLiteral(
                   "it and its folder belong to %1, not to you (%2). They must be given back to you, "
                   "which only an administrator can do (for example: sudo chown -R %2 \"%3\")")
            .arg(owner, user, folder);
    // A folder goes back with what it holds.
    return QStringLiteral("it belongs to %1, not to you (%2). It must be given back to you, which only an "
                          "administrator can do (for example: sudo chown %3%2 \"%4\")")
        .arg(owner, user, S_ISDIR(st.st_mode) ? QStringLiteral("-R ") : QString(), path);
}

namespace {

// The nine permission bits from the highest down, in the order ls shows them: 0750 gives
// "rwxr-x---".
QString modeText(mode_t mode)
{
    QString text;
    static const char letters[] = "rwx";
    for (int bit = 8; bit >= 0; --bit)
        text += (mode & (1u << bit)) ? QLatin1Char(letters[(8 - bit) % 3]) : QLatin1Char('-');
    return text;
}

// The nearest part of the path that stands, and its status; empty when none does.
QString standingAbove(const QString &path, struct stat &st)
{
    // Climbs one folder at a time until stat succeeds: for /data/a/b, with only /data there, it
    // returns /data and its status. The root is its own parent, which ends the climb.
    QString above = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        if (::stat(QFile::encodeName(above).constData(), &st) == 0)
            return above;
        const QString parent = QFileInfo(above).path();
        if (parent == above)
            return QString();
        above = parent;
    }
}

// What of the program's own files another user owns, or keeps this user out of.
class TOwnFilesSurvey {
public:
    TOwnFilesSurvey() : m_me(::geteuid()) {}

    void Folder(const QString &folder) { look(folder, true); }
    void File(const QString &file) { look(file, false); }

    // Builds the message from what was gathered; an empty text means that nothing was found. The
    // two groups need different remedies: files of another user need chown, the user's own closed
    // folders only chmod.
    QString Text(const QString &program) const
    {
        if (m_lines.isEmpty())
            return QString();
        QStringList lines = m_lines;
        constexpr int kShown = 12;
        if (lines.size() > kShown) {
            // The last of the twelve lines is kept for the count: of 15 lines the first 11 are
            // shown, followed by "and 4 more".
            const qsizetype more = lines.size() - (kShown - 1);
            lines = lines.mid(0, kShown - 1);
            lines << QStringLiteral("and %1 more").arg(more);
        }
        QString text = QStringLiteral("%1 cannot use these files and folders of its own:\r\r%2")
                           .arg(program, lines.join(QLatin1Char('\r')));
        const QString user = userName(m_me);
        if (!m_foreign.isEmpty()) {
            QStringList quoted;
            for (const QString &path : topmost(m_foreign))
                quoted << QStringLiteral("\"%1\"").arg(path);
            // A name is given only when there is a single owner; the command is the same for
            // several.
            const QString owners =
                m_owners.size() == 1 ? m_owners.constFirst() : QStringLiteral("another user");
            text +=
                QStringLiteral("\r\rThey belong to %1, not to you (%2); a start with sudo leaves them so. "
                               "They must be given back to you, which only an administrator can do, all with "
                               "one command:\r\rsudo chown -R %2 %3")
                    .arg(owners, user, quoted.join(QLatin1Char(' ')));
        }
        if (!m_shut.isEmpty()) {
            QStringList quoted;
            for (const QString &path : topmost(m_shut))
                quoted << QStringLiteral("\"%1\"").arg(path);
            text += QStringLiteral("\r\rYou may not write in your own %1: give yourself the right again with:"
                                   "\r\rchmod u+rwx %2")
                        .arg(m_shut.size() == 1 ? QStringLiteral("folder") : QStringLiteral("folders"),
                             quoted.join(QLatin1Char(' ')));
        }
        return text + QStringLiteral("\r\rThen try again.");
    }

private:
    // Sorting puts a folder before what lies in it, and each path is compared with the last one
    // kept. From /d/a, /d/a/x and /d/ab it keeps /d/a and /d/ab; the added slash is what stops
    // /d/a from covering /d/ab.
    static QStringList topmost(QStringList paths)
    {
        paths.removeDuplicates();
        paths.sort();
        QStringList kept;
        for (const QString &path : std::as_const(paths))
            if (kept.isEmpty() ||
                !(path.startsWith(kept.constLast() + QLatin1Char('/')) || path == kept.constLast()))
                kept << path;
        return kept;
    }

    // The path feeds the chown command and the line the list shown; an owner is noted once.
    void foreign(const QString &path, uid_t owner, const QString &line)
    {
        m_foreign << path;
        const QString name = userName(owner);
        if (!m_owners.contains(name))
            m_owners << name;
        m_lines << line;
    }

    // Entry for one given path, made absolute and clean first so that the comparisons with paths
    // already recorded work on plain text.
    void look(const QString &given, bool folder)
    {
        const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            // For a missing file the search starts at its folder, for a missing folder at the
            // folder itself; the message names the path that was asked for.
            missing(folder ? path : QFileInfo(path).path(), folder ? path : path);
            return;
        }
        // What lies in a folder that goes back goes with it.
        const auto below = [&path](const QString &foreign) {
            return path.startsWith(foreign + QLatin1Char('/'));
        };
        if (m_seen.contains(path) || std::any_of(m_foreign.cbegin(), m_foreign.cend(), below))
            return;
        walk(path, st, folder);
    }

    // A file or folder that is not there: what stands above it must let it be made.
    void missing(const QString &folder, const QString &wanted)
    {
        struct stat st {};
        const QString above = standingAbove(folder, st);
        // Several wanted files may end at the same standing folder; the first one reports it and
        // the rest add no line.
        if (above.isEmpty() || m_seen.contains(above))
            return;
        // The owner is judged first, then whether it is a folder at all, and last the user's own
        // right to write and enter, since each calls for a different remedy.
        if (st.st_uid != m_me) {
            m_seen << above;
            foreign(above, st.st_uid,
                    QStringLiteral("%1 cannot be made: %2 belongs to %3")
                        .arg(wanted, above, userName(st.st_uid)));
        } else if (!S_ISDIR(st.st_mode)) {
            m_seen << above;
            m_lines << QStringLiteral(
                           "%1 cannot be made: %2 is a file, where a folder belongs; move it aside")
                           .arg(wanted, above);
        } else if (::access(QFile::encodeName(above).constData(), W_OK | X_OK) != 0) {
            m_seen << above;
            m_shut << above;
            m_lines << QStringLiteral("%1 cannot be made: you may not write in %2 (%3)")
                           .arg(wanted, above, modeText(st.st_mode));
        }
    }

    void walk(const QString &path, const struct stat &st, bool into)
    {
        m_seen << path;
        // The counter runs over the whole survey, not over one folder, and bounds the time spent
        // on a large tree.
        if (++m_looked > kMostLooked)
            return;
        if (st.st_uid != m_me) {
            // A foreign folder is not entered: the recursive chown suggested for it covers what it
            // holds.
            foreign(path, st.st_uid,
                    QStringLiteral("%1 (%2, owner %3)").arg(path, modeText(st.st_mode), userName(st.st_uid)));
            return;
        }
        // The user's own, closed to him by its mode, is said where it is used, with its mode.
        if (!S_ISDIR(st.st_mode) || !into ||
            ::access(QFile::encodeName(path).constData(), R_OK | W_OK | X_OK) != 0)
            return;
        // Hidden and system entries are included, as a foreign file among them would be just as
        // much in the way.
        const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &name : names) {
            const QString child = path + QLatin1Char('/') + name;
            struct stat entry {};
            // Links are not followed: what they name is not the program's own.
            if (::lstat(QFile::encodeName(child).constData(), &entry) == 0 && !S_ISLNK(entry.st_mode))
                walk(child, entry, true);
        }
    }

    // Enough for the folders of a program; a cache grown beyond stays unlooked-at.
    static constexpr int kMostLooked = 50000;
    // The effective user, since that is who new files will belong to.
    const uid_t m_me;
    int m_looked = 0;
    // Paths already walked or reported, to keep overlapping folders from being told twice.
    QSet<QString> m_seen;
    QStringList m_lines;
    QStringList m_foreign;
    QStringList m_owners;
    // Folders of the user's own in which his rights do not let him make anything.
    QStringList m_shut;
};

} // namespace

QString KeyStore::OwnFilesRefusal(const QString &program, const QStringList &folders,
                                  const QStringList &files)
{
    TOwnFilesSurvey survey;
    // Folders come before files, so a file inside a foreign folder is already covered when its
    // turn comes and adds no line.
    for (const QString &folder : folders)
        if (!folder.isEmpty())
            survey.Folder(folder);
    for (const QString &file : files)
        if (!file.isEmpty())
            survey.File(file);
    return survey.Text(program);
}

QStringList KeyStore::TakeWriteFailures()
{
    QMutexLocker lock(&writeFailuresMutex());
    // Hands the list over and leaves it empty, so each failure is told once.
    return std::exchange(writeFailures(), {});
}

// The folder need not exist: the nearest part of its path that does is judged, because the missing
// ones would be made in it. Empty means that no obstacle was found.
QString KeyStore::FolderRefusal(const QString &folder)
{
    struct stat st {};
    const QString above = standingAbove(folder, st);
    if (above.isEmpty())
        return QString();
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a file, where a folder belongs").arg(above);
    // Making an entry in a folder takes both the right to write and the right to enter.
    if (::access(QFile::encodeName(above).constData(), W_OK | X_OK) == 0)
        return QString();
    QString text = QStringLiteral("you may not write in %1 (%2, owner %3)")
                       .arg(above, modeText(st.st_mode), userName(st.st_uid));
    const QString advice = GiveBackAdvice(above);
    return advice.isEmpty() ? text : text + QStringLiteral(": ") + advice;
}

// Replaces the known names in braces and leaves other text in braces as it stands.
QString KeyStore::expandMachinePlaceholders(const QString &text)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out = text;
    out.replace(QLatin1String("{resources}"), AppFolders::resourcesFolder());
    out.replace(QLatin1String("{data}"), AppFolders::dataFolder(QString()));
    out.replace(QLatin1String("{cache}"), AppFolders::cacheFolder(QString()));
    out.replace(QLatin1String("{home}"), QDir::homePath());
    if (out.contains(QLatin1String("{bin}"))) {
        // The programs sit in <prefix>/bin when installed, in <build>/bin in the build tree.
        const QString resources = AppFolders::resourcesFolder();
        // Resources in /usr/share/zelvar2 lead two levels up to /usr/bin; resources in
        // /work/build/resources lead one level up to /work/build/bin.
        const QString bin = resources.endsWith(QLatin1String("/share/zelvar2"))
                                ? QDir::cleanPath(resources + QStringLiteral("/../../bin"))
                                : QDir::cleanPath(resources + QStringLiteral("/../bin"));
        out.replace(QLatin1String("{bin}"), bin);
    }
    return out;
}

// Takes the file lock and keeps it until commit, while storeMutex is released again at the end of
// the constructor. Other programs that want to change the store wait meanwhile, so a batch should
// be short.
KeyStore::Batch::Batch(RegistryHive hive)
{
    QMutexLocker lock(&storeMutex());
    if (hive == RegistryHive::LocalMachine) {
        // The machine hive takes no changes, so its batch has nothing to lock or to end.
        m_done = true;
        return;
    }
    m_file = hiveFile(hive);
    // If this throws, the object was never made and its destructor does not run, which fits
    // beginBatch having undone its own count.
    hiveFor(hive).beginBatch();
}

KeyStore::Batch::~Batch()
{
    if (m_done)
        return;
    // An exception leaving a destructor would end the program, so a failed save is just logged
    // here. A caller that must know calls commit itself.
    try {
        commit();
    } catch (const ERegistryException &e) {
        qWarning("%s", e.what());
    }
}

void KeyStore::Batch::commit()
{
    if (m_done)
        return;
    // Set before the attempt: when endBatch throws, the destructor must not end the batch a second
    // time and take the depth below zero.
    m_done = true;
    QMutexLocker lock(&storeMutex());
    // The hive the batch began on, even if the environment now names another file.
    const auto it = hives().find(m_file);
    // After resetCache the hive may be gone, and with it the batch; there is nothing left to end.
    if (it != hives().end() && it->second)
        it->second->endBatch();
}

void KeyStore::resetCache()
{
    QMutexLocker lock(&storeMutex());
    // Destroying a hive releases its lock but saves nothing, so changes of a batch still open are
    // lost.
    hives().clear();
}

RegistryKey::RegistryKey(RegistryHive root, bool readOnly) : m_root(root), m_readOnly(readOnly) {}

void RegistryKey::setRootKey(RegistryHive root)
{
    // The open path belongs to the old hive and would name an unrelated key in the new one.
    closeKey();
    m_root = root;
}

// A leading backslash starts at the root, anything else at the open key. With Software\App open,
// "Fonts" means Software\App\Fonts and "\Fonts" means Fonts; an empty path means the open key
// itself.
QStringList RegistryKey::resolve(const QString &path) const
{
    QStringList parts = splitPath(path);
    if (!path.startsWith(QLatin1Char('\\')) && m_open)
        parts = m_path + parts;
    return parts;
}

// On failure the key opened before stays open, as the members change only at the end. A missing
// key is made when create asks for it and neither this object nor the hive is read-only.
bool RegistryKey::openKey(const QString &path, bool create)
{
    QMutexLocker lock(&storeMutex());
    const QStringList parts = resolve(path);
    if (!validPath(parts))
        return false;
    Hive &hive = hiveFor(m_root);
    if (!walk(hive.tree(), parts)) {
        if (!create || m_readOnly || hive.readOnly())
            return false;
        // Walks from the root handed in, not from the tree looked at above: taking the lock may
        // have loaded a newer one.
        hive.modify([&](Node &root) {
            Node *n = &root;
            for (const QString &p : parts)
                n = n->ensureChild(p);
            return 0;
        });
    }
    m_path = parts;
    m_open = true;
    m_openReadOnly = m_readOnly;
    return true;
}

// The key must exist already. It blocks writing and deleting values through this object even if
// the object itself was not made read-only.
bool RegistryKey::openKeyReadOnly(const QString &path)
{
    QMutexLocker lock(&storeMutex());
    const QStringList parts = resolve(path);
    if (!validPath(parts) || !walk(hiveFor(m_root).tree(), parts))
        return false;
    m_path = parts;
    m_open = true;
    m_openReadOnly = true;
    return true;
}

void RegistryKey::closeKey()
{
    m_open = false;
    m_openReadOnly = false;
    m_path.clear();
}

QString RegistryKey::currentPath() const
{
    if (!m_open)
        return {};
    QMutexLocker lock(&storeMutex());
    // The stored spelling of every component, when the key still exists.
    Node *n = &hiveFor(m_root).tree();
    QStringList spelled;
    for (const QString &p : m_path) {
        // Once a part is missing, it and the parts after it keep the spelling they were opened
        // with.
        n = n ? n->child(p) : nullptr;
        spelled << (n ? n->name : p);
    }
    return spelled.join(QLatin1Char('\\'));
}

bool RegistryKey::keyExists(const QString &path) const
{
    QMutexLocker lock(&storeMutex());
    const QStringList parts = resolve(path);
    return validPath(parts) && walk(hiveFor(m_root).tree(), parts) != nullptr;
}

bool RegistryKey::createKey(const QString &path)
{
    QMutexLocker lock(&storeMutex());
    const QStringList parts = resolve(path);
    Hive &hive = hiveFor(m_root);
    if (parts.isEmpty() || !validPath(parts) || m_readOnly || hive.readOnly())
        return false;
    // An existing key counts as success and costs neither a lock nor a write.
    if (walk(hive.tree(), parts))
        return true;
    hive.modify([&](Node &root) {
        Node *n = &root;
        for (const QString &p : parts)
            n = n->ensureChild(p);
        return 0;
    });
    return true;
}

bool RegistryKey::deleteKey(const QString &path)
{
    QMutexLocker lock(&storeMutex());
    const QStringList parts = resolve(path);
    Hive &hive = hiveFor(m_root);
    if (parts.isEmpty() || !validPath(parts) || m_readOnly || hive.readOnly())
        return false;
    // Answers for a missing key before any lock is taken or file written.
    if (!walk(hive.tree(), parts))
        return false;
    return hive.modify([&](Node &root) {
        // Looked up again, since another process may have removed the key or its parent before the
        // lock was ours.
        Node *parent = walk(root, parts.mid(0, parts.size() - 1));
        return parent && parent->removeChild(parts.last());
    });
}

bool RegistryKey::valueExists(const QString &name) const
{
    return valueType(name) != RegValueType::None;
}

// None covers three cases alike: no key open, the key gone from the file, and no such value.
RegValueType RegistryKey::valueType(const QString &name) const
{
    if (!m_open)
        return RegValueType::None;
    QMutexLocker lock(&storeMutex());
    const Node *n = walk(hiveFor(m_root).tree(), m_path);
    const KeyStoreFormat::Value *v = n ? n->value(name) : nullptr;
    return v ? v->type : RegValueType::None;
}

QStringList RegistryKey::keyNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    QMutexLocker lock(&storeMutex());
    if (const Node *n = walk(hiveFor(m_root).tree(), m_path))
        for (const auto &c : n->children)
            names << c->name;
    return names;
}

QStringList RegistryKey::valueNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    QMutexLocker lock(&storeMutex());
    if (const Node *n = walk(hiveFor(m_root).tree(), m_path))
        for (const auto &v : n->values)
            names << v.name;
    return names;
}

bool RegistryKey::deleteValue(const QString &name)
{
    if (!m_open || m_openReadOnly)
        return false;
    QMutexLocker lock(&storeMutex());
    Hive &hive = hiveFor(m_root);
    if (hive.readOnly())
        return false;
    // The open key is kept as a path, not as a node, so it is found again in whatever tree is
    // current.
    const Node *n = walk(hive.tree(), m_path);
    if (!n || !n->value(name))
        return false;
    return hive.modify([&](Node &root) {
        Node *key = walk(root, m_path);
        return key && key->removeValue(name);
    });
}

// A missing value gives an empty string, whereas readInteger and readBinary throw for it; a value
// of another type throws in all three.
QString RegistryKey::readString(const QString &name) const
{
    if (!m_open)
        return {};
    QMutexLocker lock(&storeMutex());
    const Node *n = walk(hiveFor(m_root).tree(), m_path);
    const KeyStoreFormat::Value *v = n ? n->value(name) : nullptr;
    if (!v)
        return {};
    if (v->type != RegValueType::String && v->type != RegValueType::ExpandString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->text;
}

qint32 RegistryKey::readInteger(const QString &name) const
{
    QMutexLocker lock(&storeMutex());
    const Node *n = m_open ? walk(hiveFor(m_root).tree(), m_path) : nullptr;
    const KeyStoreFormat::Value *v = n ? n->value(name) : nullptr;
    if (!v)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (v->type != RegValueType::DWord)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // Undoes the conversion of writeInteger: -1 is stored as 4294967295 and read back as -1.
    return qint32(v->dword);
}

QByteArray RegistryKey::readBinary(const QString &name) const
{
    QMutexLocker lock(&storeMutex());
    const Node *n = m_open ? walk(hiveFor(m_root).tree(), m_path) : nullptr;
    const KeyStoreFormat::Value *v = n ? n->value(name) : nullptr;
    if (!v)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (v->type != RegValueType::Binary)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->binary;
}

namespace {

// Compares the fields the type does not use as well. The write methods leave those empty or zero,
// so they do not cause a difference; a changed type alone does.
bool sameData(const KeyStoreFormat::Value &a, const KeyStoreFormat::Value &b)
{
    return a.type == b.type && a.text == b.text && a.dword == b.dword && a.binary == b.binary;
}

// Shared path of the four write methods, which differ just in the value they hand in. It throws
// when no key is open, when the key or hive is read-only, and when the key has vanished.
void writeValue(RegistryHive rootHive, bool open, bool readOnly, const QStringList &path,
                const KeyStoreFormat::Value &wanted)
{
    QMutexLocker lock(&storeMutex());
    Hive &hive = hiveFor(rootHive);
    if (!open || readOnly || hive.readOnly())
        throw ERegistryException(setFailure(wanted.name));
    // Rewriting what the latest file already holds changes nothing: a dialog that saves
    // all its settings costs a write only for those the user changed.
    if (const Node *current = walk(hive.tree(), path)) {
        const KeyStoreFormat::Value *stored = current->value(wanted.name);
        if (stored && sameData(*stored, wanted))
            return;
    }
    const bool written = hive.modify([&](Node &root) {
        Node *key = walk(root, path);
        // The key went away (another process deleted it): nothing to write into.
        if (!key)
            return false;
        // All three data fields are overwritten, so nothing of a value's former type stays behind.
        KeyStoreFormat::Value &v = key->setValue(wanted.name, wanted.type);
        v.text = wanted.text;
        v.dword = wanted.dword;
        v.binary = wanted.binary;
        return true;
    });
    // Thrown after modify has returned, not from within the change, which has to let endBatch run
    // and release the lock.
    if (!written)
        throw ERegistryException(setFailure(wanted.name));
}

} // namespace

void RegistryKey::writeString(const QString &name, const QString &value)
{
    writeValue(m_root, m_open, m_openReadOnly, m_path, {name, RegValueType::String, value, 0, {}});
}

void RegistryKey::writeExpandString(const QString &name, const QString &value)
{
    writeValue(m_root, m_open, m_openReadOnly, m_path, {name, RegValueType::ExpandString, value, 0, {}});
}

void RegistryKey::writeInteger(const QString &name, qint32 value)
{
    writeValue(m_root, m_open, m_openReadOnly, m_path, {name, RegValueType::DWord, {}, quint32(value), {}});
}

void RegistryKey::writeBinary(const QString &name, const QByteArray &value)
{
    writeValue(m_root, m_open, m_openReadOnly, m_path, {name, RegValueType::Binary, {}, 0, value});
}
