#pragma once

#include <QString>

// The program's one capitalizer as the global object holds it: case conversion
// and word replacement of tag texts. Made by the tag tools, which the foundation
// does not link.
class ICapitalizer {
public:
    virtual ~ICapitalizer() = default;
    // The converted text; with enabled false the text unchanged.
    virtual QString ConvertText(const QString &text, bool enabled) const = 0;
    // Reads the word pairs and the settings again. A failure is journalled and
    // leaves no pairs: the case conversion still works.
    virtual void LoadWords() = 0;
};
