#pragma once

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationManager.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace zvstartup {

// The resources staged beside the test programs by the build.
inline QString stagedResources()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../resources"));
}

inline QString stagedLibraries()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
}

inline bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

// A language file holding only its version text (System 1).
inline void writeTranslation(const QString &path, const QString &version)
{
    TTranslationManager m;
    m.Language = QStringLiteral("Test");
    TCategoryItem system;
    system.Category = QStringLiteral("System");
    system.StringsCollection.push_back({1, version});
    m.CategoriesCollection.push_back(system);
    m.SaveToFile(path);
}

inline void writeIndex(const QString &path, const QString &strings, const QString &resources)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<languageindex name=\"Test\">\n  <strings filename=\"" +
                           strings.toUtf8() + "\"/>\n  <resources filename=\"" + resources.toUtf8() +
                           "\"/>\n</languageindex>\n";
    ASSERT_TRUE(zvtest::writeAll(path, xml));
}

struct Message {
    TMessageKind kind;
    QString text;
};

// A fresh home and a copy of the program's resources (with a stand-in resources
// module, which the build does not make) that a test may break.
class StartupEnv {
public:
    StartupEnv()
    {
        m_resources = m_home.file(QStringLiteral("resources"));
        m_ok = copyTree(stagedResources(), m_resources);
        m_ok = m_ok && zvtest::writeAll(languages(QStringLiteral("english.res")), "welcome pages");
        QDir().mkpath(m_home.file(QStringLiteral("runtime")));
        QFile::setPermissions(m_home.file(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool ok() const { return m_ok; }
    const zvtest::ScopedHome &home() const { return m_home; }
    QString resources(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_resources : m_resources + QLatin1Char('/') + relative;
    }
    QString languages(const QString &file) const { return resources(QStringLiteral("languages/") + file); }
    QString dataFolder() const { return m_home.file(QStringLiteral("data/Calverin Design/Zelvar2")); }
    QString runtimeFolder() const { return m_home.file(QStringLiteral("runtime")); }
    QString userHive() const { return m_home.file(QStringLiteral("config/Calverin Design/registry.zks")); }

    // For zelvar2 started as a process in this home: offscreen, messages on
    // standard error, the copied resources, the key store's files of the home.
    QProcessEnvironment processEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // HOME and XDG_* of the home
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("ZV_RESOURCES_DIR"), resources());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("ZV_HKCU_FILE"));
        env.remove(QStringLiteral("ZV_HKLM_FILE"));
        return env;
    }

    // The journal zelvar2 wrote with LOG_STARTUP; empty when there is none.
    QString journalText() const
    {
        const QDir folder(dataFolder());
        const QStringList journals = folder.entryList({QStringLiteral("zelvar2-log_*.mjf")}, QDir::Files);
        return journals.isEmpty() ? QString()
                                  : QString::fromUtf8(zvtest::readAll(folder.filePath(journals.first())));
    }

private:
    zvtest::ScopedHome m_home;
    QString m_resources;
    bool m_ok = false;
};

} // namespace zvstartup
