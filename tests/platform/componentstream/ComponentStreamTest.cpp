/*
 * Checks a binary component format from several sides: bytes written by hand against trees of
 * Component, Property and Value, and the direct StreamWriter and StreamReader against the tree
 * functions. The table in kindCases pairs a value's bytes with its expected Value and feeds the
 * round-trip, typed-reader and stream-reader tests. Streams begin with "TPF0"; the resource
 * helpers put a header with a name and a size in front of such a stream. For the reader comparison
 * both sides are brought to the same reduced tree, because the streaming side keeps less than the
 * tree does. Bad input has to end in the library's Error, and some tests also fix the exact
 * message.
 */
#include "platform/ComponentStream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

using namespace ComponentStream;

namespace {

// Takes ints so that values above 127, such as 0xFB, can be listed without a narrowing error; the
// cast then keeps the low byte.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// Puts a one-byte length before the text, so "TX" becomes 02 'T' 'X'. The text must stay within
// 255 bytes, or the length would wrap and no longer match what follows.
QByteArray shortStr(const QByteArray &s)
{
    return QByteArray(1, char(s.size())) + s;
}

// "TPF0", class TX, empty name, one property P holding valueBytes, end of properties and children.
QByteArray streamWithValue(const QByteArray &valueBytes)
{
    return QByteArray("TPF0") + shortStr("TX") + shortStr("") + shortStr("P") + valueBytes + bytes({0, 0});
}

// Builds in memory the tree that streamWithValue spells out in bytes. The class and property names
// must match in both, because the round-trip test compares the written tree with those bytes.
Component withValue(const Value &v)
{
    Component c;
    c.className = QStringLiteral("TX");
    c.properties.push_back({QStringLiteral("P"), v});
    return c;
}

// The view carries its own length, which is handed on, so the text is not searched for a
// terminator.
QString fromUtf16(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// One value in both forms. valueBytes starts with the kind byte and holds just the value, so it
// can be placed in a stream by streamWithValue.
struct KindCase {
    // More than a name for failure output: TypedReadersAcceptEveryIntegerAndTextKind works out
    // from this text which conversions must succeed.
    const char *label;
    QByteArray valueBytes;
    Value expected;
};

// A new row is picked up by three tests at once. Its label must start with "int" exactly when
// toInteger should work, and contain "string" exactly when toText should, or the typed-reader test
// expects the wrong thing.
std::vector<KindCase> kindCases()
{
    // The second item stays empty, without order or properties. In the "collection" row the pair
    // reads as: 14 for the kind, 2 5 for the order, 1 to open the item, 1 'A' 9 for the property,
    // 0 to end it, then 1 0 for the empty item and a last 0 to end the collection.
    std::vector<CollectionItem> items(2);
    items[0].order = Value::integerOfKind(ValueKind::Int8, 5);
    items[0].properties.push_back({QStringLiteral("A"), Value::boolean(true)});
    // Numbers are stored low byte first after the kind byte: CF 07 is 0x07CF, or 1999, and 60 79
    // FE FF is 0xFFFE7960, or -100000 as a signed number. Short strings and identifiers have a
    // one-byte length, while binary and the longer strings have four bytes. For the wide string
    // that length counts characters, so 2 covers four bytes. A set ends with an empty name and a
    // list with a zero byte.
    return {
        {"int8", bytes({2, 0xFB}), Value::integerOfKind(ValueKind::Int8, -5)},
        {"int16", bytes({3, 0xCF, 0x07}), Value::integerOfKind(ValueKind::Int16, 1999)},
        {"int32", bytes({4, 0x60, 0x79, 0xFE, 0xFF}), Value::integerOfKind(ValueKind::Int32, -100000)},
        {"int64", bytes({19, 0, 0, 0, 0, 0, 1, 0, 0}),
         Value::integerOfKind(ValueKind::Int64, std::int64_t(1) << 40)},
        {"extended", bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}), Value::extended(1.5)},
        {"short string cp1252", bytes({6, 3, 'a', 'b', 0x80}),
         Value::textOfKind(ValueKind::String, fromUtf16(u"ab\u20AC"))},
        {"identifier", bytes({7, 8}) + "lsNormal", Value::identifier(QStringLiteral("lsNormal"))},
        {"false", bytes({8}), Value::boolean(false)},
        {"true", bytes({9}), Value::boolean(true)},
        {"binary", bytes({10, 3, 0, 0, 0, 0, 0xFF, 7}), Value::binary(bytes({0, 0xFF, 7}))},
        {"set", bytes({11, 2, 'a', 'b', 1, 'c', 0}), Value::set({QStringLiteral("ab"), QStringLiteral("c")})},
        {"long string", bytes({12, 2, 0, 0, 0, 'h', 0xE9}),
         Value::textOfKind(ValueKind::LString, fromUtf16(u"h\u00E9"))},
        {"nil", bytes({13}), Value::nil()},
        {"collection", bytes({14, 2, 5, 1, 1, 'A', 9, 0, 1, 0, 0}), Value::collection(items)},
        {"single", bytes({15, 0, 0, 0xC0, 0x3F}), Value::single(1.5f)},
        {"currency", bytes({16, 0x10, 0x27, 0, 0, 0, 0, 0, 0}), Value::currencyRaw(10000)},
        {"date", bytes({17, 0, 0, 0, 0, 0, 0, 4, 0x40}), Value::date(2.5)},
        {"wide string", bytes({18, 2, 0, 0, 0, 0xE9, 0, 0xAC, 0x20}),
         Value::textOfKind(ValueKind::WString, fromUtf16(u"\u00E9\u20AC"))},
        {"utf8 string", bytes({20, 3, 0, 0, 0, 'a', 0xC3, 0xA9}),
         Value::textOfKind(ValueKind::Utf8String, fromUtf16(u"a\u00E9"))},
        {"list", bytes({1, 2, 1, 3, 0, 1, 0}),
         Value::list(
             {Value::integerOfKind(ValueKind::Int8, 1), Value::integerOfKind(ValueKind::Int16, 256)})},
    };
}

} // namespace

TEST(ComponentStreamTest, EveryValueKindReadsAndWritesBackTheSameBytes)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.label);
        const QByteArray stream = streamWithValue(c.valueBytes);
        const Component read = readStream(stream);
        // Stops here when the count is wrong, since the next line indexes the first property.
        ASSERT_EQ(read.properties.size(), 1u);
        EXPECT_EQ(read.properties[0].value, c.expected);
        // Writing the tree just read shows that reading lost nothing the format needs; writing the
        // hand-built one shows that the same bytes come out without a reader having prepared the
        // value.
        EXPECT_EQ(writeStream(read), stream);
        EXPECT_EQ(writeStream(withValue(c.expected)), stream);
    }
}

TEST(ComponentStreamTest, TypedReadersAcceptEveryIntegerAndTextKind)
{
    for (const KindCase &c : kindCases()) {
        // Takes a copy, because the component returned by readStream is gone at the end of this
        // statement.
        const Value v = readStream(streamWithValue(c.valueBytes)).properties[0].value;
        const std::string label = c.label;
        // The prefix covers int8 to int64 but not "identifier", which starts with "id". Currency
        // and date must therefore refuse toInteger, although they are numbers too.
        if (label.starts_with("int"))
            EXPECT_TRUE(v.toInteger().has_value()) << label;
        else
            EXPECT_FALSE(v.toInteger().has_value()) << label;
        // Matches the short, long, wide and UTF-8 strings. An identifier is not text for toText,
        // even though its bytes are laid out like a short string.
        const bool isText = label.find("string") != std::string::npos;
        EXPECT_EQ(v.toText().has_value(), isText) << label;
    }
    EXPECT_EQ(readStream(streamWithValue(bytes({3, 0xCF, 0x07}))).properties[0].value.toInteger(), 1999);
    EXPECT_EQ(
        *readStream(streamWithValue(bytes({17, 0, 0, 0, 0, 0, 0, 4, 0x40}))).properties[0].value.toDouble(),
        2.5);
    EXPECT_EQ(*Value::boolean(true).toBoolean(), true);
    EXPECT_EQ(*Value::identifier(QStringLiteral("x")).toIdentifier(), QStringLiteral("x"));
}

TEST(ComponentStreamTest, PropertiesKeepTheirOrderAndFindTakesTheFirst)
{
    // B comes twice, as 1 and then 2, with A between them. Merging duplicates would change the
    // count of three, and sorting would change the order checked below.
    QByteArray s = QByteArray("TPF0") + shortStr("TX") + shortStr("Name1") + shortStr("B") + bytes({2, 1}) +
                   shortStr("A") + bytes({6, 1, 'x'}) + shortStr("B") + bytes({2, 2}) + bytes({0, 0});
    const Component c = readStream(s);
    EXPECT_EQ(c.name, QStringLiteral("Name1"));
    ASSERT_EQ(c.properties.size(), 3u);
    EXPECT_EQ(c.properties[0].name, QStringLiteral("B"));
    EXPECT_EQ(c.properties[1].name, QStringLiteral("A"));
    // The first B holds 1 and the later one 2, so the result tells which was found. A missing name
    // gives a null pointer, which callers must test before use.
    EXPECT_EQ(findProperty(c.properties, u"B")->toInteger(), 1);
    EXPECT_EQ(findProperty(c.properties, u"C"), nullptr);
}

TEST(ComponentStreamTest, ChoosesTheSmallestIntegerKind)
{
    // Values sit on both sides of each limit: 127 fits one byte and 128 needs two, -32769 is one
    // below the two-byte range, and 2^31 is the first positive number that four signed bytes
    // cannot hold.
    const std::vector<std::pair<std::int64_t, ValueKind>> cases = {
        {0, ValueKind::Int8},
        {-128, ValueKind::Int8},
        {127, ValueKind::Int8},
        {128, ValueKind::Int16},
        {-129, ValueKind::Int16},
        {1999, ValueKind::Int16},
        {32768, ValueKind::Int32},
        {-32769, ValueKind::Int32},
        {std::numeric_limits<qint32>::min(), ValueKind::Int32},
        {std::int64_t(1) << 31, ValueKind::Int64}};
    for (auto [v, kind] : cases)
        EXPECT_EQ(Value::integer(v).kind(), kind) << v;
}

// Pure ASCII takes String up to 255 characters, the most a one-byte length can state, and LString
// above that. For other text the form decides whether UTF-8 may be used at all.
TEST(ComponentStreamTest, ChoosesTheTextKindByContent)
{
    const QString ascii255(255, QLatin1Char('a'));
    const QString ascii256(256, QLatin1Char('a'));
    const QString mixed = QStringLiteral("abc") + QChar(0xE9);
    const QString onlyAccents = QString(2, QChar(0xE9));
    const QString cjk = fromUtf16(u"\u6F22\u5B57");
    struct Case {
        QString text;
        TextForm form;
        ValueKind kind;
    };
    // Where UTF-8 is allowed, the outcome follows the byte count: "abc" plus one accent takes 5
    // bytes against 8 wide ones and becomes Utf8String. Two accents take 4 either way and stay
    // wide, and the two CJK characters take 6 against 4.
    const std::vector<Case> cases = {
        {QString(), TextForm::AsciiOrWide, ValueKind::String},
        {ascii255, TextForm::AsciiOrWide, ValueKind::String},
        {ascii256, TextForm::AsciiOrWide, ValueKind::LString},
        {mixed, TextForm::AsciiOrWide, ValueKind::WString},
        {mixed, TextForm::AsciiOrUtf8OrWide, ValueKind::Utf8String},
        {onlyAccents, TextForm::AsciiOrUtf8OrWide, ValueKind::WString},
        {cjk, TextForm::AsciiOrUtf8OrWide, ValueKind::WString},
        {ascii256, TextForm::AsciiOrUtf8OrWide, ValueKind::LString},
    };
    for (const Case &c : cases) {
        const Value v = Value::text(c.text, c.form);
        EXPECT_EQ(v.kind(), c.kind) << c.text.left(10).toStdString();
        // The chosen kind must also be able to carry the text, so each one goes through the writer
        // and the reader.
        const Component back = readStream(writeStream(withValue(v)));
        EXPECT_EQ(*back.properties[0].value.toText(), c.text);
    }
}

TEST(ComponentStreamTest, AnEmptyStoreMatchesTheKnownLayout)
{
    Component root;
    root.className = QStringLiteral("TPlaylistHandler");
    root.properties.push_back({QStringLiteral("PlaylistCollection"), Value::collection({})});
    const QByteArray file = writeResource(root);
    // The header holds the class name in capitals, a zero, two fixed bytes and the stream size: 3
    // + 16 + 1 + 2 + 4 = 26 bytes. The stream is 4 + 18 + 1 + 19 + 1 + 3 = 46 less the collection
    // kind counted once in the final four, that is 45, and 26 + 45 gives 71.
    const QByteArray expected = bytes({0xFF, 10, 0}) + "TPLAYLISTHANDLER" +
                                bytes({0, 0x30, 0x10, 45, 0, 0, 0}) + "TPF0" + shortStr("TPlaylistHandler") +
                                shortStr("") + shortStr("PlaylistCollection") + bytes({14, 0, 0, 0});
    EXPECT_EQ(file.size(), 71);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(readResource(file), root);
}

TEST(ComponentStreamTest, FlagsChildPositionAndChildrenRoundTrip)
{
    Component child;
    // This bit goes together with childPos: with it set, the stream has an integer between the
    // flag byte and the class name.
    child.flags = 0x02;
    child.childPos = Value::integer(3);
    child.className = QStringLiteral("TChild");
    child.name = QStringLiteral("Child1");
    child.properties.push_back({QStringLiteral("Tag"), Value::integer(7)});
    Component root;
    root.flags = 0x01;
    root.className = QStringLiteral("TRoot");
    root.children = {child, child};
    const QByteArray s = writeStream(root);
    // Flags that are not zero add a byte of 0xF0 plus the flags right after the four signature
    // bytes, so flags of 1 give 0xF1 at index 4.
    EXPECT_EQ(quint8(s[4]), 0xF1);
    const Component back = readStream(s);
    EXPECT_EQ(back, root);
    EXPECT_EQ(writeStream(back), s);
}

TEST(ComponentStreamTest, ExtendedFloatsConvertBothWays)
{
    // Ten bytes, low byte first: a 64-bit mantissa whose top bit is the leading one, then sign and
    // exponent. For 1.0 that is 0x80 at the top of the mantissa and 0x3FFF; for -2.0 the exponent
    // is one higher and the sign bit is set, giving 0xC000. Zero has no leading one and is ten
    // zero bytes.
    EXPECT_EQ(doubleToExtended(1.0), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(doubleToExtended(-2.0), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(doubleToExtended(0.0), QByteArray(10, '\0'));
    // Equality is exact, since the wider format can hold any double. 4.9e-324 is the smallest
    // subnormal, which has no leading one of its own until it is shifted up. NaN is checked
    // separately because it never equals itself.
    for (double v :
         {0.0, 1.0, -2.25, 45000.123456789, 1e-300, 1e300, 4.9e-324, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(extendedToDouble(doubleToExtended(v)), v) << v;
    EXPECT_TRUE(std::isnan(extendedToDouble(doubleToExtended(std::nan("")))));
    // Beyond the double's range: infinity rather than garbage.
    EXPECT_TRUE(std::isinf(extendedToDouble(bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}))));
}

TEST(ComponentStreamTest, MalformedStreamsGiveErrors)
{
    struct Case {
        const char *label;
        QByteArray stream;
    };
    // Several lengths sit where 32-bit arithmetic turns over: F0 FF FF FF is 4294967280, or -16 if
    // taken as signed, and 0x7FFFFFFF wide characters need 4294967294 bytes. A length has to be
    // compared with the bytes left before it is used. Kind 21 is one past the highest kind in
    // kindCases, and 0 is an end marker where a value is due.
    const std::vector<Case> cases = {
        {"bad signature", QByteArray("TPF1") + shortStr("TX") + shortStr("") + bytes({0, 0})},
        {"empty", QByteArray()},
        {"unknown kind", streamWithValue(bytes({21}))},
        {"end marker as value", streamWithValue(bytes({0}))},
        {"long string length past end", streamWithValue(bytes({12, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}))},
        {"binary length past end", streamWithValue(bytes({10, 0, 0, 0, 0x80}))},
        {"utf8 length past end", streamWithValue(bytes({20, 5, 0, 0, 0, 'a'}))},
        {"wide count past end", streamWithValue(bytes({18, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}))},
        {"wide odd byte", streamWithValue(bytes({18, 1, 0, 0, 0, 'a'})).left(25)},
        {"short string past end", QByteArray("TPF0") + bytes({200, 'T'})},
        {"collection item without list marker", streamWithValue(bytes({14, 2, 0, 9, 0}))},
        {"child position not integer",
         QByteArray("TPF0") + bytes({0xF2, 6, 1, 'x'}) + shortStr("TX") + shortStr("") + bytes({0, 0})},
    };
    for (const Case &c : cases) {
        // Only Error counts; another exception type, such as a failed allocation for a huge
        // length, fails the case.
        EXPECT_THROW(readStream(c.stream), Error) << c.label;
    }
}

TEST(ComponentStreamTest, EveryTruncationIsAnError)
{
    Component root = withValue(Value::collection(
        {CollectionItem{Value::integer(1), {{QStringLiteral("S"), Value::text(QStringLiteral("text"))}}}}));
    root.properties.push_back({QStringLiteral("W"), Value::text(fromUtf16(u"\u00E9t\u00E9"))});
    root.properties.push_back({QStringLiteral("E"), Value::extended(3.25)});
    const QByteArray file = writeResource(root);
    // Starts with the empty file and stops one byte short of the whole. Even that last prefix must
    // throw, as it lacks the zero that ends the list of children.
    for (qsizetype n = 0; n < file.size(); ++n)
        EXPECT_THROW(readResource(file.left(n)), Error) << "prefix " << n;
    EXPECT_EQ(readResource(file), root);
}

TEST(ComponentStreamTest, DeepNestingIsRefused)
{
    // Each 1 opens a list inside the one before, 10000 deep.
    QByteArray value;
    for (int i = 0; i < 10000; ++i)
        value.append(char(1));
    // Enough zeros to close all the lists, so the input is not cut short and the depth is what has
    // to be refused. A reader that recurses for each level without a limit could run out of stack
    // here.
    value.append(QByteArray(10001, '\0'));
    try {
        readStream(streamWithValue(value));
        FAIL() << "no error";
    } catch (const Error &e) {
        // The message is checked as well, so an Error raised for another reason does not pass.
        EXPECT_TRUE(e.message().contains(QStringLiteral("nesting"))) << e.what();
    }
}

TEST(ComponentStreamTest, ResourceHeaderIsChecked)
{
    const QByteArray stream = writeStream(withValue(Value::integer(1)));
    const QByteArray good = bytes({0xFF, 10, 0}) + "NAME" + bytes({0, 0x30, 0x10, 0, 0, 0, 0}) + stream;
    // The stream starts after 3 bytes of mark and type, 5 for "NAME" with its zero, and 6 for the
    // two fixed bytes and the size, at offset 14.
    EXPECT_EQ(resourceStreamOffset(good), 3 + 5 + 6);
    EXPECT_NO_THROW(readResource(good)); // the size field is not trusted
    // The first two differ from the good file in one byte, so that byte alone must cause the
    // refusal. The others have a 90-letter name and a header that ends partway.
    for (const QByteArray &bad : {bytes({0xFE, 10, 0}) + good.mid(3), bytes({0xFF, 11, 0}) + good.mid(3),
                                  bytes({0xFF, 10, 0}) + QByteArray(90, 'N') + bytes({0}) + stream,
                                  bytes({0xFF, 10, 0, 'A', 0, 0x30})}) {
        try {
            readResource(bad);
            // Does not leave the test, so the remaining bad headers are still tried.
            ADD_FAILURE() << "accepted " << bad.left(8).toHex().toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid stream format"));
        }
    }
}

// The values are built inside the checks, so the Error may come from making the value or from
// writing it. 256 characters exceed a one-byte length, the CJK character has no place in the
// single-byte String kind, and Null is not an integer kind.
TEST(ComponentStreamTest, WriterRefusesWhatTheFormatCannotHold)
{
    EXPECT_THROW(writeStream(withValue(Value::textOfKind(ValueKind::String, QString(256, QLatin1Char('a'))))),
                 Error);
    EXPECT_THROW(writeStream(withValue(Value::textOfKind(ValueKind::String, fromUtf16(u"\u6F22")))), Error);
    EXPECT_THROW(writeStream(withValue(Value::integerOfKind(ValueKind::Null, 0))), Error);
}

TEST(ComponentStreamTest, FilesAreWrittenAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.dat"));
    const Component root = withValue(Value::text(QStringLiteral("hello")));
    writeResourceFile(path, root);
    EXPECT_EQ(readResourceFile(path), root);
    // File trouble is reported through the same Error as bad content, so a caller needs one
    // handler for both. Writing does not create missing folders.
    EXPECT_THROW(readResourceFile(dir.filePath(QStringLiteral("missing.dat"))), Error);
    EXPECT_THROW(writeResourceFile(dir.filePath(QStringLiteral("no/such/folder/x.dat")), root), Error);
}

// Random damage to a valid file must end in an Error or a result, never a crash.
TEST(ComponentStreamTest, MutatedFilesNeverCrash)
{
    std::vector<CollectionItem> entries;
    for (int i = 0; i < 3; ++i) {
        CollectionItem item;
        item.properties = {
            {QStringLiteral("Filename"),
             Value::text(QStringLiteral("/music/a%1.mp3").arg(i), TextForm::AsciiOrUtf8OrWide)},
            {QStringLiteral("Year"), Value::integer(1999)},
            {QStringLiteral("Title"), Value::text(fromUtf16(u"\u00E9\u00E8"), TextForm::AsciiOrUtf8OrWide)}};
        entries.push_back(item);
    }
    Component root;
    root.className = QStringLiteral("TPlaylistHandler");
    CollectionItem playlist;
    playlist.properties = {{QStringLiteral("Timestamp"), Value::extended(45000.5)},
                           {QStringLiteral("DisplayName"), Value::text(QStringLiteral("Mix"))},
                           {QStringLiteral("EntryCollection"), Value::collection(entries)},
                           {QStringLiteral("LockedState"), Value::identifier(QStringLiteral("lsNormal"))},
                           {QStringLiteral("Set"), Value::set({QStringLiteral("a")})},
                           {QStringLiteral("Bin"), Value::binary("xyz")}};
    root.properties.push_back({QStringLiteral("PlaylistCollection"), Value::collection({playlist})});
    const QByteArray original = writeResource(root);

    // The seed is fixed and this generator's sequence is set by the standard, so each run makes
    // the same damage and a failing round can be repeated.
    std::mt19937 random(20261214);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray file = original;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Uses the current size, because an earlier change in the same round may have
            // shortened the file.
            const auto at = qsizetype(random() % file.size());
            switch (random() % 3) {
            case 0:
                file[at] = char(random());
                break;
            case 1:
                file[at] = char(file[at] ^ (1 << (random() % 8)));
                break;
            default:
                // Keeps at least one byte, so the remainder by file.size() above never divides by
                // zero.
                file.truncate(at + 1);
                break;
            }
        }
        // Any exception other than Error escapes and fails the test.
        try {
            readResource(file);
            ++accepted;
        } catch (const Error &) {
        }
    }
    EXPECT_GT(accepted, 0); // some damage lands in text and stays readable
}

TEST(ComponentStreamTest, ExpectHelpersNameTheOwnerAndProperty)
{
    const QString owner = QStringLiteral("TPlaylistEntryItem");
    const Property year{QStringLiteral("Year"), Value::integerOfKind(ValueKind::Int16, 1999)};
    const Property title{QStringLiteral("Title"),
                         Value::textOfKind(ValueKind::Utf8String, QStringLiteral("t"))};
    const Property stamp{QStringLiteral("Timestamp"), Value::extended(45000.5)};
    const Property state{QStringLiteral("LockedState"), Value::identifier(QStringLiteral("lsLocked"))};
    const Property flag{QStringLiteral("Random"), Value::boolean(true)};
    EXPECT_EQ(expectInteger(year, owner), 1999);
    EXPECT_EQ(expectText(title, owner), QStringLiteral("t"));
    EXPECT_EQ(expectDouble(stamp, owner), 45000.5);
    EXPECT_EQ(expectIdentifier(state, owner), QStringLiteral("lsLocked"));
    EXPECT_TRUE(expectBoolean(flag, owner));

    // Returns the text of the Error, or "no error" when the call goes through, so a missing throw
    // shows up as an ordinary mismatch.
    auto message = [](auto call) {
        try {
            call();
        } catch (const Error &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([&] { expectInteger(title, owner); }),
              QStringLiteral("Error reading TPlaylistEntryItem.Title: Invalid property value"));
    // The kind is right but 1999 lies outside 0 to 255; a range failure gives the same text as a
    // wrong kind.
    EXPECT_EQ(message([&] { expectInteger(year, owner, 0, 255); }),
              QStringLiteral("Error reading TPlaylistEntryItem.Year: Invalid property value"));
    EXPECT_EQ(message([&] { expectText(state, owner); }),
              QStringLiteral("Error reading TPlaylistEntryItem.LockedState: Invalid property value"));
    EXPECT_EQ(message([&] { expectCollection(flag, owner); }),
              QStringLiteral("Error reading TPlaylistEntryItem.Random: Invalid property value"));
    EXPECT_EQ(message([&] { expectBoolean(year, owner); }),
              QStringLiteral("Error reading TPlaylistEntryItem.Year: Invalid property value"));
    // Has its own wording, which names the property a second time.
    EXPECT_EQ(message([&] { unknownProperty(year, owner); }),
              QStringLiteral("Error reading TPlaylistEntryItem.Year: Property Year does not exist"));
}

namespace {

// The direct writer against the tree's writer: texts of both forms, integers at
// every kind's edge, a collection, a child component.
TEST(StreamWriterTest, WritesTheBytesOfTheEqualTree)
{
    const QString texts[] = {QString(), QStringLiteral("ascii"), QString(256, QLatin1Char('l')),
                             QString::fromUtf8("Dvořák"), QString::fromUtf8("東京")};
    // 0x80000000 is 2^31 and -0x80000001 is one below -2^31, so both just miss four bytes and need
    // eight.
    const std::int64_t numbers[] = {-128, 127, 128, -32769, 32768, 0x80000000LL, -0x80000001LL};
    for (TextForm form : {TextForm::AsciiOrWide, TextForm::AsciiOrUtf8OrWide}) {
        Component root;
        root.className = QStringLiteral("TRoot");
        Component child;
        child.className = QStringLiteral("TChild");
        child.name = QStringLiteral("Kid");
        std::vector<CollectionItem> items;

        // The class name is given twice: here for the resource header and in beginComponent for
        // the stream itself.
        StreamWriter out(root.className);
        out.beginComponent(root.className);
        // The tree and the direct writer are fed side by side, in the same order. The repeated
        // name T is fine, since properties form a list and duplicates are kept.
        for (const QString &t : texts) {
            root.properties.push_back({QStringLiteral("T"), Value::text(t, form)});
            out.textProperty(QStringLiteral("T"), t, form);
        }
        out.beginCollection(QStringLiteral("C"));
        for (std::int64_t n : numbers) {
            CollectionItem item;
            item.properties.push_back({QStringLiteral("N"), Value::integer(n)});
            items.push_back(item);
            out.beginItem();
            out.integerProperty(QStringLiteral("N"), n);
            // Closes the item; the end after the loop closes the collection.
            out.end();
        }
        out.end();
        root.properties.push_back({QStringLiteral("C"), Value::collection(items)});
        root.properties.push_back({QStringLiteral("B"), Value::boolean(true)});
        out.property(QStringLiteral("B"), Value::boolean(true));
        // Ends the root's properties. A component needs two calls of end, one for its properties
        // and one for its children, and child components go between them.
        out.end();
        child.properties.push_back({QStringLiteral("X"), Value::extended(1.5)});
        out.beginComponent(child.className, child.name);
        out.property(QStringLiteral("X"), Value::extended(1.5));
        // This pair ends the child's properties and then its empty list of children.
        out.end();
        out.end();
        root.children.push_back(child);
        out.end();
        EXPECT_EQ(out.finish(), writeResource(root)) << int(form);
    }
}

} // namespace

namespace {

// The properties that follow, read through the stream reader into the tree's form.
PropertyList streamedProperties(StreamReader &in)
{
    // Also used for the properties of one item, so it stops at the end of the current list and
    // leaves the reader just behind it.
    PropertyList properties;
    while (const QString *name = in.nextProperty()) {
        Property p{*name, Value()};
        // Returns false for other kinds and leaves the value to be fetched with value(). One of
        // the two must consume it before nextProperty is called again.
        if (in.beginCollection()) {
            std::vector<CollectionItem> items;
            while (in.nextItem()) {
                CollectionItem item;
                // Reads the item to its end, which puts the reader where nextItem expects it.
                // Nested collections recurse the same way.
                item.properties = streamedProperties(in);
                items.push_back(item);
            }
            p.value = Value::collection(std::move(items));
        } else {
            p.value = in.value();
        }
        properties.push_back(std::move(p));
    }
    return properties;
}

// The calls have to come in this order. endRoot belongs to the read: the children follow the
// root's properties in the file, and the refusal test relies on damage there being noticed.
Component streamedRoot(const QByteArray &file)
{
    StreamReader in(file);
    Component root;
    root.className = in.beginRoot();
    root.properties = streamedProperties(in);
    in.endRoot();
    return root;
}

// What the stream reader hands on of a tree: no flags, child position, name,
// children or item orders.
void dropUnstreamed(PropertyList &properties)
{
    // Works in place and goes down through nested collections, since an order can sit at any depth
    // of them.
    for (Property &p : properties) {
        if (p.value.kind() != ValueKind::Collection)
            continue;
        for (CollectionItem &item : p.value.items()) {
            item.order.reset();
            dropUnstreamed(item.properties);
        }
    }
}

// Copies just the class name and properties and leaves the rest at its defaults, as streamedRoot
// does, so the two results can be compared directly. An Error from readResource passes through to
// the caller.
Component treeAsStreamed(const QByteArray &file)
{
    const Component tree = readResource(file);
    Component root;
    root.className = tree.className;
    root.properties = tree.properties;
    dropUnstreamed(root.properties);
    return root;
}

QByteArray resourceOf(const QByteArray &stream)
{
    QByteArray header = bytes({0xFF, 10, 0}) + "TX" + bytes({0, 0x30, 0x10});
    // Writes the size low byte first, so 300 would become 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        header.append(char((stream.size() >> (8 * i)) & 0xFF));
    return header + stream;
}

// A tree with a bit of everything the reader must walk: flags, a child position,
// children, nested collections with item orders.
QByteArray mixedResource()
{
    std::vector<CollectionItem> inner(2);
    inner[0].order = Value::integer(300);
    inner[0].properties = {{QStringLiteral("Title"), Value::text(fromUtf16(u"Caf\u00e9"))},
                           {QStringLiteral("Length"), Value::integer(-70000)}};
    std::vector<CollectionItem> outer(2);
    // Items appears twice, once filled and once empty, so the reader meets both a nested
    // collection and one that ends at once.
    outer[0].properties = {{QStringLiteral("Name"), Value::text(QStringLiteral("first"))},
                           {QStringLiteral("Items"), Value::collection(inner)},
                           {QStringLiteral("Items"), Value::collection({})}};
    outer[1].order = Value::integer(2);
    outer[1].properties = {{QStringLiteral("When"), Value::extended(45000.25)},
                           {QStringLiteral("List"), Value::list({Value::integer(1), Value::nil()})}};
    Component child;
    child.className = QStringLiteral("TChild");
    child.name = QStringLiteral("child");
    child.properties = {{QStringLiteral("Set"), Value::set({QStringLiteral("a")})}};
    Component root;
    // The value 2 announces the child position set on the next line.
    root.flags = 2;
    root.childPos = Value::integer(7);
    root.className = QStringLiteral("TRoot");
    root.name = QStringLiteral("root");
    // Version must stay ahead of Outer, because the mark test steps over the first to reach the
    // second. The length given for Bytes is needed: without it the text would end at its leading
    // zero.
    root.properties = {{QStringLiteral("Version"), Value::text(QStringLiteral("1"))},
                       {QStringLiteral("Outer"), Value::collection(outer)},
                       {QStringLiteral("Bytes"), Value::binary(QByteArray("\x00\x01", 2))}};
    root.children = {child, child};
    return writeResource(root);
}

} // namespace

TEST(StreamReaderTest, ReadsWhatTheTreeReaderReads)
{
    std::vector<std::pair<std::string, QByteArray>> files;
    for (const KindCase &c : kindCases())
        files.emplace_back(c.label, resourceOf(streamWithValue(c.valueBytes)));
    files.emplace_back("mixed", mixedResource());
    for (const auto &[label, file] : files) {
        SCOPED_TRACE(label);
        EXPECT_EQ(streamedRoot(file), treeAsStreamed(file));
    }
}

// Whatever the damage, both readers refuse the same files and read the same from
// the rest.
TEST(StreamReaderTest, RefusesWhatTheTreeReaderRefuses)
{
    const QByteArray original = mixedResource();
    std::vector<QByteArray> files;
    for (qsizetype n = 0; n < original.size(); ++n)
        files.push_back(original.left(n));
    for (qsizetype at = 0; at < original.size(); ++at) {
        // These bytes have a meaning in the format, so they can turn one structure into another: 0
        // ends a list, 1 opens one, 2, 0x0E, 0x12 and 0x14 are the kinds int8, collection, wide
        // string and UTF-8 string, and 0xF2 announces flags with a child position.
        for (int value : {0x00, 0x01, 0x02, 0x0E, 0x12, 0x14, 0xF2, 0xFF}) {
            QByteArray file = original;
            file[at] = char(value);
            files.push_back(file);
        }
    }
    files.push_back(original + "trailing bytes are left alone");
    int accepted = 0;
    for (const QByteArray &file : files) {
        SCOPED_TRACE(file.toHex(' ').toStdString());
        std::optional<Component> tree;
        std::optional<Component> streamed;
        try {
            tree = treeAsStreamed(file);
        } catch (const Error &) {
        }
        try {
            streamed = streamedRoot(file);
        } catch (const Error &) {
        }
        // Both must accept or both must refuse; it also guards the use of *streamed below, which
        // is only valid when it holds a value. The messages are not compared.
        ASSERT_EQ(streamed.has_value(), tree.has_value());
        if (tree) {
            EXPECT_EQ(*streamed, *tree);
            ++accepted;
        }
    }
    // Keeps the comparison from passing on refusals alone. The list has nine files for each byte
    // of the resource plus one, and more than one for each byte must be readable.
    EXPECT_GT(accepted, int(original.size())); // damaged texts and numbers still read
}

TEST(StreamReaderTest, AReaderFromAMarkReadsOnAsTheFirstWould)
{
    const QByteArray file = mixedResource();
    StreamReader first(file);
    first.beginRoot();
    ASSERT_NE(first.nextProperty(), nullptr); // Version
    // Consumes Version's value, so the next call finds the name Outer.
    first.value();
    ASSERT_NE(first.nextProperty(), nullptr); // Outer
    // Taken after the name Outer but before its value, so a reader starting here begins with
    // beginCollection.
    const StreamReader::Mark mark = first.mark();
    ASSERT_TRUE(first.beginCollection());
    ASSERT_TRUE(first.nextItem());
    const PropertyList firstItem = streamedProperties(first);

    // Needs neither beginRoot nor nextProperty, as the mark already stands past both.
    StreamReader again(file, mark);
    ASSERT_TRUE(again.beginCollection());
    ASSERT_TRUE(again.nextItem());
    EXPECT_EQ(streamedProperties(again), firstItem);
    // Equal content could still leave the readers at different places, so the position after the
    // first item is compared too.
    EXPECT_EQ(again.mark().offset, first.mark().offset);
    EXPECT_EQ(again.file(), file);
}
