// The album-detail pass over 1,000 files of 100 albums in automatic mode (target
// under 1 s): every album's files retagged to a new album name (100 new albums,
// every file moved and its album id written), half of each album's files moved
// to another name (100 splits), and nothing changed (only the recount).
#include "library_fixture.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ITagUpdateManager.h"

#include <benchmark/benchmark.h>

namespace {

// 100 albums of 10 files make the 1,000 files that each pass is given.
constexpr int kAlbums = 100;
constexpr int kFilesPerAlbum = 10;

// The tags are not the subject here: the writer only counts.
class CountingWriter : public ITagUpdateManager {
public:
    // Answers success without touching a file, so the pass carries on as after a real write. The
    // sum keeps growing over all iterations.
    bool UpdateFiles(const QStringList &files, const QVariant &, const QString &, int, bool) override
    {
        written += files.size();
        return true;
    }
    bool ClearField(const QStringList &, int) override { return true; }
    qint64 written = 0;
};

// Says which files get a new album text: all of them, the odd-numbered ones of each album, or
// none.
enum class Change { AllRetagged, HalfRetagged, None };

struct AlbumLibrary {
    benchlib::Library lib;
    QStringList files;

    // The albums and their file rows afresh; the files' album text as the change says.
    void fill(Change change)
    {
        TSqlConnection &db = lib.zelvar->DBEConnection();
        // Both tables are emptied first, so every iteration starts from the same rows, whatever
        // the previous pass did to them.
        db.Exec(QStringLiteral("DELETE FROM tblDetail"));
        db.Exec(QStringLiteral("DELETE FROM tblPictures"));
        // One transaction around all 1,100 inserts spares a commit for each of them.
        db.BeginTrans();
        QSqlQuery album = db.NewQuery();
        album.prepare(QStringLiteral("INSERT INTO tblPictures (id_guid, Album, NumFiles) VALUES (?, ?, -1)"));
        QSqlQuery file = db.NewQuery();
        file.prepare(
            QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, artist, PictureID, "
                           "filesize, songlength) VALUES (1, '/music', ?, ?, 'Artist', ?, 4000000, 240)"));
        files.clear();
        for (int a = 0; a < kAlbums; ++a) {
            album.addBindValue(TManagementDataModule::NewGuid());
            album.addBindValue(QStringLiteral("Album %1").arg(a));
            album.exec();
            // Read before the album query runs again; it ties the ten file rows that follow to
            // this album.
            const qint64 albumId = album.lastInsertId().toLongLong();
            for (int f = 0; f < kFilesPerAlbum; ++f) {
                // In the half case files 1, 3, 5, 7 and 9 move. File "3-1.mp3" then says "Renamed
                // 3" while its PictureID still points to the row of "Album 3", and that mismatch
                // is the work the pass is timed on.
                const bool moved =
                    change == Change::AllRetagged || (change == Change::HalfRetagged && f % 2 == 1);
                const QString name = QStringLiteral("%1-%2.mp3").arg(a).arg(f);
                file.addBindValue(name);
                file.addBindValue(moved ? QStringLiteral("Renamed %1").arg(a)
                                        : QStringLiteral("Album %1").arg(a));
                file.addBindValue(albumId);
                file.exec();
                // The same folder and name as in the inserted row, joined into the full path that
                // the pass receives.
                files << QStringLiteral("/music/") + name;
            }
        }
        db.CommitTrans();
    }
};

void runPass(benchmark::State &state, Change change)
{
    // The library, the writer and the services are declared before the module that is built on
    // them, so they are destroyed after it.
    AlbumLibrary library;
    CountingWriter writer;
    TAlbumDetailServices services;
    // An error reported by the module marks the benchmark as skipped with that text, so a failed
    // pass does not show up as a fast one.
    services.Host.ShowError = [&state](const QString &text) {
        state.SkipWithError(text.toStdString().c_str());
    };
    services.TagWriter = &writer;
    services.AlbumSplitMode = [] { return 0; };
    TAlbumDetailUpdateDataModule module(library.lib.zelvar->DBEConnection(), *library.lib.module, services);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled with the clock stopped, because a pass may change the rows it has just worked
        // on.
        library.fill(change);
        state.ResumeTiming();
        module.UpdateAlbumDetails(library.files);
    }
    state.counters["files"] = double(library.files.size());
    // Counted once after the loop, so it shows what the last pass left behind.
    state.counters["albums_after"] = library.lib.zelvar->DBEConnection()
                                         .Scalar(QStringLiteral("SELECT count(*) FROM tblPictures"))
                                         .toDouble();
    // The writer's sum covers all iterations: 5,000 files over ten passes would be shown as 500.
    state.counters["files_retagged_per_pass"] = double(writer.written) / double(state.iterations());
}

void BM_AlbumDetailsAllRetagged(benchmark::State &state)
{
    runPass(state, Change::AllRetagged);
}
void BM_AlbumDetailsHalfRetagged(benchmark::State &state)
{
    runPass(state, Change::HalfRetagged);
}
void BM_AlbumDetailsUnchanged(benchmark::State &state)
{
    runPass(state, Change::None);
}

// Wall-clock time is reported, which also includes waiting for the disk; processor time would
// leave that out.
BENCHMARK(BM_AlbumDetailsAllRetagged)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_AlbumDetailsHalfRetagged)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_AlbumDetailsUnchanged)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
