// The file-name-to-tag engine over 10,000 generated names (names per second):
// finding the template and parsing with it, as the library does for each untagged
// file. "plain": bare names against the 107 templates, anchored; "full_path":
// full paths against the 378 folder templates, found anywhere in the path.
#include "tools/core/FilenameToTag.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include <random>

namespace {

// Names in one pass; each iteration parses all of them.
constexpr int kNames = 10000;

// Words() draws by the size of this array, so adding or removing a word changes every generated
// name.
const char *const kWords[] = {"Love",  "Night", "Blue",  "Road",   "Dream",  "Fire",  "Heart", "Live",
                              "Best",  "Gold",  "River", "Songs",  "Moon",   "Rain",  "Black", "Summer",
                              "City",  "Angel", "Sound", "Light",  "Stone",  "Wild",  "Ocean", "Dance",
                              "Echo",  "Storm", "Glass", "Velvet", "Mirror", "Paper", "Time",  "Street"};

// Joins one to most words with spaces; most must be at least 1, as it is the divisor. A word may
// come up twice: with most = 3 a draw can give "Blue", "Blue Road" or "Rain Rain Moon".
QString words(std::mt19937 &random, int most)
{
    const int count = 1 + int(random() % most);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QLatin1String(kWords[random() % std::size(kWords)]);
    return out.join(QLatin1Char(' '));
}

// A track number from "01" to "20", padded to two digits: a draw of 6 gives "07".
QString track(std::mt19937 &random)
{
    return QStringLiteral("%1").arg(1 + int(random() % 20), 2, 10, QLatin1Char('0'));
}

// Name shapes as collections hold them: numbered, artist first, with mixes.
QStringList bareNames()
{
    // The fixed seed gives the same names on every run, so the parsed counter can be compared
    // between runs.
    std::mt19937 random(7);
    QStringList names;
    for (int i = 0; i < kNames; ++i) {
        // The four shapes take turns, 2,500 names each. Case 0 gives "07 - Blue Road - Night.mp3",
        // case 2 "07. Blue - Night (Gold Mix).mp3".
        switch (i % 4) {
        case 0:
            names << track(random) + QStringLiteral(" - ") + words(random, 2) + QStringLiteral(" - ") +
                         words(random, 3) + QStringLiteral(".mp3");
            break;
        case 1:
            names << words(random, 2) + QStringLiteral(" - ") + words(random, 3) + QStringLiteral(".mp3");
            break;
        case 2:
            names << track(random) + QStringLiteral(". ") + words(random, 2) + QStringLiteral(" - ") +
                         words(random, 3) + QStringLiteral(" (") + words(random, 2) + QStringLiteral(" Mix).mp3");
            break;
        default:
            // Underscores around the dash and a suffix before the extension, as in "Blue
            // Road_-_Night-aft.mp3".
            names << words(random, 2) + QStringLiteral("_-_") + words(random, 3) + QStringLiteral("-aft.mp3");
            break;
        }
    }
    return names;
}

QStringList fullPaths()
{
    std::mt19937 random(11);
    QStringList paths;
    for (int i = 0; i < kNames; ++i) {
        const QString artist = words(random, 2);
        const QString album = words(random, 3);
        const QString year = QString::number(1960 + int(random() % 60));
        // Even entries keep artist, album and year in one folder name, "/music/Blue - Night -
        // 1987/07 - Rain.mp3"; odd ones nest the album under the artist, "/music/Blue/Night/07 -
        // Rain.mp3", and leave the year unused.
        const QString folder = i % 2 == 0 ? artist + QStringLiteral(" - ") + album + QStringLiteral(" - ") + year
                                          : artist + QStringLiteral("/") + album;
        paths << QStringLiteral("/music/") + folder + QLatin1Char('/') + track(random) + QStringLiteral(" - ") +
                     words(random, 3) + QStringLiteral(".mp3");
    }
    return paths;
}

// The engine is built and its mode set before the loop, so loading is not timed. One iteration is
// one pass over all the names.
void parseAll(benchmark::State &state, TFilenameTemplateMode mode, const QStringList &names)
{
    QTemporaryDir folder;
    TFilenameToTag engine(nullptr, folder.path(), false);
    engine.SetTemplateMode(mode);
    int parsed = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports the names parsed in one pass and not a total
        // that grows with the iterations.
        parsed = 0;
        TFilenameTagFields fields;
        for (const QString &name : names)
            if (engine.ParseFileName(name, fields))
                ++parsed;
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["templates"] = double(engine.AllTemplates.size());
    state.counters["parsed"] = parsed;
    // All names of all passes divided by the elapsed time: 50 passes over 10,000 names in 2
    // seconds give 250,000. UseRealTime on the benchmarks makes that wall time.
    state.counters["names/s"] =
        benchmark::Counter(double(names.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainNames(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the names are generated once.
    static const QStringList names = bareNames();
    parseAll(state, TFilenameTemplateMode::AnchoredPlain, names);
}
BENCHMARK(BM_PlainNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullPaths(benchmark::State &state)
{
    static const QStringList paths = fullPaths();
    parseAll(state, TFilenameTemplateMode::UnanchoredExtended, paths);
}
BENCHMARK(BM_FullPaths)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
