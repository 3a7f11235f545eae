/*
 * Gives each settings test a home of its own and points the key store, the resources and the
 * secret store at it through environment variables. SetUp also replaces what would need a desktop:
 * messages go to m_errors and the screen is fixed at 1024 x 768. Tests then choose their starting
 * point with createUserKeys or createEmptyBranch, and userTree parses the hive file to show what
 * was saved. TearDown undoes all of it, since these settings are shared by the whole process.
 */
#pragma once

#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SecretStore.h"
#include "platform/KeyStore.h"
#include "platform/KeyStoreFormat.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// A fresh home with both hives, the resources folder and the secret file inside it;
// message boxes of the store are collected instead of shown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        m_user = m_home->file(QStringLiteral("config/Calverin Design/registry.zks"));
        m_machine = m_home->file(QStringLiteral("machine.zks"));
        m_resources = m_home->file(QStringLiteral("resources"));
        QDir().mkpath(m_resources);
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_user));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(m_machine));
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_resources));
        qputenv("ZV_SECRET_STORE", "file");
        // Comes after the variables are set, so that no hive cached by an earlier test is used in
        // place of the new files.
        KeyStore::resetCache();
        m_errors.clear();
        // Both reporters capture this and append to the same list. They must be cleared in
        // TearDown, or they would outlive the fixture and write into a destroyed object.
        TRegZelvar::setErrorReporter([this](const QString &text) { m_errors << text; });
        TRegistryAccountManager::setErrorReporter([this](const QString &text) { m_errors << text; });
        TRegZelvar::setScreenSizeProvider([] { return QSize(1024, 768); });
    }

    void TearDown() override
    {
        TRegZelvar::setErrorReporter({});
        TRegistryAccountManager::setErrorReporter({});
        TRegZelvar::setScreenSizeProvider({});
        // Cached hives are dropped while their folder still exists; the home goes last.
        KeyStore::resetCache();
        for (const char *name : {"ZV_HKCU_FILE", "ZV_HKLM_FILE", "ZV_RESOURCES_DIR", "ZV_SECRET_STORE"})
            qunsetenv(name);
        m_home.reset();
    }

    // Creates the keys (relative to the hive root) in the user's hive.
    void createUserKeys(const QStringList &keys)
    {
        KeyStore::Batch batch;
        RegistryKey reg;
        for (const QString &k : keys)
            EXPECT_TRUE(reg.createKey(QLatin1Char('\\') + k)) << k.toStdString();
    }

    // The 18 subkeys of the store, empty.
    void createEmptyBranch()
    {
        // Parents such as Wizards and Tools are not listed, because creating a subkey creates them
        // too.
        QStringList keys;
        for (const char *sub :
             {"MP3E", "DBE", "Preferences", "Preferences\\Cache", "Preferences\\Paths",
              "Preferences\\Capitalizer", "Wizards\\Dynamic", "Wizards\\Rename", "Wizards\\CDDB",
              "Wizards\\FN2T", "Wizards\\Tag Remove Wizard", "Tools\\Playlist Export", "Tools\\Basic Report",
              "Tools\\Add DB Pics", "Tools\\MPEGA", "Tools\\DBEAR", "Tag Editors\\Lyrics 3",
              "Tag Editors\\Quick Tag Editor"})
            keys << TRegZelvar::rootKey() + QLatin1Char('\\') + QLatin1String(sub);
        createUserKeys(keys);
    }

    std::unique_ptr<KeyStoreFormat::Node> userTree() const
    {
        KeyStoreFormat::ParseError error;
        auto tree = KeyStoreFormat::parse(zvtest::readAll(m_user), &error);
        // A parse failure is recorded here with its line, but null is still returned, so callers
        // have to check before using the tree.
        EXPECT_NE(tree, nullptr) << error.reason.toStdString() << " line " << error.line;
        return tree;
    }

    static QString key(const char *sub)
    {
        return TRegZelvar::rootKey() + QLatin1Char('\\') + QLatin1String(sub);
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    QString m_user;
    QString m_machine;
    QString m_resources;
    QStringList m_errors;
};
