#pragma once

#include "platform/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Whether a volume's folders can be reached now. An unmounted disk leaves its
// mount point behind as an empty folder, and a file that cannot be looked at is not
// a file that is gone: the synchronisation deletes rows only where the disk answers.
namespace VolumeReach {

enum class TRootState {
    Reachable,
    Missing,    // no folder there
    Empty,      // an empty folder, as an unmounted disk leaves it
    NotMounted, // on a mount point the system is set up for that is not mounted now
};

enum class TFileState {
    Present,
    Removed,     // the system says there is no such file
    Unreachable, // it cannot say (no permission, an I/O error, ...)
};

// The mount points of "/etc/fstab" other than "/", without "swap" and "none".
QStringList ParseFstab(const QByteArray &fstab);
// Those of the running system, or the ones a test installed.
QStringList ConfiguredMountPoints();
// Tests install their own; an empty function puts the system's back.
void SetConfiguredMountPointsForTests(std::function<QStringList()> mountPoints);

// The state of a volume's root folder, given what is mounted and what the system is
// set up to mount.
TRootState CheckRoot(const QString &root, const QList<TMountEntry> &mounted, const QStringList &configured);
bool IsReachable(TRootState state);

TFileState StatFile(const QString &fileName);

} // namespace VolumeReach
