/*
 * A folder path is sorted into one of a few kinds of trouble, together with a sentence that names
 * the path at fault. The public functions wrap that one examination: one returns just the
 * sentence, another picks its advice by the kind. Nothing is created or changed on disk; the
 * checks only look at what stands there and at what this user may do.
 */
#include "PathProblem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PathProblem {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The kind chooses the advice in NotFoundText. None also covers a missing folder that could be
// made, so it does not mean that the folder exists.
enum class TKind { None, Unset, NotAFolder, BrokenLink, NoAccess };

struct TFound {
    TKind Kind = TKind::None;
    QString Text;
};

// What a path that stands (or a link that points nowhere) is, when it is no folder.
TFound notAFolder(const QString &path, const QFileInfo &info)
{
    // exists() follows the link, so a link that is there while its target is not answers true and
    // false. This must come before the other tests, which look at the target. Passing both texts
    // to one arg() call keeps a "%1" inside a file name from being replaced in turn.
    if (info.isSymLink() && !info.exists())
        return {TKind::BrokenLink, QStringLiteral("%1 is a link to %2, which does not exist")
                                       .arg(native(path), native(info.symLinkTarget()))};
    if (info.isFile())
        return {TKind::NotAFolder, QStringLiteral("%1 is a file, where a folder belongs").arg(native(path))};
    return {TKind::NotAFolder, QStringLiteral("%1 is not a folder").arg(native(path))};
}

// Why this user may not make or change files in the folder; empty when he may.
QString noAccess(const QString &folder)
{
    // A folder needs the execute bit too: without it the files inside cannot be reached, even when
    // their names can be listed.
    if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) == 0)
        return QString();
    // Kept at once, because the calls that build the text below may overwrite errno.
    const int error = errno;
    if (error == EROFS)
        return QStringLiteral("%1 lies on a file system that is mounted read-only").arg(native(folder));
    if (error == EACCES || error == EPERM)
        return QStringLiteral("you may not read and write in %1 (%2)")
            .arg(native(folder), ModeAndOwner(folder));
    return QStringLiteral("%1: %2").arg(native(folder), QString::fromLocal8Bit(std::strerror(error)));
}

TFound examine(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return {TKind::Unset, QStringLiteral("no folder is set")};
    // A relative folder is taken from the current directory. The absolute form also lets the climb
    // below end at "/".
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(absolute);
    if (info.isDir()) {
        const QString why = noAccess(absolute);
        return {why.isEmpty() ? TKind::None : TKind::NoAccess, why};
    }
    if (info.exists() || info.isSymLink())
        return notAFolder(absolute, info);
    // Missing: the nearest part of the path that stands decides whether it can be made.
    QString above = absolute;
    for (;;) {
        const QString parent = QFileInfo(above).path();
        // The parent of "/" is "/" itself, which ends the climb when no standing folder was found.
        if (parent == above)
            return {};
        above = parent;
        const QFileInfo part(above);
        if (part.isDir())
            break;
        // For "/m/f/x/y" where "/m/f" is a file, the climb passes "/m/f/x" and stops here, so the
        // text blames "/m/f" and not the missing folder.
        if (part.exists() || part.isSymLink())
            return notAFolder(above, part);
    }
    const QString why = noAccess(above);
    if (why.isEmpty())
        return {};
    return {TKind::NoAccess,
            QStringLiteral("%1 does not exist and cannot be made: %2").arg(native(absolute), why)};
}

} // namespace

QString ModeAndOwner(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString mode;
    static const char letters[] = "rwx";
    // Bits 8 to 0 run from the owner's read bit to the others' execute bit, and (8 - bit) % 3
    // picks the letter: bit 5 gives index 0, "r". Mode 0644 becomes "rw-r--r--".
    for (int bit = 8; bit >= 0; --bit)
        mode += (st.st_mode & (1u << bit)) ? QLatin1Char(letters[(8 - bit) % 3]) : QLatin1Char('-');
    // Null when the user id has no account entry; the number is shown then.
    const struct passwd *owner = ::getpwuid(st.st_uid);
    return QStringLiteral("%1, owner %2")
        .arg(mode, owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid));
}

QString DataFolderRefused(const QString &folder, const QString &problem)
{
    return QStringLiteral("Zelvar 2 keeps its databases in the folder \"%1\", but %2.")
        .arg(native(QDir::cleanPath(folder)), problem);
}

QString OfFolder(const QString &folder)
{
    return examine(folder).Text;
}

QString NotFoundText(const QString &what, const QString &file, const QString &program)
{
    // Only the folder part is examined. The file itself is taken as missing on the caller's word.
    const TFound found = examine(QFileInfo(file).path());
    QString text = QStringLiteral("%1 not found:\r\r%2\r\r").arg(what, native(file));
    switch (found.Kind) {
    case TKind::NotAFolder:
        return text +
               QStringLiteral("It cannot be there: %1. Move that aside, and %2 makes the folder when it "
                              "starts again.")
                   .arg(found.Text, program);
    case TKind::BrokenLink:
        return text +
               QStringLiteral("It cannot be there: %1. If that lies on a drive that is not connected, "
                              "connect it; otherwise move the link aside, and %2 makes the folder when "
                              "it starts again.")
                   .arg(found.Text, program);
    case TKind::NoAccess:
        return text +
               QStringLiteral("It cannot be there: %1. %2 must be able to read and write in that folder.")
                   .arg(found.Text, program);
    case TKind::Unset:
        return text + QStringLiteral("It cannot be there: %1.").arg(found.Text);
    case TKind::None:
        // The folder is usable or can be made, so the file alone is missing and the advice below
        // is to restore it.
        break;
    }
    return text + QStringLiteral("You must restore this file to be able to start %1 again").arg(program);
}

} // namespace PathProblem
