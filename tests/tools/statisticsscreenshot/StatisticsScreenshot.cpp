// Opens the statistics window over a generated library of a few hundred files in
// a scratch home: the genres' chart (first page) and the totals.
#include "tools/gui/StatisticsToolBaseForm.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QAction>
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The home variables are set before QApplication and the application's own classes start, so
    // folders worked out from them lie in the temporary directory.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    KeyStore::resetCache();
    // Replaces the error reporter with one that does nothing, so account errors bring up no report
    // here.
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));

    dbtest::FakeSettings settings(home.path());
    dbtest::Recorder recorder;
    TZelvarDataModule library(settings, QString(), dbtest::recordingHost(recorder));
    TSqlConnection &db = library.DBEConnection();
    db.Exec(QStringLiteral("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Music')"));
    db.Exec(QStringLiteral(
        "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'Disc')"));
    // One lower-case name and one empty genre are among the fourteen, so the chart also has to
    // show those.
    const char *const genres[] = {"Rock", "pop",       "Jazz",   "R&B",  "Blues", "",     "Techno",
                                  "Folk", "Classical", "Reggae", "Soul", "Metal", "Punk", "Disco"};
    int n = 0;
    // The limit must match the length of genres. The counts fall from 40 by 2 per genre to 14,
    // which makes 378 files and bars of different heights.
    for (int g = 0; g < 14; ++g)
        for (int i = 0; i < 40 - g * 2; ++i)
            db.Exec(
                QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, genre, bitrate, songlength, "
                               "filesize) VALUES (1, '/music', ?, ?, ?, ?, ?)"),
                {QStringLiteral("%1.mp3").arg(++n), QString::fromLatin1(genres[g]), 128 + i % 3 * 32,
                 180 + i * 7, 4000000 + i * 12345});

    auto form = TToolBaseForm::CreateTool<TStatisticsToolBaseForm>(nullptr, nullptr, &library);
    // Choosing the field also draws the chart, so CalculateGraph() is not called here; the totals
    // need their own call.
    form->SelectField(QStringLiteral("Genre"));
    form->FillSummary();
    // "--marks": counts over the bars and the legend.
    if (app.arguments().contains(QStringLiteral("--marks"))) {
        form->actMarks->setChecked(true);
        form->actLegend->setChecked(true);
    }
    form->resize(980, 600);
    form->show();
    // Runs until the application quits, which leaves the window up to be captured.
    const int result = app.exec();
    // Freed by hand so that the form goes before TZvGlobal::Destroy() and while library, which it
    // points to, still exists. Left to the end of the scope, it would outlive the globals.
    form.reset();
    TZvGlobal::Destroy();
    return result;
}
