/*
 * Judges whether a volume's root folder and single files can be reached. ParseFstab turns the
 * fstab text into mount points, ConfiguredMountPoints supplies them or an injected list, and
 * CheckRoot compares them with what is mounted before it looks at the folder itself.
 */
#include "VolumeReach.h"

#include "foundation/core/PathHelpers.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace VolumeReach {

namespace {

std::function<QStringList()> &injectedMountPoints()
{
    // One static shared by the setter and the reader through the returned reference.
    static std::function<QStringList()> mountPoints;
    return mountPoints;
}

} // namespace

QStringList ParseFstab(const QByteArray &fstab)
{
    QStringList mountPoints;
    for (const QByteArray &line : fstab.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // Runs of tabs and blanks become one blank, so field 1 is the mount point.
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        // Unescaped after the split: a blank written as \040 would otherwise break the path in
        // two.
        const QString mountPoint = PathHelpers::WithoutTrailingSlash(MountTable::UnescapeField(fields.at(1)));
        if (!mountPoint.startsWith(QLatin1Char('/')) || mountPoint == QLatin1String("/"))
            continue;
        if (!mountPoints.contains(mountPoint))
            mountPoints << mountPoint;
    }
    return mountPoints;
}

QStringList ConfiguredMountPoints()
{
    if (injectedMountPoints())
        return injectedMountPoints()();
    QFile fstab(QStringLiteral("/etc/fstab"));
    if (!fstab.open(QIODevice::ReadOnly))
        return {};
    return ParseFstab(fstab.readAll());
}

void SetConfiguredMountPointsForTests(std::function<QStringList()> mountPoints)
{
    injectedMountPoints() = std::move(mountPoints);
}

TRootState CheckRoot(const QString &root, const QList<TMountEntry> &mounted, const QStringList &configured)
{
    const QString folder = PathHelpers::WithoutTrailingSlash(root);
    // The innermost mount point the system is set up for that holds the folder must be
    // mounted: otherwise the folder, if there at all, is not the disk's.
    QString mountPoint;
    for (const QString &candidate : configured) {
        // The longest match wins: for "/mnt/music/rock", "/mnt/music" beats "/mnt".
        if (PathHelpers::IsSameOrBelow(folder, candidate) && candidate.size() > mountPoint.size())
            mountPoint = candidate;
    }
    if (!mountPoint.isEmpty()) {
        bool isMounted = false;
        for (const TMountEntry &entry : mounted)
            isMounted = isMounted || entry.MountPoint == mountPoint;
        if (!isMounted)
            return TRootState::NotMounted;
    }
    const QDir dir(folder);
    // An empty path would make QDir look at the current directory.
    if (folder.isEmpty() || !dir.exists())
        return TRootState::Missing;
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return TRootState::Empty;
    return TRootState::Reachable;
}

bool IsReachable(TRootState state)
{
    return state == TRootState::Reachable;
}

TFileState StatFile(const QString &fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0)
        return TFileState::Present;
    // A missing parent folder gives ENOENT too, so Removed means little unless the root was found
    // reachable.
    return errno == ENOENT ? TFileState::Removed : TFileState::Unreachable;
}

} // namespace VolumeReach
