/*
 * Converts between the raw bytes of an ID3v2 tag and numbers, texts and headers. The readers take
 * a buffer with a position, check the range through RequireBytes and then move the position on, so
 * fields are read by calls made in the order they lie in the buffer. Missing bytes throw EID32,
 * while an illegal sync-safe size is only reported in a flag that the caller must look at. The
 * text functions choose an encoding, convert and find terminators, and the header classes rest on
 * the byte functions.
 */
#include "ID32FrameHeader.h"


namespace ID32Bytes {

std::array<uint8_t, 8> SplitFlagBits(uint8_t value)
{
    std::array<uint8_t, 8> bits{};
    for (int i = 0; i < 8; ++i)
        bits[i] = (value >> i) & 1;
    return bits;
}

qint64 TextSizeWithTerminator(const QString &text)
{
    return text.size() + 1;
}

void RequireBytes(const QByteArray &data, qint64 pos, qint64 count)
{
    // The count is compared with the bytes left instead of testing pos + count, which could
    // overflow for a huge size. Testing pos first keeps that subtraction from going negative; a
    // pos right at the end passes with a count of 0.
    if (pos < 0 || count < 0 || pos > data.size() || count > data.size() - pos)
        throw EID32(QStringLiteral("Frame data runs past the end of the tag"));
}

QByteArray ReadBytesToArray(const QByteArray &data, qint64 &pos, qint64 count)
{
    // The check has to come first, because mid would quietly return fewer bytes. When it throws,
    // pos has not moved.
    RequireBytes(data, pos, count);
    QByteArray out = data.mid(pos, count);
    pos += count;
    return out;
}

uint32_t ReadBigEndian32(const QByteArray &data, qint64 &pos)
{
    RequireBytes(data, pos, 4);
    // Unsigned bytes are needed: a signed char of 0xFF would spread its sign into the higher bytes
    // when widened.
    const auto *b = reinterpret_cast<const uint8_t *>(data.constData() + pos);
    pos += 4;
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint32_t DecodeSyncSafe32(const uint8_t bytes[4], bool *legal)
{
    // OR-ing the bytes tests bit 7 of all four at once. An illegal number is still decoded from
    // its low bits; 00 00 02 01 gives 2 * 128 + 1 = 257.
    if (legal)
        *legal = ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80) == 0;
    return (uint32_t(bytes[0] & 0x7F) << 21) | (uint32_t(bytes[1] & 0x7F) << 14)
        | (uint32_t(bytes[2] & 0x7F) << 7) | (bytes[3] & 0x7F);
}

uint32_t ReadSyncSafe32(const QByteArray &data, qint64 &pos, bool *legal)
{
    RequireBytes(data, pos, 4);
    const auto *b = reinterpret_cast<const uint8_t *>(data.constData() + pos);
    pos += 4;
    return DecodeSyncSafe32(b, legal);
}

uint8_t ReadByteAt(const QByteArray &data, qint64 &pos)
{
    RequireBytes(data, pos, 1);
    return uint8_t(data.at(pos++));
}

void WriteBigEndian32(QByteArray &out, uint32_t value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Only the low 28 bits are written, so the value must not exceed kMaxSyncSafe. 257 becomes 00 00
// 02 01.
void WriteSyncSafe32(QByteArray &out, uint32_t value)
{
    out.append(char((value >> 21) & 0x7F))
        .append(char((value >> 14) & 0x7F))
        .append(char((value >> 7) & 0x7F))
        .append(char(value & 0x7F));
}

void WriteByteValue(QByteArray &out, uint8_t value)
{
    out.append(char(value));
}

QByteArray RemoveUnsynchronisation(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        // The skipped zero is not examined again, so FF 00 00 becomes FF 00. An FF in the last
        // place has nothing to drop.
        if (uint8_t(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

bool FormatFlagsHideBody(uint8_t formatFlags, uint8_t version)
{
    return version == 4 ? (formatFlags & 0x4C) != 0 : (formatFlags & 0xE0) != 0;
}

bool TakeStorageFlagsOff(QByteArray &body, uint8_t formatFlags, uint8_t version, bool tagUnsynchronised)
{
    if (FormatFlagsHideBody(formatFlags, version))
        return false;
    // The two storage flags below belong to the 2.4 layout alone; for other versions the body is
    // left as it is, whatever tagUnsynchronised says.
    if (version != 4)
        return true;
    if (formatFlags & 0x01) {
        if (body.size() < 4)
            return false;
        // The indicator is dropped unread; its length is not compared with the body.
        body.remove(0, 4);
    }
    if ((formatFlags & 0x02) || tagUnsynchronised)
        body = RemoveUnsynchronisation(body);
    return true;
}

} // namespace ID32Bytes

namespace ID32Text {

bool IsKnownEncoding(uint8_t encoding)
{
    return encoding <= Utf8;
}

static QString decodeUtf16(const QByteArray &bytes, bool bigEndianDefault, bool allowBom)
{
    bool bigEndian = bigEndianDefault;
    QString out;
    out.reserve(bytes.size() / 2);
    // Each string of a list (values of a 2.4 frame, description and text) may
    // begin with its own byte order mark.
    bool stringStarts = allowBom;
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
        const auto a = uint8_t(bytes[at]), b = uint8_t(bytes[at + 1]);
        // A mark sets the byte order until the next mark and is not copied into the text. Away
        // from the start of a string the same bytes are an ordinary character.
        if (stringStarts && ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF))) {
            bigEndian = a == 0xFE;
            stringStarts = false;
            continue;
        }
        const char16_t unit = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
        out.append(QChar(unit));
        // A zero unit ends one string, so the next unit may be a mark again. Without one, the
        // order in force carries over.
        stringStarts = allowBom && unit == 0;
    }
    return out;
}

QString Decode(const QByteArray &bytes, uint8_t encoding)
{
    switch (encoding) {
    case Latin1: return QString::fromLatin1(bytes);
    case Utf16Bom: return decodeUtf16(bytes, false, true);
    case Utf16BE: return decodeUtf16(bytes, true, false);
    case Utf8: return QString::fromUtf8(bytes);
    default: return QString();
    }
}

QByteArray Encode(const QString &text, uint8_t encoding)
{
    switch (encoding) {
    case Utf16Bom:
    case Utf16BE: {
        QByteArray out;
        out.reserve(text.size() * 2 + 2);
        const bool bigEndian = encoding == Utf16BE;
        // The mark is written for an empty text too, which then takes two bytes.
        if (!bigEndian)
            out.append(char(0xFF)).append(char(0xFE));
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (bigEndian)
                out.append(char(u >> 8)).append(char(u & 0xFF));
            else
                out.append(char(u & 0xFF)).append(char(u >> 8));
        }
        return out;
    }
    case Utf8: return text.toUtf8();
    default: return text.toLatin1();
    }
}

QByteArray Terminator(uint8_t encoding)
{
    return (encoding == Utf16Bom || encoding == Utf16BE) ? QByteArray(2, '\0') : QByteArray(1, '\0');
}

QString ReadTerminated(const QByteArray &data, qint64 &pos, qint64 end, uint8_t encoding)
{
    end = qMin<qint64>(end, data.size());
    if (pos >= end) {
        // An exhausted range gives an empty text, and pos is never moved backwards.
        pos = qMax(pos, end);
        return QString();
    }
    const bool wide = encoding == Utf16Bom || encoding == Utf16BE;
    qint64 i = pos;
    // Without a terminator both stay at the end, so the text takes all that is left.
    qint64 stop = end;
    qint64 next = end;
    if (wide) {
        // Stepping by whole units keeps a zero pair that straddles two units from ending the text:
        // in 41 00 00 01 the zeros at offsets 1 and 2 are no terminator.
        for (; i + 1 < end; i += 2) {
            if (data[i] == '\0' && data[i + 1] == '\0') {
                stop = i;
                next = i + 2;
                break;
            }
        }
    } else {
        for (; i < end; ++i) {
            if (data[i] == '\0') {
                stop = i;
                next = i + 1;
                break;
            }
        }
    }
    const QString text = Decode(data.mid(pos, stop - pos), encoding);
    pos = next;
    return text;
}

uint8_t ChooseEncoding(const QStringList &texts, bool writeV24)
{
    // The texts share one encoding byte in their frame, so a single character above U+00FF decides
    // for all of them.
    for (const QString &t : texts) {
        for (const QChar c : t) {
            if (c.unicode() > 0xFF)
                return writeV24 ? Utf8 : Utf16Bom;
        }
    }
    return Latin1;
}

} // namespace ID32Text

bool TID32Header::ReadFromStream(QIODevice *stream)
{
    return ReadFromBytes(stream->read(7));
}

bool TID32Header::ReadFromBytes(QByteArrayView bytes)
{
    if (bytes.size() < 7)
        return false;
    Version = uint8_t(bytes[0]);
    Revision = uint8_t(bytes[1]);
    Flags = uint8_t(bytes[2]);
    Unsynchronisation = Flags & 0x80;
    ExtendedHeader = Flags & 0x40;
    Experimental = Flags & 0x20;
    OtherFlags = Flags & 0x1F;
    TagSize = ID32Bytes::DecodeSyncSafe32(reinterpret_cast<const uint8_t *>(bytes.constData() + 3), &SizeLegal);
    return true;
}

void TID32Header::Prepare(qint64 size, bool writeV24)
{
    TagSize = size;
    Version = writeV24 ? 4 : 3;
    Revision = 0;
    // Flags left from a tag that was read must not reach the new header.
    Unsynchronisation = ExtendedHeader = Experimental = OtherFlags = false;
    Flags = 0;
    SizeLegal = true;
}

QByteArray TID32Header::ToBytes() const
{
    QByteArray out("ID3");
    out.append(char(Version)).append(char(Revision));
    // The flag byte comes from the four booleans; a change to Flags alone is not written.
    uint8_t flags = 0;
    if (Unsynchronisation)
        flags |= 0x80;
    if (ExtendedHeader)
        flags |= 0x40;
    if (Experimental)
        flags |= 0x20;
    if (OtherFlags)
        flags |= 0x10;
    out.append(char(flags));
    // Clamping keeps the size within 28 bits and writes the unset size of -1 as 0.
    ID32Bytes::WriteSyncSafe32(out, uint32_t(qBound<qint64>(0, TagSize, ID32Bytes::kMaxSyncSafe)));
    return out;
}

bool TID32Header::WriteToStream(QIODevice *stream) const
{
    const QByteArray bytes = ToBytes();
    return stream->write(bytes) == bytes.size();
}

qint64 TID32ExtendedHeader::ReadSize(const QByteArray &data, uint8_t version)
{
    // Ten bytes are also what the trial read of a frame header below needs in order not to throw.
    if (data.size() < 10)
        return 0;
    // Some writers set the flag without writing the header: a frame that
    // starts right here wins over the flag.
    qint64 pos = 0;
    TID32FrameHeader first;
    first.ReadFromBuffer(data, pos, version == 4);
    if (first.IdIsWellFormed() && first.SizeLegal && first.Size <= data.size() - 10)
        return 0;
    pos = 0;
    bool legal = true;
    // The 2.3 size leaves out its own four bytes, the 2.4 size counts the whole header: a stored 6
    // means 10 bytes in 2.3 and 6 in 2.4.
    const qint64 size = version == 3 ? qint64(ID32Bytes::ReadBigEndian32(data, pos)) + 4
                                     : qint64(ID32Bytes::ReadSyncSafe32(data, pos, &legal));
    // A size the tag cannot hold is no extended header either.
    if (!legal || size < 6 || size > data.size())
        return 0;
    return size;
}

void TID32FrameHeader::ReadFromBuffer(const QByteArray &buffer, qint64 &pos, bool syncSafe, const QString *knownID)
{
    // One check covers all ten bytes, so a throw leaves the fields untouched and the direct access
    // to the flag bytes stays in range.
    ID32Bytes::RequireBytes(buffer, pos, 10);
    FrameID = knownID ? *knownID : QString::fromLatin1(buffer.constData() + pos, 4);
    pos += 4;
    SizeLegal = true;
    Size = syncSafe ? qint64(ID32Bytes::ReadSyncSafe32(buffer, pos, &SizeLegal))
                    : qint64(ID32Bytes::ReadBigEndian32(buffer, pos));
    StatusFlags = uint8_t(buffer[pos]);
    FormatFlags = uint8_t(buffer[pos + 1]);
    pos += 2;
    StatusBit7 = StatusFlags & 0x80;
    StatusBit6 = StatusFlags & 0x40;
    StatusBit5 = StatusFlags & 0x20;
    FormatBit7 = FormatFlags & 0x80;
    FormatBit6 = FormatFlags & 0x40;
    FormatBit5 = FormatFlags & 0x20;
    // Only the address is kept, so the buffer must outlive the reading of the frame body.
    Data = &buffer;
    IsRead = true;
}

void TID32FrameHeader::ClearFlags()
{
    StatusFlags = FormatFlags = 0;
    StatusBit7 = StatusBit6 = StatusBit5 = false;
    FormatBit7 = FormatBit6 = FormatBit5 = false;
}

void TID32FrameHeader::WriteTo(QByteArray &out, bool writeV24) const
{
    // The id always takes four bytes, cut or filled up with zeros, or the size behind it would
    // shift.
    out.append(FrameID.left(4).toLatin1().leftJustified(4, '\0', true));
    if (writeV24)
        ID32Bytes::WriteSyncSafe32(out, uint32_t(Size));
    else
        ID32Bytes::WriteBigEndian32(out, uint32_t(Size));
    out.append(char(StatusFlags)).append(char(FormatFlags));
}

bool TID32FrameHeader::IdIsZero() const
{
    // An empty id passes as zero as well.
    for (const QChar c : FrameID) {
        if (c.unicode() != 0)
            return false;
    }
    return true;
}

bool TID32FrameHeader::IdIsWellFormed() const
{
    if (FrameID.size() != 4)
        return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const char16_t c = FrameID[i].unicode();
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (!(upper || (digit && i > 0)))
            return false;
    }
    return true;
}
