#pragma once

#include "foundation/core/ICapitalizer.h"

#include "tools/core/CapitalizerObject.h"

// The global object's capitalizer: the words come from the global object's
// standard database and the settings from its store, both looked up when the
// words are loaded.
class TProgramCapitalizer : public ICapitalizer {
public:
    QString ConvertText(const QString &text, bool enabled) const override;
    void LoadWords() override;

    TCapitalizerObject &Object() { return m_object; }

private:
    TCapitalizerObject m_object;
};

// Hands the global object its capitalizer factory; before the global object exists.
void InstallCapitalizer();
