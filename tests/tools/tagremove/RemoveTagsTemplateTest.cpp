// Tag-remove templates: the built-in default as the pages show it, the field
// codes and their display names, numbers read as whole numbers, the written
// file's form, and templates that cannot be read.
#include "TagRemoveTestSupport.h"

#include "tools/core/RTWFieldNameTranslator.h"
#include "tools/core/TagRemover.h"

#include <QFile>

namespace {

using namespace tagremovetest;

// Checks remove-tags templates from both ends: the table of field codes and display names, the
// built-in default, the XML that SaveToFile writes, and what TRTWInstructions::FromFile makes of a
// template or refuses with ERTWTemplateError. Most tests put template bytes on disk through
// file(), load them and compare the result. Kinds are numbered 0 to 3 for ID3v1, ID3v2, Lyrics3
// and Ogg, and that number selects the codes, the field list and the instructions alike. Display
// names come from the engine's texts, so the engine has to be loaded first.
class RemoveTagsTemplateTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so missing resources show up as
    // this one message and not as a row of wrong names.
    void SetUp() override { ASSERT_TRUE(m_home.Engine->IsLoaded()) << "build zv_resources first"; }
    // Uses EXPECT because ASSERT macros work only in functions returning void. The case loops pass
    // the same name each round, so a later call has to replace the earlier bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_home.folder(QStringLiteral("rtw")) + name;
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    templatetest::TemplateHome m_home;
};

TEST_F(RemoveTagsTemplateTest, TheTranslatorNamesEveryCodeFromTheEnglishTexts)
{
    const TRTWFieldNameTranslator names;
    ASSERT_EQ(names.Fields().size(), 90);
    // One counter per kind; the four expected totals, 7 + 65 + 7 + 11, make up the 90 fields.
    int perKind[4] = {0, 0, 0, 0};
    for (const TRTWField &field : names.Fields()) {
        ++perKind[field.Kind];
        EXPECT_FALSE(field.DisplayName.isEmpty()) << field.Code.toStdString();
    }
    EXPECT_EQ(perKind[0], 7);
    EXPECT_EQ(perKind[1], 65);
    EXPECT_EQ(perKind[2], 7);
    EXPECT_EQ(perKind[3], 11);
    // Text 37 is the name shown for PWP_2, and it is the one GetDisplayName gives back even though
    // two texts save under that code.
    const QString payment = m_home.Engine->GetText(QStringLiteral("RTW_ID32"), 37);
    EXPECT_EQ(names.GetDisplayName(QStringLiteral("PWP_2")), payment);
    EXPECT_EQ(names.GetCode(payment, 1), QStringLiteral("PWP_2"));
    // Text 42 shares the code, so it saves as "PWP_2" as well.
    EXPECT_EQ(names.GetCode(m_home.Engine->GetText(QStringLiteral("RTW_ID32"), 42), 1),
              QStringLiteral("PWP_2"));
    // "Artist" is a name of ID3v1, ID3v2, Lyrics3 and Ogg alike; the kind decides.
    const QString artist = names.GetDisplayName(QStringLiteral("TART_1"));
    EXPECT_EQ(names.GetCode(artist, 0), QStringLiteral("TART_1"));
    // A Lyrics3 name looked up as ID3v1 finds nothing. Comparing with QString() accepts a null as
    // well as an empty string.
    EXPECT_EQ(names.GetCode(names.GetDisplayName(QStringLiteral("LYRICS_L")), 0), QString());
    EXPECT_EQ(names.GetCode(QStringLiteral("no such name"), 1), QString());
    EXPECT_EQ(names.GetDisplayName(QStringLiteral("NOPE_2")), QString());
}

TEST_F(RemoveTagsTemplateTest, TheDefaultTemplateListsWhatThePagesShow)
{
    const QString path = file(QStringLiteral("default.xml"), DefaultRemoveTagsTemplateBytes());
    const TXMLTemplateType doc = LoadRemoveTagsTemplate(path);
    EXPECT_EQ(doc.GetId(), QStringLiteral("#Zelvar2_removetags_template"));
    EXPECT_EQ(doc.GetName(), QStringLiteral("New Template"));
    EXPECT_EQ(doc.GetVersion(), QStringLiteral("1.0"));
    const TXMLTagfieldsType kinds = doc.GetTagfields();
    // The default does not remove everything: "alltags" is off and of the four kinds just ID31 is
    // ticked, although the field lists below all have their switch on.
    EXPECT_EQ(kinds.GetAlltags(), 0);
    ASSERT_EQ(kinds.Count(), 4);
    const char *kindNames[] = {"ID31", "ID32", "L32", "OGG"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kinds.Item(i).GetName(), QLatin1String(kindNames[i]));
        EXPECT_EQ(kinds.Item(i).GetInclude(), i == 0 ? 1 : 0);
    }
    const TRTWFieldNameTranslator names;
    // ID3v2 has 64 items here against 65 in the translator's table; the other three kinds match
    // their table counts.
    const int counts[] = {7, 64, 7, 11};
    for (quint8 kind = 0; kind < 4; ++kind) {
        const TXMLRTWFieldListType list = doc.GetFieldList(kind);
        // GetSwitch stands for the list's own attribute, which the XML calls "alltags" for the ID3
        // lists and "allfields" for Lyrics3 and Ogg.
        EXPECT_EQ(list.GetSwitch(), 1);
        ASSERT_EQ(list.Count(), counts[kind]);
        QStringList shown;
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Item(i).GetInclude(), 1);
            shown << names.GetDisplayName(list.Item(i).GetName());
        }
        if (kind == 1) {
            // Twice, because the codes are translated back to names: the items for texts 37 and 42
            // both carry PWP_2, and that code always shows as text 37.
            EXPECT_EQ(shown.count(m_home.Engine->GetText(QStringLiteral("RTW_ID32"), 37)), 2);
            EXPECT_FALSE(shown.contains(m_home.Engine->GetText(QStringLiteral("RTW_ID32"), 52)));
            // An unknown code translates to an empty name, so this shows that each ID3v2 code of
            // the default is in the table.
            EXPECT_FALSE(shown.contains(QString()));
        }
    }
    // The Ogg list of the default is the table's, in order.
    QStringList oggCodes;
    for (int i = 0; i < 11; ++i)
        oggCodes << doc.GetOggfields().Item(i).GetName();
    EXPECT_EQ(oggCodes, TRTWFieldNameTranslator::Codes(3));
}

TEST_F(RemoveTagsTemplateTest, OnlyTheNumberOneSwitchesOn)
{
    // The value is read as a whole number and compared with 1, not tested for being non-zero: "01"
    // and " 1" both give 1 and switch on, while "2" and "-1" stay off.
    const struct {
        const char *value;
        bool on;
    } cases[] = {{"1", true}, {"01", true}, {" 1", true}, {"2", false}, {"0", false}, {"-1", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        QByteArray xml = "<?xml version=\"1.0\"?><template id=\"#Zelvar2_removetags_template\" name=\"x\" "
                         "version=\"1.1\"><tagfields alltags=\"0\"><tagfield name=\"ID32\" include=\"V\"/>"
                         "</tagfields><id31fields alltags=\"0\"/><id32fields alltags=\"V\"><id32field "
                         "name=\"TCOM_2\" include=\"V\"/></id32fields><lyrics3fields allfields=\"0\"/>"
                         "<oggfields allfields=\"0\"/></template>";
        // Replaces all three placeholders at once: the kind's include, the list's "alltags" and
        // the item's include. The quotes in the pattern limit it to attribute values that are
        // exactly V.
        xml.replace("\"V\"", QByteArray("\"") + c.value + "\"");
        const TRTWInstructions got = TRTWInstructions::FromFile(file(QStringLiteral("n.xml"), xml));
        // Included comes from the ID32 tagfield and Whole from the "alltags" of id32fields, so the
        // two flags test two separate places that read numbers.
        EXPECT_EQ(got.Kinds[1].Included, c.on);
        EXPECT_EQ(got.Kinds[1].Whole, c.on);
        EXPECT_FALSE(got.AllTags);
    }
}

TEST_F(RemoveTagsTemplateTest, SavedFilesCarryTheDeclarationCrLfAndEveryCodeAsTyped)
{
    const TRTWFieldNameTranslator names;
    const QString payment = names.GetDisplayName(QStringLiteral("PWP_2"));
    TXMLTemplateType doc = NewRemoveTagsTemplate();
    doc.SetId(QLatin1String(TXMLTemplateType::kTemplateId));
    doc.SetVersion(QStringLiteral("1.1"));
    doc.SetName(QStringLiteral("Caf\u00e9 & co"));
    TXMLId32fieldsType list = doc.GetId32fields();
    // The same name goes in twice with another between, to show that saving neither merges
    // duplicates nor sorts the items.
    for (const QString &line : {payment, names.GetDisplayName(QStringLiteral("TCOM_2")), payment}) {
        TXMLRTWFieldType item = list.Add();
        item.SetName(names.GetCode(line, 1));
        item.SetInclude(1);
    }
    list.SetAlltags(0);
    const QString path = m_home.folder(QStringLiteral("out")) + QStringLiteral("saved.xml");
    doc.SaveToFile(path);

    const QByteArray bytes = zvtest::readAll(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<template"))
        << bytes.left(120).toStdString();
    EXPECT_EQ(bytes.count("<?xml"), 1);
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // In ISO-8859-1 the accented letter is the single byte E9, where UTF-8 would need two; the
    // ampersand must be escaped to keep the XML well formed.
    EXPECT_TRUE(bytes.contains("Caf\xe9 &amp; co")) << "the description in ISO-8859-1";
    EXPECT_EQ(bytes.count("name=\"PWP_2\""), 2);

    const TXMLTemplateType back = LoadRemoveTagsTemplate(path);
    EXPECT_EQ(back.GetName(), QStringLiteral("Caf\u00e9 & co"));
    EXPECT_EQ(back.GetVersion(), QStringLiteral("1.1"));
    ASSERT_EQ(back.GetId32fields().Count(), 3);
    EXPECT_EQ(back.GetId32fields().Item(1).GetName(), QStringLiteral("TCOM_2"));
    EXPECT_EQ(back.GetId32fields().GetAlltags(), 0);
}

TEST_F(RemoveTagsTemplateTest, UnreadableTemplatesAreErrorsNamingWhatIsWrong)
{
    // ID32 is ticked and its list is present but empty. Each broken template below differs from
    // this one in a single point.
    TTemplateSpec ticked;
    ticked.Kinds = {{QStringLiteral("ID32"), 1}};
    TTemplateSpec noList = ticked;
    noList.Missing[1] = true;
    QByteArray noInclude = templateBytes(ticked);
    // The ticked kind is the one item in this template, so the replacement hits its include and
    // nothing else.
    noInclude.replace("include=\"1\"", "");
    QByteArray notANumber = templateBytes(ticked);
    notANumber.replace("include=\"1\"", "include=\"yes\"");
    // "says" is a piece of the expected message, so a case cannot pass by failing for some other
    // reason.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"no XML", "this is no <xml", "cannot be read"},
        {"another root", "<?xml version=\"1.0\"?><list/>", "root"},
        {"a ticked kind without its list", templateBytes(noList), "id32fields"},
        {"an item without include", noInclude, "include"},
        {"include no number", notANumber, "whole number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("bad.xml"), c.bytes);
        // Caught by hand because EXPECT_THROW would not give access to the message; ADD_FAILURE
        // covers the case where nothing is thrown.
        try {
            TRTWInstructions::FromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const ERTWTemplateError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << e.message().toStdString();
        }
    }
    // A list the template does not tick is not read, so its absence is no error.
    TTemplateSpec unticked = noList;
    // The list is still missing here; the change from include 1 to 0 alone turns the error into a
    // valid template.
    unticked.Kinds = {{QStringLiteral("ID32"), 0}};
    EXPECT_NO_THROW(TRTWInstructions::FromFile(file(QStringLiteral("ok.xml"), templateBytes(unticked))));
}

} // namespace
