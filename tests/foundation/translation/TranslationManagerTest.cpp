/*
 * Checks how a translation manager is turned into resource bytes and read back, including the
 * value kinds, the property order and the errors for bad input. Writer tests save a manager and
 * inspect the parsed component tree. Reader tests mostly build such a tree by hand and pass it to
 * ReadFrom, so it can hold values the writer would not produce. The last tests cover the names of
 * control kinds and the splitting of item text into lines.
 */
#include "TranslationFixtures.h"

#include "foundation/core/TranslationManager.h"

#include <gtest/gtest.h>

using namespace ComponentStream;
using translationtest::sampleManager;

namespace {

// Throws when the property is absent, so a test fails with its name instead of following a null
// pointer. The result refers into the given list, which has to stay alive while it is used.
const Value &prop(const PropertyList &props, const char *name)
{
    const Value *v = findProperty(props, QString::fromLatin1(name));
    if (!v)
        throw std::runtime_error(std::string("missing property ") + name);
    return *v;
}

// Wraps properties in a root with the class name the writer uses, so a test can call ReadFrom
// without going through bytes.
Component rootWith(PropertyList props)
{
    Component c;
    c.className = QStringLiteral("TTranslationManager");
    c.properties = std::move(props);
    return c;
}

// Builds a collection value with a single category. Numbers and texts come in as raw values so
// that a test can supply a wrong kind, such as a text where the number belongs.
Value categories(const QString &name, std::vector<std::pair<Value, Value>> texts)
{
    std::vector<CollectionItem> strings;
    for (auto &[id, text] : texts)
        strings.push_back({std::nullopt, {{QStringLiteral("ID"), id}, {QStringLiteral("TextString"), text}}});
    CollectionItem cat{std::nullopt,
                       {{QStringLiteral("StringsCollection"), Value::collection(strings)},
                        {QStringLiteral("Category"), Value::text(name)}}};
    return Value::collection({cat});
}

} // namespace

TEST(TranslationManagerTest, RoundTripKeepsEveryFieldAndBytes)
{
    const TTranslationManager m = sampleManager();
    const QByteArray first = m.SaveToBytes();
    TTranslationManager back;
    back.LoadFromBytes(first);
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.SaveToBytes(), first);
    // The size is given because the literal contains zero bytes: 3 leading bytes, the 19 capital
    // letters of the class name and a closing zero make 23.
    EXPECT_TRUE(first.startsWith(QByteArray("\xFF\x0A\x00TTRANSLATIONMANAGER\x00", 23)));
}

TEST(TranslationManagerTest, WriterUsesTheDocumentedKindsAndOrder)
{
    const Component root = readResource(sampleManager().SaveToBytes());
    EXPECT_EQ(root.className, QStringLiteral("TTranslationManager"));
    QStringList names;
    for (const Property &p : root.properties)
        names << p.name;
    EXPECT_EQ(names, QStringList({"FormsCollection", "CategoriesCollection", "Language", "ProjectName"}));

    const auto &cats = prop(root.properties, "CategoriesCollection").items();
    ASSERT_EQ(cats.size(), 2u);
    const auto &misc = prop(cats[1].properties, "StringsCollection").items();
    ASSERT_EQ(misc.size(), 3u);
    // The number 12 fits in one signed byte, while 40000 is above 32767, the 16-bit limit, and so
    // needs the 32-bit kind.
    EXPECT_EQ(prop(misc[0].properties, "ID").kind(), ValueKind::Int8);
    EXPECT_EQ(prop(misc[2].properties, "ID").kind(), ValueKind::Int32);
    EXPECT_EQ(prop(misc[2].properties, "TextString").kind(), ValueKind::LString); // 300 characters
    EXPECT_EQ(findProperty(misc[1].properties, u"TextString"), nullptr);          // empty: left out

    const auto &controls =
        prop(prop(root.properties, "FormsCollection").items()[0].properties, "ControlsCollection").items();
    const PropertyList &label = controls[0].properties;
    QStringList labelNames;
    for (const Property &p : label)
        labelNames << p.name;
    // The sample label sets only these four; fields it leaves empty, such as Items and Text, are
    // not written.
    EXPECT_EQ(labelNames, QStringList({"ControlName", "ControlType", "Caption", "Hint"}));
    EXPECT_EQ(*prop(label, "ControlType").toIdentifier(), QStringLiteral("dtLabel"));
    EXPECT_EQ(prop(label, "Caption").kind(), ValueKind::String);
    // An item without text still writes its kind, so it clears the component's caption.
    const PropertyList &emptyCheck = controls[5].properties;
    EXPECT_EQ(emptyCheck.size(), 2u);
}

TEST(TranslationManagerTest, NonAsciiTextIsWrittenWide)
{
    TTranslationManager m;
    m.CategoriesCollection.push_back(
        {{{1, QStringLiteral("Zur\u00FCck \u2192")}}, QStringLiteral("Misc Strings")});
    const Component root = readResource(m.SaveToBytes());
    const auto &strings =
        prop(prop(root.properties, "CategoriesCollection").items()[0].properties, "StringsCollection")
            .items();
    // The umlaut would still fit in Latin-1 but the arrow, U+2192, does not, so one byte per
    // character is not enough for this text.
    EXPECT_EQ(prop(strings[0].properties, "TextString").kind(), ValueKind::WString);
    TTranslationManager back;
    back.LoadFromBytes(m.SaveToBytes());
    EXPECT_EQ(back, m);
}

TEST(TranslationManagerTest, ReaderAcceptsEveryStringAndIntegerKind)
{
    // Pairs three integer kinds with four string kinds. The number -5 is held in 32 bits although
    // one byte would do, so the reader must go by the stored kind and not by the smallest one that
    // fits.
    const std::vector<std::pair<Value, Value>> texts = {
        {Value::integerOfKind(ValueKind::Int8, 1),
         Value::textOfKind(ValueKind::String, QStringLiteral("short"))},
        {Value::integerOfKind(ValueKind::Int16, 300),
         Value::textOfKind(ValueKind::LString, QStringLiteral("long"))},
        {Value::integerOfKind(ValueKind::Int32, 70000),
         Value::textOfKind(ValueKind::WString, QStringLiteral("wide \u00E9"))},
        {Value::integerOfKind(ValueKind::Int32, -5),
         Value::textOfKind(ValueKind::Utf8String, QStringLiteral("utf8 \u00E9"))},
    };
    // Properties of an item may come in any order.
    std::vector<CollectionItem> strings;
    for (const auto &[id, text] : texts)
        strings.push_back({std::nullopt, {{QStringLiteral("TextString"), text}, {QStringLiteral("ID"), id}}});
    CollectionItem cat{std::nullopt,
                       {{QStringLiteral("Category"), Value::text(QStringLiteral("C"))},
                        {QStringLiteral("StringsCollection"), Value::collection(strings)}}};
    TTranslationManager m;
    m.ReadFrom(rootWith({{QStringLiteral("Language"), Value::text(QStringLiteral("L"))},
                         {QStringLiteral("CategoriesCollection"), Value::collection({cat})}}));
    ASSERT_EQ(m.CategoriesCollection.size(), 1u);
    const auto &s = m.CategoriesCollection[0].StringsCollection;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].ID, 300);
    EXPECT_EQ(s[2].ID, 70000);
    EXPECT_EQ(s[2].TextString, QStringLiteral("wide \u00E9"));
    EXPECT_EQ(s[3].ID, -5);
    EXPECT_EQ(s[3].TextString, QStringLiteral("utf8 \u00E9"));
}

TEST(TranslationManagerTest, BadPropertiesAreErrorsAndChangeNothing)
{
    const TTranslationManager before = sampleManager();
    // The message is a fragment that the error text has to contain, not the whole text.
    struct Case {
        const char *label;
        Component root;
        const char *message;
    };
    // The text "1" must not be converted to a number. The value 1 << 33 is 8589934592 and has to
    // be refused, since cutting it down to 32 bits would silently give 0. For an unknown item
    // property the error names the item class and the property, joined by a dot.
    std::vector<Case> cases = {
        {"unknown root property", rootWith({{QStringLiteral("Colour"), Value::integer(1)}}),
         "Property Colour does not exist"},
        {"unknown item property",
         rootWith({{QStringLiteral("CategoriesCollection"),
                    Value::collection({CollectionItem{
                        std::nullopt, {{QStringLiteral("Name"), Value::text(QStringLiteral("x"))}}}})}}),
         "TCategoryItem.Name"},
        {"text where an integer belongs",
         rootWith({{QStringLiteral("CategoriesCollection"),
                    categories(QStringLiteral("X"),
                               {{Value::text(QStringLiteral("1")), Value::text(QStringLiteral("t"))}})}}),
         "Invalid property value"},
        {"integer beyond 32 bits",
         rootWith({{QStringLiteral("CategoriesCollection"),
                    categories(QStringLiteral("X"), {{Value::integer(std::int64_t(1) << 33),
                                                      Value::text(QStringLiteral("t"))}})}}),
         "Invalid property value"},
        {"unknown control kind",
         rootWith({{QStringLiteral("FormsCollection"),
                    Value::collection(
                        {CollectionItem{std::nullopt,
                                        {{QStringLiteral("ControlsCollection"),
                                          Value::collection({CollectionItem{
                                              std::nullopt,
                                              {{QStringLiteral("ControlType"),
                                                Value::identifier(QStringLiteral("dtWidget"))}}}})}}}})}}),
         "ControlType"},
        {"collection where a text belongs", rootWith({{QStringLiteral("Language"), Value::collection({})}}),
         "Language"},
    };
    for (Case &c : cases) {
        // A new copy for each case keeps a change made by one from affecting the next.
        TTranslationManager m = before;
        try {
            m.ReadFrom(c.root);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.label << ": " << e.what();
        }
        // A failed read may not leave part of the new values behind, so the manager has to equal
        // its state before the call.
        EXPECT_EQ(m, before) << c.label;
    }
}

TEST(TranslationManagerTest, ASecondReadReplacesOnlyWhatItCarries)
{
    TTranslationManager m = sampleManager();
    // Categories with items replace all old ones; the empty forms collection and
    // the absent strings keep theirs.
    m.ReadFrom(rootWith(
        {{QStringLiteral("FormsCollection"), Value::collection({})},
         {QStringLiteral("CategoriesCollection"),
          categories(QStringLiteral("Other"), {{Value::integer(5), Value::text(QStringLiteral("five"))}})}}));
    ASSERT_EQ(m.CategoriesCollection.size(), 1u);
    EXPECT_EQ(m.CategoriesCollection[0].Category, QStringLiteral("Other"));
    // FindCategory returns null for a name it does not hold; System went away with the replaced
    // collection.
    EXPECT_EQ(m.FindCategory(QStringLiteral("System")), nullptr);
    EXPECT_EQ(m.FormsCollection.size(), sampleManager().FormsCollection.size());
    EXPECT_EQ(m.Language, QStringLiteral("Testish"));
}

TEST(TranslationManagerTest, KindNamesAndClassTable)
{
    for (int i = 0; i < kDefinedTypeCount; ++i) {
        TDefinedType t;
        // ASSERT stops the test here, because a failed lookup may leave the variable unset and the
        // next check reads it.
        ASSERT_TRUE(DefinedTypeFromName(DefinedTypeName(TDefinedType(i)), &t));
        EXPECT_EQ(int(t), i);
    }
    EXPECT_EQ(DefinedTypeName(TDefinedType::dtCLVBitButton), QStringLiteral("dtCLVBitButton"));
    EXPECT_STREQ(DefinedTypeClassNames()[0], "-");
    // The table is addressed by position, so a class inserted before index 31 would shift this
    // entry.
    EXPECT_STREQ(DefinedTypeClassNames()[31], "TCLVBitBtn");
    TDefinedType t;
    // Names are matched with their letter case: dtLabel is a kind, dtlabel is not.
    EXPECT_FALSE(DefinedTypeFromName(QStringLiteral("dtlabel"), &t));
}

TEST(TranslationManagerTest, ItemLinesSplitOnAnyLineBreak)
{
    // CR LF counts as one break, so this gives four lines and not five.
    EXPECT_EQ(SplitItemLines(QStringLiteral("a\r\nb\nc\rd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(SplitItemLines(QStringLiteral("a\r\n")), QStringList({"a"}));
    // A blank line in the middle is kept, so the lines after it hold their position, whereas a
    // break at the very end adds no line.
    EXPECT_EQ(SplitItemLines(QStringLiteral("a\r\n\r\nb")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(SplitItemLines(QString()).isEmpty());
}
