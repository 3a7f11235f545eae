#pragma once

#include "TranslationManager.h"

#include <QString>

#include <memory>
#include <stdexcept>

// A numbered text the active language file lacks (or holds empty).
class EETE : public std::runtime_error {
public:
    EETE(const QString &category, int id);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program-wide translation service: one language file loaded into one shared
// manager, handing out numbered texts by category (the GUI library applies the same
// file to forms, see FormTranslation.h). Callers write look-ups with literal
// arguments, GetText("Misc Strings", 33), so a test can check each against the
// English file.
class TTranslationEngine {
public:
    // Every caller shares one instance; it lives while any holder keeps its pointer.
    static std::shared_ptr<TTranslationEngine> Create();

    TTranslationEngine(const TTranslationEngine &) = delete;
    TTranslationEngine &operator=(const TTranslationEngine &) = delete;

    // Reads the file over the current texts when it exists (a collection with
    // items replaces the old one). A malformed file throws ComponentStream::Error
    // and keeps the previous texts. A missing file only forgets the path.
    void LoadLanguageFile(const QString &path);
    QString LanguageFile() const { return m_path; }
    bool IsLoaded() const { return !m_path.isEmpty(); }

    // Empty when no file is loaded or the category is unknown; throws EETE when the
    // category lacks the number or its text is empty.
    QString GetText(const QString &category, int id) const;
    // The default instead of any failure.
    QString GetTextDef(const QString &category, int id, const QString &defaultText) const;

    // The language name stored in a file, read without touching the shared texts.
    static QString GetLanguageName(const QString &file);

    const TTranslationManager &Manager() const { return m_manager; }

private:
    TTranslationEngine() = default;

    QString m_path;
    TTranslationManager m_manager;
};
