/*
 * Copies, moves, renames, trashes and creates files and folders through Linux system calls and
 * returns the outcome of each item as a value. A move tries a rename that refuses an existing
 * target, then merges, replaces or copies and deletes, as the error and the collision mode call
 * for. A reported move or removal goes first to the record of file changes and then to the change
 * hook, a written file to the hook only. Batches are counted per thread; the end of the outermost
 * one flushes the record once and then runs the callbacks that waited for it.
 */
#include "FileOps.h"

#include "FileChangeRecord.h"
#include "TranslationEngine.h"

#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <exception>
#include <utility>
#include <vector>

namespace FileOps {

namespace {

// Paths travel as the file system's own bytes, so a name that is not valid UTF-8
// is copied as it is instead of being mangled on the way.
using Path = QByteArray;

Path native(const QString &path)
{
    return QFile::encodeName(path);
}

QString shown(const Path &path)
{
    return QFile::decodeName(path);
}

TChangeHook &changeHook()
{
    static TChangeHook hook;
    return hook;
}

struct TBatchState {
    // Counts nested batches; only the return to 0 flushes and runs the callbacks.
    int Depth = 0;
    // Set when a change was appended without a flush, so a batch that recorded nothing does not
    // touch the disk.
    bool Unsynced = false;
    std::vector<std::function<void()>> Settled;
};

// One state per thread, so it needs no lock, and a batch on one thread does not hold back the
// flushes of another.
TBatchState &batchState()
{
    thread_local TBatchState state;
    return state;
}

// The files have already changed when this runs, so a failed recording is logged and not returned.
// The hook comes second, to find the reason in NotRecorded.
void tell(TFileChange::TKind kind, const QString &path, const QString &target = QString(), bool folder = false)
{
    TFileChange change{kind, path, target, folder, QString()};
    if (kind != TFileChange::Written) {
        TBatchState &batch = batchState();
        const bool sync = batch.Depth == 0;
        if (FileChangeRecord::Append(change, &change.NotRecorded, sync))
            batch.Unsynced = batch.Unsynced || !sync;
        else
            Log(QStringLiteral("Not in the record of file changes: %1: %2").arg(path, change.NotRecorded),
                LogLevel::Error);
    }
    if (changeHook())
        changeHook()(change);
}

void tellMoved(const Path &from, const Path &to, bool folder)
{
    tell(TFileChange::Moved, shown(from), shown(to), folder);
}

// A folder, or a link to one: the rows below its name go with it.
bool namesFolder(const Path &path)
{
    struct stat st;
    // stat follows links, unlike lstat, so a link to a folder answers true.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

Path joined(const Path &folder, const Path &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
Path parentOf(const Path &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? Path("/") : path.left(slash);
}

// Without a slash lastIndexOf gives -1, and the whole path is the name.
Path nameOf(const Path &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString text(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Operations"), id,
                                                    QString::fromUtf8(english));
}

QString existsText()
{
    return text(1, "a file or folder of that name already exists");
}

// Why one step failed: a system error, or a reason of our own, and where.
struct Failure {
    int error = 0;
    QString reason;
    // Callers compare this with the target: EEXIST there is a clash over the item's own name,
    // while EEXIST further down is an ordinary failure.
    Path at;

    explicit operator bool() const { return error != 0 || !reason.isEmpty(); }
    QString describe(const Path &item) const
    {
        const QString why = reason.isEmpty() ? qt_error_string(error) : reason;
        // The item is named beside this text already, so the path is added only when the trouble
        // lies elsewhere, such as deep in a folder.
        if (at.isEmpty() || at == item)
            return why;
        return QStringLiteral("%1 (%2)").arg(why, shown(at));
    }
};

// errno is read at the call, so this has to run before a close or unlink can change it.
Failure sysFailure(const Path &at, int error = errno)
{
    return Failure{error, QString(), at};
}

bool lstatOf(const Path &path, struct stat &st)
{
    return ::lstat(path.constData(), &st) == 0;
}

// A link whose target is gone counts too, since its name is taken.
bool exists(const Path &path)
{
    struct stat st;
    return lstatOf(path, st);
}

// False for a link to a folder, unlike namesFolder: a merge does not go through such a link, and
// undo must unlink it.
bool isRealFolder(const Path &path)
{
    struct stat st;
    return lstatOf(path, st) && S_ISDIR(st.st_mode);
}

// The entries of a folder, without "." and "..".
bool listFolder(const Path &folder, std::vector<Path> &names, Failure &failure)
{
    // The names are gathered in full and the folder closed before a caller touches the entries, so
    // moves and deletions do not disturb the listing and deep trees keep no descriptors open.
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        failure = sysFailure(folder);
        return false;
    }
    // readdir gives null both at the end and on an error. Only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const Path name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error) {
        failure = sysFailure(folder, error);
        return false;
    }
    return true;
}

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE where the file
// system knows it, else a hard link and unlink for files, which fails on an
// existing target just the same. Only a folder on such a file system is left
// with a check before the rename. 0 or the error.
int renameNoReplace(const Path &from, const Path &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // These three say that the call or its flag is not supported. Others, such as EEXIST and
    // EXDEV, go back to the caller, who picks the next step by them.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    struct stat st;
    if (!lstatOf(from, st))
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return 0;
            // The source could not be removed, so the new name is withdrawn again and the file
            // does not stay under two names. errno is saved first because that unlink may change
            // it.
            const int unlinkError = errno;
            ::unlink(to.constData());
            return unlinkError;
        }
        // A file system without hard links goes on to the check and the plain rename below.
        if (errno != EPERM && errno != EOPNOTSUPP)
            return errno;
    }
    if (exists(to))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Errors that copy_file_range can only have met on the side it writes.
bool isWriteError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// Creates `to` with O_EXCL and copies the bytes, mode and times of `from`. With
// durable the data reaches the disk before we return (a move deletes the source
// right after). A partial copy is removed.
Failure copyRegularFile(const Path &from, const Path &to, const struct stat &st, bool durable)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return sysFailure(from);
    // O_EXCL refuses an existing name, even a link that leads nowhere. The copy is readable by its
    // owner alone until it is complete and gets its real mode.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const Failure failure = sysFailure(to);
        ::close(in);
        return failure;
    }
    Failure failure;
    bool plainCopy = false;
    qint64 copied = 0;
    for (;;) {
        ssize_t n = 0;
        // Which side failed: a full disk is the copy's fault, not the source's.
        const Path *failedAt = &from;
        if (!plainCopy) {
            // Null offsets make the kernel use and advance the positions of both files, at most 1
            // GiB a call.
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            // Falls back to read and write only while nothing has been copied: both positions are
            // still at the start then, so beginning again loses and doubles nothing.
            if (n < 0 && copied == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                 errno == EPERM)) {
                plainCopy = true;
                continue;
            }
            if (n < 0 && isWriteError(errno))
                failedAt = &to;
        } else {
            char buffer[1 << 16];
            n = ::read(in, buffer, sizeof buffer);
            // A write may take less than it was given. If 40000 of 65536 bytes go out, the next
            // pass writes the other 25536 from offset 40000.
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(out, buffer + written, size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    // A write that takes nothing and says no more is out of room.
                    if (w == 0)
                        errno = ENOSPC;
                    // Hands the failed write to the check shared by both ways of copying, with
                    // errno still set.
                    n = -1;
                    failedAt = &to;
                    break;
                }
                written += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = sysFailure(*failedAt);
            break;
        }
        if (n == 0)
            break;
        copied += n;
    }
    if (!failure) {
        // Set after the last byte, because writing would change the modification time again.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::fchmod(out, st.st_mode & 07777);
        ::futimens(out, times);
        if (durable && ::fsync(out) != 0)
            failure = sysFailure(to);
    }
    ::close(in);
    // Some file systems report a failed write only on close, so a copy counts as complete only
    // after this.
    if (::close(out) != 0 && !failure)
        failure = sysFailure(to);
    // Reached only when this call created the file itself; an existing target has returned above
    // and is left alone.
    if (failure)
        ::unlink(to.constData());
    return failure;
}

// One file, link or other non-folder entry; fails on an existing target.
Failure copyEntry(const Path &from, const Path &to, const struct stat &st, bool durable)
{
    if (S_ISREG(st.st_mode))
        return copyRegularFile(from, to, st, durable);
    if (S_ISLNK(st.st_mode)) {
        // Some file systems give 0 as the size of a link, hence room for at least 255 bytes. The
        // text is copied as it stands, so a relative link stays relative.
        QByteArray link(qMax<qsizetype>(st.st_size, 255) + 1, '\0');
        const ssize_t n = ::readlink(from.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return sysFailure(from);
        link.truncate(n);
        if (::symlink(link.constData(), to.constData()) != 0)
            return sysFailure(to);
        return {};
    }
    // Devices, pipes and sockets are no files to copy.
    return sysFailure(from, EOPNOTSUPP);
}

// Replaces the existing file `to` with a copy of `from`: the copy is written
// beside it under a temporary name and renamed over it, so the old file stays
// whole until the new one is.
Failure replaceWithCopy(const Path &from, const Path &to, const struct stat &st, bool durable)
{
    for (int n = 0;; ++n) {
        // For "/m/a.mp3" this is "/m/.a.mp3.part0", then ".part1" and so on. It must lie in the
        // same folder, as a rename cannot cross file systems.
        const Path temporary = joined(parentOf(to), "." + nameOf(to) + ".part" + Path::number(n));
        const Failure failure = copyEntry(from, temporary, st, durable);
        // Only a clash over the temporary name itself tries the next number.
        if (failure.error == EEXIST && failure.at == temporary && n < 1000)
            continue;
        if (failure)
            return failure;
        if (::rename(temporary.constData(), to.constData()) != 0) {
            const Failure renameFailure = sysFailure(to);
            ::unlink(temporary.constData());
            return renameFailure;
        }
        return {};
    }
}

// Made for a single run: m_created lists what was made, in order, and a second run that failed
// would also take back the first one's files.
class TreeCopy {
public:
    TreeCopy(bool merge, bool durable) : m_merge(merge), m_durable(durable) {}

    Failure run(const Path &from, const Path &to)
    {
        const Failure failure = copy(from, to);
        if (failure)
            undo();
        return failure;
    }

private:
    Failure copy(const Path &from, const Path &to)
    {
        struct stat st;
        if (!lstatOf(from, st))
            return sysFailure(from);
        if (!S_ISDIR(st.st_mode)) {
            struct stat existing;
            if (m_merge && lstatOf(to, existing)) {
                if (S_ISDIR(existing.st_mode))
                    return Failure{0, text(3, "a folder of that name is in the way"), to};
                // Not added to m_created: undo would delete the new file without being able to
                // bring the old one back.
                return replaceWithCopy(from, to, st, m_durable);
            }
            const Failure failure = copyEntry(from, to, st, m_durable);
            // Listed only on success, since a file copy that fails removes its own partial file.
            if (!failure)
                m_created.push_back(to);
            return failure;
        }
        bool createdHere = false;
        // Made with full rights for the owner, so that a folder whose source is read-only, such as
        // 0555, can be filled.
        if (::mkdir(to.constData(), 0700) == 0) {
            createdHere = true;
            // Listed before its contents, so that undo, going backwards, empties the folder before
            // it removes it.
            m_created.push_back(to);
        } else if (errno != EEXIST || !m_merge || !isRealFolder(to)) {
            return errno == EEXIST && m_merge ? Failure{0, text(4, "a file of that name is in the way"), to}
                                              : sysFailure(to);
        }
        std::vector<Path> names;
        Failure failure;
        if (!listFolder(from, names, failure))
            return failure;
        for (const Path &name : names) {
            failure = copy(joined(from, name), joined(to, name));
            if (failure)
                return failure;
        }
        // Only now, because each new entry changes the folder's time and the source's mode may
        // forbid adding any. A folder that was merged into keeps its own mode and times.
        if (createdHere) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::chmod(to.constData(), st.st_mode & 07777);
            ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
        }
        return {};
    }

    // Removes what this copy created, newest first; what a merge replaced stays.
    void undo()
    {
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            // rmdir takes empty folders only, so one that has received other entries meanwhile
            // stays with them.
            if (isRealFolder(*it))
                ::rmdir(it->constData());
            else
                ::unlink(it->constData());
        }
    }

    bool m_merge;
    bool m_durable;
    std::vector<Path> m_created;
};

// Deletes a tree without following links; the first failure stops it.
Failure removeTree(const Path &path)
{
    struct stat st;
    // lstat sees a link as the link, so it is unlinked and the folder it points to is not entered.
    if (!lstatOf(path, st))
        return sysFailure(path);
    if (S_ISDIR(st.st_mode)) {
        std::vector<Path> names;
        Failure failure;
        if (!listFolder(path, names, failure))
            return failure;
        for (const Path &name : names) {
            failure = removeTree(joined(path, name));
            if (failure)
                return failure;
        }
        return ::rmdir(path.constData()) == 0 ? Failure() : sysFailure(path);
    }
    return ::unlink(path.constData()) == 0 ? Failure() : sysFailure(path);
}

// At most one of the two is set, as a source is deleted only once its target is complete.
struct Moved {
    Failure failure;
    Failure leftOver; // the item is at its target, but part of the source stayed
};

// Across file systems: the full copy first, then the source goes.
Moved moveByCopy(const Path &from, const Path &to, bool merge)
{
    Moved moved;
    // A failed copy takes back what it created, and the source has not been touched.
    moved.failure = TreeCopy(merge, true).run(from, to);
    if (!moved.failure)
        moved.leftOver = removeTree(from);
    return moved;
}

// Declared ahead because it and moveEntry call each other.
Moved moveMerging(const Path &from, const Path &to);

// Moves one entry to `to`; with merge an existing folder is merged into and an
// existing file replaced.
Moved moveEntry(const Path &from, const Path &to, bool merge)
{
    const int error = renameNoReplace(from, to);
    if (error == 0)
        return {};
    if (error == EXDEV)
        return moveByCopy(from, to, merge);
    // Without merge the failure is placed at the target, which is how CopyOrMoveTo recognises a
    // taken name and tries a numbered one.
    if (error != EEXIST || !merge)
        return {sysFailure(merge ? from : to, error), {}};
    struct stat source;
    struct stat target;
    if (!lstatOf(from, source) || !lstatOf(to, target))
        return {sysFailure(from), {}};
    const bool sourceIsFolder = S_ISDIR(source.st_mode);
    // A file and a folder cannot replace each other, not even when merging.
    if (sourceIsFolder != S_ISDIR(target.st_mode))
        return {Failure{0,
                        sourceIsFolder ? text(4, "a file of that name is in the way")
                                       : text(3, "a folder of that name is in the way"),
                        to},
                {}};
    if (sourceIsFolder)
        return moveMerging(from, to);
    // Here the plain rename is wanted: it replaces the existing file in one step.
    if (::rename(from.constData(), to.constData()) == 0)
        return {};
    if (errno != EXDEV)
        return {sysFailure(from), {}};
    Moved moved;
    moved.failure = replaceWithCopy(from, to, source, true);
    // The target is whole by now, so a source that will not go is a left-over and not a failure.
    if (!moved.failure && ::unlink(from.constData()) != 0)
        moved.leftOver = sysFailure(from);
    return moved;
}

Moved moveMerging(const Path &from, const Path &to)
{
    std::vector<Path> names;
    Moved moved;
    if (!listFolder(from, names, moved.failure))
        return moved;
    // Stops at the first entry that fails or leaves something behind, so the source folder is
    // removed only after each entry has gone over.
    for (const Path &name : names) {
        moved = moveEntry(joined(from, name), joined(to, name), true);
        if (moved.failure || moved.leftOver)
            return moved;
    }
    // Fails when entries have appeared in the folder meanwhile; they stay, and the folder is
    // reported as left over.
    if (::rmdir(from.constData()) != 0)
        moved.leftOver = sysFailure(from);
    return moved;
}

// The path with its folder resolved (the last component is kept as it is, so a
// link is the link and not what it points to).
Path resolvedParent(const Path &path)
{
    // If "/m" is a link to "/data", then "/m/a" becomes "/data/a". A folder that cannot be
    // resolved gives the path back unchanged.
    const Path parent = parentOf(path);
    char *resolved = ::realpath(parent.constData(), nullptr);
    if (!resolved)
        return path;
    const Path result = joined(Path(resolved), nameOf(path));
    ::free(resolved);
    return result;
}

Path withoutTrailingSlashes(Path path)
{
    // With a slash at the end lstat would follow a link to a folder and nameOf would be empty. The
    // root keeps its only slash.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

TItemResult failed(const QString &source, const QString &why)
{
    TItemResult result;
    result.Source = source;
    result.Kind = TResultKind::Failed;
    result.Error = why;
    return result;
}

} // namespace

bool IsValidName(const QString &name)
{
    // A zero character would end the name early in the system calls, and a slash would lead into
    // another folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// With 2, "a.b.mp3" becomes "a.b (2).mp3", ".hidden" becomes ".hidden (2)" and a folder "Vol.1"
// becomes "Vol.1 (2)".
QString NumberedName(const QString &name, int n, bool isFolder)
{
    const QString number = QStringLiteral(" (%1)").arg(n);
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

TItemResult CopyOrMoveTo(const QString &source, const QString &target, bool move, TCollision collision)
{
    const Path from = withoutTrailingSlashes(native(QDir::cleanPath(QFileInfo(source).absoluteFilePath())));
    const Path wanted = withoutTrailingSlashes(native(QDir::cleanPath(QFileInfo(target).absoluteFilePath())));
    struct stat st;
    if (source.isEmpty() || !lstatOf(from, st))
        return failed(source, text(2, "it does not exist"));
    if (target.isEmpty() || from == "/" || wanted == "/")
        return failed(source, qt_error_string(EINVAL));
    struct stat folderStat;
    // stat and not lstat, because a link to a folder is a good place to put things.
    if (::stat(parentOf(wanted).constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return failed(source, qt_error_string(ENOTDIR));

    // Both folders are resolved, so that one place reached through different links compares equal.
    // The slash added in the check below keeps "/ab" from passing for something inside "/a".
    const Path realSource = resolvedParent(from);
    const Path realTarget = resolvedParent(wanted);
    const bool isFolder = S_ISDIR(st.st_mode);
    // Must be asked before the move, since nothing is left at this name afterwards.
    const bool folderName = namesFolder(from);
    // Windows' shell refused these; a plain recursive copy would never end.
    if (isFolder && realTarget.startsWith(realSource + '/'))
        return failed(source,
                      text(5, "a folder cannot be copied or moved into itself or a folder inside it"));
    // Onto itself: only a copy under a new name makes sense.
    if (realTarget == realSource && (move || collision != TCollision::Rename))
        return failed(source, text(6, "the source and the target are the same"));

    const QString name = QFile::decodeName(nameOf(wanted));
    const Path folder = parentOf(wanted);
    Path to = wanted;
    // Tries the name and looks at the error, instead of checking first, so a name taken in between
    // is noticed. After "a.mp3" come "a (2).mp3" and "a (3).mp3", each made from the wanted name.
    for (int n = 2;; ++n) {
        Failure failure;
        Failure leftOver;
        if (move) {
            const Moved moved = moveEntry(from, to, collision == TCollision::Merge);
            failure = moved.failure;
            leftOver = moved.leftOver;
        } else {
            // Not flushed to the disk, since the source stays where it is.
            failure = TreeCopy(collision == TCollision::Merge, false).run(from, to);
        }
        // Someone else's name: take the next number (also when it appeared just now).
        if (failure.error == EEXIST && failure.at == to && collision == TCollision::Rename && n < 10000) {
            to = joined(folder, native(NumberedName(name, n, isFolder)));
            continue;
        }
        TItemResult result;
        result.Source = source;
        if (failure) {
            result.Kind = TResultKind::Failed;
            result.Error =
                failure.error == EEXIST && failure.at == to ? existsText() : failure.describe(from);
            return result;
        }
        result.Target = shown(to);
        result.Kind = to == wanted ? TResultKind::Done : TResultKind::Renamed;
        if (move)
            tellMoved(from, to, folderName);
        // The item still counts as moved; FailureText shows the error of such an item as well.
        if (leftOver)
            result.Error = text(7, "moved, but the source could not be removed completely: %s")
                               .replace(QLatin1String("%s"), leftOver.describe(from));
        return result;
    }
}

TResults CopyOrMove(const QStringList &sources, const QString &destinationFolder, bool move,
                    TCollision collision, const TProgress &progress)
{
    // Lives until the return, so many moves cost one flush of the record, and what waits for the
    // batch runs after the last item.
    const TChangeBatch batch;
    TResults results;
    // Checked once, yet a bad folder still gives each source a failed result of its own.
    const bool folderOk = QFileInfo(destinationFolder).isDir();
    for (int i = 0; i < sources.size(); ++i) {
        const QString &source = sources.at(i);
        if (progress && !progress(i, int(sources.size()))) {
            // The rest are listed as cancelled, so there is one result per source, in the same
            // order.
            for (int j = i; j < sources.size(); ++j) {
                TItemResult cancelled;
                cancelled.Source = sources.at(j);
                cancelled.Kind = TResultKind::Cancelled;
                results.append(cancelled);
            }
            break;
        }
        if (!folderOk) {
            results.append(failed(source, qt_error_string(ENOTDIR)));
            continue;
        }
        // cleanPath drops a slash at the end, without which fileName would be empty.
        const QString name = QFileInfo(QDir::cleanPath(source)).fileName();
        results.append(CopyOrMoveTo(source, QDir(destinationFolder).filePath(name), move, collision));
    }
    return results;
}

QString TrashQuestion(const QStringList &paths)
{
    const std::shared_ptr<TTranslationEngine> language = TTranslationEngine::Create();
    if (paths.size() == 1)
        return language
            ->GetTextDef(QStringLiteral("File Commands"), 16,
                         QStringLiteral("Do you want to move %s to the trash?"))
            .replace(QStringLiteral("%s"), QFileInfo(paths.first()).fileName());
    return language
        ->GetTextDef(QStringLiteral("File Commands"), 1,
                     QStringLiteral("Do you want to move the %d selected files to the trash?"))
        .replace(QStringLiteral("%d"), QString::number(paths.size()));
}

TResults Trash(const QStringList &paths, const TProgress &progress)
{
    const TChangeBatch batch;
    TResults results;
    for (int i = 0; i < paths.size(); ++i) {
        TItemResult result;
        result.Source = paths.at(i);
        if (progress && !progress(i, int(paths.size()))) {
            for (int j = i; j < paths.size(); ++j) {
                result.Source = paths.at(j);
                result.Kind = TResultKind::Cancelled;
                results.append(result);
            }
            break;
        }
        const Path path =
            withoutTrailingSlashes(native(QDir::cleanPath(QFileInfo(result.Source).absoluteFilePath())));
        // A link that leads nowhere exists in this sense and can be trashed.
        if (result.Source.isEmpty() || !exists(path)) {
            results.append(failed(result.Source, text(2, "it does not exist")));
            continue;
        }
        // Asked beforehand, because the path no longer tells once the item is in the trash.
        const bool folder = namesFolder(path);
        if (QFile::moveToTrash(shown(path))) {
            result.Kind = TResultKind::Done;
            tell(TFileChange::Removed, shown(path), QString(), folder);
        } else {
            result.Kind = TResultKind::Failed;
            result.Error = text(8, "it could not be moved to the trash");
        }
        results.append(result);
    }
    return results;
}

TItemResult Rename(const QString &path, const QString &newName)
{
    if (!IsValidName(newName))
        return failed(path, text(9, "the name is not valid"));
    const Path from = withoutTrailingSlashes(native(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    if (path.isEmpty() || from == "/" || !exists(from))
        return failed(path, text(2, "it does not exist"));
    const Path to = joined(parentOf(from), native(newName));
    TItemResult result;
    result.Source = path;
    // The same name is a success with nothing to report; the rename below would find the item
    // itself in the way.
    if (to == from) {
        result.Kind = TResultKind::Done;
        result.Target = shown(to);
        return result;
    }
    const bool folder = namesFolder(from);
    const int error = renameNoReplace(from, to);
    if (error != 0)
        return failed(path, error == EEXIST ? existsText() : qt_error_string(error));
    result.Kind = TResultKind::Done;
    result.Target = shown(to);
    tellMoved(from, to, folder);
    return result;
}

void SetChangeHook(TChangeHook hook)
{
    // Replaces the hook set before; an empty one turns the calls off.
    changeHook() = std::move(hook);
}

TChangeBatch::TChangeBatch()
{
    ++batchState().Depth;
}

TChangeBatch::~TChangeBatch()
{
    // The state belongs to the thread, so a batch has to end on the thread that began it.
    TBatchState &batch = batchState();
    if (--batch.Depth > 0)
        return;
    // Flushed before the callbacks run, so they find the batch's changes on the disk unless the
    // flush failed.
    if (std::exchange(batch.Unsynced, false)) {
        QString error;
        if (!FileChangeRecord::Sync(&error))
            Log(QStringLiteral("The record of file changes may not be on the disk: ") + error, LogLevel::Error);
    }
    // What runs may start a batch of its own, with its own waiters.
    for (const std::function<void()> &settled : std::exchange(batch.Settled, {})) {
        // An exception that leaves a destructor ends the program. Caught here, it also leaves the
        // remaining callbacks their turn.
        try {
            settled();
        } catch (const std::exception &e) {
            Log(QStringLiteral("After a batch of file changes: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        }
    }
}

void WhenSettled(std::function<void()> settled)
{
    if (!settled)
        return;
    TBatchState &batch = batchState();
    // Outside a batch it runs at once, inside the caller; within one, callbacks wait for the
    // outermost end and run in the order they were added.
    if (batch.Depth == 0)
        settled();
    else
        batch.Settled.push_back(std::move(settled));
}

void TellWritten(const QString &path)
{
    if (path.isEmpty())
        return;
    // Brought to the same form as the paths of moves and removals, so a listener can compare them.
    const QString clean =
        shown(withoutTrailingSlashes(native(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))));
    tell(TFileChange::Written, clean);
}

TItemResult CreateFolder(const QString &parentFolder, const QString &name)
{
    const QString path = QDir(parentFolder).filePath(name);
    if (!IsValidName(name))
        return failed(path, text(9, "the name is not valid"));
    // mkdir makes one level only and fails on an existing name itself, so no check is needed
    // before it. The process's umask narrows the mode.
    if (::mkdir(native(path).constData(), 0777) != 0)
        return failed(path, errno == EEXIST ? existsText() : qt_error_string(errno));
    TItemResult result;
    result.Source = path;
    result.Target = path;
    result.Kind = TResultKind::Done;
    return result;
}

QString FailureText(const TResults &results)
{
    QStringList lines;
    for (const TItemResult &result : results) {
        // Takes in items that were moved but left part of the source behind; cancelled ones are
        // not listed.
        if (result.Kind == TResultKind::Failed || (result.Succeeded() && !result.Error.isEmpty()))
            lines.append(QStringLiteral("%1: %2").arg(result.Source, result.Error));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace FileOps
