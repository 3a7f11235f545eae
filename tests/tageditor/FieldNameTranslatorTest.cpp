/*
 * Checks how field codes become display names and tag flags. Each test puts a ScopedLanguage in
 * place before it builds the translator, because the names are taken from the language: numbered
 * texts, the English file or a file that does not exist. The flags do not depend on it. An unknown
 * code gives an empty name and zero flags, while a loaded language that lacks a text makes the
 * constructor throw.
 */
#include "TemplateTestSupport.h"

#include "tageditor/core/TEFieldNameTranslatorUnit.h"

namespace {

// The text is its own id, so an expected name such as "N15" shows which text a code was matched
// with.
QString numbered(int id)
{
    return QStringLiteral("N%1").arg(id);
}

} // namespace

TEST(FieldNameTranslator, NamesFollowTheCatalogueOrderAndCodesAreExact)
{
    tetest::ScopedLanguage language(numbered, 54);
    const TTEFieldNameTranslator names;
    const struct {
        const char *code;
        const char *name;
    } cases[] = {
        {"TART", "N1"},  {"tart", ""},    {"TART ", ""},      {"TPIC", "N15"}, {"TOWN", "N27"},
        {"WOAR", "N43"}, {"TLAN", "N49"}, {"TPARTOF", "N54"}, {"TENCD", ""},   {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names.GetDisplayName(QString::fromLatin1(c.code)), QString::fromLatin1(c.name)) << c.code;
}

TEST(FieldNameTranslator, TagFlagsAreIndexedID3v1ID3v2OggFlag4Lyrics)
{
    tetest::ScopedLanguage language;
    const TTEFieldNameTranslator names;
    const struct {
        const char *code;
        TTagFlags flags;
    } cases[] = {
        {"TPIC", {0, 1, 0, 0, 0}},  {"TFDT", {1, 1, 1, 1, 1}}, {"TFEA", {0, 1, 1, 0, 0}},
        {"TALBS", {0, 1, 1, 0, 1}}, {"TLAN", {0, 1, 0, 1, 0}}, {"TENCD", {0, 0, 0, 0, 0}},
        {"tpic", {0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names.GetTagFlags(QString::fromLatin1(c.code)), c.flags) << c.code;
    EXPECT_EQ(names.GetTagFlags(QStringLiteral("TPIC"))[tfID3v2], 1);
    EXPECT_EQ(names.GetTagFlags(QStringLiteral("TPIC"))[tfOgg], 0);
}

TEST(FieldNameTranslator, TheEnglishFileNamesEveryCode)
{
    tetest::ScopedLanguage language;
    ASSERT_TRUE(language.engine().IsLoaded());
    const TTEFieldNameTranslator names;
    for (auto [code, name] : {std::pair{"TART", "Artist"},
                              {"TFDT", "Filedata (read only)"},
                              {"WCOM", "Buy CD URL"},
                              {"TMCL", "Musician credits list"},
                              {"TPARTOF", "Part Of Series"}})
        EXPECT_EQ(names.GetDisplayName(QString::fromLatin1(code)), QString::fromUtf8(name));
}

TEST(FieldNameTranslator, WithoutALanguageFileEveryNameIsEmpty)
{
    QTemporaryDir dir;
    tetest::ScopedLanguage language(dir.filePath(QStringLiteral("absent.etf")));
    ASSERT_FALSE(language.engine().IsLoaded());
    const TTEFieldNameTranslator names;
    // Without a file the constructor does not throw, and the flags are still there.
    for (const char *code : {"TART", "TPIC", "TLAN", "TPARTOF"}) {
        EXPECT_TRUE(names.GetDisplayName(QString::fromLatin1(code)).isEmpty()) << code;
        EXPECT_EQ(names.GetTagFlags(QString::fromLatin1(code))[tfID3v2], 1) << code;
    }
}

TEST(FieldNameTranslator, ALoadedFileLackingOneTextFailsTheConstruction)
{
    // Text 12 comes back empty, which counts as missing; the other 53 are present.
    tetest::ScopedLanguage language([](int id) { return id == 12 ? QString() : numbered(id); }, 54);
    try {
        TTEFieldNameTranslator names;
        // Reached only when the constructor did not throw.
        FAIL() << "built without text 12";
    } catch (const EETE &e) {
        EXPECT_EQ(e.message(), QStringLiteral("String not found. cat: Tag Editor Field Names, id: 12"));
    }
}
