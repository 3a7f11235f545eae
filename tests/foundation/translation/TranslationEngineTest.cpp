/*
 * Checks the shared text engine: how files are loaded, replaced or rejected, and what a lookup
 * answers in each state. Tests write a language file into a temporary directory, load it and read
 * texts back by category and number. Live engine pointers refer to one instance, so its texts last
 * until the final pointer is dropped. A missing file unloads the engine, while a broken one throws
 * and leaves the loaded texts alone.
 */
#include "TranslationFixtures.h"

#include "foundation/core/TranslationEngine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using translationtest::sampleManager;

namespace {

class TranslationEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Creates or overwrites the file. The QFile destructor flushes and closes it on return, so
    // callers can load the path at once. EXPECT is used because ASSERT cannot leave a function
    // that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QString writeSample() { return write(QStringLiteral("sample.etf"), sampleManager().SaveToBytes()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TranslationEngineTest, EveryCreateSharesOneInstanceUntilTheLastIsReleased)
{
    auto first = TTranslationEngine::Create();
    auto second = TTranslationEngine::Create();
    EXPECT_EQ(first.get(), second.get());
    first->LoadLanguageFile(writeSample());
    EXPECT_EQ(second->GetText(QStringLiteral("Misc Strings"), 12), QStringLiteral("Twelve"));
    first.reset();
    EXPECT_TRUE(second->IsLoaded());
    second.reset();
    // A fresh instance after the last holder let go starts without texts.
    EXPECT_FALSE(TTranslationEngine::Create()->IsLoaded());
}

TEST_F(TranslationEngineTest, LooksTextsUpByCategoryAndNumber)
{
    auto engine = TTranslationEngine::Create();
    EXPECT_EQ(engine->GetText(QStringLiteral("System"), 1), QString()); // nothing loaded yet
    engine->LoadLanguageFile(writeSample());
    EXPECT_EQ(engine->LanguageFile(), m_dir.filePath(QStringLiteral("sample.etf")));
    EXPECT_EQ(engine->GetText(QStringLiteral("System"), 1), QStringLiteral("1.762"));
    // The number 40000 does not fit in a signed 16-bit integer, nor 300 characters in a string
    // with a one-byte length, so this lookup also covers the larger storage kinds.
    EXPECT_EQ(engine->GetText(QStringLiteral("Misc Strings"), 40000), QString(300, QLatin1Char('x')));
    // Unknown category or another letter case: empty, no error.
    EXPECT_EQ(engine->GetText(QStringLiteral("Misc strings"), 12), QString());
    EXPECT_EQ(engine->GetText(QStringLiteral("Nowhere"), 1), QString());

    // Inside a known category the rule is stricter: a number that is absent, or whose text is
    // empty, raises EETE with the category and number in its message.
    struct Missing {
        const char *category;
        int id;
        const char *message;
    };
    for (const Missing &m :
         {Missing{"Misc Strings", 99, "String not found. cat: Misc Strings, id: 99"},
          Missing{"Misc Strings", 13, "String not found. cat: Misc Strings, id: 13"}, // empty text
          Missing{"System", -1, "String not found. cat: System, id: -1"}}) {
        try {
            engine->GetText(QString::fromUtf8(m.category), m.id);
            ADD_FAILURE() << "no EETE for " << m.category << " " << m.id;
        } catch (const EETE &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(m.message));
            EXPECT_STREQ(e.what(), m.message);
        }
    }
}

TEST_F(TranslationEngineTest, GetTextDefFallsBackToTheDefault)
{
    auto engine = TTranslationEngine::Create();
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("System"), 1, QStringLiteral("1.0")), QStringLiteral("1.0"));
    engine->LoadLanguageFile(writeSample());
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("System"), 1, QStringLiteral("1.0")),
              QStringLiteral("1.762"));
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("System"), 2, QStringLiteral("1.0")), QStringLiteral("1.0"));
    // Number 13 is present with an empty text, which counts as not found here just as it does in
    // GetText.
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("Misc Strings"), 13, QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("None"), 1, QStringLiteral("def")), QStringLiteral("def"));
}

TEST_F(TranslationEngineTest, ASecondFileReplacesTheCategories)
{
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(writeSample());
    TTranslationManager other;
    // Only one category is set, while the language name and the forms stay empty, so the checks
    // below show what a later file replaces and what it leaves.
    other.CategoriesCollection.push_back({{{1, QStringLiteral("2.000")}}, QStringLiteral("System")});
    engine->LoadLanguageFile(write(QStringLiteral("other.etf"), other.SaveToBytes()));
    EXPECT_EQ(engine->GetText(QStringLiteral("System"), 1), QStringLiteral("2.000"));
    EXPECT_EQ(engine->GetText(QStringLiteral("Misc Strings"), 12), QString()); // category gone
    EXPECT_EQ(engine->Manager().Language, QStringLiteral("Testish"));          // not in the second file
    EXPECT_FALSE(engine->Manager().FormsCollection.empty());                   // empty collection kept them
}

TEST_F(TranslationEngineTest, AMissingFileForgetsThePathButGetTextDefStillAnswers)
{
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(writeSample());
    engine->LoadLanguageFile(m_dir.filePath(QStringLiteral("missing.etf")));
    EXPECT_FALSE(engine->IsLoaded());
    EXPECT_EQ(engine->GetText(QStringLiteral("System"), 1), QString());
    // GetText gives up when no file is loaded, while GetTextDef still finds the texts kept from
    // the first file.
    EXPECT_EQ(engine->GetTextDef(QStringLiteral("System"), 1, QStringLiteral("1.0")),
              QStringLiteral("1.762"));
}

TEST_F(TranslationEngineTest, ABrokenFileFailsAndKeepsThePreviousTexts)
{
    auto engine = TTranslationEngine::Create();
    const QString good = writeSample();
    engine->LoadLanguageFile(good);
    const QByteArray bytes = sampleManager().SaveToBytes();
    // The last case keeps the real header up to and including the four-byte TPF0 tag, then adds a
    // root whose Language claims 0x7FFFFFFF bytes of text with none behind it. The size is given
    // because the literal contains zero bytes: 1 + 19 for the class name, 1 for the zero byte, 1 +
    // 8 for the property name, 1 for the kind and 4 for the length make 35.
    const std::vector<std::pair<const char *, QByteArray>> broken = {
        {"truncated", bytes.left(bytes.size() / 2)},
        {"not a resource", QByteArray("hello world")},
        {"empty", QByteArray()},
        {"oversize length",
         bytes.left(bytes.indexOf("TPF0") + 4) +
             QByteArray("\x13TTranslationManager\x00\x08Language\x0C\xFF\xFF\xFF\x7F", 35)},
    };
    for (const auto &[label, content] : broken) {
        const QString path = write(QStringLiteral("broken.etf"), content);
        EXPECT_THROW(engine->LoadLanguageFile(path), ComponentStream::Error) << label;
        // The path and the texts must still be those of the good file, so new content has to be
        // read completely before it replaces anything.
        EXPECT_EQ(engine->LanguageFile(), good) << label;
        EXPECT_EQ(engine->GetText(QStringLiteral("Misc Strings"), 12), QStringLiteral("Twelve")) << label;
    }
}

TEST_F(TranslationEngineTest, GetLanguageNameReadsWithoutTouchingTheSharedTexts)
{
    auto engine = TTranslationEngine::Create();
    EXPECT_EQ(TTranslationEngine::GetLanguageName(writeSample()), QStringLiteral("Testish"));
    EXPECT_FALSE(engine->IsLoaded());
    // Unlike LoadLanguageFile, this throws when the file is missing.
    EXPECT_THROW(TTranslationEngine::GetLanguageName(m_dir.filePath(QStringLiteral("none.etf"))),
                 ComponentStream::Error);
}
