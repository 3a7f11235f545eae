/*
 * Lists the non-empty regular files of a folder, and of its subfolders if asked, whose names fit a
 * list of wildcard masks. The constructor splits and case-folds the masks; each Gather call then
 * makes a fresh Walk, which collects files into one bucket per mask and appends the buckets in
 * mask order. With "*.MP3;*.OGG" the MP3 files of all folders come before the first OGG file, and
 * a file fitting two masks is listed twice.
 */
#include "FileGatherer.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString TFileGatherer::AudioMasks = QStringLiteral("*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA");

namespace {

// Both texts already case-folded.
bool wildcardMatch(QStringView name, QStringView mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            // The star stands for nothing at first; both positions are kept for a later mismatch
            // to return to.
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            // Lets the last star take one more character and tries again. With "*.mp3" and
            // "x.mp.mp3" the first ".mp" fails at the second dot, and the retries go on to the
            // final ".mp3".
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match the empty text, so "a.mp" fits "*.mp*".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &) const = default;
};

size_t qHash(const FolderId &id, size_t seed = 0)
{
    return ::qHash(std::pair<quint64, quint64>(quint64(id.device), quint64(id.inode)), seed);
}

class Walk {
public:
    Walk(const QStringList &foldedMasks, bool recursive)
        : m_masks(foldedMasks), m_recursive(recursive), m_found(size_t(foldedMasks.size()))
    {
    }

    void Folder(const QString &folder)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat self {};
        // Device and inode identify a folder whatever its path, so one reached again, as through a
        // bind mount, is not read twice and cannot loop the walk.
        if (::fstat(fd, &self) != 0 || m_entered.contains({self.st_dev, self.st_ino})) {
            ::close(fd);
            return;
        }
        m_entered.insert({self.st_dev, self.st_ino});
        // On success the stream owns fd; on failure it is still ours to close.
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }

        QString prefix = folder;
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');

        // The raw bytes are kept beside the decoded name, because a name that does not decode
        // cleanly could not be turned back for fstatat.
        std::vector<std::pair<QString, QByteArray>> files;
        std::vector<QString> folders;
        while (const dirent *entry = ::readdir(dir)) {
            const char *raw = entry->d_name;
            if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            // Some file systems do not report the type. The link itself is examined here, so that
            // a link to a folder is not entered.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISLNK(st.st_mode) ? DT_LNK
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : 0;
            }
            if (type == DT_DIR) {
                // Hidden folders are skipped, but hidden files are not.
                if (m_recursive && raw[0] != '.')
                    folders.push_back(QFile::decodeName(raw));
            } else if (type == DT_REG || type == DT_LNK) {
                // A link is taken for what it points to, below; folder links are never entered.
                files.emplace_back(QFile::decodeName(raw), QByteArray(raw));
            }
        }

        // Compares UTF-16 code units, so "B.mp3" comes before "a.mp3".
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[name, rawName] : files) {
            const QString folded = name.toCaseFolded();
            bool statted = false;
            bool wanted = false;
            for (qsizetype k = 0; k < m_masks.size(); ++k) {
                if (!wildcardMatch(folded, m_masks.at(k)))
                    continue;
                // The file is examined once, at its first fitting mask, and links are followed:
                // one to a folder, an empty file or nothing is dropped.
                if (!statted) {
                    statted = true;
                    struct stat st {};
                    wanted = ::fstatat(fd, rawName.constData(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
                             st.st_size > 0;
                }
                if (wanted)
                    m_found[size_t(k)].push_back(prefix + name);
            }
        }
        ::closedir(dir); // closes fd too

        // The folder is closed before its subfolders are entered, so a deep tree does not hold a
        // descriptor for each level.
        std::sort(folders.begin(), folders.end());
        for (const QString &name : folders)
            Folder(prefix + name);
    }

    void AppendTo(QStringList &out) const
    {
        for (const std::vector<QString> &bucket : m_found)
            for (const QString &file : bucket)
                out.append(file);
    }

private:
    // Only a reference, so the mask list must outlive the Walk.
    const QStringList &m_masks;
    bool m_recursive;
    std::vector<std::vector<QString>> m_found;
    QSet<FolderId> m_entered;
};

} // namespace

TFileGatherer::TFileGatherer(const QString &maskList) : m_masks(SplitMasks(maskList))
{
    for (const QString &mask : std::as_const(m_masks))
        m_foldedMasks << mask.toCaseFolded();
}

QStringList TFileGatherer::SplitMasks(const QString &maskList)
{
    QStringList masks;
    // Empty pieces are dropped: "*.mp3;; *.ogg" gives "*.MP3" and "*.OGG".
    for (const QString &piece : maskList.split(QLatin1Char(';'))) {
        const QString mask = piece.trimmed();
        if (!mask.isEmpty())
            masks << mask.toUpper();
    }
    return masks;
}

bool TFileGatherer::MatchesMask(const QString &name, const QString &mask)
{
    return wildcardMatch(name.toCaseFolded(), mask.toCaseFolded());
}

void TFileGatherer::Gather(const QString &folder, bool recursive, QStringList &files) const
{
    // The caller's list stays untouched here; otherwise the files found are added behind what it
    // holds.
    if (folder.isEmpty() || m_masks.isEmpty())
        return;
    Walk walk(m_foldedMasks, recursive);
    walk.Folder(folder);
    walk.AppendTo(files);
}

QStringList TFileGatherer::Gather(const QString &folder, bool recursive) const
{
    QStringList files;
    Gather(folder, recursive, files);
    return files;
}
