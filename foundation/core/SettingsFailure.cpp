#include "SettingsFailure.h"

#include "PathProblem.h"

#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString SettingsFailureText(const QString &program, const ERegistryException &error)
{
    QString text = QStringLiteral("%1 could not read its settings:\r\r%2").arg(program, error.message());
    const QString file = error.unreadableFile();
    if (file.isEmpty())
        return text;
    text += QStringLiteral("\r\rThe file is kept as it is. ");
    const bool usersOwn = QFileInfo(file).absoluteFilePath() ==
                          QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absoluteFilePath();
    // A file the user may not read is mended by its read right, not by moving it aside.
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    const bool unreadable = ::stat(name.constData(), &st) == 0 && ::access(name.constData(), R_OK) != 0 &&
                            errno == EACCES;
    const uid_t me = ::geteuid();
    if (unreadable && st.st_uid == me)
        return text + QStringLiteral("It may not be read (%1): give its owner the right to read and write it "
                                     "again (for example: chmod u+rw \"%2\") and start %3 again.")
                          .arg(PathProblem::ModeAndOwner(file), file, program);
    // The user's file owned by another user (a start under sudo leaves one): its owner
    // may read it, and only an administrator can give it back; its folder too, when that
    // went along.
    if (unreadable && usersOwn)
        return text + QStringLiteral("It may not be read (%1): %2; then start %3 again.")
                          .arg(PathProblem::ModeAndOwner(file), KeyStore::GiveBackAdvice(file), program);
    if (!usersOwn)
        return text +
               QStringLiteral("It comes with the installation: install %1 again to restore it.").arg(program);
    return text +
           QStringLiteral("Move it aside (rename it, for example to \"%1\") and %2 starts with its default "
                          "settings.")
               .arg(QFileInfo(file).fileName() + QStringLiteral(".damaged"), program);
}
