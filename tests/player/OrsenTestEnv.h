#pragma once

// A player's world in a temporary folder: HOME and the XDG folders, a program-files
// folder with the shipped machine-wide settings and English language files, and an
// empty key store. The base skin is there only when asked for.

#include "foundation/core/MessageService.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace orsentest {

struct ShownMessage {
    TMessageKind kind;
    QString caption;
    QString text;
};

class OrsenWorld {
public:
    explicit OrsenWorld(bool withBaseSkin = true)
    {
        // The build tree's program files, before they are pointed elsewhere.
        qunsetenv("ZV_RESOURCES_DIR");
        const QString built = AppFolders::resourcesFolder();
        m_resources = m_home.file(QStringLiteral("resources"));
        QDir().mkpath(m_resources + QStringLiteral("/defaults"));
        QDir().mkpath(m_resources + QStringLiteral("/languages"));
        QDir().mkpath(m_resources + QStringLiteral("/skins"));
        EXPECT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/defaults/machine.zks")),
                                m_resources + QStringLiteral("/defaults/machine.zks")));
        for (const char *name : {"eng_trindex.xml", "english.etf", "native.etf"})
            EXPECT_TRUE(QFile::copy(built + QStringLiteral("/languages/") + QLatin1String(name),
                                    m_resources + QStringLiteral("/languages/") + QLatin1String(name)))
                << "missing " << name << " in " << built.toStdString();
        if (withBaseSkin)
            EXPECT_TRUE(zvtest::writeAll(BaseSkin(), "skin"));
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_resources));
        // No test needs a sound device.
        qputenv("ZV_AUDIO_OUTPUT", "null");
        qunsetenv("ZV_HKLM_FILE");
        qunsetenv("ZV_HKCU_FILE");
        KeyStore::resetCache();
        MessageService::setHandler([this](TMessageKind kind, const QString &caption, const QString &text) {
            Messages.push_back({kind, caption, text});
        });
    }
    ~OrsenWorld()
    {
        MessageService::setHandler({});
        qunsetenv("ZV_RESOURCES_DIR");
        KeyStore::resetCache();
    }
    OrsenWorld(const OrsenWorld &) = delete;
    OrsenWorld &operator=(const OrsenWorld &) = delete;

    QString Resources() const { return m_resources; }
    QString BaseSkin() const { return m_resources + QStringLiteral("/skins/BaseSkin.osp"); }
    QString DataFolder() const { return AppFolders::dataFolder(QStringLiteral("Orsen")); }
    QString SettingsFile() const { return DataFolder() + QStringLiteral("/orsen.osf"); }
    QString File(const QString &relative) const { return m_home.file(relative); }
    // Writes a file of the scratch folder, its folders made as needed.
    QString WriteFile(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = File(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // Points the store at a file of the scratch folder.
    QString SetStorePath(const QString &relative)
    {
        const QString path = m_home.file(relative);
        RegistryKey reg;
        EXPECT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true));
        reg.writeString(QStringLiteral("PlaylistPath"), path);
        return path;
    }

    int Count(TMessageKind kind) const
    {
        int n = 0;
        for (const ShownMessage &m : Messages)
            n += m.kind == kind ? 1 : 0;
        return n;
    }
    QString AllTexts() const
    {
        QStringList texts;
        for (const ShownMessage &m : Messages)
            texts << m.text;
        return texts.join(QLatin1Char('|'));
    }

    std::vector<ShownMessage> Messages;

private:
    zvtest::ScopedHome m_home;
    QString m_resources;
};

} // namespace orsentest
