#pragma once

// What the tag editor's page and dialog tests share: the global object with the
// English texts over a fresh standard database.

#include "tageditor/TagEditorTestFiles.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace tagedittest {

// Start in SetUp once the test's home is set (check HasFatalFailure after it),
// Stop in TearDown. The caller hands the global object its data modules.
class TGlobalFixture {
public:
    void Start(const QString &standardFolder, dbtest::Recorder &recorder)
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        TZvGlobal::Create();
        Engine = TTranslationEngine::Create();
        Engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(Engine->IsLoaded()) << "build zv_resources first";

        QDir().mkpath(standardFolder);
        const QString db = standardFolder + QStringLiteral("/zelvar2.mdb");
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        Standard =
            std::make_unique<TStandardDatabaseDataModule>(standardFolder, dbtest::recordingHost(recorder));
        ASSERT_TRUE(Standard->IsConnected());
    }

    void Stop()
    {
        TZvGlobal::Destroy();
        Standard.reset();
        Engine.reset();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }

    std::shared_ptr<TTranslationEngine> Engine;
    std::unique_ptr<TStandardDatabaseDataModule> Standard;
};

} // namespace tagedittest
