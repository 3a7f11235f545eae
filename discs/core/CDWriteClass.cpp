/*
 * Measures folders, formats sizes, finds audio files and chooses which of a list of sizes go on a
 * disc. GetFolderSize walks the tree through open directory descriptors, while the two searches
 * use Qt's iterator. FillSelection builds a selection from nothing and ShrinkSelection thins out
 * an existing one; both work on plain size lists by index and touch no files.
 */
#include "CDWriteClass.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kGigabyte = kMegabyte * 1024;

// Sums below an open folder; the descriptor is consumed.
qint64 folderBytesAt(int dirFd)
{
    // On success the stream owns the descriptor and closedir closes it; on failure it must be
    // closed here. Each level of recursion keeps one open until its folder is done.
    DIR *dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    qint64 sum = 0;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat st {};
        // Looked up relative to the open folder, not by full path. An entry that has vanished
        // meanwhile is left out of the sum.
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW once more, since the entry may have become a link after fstatat.
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                sum += folderBytesAt(child);
        } else {
            sum += st.st_size;
        }
    }
    closedir(dir);
    return sum;
}

} // namespace

qint64 TCDWriteClass::GetFolderSize(const QString &folder)
{
    Total = 0;
    const QByteArray path = QFile::encodeName(folder);
    // Without O_NOFOLLOW, so the starting folder itself may be a link. If it cannot be opened the
    // total stays 0.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        Total = folderBytesAt(fd);
    return Total;
}

QString TCDWriteClass::FormatSize(bool asFloat, qint64 bytes)
{
    const QLocale locale;
    // Whole megabytes are compared, so 1024.5 MB still shows in MB and gigabytes begin at 1025 MB.
    // Without asFloat the remainder is dropped: 1999 MB gives "1 GB".
    if (bytes / kMegabyte <= 1024) {
        if (asFloat)
            return locale.toString(double(bytes) / kMegabyte, 'f', 2) + QStringLiteral(" MB");
        return QString::number(bytes / kMegabyte) + QStringLiteral(" MB");
    }
    if (asFloat)
        return locale.toString(double(bytes) / kGigabyte, 'f', 2) + QStringLiteral(" GB");
    return QString::number(bytes / kGigabyte) + QStringLiteral(" GB");
}

QStringList TCDWriteClass::ListSubFolders(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        result << it.filePath() + QLatin1Char('/');
    }
    return result;
}

bool TCDWriteClass::IsAudioFileName(const QString &fileName)
{
    static const QStringList extensions = {QStringLiteral(".mp2"), QStringLiteral(".mp3"),
                                           QStringLiteral(".mpc"), QStringLiteral(".mp+"),
                                           QStringLiteral(".ogg")};
    const QString tail = fileName.right(4);
    return extensions.contains(tail);
}

QStringList TCDWriteClass::GetAudioFiles(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (IsAudioFileName(it.fileName()))
            result << it.filePath();
    }
    return result;
}

QList<bool> TCDWriteClass::FillSelection(const QList<qint64> &sizes, qint64 capacity)
{
    const qsizetype count = sizes.size();
    QList<bool> checked(count, false);
    if (capacity <= 0)
        return checked;
    qint64 selected = 0;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < count; ++i) {
        // Strictly below: a sum that exactly reaches the capacity does not fit.
        if (sizes[i] + selected < capacity) {
            checked[i] = true;
            selected += sizes[i];
        } else {
            candidates.append(i);
        }
    }
    // With sizes 400, 300, 500, 350 and capacity 1000 the first pass checks 400 and 300. Here 400
    // gives way to 500 (sum 800), then 300 to 350 (sum 850). A row swapped in further down can be
    // swapped again when i reaches it.
    for (qsizetype i = 0; i < count && !candidates.isEmpty(); ++i) {
        if (!checked[i])
            continue;
        qsizetype best = -1;
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const qint64 size = sizes[candidates[c]];
            if (size > sizes[i] && selected - sizes[i] + size < capacity &&
                (best < 0 || size > sizes[candidates[best]]))
                best = c;
        }
        if (best < 0)
            continue;
        const qsizetype row = candidates.takeAt(best);
        checked[i] = false;
        checked[row] = true;
        selected += sizes[row] - sizes[i];
    }
    return checked;
}

qint64 TCDWriteClass::ShrinkSelection(const QList<qint64> &sizes, QList<bool> &checked, qint64 capacity)
{
    qint64 selected = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        if (checked.value(i))
            selected += sizes[i];
    // With 400, 300 and 500 checked and capacity 800, dropping the 400 brings 1200 to 800 and the
    // loop stops.
    for (qsizetype i = 0; i < sizes.size() && selected > capacity; ++i) {
        if (checked[i]) {
            checked[i] = false;
            selected -= sizes[i];
        }
    }
    return selected;
}
