#pragma once

#include "TranslationManager.h"

#include <QString>

#include <memory>
#include <stdexcept>

class QObject;
class QWidget;

// A numbered text the active language file lacks (or holds empty).
class EETE : public std::runtime_error {
public:
    EETE(const QString &category, int id);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program-wide translation service: one language file loaded into one shared
// manager, applied to forms, frames and action modules by component name, and
// numbered texts by category. Callers write look-ups with literal arguments,
// GetText("Misc Strings", 33), so a test can check each against the English file.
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

    // Component names are objectNames. A widget marked as a frame (MarkAsFrame)
    // or a dialog or main window inside the form is itself translated but its
    // contents are not: they belong to its own section.
    void TranslateForm(QWidget *form) const;
    void TranslateFrame(QWidget *frame) const;
    void TranslateActions(QObject *module) const;

    // Empty when no file is loaded or the category is unknown; throws EETE when the
    // category lacks the number or its text is empty.
    QString GetText(const QString &category, int id) const;
    // The default instead of any failure.
    QString GetTextDef(const QString &category, int id, const QString &defaultText) const;

    // The language name stored in a file, read without touching the shared texts.
    static QString GetLanguageName(const QString &file);

    const TTranslationManager &Manager() const { return m_manager; }

    static void MarkAsFrame(QWidget *widget);
    static bool IsFrame(const QObject *object);
    // A button "bound to an action" keeps the action's translation: a tool button
    // with a default action, or any component whose "action" property holds one.
    static bool HasAction(const QObject *component);

private:
    TTranslationEngine() = default;
    enum class Scope { Form, Frame, Actions };
    void Translate(QObject *root, Scope scope) const;

    QString m_path;
    TTranslationManager m_manager;
};
