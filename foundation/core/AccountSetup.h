#pragma once

#include <QString>

#include <functional>

class RegistryKey;

// Copies the machine-wide settings branch HKLM "SOFTWARE\Calverin Design" into the
// user's branch at start-up, so that the settings store finds every key it needs.
// What the user has is kept, except path values that point nowhere or were written
// for another installation folder (the library in use excepted: see IsUserDataPath).
class TRegistryAccountManager {
public:
    // True when the user's branch existed without "InstallDir".
    static bool ValidateAccount();

    static void CopyKey(const QString &key, bool forceAll, bool forcePaths);
    static void CopyValues(RegistryKey &source, RegistryKey &target, const QString &targetPath, bool forceAll,
                           bool forcePaths);
    // The full name (key path relative to the hive, "\", value name) is one of the path values.
    static bool IsPathValue(const QString &fullName);
    // A path value that names the user's own data rather than a piece of the
    // installation ("Recent Database", the library in use): a text the user has
    // stays, even while it points nowhere (a drive that is not connected) or the
    // program moved; only the user changes it.
    static bool IsUserDataPath(const QString &fullName);
    static bool PathTargetExists(const QString &path);

    // The two error messages of the copy go here; without one, to the message service.
    using ErrorReporter = std::function<void(const QString &)>;
    static void setErrorReporter(ErrorReporter reporter);
};
