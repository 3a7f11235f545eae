#include "SettingsFailure.h"

#include "platform/KeyStore.h"

#include <QDir>
#include <QFileInfo>

QString SettingsFailureText(const QString &program, const ERegistryException &error)
{
    QString text = QStringLiteral("%1 could not read its settings:\r\r%2").arg(program, error.message());
    const QString file = error.unreadableFile();
    if (file.isEmpty())
        return text;
    text += QStringLiteral("\r\rThe file is kept as it is. ");
    if (QFileInfo(file).absoluteFilePath() !=
        QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absoluteFilePath())
        return text +
               QStringLiteral("It comes with the installation: install %1 again to restore it.").arg(program);
    return text +
           QStringLiteral("Move it aside (rename it, for example to \"%1\") and %2 starts with its default "
                          "settings.")
               .arg(QFileInfo(file).fileName() + QStringLiteral(".damaged"), program);
}
