// Loading a language file the size of a full translation, and text look-ups.
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/TranslationManager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// About the size of a complete language file: 60 categories of 100 texts, 200 forms.
TTranslationManager bigManager()
{
    // Makes 6,000 texts and 6,000 controls, the same on every call, so reading, writing and
    // look-up work on equal data.
    TTranslationManager m;
    for (int c = 0; c < 60; ++c) {
        TCategoryItem cat;
        cat.Category = QStringLiteral("Category %1").arg(c);
        // Text numbers start at 1, so 100 is the last valid one; BM_GetText asks for it.
        for (int i = 1; i <= 100; ++i)
            cat.StringsCollection.push_back(
                {i, QStringLiteral("Text number %1 of category %2").arg(i).arg(c)});
        m.CategoriesCollection.push_back(cat);
    }
    for (int f = 0; f < 200; ++f) {
        TFormItem form;
        form.FormName = QStringLiteral("Form%1").arg(f);
        form.Caption = QStringLiteral("Caption %1").arg(f);
        // The values go by position, and the empty braces hold the places between the label and
        // the hint.
        for (int i = 0; i < 30; ++i)
            form.ControlsCollection.push_back({QStringLiteral("Control%1").arg(i),
                                               TDefinedType::dtLabel,
                                               QStringLiteral("Label %1").arg(i),
                                               {},
                                               {},
                                               {},
                                               {},
                                               QStringLiteral("Hint %1").arg(i)});
        m.FormsCollection.push_back(form);
    }
    return m;
}

void BM_ReadLanguageFile(benchmark::State &state)
{
    // Made once outside the loop, so building and saving are not part of the reading time.
    const QByteArray bytes = bigManager().SaveToBytes();
    for (auto _ : state) {
        // A new manager each round, so every load starts from an empty one; its construction and
        // destruction are timed with it.
        TTranslationManager m;
        m.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(m.CategoriesCollection.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReadLanguageFile);

void BM_WriteLanguageFile(benchmark::State &state)
{
    const TTranslationManager m = bigManager();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.SaveToBytes());
}
BENCHMARK(BM_WriteLanguageFile);

void BM_GetText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.etf"));
    // The engine loads from a path, so the data has to go through a real file first.
    bigManager().SaveToFile(path);
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(path);
    // The last category and, below, its last text: the longest way for any search that runs from
    // the front.
    const QString category = QStringLiteral("Category 59");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->GetText(category, 100));
}
BENCHMARK(BM_GetText);

} // namespace

BENCHMARK_MAIN();
