/*
 * Turns trees of components with named, typed properties into a tagged binary stream and back,
 * with or without a resource header in front. Reading runs through Reader, a bounds-checked cursor
 * that recurses over the bytes, and Writer mirrors it kind by kind, so a change to one side's
 * layout needs the same change in the other. StreamReader and StreamWriter offer the same format
 * step by step, for data too large to hold as a tree; there the caller supplies the nesting and
 * must make the calls in stream order. Value keeps the exact kind it was read with, which lets a
 * tree be written back in the same encoding. Failures are thrown as Error, and the expect
 * functions turn a property of the wrong kind into one that names its owner.
 */
#include "ComponentStream.h"

#include "CheckedSaveFile.h"
#include "TextCodecs.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace ComponentStream {

namespace {

constexpr char kSignature[] = "TPF0";
constexpr int kMaxDepth = 64;    // far beyond any real tree; keeps hostile input off the stack
// Counts from the file's first byte. The longest name written here, 63 bytes from offset 3, puts
// its zero at offset 66, well within the 79.
constexpr int kHeaderProbe = 79; // bytes the header's name must end within
// Written into the header only; the reading side steps over the field without comparing it.
constexpr quint16 kMemoryFlags = 0x1030;
constexpr int kMaxResourceName = 63;
// Bounds both the memory and the linear search in Reader::propertyName when a stream has very many
// different names.
constexpr size_t kMaxSharedNames = 256;
constexpr qsizetype kSinkPiece = 64 * 1024;

// Being noreturn, it lets functions with a result end in a call to it without a return statement
// after it.
[[noreturn]] void fail(const QString &message)
{
    throw Error(message);
}

// True for an empty text as well, so an empty text is stored as a short string of length 0.
bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// A cursor over bytes it does not own: the data must outlive the reader, and also the name table,
// whose raw entries point into it. Values, by contrast, are given their own copies. Positions
// count from the start of the stream, not of the file around it.
class Reader {
public:
    explicit Reader(QByteArrayView data, qsizetype at = 0) : m_data(data), m_pos(at)
    {
        // propertyName() returns references into this vector. It never grows past the reserved
        // count, so push_back never moves the names.
        m_names.reserve(kMaxSharedNames); // names handed out stay where they are
    }

    qsizetype position() const { return m_pos; }

    Component readRoot()
    {
        signature();
        return readComponent(0);
    }

    void signature()
    {
        if (remaining() < 4 || std::memcmp(m_data.data(), kSignature, 4) != 0)
            fail(QStringLiteral("Invalid stream format"));
        m_pos = 4;
    }

    qsizetype remaining() const { return m_data.size() - m_pos; }

    // Checked before every read: kept small enough to inline, the message apart.
    void need(qsizetype n, const char *what)
    {
        // Compares n with what is left rather than adding it to the position, so a huge n cannot
        // overflow the sum.
        if (n < 0 || n > remaining()) [[unlikely]]
            pastTheEnd(n, what);
    }

    [[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void pastTheEnd(qsizetype n, const char *what) const
    {
        fail(
            QStringLiteral("Stream read error: %1 of %2 bytes at offset %3 runs past the end (%4 bytes left)")
                .arg(QLatin1String(what))
                .arg(n)
                .arg(m_pos)
                .arg(remaining()));
    }

    quint8 byte()
    {
        need(1, "byte");
        return static_cast<quint8>(m_data[m_pos++]);
    }

    quint8 peek()
    {
        need(1, "byte");
        return static_cast<quint8>(m_data[m_pos]);
    }

    void skip(qsizetype n)
    {
        need(n, "byte");
        m_pos += n;
    }

    // Builds the number byte by byte, lowest first, so the result does not depend on the host's
    // byte order: the bytes 30 10 (hex) give 0x1030. The work is done unsigned and the bits are
    // copied into T at the end, which keeps negative numbers intact.
    template <typename T> T little(const char *what)
    {
        need(sizeof(T), what);
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= static_cast<std::make_unsigned_t<T>>(static_cast<quint8>(m_data[m_pos + i])) << (8 * i);
        m_pos += sizeof(T);
        T v;
        std::memcpy(&v, &u, sizeof(T));
        return v;
    }

    // The result is a view into the stream, not a copy; callers decode or copy it before handing
    // it on.
    QByteArrayView take(qsizetype n, const char *what)
    {
        need(n, what);
        QByteArrayView out = m_data.sliced(m_pos, n);
        m_pos += n;
        return out;
    }

    QString shortString() { return TextCodecs::fromWindows1252(take(byte(), "short string")); }

    // Every item of a collection repeats the same few property names, mostly in the
    // same order: each name is decoded once and shared, looked for first where it
    // came the time before, then after the one matched last. Good until the next call.
    const QString &propertyName()
    {
        const QByteArrayView raw = take(byte(), "short string");
        // Compares the undecoded bytes, so a name already known costs no decoding.
        const auto same = [&](size_t at) {
            const QByteArrayView known = m_names[at].raw;
            return known.size() == raw.size() &&
                   std::memcmp(known.data(), raw.data(), size_t(raw.size())) == 0;
        };
        const size_t count = m_names.size();
        const size_t last = m_lastName;
        size_t found = count;
        // The guess from last time. With items that repeat A, B, C, the first round links A to B
        // and B to C, and the second item's A links C back to A; from then on each name is found
        // with one comparison.
        if (last < count && m_names[last].next < count && same(m_names[last].next)) {
            found = m_names[last].next;
        } else {
            for (size_t i = 0; i < count && found == count; ++i) {
                // Starts just after the last match and wraps round, so the last match itself is
                // tried at the very end. With 3 names and the last at 2, the order is 0, 1, 2.
                const size_t at = (last + 1 + i) % count;
                if (same(at))
                    found = at;
            }
        }
        if (found == count) {
            // With the table full, the name is decoded into a single slot that the next such name
            // overwrites. m_lastName stays as it was, so the links between shared names are not
            // disturbed.
            if (count == kMaxSharedNames) {
                m_unsharedName = TextCodecs::fromWindows1252(raw);
                return m_unsharedName;
            }
            // The largest size_t means no successor is known yet; it fails the test against count
            // above.
            m_names.push_back({raw, TextCodecs::fromWindows1252(raw), std::numeric_limits<size_t>::max()});
        }
        // Tests the count from before a push: for the very first name there is no predecessor to
        // link from.
        if (last < count)
            m_names[last].next = found;
        m_lastName = found;
        return m_names[found].name;
    }

    qsizetype length32(const char *what)
    {
        const quint32 n = little<quint32>(what);
        // Compared while still unsigned and before anything is allocated, so a wrong length fails
        // here instead of asking for up to 4 GB.
        if (n > static_cast<quint64>(remaining()))
            fail(QStringLiteral("Stream read error: %1 length %2 at offset %3 exceeds the %4 bytes left")
                     .arg(QLatin1String(what))
                     .arg(n)
                     .arg(m_pos - 4)
                     .arg(remaining()));
        return static_cast<qsizetype>(n);
    }

    // Called for each component head and each value, the two things that recurse. Depth 64 is
    // still read, 65 is refused.
    void enter(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("Stream read error: nesting deeper than %1 levels").arg(kMaxDepth));
    }

    // The 0 that ends a list of properties, items or children, taken when it comes.
    bool endOfList()
    {
        if (peek() != 0)
            return false;
        ++m_pos;
        return true;
    }

    // The depth given is that of the values, so callers pass one more than their own. A
    // zero-length name cannot occur here, as its length byte is what ends the list.
    PropertyList readProperties(int depth)
    {
        PropertyList props;
        while (!endOfList()) {
            Property p;
            p.name = propertyName();
            p.value = readValue(depth);
            props.push_back(std::move(p));
        }
        return props;
    }

    // A component up to its properties: the optional prefix, class and name.
    void readHead(Component &c, int depth)
    {
        enter(depth);
        // Only peeked at: a byte from 0xF0 up is a prefix, while a lower one is already the length
        // of the class name and must be left for shortString().
        const quint8 first = peek();
        if ((first & 0xF0) == 0xF0) {
            ++m_pos;
            c.flags = first & 0x0F;
            // Bit 0x02 announces a position value between the prefix and the class name. So 0xF2
            // is followed by an integer value, 0xF0 directly by the class name.
            if (*c.flags & 0x02) {
                Value pos = readValue(depth);
                if (!pos.isInteger())
                    fail(QStringLiteral("Stream read error: child position is not an integer"));
                c.childPos = std::move(pos);
            }
        }
        c.className = shortString();
        c.name = shortString();
    }

    // Follows the stream's order: head, properties up to their 0, then children up to theirs. A
    // component with neither therefore ends in two zero bytes.
    Component readComponent(int depth)
    {
        Component c;
        readHead(c, depth);
        c.properties = readProperties(depth + 1);
        readChildren(c.children, depth);
        return c;
    }

    // Takes the parent's depth; the children are read one level below it.
    void readChildren(std::vector<Component> &children, int depth)
    {
        while (!endOfList())
            children.push_back(readComponent(depth + 1));
    }

    // The next item of a collection whose value lies at depth, up to its properties
    // (the item's order is read into order); false at the collection's end.
    bool nextItem(int depth, std::optional<Value> &order)
    {
        if (endOfList())
            return false;
        // The order is optional and has no marker of its own: kind bytes 2, 3 and 4 are taken as
        // an order, and any other byte has to be the list marker that starts the item's
        // properties.
        const quint8 k = peek();
        if (k == 2 || k == 3 || k == 4)
            order = readValue(depth + 1);
        if (byte() != static_cast<quint8>(ValueKind::List))
            fail(QStringLiteral("Stream read error: collection item at offset %1 does not start a list")
                     .arg(m_pos - 1));
        return true;
    }

    // Reads the kind byte and then the payload that kind calls for. Lists and collections recurse
    // with a greater depth, which enter() limits. The offset is kept from before the kind byte so
    // that the message for an unknown kind points at it.
    Value readValue(int depth)
    {
        enter(depth);
        const qsizetype at = m_pos;
        const quint8 kind = byte();
        switch (static_cast<ValueKind>(kind)) {
        case ValueKind::List: {
            std::vector<Value> values;
            // A zero byte ends the list, so it cannot stand for an element.
            while (peek() != 0)
                values.push_back(readValue(depth + 1));
            ++m_pos;
            return Value::list(std::move(values));
        }
        case ValueKind::Int8:
            return Value::integerOfKind(ValueKind::Int8, little<qint8>("8-bit integer"));
        case ValueKind::Int16:
            return Value::integerOfKind(ValueKind::Int16, little<qint16>("16-bit integer"));
        case ValueKind::Int32:
            return Value::integerOfKind(ValueKind::Int32, little<qint32>("32-bit integer"));
        case ValueKind::Int64:
            return Value::integerOfKind(ValueKind::Int64, little<qint64>("64-bit integer"));
        case ValueKind::Extended:
            return Value::extendedRaw(take(10, "extended float"));
        case ValueKind::String: {
            // The bytes are taken even when texts are skipped, so the bounds check and the
            // position come out the same either way; only the decoding is saved.
            const QByteArrayView raw = take(byte(), "short string");
            return Value::textOfKind(ValueKind::String,
                                     m_skipTexts ? QString() : TextCodecs::fromWindows1252(raw));
        }
        case ValueKind::Ident:
            return Value::identifier(shortString());
        case ValueKind::False:
            return Value::boolean(false);
        case ValueKind::True:
            return Value::boolean(true);
        case ValueKind::Binary: {
            const qsizetype n = length32("binary");
            return Value::binary(take(n, "binary").toByteArray());
        }
        case ValueKind::Set: {
            QStringList names;
            // The names have no count in front; a name of length 0 ends the set.
            for (;;) {
                QString name = shortString();
                if (name.isEmpty())
                    break;
                names.append(name);
            }
            return Value::set(names);
        }
        case ValueKind::LString: {
            const qsizetype n = length32("long string");
            const QByteArrayView raw = take(n, "long string");
            return Value::textOfKind(ValueKind::LString,
                                     m_skipTexts ? QString() : TextCodecs::fromWindows1252(raw));
        }
        case ValueKind::Nil:
            return Value::nil();
        case ValueKind::Collection: {
            std::vector<CollectionItem> items;
            CollectionItem item;
            while (nextItem(depth, item.order)) {
                item.properties = readProperties(depth + 1);
                // Moves the item out and leaves a fresh one behind. Without the reset, an item
                // that has no order would keep the order of the item before it.
                items.push_back(std::exchange(item, CollectionItem()));
            }
            return Value::collection(std::move(items));
        }
        case ValueKind::Single: {
            const quint32 bits = little<quint32>("single float");
            float f;
            std::memcpy(&f, &bits, 4);
            return Value::single(f);
        }
        case ValueKind::Currency:
            return Value::currencyRaw(little<qint64>("currency"));
        case ValueKind::Date: {
            const quint64 bits = little<quint64>("date");
            double d;
            std::memcpy(&d, &bits, 8);
            return Value::date(d);
        }
        case ValueKind::WString: {
            const quint32 count = little<quint32>("wide string");
            // The length counts 16-bit characters, so it is compared with half the bytes left,
            // which also avoids doubling a large count. With 5 bytes left, 2 characters pass and 3
            // fail.
            if (count > static_cast<quint64>(remaining()) / 2)
                fail(QStringLiteral("Stream read error: wide string of %1 characters at offset %2 exceeds "
                                    "the %3 bytes left")
                         .arg(count)
                         .arg(m_pos - 4)
                         .arg(remaining()));
            QByteArrayView raw = take(qsizetype(count) * 2, "wide string");
            if (m_skipTexts)
                return Value::textOfKind(ValueKind::WString, QString());
            QString s(qsizetype(count), Qt::Uninitialized);
            // Each character is put together from its low and high byte, whatever the host's byte
            // order.
            for (quint32 i = 0; i < count; ++i)
                s[i] = QChar(char16_t(quint8(raw[2 * i]) | (quint8(raw[2 * i + 1]) << 8)));
            return Value::textOfKind(ValueKind::WString, s);
        }
        case ValueKind::Utf8String: {
            const qsizetype n = length32("UTF-8 string");
            const QByteArrayView raw = take(n, "UTF-8 string");
            return Value::textOfKind(ValueKind::Utf8String, m_skipTexts ? QString() : QString::fromUtf8(raw));
        }
        case ValueKind::Null:
        default:
            fail(QStringLiteral("Stream read error: invalid value kind %1 at offset %2").arg(kind).arg(at));
        }
    }

    // Texts checked and passed over: each comes back empty, of its kind.
    void skipTexts(bool skip) { m_skipTexts = skip; }

private:
    struct SharedName {
        QByteArrayView raw; // into m_data
        QString name;
        size_t next; // the name that came after it last time
    };

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    std::vector<SharedName> m_names;
    QString m_unsharedName;
    // Index of the name matched last, where the next search starts; it is meaningless while
    // m_names is empty.
    size_t m_lastName = 0;
    bool m_skipTexts = false;
};

// Bounds are inclusive: 127 still fits Int8, 128 takes Int16.
ValueKind smallestIntegerKind(std::int64_t v)
{
    if (v >= -128 && v <= 127)
        return ValueKind::Int8;
    if (v >= -32768 && v <= 32767)
        return ValueKind::Int16;
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return ValueKind::Int32;
    return ValueKind::Int64;
}

// Appends to a buffer owned by the caller and keeps no state besides the reference, so
// StreamWriter can make a new one for each call. A failure throws with part of the value already
// appended; the buffer is then not a valid stream any more.
class Writer {
public:
    explicit Writer(QByteArray &target) : out(target) {}
    QByteArray &out;

    void byte(quint8 b) { out.append(char(b)); }

    template <typename T> void little(T v)
    {
        // Copied into an unsigned type first so that the shifts work on plain bits; the lowest
        // byte goes out first, as Reader::little expects.
        std::make_unsigned_t<T> u;
        std::memcpy(&u, &v, sizeof(T));
        char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = char((u >> (8 * i)) & 0xFF);
        out.append(bytes, qsizetype(sizeof(T)));
    }

    // Encoded straight into the output: a large store writes millions of them.
    void shortString(const QString &s, const char *what)
    {
        // Reserves the length byte and fills it in at the end. The code page check comes first:
        // once it has passed, each character is one byte, so s.size() is the encoded length too.
        const qsizetype lengthAt = out.size();
        byte(0);
        if (!TextCodecs::appendWindows1252(out, s))
            fail(QStringLiteral("Stream write error: %1 \"%2\" has characters outside the 8-bit code page")
                     .arg(QLatin1String(what), s));
        if (s.size() > 255)
            fail(QStringLiteral("Stream write error: %1 longer than 255 bytes").arg(QLatin1String(what)));
        out[lengthAt] = char(quint8(s.size()));
    }

    void length32(qsizetype n)
    {
        // The limit is that of a signed 32-bit number, although the field is written unsigned. n
        // is whatever the kind counts: bytes, or characters for a wide string.
        if (n > std::numeric_limits<qint32>::max())
            fail(QStringLiteral("Stream write error: value of %1 bytes is too long").arg(n));
        little<quint32>(quint32(n));
    }

    void properties(const PropertyList &props)
    {
        for (const Property &p : props) {
            // An empty name would be written as a single 0, which a reader takes for the end of
            // the list.
            if (p.name.isEmpty())
                fail(QStringLiteral("Stream write error: property without a name"));
            shortString(p.name, "property name");
            value(p.value);
        }
        byte(0);
    }

    // The counterpart of readHead and readComponent. childPos is written only when flag 0x02 is
    // set; a position without the flag is dropped, and the flag without an integer position is an
    // error.
    void component(const Component &c)
    {
        if (c.flags) {
            byte(0xF0 | (*c.flags & 0x0F));
            if (*c.flags & 0x02) {
                if (!c.childPos || !c.childPos->isInteger())
                    fail(QStringLiteral("Stream write error: child position missing"));
                value(*c.childPos);
            }
        }
        shortString(c.className, "class name");
        shortString(c.name, "component name");
        properties(c.properties);
        for (const Component &child : c.children)
            component(child);
        byte(0);
    }

    // Picks the kind as Value::integer does, so both ways give the same bytes. 300 becomes an
    // Int16 with the payload 2C 01 (hex).
    void integer(std::int64_t i)
    {
        const ValueKind k = smallestIntegerKind(i);
        byte(quint8(k));
        if (k == ValueKind::Int8)
            little<qint8>(qint8(i));
        else if (k == ValueKind::Int16)
            little<qint16>(qint16(i));
        else if (k == ValueKind::Int32)
            little<qint32>(qint32(i));
        else
            little<qint64>(i);
    }

    // Value::text's choice of kind, written without making the value.
    void text(const QString &s, TextForm form)
    {
        if (isAscii(s)) {
            if (s.size() <= 255) {
                byte(quint8(ValueKind::String));
                shortString(s, "short string");
            } else {
                byte(quint8(ValueKind::LString));
                length32(s.size());
                // The text is known to be ASCII here, where Latin-1 and Windows-1252 have the same
                // bytes.
                out.append(s.toLatin1());
            }
            return;
        }
        if (form == TextForm::AsciiOrUtf8OrWide) {
            const QByteArray b = s.toUtf8();
            // UTF-8 is used only when it is strictly shorter than two bytes per character. One
            // accented letter takes 2 bytes against 2 and goes out wide; the same letter after an
            // ASCII one takes 3 against 4 and goes out as UTF-8.
            if (b.size() < 2 * s.size()) {
                byte(quint8(ValueKind::Utf8String));
                length32(b.size());
                out.append(b);
                return;
            }
        }
        byte(quint8(ValueKind::WString));
        length32(s.size());
        for (QChar c : s)
            little<quint16>(c.unicode());
    }

    // Writes the kind the value holds and does not look for a shorter one: a 5 read as a 32-bit
    // integer is written as one again. That is what keeps a tree unchanged through reading and
    // writing.
    void value(const Value &v)
    {
        const ValueKind k = v.kind();
        switch (k) {
        case ValueKind::List:
            byte(1);
            for (const Value &e : v.listValues())
                value(e);
            byte(0);
            return;
        case ValueKind::Int8:
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64: {
            const std::int64_t i = v.rawInteger();
            byte(quint8(k));
            if (k == ValueKind::Int8)
                little<qint8>(qint8(i));
            else if (k == ValueKind::Int16)
                little<qint16>(qint16(i));
            else if (k == ValueKind::Int32)
                little<qint32>(qint32(i));
            else
                little<qint64>(i);
            return;
        }
        case ValueKind::Extended:
            byte(5);
            out.append(v.rawBytes());
            return;
        case ValueKind::String:
        case ValueKind::Ident:
            byte(quint8(k));
            shortString(v.rawText(), k == ValueKind::String ? "short string" : "identifier");
            return;
        case ValueKind::False:
        case ValueKind::True:
        case ValueKind::Nil:
            byte(quint8(k));
            return;
        case ValueKind::Binary:
            byte(10);
            length32(v.rawBytes().size());
            out.append(v.rawBytes());
            return;
        case ValueKind::Set:
            // The closing 0 has the form of an empty name, which is what the reader stops at.
            byte(11);
            for (const QString &n : v.setNames())
                shortString(n, "set element");
            byte(0);
            return;
        case ValueKind::LString: {
            bool lossless = true;
            const QByteArray b = TextCodecs::toWindows1252(v.rawText(), &lossless);
            if (!lossless)
                fail(QStringLiteral(
                    "Stream write error: long string has characters outside the 8-bit code page"));
            byte(12);
            length32(b.size());
            out.append(b);
            return;
        }
        case ValueKind::Collection:
            byte(14);
            for (const CollectionItem &item : v.items()) {
                if (item.order) {
                    // nextItem() recognises an order by the three shorter integer kinds only, so a
                    // 64-bit one could not be read back.
                    if (!item.order->isInteger() || item.order->kind() == ValueKind::Int64)
                        fail(QStringLiteral(
                            "Stream write error: collection order must be an 8, 16 or 32-bit integer"));
                    value(*item.order);
                }
                // The same byte that marks a list; here named properties follow it rather than
                // bare values.
                byte(1);
                properties(item.properties);
            }
            byte(0);
            return;
        case ValueKind::Single:
            byte(15);
            // The value holds the float's bit pattern, not a number to convert; dates below are
            // held the same way in 64 bits.
            little<quint32>(quint32(v.rawInteger()));
            return;
        case ValueKind::Currency:
            byte(16);
            little<qint64>(v.rawInteger());
            return;
        case ValueKind::Date:
            byte(17);
            little<qint64>(v.rawInteger());
            return;
        case ValueKind::WString: {
            const QString &s = v.rawText();
            byte(18);
            // Counts characters, whereas the UTF-8 case below counts encoded bytes.
            length32(s.size());
            for (QChar c : s)
                little<quint16>(c.unicode());
            return;
        }
        case ValueKind::Utf8String: {
            const QByteArray b = v.rawText().toUtf8();
            byte(20);
            length32(b.size());
            out.append(b);
            return;
        }
        case ValueKind::Null:
            break;
        }
        fail(QStringLiteral("Stream write error: value of kind %1 cannot be written").arg(int(k)));
    }
};

} // namespace

// The message is kept twice: as UTF-8 for what(), and as the QString it came in, so that
// readResourceFile can add the path without converting back.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

// --- Value ---------------------------------------------------------------------------

Value Value::integer(std::int64_t v)
{
    return integerOfKind(smallestIntegerKind(v), v);
}

// Does not check that v fits the kind, which is up to the caller: the writer casts to the kind's
// width, so 300 stored as Int8 would go out as 44.
Value Value::integerOfKind(ValueKind kind, std::int64_t v)
{
    Value out;
    out.m_kind = kind;
    out.m_int = v;
    return out;
}

// Must choose exactly as Writer::text does, or a text would be encoded differently depending on
// whether it went through a Value.
Value Value::text(const QString &v, TextForm form)
{
    if (isAscii(v))
        return textOfKind(v.size() <= 255 ? ValueKind::String : ValueKind::LString, v);
    if (form == TextForm::AsciiOrUtf8OrWide && v.toUtf8().size() < 2 * v.size())
        return textOfKind(ValueKind::Utf8String, v);
    return textOfKind(ValueKind::WString, v);
}

Value Value::textOfKind(ValueKind kind, const QString &v)
{
    Value out;
    out.m_kind = kind;
    out.m_text = v;
    return out;
}

Value Value::identifier(const QString &v)
{
    return textOfKind(ValueKind::Ident, v);
}

Value Value::boolean(bool v)
{
    Value out;
    out.m_kind = v ? ValueKind::True : ValueKind::False;
    return out;
}

Value Value::extended(double v)
{
    return extendedRaw(doubleToExtended(v));
}

// Forces the length to ten bytes, padding with zeros or cutting off, because the writer appends
// the bytes with no length in front.
Value Value::extendedRaw(QByteArrayView tenBytes)
{
    Value out;
    out.m_kind = ValueKind::Extended;
    out.m_bytes = tenBytes.toByteArray().leftJustified(10, '\0', true);
    return out;
}

Value Value::single(float v)
{
    Value out;
    // The bit pattern goes into m_int, with the upper 32 bits 0. No rounding takes place, and
    // equality compares the bits.
    out.m_kind = ValueKind::Single;
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    out.m_int = bits;
    return out;
}

Value Value::date(double v)
{
    Value out;
    out.m_kind = ValueKind::Date;
    std::memcpy(&out.m_int, &v, 8);
    return out;
}

// Takes the amount already multiplied by 10000, so 1.5 is passed as 15000.
Value Value::currencyRaw(std::int64_t scaledBy10000)
{
    return integerOfKind(ValueKind::Currency, scaledBy10000);
}

Value Value::binary(const QByteArray &v)
{
    Value out;
    out.m_kind = ValueKind::Binary;
    out.m_bytes = v;
    return out;
}

Value Value::set(const QStringList &names)
{
    Value out;
    out.m_kind = ValueKind::Set;
    out.m_names = names;
    return out;
}

Value Value::nil()
{
    return Value();
}

Value Value::list(std::vector<Value> values)
{
    Value out;
    out.m_kind = ValueKind::List;
    // Held through a shared pointer, so that copying a Value need not copy the whole list.
    out.m_list = std::make_shared<std::vector<Value>>(std::move(values));
    return out;
}

Value Value::collection(std::vector<CollectionItem> items)
{
    Value out;
    out.m_kind = ValueKind::Collection;
    out.m_items = std::make_shared<std::vector<CollectionItem>>(std::move(items));
    return out;
}

bool Value::isInteger() const
{
    return m_kind == ValueKind::Int8 || m_kind == ValueKind::Int16 || m_kind == ValueKind::Int32 ||
           m_kind == ValueKind::Int64;
}

bool Value::isText() const
{
    return m_kind == ValueKind::String || m_kind == ValueKind::LString || m_kind == ValueKind::WString ||
           m_kind == ValueKind::Utf8String;
}

std::optional<std::int64_t> Value::toInteger() const
{
    if (isInteger())
        return m_int;
    return std::nullopt;
}

std::optional<QString> Value::toText() const
{
    if (isText())
        return m_text;
    return std::nullopt;
}

std::optional<QString> Value::toIdentifier() const
{
    if (m_kind == ValueKind::Ident)
        return m_text;
    return std::nullopt;
}

std::optional<bool> Value::toBoolean() const
{
    if (isBoolean())
        return m_kind == ValueKind::True;
    return std::nullopt;
}

// Integers and currency give nothing rather than a converted number, so a caller that accepts them
// has to ask for them separately.
std::optional<double> Value::toDouble() const
{
    switch (m_kind) {
    case ValueKind::Extended:
        return extendedToDouble(m_bytes);
    case ValueKind::Single: {
        const quint32 bits = quint32(m_int);
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    case ValueKind::Date: {
        double d;
        std::memcpy(&d, &m_int, 8);
        return d;
    }
    default:
        return std::nullopt;
    }
}

// For a value without a list this is a shared empty vector, so callers can loop without checking
// the kind.
const std::vector<Value> &Value::listValues() const
{
    static const std::vector<Value> empty;
    return m_list ? *m_list : empty;
}

const std::vector<CollectionItem> &Value::items() const
{
    static const std::vector<CollectionItem> empty;
    return m_items ? *m_items : empty;
}

// Gives storage that belongs to this value alone. A reference kept from an earlier call must not
// be written through after the value has been copied, since the copy shares that storage; call
// again instead. The kind is not changed by this call.
std::vector<CollectionItem> &Value::items()
{
    if (!m_items)
        m_items = std::make_shared<std::vector<CollectionItem>>();
    else if (m_items.use_count() > 1) // copies share storage until one of them changes it
        m_items = std::make_shared<std::vector<CollectionItem>>(*m_items);
    return *m_items;
}

// Compares the kind too, so a 5 held as Int8 differs from a 5 held as Int32. Floats compare by
// their bits: 0.0 and -0.0 differ, while a NaN equals one with the same bits.
bool Value::operator==(const Value &other) const
{
    return m_kind == other.m_kind && m_int == other.m_int && m_text == other.m_text &&
           m_bytes == other.m_bytes && m_names == other.m_names && listValues() == other.listValues() &&
           items() == other.items();
}

// Exact, case-sensitive match; with duplicates the first one wins. The pointer leads into the list
// and lasts only as long as the list is unchanged.
const Value *findProperty(const PropertyList &properties, QStringView name)
{
    for (const Property &p : properties) {
        if (p.name == name)
            return &p.value;
    }
    return nullptr;
}

namespace {

[[noreturn]] void invalidValue(const QString &name, const QString &owner)
{
    // Both strings go into one arg() call, so a %1 or %2 inside a name is not replaced in turn.
    fail(QStringLiteral("Error reading %1.%2: Invalid property value").arg(owner, name));
}

[[noreturn]] void invalidValue(const Property &p, const QString &owner)
{
    invalidValue(p.name, owner);
}

} // namespace

std::int64_t expectInteger(const Property &p, const QString &owner)
{
    if (auto v = p.value.toInteger())
        return *v;
    invalidValue(p, owner);
}

std::int64_t expectInteger(const Property &p, const QString &owner, std::int64_t min, std::int64_t max)
{
    return expectInteger(p.name, p.value, owner, min, max);
}

// Both bounds are inclusive. A value of another kind and a number out of range end in the same
// message.
std::int64_t expectInteger(const QString &name, const Value &value, const QString &owner, std::int64_t min,
                           std::int64_t max)
{
    const std::optional<std::int64_t> v = value.toInteger();
    if (!v || *v < min || *v > max)
        invalidValue(name, owner);
    return *v;
}

QString expectText(const Property &p, const QString &owner)
{
    return expectText(p.name, p.value, owner);
}

// Accepts any of the four text kinds, so callers need not care how the text was encoded.
QString expectText(const QString &name, const Value &value, const QString &owner)
{
    if (!value.isText())
        invalidValue(name, owner);
    return value.rawText();
}

QString expectIdentifier(const Property &p, const QString &owner)
{
    return expectIdentifier(p.name, p.value, owner);
}

QString expectIdentifier(const QString &name, const Value &value, const QString &owner)
{
    if (auto v = value.toIdentifier())
        return *v;
    invalidValue(name, owner);
}

bool expectBoolean(const Property &p, const QString &owner)
{
    return expectBoolean(p.name, p.value, owner);
}

bool expectBoolean(const QString &name, const Value &value, const QString &owner)
{
    if (auto v = value.toBoolean())
        return *v;
    invalidValue(name, owner);
}

double expectDouble(const Property &p, const QString &owner)
{
    if (auto v = p.value.toDouble())
        return *v;
    invalidValue(p, owner);
}

// The reference points into the property's value, so the property must stay alive and unchanged
// while the items are in use.
const std::vector<CollectionItem> &expectCollection(const Property &p, const QString &owner)
{
    if (p.value.kind() != ValueKind::Collection)
        invalidValue(p, owner);
    return p.value.items();
}

void unknownProperty(const Property &p, const QString &owner)
{
    fail(QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(owner, p.name));
}

// --- Streams and resources -------------------------------------------------------------

Component readStream(QByteArrayView stream)
{
    return Reader(stream).readRoot();
}

QByteArray writeStream(const Component &root)
{
    QByteArray out;
    Writer w(out);
    w.out.append(kSignature, 4);
    w.component(root);
    return out;
}

// The header is FF, 0A 00, the name with its closing zero, two bytes of flags and four of size. A
// 3-letter name occupies offsets 3 to 5 and its zero offset 6, so the stream starts at 13. The
// size field is not looked at, so a header that says 0 reads just as well.
qsizetype resourceStreamOffset(QByteArrayView file)
{
    if (file.size() < 3 || quint8(file[0]) != 0xFF || quint8(file[1]) != 10 || quint8(file[2]) != 0)
        fail(QStringLiteral("Invalid stream format"));
    const qsizetype probe = std::min<qsizetype>(file.size(), kHeaderProbe);
    qsizetype zero = -1;
    for (qsizetype i = 3; i < probe; ++i) {
        if (file[i] == 0) {
            zero = i;
            break;
        }
    }
    if (zero < 0)
        fail(QStringLiteral("Invalid stream format"));
    const qsizetype offset = zero + 7; // name's zero, memory flags, data size
    // Equality passes: the stream is then empty, and the signature check refuses it.
    if (offset > file.size())
        fail(QStringLiteral("Invalid stream format"));
    return offset;
}

// Stops at the root's end; bytes after it are not examined.
Component readResource(QByteArrayView file)
{
    return readStream(file.sliced(resourceStreamOffset(file)));
}

// --- StreamReader --------------------------------------------------------------------------

struct StreamReader::Impl {
    Impl(const QByteArray &bytes, qsizetype streamAt, qsizetype at, int valueDepth)
        : file(bytes), reader(QByteArrayView(file).sliced(streamAt), at), depth(valueDepth)
    {
    }
    // Declared before reader on purpose: members are built in this order, and reader looks into
    // this copy of the bytes.
    QByteArray file;
    Reader reader;
    int depth; // of the values in the list being read, as the tree reader counts it
};

// Leaves the position just after the signature, where beginRoot() has to be the next call.
StreamReader::StreamReader(const QByteArray &file)
    : m_impl(std::make_unique<Impl>(file, resourceStreamOffset(file), 0, 0))
{
    m_impl->reader.signature();
}

// Resumes where mark() was taken, with no signature to check there. It needs the same file, as the
// mark holds an offset into its stream. The name table starts empty and texts are decoded again,
// whatever the first reader was set to.
StreamReader::StreamReader(const QByteArray &file, const Mark &from)
    : m_impl(std::make_unique<Impl>(file, resourceStreamOffset(file), from.offset, from.depth))
{
}

StreamReader::~StreamReader() = default;

const QByteArray &StreamReader::file() const
{
    return m_impl->file;
}

StreamReader::Mark StreamReader::mark() const
{
    return {m_impl->reader.position(), m_impl->depth};
}

QString StreamReader::beginRoot()
{
    Component head;
    m_impl->reader.readHead(head, 0);
    // The root's property values lie at depth 1, just as in readComponent(0).
    m_impl->depth = 1;
    return head.className;
}

// After a name, the caller must take its value with value() or a whole collection before asking
// for the next name. Null means the list has ended: depth then drops back to the enclosing
// collection's, or to 0 after the root's own properties. The pointer holds until the next call.
const QString *StreamReader::nextProperty()
{
    if (m_impl->reader.endOfList()) {
        --m_impl->depth;
        return nullptr;
    }
    return &m_impl->reader.propertyName();
}

Value StreamReader::value()
{
    return m_impl->reader.readValue(m_impl->depth);
}

bool StreamReader::beginCollection()
{
    Reader &reader = m_impl->reader;
    // On false nothing has been consumed, so the same value can still be read with value().
    if (reader.peek() != quint8(ValueKind::Collection))
        return false;
    // The depth check readValue() would have made, as the kind byte is stepped over by hand here.
    reader.enter(m_impl->depth);
    reader.skip(1);
    return true;
}

// Raises depth for the item's properties; the null from nextProperty() at the item's end lowers it
// again, and only then may the next item be asked for. On false the collection's closing 0 has
// been taken and depth is unchanged.
bool StreamReader::nextItem()
{
    std::optional<Value> order; // read, as the tree reader does, and not needed
    if (!m_impl->reader.nextItem(m_impl->depth, order))
        return false;
    ++m_impl->depth;
    return true;
}

void StreamReader::skipTexts(bool skip)
{
    m_impl->reader.skipTexts(skip);
}

// Belongs after nextProperty() has returned null for the root, since the children begin right
// there.
void StreamReader::endRoot()
{
    std::vector<Component> children; // read whole, as the tree reader does, and not needed
    m_impl->reader.readChildren(children, 0);
}

namespace {

// The header up to its data size, which is left 0; answers where the size goes.
qsizetype appendResourceHeader(QByteArray &out, const QString &className)
{
    const QByteArray name = TextCodecs::toWindows1252(className.toUpper()).left(kMaxResourceName);
    // The name ends at its first zero when read, so one inside it would shift the start of the
    // stream.
    if (name.contains('\0'))
        fail(QStringLiteral("Stream write error: class name holds a zero byte"));
    Writer w(out);
    w.byte(0xFF);
    w.little<quint16>(10);
    w.out.append(name);
    w.byte(0);
    w.little<quint16>(kMemoryFlags);
    const qsizetype sizeAt = out.size();
    w.little<quint32>(0);
    return sizeAt;
}

// Overwrites four bytes in place; they must already be in the buffer.
void patchLittle32(QByteArray &out, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray writeResource(const Component &root)
{
    const QByteArray stream = writeStream(root);
    QByteArray out;
    const qsizetype sizeAt = appendResourceHeader(out, root.className);
    patchLittle32(out, sizeAt, quint32(stream.size()));
    out.append(stream);
    return out;
}

// --- StreamWriter ------------------------------------------------------------------------

StreamWriter::StreamWriter(const QString &rootClassName, qsizetype reserve)
{
    m_out.reserve(reserve);
    m_sizeAt = appendResourceHeader(m_out, rootClassName);
    // The size in the header counts from here, signature included, as writeResource counts it.
    m_streamStart = m_out.size();
    m_out.append(kSignature, 4);
}

// Reserves two pieces because pass() looks at the size only after a property is written, so the
// buffer can run past one piece by that property's length.
StreamWriter::StreamWriter(const QString &rootClassName, TSink sink)
    : StreamWriter(rootClassName, 2 * kSinkPiece)
{
    m_sink = std::move(sink);
}

// A full piece goes to the sink; the buffer keeps its memory for the next.
void StreamWriter::pass()
{
    if (!m_sink || m_out.size() < kSinkPiece)
        return;
    m_sink(m_out);
    m_sent += m_out.size();
    m_out.resize(0);
}

// Writes no prefix, so components made this way carry neither flags nor a position. Properties
// follow, then end(), then the children and another end().
void StreamWriter::beginComponent(const QString &className, const QString &name)
{
    Writer w(m_out);
    w.shortString(className, "class name");
    w.shortString(name, "component name");
}

void StreamWriter::propertyName(const QString &name)
{
    if (name.isEmpty())
        fail(QStringLiteral("Stream write error: property without a name"));
    Writer(m_out).shortString(name, "property name");
}

// Like the other complete properties, it ends with pass(), so a piece handed to the sink here
// never breaks off inside a value.
void StreamWriter::property(const QString &name, const Value &value)
{
    propertyName(name);
    Writer(m_out).value(value);
    pass();
}

void StreamWriter::textProperty(const QString &name, const QString &text, TextForm form)
{
    propertyName(name);
    Writer(m_out).text(text, form);
    pass();
}

void StreamWriter::integerProperty(const QString &name, std::int64_t value)
{
    propertyName(name);
    Writer(m_out).integer(value);
    pass();
}

// Leaves the collection open: each item is beginItem(), its properties and end(), and one more
// end() closes the collection.
void StreamWriter::beginCollection(const QString &name)
{
    propertyName(name);
    m_out.append(char(ValueKind::Collection));
}

void StreamWriter::beginItem()
{
    m_out.append(char(1));
}

// The same byte closes an item, a collection, a property list or a list of children. Nothing here
// counts the calls, so the balance is the caller's: a root holding one collection of one item
// needs four, for the item, the collection, the properties and the children.
void StreamWriter::end()
{
    m_out.append(char(0));
}

QByteArray StreamWriter::finish()
{
    // With a sink the header may have left the buffer long ago, so its size field is not filled in
    // here; the remaining bytes are sent and the result is empty.
    if (m_sink) {
        m_sink(m_out);
        m_sent += m_out.size();
        m_out.resize(0);
        return QByteArray();
    }
    patchLittle32(m_out, m_sizeAt, quint32(m_out.size() - m_streamStart));
    // The buffer is moved out, so the writer is spent after this.
    return std::move(m_out);
}

Component readResourceFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    // readAll() returns what it got even after an error, so the error is asked for separately;
    // otherwise a partly read file would look like a malformed stream.
    if (f.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
    try {
        return readResource(data);
    } catch (const Error &e) {
        fail(QStringLiteral("%1 (%2)").arg(e.message(), path));
    }
}

void writeResourceFile(const QString &path, const Component &root)
{
    // Built in full before the file is opened, so a tree that cannot be written leaves the disk
    // untouched.
    const QByteArray data = writeResource(root);
    CheckedSaveFile f(path);
    // The order matters: commit() replaces the old file and is reached only when every byte was
    // accepted. If an earlier step fails, f is destroyed without a commit and the old file
    // remains.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        fail(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

// --- 80-bit extended ----------------------------------------------------------------------

double extendedToDouble(QByteArrayView b)
{
    // Fewer than ten bytes give 0.0, not an error.
    if (b.size() < 10)
        return 0.0;
    quint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= quint64(quint8(b[i])) << (8 * i);
    const quint16 se = quint16(quint8(b[8]) | (quint8(b[9]) << 8));
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) ? std::numeric_limits<double>::quiet_NaN()
                            : std::numeric_limits<double>::infinity();
    else if (mantissa == 0)
        v = 0.0;
    else
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

QByteArray doubleToExtended(double v)
{
    quint64 mantissa = 0;
    // signbit() rather than a comparison with 0, so that -0.0 keeps its sign.
    quint16 se = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v)) {
        se |= 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(v)) {
        se |= 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (v != 0.0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e); // [0.5, 1)
        mantissa = quint64(std::ldexp(m, 64));         // exact: m has 53 significant bits
        // frexp() gives a fraction below 1 while the format counts from 1, hence the minus 1. For
        // 2.5 it yields 0.625 and e = 2: the mantissa is A000000000000000 (hex) and the exponent
        // 16384, or 4000 (hex).
        se |= quint16(e - 1 + 16383);
    }
    QByteArray out(10, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((mantissa >> (8 * i)) & 0xFF);
    out[8] = char(se & 0xFF);
    out[9] = char(se >> 8);
    return out;
}

} // namespace ComponentStream
