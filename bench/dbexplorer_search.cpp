// The search over a generated library of 100,000 files and 20,000 subtracks: the
// simple search for a word in 1 % of the files, an advanced search with three
// conditions, and the simple search's subtrack statement; each statement run and
// stepped to its last row, as the database list reads it.
#include "generated_library.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/SQLManager.h"
#include "dbexplorer/core/SimpleSearch.h"

#include <benchmark/benchmark.h>

namespace {

benchlib::GeneratedLibrary &library()
{
    static benchlib::GeneratedLibrary *generated = [] {
        benchlib::TLibraryShape shape;
        shape.Subtracks = 20000;
        shape.SubtracksPerMix = 20;
        auto *lib = new benchlib::GeneratedLibrary(shape);
        // The searched word, in every hundredth file.
        if (!lib->db().Exec(
                QStringLiteral("UPDATE tblDetail SET mood = 'Needle in a haystack' WHERE id % 100 = 0")))
            qFatal("marking the files failed");
        return lib;
    }();
    return *generated;
}

// Rows of the statement, each read up to its last column.
int stepToTheEnd(const TSqlStatement &statement, int lastColumn)
{
    QSqlQuery query = TDBEDataset::Run(library().db(), statement);
    int rows = 0;
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(lastColumn));
        ++rows;
    }
    return rows;
}

void run(benchmark::State &state, const TSqlStatement &statement, int lastColumn, int expectedRows)
{
    int rows = 0;
    for (auto _ : state)
        rows = stepToTheEnd(statement, lastColumn);
    if (rows != expectedRows)
        state.SkipWithError(("unexpected row count " + std::to_string(rows)).c_str());
    state.counters["rows"] = rows;
}

void BM_SimpleSearchWordInOnePercent(benchmark::State &state)
{
    TSimpleSearchChoice choice;
    choice.Word = QStringLiteral("needle");
    run(state, SimpleSearch::Statement(choice), int(TRecordColumn::PartOfSeries),
        library().Shape().Files / 100);
}

void BM_AdvancedSearchThreeConditions(benchmark::State &state)
{
    TSQLManager manager;
    manager.Condition(TSQLManager::Artist).Value = QStringLiteral("Artist 14");
    manager.Condition(TSQLManager::RecYear).Value = QStringLiteral("1990");
    manager.Condition(TSQLManager::RecYear).Operator = QStringLiteral("4");
    manager.Condition(TSQLManager::Bitrate).Value = QStringLiteral("224");
    manager.Condition(TSQLManager::Bitrate).Operator = QStringLiteral("1");
    const TSqlStatement statement = manager.BuildDetailSQL();
    int rows = 0;
    for (auto _ : state)
        rows = stepToTheEnd(statement, int(TRecordColumn::PartOfSeries));
    if (rows == 0)
        state.SkipWithError("nothing found");
    state.counters["rows"] = rows;
}

void BM_SubtrackSearch(benchmark::State &state)
{
    const TSqlStatement statement = SimpleSearch::SubtrackStatement(QStringLiteral("Mix Artist 7"), false);
    int rows = 0;
    for (auto _ : state)
        rows = stepToTheEnd(statement, int(TSubtrackColumn::Album));
    if (rows == 0)
        state.SkipWithError("nothing found");
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_SimpleSearchWordInOnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvancedSearchThreeConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtrackSearch)->Unit(benchmark::kMillisecond);
