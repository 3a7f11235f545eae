#pragma once

#include <QByteArray>
#include <QtGlobal>

// Small MPEG audio files built in memory: frame headers with zero (or filled)
// payload, optional Xing and VBRI headers.
namespace mpegfixture {

inline QByteArray header(quint8 b1, quint8 b2, quint8 b3)
{
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(b1);
    h[2] = char(b2);
    h[3] = char(b3);
    return h;
}

inline void putBigEndian32(QByteArray &bytes, qsizetype at, quint32 value)
{
    bytes[at] = char(value >> 24);
    bytes[at + 1] = char(value >> 16);
    bytes[at + 2] = char(value >> 8);
    bytes[at + 3] = char(value);
}

// count frames of the given length, each the header followed by payload bytes.
inline QByteArray frames(const QByteArray &frameHeader, int length, int count, char payload = 0)
{
    QByteArray frame = frameHeader + QByteArray(length - 4, payload);
    return frame.repeated(count);
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no CRC, no padding.
constexpr quint8 kMpeg1L3NoCrc = 0xFB;
constexpr quint8 kMpeg1L3Crc = 0xFA;
constexpr quint8 k128k441 = 0x90;
constexpr int kFrame128 = 417;

// A first frame carrying a Xing header (at offset 36: MPEG-1 stereo).
inline QByteArray xingFrame(quint32 flags, quint32 frameCount, quint32 byteCount, quint8 quality,
                            const QByteArray &vendor)
{
    QByteArray frame = header(kMpeg1L3NoCrc, k128k441, 0x00) + QByteArray(kFrame128 - 4, '\0');
    qsizetype at = 36;
    frame.replace(at, 4, "Xing");
    putBigEndian32(frame, at + 4, flags);
    at += 8;
    if (flags & 1) {
        putBigEndian32(frame, at, frameCount);
        at += 4;
    }
    if (flags & 2) {
        putBigEndian32(frame, at, byteCount);
        at += 4;
    }
    if (flags & 4) {
        for (int i = 0; i < 100; ++i)
            frame[at + i] = char(i * 2 + 1);
        at += 100;
    }
    if (flags & 8) {
        putBigEndian32(frame, at, quality);
        at += 4;
    }
    frame.replace(at, vendor.size(), vendor);
    return frame;
}

} // namespace mpegfixture
