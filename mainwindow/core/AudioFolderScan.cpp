/*
 * Collects audio files from one folder or a whole tree, going through the folders once per mask.
 * addMatches reads a single folder; ScanFolder calls it directly, while ScanTree goes through
 * walk, which recurses into the subfolders it returns. Results add up in the two lists over
 * successive scans until Clear is called. The cancelled mark also lasts until then, so a tree scan
 * after a cancelled one needs Clear first.
 */
#include "AudioFolderScan.h"

#include "database/core/FileGatherer.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/NaturalSort.h"
#include "foundation/core/PathHelpers.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// Files of this size or less hold no audio worth listing.
constexpr qint64 kSmallestAudioFile = 417;

// The file system's own order is no order to a reader: 01, 03, 02.
void sortNaturally(QStringList &names)
{
    // Stable, so names that compare equal stay in the order in which they were read.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
}

// Owns the directory handle; a copy would close it twice. next and fd may be called only when
// isOpen is true.
class FolderReader {
public:
    explicit FolderReader(const QString &folder) : m_dir(::opendir(QFile::encodeName(folder).constData())) {}
    ~FolderReader()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    dirent *next() { return ::readdir(m_dir); }
    int fd() const { return ::dirfd(m_dir); }

private:
    DIR *m_dir;
};

// Compares the bytes exactly, so ".hidden" passes. Letting "." or ".." through would make the walk
// run in circles.
bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A real folder, not a link to one.
bool isFolderEntry(const FolderReader &reader, const dirent &entry)
{
    // A link has a type of its own, so it is not taken for a folder. Some file systems leave the
    // type unknown, and only then is the entry itself looked up, again without following a link.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(reader.fd(), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

const QStringList &TAudioFolderScan::Masks()
{
    static const QStringList masks = {QStringLiteral("*.MP?"), QStringLiteral("*.OGG"),
                                      QStringLiteral("*.WMA")};
    return masks;
}

void TAudioFolderScan::Clear()
{
    m_files.clear();
    m_folders.clear();
    m_cancelled = false;
}

bool TAudioFolderScan::addMatches(const QString &folder, const QString &mask, QStringList *subfolders)
{
    // The path is later joined to the names as it stands, so it must end with "/".
    FolderReader reader(folder);
    if (!reader.isOpen())
        return false;
    bool matched = false;
    QStringList files;
    QStringList folders;
    while (const dirent *entry = reader.next()) {
        if (isDotEntry(entry->d_name))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (isFolderEntry(reader, *entry)) {
            folders << name;
            continue;
        }
        if (!TFileGatherer::MatchesMask(name, mask))
            continue;
        // Links count as what they point to; a dangling one or a link to a folder is no file.
        struct stat st {};
        if (::fstatat(reader.fd(), entry->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode))
            continue;
        // Set before the size and extension tests: a folder whose only match is a 100 byte "a.mp3"
        // still counts as matched but adds no file.
        matched = true;
        if (st.st_size > kSmallestAudioFile && IsSupportedAudioFile(name))
            files << name;
    }
    sortNaturally(files);
    for (const QString &name : std::as_const(files))
        m_files << folder + name;
    if (subfolders) {
        sortNaturally(folders);
        for (const QString &name : std::as_const(folders))
            *subfolders << folder + name + QLatin1Char('/');
    }
    return matched;
}

void TAudioFolderScan::ScanFolder(const QString &folder)
{
    const QString own = PathHelpers::WithTrailingSlash(folder, PathHelpers::TEmptyFolder::Root);
    m_folders << own;
    for (const QString &mask : Masks())
        addMatches(own, mask, nullptr);
}

bool TAudioFolderScan::ScanTree(const QString &folder)
{
    for (const QString &mask : Masks())
        walk(PathHelpers::WithTrailingSlash(folder, PathHelpers::TEmptyFolder::Root), mask);
    return m_cancelled;
}

void TAudioFolderScan::walk(const QString &folder, const QString &mask)
{
    // Once cancelled, the calls still open return here without asking the query again.
    if (m_cancelled)
        return;
    if (m_cancelQuery && m_cancelQuery()) {
        m_cancelled = true;
        return;
    }
    QStringList subfolders;
    // The folder's own files are added before those of its subfolders. An unreadable folder gives
    // no match and no subfolders, and the walk goes on with its neighbours.
    if (addMatches(folder, mask, &subfolders))
        m_folders << folder;
    for (const QString &subfolder : std::as_const(subfolders))
        walk(subfolder, mask);
}
