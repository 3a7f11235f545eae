// The settings dialog of a user whose settings hold every value, with every
// page built so far and the standard database the picture exclude list lives in.
//
// BM_CreateSettingsDialog: the dialog made with every registered page loaded and
// its tree built (ms per dialog).
// BM_SaveAllSettings: OK's save of every page, one changed value among them, in
// one batch (ms per save, the file write included).
#include "tools/gui/SettingsDatabasePages.h"
#include "tools/gui/SettingsForm.h"
#include "tools/gui/SettingsGeneralPages.h"
#include "tools/gui/SettingsToolPages.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "ThrowAwayHome.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include "database/core/SqlConnection.h"
#include "mainwindow/core/AppLinks.h"
#include "tools/core/ReplaceWords.h"

namespace {

void BM_CreateSettingsDialog(benchmark::State &state)
{
    for (auto _ : state) {
        TSettingsForm form;
        benchmark::DoNotOptimize(form.Page(1));
    }
}
BENCHMARK(BM_CreateSettingsDialog)->Unit(benchmark::kMillisecond);

void BM_SaveAllSettings(benchmark::State &state)
{
    TSettingsForm form;
    auto *general = qobject_cast<TGeneralSettingsPage *>(form.Page(1));
    int padding = 2048;
    for (auto _ : state) {
        padding = padding == 2048 ? 4096 : 2048;
        general->PaddingSpinEdit->setValue(padding); // so that each save writes the file
        if (!form.SaveAll())
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveAllSettings)->Unit(benchmark::kMillisecond);

// The list pages' saves into a standard database: BM_SaveWordPairs rewrites 2,000
// word pairs, BM_SaveAppLinks 200 application links, each in one transaction (ms per
// save, the commit included).
class TBenchStandardTables {
public:
    TBenchStandardTables() : m_connection(QStringLiteral("BenchStandard"))
    {
        const QString file = m_folder.filePath(QStringLiteral("zelvar2.mdb"));
        {
            QFile empty(file); // an empty file is an empty database
            m_ok = empty.open(QIODevice::WriteOnly);
        }
        m_ok = m_ok && m_connection.Open(file) &&
               m_connection.ExecScript(
                   QStringLiteral("CREATE TABLE tblReplaceWords (Original TEXT, Replacement TEXT);"
                                  "CREATE TABLE tblAppLinks (App_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "AppName TEXT(128) NOT NULL COLLATE NOCASE, AppPath TEXT(255) NOT NULL, "
                                  "AppParams TEXT(255) NULL, isdefault INTEGER DEFAULT 0)"));
    }
    bool ok() const { return m_ok; }
    TSqlConnection &db() { return m_connection; }

private:
    QTemporaryDir m_folder;
    TSqlConnection m_connection;
    bool m_ok = false;
};

void BM_SaveWordPairs(benchmark::State &state)
{
    TBenchStandardTables tables;
    if (!tables.ok()) {
        state.SkipWithError("the database cannot be made");
        return;
    }
    QList<TWordPair> pairs;
    for (int i = 0; i < 2000; ++i)
        pairs << TWordPair{QStringLiteral("word%1").arg(i), QStringLiteral("Word's %1%").arg(i)};
    for (auto _ : state) {
        if (!ReplaceWords::Write(tables.db(), pairs, nullptr))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveWordPairs)->Unit(benchmark::kMillisecond);

void BM_SaveAppLinks(benchmark::State &state)
{
    TBenchStandardTables tables;
    if (!tables.ok()) {
        state.SkipWithError("the database cannot be made");
        return;
    }
    QList<AppLinks::TAppLink> links(200);
    for (int i = 0; i < links.size(); ++i) {
        links[i].Name = QStringLiteral("Program %1").arg(i);
        links[i].Program = QStringLiteral("/usr/bin/program%1").arg(i);
        links[i].Parameters = QStringLiteral("--open %filename%");
        links[i].IsDefault = i == 7;
    }
    for (auto _ : state) {
        if (!AppLinks::WriteLinks(tables.db(), links, nullptr))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveAppLinks)->Unit(benchmark::kMillisecond);

} // namespace

// Widgets, the English texts and the settings of a throw-away user.
int main(int argc, char **argv)
{
    TThrowAwayHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TThrowAwayHome::SetUpAccount();
    TZvGlobal::Create();
    const auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    RegisterGeneralSettingsPages();
    RegisterDatabaseSettingsPages();
    RegisterToolSettingsPages();
    QTemporaryDir standardFolder;
    const QString standardFile = standardFolder.filePath(QStringLiteral("zelvar2.mdb"));
    if (!QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/zelvar2.dat"), standardFile) ||
        !QFile::setPermissions(standardFile, QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "the standard database template is missing\n");
        return 1;
    }
    TDatabaseHost host;
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    TStandardDatabaseDataModule standard(standardFolder.path(), host.Complete());
    if (!standard.SetPictureExcludeWords({QStringLiteral("back"), QStringLiteral("inlay")})) {
        std::fprintf(stderr, "the picture exclude list cannot be stored\n");
        return 1;
    }
    DatabaseGuiContext().Standard = &standard;
    {
        // Every value present: the first dialog's OK stores the defaults.
        TSettingsForm first;
        if (!first.SaveAll()) {
            std::fprintf(stderr, "the first save of the settings failed\n");
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DatabaseGuiContext().Standard = nullptr;
    TZvGlobal::Destroy();
    return 0;
}
