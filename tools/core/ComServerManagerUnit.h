#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A registration request that could not be carried out; the text is the one the
// user sees.
class ECOMServerError : public std::runtime_error {
public:
    explicit ECOMServerError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Registers or unregisters an in-process server library (the file-manager
// extension): loads it, calls its "DllRegisterServer" or "DllUnregisterServer"
// export and unloads it again.
//
// The library is only ever loaded from the full path given, never through the
// loader's search path; a relative name, a path outside the allowed folders (when
// any are given) or a file or folder that other users can write is refused like
// a library that does not load.
class TCOMServerManager {
public:
    TCOMServerManager(const QString &fileName, bool unregister, const QStringList &libraryFolders = {});

    // Throws ECOMServerError.
    void Execute();

    static QString ExportName(bool unregister);

private:
    // The canonical path to load; empty (with the reason logged) when refused.
    QString checkedPath() const;

    QString m_fileName;
    bool m_unregister;
    QStringList m_libraryFolders;
};

void RegisterCOMServer(const QString &fileName, const QStringList &libraryFolders = {});
void UnregisterCOMServer(const QString &fileName, const QStringList &libraryFolders = {});

// The key holding the approved extensions' class ids, in both hives.
QString ApprovedShellExtensionsKey();
// True when the class id is a value of the approved key of the user's hive, else
// of the machine-wide one (read-only); false when neither key opens.
bool IsShellExtensionApproved(const QString &classIdText);
