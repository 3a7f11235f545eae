#pragma once

// Ogg Vorbis files built as bytes, and an independent page walker to check them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <utility>

namespace oggtest {

// Bit by bit, deliberately unlike the table-driven routine under test.
inline quint32 bitwiseCrc(const QByteArray &data)
{
    quint32 crc = 0;
    for (const char ch : data) {
        crc ^= quint32(quint8(ch)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline void putLE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

struct Page {
    qint64 offset = 0;
    quint8 flags = 0;
    quint64 granule = 0;
    quint32 serial = 0;
    quint32 sequence = 0;
    quint32 storedCrc = 0;
    QByteArray segments;
    QByteArray body;
    QByteArray raw; // the whole page as stored
    bool crcValid() const
    {
        QByteArray zeroed = raw;
        for (int i = 22; i < 26; ++i)
            zeroed[i] = 0;
        return bitwiseCrc(zeroed) == storedCrc;
    }
};

inline QByteArray makePage(quint8 flags, quint64 granule, quint32 serial, quint32 seq,
                           const QByteArray &segments, const QByteArray &body)
{
    QByteArray p("OggS");
    p.append('\0');
    p.append(char(flags));
    char g[8];
    qToLittleEndian<quint64>(granule, g);
    p.append(g, 8);
    putLE32(p, serial);
    putLE32(p, seq);
    putLE32(p, 0);
    p.append(char(segments.size()));
    p += segments;
    p += body;
    const quint32 crc = bitwiseCrc(p);
    qToLittleEndian<quint32>(crc, p.data() + 22);
    return p;
}

inline QByteArray lacing(qint64 len)
{
    QByteArray v(len / 255, char(255));
    v.append(char(len % 255));
    return v;
}

// Walks every page from offset start; stops at the first thing that is not a page.
inline QList<Page> walkPages(const QByteArray &file, qint64 start = 0, qint64 *stoppedAt = nullptr)
{
    QList<Page> pages;
    qint64 pos = start;
    while (pos + 27 <= file.size() && file.mid(pos, 4) == "OggS") {
        Page pg;
        const auto *p = reinterpret_cast<const uchar *>(file.constData() + pos);
        pg.offset = pos;
        pg.flags = p[5];
        pg.granule = qFromLittleEndian<quint64>(p + 6);
        pg.serial = qFromLittleEndian<quint32>(p + 14);
        pg.sequence = qFromLittleEndian<quint32>(p + 18);
        pg.storedCrc = qFromLittleEndian<quint32>(p + 22);
        const int n = p[26];
        if (pos + 27 + n > file.size())
            break;
        pg.segments = file.mid(pos + 27, n);
        qint64 bodyLen = 0;
        for (char c : pg.segments)
            bodyLen += quint8(c);
        if (pos + 27 + n + bodyLen > file.size())
            break;
        pg.body = file.mid(pos + 27 + n, bodyLen);
        pg.raw = file.mid(pos, 27 + n + bodyLen);
        pages.append(pg);
        pos += pg.raw.size();
    }
    if (stoppedAt)
        *stoppedAt = pos;
    return pages;
}

// The checksum of the page at offset made to fit its (changed) bytes again, over the
// length its segment table now gives: a page damaged by a program that kept it whole.
inline void restampPage(QByteArray &file, qint64 offset)
{
    if (offset + 27 > file.size())
        return;
    const int segments = quint8(file[offset + 26]);
    qint64 size = 27 + segments;
    for (int i = 0; i < segments && offset + 27 + i < file.size(); ++i)
        size += quint8(file[offset + 27 + i]);
    if (offset + size > file.size())
        return;
    QByteArray bytes = file.mid(offset, size);
    qToLittleEndian<quint32>(0, bytes.data() + 22);
    qToLittleEndian<quint32>(bitwiseCrc(bytes), file.data() + offset + 22);
}

inline QList<QByteArray> packetsOf(const QList<Page> &pages)
{
    QList<QByteArray> packets;
    QByteArray partial;
    for (const Page &pg : pages) {
        qint64 off = 0;
        for (char c : pg.segments) {
            const int len = quint8(c);
            partial += pg.body.mid(off, len);
            off += len;
            if (len < 255) {
                packets.append(partial);
                partial.clear();
            }
        }
    }
    return packets;
}

inline QByteArray identPacket(quint8 channels, quint32 rate, qint32 nominal)
{
    QByteArray id("\x01vorbis", 7);
    putLE32(id, 0);
    id.append(char(channels));
    putLE32(id, rate);
    putLE32(id, 0);
    putLE32(id, quint32(nominal));
    putLE32(id, 0);
    id.append(char(0xB8));
    id.append(char(1));
    return id;
}

inline QByteArray commentPacket(const QByteArray &vendor, const QList<QByteArray> &entries)
{
    QByteArray c("\x03vorbis", 7);
    putLE32(c, quint32(vendor.size()));
    c += vendor;
    putLE32(c, quint32(entries.size()));
    for (const QByteArray &e : entries) {
        putLE32(c, quint32(e.size()));
        c += e;
    }
    c.append('\x01');
    return c;
}

inline QByteArray setupPacket(int size = 300)
{
    QByteArray s("\x05vorbis", 7);
    for (int i = 0; s.size() < size; ++i)
        s.append(char(i * 7 + 3));
    return s;
}

struct FileSpec {
    quint8 channels = 2;
    quint32 rate = 44100;
    qint32 nominal = 128000;
    QByteArray vendor = "Xiph.Org libVorbis I 20020717";
    QList<QByteArray> entries;
    int setupSize = 300;
    int audioPages = 4;
    quint64 samplesPerPage = 110250;
    quint32 serial = 0x1234ABCD;
    QByteArray prefix; // an ID3v2 tag, say
    QByteArray suffix; // trailing bytes after the last page
};

// Lays the given packets on pages, at most 255 lacing values each.
inline QList<QByteArray> headerPages(const QList<QByteArray> &packets, quint32 serial, quint32 &seq)
{
    QList<QByteArray> out;
    QByteArray segs, body;
    bool continued = false, ended = false;
    for (const QByteArray &pkt : packets) {
        const QByteArray lv = lacing(pkt.size());
        qint64 off = 0;
        for (int i = 0; i < lv.size(); ++i) {
            if (segs.size() == 255) {
                out.append(makePage(continued ? 1 : 0, ended ? 0 : ~quint64(0), serial, seq++, segs, body));
                continued = i > 0;
                ended = false;
                segs.clear();
                body.clear();
            }
            segs.append(lv[i]);
            body += pkt.mid(off, quint8(lv[i]));
            off += quint8(lv[i]);
        }
        ended = true;
    }
    if (!segs.isEmpty())
        out.append(makePage(continued ? 1 : 0, ended ? 0 : ~quint64(0), serial, seq++, segs, body));
    return out;
}

// Audio pages start at the returned offset (the first audio page).
inline QByteArray buildFile(const FileSpec &spec, qint64 *audioStart = nullptr)
{
    QByteArray file = spec.prefix;
    quint32 seq = 0;
    const QByteArray id = identPacket(spec.channels, spec.rate, spec.nominal);
    file += makePage(0x02, 0, spec.serial, seq++, lacing(id.size()), id);
    for (const QByteArray &pg : headerPages(
             {commentPacket(spec.vendor, spec.entries), setupPacket(spec.setupSize)}, spec.serial, seq))
        file += pg;
    if (audioStart)
        *audioStart = file.size();
    for (int p = 0; p < spec.audioPages; ++p) {
        QByteArray segs, body;
        for (int k = 0; k < 3; ++k) {
            const int len = 100 + 37 * k + p;
            segs += lacing(len);
            for (int b = 0; b < len; ++b)
                body.append(char((b * 31 + p * 17 + k) & 0xFF));
        }
        const quint8 flags = (p == spec.audioPages - 1) ? 0x04 : 0;
        file += makePage(flags, spec.samplesPerPage * (p + 1), spec.serial, seq++, segs, body);
    }
    file += spec.suffix;
    return file;
}

// A sync-safe ID3v2 tag header claiming size bytes, padded out to the full tag.
inline QByteArray id3v2Tag(quint32 size, bool footer)
{
    QByteArray t("ID3\x04\x00", 5);
    t.append(char(footer ? 0x10 : 0x00));
    t.append(char((size >> 21) & 0x7F));
    t.append(char((size >> 14) & 0x7F));
    t.append(char((size >> 7) & 0x7F));
    t.append(char(size & 0x7F));
    t.append(QByteArray(size, '\0'));
    if (footer) {
        QByteArray f = t.left(10);
        f[0] = '3';
        f[1] = 'D';
        f[2] = 'I';
        t += f;
    }
    return t;
}

} // namespace oggtest
