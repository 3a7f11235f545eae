#pragma once

// Root writes any file whatever its mode, so checks of file modes mean nothing as root.
// A process that keeps uid 0 but gives up the capabilities that override file modes is
// bound by them as its owner: a file or folder it made read-only stays read-only to it.
// Unlike switching to another user, it still reaches a build tree below a folder only
// root may enter (root's home, a mktemp -d folder).

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zvtest {

// Called in a child between fork and exec: only system calls, no allocation. The bounding
// set is what an exec as root grants again, so the overrides leave it too. False when
// this root may not give them up (no CAP_SETPCAP).
inline bool DropFileModeOverrides()
{
    static constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (const int cap : kOverrides)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : kOverrides) {
        data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
    }
    if (::syscall(SYS_capset, &header, data) != 0)
        return false;
    // Kernels without ambient capabilities have none to clear.
    (void)::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    return true;
}

// Whether this process is bound by the modes of its own files: it cannot open a file it
// made read-only for writing. *why says what was seen otherwise.
inline bool FileModesBind(QString *why)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *why = QStringLiteral("no scratch folder: ") + dir.errorString();
        return false;
    }
    QFile probe(dir.filePath(QStringLiteral("read-only")));
    if (!probe.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot make a file: ") + probe.errorString();
        return false;
    }
    probe.close();
    if (!QFile::setPermissions(probe.fileName(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)) {
        *why = QStringLiteral("cannot make a file read-only");
        return false;
    }
    const bool writable = probe.open(QIODevice::WriteOnly | QIODevice::Append);
    QFile::setPermissions(probe.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    if (writable) {
        *why = QStringLiteral("a file made read-only (r--r--r--) was opened for writing: this process "
                              "overrides file modes");
        return false;
    }
    return true;
}

} // namespace zvtest

// In a test that checks file modes: fails unless they bind this process.
#define ZV_ASSERT_FILE_MODES_BIND()                                                                          \
    do {                                                                                                     \
        QString why_;                                                                                        \
        ASSERT_TRUE(zvtest::FileModesBind(&why_)) << why_.toStdString();                                     \
    } while (false)
