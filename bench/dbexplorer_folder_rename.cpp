// Renaming a folder of the custom view with 10,000 stored rows below it (in a
// hundred subfolders), beside 10,000 rows of a sibling folder whose name starts
// the same: the rename on disk, its entry in the record of file changes and the
// rewrite of the stored paths that follows from it (target under 1 s).
#include "library_fixture.h"

#include "database/core/LibraryRowsFollow.h"
#include "dbexplorer/core/CustomViewCommands.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRowsBelow = 10000;
constexpr int kSiblingRows = 10000;

struct RenamedFolder {
    benchlib::Library lib;
    QString root;
    bool ok = true;

    RenamedFolder()
    {
        // The record of file changes beside settings of the run's own, never the user's.
        qputenv("ZV_HKCU_FILE", lib.dir.filePath(QStringLiteral("registry.zks")).toLocal8Bit());
        root = lib.dir.filePath(QStringLiteral("m"));
        for (int sub = 0; sub < 100; ++sub)
            QDir().mkpath(QStringLiteral("%1/Music/Album %2").arg(root).arg(sub));
        QDir().mkpath(root + QStringLiteral("/Music2"));
        TSqlConnection &db = lib.zelvar->DBEConnection();
        db.BeginTrans();
        QSqlQuery file = db.NewQuery();
        file.prepare(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, ?, ?)"));
        for (int i = 0; i < kRowsBelow + kSiblingRows; ++i) {
            const QString folder = i < kRowsBelow ? QStringLiteral("%1/Music/Album %2").arg(root).arg(i % 100)
                                                  : root + QStringLiteral("/Music2");
            file.addBindValue(folder);
            file.addBindValue(QStringLiteral("%1.mp3").arg(i));
            ok = file.exec() && ok;
        }
        db.CommitTrans();
    }
};

void BM_RenameFolderWithTenThousandRows(benchmark::State &state)
{
    RenamedFolder f;
    if (!f.ok) {
        state.SkipWithError("the rows were not written");
        return;
    }
    TSqlConnection &db = f.lib.zelvar->DBEConnection();
    QString current = f.root + QStringLiteral("/Music");
    int n = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Songs %1").arg(++n);
        const CustomViewCommands::TOutcome outcome = CustomViewCommands::RenameFolder(current, name);
        const LibraryRowsFollow::TRecordFollowed followed = LibraryRowsFollow::FollowRecord(db);
        if (!outcome.Ok || followed.Result != LibraryRowsFollow::TRecordFollowed::Followed ||
            db.Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE path LIKE ?"),
                      {outcome.NewPath + QStringLiteral("/%")})
                    .toInt() != kRowsBelow) {
            state.SkipWithError("the rename failed");
            return;
        }
        current = outcome.NewPath;
    }
    state.counters["rows"] = kRowsBelow;
}
BENCHMARK(BM_RenameFolderWithTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
