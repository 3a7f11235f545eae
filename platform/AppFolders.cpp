/*
 * Builds folder paths from the executable's location, an environment variable and Qt's standard
 * locations. The path functions create nothing, so a caller that wants to write must first pass
 * the result to ensureFolder.
 */
#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kMaker = QStringLiteral("Calverin Design");

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (libraries loaded by a host), ask the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString userFolder(QStandardPaths::StandardLocation location, const QString &program)
{
    QString base = QStandardPaths::writableLocation(location) + QLatin1Char('/') + kMaker;
    // An empty program name stops at the maker's folder, which is how configFolder gets its path.
    if (!program.isEmpty())
        base += QLatin1Char('/') + program;
    return QDir::cleanPath(base);
}

} // namespace

QString AppFolders::resourcesFolder()
{
    const QString overridden = qEnvironmentVariable("ZV_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    // Both candidates hang off the executable's folder, not the working directory: /opt/z/bin
    // tries /opt/z/share/zelvar2, then falls back to /opt/z/resources without checking that it
    // exists.
    const QString exe = executableFolder();
    const QString installed = QDir::cleanPath(exe + QStringLiteral("/../share/zelvar2"));
    if (QFileInfo(installed).isDir())
        return installed;
    return QDir::cleanPath(exe + QStringLiteral("/../resources"));
}

QString AppFolders::dataFolder(const QString &program)
{
    return userFolder(QStandardPaths::GenericDataLocation, program);
}

QString AppFolders::cacheFolder(const QString &program)
{
    return userFolder(QStandardPaths::GenericCacheLocation, program);
}

QString AppFolders::configFolder()
{
    return userFolder(QStandardPaths::GenericConfigLocation, QString());
}

bool AppFolders::ensureFolder(const QString &path)
{
    return QDir().mkpath(path);
}
