// The new names of a large rename preview: file name and two folder levels for
// each of 10,000 files whose tags are already read.
#include "tools/core/FRWParserObject.h"
#include "tools/core/FRWTemplateHandling.h"

#include <QList>
#include <QPair>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using TagSet = QList<QPair<QString, QString>>;

QList<TagSet> makeTagSets(int count)
{
    // The fixed seed gives the same tag sets in each run, so that timings can be compared.
    QRandomGenerator random(11);
    static const char *const words[] = {"Abba", "Live", "AC/DC", "Waterloo", "Arrival", "Remix", "Part", "Night"};
    // The bound must equal the number of words in the array: a larger one would read past its end.
    const auto word = [&random] { return QLatin1String(words[random.bounded(8)]); };
    QList<TagSet> sets;
    sets.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The values are awkward on purpose of the test data: AC/DC holds a slash and each title a
        // colon. The upper ends of bounded are exclusive, so tracks run from 0 to 19 and years
        // from 1960 to 2025.
        TagSet set = {
            {QStringLiteral("%Artist%"), word() + QLatin1Char(' ') + word()},
            {QStringLiteral("%Title%"), word() + QStringLiteral(": ") + word() + QLatin1Char(' ') + word()},
            {QStringLiteral("%CurrentTrack%"), QString::number(random.bounded(0, 20))},
            {QStringLiteral("%RecordingYear%"), QString::number(random.bounded(1960, 2026))},
            {QStringLiteral("%FileName%"), QStringLiteral("track%1.mp3").arg(i)},
            {QStringLiteral("%Path%"), QStringLiteral("/music/incoming/%1/").arg(i % 97)},
        };
        // Every fourth file has no album: its level drops out.
        if (i % 4 != 0)
            set.append({QStringLiteral("%Album%"), word() + QLatin1Char(' ') + word()});
        sets.append(set);
    }
    return sets;
}

TFRW_Template makeTemplate()
{
    // The fourth member of the field stays empty, and limit is 0 unless given, as with 60 for the
    // title and 40 for the album.
    const auto f = [](const char *name, const char *prefix, const char *suffix, int limit = 0) {
        return TFRW_Field{QLatin1String(name), QLatin1String(prefix), QLatin1String(suffix), QString(), limit};
    };
    TFRW_Template t;
    t.FileNode.Fields = {f("Current Track", "", " - "), f("Artist", "", " - "), f("Title", "", "", 60)};
    t.FolderNodes = {TFRW_NodeInfo{{f("Artist", "", "")}},
                     TFRW_NodeInfo{{f("Recording Year", "", " - "), f("Album", "", "", 40)}}};
    return t;
}

void BM_RenameNames(benchmark::State &state)
{
    const QList<TagSet> sets = makeTagSets(int(state.range(0)));
    const TFRW_Template t = makeTemplate();
    // One parser object serves all sets, so its setup stays outside the measured loop.
    TParseObject parse;
    parse.ExcludeEmpty = true;
    parse.PadNumbers = true;
    for (auto _ : state) {
        for (const TagSet &set : sets) {
            // Sets differ in their codes: set 4 has no album, so without the clearing it could
            // still see the album of set 3.
            parse.Parser().ClearValues();
            for (const auto &[code, value] : set)
                parse.Parser().SetValue(code, value);
            // Padding comes after the last SetValue and before both builds, so that it has this
            // set's numbers to work on.
            parse.Parser().PadNumbers();
            QString name = parse.BuildFileName(t);
            QString folder = parse.BuildFolderPath(t);
            // Nothing else reads the two results; this keeps the compiler from dropping the work
            // that made them.
            benchmark::DoNotOptimize(name.constData());
            benchmark::DoNotOptimize(folder.constData());
        }
    }
    // Counts files, not rounds: one round over 10,000 sets adds 10,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_RenameNames)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
