// The tag editor's edit page: building it from the upgraded default template
// while every remembered-value list of the standard database holds 10,000
// entries, and loading one tagged MP3 file into it, as the wizard does on every
// step.
#include "tageditor/gui/TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateHandlerUnit.h"
#include "tageditor/core/DTETemplateManagerUnit.h"
#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "ThrowAwayHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

using TLookupTable = TStandardDatabaseDataModule::TLookupTable;

// Measures the tag editor's edit page in two ways: building its fields, and loading one tagged MP3
// file into it. BenchOwner plays the wizard, giving the page a file list and fixed answers, while
// StandardOnly supplies just the standard database. main sets up the account, the global object
// and the language first; PageBench then fills the database and writes the template and the audio
// file. The benchmarks reach it through the pointer bench, which main sets only while they run.
class BenchOwner : public QWidget, public ITagEditor {
public:
    TToolFileList *GetFileList() override { return &Files; }
    bool GetUseCapitalizer() override { return false; }
    bool GetSaveID31() override { return true; }
    bool GetSaveLyrics3() override { return false; }
    QString GetNextFileName() override { return QString(); }
    int GetFilePosition() override { return 1; }
    void RefreshPictureNames() override {}
    TToolFileList Files;
};

// Hands out the standard database without owning it and null for the other two modules, so the
// page has no library behind it.
class StandardOnly : public IZvDataModules {
public:
    explicit StandardOnly(TStandardDatabaseDataModule *standard) : m_standard(standard) {}
    TStandardDatabaseDataModule *Standard() override { return m_standard; }
    TManagementDataModule *Management() override { return nullptr; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return nullptr; }

private:
    TStandardDatabaseDataModule *m_standard;
};

TDatabaseHost quietHost()
{
    TDatabaseHost host;
    // Both callbacks do nothing, so a request to terminate does not end the benchmark.
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    return host.Complete();
}

// Every remembered-value table filled with count distinct values.
void fillLookups(TStandardDatabaseDataModule &module, int count)
{
    TSqlConnection &db = module.ADOConnection();
    // One transaction spans all the inserts; otherwise SQLite would commit each of the 10,000 rows
    // per table on its own.
    TSqlTransaction transaction(db);
    // Relies on the enum values from Albums to Series being contiguous; a table outside that range
    // stays as it is.
    for (int t = int(TLookupTable::Albums); t <= int(TLookupTable::Series); ++t) {
        const auto table = TLookupTable(t);
        QSqlQuery insert = db.NewQuery();
        insert.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (content) VALUES (?)")
                           .arg(TStandardDatabaseDataModule::TableName(table)));
        for (int i = 0; i < count; ++i) {
            // The number is padded to five digits, so that sorting as text keeps the numeric
            // order: with t = 3 and i = 42 the value is "3 value 00042".
            insert.addBindValue(QStringLiteral("%1 value %2").arg(t).arg(i, 5, 10, QLatin1Char('0')));
            insert.exec();
        }
    }
    transaction.Commit();
}

QByteArray taggedFile()
{
    using namespace mp3fixture;
    QImage cover(300, 300, QImage::Format_RGB32);
    cover.fill(qRgb(40, 90, 160));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG");
    const QByteArray frames =
        textFrame23("TPE1", "Artist") + textFrame23("TIT2", "Title") + textFrame23("TALB", "Album") +
        textFrame23("TCON", "Rock") + textFrame23("TRCK", "3/12") + textFrame23("TYER", "1999") +
        commFrame23("", "A comment") + textFrame23("TCOM", "Composer") + txxxFrame23("#Zelvar2 Rating", "4") +
        apicFrame23("image/jpeg", 3, "Cover", jpeg);
    return id3v23(frames, 2048) + mpegFrames(400) + id3v1("Title", "Artist");
}

struct PageBench {
    PageBench()
    {
        const QString db = home.filePath(QStringLiteral("zelvar2.mdb"));
        QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/zelvar2.dat"), db);
        // QFile::copy also copies the permissions, so a read-only resource would leave a database
        // that cannot be written.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        standard = std::make_unique<TStandardDatabaseDataModule>(home.path(), quietHost());
        fillLookups(*standard, 10000);
        // The factory captures this, so it must not be called once the PageBench is gone.
        ZvGlobal()->SetDataModuleFactory([this] { return std::make_unique<StandardOnly>(standard.get()); });
        ZvGlobal()->CreateDataModules();

        templateFile = home.filePath(QStringLiteral("dtegenerated.xml"));
        QFile file(templateFile);
        file.open(QIODevice::WriteOnly);
        file.write(BuiltInDTETemplate());
        // Closing writes out the buffered bytes before UpgradeFile opens the same path. The
        // upgrade happens once here and is not part of a measurement.
        file.close();
        TDTETemplateManager::UpgradeFile(templateFile);

        audioFile = home.filePath(QStringLiteral("tagged.mp3"));
        QFile audio(audioFile);
        audio.open(QIODevice::WriteOnly);
        audio.write(taggedFile());
        audio.close();
        owner.Files.AddFile(audioFile, 1);
        owner.resize(700, 600);
    }

    std::unique_ptr<TTagEditorEditWizardPageFrame> build()
    {
        auto page = std::make_unique<TTagEditorEditWizardPageFrame>(&owner);
        page->resize(656, 500);
        page->SetFieldWidth(page->width() - 18);
        // The template is read and parsed again on each call, so BM_BuildPage times that too. The
        // field width is set before this, at 656 - 18 = 638 if the page takes the requested size.
        page->BuildFields(TDTETemplateContent::Load(templateFile, TTEFieldNameTranslator()));
        return page;
    }

    // Declared first and so destroyed last: the database is closed before the folder holding it is
    // removed.
    QTemporaryDir home;
    std::unique_ptr<TStandardDatabaseDataModule> standard;
    QString templateFile;
    QString audioFile;
    BenchOwner owner;
};

PageBench *bench = nullptr;

void BM_BuildPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto page = bench->build();
        benchmark::DoNotOptimize(page->Containers().size());
        // Freeing the page is not part of building it.
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}

void BM_LoadFile(benchmark::State &state)
{
    auto page = bench->build();
    const TToolFileList &files = bench->owner.Files;
    for (auto _ : state) {
        // One page serves all iterations, as building it is measured elsewhere; clearing it is
        // part of the measured time.
        page->ClearFields(true);
        page->LoadFields(files.GetFileName(0), files.GetCacheGuid(0), 1, true, true, true, true,
                         files.GetId(0), false, false, 1, 0);
        benchmark::DoNotOptimize(page->IsAnyFieldModified());
    }
}

} // namespace

BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TThrowAwayHome home;
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    TThrowAwayHome::SetUpAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    {
        // The inner block destroys the setup, with its widget and database, before the global
        // object and the QApplication go; a widget must not outlive the application.
        PageBench setup;
        bench = &setup;
        ::benchmark::RunSpecifiedBenchmarks();
        bench = nullptr;
    }
    TZvGlobal::Destroy();
    return 0;
}
