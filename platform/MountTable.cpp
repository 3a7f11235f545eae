/*
 * Finds out which mount a path lies on and whether that file system is local, optical or from the
 * network. Current() delivers the table, parsed from the kernel's mountinfo or supplied by an
 * injected function; MountOf picks the entry for a path from it, and KindOf classifies the entry's
 * type. A table that cannot be read is empty, for which MountOf answers "/" with an empty type,
 * and KindOf calls that Local.
 */
#include "MountTable.h"

#include <QFile>

namespace {

std::function<QList<TMountEntry>()> &injectedTable()
{
    static std::function<QList<TMountEntry>()> table;
    return table;
}

// A lone "/" is kept, because holds() compares the root by exactly that text.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The match must end at a path separator: /mnt/a holds /mnt/a/b but not /mnt/ab. The root needs
// its own case, as it already ends in one. Indexing is in range because a longer path is certain
// once equality has failed.
bool holds(const QString &mountPoint, const QString &path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

namespace MountTable {

// Turns a backslash and three octal digits into one byte: \040 gives 32, a blank. Bytes are
// collected first and decoded as UTF-8 at the end, since a character may span several of them. A
// sequence that does not fit, such as \777 (511), stays as written.
QString UnescapeField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

QList<TMountEntry> Parse(const QByteArray &mountinfo)
{
    QList<TMountEntry> table;
    for (const QByteArray &line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The number of optional fields varies, so type and source are found from the dash. Six
        // fields come before it at least; a missing dash gives -1 and fails the same test, as does
        // an empty line.
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (dash < 6 || dash + 1 >= fields.size())
            continue;
        TMountEntry entry;
        entry.MountPoint = withoutTrailingSlash(UnescapeField(fields.at(4)));
        if (!entry.MountPoint.startsWith(QLatin1Char('/')))
            continue;
        entry.FileSystemType = UnescapeField(fields.at(dash + 1));
        entry.Source = dash + 2 < fields.size() ? UnescapeField(fields.at(dash + 2)) : QString();
        table.append(entry);
    }
    return table;
}

QList<TMountEntry> Current()
{
    if (injectedTable())
        return injectedTable()();
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(file.readAll());
}

// An empty function brings the system's own table back.
void SetTableForTests(std::function<QList<TMountEntry>()> table)
{
    injectedTable() = std::move(table);
}

// The longest mount point holding the path wins: with / and /home in the table, /home/x belongs to
// /home. Paths are compared as text, so links and ".." must be resolved beforehand.
TMountEntry MountOf(const QList<TMountEntry> &table, const QString &path)
{
    const TMountEntry *best = nullptr;
    for (const TMountEntry &entry : table) {
        // A later mount on the same point hides the earlier one.
        if (holds(entry.MountPoint, path) && (!best || entry.MountPoint.size() >= best->MountPoint.size()))
            best = &entry;
    }
    if (best)
        return *best;
    return {QStringLiteral("/"), QString(), QString()};
}

TMountKind KindOf(const QString &fileSystemType)
{
    static const QStringList optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QStringList network = {QStringLiteral("nfs"),
                                        QStringLiteral("nfs4"),
                                        QStringLiteral("cifs"),
                                        QStringLiteral("smb3"),
                                        QStringLiteral("smbfs"),
                                        QStringLiteral("ncpfs"),
                                        QStringLiteral("afs"),
                                        QStringLiteral("ceph"),
                                        QStringLiteral("9p"),
                                        QStringLiteral("davfs"),
                                        QStringLiteral("fuse.sshfs"),
                                        QStringLiteral("fuse.davfs"),
                                        QStringLiteral("fuse.glusterfs"),
                                        QStringLiteral("glusterfs")};
    // Whole names are compared, so a FUSE file system needs its full type in the list. A type in
    // neither list counts as Local.
    const QString type = fileSystemType.toLower();
    if (optical.contains(type))
        return TMountKind::Optical;
    if (network.contains(type))
        return TMountKind::Network;
    return TMountKind::Local;
}

} // namespace MountTable
