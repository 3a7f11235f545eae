/*
 * Checks the editable form of a template, with its description, tabs, active fields and unused
 * fields, as it goes to a file with Save and comes back with Load. Save groups the active fields
 * by tab, numbers them and escapes the user's texts; Load goes by the order of the elements and
 * takes display names from the translator. The tests compare exact bytes, round trips and
 * hand-written files that Save would not produce. The template manager's upgrade is included, as
 * its result has to be readable here.
 */
#include "TemplateTestSupport.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateManagerUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include <QFile>

namespace {

class TemplateContent : public tetest::TemplateFiles {
protected:
    // Reduces fields to their codes, so that one comparison covers both which fields are there and
    // their order.
    QStringList codes(const QList<TAdjustFieldData> &fields)
    {
        QStringList out;
        for (const TAdjustFieldData &f : fields)
            out << f.Code;
        return out;
    }

    // Declared before m_names, so the language is set up before the translator is constructed and
    // goes only after it.
    tetest::ScopedLanguage m_language;
    TTEFieldNameTranslator m_names;
};

// The made-up name, such as "Name of TART", shows in the written file that Save takes DisplayName
// from the data as given.
TAdjustFieldData field(const char *code, int type, int tab)
{
    return TAdjustFieldData{QString::fromLatin1(code), QStringLiteral("Name of %1").arg(QLatin1String(code)),
                            type, tab};
}

} // namespace

TEST_F(TemplateContent, TheWriterGroupsActiveFieldsByTabAndNumbersEachList)
{
    TDTETemplateContent content;
    content.Description = QStringLiteral("Mine");
    content.Tabs = {{QStringLiteral("One"), 1}, {QStringLiteral("Two"), 2}};
    // Tab 1 gets TPIC with Order 0; tab 2 gets TART with 0 and TALB with 1, in list order. TGEN
    // names tab 7, which does not exist, and is not written at all.
    content.ActiveFields = {field("TART", 0, 2), field("TPIC", 8, 1), field("TALB", 0, 2),
                            field("TGEN", 10, 7)};
    // Unused fields follow the active ones with a numbering of their own from 0, InUse 0 and Tab
    // -1.
    content.UnusedFields = {field("TLAN", 0, -1), field("TBPM", 7, -1)};
    // Save may write to another path than the one given, so callers have to go on with the path it
    // returns.
    const QString written = content.Save(m_dir.filePath(QStringLiteral("mine.dte")));
    EXPECT_EQ(written, m_dir.filePath(QStringLiteral("mine.xml")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("mine.dte"))));

    EXPECT_EQ(zvtest::readAll(written),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<DTETemplate description=\"Mine\" id=\"#zvdtetemplate\" version=\"1.3\"><tabs>"
              "<tab name=\"One\" id=\"1\"/><tab name=\"Two\" id=\"2\"/></tabs><fields>"
              "<field DisplayName=\"Name of TPIC\" ControlName=\"TPIC\" Type=\"8\" Order=\"0\" InUse=\"1\" "
              "Tab=\"1\"/>"
              "<field DisplayName=\"Name of TART\" ControlName=\"TART\" Type=\"0\" Order=\"0\" InUse=\"1\" "
              "Tab=\"2\"/>"
              "<field DisplayName=\"Name of TALB\" ControlName=\"TALB\" Type=\"0\" Order=\"1\" InUse=\"1\" "
              "Tab=\"2\"/>"
              "<field DisplayName=\"Name of TLAN\" ControlName=\"TLAN\" Type=\"0\" Order=\"0\" InUse=\"0\" "
              "Tab=\"-1\"/>"
              "<field DisplayName=\"Name of TBPM\" ControlName=\"TBPM\" Type=\"7\" Order=\"1\" InUse=\"0\" "
              "Tab=\"-1\"/>"
              "</fields></DTETemplate>\r\n");
    // A written template is current: the upgrade leaves it alone.
    EXPECT_FALSE(TDTETemplateManager::UpgradeFile(written));
}

TEST_F(TemplateContent, FileNamesGetTheXmlExtension)
{
    // The folder has to exist, as Save does not create one. Its dot checks that an extension is
    // looked for in the file name only: "a.b/name" becomes "a.b/name.xml", not "a.xml".
    QDir(m_dir.path()).mkpath(QStringLiteral("a.b"));
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain.xml"}, {"t.xml", "t.xml"}, {"t.tar.gz", "t.tar.xml"}, {"a.b/name", "a.b/name.xml"}};
    for (auto [given, expected] : cases) {
        TDTETemplateContent content;
        EXPECT_EQ(content.Save(m_dir.filePath(QString::fromLatin1(given))),
                  m_dir.filePath(QString::fromLatin1(expected)));
        EXPECT_TRUE(QFile::exists(m_dir.filePath(QString::fromLatin1(expected)))) << expected;
    }
}

TEST_F(TemplateContent, TabIdsThatMatchNothingOrRepeatWriteEachFieldOnceAtMost)
{
    TDTETemplateContent content;
    // Both tabs have id 1, so TART matches twice but may be written only once. TITL matches
    // neither and is dropped; it does not turn up among the unused fields.
    content.Tabs = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}};
    content.ActiveFields = {field("TART", 0, 1), field("TITL", 0, 5)};
    const TDTETemplateContent back =
        TDTETemplateContent::Load(content.Save(m_dir.filePath(QStringLiteral("x"))), m_names);
    EXPECT_EQ(codes(back.ActiveFields), QStringList{QStringLiteral("TART")});
    EXPECT_TRUE(back.UnusedFields.isEmpty());
    ASSERT_EQ(back.Tabs.size(), 2);
    // With a repeated id the first tab wins; an id that no tab has gives -1.
    EXPECT_EQ(back.TabIndexOf(1), 0);
    EXPECT_EQ(back.TabIndexOf(5), -1);
}

TEST_F(TemplateContent, UserTextsRoundTripThroughBothEscapes)
{
    TDTETemplateContent content;
    content.Description = QStringLiteral(u"Ölçü ж 'x' @ <a> \"q\" \\ © 😀");
    content.Tabs = {{QStringLiteral("A&B"), 1}, {QStringLiteral(u"Ξ tab\t1"), 2}};
    const QString path = content.Save(m_dir.filePath(QStringLiteral("texts.xml")));
    const QByteArray bytes = zvtest::readAll(path);
    // The ampersand is escaped twice: the content turns "A&B" into "A&amp;B", and writing that as
    // an XML attribute escapes its ampersand again.
    EXPECT_TRUE(bytes.contains("<tab name=\"A&amp;amp;B\" id=\"1\"/>")) << bytes.constData();
    // Characters ISO-8859-1 lacks are references, not question marks.
    EXPECT_TRUE(bytes.contains("&#1078;")) << bytes.constData();
    // The emoji takes two UTF-16 units in a QString but has to come out as one reference, 128512
    // or hex 1F600, not as one for each half.
    EXPECT_TRUE(bytes.contains("&#128512;")) << bytes.constData();
    EXPECT_EQ(bytes.count('?'), 2);      // the declaration's own
    EXPECT_TRUE(bytes.contains("\xa9")); // held by the code page as it is

    const TDTETemplateContent back = TDTETemplateContent::Load(path, m_names);
    EXPECT_EQ(back.Description, content.Description);
    ASSERT_EQ(back.Tabs.size(), 2);
    EXPECT_EQ(back.Tabs[0].Name, QStringLiteral("A&B"));
    // This name holds a tab character. An XML parser turns a bare tab in an attribute into a
    // space, so it survives only if it was written escaped.
    EXPECT_EQ(back.Tabs[1].Name, content.Tabs[1].Name);
    // The binding hands out the stored, escaped text.
    EXPECT_EQ(LoadDTETemplate(path).Tabs().Item(0).Name(), QStringLiteral("A&amp;B"));
}

TEST_F(TemplateContent, TheReaderGoesByFileOrderInUseAndTheCatalogue)
{
    // The Order values contradict the order of the elements, InUse takes 0, 1 and 2, one tab id is
    // no number and another names no tab. None of this may make the load fail.
    const QString path = write(tetest::templateFile(
        "<DTETemplate description=\"d&amp;#64;\" version=\"9\"><tabs><tab name=\"A\" id=\"4\"/>"
        "<tab name=\"B\" id=\"2\"/></tabs><fields>"
        "<field DisplayName=\"Bogus\" ControlName=\"TITL\" Type=\"0\" Order=\"5\" InUse=\"1\" Tab=\"2\"/>"
        "<field ControlName=\"TART\" Type=\"0\" Order=\"0\" InUse=\"1\" Tab=\"4\"/>"
        "<field ControlName=\"TGEN\" Type=\"10\" Order=\"-7\" InUse=\"2\" Tab=\"4\"/>"
        "<field ControlName=\"TENCD\" Type=\"5\" Order=\"1\" InUse=\"0\" Tab=\"x\"/>"
        "<field ControlName=\"TALB\" Type=\"0\" Order=\"1\" InUse=\"1\" Tab=\"9\"/>"
        "</fields></DTETemplate>"));
    const TDTETemplateContent content = TDTETemplateContent::Load(path, m_names);
    // The parser turns "d&amp;#64;" into "d&#64;", and the second unescaping makes that "d@".
    EXPECT_EQ(content.Description, QStringLiteral("d@"));
    EXPECT_EQ(codes(content.ActiveFields),
              (QStringList{QStringLiteral("TITL"), QStringLiteral("TART"), QStringLiteral("TALB")}));
    // Only InUse 1 counts as active, so TGEN with 2 is unused. The text "x" as the tab of TENCD
    // does no harm here, although reading it through the binding would throw.
    EXPECT_EQ(codes(content.UnusedFields), (QStringList{QStringLiteral("TGEN"), QStringLiteral("TENCD")}));
    // The name in the file, "Bogus", gives way to the translator's.
    EXPECT_EQ(content.ActiveFields[0].DisplayName, QStringLiteral("Title"));
    EXPECT_EQ(content.ActiveFields[0].TabId, 2);
    // An active field keeps a tab id that matches no tab, so whoever places it has to expect -1
    // from TabIndexOf.
    EXPECT_EQ(content.ActiveFields[2].TabId, 9);
    // The file says tab 4, but an unused field is given -1.
    EXPECT_EQ(content.UnusedFields[0].TabId, -1);
    EXPECT_EQ(content.UnusedFields[0].FieldType, 10);
    EXPECT_EQ(content.UnusedFields[1].DisplayName, QString());
    // The result is a position in Tabs and not an id: TART has tab id 4, which is the first tab.
    EXPECT_EQ(content.TabIndexOf(content.ActiveFields[1].TabId), 0);

    // Moving elements reorders; rewriting the Order values changes nothing.
    const QByteArray original = zvtest::readAll(path);
    QByteArray reordered = original;
    // TITL goes from 5 to 0 and TART from 0 to 3. The second pattern includes Tab="4", so it
    // passes over TITL, which has just become 0 as well. Sorted by Order, TALB with 1 would now
    // come before TART.
    reordered.replace("Order=\"5\"", "Order=\"0\"")
        .replace("Order=\"0\" InUse=\"1\" Tab=\"4\"", "Order=\"3\" InUse=\"1\" Tab=\"4\"");
    const TDTETemplateContent renumbered = TDTETemplateContent::Load(write(reordered), m_names);
    EXPECT_EQ(codes(renumbered.ActiveFields), codes(content.ActiveFields));
    const QByteArray first = original.mid(original.indexOf("<field DisplayName=\"Bogus\""));
    // The 2 is the length of "/>", so the cut holds the whole element.
    const QByteArray titl = first.left(first.indexOf("/>") + 2);
    QByteArray moved = original;
    // The element is taken out before it is put in again at the end; the other way round, the
    // first replace would remove both copies.
    moved.replace(titl, "").replace("</fields>", titl + "</fields>");
    const TDTETemplateContent movedContent = TDTETemplateContent::Load(write(moved), m_names);
    EXPECT_EQ(codes(movedContent.ActiveFields),
              (QStringList{QStringLiteral("TART"), QStringLiteral("TALB"), QStringLiteral("TITL")}));
}

TEST_F(TemplateContent, TheUpgradedDefaultReadsAsTheAdjustPageShowsIt)
{
    const QString path = m_dir.filePath(QStringLiteral("dte.xml"));
    ASSERT_TRUE(zvtest::writeAll(path, BuiltInDTETemplate()));
    // The built-in text counts as outdated and is rewritten, unlike a file written by Save, for
    // which the same call returns false.
    ASSERT_TRUE(TDTETemplateManager::UpgradeFile(path));
    const TDTETemplateContent content = TDTETemplateContent::Load(path, m_names);
    int perTab[4] = {};
    // TabIndexOf gives -1 for an unknown tab, so the 1 added moves such fields to index 0, which
    // has to stay empty, and the three tabs to 1 to 3.
    for (const TAdjustFieldData &f : content.ActiveFields)
        ++perTab[content.TabIndexOf(f.TabId) + 1];
    EXPECT_EQ(perTab[0], 0);
    EXPECT_EQ(perTab[1], 13);
    EXPECT_EQ(perTab[2], 1);
    // One less than the 28 that the built-in template has on this tab. The upgrade leaves 13 + 1 +
    // 27 = 41 active fields and 13 unused ones.
    EXPECT_EQ(perTab[3], 27);
    ASSERT_EQ(content.UnusedFields.size(), 13);
    for (const TAdjustFieldData &f : content.UnusedFields + content.ActiveFields)
        EXPECT_FALSE(f.DisplayName.isEmpty()) << qPrintable(f.Code);

    // Saved and read again, nothing moves.
    const QString copy = content.Save(m_dir.filePath(QStringLiteral("copy.xml")));
    const TDTETemplateContent again = TDTETemplateContent::Load(copy, m_names);
    EXPECT_EQ(codes(again.ActiveFields), codes(content.ActiveFields));
    EXPECT_EQ(codes(again.UnusedFields), codes(content.UnusedFields));
    // Read before the second save overwrites the same file; saving what was loaded has to give
    // identical bytes.
    const QByteArray firstSave = zvtest::readAll(copy);
    EXPECT_EQ(again.Save(copy), copy);
    EXPECT_EQ(zvtest::readAll(copy), firstSave);
}

TEST_F(TemplateContent, ASaveThatCannotBeWrittenLeavesTheOldFile)
{
    const QString path = m_dir.filePath(QStringLiteral("kept.xml"));
    ASSERT_TRUE(zvtest::writeAll(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    TDTETemplateContent content;
    // Besides throwing, the failed save may not have emptied or shortened the file, which the next
    // check reads back.
    EXPECT_THROW(content.Save(path), ETemplateError);
    EXPECT_EQ(zvtest::readAll(path), "old");
    // Missing folders are an error of the same type; Save does not make them.
    EXPECT_THROW(content.Save(m_dir.filePath(QStringLiteral("no/such/folder/t.xml"))), ETemplateError);
}
