/*
 * Parses the header object at the start of a device into a Header, and converts GUIDs and UTF-16LE
 * values from their stored form. ReadHeader walks the top-level objects and gives the body of each
 * kind it knows to a matching reader, through a Cursor bounded to that object; the header
 * extension repeats the walk one level down. A failure sticks in its cursor, so a reader can take
 * a run of fields and check once at the end. Objects of other kinds are recorded by place and size
 * only.
 */
#include "AsfHeader.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace Asf {

Guid Guid::FromString(const char *text)
{
    // Hex digits only, in the written order.
    QByteArray hex;
    for (const char *p = text; *p; ++p) {
        if (*p != '-')
            hex.append(*p);
    }
    const QByteArray raw = QByteArray::fromHex(hex);
    Guid g;
    // Text that does not give exactly 16 bytes yields the all-zero GUID, with no other sign of the
    // error.
    if (raw.size() != 16)
        return g;
    const auto *r = reinterpret_cast<const quint8 *>(raw.constData());
    // Stored byte i is written byte order[i], which reverses each of the first three groups:
    // 75B22630-668E-11CF becomes 30 26 B2 75 8E 66 CF 11.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        g.Bytes[i] = r[order[i]];
    return g;
}

// Copies 16 bytes without a length check. A failed Cursor read returns an empty array, so the
// readers below test Failed before they call this.
Guid Guid::FromBytes(const char *sixteen)
{
    Guid g;
    std::memcpy(g.Bytes.data(), sixteen, 16);
    return g;
}

QByteArray Guid::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(Bytes.data()), 16);
}

QString Guid::ToString() const
{
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    QByteArray raw(16, '\0');
    // The table only swaps pairs of positions, so it is its own inverse and the same indices
    // restore the written order.
    for (int i = 0; i < 16; ++i)
        raw[order[i]] = char(Bytes[i]);
    const QByteArray h = raw.toHex().toUpper();
    return QString::fromLatin1(h.mid(0, 8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' + h.mid(16, 4) +
                               '-' + h.mid(20, 12));
}

// These constants are filled by a function call during static initialisation. A static object in
// another source file may be constructed earlier and must not rely on their values.
const Guid HeaderObject = Guid::FromString("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const Guid FilePropertiesObject = Guid::FromString("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const Guid StreamPropertiesObject = Guid::FromString("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const Guid ContentDescriptionObject = Guid::FromString("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const Guid ExtendedContentDescriptionObject = Guid::FromString("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const Guid HeaderExtensionObject = Guid::FromString("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const Guid HeaderExtensionReserved = Guid::FromString("ABD3D211-A9BA-11CF-8EE6-00C00C205365");
const Guid MetadataObject = Guid::FromString("C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA");
const Guid MetadataLibraryObject = Guid::FromString("44231C94-9498-49D1-A141-1D134E457054");
const Guid PaddingObject = Guid::FromString("1806D474-CADF-4509-A4BA-9AABCB96AAE8");
const Guid DataObject = Guid::FromString("75B22636-668E-11CF-A6D9-00AA0062CE6C");
const Guid AudioMedia = Guid::FromString("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
const Guid VideoMedia = Guid::FromString("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");

QString DecodeUtf16(const QByteArray &bytes)
{
    const qsizetype chars = bytes.size() / 2;
    QString out(chars, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    // Each 16-bit unit is copied as it is, so surrogate pairs need no special handling.
    for (qsizetype i = 0; i < chars; ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return out;
}

QString Descriptor::Text() const
{
    if (Type != quint16(DataType::UnicodeString))
        return QString();
    QString text = DecodeUtf16(Value);
    // Removes all trailing zeros, not just one; a zero inside the text stays.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// A result of 0 can be a stored zero, a value too short for its type or a type that is not a
// number, so a caller that must tell them apart has to look at Type and Value.
quint64 Descriptor::Number() const
{
    const auto *p = reinterpret_cast<const uchar *>(Value.constData());
    switch (DataType(Type)) {
    case DataType::Bool:
    case DataType::DWord:
        // Bool is read with the 4-byte width of the extended content description. The 2-byte Bool
        // of a metadata record, put into a Descriptor unchanged, would give 0 here.
        return Value.size() >= 4 ? qFromLittleEndian<quint32>(p) : 0;
    case DataType::QWord:
        return Value.size() >= 8 ? qFromLittleEndian<quint64>(p) : 0;
    case DataType::Word:
        return Value.size() >= 2 ? qFromLittleEndian<quint16>(p) : 0;
    default:
        return 0;
    }
}

namespace {

// Reads from a device inside [pos, end); any read past end or short read sets Failed.
class Cursor {
public:
    // The device is borrowed and must outlive the cursor. The position is the cursor's own and
    // each read seeks to it first, so nested cursors can share one device in turn.
    Cursor(QIODevice *device, qint64 pos, qint64 end) : m_device(device), m_pos(pos), m_end(end) {}

    bool Failed() const { return m_failed; }
    qint64 Pos() const { return m_pos; }
    qint64 Remaining() const { return m_end - m_pos; }

    QByteArray Bytes(qint64 count)
    {
        // The count is compared with what remains instead of being added to the position, so a
        // huge length cannot overflow the sum. After one failure this test also rejects the later
        // reads.
        if (m_failed || count < 0 || count > Remaining()) {
            m_failed = true;
            return QByteArray();
        }
        // A field of length 0 succeeds with an empty array, so an empty result alone does not mean
        // failure.
        if (count == 0)
            return QByteArray();
        if (!m_device->seek(m_pos)) {
            m_failed = true;
            return QByteArray();
        }
        QByteArray data = m_device->read(count);
        if (data.size() != count) {
            m_failed = true;
            return QByteArray();
        }
        m_pos += count;
        return data;
    }
    void Skip(qint64 count)
    {
        // Skipping checks the bounds but does not touch the device; unreadable bytes show up only
        // when something is read.
        if (m_failed || count < 0 || count > Remaining())
            m_failed = true;
        else
            m_pos += count;
    }
    template <typename T> T Number()
    {
        const QByteArray b = Bytes(sizeof(T));
        // A number that cannot be read comes back as 0, and only Failed tells it from a stored 0.
        return b.size() == qsizetype(sizeof(T)) ? qFromLittleEndian<T>(b.constData()) : T(0);
    }

private:
    QIODevice *m_device;
    qint64 m_pos;
    qint64 m_end;
    bool m_failed = false;
};

bool readFileProperties(Cursor &c, FileProperties &fp)
{
    // The layout is purely positional, so a read or skip left out here would shift the fields
    // after it. Together they cover 80 bytes; a shorter body fails, and bytes beyond them are
    // ignored.
    c.Skip(16); // file id
    fp.FileSize = c.Number<quint64>();
    c.Skip(8); // creation date
    fp.DataPacketsCount = c.Number<quint64>();
    fp.PlayDuration = c.Number<quint64>();
    fp.SendDuration = c.Number<quint64>();
    fp.Preroll = c.Number<quint64>();
    fp.Flags = c.Number<quint32>();
    c.Skip(8); // minimum and maximum data packet size
    fp.MaxBitrate = c.Number<quint32>();
    return !c.Failed();
}

bool readStreamProperties(Cursor &c, StreamProperties &sp)
{
    const QByteArray type = c.Bytes(16);
    if (c.Failed())
        return false;
    sp.StreamType = Guid::FromBytes(type.constData());
    c.Skip(16 + 8); // error correction type, time offset
    const quint32 typeSpecificLength = c.Number<quint32>();
    c.Skip(4); // error correction data length
    // Only the low 7 bits are the stream number: a stored 0x8002 gives stream 2.
    sp.StreamNumber = c.Number<quint16>() & 0x7F;
    c.Skip(4); // reserved
    if (c.Failed())
        return false;
    // The six format fields take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. With a shorter block, or a
    // stream that is not audio, they stay 0 and the object still counts as read.
    if (sp.IsAudio() && typeSpecificLength >= 16) {
        sp.FormatTag = c.Number<quint16>();
        sp.Channels = c.Number<quint16>();
        sp.SamplesPerSecond = c.Number<quint32>();
        sp.AverageBytesPerSecond = c.Number<quint32>();
        sp.BlockAlign = c.Number<quint16>();
        sp.BitsPerSample = c.Number<quint16>();
    }
    return !c.Failed();
}

bool readContentDescription(Cursor &c, ContentDescription &cd)
{
    // The five lengths stand together before the first text, so they must all be read first. They
    // count bytes, not characters: lengths 4, 0, 0, 0, 0 are a one-character title with its zero
    // and four empty fields.
    quint16 lengths[5];
    for (quint16 &l : lengths)
        l = c.Number<quint16>();
    QString *fields[5] = {&cd.Title, &cd.Author, &cd.Copyright, &cd.Description, &cd.Rating};
    for (int i = 0; i < 5 && !c.Failed(); ++i) {
        cd.Raw[i] = c.Bytes(lengths[i]);
        QString text = DecodeUtf16(cd.Raw[i]);
        while (text.endsWith(QChar(0)))
            text.chop(1);
        *fields[i] = text;
    }
    return !c.Failed();
}

bool readExtendedContent(Cursor &c, QList<Descriptor> &list)
{
    const quint16 count = c.Number<quint16>();
    for (quint32 i = 0; i < count && !c.Failed(); ++i) {
        Descriptor d;
        const quint16 nameLength = c.Number<quint16>();
        QString name = DecodeUtf16(c.Bytes(nameLength));
        while (name.endsWith(QChar(0)))
            name.chop(1);
        d.Name = name;
        d.Type = c.Number<quint16>();
        const quint16 valueLength = c.Number<quint16>();
        d.Value = c.Bytes(valueLength);
        // A descriptor is added only once its value has been read whole, so after a failure the
        // list holds just the complete ones before it.
        if (!c.Failed())
            list.append(d);
    }
    return !c.Failed();
}

bool readMetadata(Cursor &c, QList<MetadataRecord> &list)
{
    const quint16 count = c.Number<quint16>();
    for (quint32 i = 0; i < count && !c.Failed(); ++i) {
        MetadataRecord r;
        r.LanguageIndex = c.Number<quint16>();
        r.StreamNumber = c.Number<quint16>();
        // The order differs from the extended content description: the type and both lengths come
        // before the name, and the value length has 32 bits.
        const quint16 nameLength = c.Number<quint16>();
        r.Type = c.Number<quint16>();
        const quint32 valueLength = c.Number<quint32>();
        QString name = DecodeUtf16(c.Bytes(nameLength));
        while (name.endsWith(QChar(0)))
            name.chop(1);
        r.Name = name;
        r.Value = c.Bytes(valueLength);
        if (!c.Failed())
            list.append(r);
    }
    return !c.Failed();
}

// The header extension's fields, then its objects, each inside the extension's data.
bool readHeaderExtension(QIODevice *device, Cursor &c, Header &header)
{
    c.Skip(16 + 2); // reserved GUID and number
    const quint32 dataSize = c.Number<quint32>();
    // The declared data size bounds the walk below. One larger than the remaining body fails; with
    // a smaller one the rest of the body is left unread.
    if (c.Failed() || dataSize > quint64(c.Remaining()))
        return false;
    qint64 pos = c.Pos();
    const qint64 end = pos + dataSize;
    while (pos < end) {
        // The objects must fill the data exactly, so 1 to 23 leftover bytes, too few for an object
        // header, fail the extension.
        if (end - pos < ObjectHeaderSize)
            return false;
        Cursor head(device, pos, end);
        const QByteArray guid = head.Bytes(16);
        const quint64 size = head.Number<quint64>();
        // The lower bound keeps the walk moving, since a size of 0 would leave pos where it is for
        // ever. The upper bound also makes the conversions to qint64 below exact.
        if (head.Failed() || size < quint64(ObjectHeaderSize) || size > quint64(end - pos))
            return false;
        HeaderObjectEntry entry;
        entry.Id = Guid::FromBytes(guid.constData());
        entry.Offset = pos;
        entry.Size = qint64(size);
        Cursor body(device, pos + ObjectHeaderSize, pos + qint64(size));
        if (entry.Id == MetadataObject || entry.Id == MetadataLibraryObject) {
            QList<QList<MetadataRecord>> &lists =
                entry.Id == MetadataObject ? header.Metadata : header.MetadataLibrary;
            QList<MetadataRecord> list;
            const bool ok = readMetadata(body, list);
            // The index is taken before the append, so it names the list added next. That list is
            // added even when damaged, which keeps its complete records and makes the index valid.
            entry.Index = int(lists.size());
            lists.append(list);
            header.ExtensionObjects.append(entry);
            if (!ok)
                return false;
        } else {
            header.ExtensionObjects.append(entry);
        }
        pos += qint64(size);
    }
    return true;
}

} // namespace

bool ReadHeader(QIODevice *device, Header &header)
{
    // Clearing first keeps results of an earlier read out of a reused Header.
    header = Header();
    if (!device || !device->isReadable())
        return false;
    header.FileSize = device->size();
    Cursor top(device, 0, header.FileSize);
    const QByteArray id = top.Bytes(16);
    if (top.Failed() || Guid::FromBytes(id.constData()) != HeaderObject)
        return false;
    // From here on the function returns true even for a damaged header, so callers must also look
    // at Truncated.
    header.IsAsf = true;
    const quint64 storedSize = top.Number<quint64>();
    // The size is capped because converting a stored value above the qint64 maximum directly would
    // make it negative.
    header.HeaderSize = qint64(qMin<quint64>(storedSize, quint64(std::numeric_limits<qint64>::max())));
    header.DeclaredObjects = top.Number<quint32>();
    top.Skip(2);
    if (top.Failed() || header.HeaderSize < HeaderObjectFixedSize) {
        header.Truncated = true;
        return true;
    }
    // A header claiming more than the file holds is read as far as the file goes.
    const qint64 headerEnd = qMin(header.HeaderSize, header.FileSize);
    qint64 pos = HeaderObjectFixedSize;
    // The declared count ends the walk, and objects after it are not looked at. A count that is
    // too high sets Truncated: with a header of 130 bytes, one object of 100 bytes and a count of
    // 2, no bytes remain for the second.
    for (quint32 n = 0; n < header.DeclaredObjects; ++n) {
        if (headerEnd - pos < ObjectHeaderSize) {
            header.Truncated = true;
            break;
        }
        Cursor head(device, pos, headerEnd);
        const QByteArray guid = head.Bytes(16);
        const quint64 size = head.Number<quint64>();
        if (head.Failed() || size < quint64(ObjectHeaderSize) || size > quint64(headerEnd - pos)) {
            header.Truncated = true;
            break;
        }
        HeaderObjectEntry entry;
        entry.Id = Guid::FromBytes(guid.constData());
        entry.Offset = pos;
        entry.Size = qint64(size);
        Cursor body(device, pos + ObjectHeaderSize, pos + qint64(size));
        bool ok = true;
        if (entry.Id == FilePropertiesObject) {
            FileProperties fp;
            ok = readFileProperties(body, fp);
            // For this kind, the stream properties and the content description, a failed read adds
            // nothing to the list and Index stays -1.
            if (ok) {
                entry.Index = int(header.FileProps.size());
                header.FileProps.append(fp);
            }
        } else if (entry.Id == StreamPropertiesObject) {
            StreamProperties sp;
            ok = readStreamProperties(body, sp);
            if (ok) {
                entry.Index = int(header.Streams.size());
                header.Streams.append(sp);
            }
        } else if (entry.Id == ContentDescriptionObject) {
            ContentDescription cd;
            ok = readContentDescription(body, cd);
            if (ok) {
                entry.Index = int(header.Contents.size());
                header.Contents.append(cd);
            }
        } else if (entry.Id == ExtendedContentDescriptionObject) {
            QList<Descriptor> list;
            ok = readExtendedContent(body, list);
            // Descriptors read before a damaged one still count.
            entry.Index = int(header.ExtendedContents.size());
            header.ExtendedContents.append(list);
        } else if (entry.Id == HeaderExtensionObject) {
            ok = readHeaderExtension(device, body, header);
        }
        // The entry is added before the result is tested, so an object whose body was damaged is
        // still listed, as the last one.
        header.Objects.append(entry);
        if (!ok) {
            header.Truncated = true;
            break;
        }
        pos += qint64(size);
    }
    return true;
}

} // namespace Asf
