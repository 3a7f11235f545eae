/*
 * Serialises ASF objects into byte arrays from the inside out. A builder puts its body together
 * and WriteObject adds the GUID and total size; joined objects can go into WriteHeaderExtension,
 * and WriteHeader wraps a list of finished ones. The field order has to match what the readers in
 * AsfHeader.cpp expect.
 */
#include "AsfHeaderWriter.h"

#include <QtEndian>

#include <limits>

namespace Asf {

namespace {

constexpr qint64 kWordMax = std::numeric_limits<quint16>::max();

template <typename T> void appendNumber(QByteArray &out, T value)
{
    // The bytes are the same on any host: a quint16 of 0x0102 is written as 02 01.
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

QByteArray EncodeUtf16(const QString &text, bool terminate)
{
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    for (const QChar c : text)
        appendNumber<quint16>(out, c.unicode());
    if (terminate)
        appendNumber<quint16>(out, 0);
    return out;
}

QByteArray WriteObject(const Guid &id, const QByteArray &body)
{
    QByteArray out = id.ToBytes();
    appendNumber<quint64>(out, quint64(ObjectHeaderSize + body.size()));
    out += body;
    return out;
}

std::optional<QByteArray> WriteContentDescription(const std::array<QByteArray, 5> &fields)
{
    QByteArray body;
    // Two passes are needed because all five lengths come before the first field's bytes.
    for (const QByteArray &f : fields) {
        if (f.size() > kWordMax)
            return std::nullopt;
        appendNumber<quint16>(body, quint16(f.size()));
    }
    for (const QByteArray &f : fields)
        body += f;
    return WriteObject(ContentDescriptionObject, body);
}

std::optional<QByteArray> WriteExtendedContent(const QList<Descriptor> &descriptors)
{
    if (descriptors.size() > kWordMax)
        return std::nullopt;
    QByteArray body;
    appendNumber<quint16>(body, quint16(descriptors.size()));
    for (const Descriptor &d : descriptors) {
        const QByteArray name = EncodeUtf16(d.Name);
        // The name's size includes its two-byte zero, so the longest name that fits has 32766
        // UTF-16 units.
        if (name.size() > kWordMax || d.Value.size() > kWordMax || d.Type > quint16(DataType::Word))
            return std::nullopt;
        appendNumber<quint16>(body, quint16(name.size()));
        body += name;
        appendNumber<quint16>(body, d.Type);
        appendNumber<quint16>(body, quint16(d.Value.size()));
        body += d.Value;
    }
    return WriteObject(ExtendedContentDescriptionObject, body);
}

std::optional<QByteArray> WriteMetadata(const Guid &kind, const QList<MetadataRecord> &records)
{
    const bool library = kind == MetadataLibraryObject;
    if ((!library && kind != MetadataObject) || records.size() > kWordMax)
        return std::nullopt;
    QByteArray body;
    appendNumber<quint16>(body, quint16(records.size()));
    for (const MetadataRecord &r : records) {
        const QByteArray name = EncodeUtf16(r.Name);
        // Both kinds store a 32-bit value length, but only the library may use more than 16 bits
        // of it.
        const qint64 valueMax = library ? qint64(std::numeric_limits<quint32>::max()) : kWordMax;
        const quint16 typeMax = library ? quint16(DataType::Guid) : quint16(DataType::Word);
        if (name.size() > kWordMax || r.Value.size() > valueMax || r.Type > typeMax)
            return std::nullopt;
        appendNumber<quint16>(body, r.LanguageIndex);
        appendNumber<quint16>(body, r.StreamNumber);
        appendNumber<quint16>(body, quint16(name.size()));
        appendNumber<quint16>(body, r.Type);
        appendNumber<quint32>(body, quint32(r.Value.size()));
        body += name;
        body += r.Value;
    }
    return WriteObject(kind, body);
}

QByteArray WritePadding(qint64 size)
{
    // The size includes the 24-byte object header: 100 gives 76 zeros. A size below 24 still
    // produces 24 bytes, so the result can be longer than asked.
    return WriteObject(PaddingObject, QByteArray(qMax<qint64>(0, size - ObjectHeaderSize), '\0'));
}

std::optional<QByteArray> WriteHeaderExtension(const QByteArray &objects)
{
    if (objects.size() > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    QByteArray body = HeaderExtensionReserved.ToBytes();
    appendNumber<quint16>(body, 6);
    appendNumber<quint32>(body, quint32(objects.size()));
    body += objects;
    return WriteObject(HeaderExtensionObject, body);
}

QByteArray WriteHeader(const QList<QByteArray> &objects, const QByteArray &reserved)
{
    QByteArray body;
    for (const QByteArray &o : objects)
        body += o;
    QByteArray out = HeaderObject.ToBytes();
    appendNumber<quint64>(out, quint64(HeaderObjectFixedSize + body.size()));
    // The count is the number of list elements, so each element must hold exactly one object. With
    // two joined in one element, ReadHeader would stop before the last object.
    appendNumber<quint32>(out, quint32(objects.size()));
    // The reserved bytes are cut or zero-filled to exactly two, which keeps the fixed part at the
    // 30 bytes counted in the size above.
    out += reserved.left(2).leftJustified(2, '\0');
    out += body;
    return out;
}

} // namespace Asf
