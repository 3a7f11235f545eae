// Bringing a library of 20,000 files written by an older version up to the current
// schema, as the first start of a new program version does.
#include "database/core/SqlConnection.h"
#include "database/core/UpgradeDataModuleUnit.h"
#include "database/upgradechain/UpgradeFixtures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kFiles = 20000;
constexpr int kFilesPerAlbum = 10;
constexpr int kVolumes = 4;

TDatabaseHost quietHost()
{
    TDatabaseHost host;
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    return host.Complete();
}

// Albums of ten files spread over four volumes; every fifth album has two artists
// and one file in fifty has no album. From zv1.6 on, the albums have their rows.
bool makeLibrary(const QString &path, const QString &version)
{
    if (!upgradefixture::make(path, version,
                              {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                               "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1), (2, 1), "
                               "(3, 1), (4, 1)"})
             .isEmpty())
        return false;
    TSqlConnection db(QStringLiteral("bench-fixture"));
    if (!db.Open(path) || !db.BeginTrans())
        return false;
    const bool albumRows = upgradefixture::versionIndex(version) >= upgradefixture::versionIndex("zv1.6");
    for (int i = 0; i < kFiles; ++i) {
        const int album = i / kFilesPerAlbum;
        const int volume = album % kVolumes + 1;
        const QString albumText = i % 50 == 49 ? QString("") : QStringLiteral("Album %1").arg(album);
        const QString artist =
            QStringLiteral("Artist %1").arg(album % 5 == 0 ? album * 2 + i % 2 : album * 2);
        if (!db.Exec("INSERT INTO tblDetail (alias_id, path, filename, artist, album, title, songlength, "
                     "filesize) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {volume, QStringLiteral("/music/%1").arg(album), QStringLiteral("%1.mp3").arg(i), artist,
                      albumText, QStringLiteral("Title %1").arg(i), 180 + i % 120, 3000000 + i}))
            return false;
        if (albumRows && i % kFilesPerAlbum == 0 &&
            !db.Exec("INSERT INTO tblPictures (Alias_ID, Album, OriginalLocation, artist, NumFiles) "
                     "VALUES (?, ?, '', ?, -1)",
                     {volume, QStringLiteral("Album %1").arg(album), artist}))
            return false;
    }
    if (albumRows) {
        for (int volume = 1; volume <= kVolumes; ++volume) {
            if (!db.Exec("INSERT INTO tblPictures (Alias_ID, Album, OriginalLocation, NumFiles) "
                         "VALUES (?, '[Untitled Album]', '', -1)",
                         {volume}))
                return false;
        }
    }
    return db.CommitTrans();
}

// Opens a fresh copy of source in every iteration, as the main data module opens the
// library at start-up.
void openCopies(benchmark::State &state, const QTemporaryDir &dir, const QString &source)
{
    const QString work = dir.filePath("dbe.zdf");
    TDatabaseHost host = quietHost();
    bool opened = true;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(source, work);
        state.ResumeTiming();
        TSqlConnection db(QStringLiteral("DBEConnection"));
        opened = db.Open(work) && UpgradeLibraryDatabase(db, host, dir.path()) && opened;
    }
    if (!opened)
        state.SkipWithError("the upgrade reported a failure");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_UpgradeLibrary(benchmark::State &state, const char *version)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("old.zdf");
    if (!makeLibrary(source, QString::fromLatin1(version))) {
        state.SkipWithError("could not build the fixture");
        return;
    }
    openCopies(state, dir, source);
}
BENCHMARK_CAPTURE(BM_UpgradeLibrary, FromNoVersion, "")->Unit(benchmark::kMillisecond);

// A library an earlier build left at the current version, with its indexes: the file
// table is rebuilt once to give the text columns their empty default (mended = false), or
// already was (mended = true).
void BM_OpenCurrentLibrary(benchmark::State &state, bool mended)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("current.zdf");
    TDatabaseHost host = quietHost();
    bool made = makeLibrary(source, QStringLiteral("zv1.762"));
    {
        TSqlConnection db(QStringLiteral("DBEConnection"));
        made = made && db.Open(source) &&
               db.ExecScript(QStringLiteral("CREATE INDEX idxDetailPicture ON tblDetail (PictureID);"
                                            "CREATE INDEX idxDetailPathFile ON tblDetail (path, filename)"));
        if (mended)
            made = made && UpgradeLibraryDatabase(db, host, dir.path());
    }
    if (!made) {
        state.SkipWithError("could not build the fixture");
        return;
    }
    openCopies(state, dir, source);
}
BENCHMARK_CAPTURE(BM_OpenCurrentLibrary, FirstOpen, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCurrentLibrary, LaterOpens, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpgradeLibrary, FromZv16, "zv1.6")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
