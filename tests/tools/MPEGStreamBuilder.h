#pragma once

// Builds MPEG audio streams byte by byte for the frame reader, the stream checker
// and their benchmark, so each fixture shows exactly the bytes a case is about.

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace MPEGStreamBuilder {

struct Header {
    int Version = 3;     // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int Layer = 1;       // 1 Layer III, 2 Layer II, 3 Layer I
    int BitRateIndex = 9; // 128 kbit/s for MPEG 1 Layer III
    int SampleRateIndex = 0;
    bool Padding = false;
    int Mode = 1;        // joint stereo
    bool Crc = false;    // protection bit 0
    bool Copyright = false;
    bool Original = false;
    int Emphasis = 0;

    QByteArray Bytes() const
    {
        QByteArray b(4, '\0');
        b[0] = char(0xFF);
        b[1] = char(0xE0 | (Version << 3) | (Layer << 1) | (Crc ? 0 : 1));
        b[2] = char((BitRateIndex << 4) | (SampleRateIndex << 2) | (Padding ? 2 : 0));
        b[3] = char((Mode << 6) | (Copyright ? 8 : 0) | (Original ? 4 : 0) | Emphasis);
        return b;
    }
};

// kbit/s of the tables for the versions and layers the fixtures use.
inline int BitRateKbps(const Header &h)
{
    static const int mpeg1L3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int mpeg2L3[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    return h.Version == 3 ? mpeg1L3[h.BitRateIndex] : mpeg2L3[h.BitRateIndex];
}

inline int SampleRate(const Header &h)
{
    static const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    return rates[h.Version][h.SampleRateIndex];
}

// Layer III only, which is what the fixtures use.
inline int FrameLength(const Header &h)
{
    const int coefficient = h.Version == 3 ? 144 : 72;
    return coefficient * BitRateKbps(h) * 1000 / SampleRate(h) + (h.Padding ? 1 : 0);
}

// One frame: its header, then filler bytes that can never look like a sync.
inline QByteArray Frame(const Header &h, char filler = 0x11)
{
    QByteArray frame = h.Bytes();
    frame.append(QByteArray(FrameLength(h) - 4, filler));
    return frame;
}

inline QByteArray Frames(const Header &h, int count)
{
    const QByteArray one = Frame(h);
    QByteArray out;
    out.reserve(qsizetype(one.size()) * count);
    for (int i = 0; i < count; ++i)
        out.append(one);
    return out;
}

inline void PutBigEndian(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// The side-information gap between header and VBR header of a Layer III frame.
inline int VBRHeaderOffset(const Header &h)
{
    const bool mono = h.Mode == 3;
    return h.Version == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
}

// A first frame carrying a Xing header with frames, bytes, table and scale.
inline QByteArray XingFrame(Header h, quint32 frames, quint32 bytes, const QByteArray &vendor = "LAME3.90")
{
    QByteArray frame(FrameLength(h), '\0');
    frame.replace(0, 4, h.Bytes());
    const int q = VBRHeaderOffset(h);
    frame.replace(q, 4, "Xing");
    PutBigEndian(frame, q + 4, 15);
    PutBigEndian(frame, q + 8, frames);
    PutBigEndian(frame, q + 12, bytes);
    PutBigEndian(frame, q + 116, 57);
    frame.replace(q + 120, vendor.size(), vendor);
    return frame;
}

// The "Info" header a constant-rate file carries in Xing's layout.
inline QByteArray InfoFrame(Header h, quint32 frames, quint32 bytes, const QByteArray &vendor = "LAME3.99")
{
    QByteArray frame = XingFrame(h, frames, bytes, vendor);
    frame.replace(VBRHeaderOffset(h), 4, "Info");
    return frame;
}

inline QByteArray VBRIFrame(Header h, quint32 frames, quint32 bytes)
{
    QByteArray frame(FrameLength(h), '\0');
    frame.replace(0, 4, h.Bytes());
    const int q = 36;
    frame.replace(q, 4, "VBRI");
    frame[q + 9] = char(75);
    PutBigEndian(frame, q + 10, bytes);
    PutBigEndian(frame, q + 14, frames);
    return frame;
}

// An ID3v2.3 tag of the given total size (header included), no frames, all padding.
inline QByteArray ID3v2Tag(int totalSize)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    const int size = totalSize - 10;
    for (int shift : {21, 14, 7, 0})
        tag.append(char((size >> shift) & 0x7F));
    tag.append(QByteArray(size, '\0'));
    return tag;
}

inline QByteArray ID3v1Tag()
{
    QByteArray tag("TAG");
    tag.append(QByteArray(125, ' '));
    return tag;
}

} // namespace MPEGStreamBuilder
