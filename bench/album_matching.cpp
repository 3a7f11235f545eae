// Matching the pictures of one add-to-library run: 500 albums against 1,000
// candidate picture files (ms per run). A third of the albums have a folder of
// their own name, a third a folder spelled a little differently, a third none, so
// every pass runs and the unmatched albums score all remaining candidates three
// times. "with_engine" stands a simple parser in for the file-name-to-tag engine,
// so the two file-name passes compare real texts.
#include "database/core/AlbumMatcher.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

namespace {

constexpr int kAlbums = 500;
constexpr int kCandidates = 1000;

const char *const kWords[] = {"Love",   "Night", "Blue",   "Road",   "Dream",  "Fire",  "Heart",  "Live",
                              "Best",   "Of",    "Gold",   "River",  "Songs",  "The",   "Moon",   "Street",
                              "Rain",   "Black", "White",  "Summer", "Winter", "City",  "Angel",  "Sound",
                              "Light",  "Time",  "Stone",  "Wild",   "Ocean",  "Star",  "Dance",  "Silence",
                              "Mirror", "Paper", "Garden", "Echo",   "Storm",  "Glass", "Velvet", "Thunder"};

QString title(std::mt19937 &random)
{
    const int words = 1 + int(random() % 4);
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QLatin1String(kWords[random() % std::size(kWords)]);
    return out.join(QLatin1Char(' '));
}

struct Run {
    QStringList albums;
    QStringList candidates;

    Run()
    {
        std::mt19937 random(42);
        static const char *const names[] = {"front", "cover", "folder", "back", "scan01"};
        static const char *const types[] = {"jpg", "jpg", "jpg", "jpg", "png"};
        QStringList folders;
        for (int i = 0; i < kCandidates; ++i)
            folders << title(random) + QStringLiteral(" %1").arg(i);
        for (int i = 0; i < kCandidates; ++i)
            candidates << QStringLiteral("/media/music/Artist %1/%2/%3 - %2.%4")
                              .arg(i % 97)
                              .arg(folders.at(i))
                              .arg(QLatin1String(names[i % 5]), QLatin1String(types[i % 5]));
        for (int a = 0; a < kAlbums; ++a) {
            const QString folder = folders.at(2 * a);
            switch (a % 3) {
            case 0:
                albums << folder;
                break;
            case 1:
                albums << QString(folder).replace(QLatin1Char(' '), QLatin1Char('-')).toLower().remove(1, 1);
                break;
            default:
                albums << title(random) + QStringLiteral(" (Remastered)");
            }
        }
    }
};

// "front - Title.jpg" gives Title; a full path its folder's name.
class StandInParser : public IFilenameTagParser {
public:
    void SetTemplateMode(TFilenameTemplateMode mode) override { m_mode = mode; }
    bool ParseFileName(const QString &name, TFilenameTagFields &fields) override
    {
        if (m_mode == TFilenameTemplateMode::UnanchoredExtended) {
            fields.Album = name.section(QLatin1Char('/'), -2, -2);
            return !fields.Album.isEmpty();
        }
        const qsizetype dash = name.indexOf(QStringLiteral(" - "));
        if (dash < 0)
            return false;
        fields.Album = name.mid(dash + 3).section(QLatin1Char('.'), 0, 0);
        return true;
    }

private:
    TFilenameTemplateMode m_mode = TFilenameTemplateMode::AnchoredPlain;
};

void matchAll(benchmark::State &state, bool withEngine)
{
    static const Run run;
    int matched = 0;
    for (auto _ : state) {
        TAlbumMatcher::ParserFactory factory;
        if (withEngine)
            factory = [](const QString &) { return std::make_unique<StandInParser>(); };
        TAlbumMatcher matcher(QString(), TAlbumMatcherSettings{}, factory);
        QStringList working = run.candidates;
        matcher.Prepare(working);
        matched = 0;
        for (const QString &album : run.albums)
            if (matcher.Match(album, working) >= 0)
                ++matched;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["albums"] = kAlbums;
    state.counters["candidates"] = kCandidates;
    state.counters["matched"] = matched;
}

void BM_MatchAlbums(benchmark::State &state)
{
    matchAll(state, false);
}
BENCHMARK(BM_MatchAlbums)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchAlbumsWithEngine(benchmark::State &state)
{
    matchAll(state, true);
}
BENCHMARK(BM_MatchAlbumsWithEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
