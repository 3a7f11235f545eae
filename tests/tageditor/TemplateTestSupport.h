#pragma once

#include "tageditor/core/DTETemplateHandlerUnit.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tetest {

// "<?xml ...?>" CR LF, then the given root on one line, as template files stand.
inline QByteArray templateFile(const QByteArray &tree,
                               const QByteArray &declaration = "<?xml version=\"1.0\"?>")
{
    return declaration + "\r\n" + tree + "\r\n";
}

// A root with the given version attribute (none when null), no tabs and the
// fields given as codes, each in use on tab 1.
inline QByteArray templateWithCodes(const char *version, const QStringList &codes)
{
    QByteArray tree = "<DTETemplate description=\"\" id=\"#zvdtetemplate\"";
    if (version)
        tree += QByteArray(" version=\"") + version + "\"";
    tree += "><tabs><tab name=\"T\" id=\"1\"/></tabs><fields>";
    int order = 0;
    for (const QString &code : codes)
        tree +=
            QStringLiteral("<field DisplayName=\"%1\" ControlName=\"%1\" Type=\"0\" Order=\"%2\" InUse=\"1\" "
                           "Tab=\"1\"/>")
                .arg(code)
                .arg(order++)
                .toLatin1();
    tree += "</fields></DTETemplate>";
    return templateFile(tree);
}

inline QStringList fieldCodes(const QString &file)
{
    QStringList codes;
    for (const TXMLFieldType &field : LoadDTETemplate(file).Fields().Items())
        codes << field.ControlName();
    return codes;
}

// The shared translation engine with a language file loaded, held while the
// object lives (the engine ends with its last holder).
class ScopedLanguage {
public:
    // The English file the build makes.
    ScopedLanguage()
        : ScopedLanguage(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"))
    {
    }
    // A path where no file exists leaves the engine without a language file.
    explicit ScopedLanguage(const QString &file) : m_engine(TTranslationEngine::Create())
    {
        m_engine->LoadLanguageFile(file);
    }
    // A file of "Tag Editor Field Names" texts 1..count; an empty text is left out.
    ScopedLanguage(const std::function<QString(int)> &text, int count)
        : m_engine(TTranslationEngine::Create())
    {
        TTranslationManager manager;
        manager.Language = QStringLiteral("Test");
        TCategoryItem category;
        category.Category = QStringLiteral("Tag Editor Field Names");
        for (int id = 1; id <= count; ++id) {
            const QString value = text(id);
            if (!value.isEmpty())
                category.StringsCollection.push_back(TCStringItem{id, value});
        }
        manager.CategoriesCollection.push_back(category);
        const QString path = m_dir.filePath(QStringLiteral("test.etf"));
        manager.SaveToFile(path);
        m_engine->LoadLanguageFile(path);
    }

    const TTranslationEngine &engine() const { return *m_engine; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<TTranslationEngine> m_engine;
};

// Template files written into a folder of the test's own.
class TemplateFiles : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("template%1.xml").arg(++m_count));
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace tetest
