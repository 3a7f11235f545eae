// The pictures page at the end of a large add-to-library run.
//
// BM_MatchPictures: proposing pictures for 500 added albums from 1,000 candidate
// files, folder phase included (ms per run). A third of the albums lie in a folder
// that holds their candidate (found by the folder phase), a third in folders
// without pictures under a name spelled a little differently from their
// candidate's folder, a third under names of their own; the last two thirds go
// through the matcher (no file-name-to-tag engine), the last scoring every
// remaining candidate in all three passes. Ten files per album in the library.
//
// BM_StorePictures / BM_StorePicturesOneByOne: 1,000 covers of 3000 x 3000 pixels
// (JPEG, about 1.1 MB) stored as 64 x 64 thumbnails, by the page (thumbnails made
// on the worker threads while the rows are written) and one by one as the album
// view stores a single picture. Covers per second.
#include "cover_files.h"
#include "library_fixture.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/gui/AddToDBPicturesWizardPageFrame.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/ThumbnailCodec.h"
#include "foundation/core/DataTypesUnit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QThreadPool>

#include <random>

namespace {

constexpr int kAlbums = 500;
constexpr int kCandidates = 1000;
constexpr int kFilesPerAlbum = 10;
constexpr int kCovers = 1000;
constexpr int kCoverFiles = 8;
constexpr int kCoverSide = 3000;

// Made-up titles of two to five syllables in one to three words.
QString madeUpTitle(std::mt19937 &random)
{
    static const char *const syllables[] = {"ka", "ro",  "mi", "sen", "do", "tal", "ver", "lu",  "gon", "bri",
                                            "na", "fex", "or", "pe",  "zu", "lan", "ti",  "mor", "ek",  "sa"};
    QStringList words;
    const int count = 1 + int(random() % 3);
    for (int w = 0; w < count; ++w) {
        QString word;
        const int length = 2 + int(random() % 2);
        for (int s = 0; s < length; ++s)
            word += QLatin1String(syllables[random() % std::size(syllables)]);
        word[0] = word[0].toUpper();
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

struct MatchRun {
    benchlib::Library library;
    QStringList candidates;
    QList<TAddTempItem> albums;

    MatchRun()
    {
        std::mt19937 random(11);
        static const char *const names[] = {"front", "cover", "folder", "back", "scan01"};
        QStringList folders;
        for (int i = 0; i < kCandidates; ++i) {
            folders
                << QStringLiteral("/media/music/Artist %1/%2 %3").arg(i % 89).arg(madeUpTitle(random)).arg(i);
            candidates << folders.last() + QStringLiteral("/%1.jpg").arg(QLatin1String(names[i % 5]));
        }
        TSqlConnection &db = library.zelvar->DBEConnection();
        db.BeginTrans();
        QSqlQuery file = db.NewQuery();
        file.prepare(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, PictureID) "
                                    "VALUES (1, ?, ?, ?, ?)"));
        for (int a = 0; a < kAlbums; ++a) {
            const QString candidateFolder = folders.at(2 * a);
            const QString ownName = candidateFolder.section(QLatin1Char('/'), -1);
            QString album, folder;
            switch (a % 3) {
            case 0:
                album = ownName;
                folder = candidateFolder;
                break;
            case 1:
                album = QString(ownName).replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
                folder = QStringLiteral("/media/rips/") + album;
                break;
            default:
                album = madeUpTitle(random) + QStringLiteral(" (Live)");
                folder = QStringLiteral("/media/rips/") + album;
            }
            const QString guid = QStringLiteral("{A%1}").arg(a);
            db.Exec(QStringLiteral(
                        "INSERT INTO tblPictures (Album, id_guid, OriginalLocation) VALUES (?, ?, '')"),
                    {album, guid});
            const int id = db.Scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
            for (int f = 0; f < kFilesPerAlbum; ++f) {
                file.addBindValue(folder);
                file.addBindValue(QStringLiteral("%1.mp3").arg(f));
                file.addBindValue(album);
                file.addBindValue(id);
                file.exec();
            }
            albums.append(TAddTempItem{QStringLiteral("Artist"), album, QString(), guid});
        }
        db.CommitTrans();
    }
};

void BM_MatchPictures(benchmark::State &state)
{
    // Its own library, gone before the store benchmarks open theirs: the library
    // connection has one name.
    MatchRun run;
    DatabaseGuiContext().Main = run.library.zelvar.get();
    DatabaseGuiContext().Management = run.library.module.get();
    int matched = 0, closeCalls = 0, noMatch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<TAddToDBPicturesWizardPageFrame>(nullptr);
        for (const TAddTempItem &album : run.albums)
            page->AddAlbum(album, 1);
        state.ResumeTiming();
        page->MatchPictures(run.candidates, false);
        state.PauseTiming();
        matched = closeCalls = noMatch = 0;
        for (const TAlbumPictureRow &row : page->Pictures().Rows) {
            matched += !row.PictureFile.isEmpty();
            closeCalls += row.CloseCall;
            noMatch += row.NoMatch;
        }
        page.reset();
        state.ResumeTiming();
    }
    state.counters["with_picture"] = matched;
    state.counters["close_calls"] = closeCalls;
    state.counters["no_match"] = noMatch;
    DatabaseGuiContext() = TDatabaseGuiContext();
}
BENCHMARK(BM_MatchPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct StoreRun {
    benchlib::Library library;
    TThumbnailCodec codec;
    std::unique_ptr<TAlbumViewDataModule> view;
    std::unique_ptr<benchlib::Covers> covers;
    QList<TAddTempItem> albums;

    StoreRun()
    {
        covers = std::make_unique<benchlib::Covers>(library.dir.path(), 8, kCoverFiles, kCoverSide);
        TSqlConnection &db = library.zelvar->DBEConnection();
        db.BeginTrans();
        for (int i = 0; i < kCovers; ++i) {
            const QString guid = QStringLiteral("{C%1}").arg(i);
            db.Exec(QStringLiteral(
                        "INSERT INTO tblPictures (Album, id_guid, OriginalLocation) VALUES (?, ?, '')"),
                    {QStringLiteral("Album %1").arg(i), guid});
            albums.append({QStringLiteral("Artist"), QStringLiteral("Album %1").arg(i),
                           covers->files.value(i % kCoverFiles), guid});
        }
        db.CommitTrans();
        view = std::make_unique<TAlbumViewDataModule>(db, codec);
    }
    bool ready() const { return covers->files.size() == kCoverFiles; }
};

StoreRun &storeRun()
{
    static StoreRun run;
    return run;
}

void storeCounters(benchmark::State &state)
{
    state.counters["covers_per_second"] =
        benchmark::Counter(double(kCovers) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cover_kB"] = double(storeRun().covers->bytes) / kCoverFiles / 1024;
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

void BM_StorePictures(benchmark::State &state)
{
    StoreRun &run = storeRun();
    if (!run.ready()) {
        state.SkipWithError("the covers could not be written");
        return;
    }
    DatabaseGuiContext().AlbumView = run.view.get();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<TAddToDBPicturesWizardPageFrame>(nullptr);
        for (const TAddTempItem &album : run.albums)
            page->AddAlbum(album, -1);
        state.ResumeTiming();
        page->StorePictures();
    }
    storeCounters(state);
    DatabaseGuiContext() = TDatabaseGuiContext();
}
BENCHMARK(BM_StorePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_StorePicturesOneByOne(benchmark::State &state)
{
    StoreRun &run = storeRun();
    if (!run.ready()) {
        state.SkipWithError("the covers could not be written");
        return;
    }
    for (auto _ : state)
        for (const TAddTempItem &album : run.albums)
            run.view->SetAlbumPictureByGuid(album.PictureFile, album.Guid);
    storeCounters(state);
}
BENCHMARK(BM_StorePicturesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
