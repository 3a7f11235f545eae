/*
 * Adapts TCapitalizerObject to the global object's capitalizer interface and registers the factory
 * creating it; ConvertText uses whatever LoadWords last put into m_object.
 */
#include "ProgramCapitalizer.h"

#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

QString TProgramCapitalizer::ConvertText(const QString &text, bool enabled) const
{
    return m_object.ConvertText(text, enabled);
}

void TProgramCapitalizer::LoadWords()
{
    TZvGlobal *global = ZvGlobal();
    // Without a global object, the words already held stay in place.
    if (!global) {
        Log(QStringLiteral("Capitalizer: no global object to load the words from"), LogLevel::Error);
        return;
    }
    m_object.LoadWords(global->GetStandardDataModule(), global->Settings());
}

void InstallCapitalizer()
{
    TZvGlobal::SetCapitalizerFactory([] { return std::make_unique<TProgramCapitalizer>(); });
}
