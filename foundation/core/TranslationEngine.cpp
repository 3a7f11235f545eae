/*
 * Looks up numbered texts by category in one language file, through an engine its users share.
 * LoadLanguageFile fills the manager and sets the path; the path alone decides IsLoaded, and with
 * it whether GetText searches at all. For a gap in a known category GetText throws, while
 * GetTextDef returns the caller's default.
 */
#include "TranslationEngine.h"

#include <QFileInfo>

#include <mutex>

EETE::EETE(const QString &category, int id)
    : std::runtime_error(
          QStringLiteral("String not found. cat: %1, id: %2").arg(category).arg(id).toStdString()),
      m_message(QStringLiteral("String not found. cat: %1, id: %2").arg(category).arg(id))
{
}

std::shared_ptr<TTranslationEngine> TTranslationEngine::Create()
{
    static std::mutex lock;
    // A weak pointer does not keep the engine alive: after the last holder lets go, the next call
    // builds a new one with no file loaded.
    static std::weak_ptr<TTranslationEngine> shared;
    std::lock_guard guard(lock);
    std::shared_ptr<TTranslationEngine> engine = shared.lock();
    if (!engine) {
        engine.reset(new TTranslationEngine());
        shared = engine;
    }
    return engine;
}

void TTranslationEngine::LoadLanguageFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        m_path.clear();
        return;
    }
    m_manager.LoadFromFile(path); // keeps the previous texts when it throws
    m_path = path;
}

QString TTranslationEngine::GetText(const QString &category, int id) const
{
    if (!IsLoaded())
        return QString();
    const TCategoryItem *cat = m_manager.FindCategory(category);
    if (!cat)
        return QString();
    for (const TCStringItem &s : cat->StringsCollection) {
        if (s.ID == id) {
            // An empty text counts as missing: leaving the loop leads to the throw below.
            if (s.TextString.isEmpty())
                break;
            return s.TextString;
        }
    }
    throw EETE(category, id);
}

QString TTranslationEngine::GetTextDef(const QString &category, int id, const QString &defaultText) const
{
    const TCategoryItem *cat = m_manager.FindCategory(category);
    if (!cat)
        return defaultText;
    for (const TCStringItem &s : cat->StringsCollection) {
        if (s.ID == id)
            return s.TextString.isEmpty() ? defaultText : s.TextString;
    }
    return defaultText;
}

QString TTranslationEngine::GetLanguageName(const QString &file)
{
    // A manager of its own keeps the shared texts untouched; an error thrown by the load reaches
    // the caller.
    TTranslationManager manager;
    manager.LoadFromFile(file);
    return manager.Language;
}
