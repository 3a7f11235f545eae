#pragma once

#include "foundation/core/TranslationEngine.h"

#include <QString>

// A text of the add-to-database wizard's section of the language file.
inline QString wizardText(int id, const QString &english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("AddToDBWizard"), id, english);
}
