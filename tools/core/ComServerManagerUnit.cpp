/*
 * Loads a server library, calls its register or unregister export and unloads it, and also looks
 * up whether a shell extension is listed as approved. Execute takes the path from checkedPath,
 * which logs why a file is refused and answers with an empty string; Execute turns that into the
 * same exception as a failed load. The details of such failures are therefore in the log, while
 * the caller gets a general message. The approval lookup is independent of the loading and reads
 * the registry.
 */
#include "ComServerManagerUnit.h"

#include "foundation/core/PluginManager.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdint>

// The base class gets the text as UTF-8 for what(), while the QString is kept unchanged for
// message().
ECOMServerError::ECOMServerError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TCOMServerManager::TCOMServerManager(const QString &fileName, bool unregister,
                                     const QStringList &libraryFolders)
    : m_fileName(fileName), m_unregister(unregister), m_libraryFolders(libraryFolders)
{
}

QString TCOMServerManager::ExportName(bool unregister)
{
    return unregister ? QStringLiteral("DllUnregisterServer") : QStringLiteral("DllRegisterServer");
}

QString TCOMServerManager::checkedPath() const
{
    auto refuse = [this](const QString &why) {
        Log(QStringLiteral("COM server %1 not loaded: %2").arg(m_fileName, why), LogLevel::Error);
        return QString();
    };
    if (QDir::isRelativePath(m_fileName))
        return refuse(QStringLiteral("not a full path"));
    const QFileInfo file(m_fileName);
    if (!file.isFile())
        return refuse(QStringLiteral("no such file"));
    // Links are resolved first, so the folder comparison and the location checks apply to the real
    // file, which is also the one loaded.
    const QString path = file.canonicalFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_libraryFolders.isEmpty()) {
        bool inside = false;
        // The file must lie directly in an allowed folder, as a subfolder does not compare equal.
        // An entry that is empty or does not exist matches nothing.
        for (const QString &allowed : m_libraryFolders)
            inside = inside || (!allowed.isEmpty() && QFileInfo(allowed).canonicalFilePath() == folder);
        if (!inside)
            return refuse(QStringLiteral("outside the program's library folders"));
    }
    QString reason;
    // Folder and file must both pass, and the reason is used in the log text only after a refusal.
    if (!TPluginManager::IsSafeLocation(folder, &reason))
        return refuse(QStringLiteral("its folder ") + reason);
    if (!TPluginManager::IsSafeLocation(path, &reason))
        return refuse(reason);
    return path;
}

void TCOMServerManager::Execute()
{
    if (m_fileName.isEmpty())
        throw ECOMServerError(QStringLiteral("No file assigned to the action"));
    const QString loadFailed = QStringLiteral("Couldn't load COM server library. (%1)").arg(m_fileName);
    const QString path = checkedPath();
    if (path.isEmpty())
        throw ECOMServerError(loadFailed);

    QLibrary library(path);
    if (!library.load()) {
        Log(QStringLiteral("COM server %1: %2").arg(path, library.errorString()), LogLevel::Error);
        throw ECOMServerError(loadFailed);
    }
    const QString exportName = ExportName(m_unregister);
    // The result is a 32-bit status code; 0 is success.
    using ServerEntry = std::int32_t (*)();
    const auto entry = reinterpret_cast<ServerEntry>(library.resolve(exportName.toLatin1().constData()));
    if (!entry) {
        // A QLibrary going out of scope does not unload the library, so this has to happen before
        // the throw.
        library.unload();
        throw ECOMServerError(QStringLiteral("Cannot find procedure (%1, %2)").arg(exportName, m_fileName));
    }
    const std::int32_t result = entry();
    // Unloading before the result is tested releases the library on success and on failure alike.
    library.unload();
    if (result != 0)
        throw ECOMServerError(QStringLiteral("Registration failed (%1, %2) ").arg(exportName, m_fileName));
}

void RegisterCOMServer(const QString &fileName, const QStringList &libraryFolders)
{
    TCOMServerManager(fileName, false, libraryFolders).Execute();
}

void UnregisterCOMServer(const QString &fileName, const QStringList &libraryFolders)
{
    TCOMServerManager(fileName, true, libraryFolders).Execute();
}

QString ApprovedShellExtensionsKey()
{
    return QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved");
}

bool IsShellExtensionApproved(const QString &classIdText)
{
    for (const RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        RegistryKey key(hive, true);
        try {
            // The value's presence is enough, its data is not read. The try block sits inside the
            // loop so that a failure in the user's hive still lets the machine-wide one be asked.
            if (key.openKeyReadOnly(ApprovedShellExtensionsKey()) && key.valueExists(classIdText))
                return true;
        } catch (const ERegistryException &e) {
            // An unreadable hive counts as one without the value.
            Log(QStringLiteral("Approved shell extensions: ") + e.message(), LogLevel::Warning);
        }
    }
    return false;
}
