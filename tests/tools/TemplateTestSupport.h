#pragma once

// What the template tests share: a fresh home with the user's settings branch,
// the English texts, and template files built in the test.

#include "support/TestEnv.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace templatetest {

// One test's home: settings, texts, and the messages and questions it would show.
class TemplateHome {
public:
    TemplateHome()
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        Engine = TTranslationEngine::Create();
        Engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
    }
    ~TemplateHome()
    {
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        Engine.reset();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }
    TemplateHome(const TemplateHome &) = delete;
    TemplateHome &operator=(const TemplateHome &) = delete;

    // A new folder of the home, with a trailing "/".
    QString folder(const QString &name) const
    {
        const QString path = Home.file(name);
        QDir().mkpath(path);
        return path + QLatin1Char('/');
    }

    zvtest::ScopedHome Home;
    std::shared_ptr<TTranslationEngine> Engine;
    QStringList Messages;
    QStringList Questions;
    bool Answer = true;
};

inline QByteArray templateXml(const char *id, const QByteArray &attributes)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<template";
    if (id)
        xml += QByteArray(" id=\"") + id + '"';
    return xml + ' ' + attributes + "><fields/></template>\r\n";
}

inline QByteArray renameTemplate(const QByteArray &attributes)
{
    return templateXml("#Zelvar2_rename_template", attributes);
}

inline QByteArray removeTagsTemplate(const QByteArray &attributes)
{
    return templateXml("#Zelvar2_removetags_template", attributes);
}

// The folder of the example: a rename template (no "description"), a
// tag-remove template, a file that is not XML and a template without an id.
inline void writeMixedFolder(const QString &folder)
{
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("a.xml"),
                                 renameTemplate("name=\"Artist - Title\" version=\"1.0\"")));
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("b.xml"),
                                 removeTagsTemplate("name=\"Strip all\" version=\"1.1\"")));
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("c.xml"), "this is no <xml"));
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("d.xml"), templateXml(nullptr, "name=\"No id\"")));
}

} // namespace templatetest
