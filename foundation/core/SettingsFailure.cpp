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
    // A file the user may not read is mended by its read right, not by moving it aside.
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && ::access(name.constData(), R_OK) != 0 && errno == EACCES)
        return text + QStringLiteral("It may not be read (%1): give its owner the right to read and write it "
                                     "again (for example: chmod u+rw \"%2\") and start %3 again.")
                          .arg(PathProblem::ModeAndOwner(file), file, program);
    if (QFileInfo(file).absoluteFilePath() !=
        QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absoluteFilePath())
        return text +
               QStringLiteral("It comes with the installation: install %1 again to restore it.").arg(program);
    return text +
           QStringLiteral("Move it aside (rename it, for example to \"%1\") and %2 starts with its default "
                          "settings.")
               .arg(QFileInfo(file).fileName() + QStringLiteral(".damaged"), program);
}
