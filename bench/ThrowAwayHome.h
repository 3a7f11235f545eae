#pragma once

// Benchmarks run as a throw-away user: HOME and the XDG folders point at a fresh
// temporary folder for the program's life, so no measurement reads or changes the
// real user's settings, and widgets draw offscreen unless told otherwise.

#include "foundation/core/AccountSetup.h"
#include "platform/KeyStore.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TThrowAwayHome {
public:
    // Before the application object: Qt reads the environment when it starts.
    TThrowAwayHome()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(m_dir.path()));
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // The account's settings as a first start makes them.
    static void SetUpAccount()
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
    }

private:
    QTemporaryDir m_dir;
};
