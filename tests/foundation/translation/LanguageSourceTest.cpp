/*
 * Follows the program's texts from XML fragments through LanguageSource::LoadFolder into a
 * TTranslationManager, and from there to compiled bytes, the translation engine and the etfc
 * command. Small fragments written to temporary folders test merging and error messages, while the
 * real English source is checked for content and stable output. Two regular expressions also scan
 * the product's code for look-ups with literal arguments, and each one found must name a text in
 * the English source. That scan has its own test on sample lines, since a pattern that missed
 * calls would hide missing texts.
 */
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/TranslationManagerSource.h"
#include "foundation/gui/ZvGlobal.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Climbs two levels from the test data directory, so it depends on that directory staying two
// below the root. absoluteFilePath leaves the ".." steps in the result.
QString repoRoot()
{
    return QDir(zvtest::dataPath()).absoluteFilePath(QStringLiteral("../.."));
}

QString englishSource()
{
    return QDir(repoRoot()).absoluteFilePath(QStringLiteral("resources/languages/english"));
}

QString fragment(const char *body, const char *rootAttributes = "")
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<translation%1>\n%2\n</translation>\n")
        .arg(QString::fromUtf8(rootAttributes), QString::fromUtf8(body));
}

// A look-up with a literal category and number, as the code writes them.
const QRegularExpression &lookUpCall()
{
    // Capture 1 is the category with its escapes left as written, capture 2 the number. The word
    // boundary rejects MyGetText, and the comma or bracket required after the number rejects sums
    // such as "3 + i".
    static const QRegularExpression call(QString::fromLatin1(
        R"re(\bGetText(?:Def)?\s*\(\s*(?:QStringLiteral\s*\(\s*|QString\s*\(\s*|u)?"((?:[^"\\]|\\.)*)"\s*\)?\s*,\s*(-?\d+)\s*[,)])re"));
    return call;
}

// A text accessor of the global object with a literal number: GetMiscText(33).
const QRegularExpression &accessorCall()
{
    // At least one character must stand between Get and Text, so a plain GetText call does not
    // match here and is not counted twice.
    static const QRegularExpression call(QStringLiteral(R"re(\b(Get\w+Text)\s*\(\s*(-?\d+)\s*\))re"));
    return call;
}

struct LookUp {
    QString category;
    // The number as the language source has it, so GetTagNameText(0) is held as 1.
    int id;
};

// Every literal look-up in a piece of code, through the engine or the global object.
QList<LookUp> lookUpsIn(const QString &code)
{
// The table is built from the header's own list of accessors, so one added to that list is
// recognised here without a change to the scan.
#define ZV_ACCESSOR_ENTRY(accessor, category) {QStringLiteral(#accessor), QStringLiteral(category)},
    static const QMap<QString, QString> accessors = {ZV_GLOBAL_TEXT_ACCESSORS(ZV_ACCESSOR_ENTRY)};
#undef ZV_ACCESSOR_ENTRY
    QList<LookUp> found;
    // Engine calls are collected before accessor calls, so the result does not follow the order of
    // the code.
    for (auto m = lookUpCall().globalMatch(code); m.hasNext();) {
        const auto match = m.next();
        found.append({match.captured(1), match.captured(2).toInt()});
    }
    for (auto m = accessorCall().globalMatch(code); m.hasNext();) {
        const auto match = m.next();
        const QString accessor = match.captured(1);
        const int number = match.captured(2).toInt();
        // Tested before the table, so the shift by one applies whether or not the table also lists
        // this accessor. Names the table lacks are dropped, because the pattern matches other
        // functions of the same shape.
        if (accessor == QLatin1String("GetTagNameText"))
            found.append({QStringLiteral("TagNames"), number + 1}); // a 0-based index
        else if (accessors.contains(accessor))
            found.append({accessors.value(accessor), number});
    }
    return found;
}

class LanguageSourceTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running without a usable directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Each call gets a new directory, src1, then src2 and so on, so fragments of an earlier case
    // cannot be merged into a later one. An empty list still creates the directory, which the
    // "empty folder" case needs.
    QString folder(const std::vector<std::pair<const char *, QString>> &files)
    {
        const QString path = m_dir.filePath(QStringLiteral("src%1").arg(++m_count));
        QDir().mkpath(path);
        for (const auto &[name, content] : files)
            EXPECT_TRUE(zvtest::writeAll(QDir(path).filePath(QString::fromUtf8(name)), content.toUtf8()));
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST_F(LanguageSourceTest, TheEnglishSourceCompilesAndIsRecentEnough)
{
    const TTranslationManager english = LanguageSource::LoadFolder(englishSource());
    EXPECT_EQ(english.Language, QStringLiteral("English"));
    const QString path = m_dir.filePath(QStringLiteral("english.etf"));
    english.SaveToFile(path);

    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(path);
    // Saving and loading again must lose nothing: the engine's copy is compared with the one built
    // from the XML.
    EXPECT_EQ(engine->Manager(), english);
    bool ok = false;
    // The fallback "1.0" lies below the limit, so a missing text fails just as an outdated one
    // does.
    EXPECT_GE(engine->GetTextDef(QStringLiteral("System"), 1, QStringLiteral("1.0")).toDouble(&ok), 1.762);
    EXPECT_TRUE(ok);
    // The ranges the foundation reads as a whole.
    for (auto [category, count] :
         {std::pair{"PictureFormats", 21}, {"Quick Tips", 29}, {"AFEDBEColumns", 60}}) {
        // Numbers start at 1 and may have no gaps: for PictureFormats, 1 to 21 must all be found.
        for (int id = 1; id <= count; ++id)
            EXPECT_NO_THROW(engine->GetText(QString::fromUtf8(category), id)) << category << " " << id;
    }
    for (const TCategoryItem &cat : english.CategoriesCollection) {
        for (const TCStringItem &s : cat.StringsCollection)
            EXPECT_EQ(engine->GetText(cat.Category, s.ID), s.TextString);
    }
}

TEST_F(LanguageSourceTest, CompiledFilesAreStableByteForByte)
{
    // The folder is read twice from scratch, so the comparison covers loading as well as writing.
    // The bytes must then also survive being read back and saved again.
    const QByteArray first = LanguageSource::LoadFolder(englishSource()).SaveToBytes();
    EXPECT_EQ(LanguageSource::LoadFolder(englishSource()).SaveToBytes(), first);
    TTranslationManager reread;
    reread.LoadFromBytes(first);
    EXPECT_EQ(reread.SaveToBytes(), first);
}

TEST_F(LanguageSourceTest, FragmentsMergeCategoriesAndForms)
{
    // Both files add to the same category and form and name the same language, which is allowed.
    // The line breaks are character references because an XML parser turns literal carriage
    // returns into line feeds.
    const QString dir = folder({
        {"a.xml", fragment("<category name=\"Misc Strings\"><text id=\"2\">two</text></category>"
                           "<form name=\"F\" caption=\"Form\"><control name=\"L\" type=\"dtLabel\" "
                           "caption=\"A&#13;&#10;B\" hint=\"h\"/></form>",
                           " language=\"English\"")},
        {"b.xml", fragment("<category name=\"Misc Strings\"><text id=\"1\">one&#13;line</text></category>"
                           "<form name=\"F\"><control name=\"T\" "
                           "type=\"dtListView\"><item>c1</item><item>c2</item></control></form>",
                           " language=\"English\"")},
        {"ignored.txt", QStringLiteral("not a fragment")},
    });
    const TTranslationManager m = LanguageSource::LoadFolder(dir);
    ASSERT_EQ(m.CategoriesCollection.size(), 1u);
    const auto &texts = m.CategoriesCollection[0].StringsCollection;
    ASSERT_EQ(texts.size(), 2u);
    // Texts keep the order in which they were read and are not sorted by number: 2 from a.xml
    // comes first, 1 from b.xml second.
    EXPECT_EQ(texts[1].TextString, QStringLiteral("one\rline"));
    ASSERT_EQ(m.FormsCollection.size(), 1u);
    const TFormItem &form = m.FormsCollection[0];
    // b.xml names the form without a caption, which must not clear the one from a.xml.
    EXPECT_EQ(form.Caption, QStringLiteral("Form"));
    ASSERT_EQ(form.ControlsCollection.size(), 2u);
    EXPECT_EQ(form.ControlsCollection[0].Caption, QStringLiteral("A\r\nB"));
    EXPECT_EQ(form.ControlsCollection[1].ControlType, TDefinedType::dtListView);
    // List items are joined into one string with CR LF between them and none at the end.
    EXPECT_EQ(form.ControlsCollection[1].Items, QStringLiteral("c1\r\nc2"));
}

TEST_F(LanguageSourceTest, MistakesInTheSourceAreBuildErrors)
{
    struct Case {
        const char *label;
        std::vector<std::pair<const char *, QString>> files;
        const char *message;
    };
    // Each message is only a part of the expected error text. In the first case the clash must be
    // reported at b.xml, the second file, not at a.xml. 4294967296 is 2 to the power of 32, one
    // more than the largest unsigned 32-bit value.
    const std::vector<Case> cases = {
        {"number twice across fragments",
         {{"a.xml", fragment("<category name=\"C\"><text id=\"1\">x</text></category>")},
          {"b.xml", fragment("<category name=\"C\"><text id=\"1\">y</text></category>")}},
         "b.xml:3: category \"C\" number 1 is defined twice"},
        {"component twice",
         {{"a.xml", fragment("<form name=\"F\"><control name=\"B\" type=\"dtButton\"/><control name=\"B\" "
                             "type=\"dtButton\"/></form>")}},
         "component \"B\" is defined twice"},
        {"caption twice",
         {{"a.xml", fragment("<form name=\"F\" caption=\"x\"/>")},
          {"b.xml", fragment("<form name=\"F\" caption=\"y\"/>")}},
         "caption set twice"},
        {"empty text",
         {{"a.xml", fragment("<category name=\"C\"><text id=\"3\"></text></category>")}},
         "number 3 is empty"},
        {"bad number",
         {{"a.xml", fragment("<category name=\"C\"><text id=\"4294967296\">x</text></category>")}},
         "not a 32-bit number"},
        {"unknown kind",
         {{"a.xml", fragment("<form name=\"F\"><control name=\"B\" type=\"dtWidget\"/></form>")}},
         "unknown component kind"},
        {"unknown attribute",
         {{"a.xml",
           fragment("<form name=\"F\"><control name=\"B\" type=\"dtButton\" captoin=\"x\"/></form>")}},
         "unknown attribute \"captoin\""},
        {"unknown element", {{"a.xml", fragment("<categroy name=\"C\"/>")}}, "unknown element <categroy>"},
        {"two language names",
         {{"a.xml", fragment("", " language=\"English\"")}, {"b.xml", fragment("", " language=\"Deutsch\"")}},
         "already \"English\""},
        {"malformed xml", {{"a.xml", QStringLiteral("<translation><category name=\"C\">")}}, "a.xml"},
        {"empty folder", {}, "no *.xml fragments"},
    };
    for (const Case &c : cases) {
        const QString dir = folder(c.files);
        try {
            // A normal return is recorded as a failure and the loop goes on, so one run reports
            // all the faulty cases that are accepted.
            LanguageSource::LoadFolder(dir);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const ELanguageSource &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.label << ": " << e.what();
        }
    }
}

TEST(LanguageSourceScanTest, FindsTheLookUpsTheCodeWrites)
{
    struct Case {
        const char *code;
        const char *category; // nullptr: not a literal look-up
        int id;
    };
    // GetProgramVersionText(3) has the shape of an accessor but no entry in the table, so it must
    // yield nothing, as must calls whose category or number is a variable.
    const std::vector<Case> cases = {
        {"engine->GetText(\"Misc Strings\", 33);", "Misc Strings", 33},
        {"GetTextDef(QStringLiteral(\"System\"), 1, QStringLiteral(\"1.0\"))", "System", 1},
        {"e.GetText( u\"Quick Tips\" , 29 )", "Quick Tips", 29},
        {"GetText(QString(\"Custom View\"), 7)", "Custom View", 7},
        {"GetText(category, 3)", nullptr, 0},
        {"GetText(\"Misc Strings\", id)", nullptr, 0},
        {"MyGetText(\"Misc Strings\", 3)", nullptr, 0},
        {"ZvGlobal()->GetMiscText(33)", "Misc Strings", 33},
        {"global.GetReleaseTypeText( 4 );", "Release Types", 4},
        {"ZvGlobal()->GetTagNameText(0)", "TagNames", 1},
        {"ZvGlobal()->GetMiscText(id)", nullptr, 0},
        {"GetProgramVersionText(3)", nullptr, 0},
    };
    for (const Case &c : cases) {
        const QList<LookUp> found = lookUpsIn(QString::fromUtf8(c.code));
        // Exactly one hit also proves that the two patterns do not both count the same call. It
        // must be an ASSERT, since first() needs a non-empty list.
        ASSERT_EQ(found.size(), c.category ? 1 : 0) << c.code;
        if (c.category) {
            EXPECT_EQ(found.first().category, QString::fromUtf8(c.category)) << c.code;
            EXPECT_EQ(found.first().id, c.id) << c.code;
        }
    }
}

// Every literal look-up in the product's code must name a text of the English file.
TEST_F(LanguageSourceTest, EveryLiteralLookUpInTheCodeExistsInEnglish)
{
    const TTranslationManager english = LanguageSource::LoadFolder(englishSource());
    const QString root = repoRoot();
    // The scan works on raw text, so sample calls inside string literals, like those in the test
    // above, would count as real look-ups.
    const QStringList skipped = {QStringLiteral("tests"), QStringLiteral("bench"),
                                 QStringLiteral("resources")};
    int calls = 0;
    QStringList missing;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // The first part of the relative path decides: "build-debug/x.h" gives "build-debug" and
        // is skipped by its prefix.
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        if (skipped.contains(top) || top.startsWith(QLatin1String("build")) ||
            top.startsWith(QLatin1Char('.')))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const LookUp &lookUp : lookUpsIn(QString::fromUtf8(f.readAll()))) {
            ++calls;
            // An unknown category gives a null pointer and is reported like an unknown number.
            const TCategoryItem *cat = english.FindCategory(lookUp.category);
            const bool found =
                cat && std::any_of(cat->StringsCollection.begin(), cat->StringsCollection.end(),
                                   [&](const TCStringItem &s) { return s.ID == lookUp.id; });
            // The first arg() call fills %1 and %2 together, leaving %3 for the number.
            if (!found)
                missing << QStringLiteral("%1: \"%2\" %3").arg(rel, lookUp.category).arg(lookUp.id);
        }
    }
    // Without this check a wrong root would find no files and the test would pass.
    EXPECT_GT(calls, 0); // the engine's own header shows the call form
    EXPECT_TRUE(missing.isEmpty()) << "add these texts to resources/languages/english/:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// The build's compiler, when it has been built beside this test.
TEST_F(LanguageSourceTest, EtfcWritesTheMergedFileOrFailsWithoutOutput)
{
    const QString etfc = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("etfc"));
    if (!QFileInfo::exists(etfc))
        GTEST_SKIP() << "etfc not built in " << etfc.toStdString();
    // Returns the exit code, or -1 after a crash, so that a crash cannot pass for one of the codes
    // 0, 1 and 2 expected below.
    auto run = [&](const QStringList &args, QString *err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // In a build with AddressSanitizer, a leak report at exit would change the exit code of
        // the child process.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(etfc, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString err;
    const QString out1 = m_dir.filePath(QStringLiteral("english.etf"));
    const QString out2 = m_dir.filePath(QStringLiteral("native.etf"));
    // One run writes both files, as -o may be repeated. The bytes must equal those the library
    // produces inside this test.
    ASSERT_EQ(run({englishSource(), QStringLiteral("-o"), out1, QStringLiteral("-o"), out2}, &err), 0)
        << err.toStdString();
    const QByteArray expected = LanguageSource::LoadFolder(englishSource()).SaveToBytes();
    EXPECT_EQ(zvtest::readAll(out1), expected);
    EXPECT_EQ(zvtest::readAll(out2), expected);

    const QString bad = folder(
        {{"a.xml",
          fragment("<category name=\"C\"><text id=\"1\">x</text><text id=\"1\">y</text></category>")}});
    const QString out3 = m_dir.filePath(QStringLiteral("bad.etf"));
    // An error in the source gives code 1, while a call without -o gives code 2.
    EXPECT_EQ(run({bad, QStringLiteral("-o"), out3}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("defined twice"))) << err.toStdString();
    // A failed run must leave no file behind that a later build step could take for a finished
    // one.
    EXPECT_FALSE(QFileInfo::exists(out3));
    EXPECT_EQ(run({bad}, &err), 2);
}
