/*
 * Builds ASF objects from the inside out: le() and utf16() encode single values, a builder joins
 * them into a body, and object() puts the GUID and size in front. header() then wraps the finished
 * objects, and file() pads the result to a wanted length. Sizes are derived from the bytes, so a
 * test that needs a wrong one overwrites it afterwards or uses the overrides of header(). Since
 * tests patch fields at fixed offsets, changing the order or width of a field here breaks them
 * too.
 */
#pragma once

// ASF headers built as bytes. GUIDs are written out byte by byte here, not through
// the reader's own conversion, so a byte-order slip there shows.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace asftest {

inline QByteArray hex(const char *h)
{
    // fromHex skips characters that aren't hex digits, so a typing error gives a shorter array and
    // no error.
    return QByteArray::fromHex(h);
}

// File byte order of the GUIDs the reader knows.
inline QByteArray headerGuid()
{
    // In text form this is 75B22630-668E-11CF-A6D9-00AA0062CE6C: the first three groups are stored
    // with their bytes reversed, the last eight bytes in reading order.
    return hex("3026B2758E66CF11A6D900AA0062CE6C");
}
inline QByteArray filePropertiesGuid()
{
    return hex("A1DCAB8C47A9CF118EE400C00C205365");
}
inline QByteArray streamPropertiesGuid()
{
    return hex("9107DCB7B7A9CF118EE600C00C205365");
}
inline QByteArray contentDescriptionGuid()
{
    return hex("3326B2758E66CF11A6D900AA0062CE6C");
}
inline QByteArray extendedContentGuid()
{
    return hex("40A4D0D207E3D21197F000A0C95EA850");
}
inline QByteArray headerExtensionGuid()
{
    return hex("B503BF5F2EA9CF118EE300C00C205365");
}
inline QByteArray metadataGuid()
{
    return hex("EACBF8C5AF5B77488467AA8C44FA4CCA");
}
inline QByteArray metadataLibraryGuid()
{
    return hex("941C23449894D149A1411D134E457054");
}
inline QByteArray paddingGuid()
{
    return hex("74D40618DFCA0945A4BA9AABCB96AAE8");
}
inline QByteArray dataGuid()
{
    return hex("3626B2758E66CF11A6D900AA0062CE6C");
}
inline QByteArray audioMediaGuid()
{
    return hex("409E69F84D5BCF11A8FD00805F5C442B");
}
inline QByteArray videoMediaGuid()
{
    return hex("C0EFC1BC4D5BCF11A8FD00805F5C442B");
}

// T sets the field width, so callers name it: le<quint16>(1) gives 01 00, le<quint32>(1) gives 01
// 00 00 00.
template <typename T> QByteArray le(T v)
{
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian<T>(v, b.data());
    return b;
}

// Writes UTF-16 code units, so a character outside the basic plane takes four bytes. With the
// terminator "Jazz" is 10 bytes and an empty string 2.
inline QByteArray utf16(const QString &s, bool terminate = true)
{
    QByteArray out;
    for (const QChar c : s)
        out += le<quint16>(c.unicode());
    if (terminate)
        out += le<quint16>(0);
    return out;
}

inline QByteArray object(const QByteArray &guid, const QByteArray &body)
{
    // The stored size covers the GUID and the size field itself: an 80-byte body gives 104.
    return guid + le<quint64>(24 + body.size()) + body;
}

// The duration counts units of 100 ns, so 2500000000 is 250 seconds. maxBitrate is in bits per
// second, unlike avgBytes in streamProperties: 128000 here matches 16000 there.
inline QByteArray fileProperties(quint64 fileSize, quint64 playDuration100ns, quint32 maxBitrate)
{
    QByteArray b(16, '\x11'); // file id
    b += le<quint64>(fileSize);
    b += le<quint64>(0);   // creation date
    b += le<quint64>(100); // data packets
    b += le<quint64>(playDuration100ns);
    b += le<quint64>(playDuration100ns); // send duration
    b += le<quint64>(3000);              // preroll
    b += le<quint32>(2);                 // flags
    b += le<quint32>(3200);
    b += le<quint32>(3200);
    b += le<quint32>(maxBitrate);
    return object(filePropertiesGuid(), b);
}

// Another type changes only the GUID; the format block keeps its audio layout.
inline QByteArray streamProperties(quint16 channels, quint32 rate, quint32 avgBytes,
                                   const QByteArray &type = audioMediaGuid())
{
    // Built first because its length, 28 bytes, is written ahead of it in the body.
    QByteArray format;
    format += le<quint16>(0x161);
    format += le<quint16>(channels);
    format += le<quint32>(rate);
    format += le<quint32>(avgBytes);
    format += le<quint16>(2973);
    format += le<quint16>(16);
    // The number of extra bytes that follow within the format block; it must match the array
    // appended next.
    format += le<quint16>(10);
    format += QByteArray(10, '\0');
    QByteArray b = type;
    b += QByteArray(16, '\0'); // error correction type
    b += le<quint64>(0);
    b += le<quint32>(quint32(format.size()));
    b += le<quint32>(0);
    b += le<quint16>(1);
    b += le<quint32>(0);
    b += format;
    return object(streamPropertiesGuid(), b);
}

inline QByteArray contentDescription(const QString &title, const QString &author, const QString &copyright,
                                     const QString &description, const QString &rating)
{
    const QByteArray t[5] = {utf16(title), utf16(author), utf16(copyright), utf16(description),
                             utf16(rating)};
    QByteArray b;
    // All five lengths come before the first string, so a reader has to add them up to find a
    // field. They count bytes with the terminator: "T" gives 4.
    for (const QByteArray &s : t)
        b += le<quint16>(quint16(s.size()));
    for (const QByteArray &s : t)
        b += s;
    return object(contentDescriptionGuid(), b);
}

// The value is already encoded, and type tells how to read it: 0 text, 1 binary, 2 flag, 3 dword,
// 4 qword. Its length isn't kept here but taken from the bytes when written.
struct Descriptor {
    QString name;
    quint16 type;
    QByteArray value;
};

inline Descriptor text(const QString &name, const QString &value)
{
    return {name, 0, utf16(value)};
}
inline Descriptor dword(const QString &name, quint32 value)
{
    return {name, 3, le<quint32>(value)};
}

// Each name stands between its own length and the type, unlike in metadataObject(). Lengths are
// cast to 16 bits, so names and values must stay below 65536 bytes.
inline QByteArray extendedContent(const QList<Descriptor> &list)
{
    QByteArray b = le<quint16>(quint16(list.size()));
    for (const Descriptor &d : list) {
        const QByteArray name = utf16(d.name);
        b += le<quint16>(quint16(name.size()));
        b += name;
        b += le<quint16>(d.type);
        b += le<quint16>(quint16(d.value.size()));
        b += d.value;
    }
    return object(extendedContentGuid(), b);
}

inline Descriptor qword(const QString &name, quint64 value)
{
    return {name, 4, le<quint64>(value)};
}
inline Descriptor flag(const QString &name, bool value)
{
    // A flag takes four bytes in this object, but two as a metadata record.
    return {name, 2, le<quint32>(value)};
}
inline Descriptor binary(const QString &name, const QByteArray &value)
{
    return {name, 1, value};
}

// A record of the metadata (library) object; GUID values (type 6) only in the library.
struct Record {
    quint16 language;
    quint16 stream;
    QString name;
    quint16 type;
    QByteArray value;
};

// Each record starts with 12 fixed bytes, followed by name and value. The library argument changes
// only the GUID; whether a record's type is allowed there isn't checked.
inline QByteArray metadataObject(const QList<Record> &records, bool library)
{
    QByteArray b = le<quint16>(quint16(records.size()));
    for (const Record &r : records) {
        const QByteArray name = utf16(r.name);
        b += le<quint16>(r.language);
        b += le<quint16>(r.stream);
        b += le<quint16>(quint16(name.size()));
        b += le<quint16>(r.type);
        b += le<quint32>(quint32(r.value.size()));
        b += name;
        b += r.value;
    }
    return object(library ? metadataLibraryGuid() : metadataGuid(), b);
}

inline QByteArray padding(int bodyBytes)
{
    return object(paddingGuid(), QByteArray(bodyBytes, '\0'));
}

inline QByteArray headerExtension(const QList<QByteArray> &objects)
{
    QByteArray data;
    for (const QByteArray &o : objects)
        data += o;
    QByteArray b = hex("11D2D3ABBAA9CF118EE600C00C205365");
    b += le<quint16>(6);
    // Counts the nested objects only, not the 22 bytes of fixed fields before them.
    b += le<quint32>(quint32(data.size()));
    return object(headerExtensionGuid(), b + data);
}

// The header object around the given objects (a piece may hold several); count < 0
// writes their real number, found by walking the stored sizes.
inline QByteArray header(const QList<QByteArray> &objects, qint64 count = -1, qint64 sizeOverride = -1)
{
    QByteArray body;
    for (const QByteArray &o : objects)
        body += o;
    if (count < 0) {
        count = 0;
        // Needs a complete 24-byte object header at pos, so that reading the size stays within the
        // body.
        for (qint64 pos = 0; pos + 24 <= body.size(); ++count) {
            const quint64 size = qFromLittleEndian<quint64>(body.constData() + pos + 16);
            // A size of 0 would leave pos in place and loop forever. The break also skips the
            // increment, so an object with such a size isn't counted.
            if (size < 24)
                break;
            // A size past the end simply ends the walk, and that object is counted.
            pos += qint64(size);
        }
    }
    QByteArray h = headerGuid();
    h += le<quint64>(sizeOverride >= 0 ? quint64(sizeOverride) : quint64(30 + body.size()));
    // The parameter is 64 bits wide so that 0xFFFFFFFF stays positive and is written as given, not
    // taken for "count them".
    h += le<quint32>(quint32(count));
    h += QByteArray("\x01\x02", 2);
    return h + body;
}

// A whole file of the given size: header, then a data object's worth of filler.
inline QByteArray file(const QByteArray &hdr, qint64 totalSize)
{
    QByteArray f = hdr;
    // A header already longer than totalSize is returned whole, never cut.
    if (f.size() < totalSize)
        f.append(QByteArray(totalSize - f.size(), '\x5A'));
    return f;
}

} // namespace asftest
