#include "SettingsFailure.h"

#include "PathProblem.h"

#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What keeps the user from reading file: the file itself, or a folder above it that may not
// be entered (a start under sudo leaves the settings folder so); empty when nothing does.
QString whatRefuses(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return ::access(name.constData(), R_OK) != 0 && errno == EACCES ? file : QString();
    if (errno != EACCES)
        return QString();
    for (QString folder = QFileInfo(file).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        const QByteArray path = QFile::encodeName(folder);
        if (::stat(path.constData(), &st) == 0 && ::access(path.constData(), X_OK) != 0)
            return folder;
        if (folder == QDir::rootPath())
            return QString();
    }
}

} // namespace

QString SettingsFailureText(const QString &program, const ERegistryException &error)
{
    QString text = (error.changeRefused() ? QStringLiteral("%1 could not change its settings:\r\r%2")
                                          : QStringLiteral("%1 could not read its settings:\r\r%2"))
                       .arg(program, error.message());
    const QString file = error.unreadableFile();
    if (file.isEmpty())
        return text;
    text += QStringLiteral("\r\rThe file is kept as it is. ");
    const bool usersOwn = QFileInfo(file).absoluteFilePath() ==
                          QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absoluteFilePath();
    // A file the user may not read is mended by its rights, not by moving it aside.
    const QString refusing = whatRefuses(file);
    if (!refusing.isEmpty()) {
        const bool folder = refusing != file;
        struct stat st {};
        const bool mine =
            ::stat(QFile::encodeName(refusing).constData(), &st) == 0 && st.st_uid == ::geteuid();
        const QString what =
            folder ? QStringLiteral("Its folder %1 may not be entered (%2)")
                         .arg(refusing, PathProblem::ModeAndOwner(refusing))
                   : QStringLiteral("It may not be read (%1)").arg(PathProblem::ModeAndOwner(file));
        if (mine)
            return text + what +
                   (folder ? QStringLiteral(
                                 ": give its owner the right to enter it again (for example: chmod u+rwx "
                                 "\"%1\") and start %2 again.")
                           : QStringLiteral(
                                 ": give its owner the right to read and write it again (for example: "
                                 "chmod u+rw \"%1\") and start %2 again."))
                       .arg(refusing, program);
        // Another user's (a start under sudo leaves them so): its owner may read it, and only
        // an administrator can give it back; its folder too, when that went along.
        if (usersOwn || folder)
            return text + QStringLiteral("%1: %2; then start %3 again.")
                              .arg(what, KeyStore::GiveBackAdvice(refusing), program);
    }
    if (!usersOwn)
        return text +
               QStringLiteral("It comes with the installation: install %1 again to restore it.").arg(program);
    return text +
           QStringLiteral("Move it aside (rename it, for example to \"%1\") and %2 starts with its default "
                          "settings.")
               .arg(QFileInfo(file).fileName() + QStringLiteral(".damaged"), program);
}
