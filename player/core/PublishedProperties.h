#pragma once

// The published properties of a class as a table, and the two loops that write
// an object's properties to a component stream and read them back. The playlist
// store and the player's settings file are both written this way.
//
// Writing: properties in table order; empty texts are left out, numbers, Booleans
// and enumerations are always written. Reading: properties in any order; one not
// in the table, or of a kind that does not fit, throws ComponentStream::Error.

#include "platform/ComponentStream.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

namespace PublishedProperties {

enum class FieldKind { Text, Int32, UInt32, Byte, Boolean, Enumeration, Special };

template <typename T> struct Field {
    QString name;
    FieldKind kind = FieldKind::Special;
    QString T::*text = nullptr;
    qint32 T::*int32 = nullptr;
    quint32 T::*uint32 = nullptr;
    quint8 T::*byte = nullptr; // bytes and enumerations (the value's index)
    bool T::*boolean = nullptr;
    const QStringList *valueNames = nullptr; // an enumeration's names, in value order
    // Properties whose value is more than a plain field: the class's own code
    // writes and reads them. The number means what the class says.
    int special = 0;
};

template <typename T> Field<T> textField(const QString &name, QString T::*member)
{
    Field<T> f{name, FieldKind::Text};
    f.text = member;
    return f;
}
template <typename T> Field<T> int32Field(const QString &name, qint32 T::*member)
{
    Field<T> f{name, FieldKind::Int32};
    f.int32 = member;
    return f;
}
template <typename T> Field<T> uint32Field(const QString &name, quint32 T::*member)
{
    Field<T> f{name, FieldKind::UInt32};
    f.uint32 = member;
    return f;
}
template <typename T> Field<T> byteField(const QString &name, quint8 T::*member)
{
    Field<T> f{name, FieldKind::Byte};
    f.byte = member;
    return f;
}
template <typename T> Field<T> booleanField(const QString &name, bool T::*member)
{
    Field<T> f{name, FieldKind::Boolean};
    f.boolean = member;
    return f;
}
// names must outlive the table (tables are static, so are their names).
template <typename T>
Field<T> enumerationField(const QString &name, quint8 T::*member, const QStringList &names)
{
    Field<T> f{name, FieldKind::Enumeration};
    f.byte = member;
    f.valueNames = &names;
    return f;
}
template <typename T> Field<T> specialField(const QString &name, int special)
{
    Field<T> f{name, FieldKind::Special};
    f.special = special;
    return f;
}

// A class's name (for the reader's errors) and its published properties in
// declaration order, the order the writer keeps.
template <typename T> struct ClassFields {
    QString className;
    std::vector<Field<T>> fields;
};

// specialValue(int special) -> std::optional<ComponentStream::Value>: the value
// of a special property, or nothing to leave it out.
template <typename T, typename SpecialValue>
ComponentStream::PropertyList writeFields(const ClassFields<T> &table, const T &object,
                                          SpecialValue &&specialValue)
{
    using ComponentStream::Value;
    ComponentStream::PropertyList out;
    out.reserve(table.fields.size());
    for (const Field<T> &f : table.fields) {
        switch (f.kind) {
        case FieldKind::Text:
            if (!(object.*f.text).isEmpty())
                out.push_back(
                    {f.name, Value::text(object.*f.text, ComponentStream::TextForm::AsciiOrUtf8OrWide)});
            break;
        case FieldKind::Int32:
            out.push_back({f.name, Value::integer(object.*f.int32)});
            break;
        case FieldKind::UInt32: // as its signed bit pattern
            out.push_back({f.name, Value::integer(qint32(object.*f.uint32))});
            break;
        case FieldKind::Byte:
            out.push_back({f.name, Value::integer(object.*f.byte)});
            break;
        case FieldKind::Boolean:
            out.push_back({f.name, Value::boolean(object.*f.boolean)});
            break;
        case FieldKind::Enumeration: {
            const int index = object.*f.byte;
            // A value outside the names cannot be written as a name; the first stands in.
            const QString valueName =
                index < f.valueNames->size() ? f.valueNames->at(index) : f.valueNames->first();
            out.push_back({f.name, Value::identifier(valueName)});
            break;
        }
        case FieldKind::Special:
            if (std::optional<Value> v = specialValue(f.special))
                out.push_back({f.name, std::move(*v)});
            break;
        }
    }
    return out;
}

// writeFields straight into a stream: the same properties, the same bytes.
// writeSpecial(int special) writes a special property whole (its name and value), or
// nothing to leave it out.
template <typename T, typename WriteSpecial>
void streamFields(ComponentStream::StreamWriter &out, const ClassFields<T> &table, const T &object,
                  WriteSpecial &&writeSpecial)
{
    using ComponentStream::Value;
    for (const Field<T> &f : table.fields) {
        switch (f.kind) {
        case FieldKind::Text:
            if (!(object.*f.text).isEmpty())
                out.textProperty(f.name, object.*f.text, ComponentStream::TextForm::AsciiOrUtf8OrWide);
            break;
        case FieldKind::Int32:
            out.integerProperty(f.name, object.*f.int32);
            break;
        case FieldKind::UInt32: // as its signed bit pattern
            out.integerProperty(f.name, qint32(object.*f.uint32));
            break;
        case FieldKind::Byte:
            out.integerProperty(f.name, object.*f.byte);
            break;
        case FieldKind::Boolean:
            out.property(f.name, Value::boolean(object.*f.boolean));
            break;
        case FieldKind::Enumeration: {
            const int index = object.*f.byte;
            const QString valueName =
                index < f.valueNames->size() ? f.valueNames->at(index) : f.valueNames->first();
            out.property(f.name, Value::identifier(valueName));
            break;
        }
        case FieldKind::Special:
            writeSpecial(f.special);
            break;
        }
    }
    out.end();
}

inline qint32 readInt32(const QString &name, const ComponentStream::Value &value, const QString &owner)
{
    return qint32(ComponentStream::expectInteger(name, value, owner, std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max()));
}

// Written as the signed pattern, so both readings of the 32 bits are taken.
inline quint32 readUnsigned32(const QString &name, const ComponentStream::Value &value, const QString &owner)
{
    return quint32(ComponentStream::expectInteger(name, value, owner, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<quint32>::max()));
}

inline quint8 readByte(const QString &name, const ComponentStream::Value &value, const QString &owner)
{
    return quint8(ComponentStream::expectInteger(name, value, owner, std::numeric_limits<qint8>::min(),
                                                 std::numeric_limits<quint8>::max()));
}

// The index of the identifier among names; a name not among them throws.
inline int readEnumeration(const QString &name, const ComponentStream::Value &value, const QString &owner,
                           const QStringList &names)
{
    const QString valueName = ComponentStream::expectIdentifier(name, value, owner);
    const int index = int(names.indexOf(valueName));
    if (index < 0)
        throw ComponentStream::Error(
            QStringLiteral("Error reading %1.%2: Invalid property value %3").arg(owner, name, valueName));
    return index;
}

// Where readFields takes an object's properties from, one at a time: a property list
// of a component tree, or a stream read piece by piece. Each gives next() (the next
// property's name, nullptr after the last), value() or property() (the value of the
// property just named, alone or with its name; one of the two, once) and
// items(owner, read) (read(source of the item) per item of the collection the
// property just named holds; "Invalid property value" when it holds none).
class TreeProperties {
public:
    explicit TreeProperties(const ComponentStream::PropertyList &properties) : m_properties(properties) {}

    const QString *next()
    {
        if (m_at == m_properties.size())
            return nullptr;
        m_current = &m_properties[m_at++];
        return &m_current->name;
    }
    const ComponentStream::Value &value() const { return m_current->value; }
    const ComponentStream::Property &property() const { return *m_current; }
    template <typename Read> void items(const QString &owner, Read &&read)
    {
        for (const ComponentStream::CollectionItem &item :
             ComponentStream::expectCollection(*m_current, owner)) {
            TreeProperties in(item.properties);
            read(in);
        }
    }

private:
    const ComponentStream::PropertyList &m_properties;
    size_t m_at = 0;
    const ComponentStream::Property *m_current = nullptr;
};

class StreamProperties {
public:
    explicit StreamProperties(ComponentStream::StreamReader &reader) : m_reader(reader) {}

    ComponentStream::StreamReader &reader() { return m_reader; }
    const QString *next() { return m_name = m_reader.nextProperty(); }
    const ComponentStream::Value &value()
    {
        m_property.value = m_reader.value();
        return m_property.value;
    }
    const ComponentStream::Property &property()
    {
        m_property.name = *m_name;
        value();
        return m_property;
    }
    template <typename Read> void items(const QString &owner, Read &&read)
    {
        if (!m_reader.beginCollection())
            ComponentStream::expectCollection(property(), owner); // throws
        readItems(m_reader, read);
    }
    // The items of the collection the reader has begun.
    template <typename Read> static void readItems(ComponentStream::StreamReader &reader, Read &&read)
    {
        while (reader.nextItem()) {
            StreamProperties in(reader);
            read(in);
        }
    }

private:
    ComponentStream::StreamReader &m_reader;
    const QString *m_name = nullptr;
    ComponentStream::Property m_property;
};

// Properties may come in any order; they mostly come in ours, so the search starts
// after the field found last. readSpecial(int special, Source &, const QString &owner)
// reads a special property from the source.
template <typename T, typename Source, typename ReadSpecial>
void readFieldsFrom(const ClassFields<T> &table, Source &in, T &object, ReadSpecial &&readSpecial)
{
    const size_t count = table.fields.size();
    size_t next = 0;
    while (const QString *name = in.next()) {
        const Field<T> *f = nullptr;
        for (size_t i = 0; i < count && !f; ++i) {
            const Field<T> &candidate = table.fields[(next + i) % count];
            if (candidate.name == *name) {
                f = &candidate;
                next = (next + i + 1) % count;
            }
        }
        if (!f)
            ComponentStream::unknownProperty(in.property(), table.className);
        if (f->kind == FieldKind::Special) {
            readSpecial(f->special, in, table.className);
            continue;
        }
        const ComponentStream::Value &v = in.value();
        const QString &owner = table.className;
        switch (f->kind) {
        case FieldKind::Text:
            object.*f->text = ComponentStream::expectText(*name, v, owner);
            break;
        case FieldKind::Int32:
            object.*f->int32 = readInt32(*name, v, owner);
            break;
        case FieldKind::UInt32:
            object.*f->uint32 = readUnsigned32(*name, v, owner);
            break;
        case FieldKind::Byte:
            object.*f->byte = readByte(*name, v, owner);
            break;
        case FieldKind::Boolean:
            object.*f->boolean = ComponentStream::expectBoolean(*name, v, owner);
            break;
        case FieldKind::Enumeration:
            object.*f->byte = quint8(readEnumeration(*name, v, owner, *f->valueNames));
            break;
        case FieldKind::Special:
            break;
        }
    }
}

// readFieldsFrom a property list; readSpecial(int special, const Property &, const
// QString &owner) reads a special property.
template <typename T, typename ReadSpecial>
void readFields(const ClassFields<T> &table, const ComponentStream::PropertyList &properties, T &object,
                ReadSpecial &&readSpecial)
{
    TreeProperties in(properties);
    readFieldsFrom(table, in, object, [&](int special, TreeProperties &source, const QString &owner) {
        readSpecial(special, source.property(), owner);
    });
}

} // namespace PublishedProperties
