#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The mounted file systems, read from /proc/self/mountinfo: what stands in for
// drive letters and their drive types.
struct TMountEntry {
    QString MountPoint;     // absolute, without trailing "/" (but for "/")
    QString FileSystemType; // "ext4", "iso9660", "nfs4", "fuse.sshfs", ...
    QString Source;         // device or server share
};

namespace MountTable {

enum class TMountKind { Local, Optical, Network };

// A field of mountinfo or fstab with its octal escapes decoded: both write
// blanks, tabs, newlines and backslashes as "\ooo" ("\040" for a blank).
QString UnescapeField(const QByteArray &field);

// The lines of a mountinfo file; malformed lines are skipped, octal escapes
// decoded.
QList<TMountEntry> Parse(const QByteArray &mountinfo);

// The table of the running system, or the one a test installed.
QList<TMountEntry> Current();
// Tests install a table; an empty function puts the system's back.
void SetTableForTests(std::function<QList<TMountEntry>()> table);

// The mount point holding an absolute path: the longest mount point that is the
// path or one of its parent folders, compared by whole components; "/" when
// none is (an empty table too).
TMountEntry MountOf(const QList<TMountEntry> &table, const QString &path);

TMountKind KindOf(const QString &fileSystemType);

} // namespace MountTable
