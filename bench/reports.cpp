// The list report of 50,000 selected rows (ordered, grouped, built and saved as
// text and as HTML), and the statistics of a generated library of 100,000 files
// with 5,000 artists: the artist groups with their rowset file, and the totals.
#include "ThrowAwayHome.h"
#include "library_fixture.h"

#include "tools/core/CLVReportUnit.h"
#include "tools/core/StatisticsCalculator.h"

#include "database/core/DatabaseHost.h"
#include "foundation/core/RegZelvar.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// The folder is made on the first call and lives until the program exits. All callers share it.
TThrowAwayHome &home()
{
    static TThrowAwayHome dir;
    return dir;
}

// 2 libraries, 10 volumes, 2,500 folders of 20 files, in the list's shuffled order.
const QList<TListItemData> &selectedRows()
{
    // The initialiser runs once. BM_ListReport hands out pointers to these rows, so the list must
    // not change afterwards.
    static const QList<TListItemData> rows = [] {
        QList<TListItemData> out;
        out.reserve(50000);
        for (int i = 0; i < 50000; ++i) {
            // 7919 shares no factor with 50,000, so k takes each value from 0 to 49,999 exactly
            // once, in scattered order: i = 7 gives 55,433 and thus k = 5,433. The largest product
            // is about 396 million and fits an int.
            const int k = (i * 7919) % 50000;
            // Twenty consecutive k share a folder: k = 5,433 falls in folder 271, which is odd and
            // so belongs to Archive, on Disc 1, as track 14. A disc never spans both libraries,
            // because the last digit of the folder number decides both.
            const int folder = k / 20;
            TListItemData row;
            row.Library = folder % 2 ? QStringLiteral("Archive") : QStringLiteral("Music");
            row.Volume = QStringLiteral("Disc %1").arg(folder % 10);
            row.Path = QStringLiteral("/music/disc %1/Artist %2/Album %3/")
                           .arg(folder % 10)
                           .arg(folder % 700)
                           .arg(folder);
            row.FileName =
                QStringLiteral("%1 - Title %2.mp3").arg(k % 20 + 1, 2, 10, QLatin1Char('0')).arg(k);
            row.FileSize = 3000000 + k % 7000000;
            row.LengthSeconds = 120 + k % 400;
            // Evaluated from left to right as (k % 3) * 32, which gives 128, 160 or 192.
            row.Bitrate = 128 + k % 3 * 32;
            row.Artist = QStringLiteral("Artist %1").arg(folder % 700);
            row.Album = QStringLiteral("Album %1").arg(folder);
            row.Title = QStringLiteral("Title %1").arg(k);
            row.Genre = QStringLiteral("Rock");
            row.RecordingYear = 1960 + folder % 60;
            row.TrackNumber = k % 20 + 1;
            row.BPM = QStringLiteral("%1").arg(80 + k % 90);
            row.TagKind = 3;
            // Runs from 0 to 5, matching the six rating names that BM_ListReport sets up, the
            // first of which is empty.
            row.Rating = quint8(k % 6);
            out << row;
        }
        return out;
    }();
    return rows;
}

// The default order is one comma-separated string; each name in it becomes an entry that is
// switched on.
TReportEntries reportFields()
{
    TReportEntries fields;
    // Every column of the dialog's list.
    for (const QString &name : TRegZelvar::defaultBasicReportFieldOrder().split(QLatin1Char(',')))
        fields.append({name, true});
    return fields;
}

void BM_ListReport(benchmark::State &state)
{
    // The registered arguments choose the format: 0 writes text and 1 writes HTML.
    const bool html = state.range(0) == 1;
    TReportNames names;
    // Eleven names, so the tag kind 3 of the generated rows lies within the list.
    for (int i = 0; i < 11; ++i)
        names.TagKinds << QStringLiteral("Tags %1").arg(i);
    names.Ratings = {"", "Bad", "Poor", "Good", "Very Good", "Awesome"};
    const TReportEntries fields = reportFields();
    const QString file = home().filePath(html ? QStringLiteral("~brep.html") : QStringLiteral("~brep.txt"));
    const auto compare = [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b); };
    // The rows are the list's, made before the measurement.
    selectedRows();
    for (auto _ : state) {
        // Only addresses are collected, so no row is copied. They point into the static list and
        // stay valid through the whole round.
        TListRows rows;
        rows.reserve(selectedRows().size());
        for (const TListItemData &row : selectedRows())
            rows << &row;
        // A new report for each round keeps rows from piling up. The steps build on each other:
        // load, sort the groups, build the output rows, then write them in the same format as the
        // mode passed to BuildRows.
        TCLVBasicReport report;
        report.LoadRows(rows, names);
        report.SortGroups(compare);
        const TReportMode mode = html ? TReportMode::HTML : TReportMode::Text;
        report.BuildRows(true, true, true, true, mode, false, true, true);
        QStringList lines;
        if (html)
            report.WriteHTML(lines, fields);
        else
            report.WriteText(lines, fields);
        QString error;
        if (!TCLVBasicReport::SaveLines(file, lines, error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(lines.size());
    }
    // The rate is in rows, 50,000 for each round.
    state.SetItemsProcessed(state.iterations() * selectedRows().size());
}
BENCHMARK(BM_ListReport)->Arg(0)->Arg(1)->ArgName("html")->Unit(benchmark::kMillisecond);

// 100,000 files, 5,000 artists each written in three spellings.
struct StatisticsLibrary {
    // The members declared below are ready when this body runs, so dir and settings already exist
    // when the data module is created from them.
    StatisticsLibrary()
    {
        TDatabaseHost base;
        // Both callbacks are set before Complete() is called on the host; here they do nothing.
        base.PostProgress = [](const QString &) {};
        base.Terminate = [](int) {};
        zelvar = std::make_unique<TZelvarDataModule>(settings, QString(), base.Complete());
        TSqlConnection &db = zelvar->DBEConnection();
        // A single transaction around all inserts spares a commit for each of the 100,000 rows.
        db.BeginTrans();
        QSqlQuery q = db.NewQuery();
        // The ids are fixed at 1 because the alias row names collection 1 and each file row names
        // alias 1.
        q.exec(QStringLiteral("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Music')"));
        q.exec(QStringLiteral(
            "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'Disc')"));
        // Prepared once and run for each file. The values are bound by position, so the
        // addBindValue calls must keep the order of the columns after alias_id.
        q.prepare(
            QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, artist, bitrate, songlength, "
                           "filesize) VALUES (1, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < 100000; ++i) {
            // Each artist gets 20 files, and the spelling varies in case: number 0 is in lower
            // case at i = 0 and 5,000 but in capitals at 10,000. The expected 5,000 groups come
            // out only if the grouping ignores case.
            QString artist = QStringLiteral("artist number %1").arg(i % 5000);
            if (i % 3 == 1)
                artist = artist.toUpper();
            q.addBindValue(QStringLiteral("/music/%1").arg(i / 12));
            q.addBindValue(QStringLiteral("%1.mp3").arg(i));
            q.addBindValue(artist);
            q.addBindValue(128 + i % 3 * 32);
            q.addBindValue(120 + i % 400);
            q.addBindValue(3000000 + i % 7000000);
            if (!q.exec())
                qFatal("generating the library failed");
        }
        db.CommitTrans();
    }
    // The order of these members matters: settings takes its path from dir, and the data module,
    // declared last, is destroyed before the two it was built on.
    QTemporaryDir dir;
    benchlib::MemorySettings settings{dir.path()};
    std::unique_ptr<TZelvarDataModule> zelvar;
};

// Built by whichever statistics benchmark asks first and then shared, so neither of them may
// change its rows.
StatisticsLibrary &statisticsLibrary()
{
    static StatisticsLibrary library;
    return library;
}

void BM_StatisticsArtist(benchmark::State &state)
{
    // The library is made before the measurement.
    TSqlConnection &db = statisticsLibrary().zelvar->DBEConnection();
    const QString file = home().filePath(QString(Statistics::RowsetFileName));
    for (auto _ : state) {
        TStatGroups groups = Statistics::Calculate(db, QStringLiteral("artist"));
        QString error;
        // The groups are saved in the order Calculate returned them; sorting follows as a separate
        // step within the measured time.
        if (!Statistics::SaveRowset(file, groups, error))
            state.SkipWithError(error.toUtf8().constData());
        Statistics::Sort(groups, true, false);
        if (groups.size() != 5000)
            state.SkipWithError("wrong number of groups");
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_StatisticsArtist)->Unit(benchmark::kMillisecond);

void BM_StatisticsTotals(benchmark::State &state)
{
    // Fetched ahead of the loop, so that the library is built off the clock even when this
    // benchmark runs alone.
    TSqlConnection &db = statisticsLibrary().zelvar->DBEConnection();
    for (auto _ : state) {
        const TStatTotals totals = Statistics::Totals(db);
        if (totals.Files != 100000)
            state.SkipWithError("wrong number of files");
        // Turning the totals into rows is part of the measured work.
        benchmark::DoNotOptimize(Statistics::TotalsRows(totals));
    }
}
BENCHMARK(BM_StatisticsTotals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The throw-away home is made before anything else in main, ahead of the application object
    // and the benchmarks. The application object in turn must exist before a database is opened,
    // because Qt needs it to load SQL driver plugins.
    home();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
