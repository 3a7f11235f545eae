#pragma once

// Byte helpers, the three header classes and the reader's exception of the
// ID3v2 tag. Sizes and positions are 64-bit; every read is bounds-checked and
// throws EID32 instead of touching bytes outside the buffer.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>

class EID32 : public std::runtime_error {
public:
    explicit EID32(const QString &code) : std::runtime_error(code.toStdString()), m_code(code) {}
    QString code() const { return m_code; }

private:
    QString m_code;
};

namespace ID32Bytes {

// Element n = bit n of the byte.
std::array<uint8_t, 8> SplitFlagBits(uint8_t value);
// Length plus the terminator; 1 for an empty text.
qint64 TextSizeWithTerminator(const QString &text);

// Readers over [0, data.size()); each advances pos and throws EID32 when the
// bytes asked for are not all there.
void RequireBytes(const QByteArray &data, qint64 pos, qint64 count);
QByteArray ReadBytesToArray(const QByteArray &data, qint64 &pos, qint64 count);
uint32_t ReadBigEndian32(const QByteArray &data, qint64 &pos);
// Sync-safe: seven bits of each byte. *legal is false when a byte has bit 7 set.
uint32_t ReadSyncSafe32(const QByteArray &data, qint64 &pos, bool *legal = nullptr);
uint32_t DecodeSyncSafe32(const uint8_t bytes[4], bool *legal = nullptr);
uint8_t ReadByteAt(const QByteArray &data, qint64 &pos);

void WriteBigEndian32(QByteArray &out, uint32_t value);
void WriteSyncSafe32(QByteArray &out, uint32_t value);
void WriteByteValue(QByteArray &out, uint8_t value);

// Drops the 00 of every FF 00 pair.
QByteArray RemoveUnsynchronisation(const QByteArray &data);
// Whether a frame's format flags leave its body unreadable here: compression,
// encryption or grouping (2.3: bits 7-5; 2.4: bits 6, 3 and 2).
bool FormatFlagsHideBody(uint8_t formatFlags, uint8_t version);
// A 2.4 frame body freed of its data length indicator (flag 0x01) and of
// unsynchronisation (flag 0x02, or the whole tag's), both of which only change
// how the bytes are stored. False, with the body unchanged, when the flags hide
// the body or a data length indicator does not fit.
bool TakeStorageFlagsOff(QByteArray &body, uint8_t formatFlags, uint8_t version, bool tagUnsynchronised);

// Largest value a sync-safe 32-bit number holds.
inline constexpr qint64 kMaxSyncSafe = (qint64(1) << 28) - 1;

} // namespace ID32Bytes

// Text encodings of the ID3v2 frames.
namespace ID32Text {

enum Encoding : uint8_t { Latin1 = 0, Utf16Bom = 1, Utf16BE = 2, Utf8 = 3 };

bool IsKnownEncoding(uint8_t encoding);
// Bytes of one text without terminator; UTF-16 with BOM honours the BOM (little
// endian without one), an odd trailing byte is dropped.
QString Decode(const QByteArray &bytes, uint8_t encoding);
// Encoding 1 writes a little-endian BOM and little-endian units.
QByteArray Encode(const QString &text, uint8_t encoding);
QByteArray Terminator(uint8_t encoding);
// Text up to the encoding's terminator (or the end of data); pos moves past it.
QString ReadTerminated(const QByteArray &data, qint64 &pos, qint64 end, uint8_t encoding);
// 0 when every text fits ISO-8859-1; otherwise UTF-16 with BOM for 2.3, UTF-8 for 2.4.
uint8_t ChooseEncoding(const QStringList &texts, bool writeV24);

} // namespace ID32Text

class TID32Header {
public:
    uint8_t Version = 4;
    uint8_t Revision = 0;
    bool Unsynchronisation = false;
    bool ExtendedHeader = false;
    bool Experimental = false;
    bool OtherFlags = false;
    uint8_t Flags = 0;
    qint64 TagSize = -1;
    // True when the size bytes were all below 0x80.
    bool SizeLegal = true;

    bool IsSupportedVersion() const { return Version == 3 || Version == 4; }
    bool IsVersion2() const { return Version == 2; }
    // A 2.4 tag may end with a ten-byte copy of its header ("3DI"), which the
    // size field does not count.
    bool HasFooter() const { return Version == 4 && (Flags & 0x10); }
    // Header, size field and footer: where the audio begins.
    qint64 GetTotalSize() const { return TagSize + (HasFooter() ? 20 : 10); }
    // From a stream just behind "ID3"; false when fewer than seven bytes remain.
    bool ReadFromStream(QIODevice *stream);
    // The same from the seven bytes behind "ID3".
    bool ReadFromBytes(QByteArrayView bytes);
    void Prepare(qint64 size, bool writeV24);
    // The ten header bytes.
    QByteArray ToBytes() const;
    bool WriteToStream(QIODevice *stream) const;
};

class TID32ExtendedHeader {
public:
    // Bytes the extended header takes at the start of the tag data; 0 when a
    // frame starts there or the size is impossible (the flag was set wrongly).
    static qint64 ReadSize(const QByteArray &data, uint8_t version);
};

class TID32FrameHeader {
public:
    TID32FrameHeader() = default;
    explicit TID32FrameHeader(const QString &id) : FrameID(id.toUpper()) {}

    QString FrameID;
    qint64 Size = 0;
    const QByteArray *Data = nullptr;
    bool IsRead = false;
    bool SizeLegal = true;
    uint8_t StatusFlags = 0;
    uint8_t FormatFlags = 0;
    bool StatusBit7 = false, StatusBit6 = false, StatusBit5 = false;
    bool FormatBit7 = false, FormatBit6 = false, FormatBit5 = false;

    void Assign(const TID32FrameHeader &other) { *this = other; }
    // Ten bytes at pos (which must be there); pos ends ten bytes further. A
    // known id may be handed in, so that its name is shared, not made anew.
    void ReadFromBuffer(const QByteArray &buffer, qint64 &pos, bool syncSafe, const QString *knownID = nullptr);
    void ClearFlags();
    // Id, size (sync-safe for 2.4, big-endian for 2.3) and the two flag bytes.
    void WriteTo(QByteArray &out, bool writeV24) const;
    bool IdIsZero() const;
    // Four characters of A-Z and 0-9, starting with a letter.
    bool IdIsWellFormed() const;
};
