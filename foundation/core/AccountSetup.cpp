/*
 * Walks a settings key of the machine hive and copies its values into the same key of the user
 * hive. ValidateAccount compares the two InstallDir values to decide whether paths are forced,
 * then starts CopyKey at the root. CopyKey hands the values of one key to CopyValues and calls
 * itself for each subkey. Errors go through one process-wide reporter, which ValidateAccount swaps
 * for a collector during the copy.
 */
#include "AccountSetup.h"
#include "MessageService.h"

#include "platform/KeyStore.h"

#include <QFileInfo>

#include <utility>

namespace {

QString kRoot()
{
    return QStringLiteral("SOFTWARE\\Calverin Design");
}

TRegistryAccountManager::ErrorReporter &errorReporter()
{
    static TRegistryAccountManager::ErrorReporter reporter;
    return reporter;
}

void reportError(const QString &text)
{
    if (errorReporter()) {
        errorReporter()(text);
        return;
    }
    // The shared service also keeps unattended runs free of boxes.
    MessageService::ShowError(text);
}

} // namespace

void TRegistryAccountManager::setErrorReporter(ErrorReporter reporter)
{
    errorReporter() = std::move(reporter);
}

bool TRegistryAccountManager::IsPathValue(const QString &fullName)
{
    // Full names are listed because the same short name can occur under several keys. The
    // targetPath given to CopyValues must therefore be spelt exactly as here, without a leading
    // backslash.
    static const QStringList paths = {
        QStringLiteral("SOFTWARE\\Calverin Design\\InstallDir"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Language File"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Cache\\Path"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Wizards\\Dynamic\\Last Template"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Wizards\\FN2T\\Template Path"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Wizards\\Rename\\Template Path"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Column Paths"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Data"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\DBQ"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\DTE"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\PLSPicsPath"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Recent Database"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\RENW"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\RTW"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Orsen\\Language"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Orsen\\PlaylistPath"),
        QStringLiteral("SOFTWARE\\Calverin Design\\Orsen\\Skin"),
    };
    return paths.contains(fullName); // case-sensitive, as the names are written
}

bool TRegistryAccountManager::IsUserDataPath(const QString &fullName)
{
    return fullName == QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Recent Database");
}

bool TRegistryAccountManager::PathTargetExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

void TRegistryAccountManager::CopyValues(RegistryKey &source, RegistryKey &target, const QString &targetPath,
                                         bool forceAll, bool forcePaths)
{
    for (const QString &name : source.valueNames()) {
        const QString fullName = targetPath + QLatin1Char('\\') + name;
        bool path = IsPathValue(fullName);
        // Stays true for a value that is not a path, so one the user already has is replaced only
        // under forceAll.
        bool valid = true;
        if (path) {
            // A path stored with another type points nowhere usable: replace it rather
            // than stop the start-up on it.
            const RegValueType userType = target.valueType(name);
            const bool text = userType == RegValueType::String || userType == RegValueType::ExpandString;
            // An empty text is no choice: it takes the else branch, fails the check and is
            // replaced. Clearing path also shields the value from forcePaths below, but not from
            // forceAll.
            if (IsUserDataPath(fullName) && text && !target.readString(name).isEmpty())
                path = false; // the user's choice, there or not
            else
                valid = text && PathTargetExists(target.readString(name));
        }
        // Skips a value only when it exists, is not forced and is valid. With forcePaths alone, an
        // existing InstallDir is overwritten even if its folder is there, while a value outside
        // the path list is kept. A missing value is copied whatever the flags are.
        if (target.valueExists(name) && !forceAll && !(forcePaths && path) && valid)
            continue;
        switch (source.valueType(name)) {
        case RegValueType::String:
            target.writeString(name, source.readString(name));
            break;
        case RegValueType::ExpandString:
            target.writeExpandString(name, source.readString(name));
            break;
        case RegValueType::DWord:
            target.writeInteger(name, source.readInteger(name));
            break;
        default:
            break; // other types are not copied
        }
    }
}

void TRegistryAccountManager::CopyKey(const QString &key, bool forceAll, bool forcePaths)
{
    RegistryKey machine(RegistryHive::LocalMachine, true);
    if (!machine.openKeyReadOnly(QLatin1Char('\\') + key)) {
        reportError(QStringLiteral("The key ") + QStringLiteral("HKEY_LOCAL_MACHINE") + QLatin1Char('\\') +
                    key + QStringLiteral(" does not exist."));
        // Gives up this key and its subkeys only; a calling CopyKey goes on with the next sibling.
        return;
    }
    RegistryKey user(RegistryHive::CurrentUser);
    if (!user.openKey(QLatin1Char('\\') + key, true)) {
        reportError(QStringLiteral("The key HKEY_CURRENT_USER\\") + key +
                    QStringLiteral(" could not be created."));
        return;
    }
    CopyValues(machine, user, key, forceAll, forcePaths);
    // The key grows by one level per call and stays relative to the hive, as IsPathValue needs:
    // the root plus "Orsen" and the value "Skin" gives "SOFTWARE\Calverin Design\Orsen\Skin", a
    // listed path.
    for (const QString &name : machine.keyNames())
        CopyKey(key + QLatin1Char('\\') + name, forceAll, forcePaths);
}

bool TRegistryAccountManager::ValidateAccount()
{
    // One write of the user's file for the whole copy, and no other program sees half of it.
    KeyStore::Batch batch(RegistryHive::CurrentUser);
    // Becomes true only when the user's branch opens but lacks InstallDir; with no branch at all
    // it stays false.
    bool created = false;
    bool forcePaths = false;
    RegistryKey user(RegistryHive::CurrentUser, true);
    if (user.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design"))) {
        if (user.valueExists(QStringLiteral("InstallDir"))) {
            // InstallDir is itself a path value, so the forced copy also replaces the user's
            // InstallDir. Once that is written, the next start finds both equal and no longer
            // forces the paths.
            RegistryKey machine(RegistryHive::LocalMachine, true);
            if (machine.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design")) &&
                machine.valueExists(QStringLiteral("InstallDir")) &&
                machine.readString(QStringLiteral("InstallDir")) !=
                    user.readString(QStringLiteral("InstallDir")))
                forcePaths = true;
        } else {
            created = true;
        }
    }
    // The messages wait for the end: a box left open must not keep the other programs
    // out of the settings.
    QStringList messages;
    {
        // Puts the previous reporter back when the block ends, even by an exception. This has to
        // happen before the loop below: otherwise reportError would append to the list being read,
        // and the lambda would outlive the list it refers to.
        struct Restore {
            ErrorReporter saved;
            ~Restore() { errorReporter() = std::move(saved); }
        } restore{std::exchange(errorReporter(), [&](const QString &text) { messages << text; })};
        CopyKey(kRoot(), false, forcePaths);
        batch.commit();
    }
    for (const QString &text : messages)
        reportError(text);
    return created;
}
