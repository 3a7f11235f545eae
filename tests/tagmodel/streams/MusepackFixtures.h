#pragma once

// Musepack stream-version-8 files built byte by byte: "MPCK", then packets of a
// two-letter key, a size that counts the key and itself, and a payload.

#include <QByteArray>
#include <QtGlobal>

namespace mpcfixture {

// A version-8 number: seven bits a byte, most significant first, the top bit set
// on every byte but the last; at least minBytes bytes (a longer form is allowed).
inline QByteArray sv8Number(quint64 value, int minBytes = 1)
{
    int count = 1;
    while (count < 9 && (value >> (7 * count)) != 0)
        ++count;
    count = qMax(count, minBytes);
    QByteArray out;
    for (int i = count - 1; i >= 0; --i)
        out.append(char(((value >> (7 * i)) & 0x7F) | (i > 0 ? 0x80 : 0)));
    return out;
}

inline QByteArray sv8Packet(const char *key, const QByteArray &payload, int minSizeBytes = 1)
{
    int sizeBytes = qMax(1, minSizeBytes);
    while (quint64(2 + sizeBytes + payload.size()) >> (7 * sizeBytes))
        ++sizeBytes;
    return QByteArray(key, 2) + sv8Number(quint64(2 + sizeBytes + payload.size()), sizeBytes) + payload;
}

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320), which the stream
// header carries over its fields.
inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct TStreamHeader {
    quint64 Samples = 0;
    quint64 Silence = 0;
    int RateIndex = 0; // 44100, 48000, 37800, 32000, then names no rate
    int Channels = 2;
    bool MidSide = true;
    int MaxBands = 18;
    int BlockFramesCode = 3; // 4^code frames per audio packet
    quint8 Version = 8;
};

// The "SH" packet's payload: CRC, version, sample count, beginning silence, then
// rate index and bands in one byte, channels, mid/side and block frames in the next.
inline QByteArray streamHeaderPayload(const TStreamHeader &h)
{
    QByteArray fields;
    fields.append(char(h.Version));
    fields += sv8Number(h.Samples) + sv8Number(h.Silence);
    fields.append(char((h.RateIndex << 5) | ((h.MaxBands - 1) & 0x1F)));
    fields.append(char(((h.Channels - 1) << 4) | (h.MidSide ? 0x08 : 0) | (h.BlockFramesCode & 0x07)));
    const quint32 crc = crc32(fields);
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out.append(char(crc >> (8 * i)));
    return out + fields;
}

// A whole stream: header, replay gain, encoder info, audio packets of filler
// bytes (audioBytes in all, not decodable) and the end packet.
inline QByteArray sv8Stream(const TStreamHeader &h, qint64 audioBytes, const QByteArray &beforeHeader = {})
{
    QByteArray out("MPCK");
    out += beforeHeader;
    out += sv8Packet("SH", streamHeaderPayload(h));
    out += sv8Packet("RG", QByteArray("\x01", 1) + QByteArray(8, '\0'));
    out += sv8Packet("EI", QByteArray("\x51\x01\x1e\x01", 4));
    constexpr qint64 kPacket = 4000;
    for (qint64 left = audioBytes, n = 0; left > 0; left -= kPacket, ++n)
        out += sv8Packet("AP", QByteArray(int(qMin(left, kPacket)), char(0x40 + n % 20)));
    out += sv8Packet("SE", QByteArray());
    return out;
}

} // namespace mpcfixture
