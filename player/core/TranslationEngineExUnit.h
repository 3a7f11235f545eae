#pragma once

// The column lists' own look-up of their titles (category "Columns", by the
// column's tag + 1). It reads the process's shared translation engine, which the
// start loads with the player's language, so the titles follow that language.

#include "foundation/core/TranslationEngine.h"

#include <QString>

class TTranslationEngineEx {
public:
    // The process's engine, made on the first call.
    static TTranslationEngineEx &GetInstance();

    // Without a loaded language text keeps what the caller put in. Otherwise text
    // becomes the category's text of that number, or empty when the language has no
    // such category; a number the category lacks (or holds empty) throws EETE.
    void GetText(const QString &category, int number, QString &text) const;

private:
    TTranslationEngineEx() = default;
};
