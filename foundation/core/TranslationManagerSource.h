#pragma once

#include "TranslationManager.h"

#include <QString>

#include <stdexcept>

// The authored form of a language file: a folder of XML fragments, each adding
// categories of numbered texts and form sections, merged into one model that
// etfc writes as the .etf file. The folder's README describes the elements.
class ELanguageSource : public std::runtime_error {
public:
    explicit ELanguageSource(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace LanguageSource {

// Every *.xml of the folder in file-name order; a (category, number) or (form,
// component) given twice, a malformed fragment or an empty folder is an error
// naming the file and line.
TTranslationManager LoadFolder(const QString &folder);

// Adds one fragment to a model; same rules as LoadFolder.
void AddFragment(const QString &file, TTranslationManager &into);

} // namespace LanguageSource
