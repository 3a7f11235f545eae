#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The binary component stream ("TPF0") in which the language files, the player's
// playlist store and its settings file keep an object tree, and the 16-bit resource
// header in front of it. The model is generic: what a property means is decided by
// the code that maps a component onto its own classes.
namespace ComponentStream {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class ValueKind : std::uint8_t {
    Null = 0, // end of a list; never a property's value
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
};

// How a text becomes a value. Both keep pure ASCII as an 8-bit string (short when
// it fits in 255 bytes, long otherwise), so nothing is lost and old readers cope.
enum class TextForm {
    AsciiOrWide,      // any other text as a wide string (language files)
    AsciiOrUtf8OrWide // any other text as UTF-8 when that is shorter than UTF-16, else wide
};

struct Property;
struct CollectionItem;

class Value {
public:
    Value() = default;

    static Value integer(std::int64_t v); // smallest of Int8, Int16, Int32, Int64
    static Value integerOfKind(ValueKind kind, std::int64_t v);
    static Value text(const QString &v, TextForm form = TextForm::AsciiOrWide);
    static Value textOfKind(ValueKind kind, const QString &v);
    static Value identifier(const QString &v);
    static Value boolean(bool v);
    static Value extended(double v);
    static Value extendedRaw(QByteArrayView tenBytes);
    static Value single(float v);
    static Value date(double v);
    static Value currencyRaw(std::int64_t scaledBy10000);
    static Value binary(const QByteArray &v);
    static Value set(const QStringList &names);
    static Value nil();
    static Value list(std::vector<Value> values);
    static Value collection(std::vector<CollectionItem> items);

    ValueKind kind() const { return m_kind; }
    bool isInteger() const;
    bool isText() const; // the four string kinds, not identifiers
    bool isBoolean() const { return m_kind == ValueKind::False || m_kind == ValueKind::True; }

    // Typed reading: the value as asked, or nullopt when its kind does not fit.
    std::optional<std::int64_t> toInteger() const;
    std::optional<QString> toText() const;
    std::optional<QString> toIdentifier() const;
    std::optional<bool> toBoolean() const;
    std::optional<double> toDouble() const; // Extended, Single, Date

    // Raw parts, for the kinds they belong to.
    std::int64_t rawInteger() const { return m_int; }
    const QString &rawText() const { return m_text; }
    const QByteArray &rawBytes() const { return m_bytes; } // Binary; the 10 bytes of Extended
    const QStringList &setNames() const { return m_names; }
    const std::vector<Value> &listValues() const;
    const std::vector<CollectionItem> &items() const;
    std::vector<CollectionItem> &items();

    bool operator==(const Value &other) const;

private:
    ValueKind m_kind = ValueKind::Nil;
    std::int64_t m_int = 0; // integers, currency, bit pattern of Single and Date
    QString m_text;
    QByteArray m_bytes;
    QStringList m_names;
    // Nested values live behind pointers so Value stays a complete type here.
    std::shared_ptr<std::vector<Value>> m_list;
    std::shared_ptr<std::vector<CollectionItem>> m_items;
};

struct Property {
    QString name;
    Value value;
    bool operator==(const Property &) const = default;
};

using PropertyList = std::vector<Property>;

// First property of that name (names are matched exactly), or nullptr.
const Value *findProperty(const PropertyList &properties, QStringView name);

// Typed reading of one property of a class being read ("owner"): the value, or an
// Error "Error reading Owner.Name: Invalid property value" when its kind does not
// fit. Every integer kind counts as an integer, every string kind as a text.
std::int64_t expectInteger(const Property &p, const QString &owner);
std::int64_t expectInteger(const Property &p, const QString &owner, std::int64_t min, std::int64_t max);
QString expectText(const Property &p, const QString &owner);
QString expectIdentifier(const Property &p, const QString &owner);
bool expectBoolean(const Property &p, const QString &owner);
double expectDouble(const Property &p, const QString &owner);
const std::vector<CollectionItem> &expectCollection(const Property &p, const QString &owner);
// The same for a value read apart from its property, whose name the error names.
std::int64_t expectInteger(const QString &name, const Value &value, const QString &owner, std::int64_t min,
                           std::int64_t max);
QString expectText(const QString &name, const Value &value, const QString &owner);
QString expectIdentifier(const QString &name, const Value &value, const QString &owner);
bool expectBoolean(const QString &name, const Value &value, const QString &owner);
// "Error reading Owner.Name: Property Name does not exist".
[[noreturn]] void unknownProperty(const Property &p, const QString &owner);

struct CollectionItem {
    std::optional<Value> order; // optional integer before the item, read and kept
    PropertyList properties;
    bool operator==(const CollectionItem &) const = default;
};

struct Component {
    std::optional<std::uint8_t> flags; // low four bits of the optional 0xF? prefix
    std::optional<Value> childPos;     // follows the prefix when flags has bit 2
    QString className;
    QString name;
    PropertyList properties;
    std::vector<Component> children;
    bool operator==(const Component &) const = default;
};

// "TPF0" and one root component.
Component readStream(QByteArrayView stream);
QByteArray writeStream(const Component &root);

// Resource header + stream: the layout of .etf, the playlist store and settings files.
// The header's name is ignored when reading; written as the root's class name in
// upper case.
Component readResource(QByteArrayView file);
QByteArray writeResource(const Component &root);
// A resource written straight from the caller's objects, without a Component tree
// first: the same bytes as writeResource of the equal tree, for files too large to
// copy into one. The calls follow the stream's nesting, which the writer leaves to
// its caller:
//   beginComponent, its properties, end(), its children, end();
//   a collection: beginCollection, per item beginItem, its properties, end(); end().
// Errors throw Error as writeResource does.
class StreamWriter {
public:
    // rootClassName names the header (in upper case); reserve is a size hint.
    explicit StreamWriter(const QString &rootClassName, qsizetype reserve = 0);
    // The bytes go to sink in pieces as they are made, so no copy of the whole is
    // held; the header's data size is sent as 0 (see SizeFieldOffset).
    using TSink = std::function<void(QByteArrayView piece)>;
    StreamWriter(const QString &rootClassName, TSink sink);

    void beginComponent(const QString &className, const QString &name = QString());
    void property(const QString &name, const Value &value);
    // As property(name, Value::text(text, form)) and property(name, Value::integer(value)).
    void textProperty(const QString &name, const QString &text, TextForm form);
    void integerProperty(const QString &name, std::int64_t value);
    void beginCollection(const QString &name);
    void beginItem();
    // Ends a property list, a component's children or a collection.
    void end();

    // The whole resource; the writer is spent. With a sink: the rest goes to the sink
    // and the answer is empty.
    QByteArray finish();
    // Where the header's data size lies, and the size it holds.
    qsizetype SizeFieldOffset() const { return m_sizeAt; }
    qsizetype StreamSize() const { return m_sent + m_out.size() - m_streamStart; }

private:
    void propertyName(const QString &name);
    void pass();

    QByteArray m_out;
    qsizetype m_sizeAt = 0;
    qsizetype m_streamStart = 0;
    TSink m_sink;
    qsizetype m_sent = 0;
};

// A resource read piece by piece, without a Component tree first: for files too
// large to hold as one. It takes what readResource takes and throws Error where
// readResource throws (not always with the same message: a fault further on may be
// met later). The calls follow the stream's nesting, which the reader leaves to its
// caller:
//   beginRoot; per property nextProperty, then value() or, for a collection,
//   beginCollection() and per item nextItem(), the item's properties; endRoot().
class StreamReader {
public:
    // Checks the header and the signature. The reader keeps (shares) the bytes.
    explicit StreamReader(const QByteArray &file);
    // Where a reader stands between two values, and how deep.
    struct Mark {
        qsizetype offset = 0;
        int depth = 0;
    };
    // Reads on from where another reader over the same file stood.
    StreamReader(const QByteArray &file, const Mark &from);
    ~StreamReader();
    StreamReader(const StreamReader &) = delete;
    StreamReader &operator=(const StreamReader &) = delete;

    const QByteArray &file() const;
    Mark mark() const;

    // The root component up to its properties; its class name.
    QString beginRoot();
    // The name of the next property of the list being read (valid until the next
    // call), or nullptr at the list's end, which is taken.
    const QString *nextProperty();
    // The value of the property just named.
    Value value();
    // True, the collection begun, when the value that follows is one; otherwise
    // false and the value is still to be read.
    bool beginCollection();
    // The next item of the collection begun last, its properties to follow; false at
    // the collection's end, which is taken.
    bool nextItem();
    // The root's children, read and left, and its end.
    void endRoot();
    // While set, texts are checked and passed over: each comes back empty, of its kind.
    void skipTexts(bool skip);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Offset of the stream inside a resource file; throws on a bad header.
qsizetype resourceStreamOffset(QByteArrayView file);

Component readResourceFile(const QString &path);
// Replaces the file atomically; throws on a write error and leaves the old file.
void writeResourceFile(const QString &path, const Component &root);

// 80-bit x87 extended <-> double, independent of the compiler's long double.
double extendedToDouble(QByteArrayView tenBytes);
QByteArray doubleToExtended(double v);

} // namespace ComponentStream
