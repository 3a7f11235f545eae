// The capitalizer over a large batch of tag texts (a CDDB import or a tag editor
// pass over a whole library): first letters after listed characters and 200 word
// replacements, each text converted once per iteration.
#include "tools/core/CapitalizerObject.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

const char *const kWords[] = {"the",  "end",   "part",    "two",    "live",  "feat", "remix", "of",
                              "love", "night", "version", "mix",    "radio", "edit", "dj",    "and",
                              "a",    "song",  "blue",    "(live)", "-",     "club", "dub",   "original"};

QStringList tagTexts(int count)
{
    QRandomGenerator random(88);
    QStringList texts;
    texts.reserve(count);
    const int words = int(std::size(kWords));
    for (int i = 0; i < count; ++i) {
        const int length = 2 + int(random.bounded(6));
        QString text;
        for (int w = 0; w < length; ++w) {
            if (w)
                text += QLatin1Char(' ');
            text += QLatin1String(kWords[random.bounded(words)]);
        }
        if (random.bounded(4) == 0)
            text = text.toUpper();
        texts << text;
    }
    return texts;
}

void wordPairs(QStringList &originals, QStringList &replacements)
{
    // A handful that the texts carry, the rest words that never match.
    originals << QStringLiteral("feat") << QStringLiteral("Feat.") << QStringLiteral("dj")
              << QStringLiteral("Mix") << QStringLiteral("And");
    replacements << QStringLiteral("Feat.") << QStringLiteral("ft.") << QStringLiteral("DJ")
                 << QStringLiteral("mix") << QStringLiteral("&");
    for (int i = originals.size(); i < 200; ++i) {
        originals << QStringLiteral("word%1").arg(i);
        replacements << QStringLiteral("Word%1").arg(i);
    }
}

void BM_ConvertTextMode2(benchmark::State &state)
{
    const QStringList texts = tagTexts(100000);
    QStringList originals;
    QStringList replacements;
    wordPairs(originals, replacements);
    TCapitalizerObject capitalizer;
    capitalizer.Configure(originals, replacements, TCapitalizerObject::FirstLetters, QStringLiteral(" -):/."),
                          true);
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString &text : texts)
            total += capitalizer.ConvertText(text, true).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ConvertTextMode2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
