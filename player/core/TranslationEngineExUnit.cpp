#include "TranslationEngineExUnit.h"

TTranslationEngineEx &TTranslationEngineEx::GetInstance()
{
    static TTranslationEngineEx instance;
    return instance;
}

void TTranslationEngineEx::GetText(const QString &category, int number, QString &text) const
{
    // Asked on each look-up: the shared engine lives only while the program holds it.
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    if (!engine->IsLoaded())
        return;
    text = engine->GetText(category, number);
}
