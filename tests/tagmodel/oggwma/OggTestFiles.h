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

// How many pages from the first hold the three Vorbis headers of a one-stream file.
inline int headerPageCount(const QList<Page> &pages)
{
    int packets = 0;
    for (int i = 0; i < pages.size(); ++i) {
        for (const char c : pages[i].segments)
            packets += quint8(c) < 255 ? 1 : 0;
        if (packets >= 3)
            return i + 1;
    }
    return int(pages.size());
}

// The page as stored with another serial, sequence number and flags, its checksum set anew.
inline QByteArray restamped(const Page &page, quint32 serial, quint32 sequence, quint8 flags)
{
    return makePage(flags, page.granule, serial, sequence, page.segments, page.body);
}

// The file with one page's flags set to flags, its checksum set anew (as a program
// that kept the page whole would leave it).
inline QByteArray withPageFlags(const QByteArray &file, int index, quint8 flags)
{
    const Page page = walkPages(file).at(index);
    QByteArray out = file;
    out.replace(page.offset, page.raw.size(), restamped(page, page.serial, page.sequence, flags));
    return out;
}

// A one-stream file laid out anew: its comment and setup headers together on one
// page of exactly 255 lacing values, a filler comment making up the room, so that a
// comment packet grown by up to 254 bytes needs one page more. The audio pages follow
// renumbered.
inline QByteArray withFullHeaderPage(const QByteArray &file)
{
    const QList<Page> pages = walkPages(file);
    const int headers = headerPageCount(pages);
    const QList<QByteArray> packets = packetsOf(pages.mid(0, headers));
    QByteArray comment = packets.at(1);
    const QByteArray setup = packets.at(2);
    const qint64 setupLacing = setup.size() / 255 + 1;
    // A comment of this length ends with 254 bytes in its last lacing value.
    const qint64 target = (254 - setupLacing) * 255 + 254;
    const qint64 vendorLength = qFromLittleEndian<quint32>(comment.constData() + 7);
    const qint64 countAt = 11 + vendorLength;
    const QByteArray name = "ZZ_FILLER=";
    const qint64 fill = target - comment.size() - 4 - name.size();
    QByteArray entry;
    putLE32(entry, quint32(name.size() + fill));
    entry += name + QByteArray(fill, 'f');
    comment.insert(comment.size() - 1, entry); // in front of the framing bit
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(comment.constData() + countAt) + 1,
                             comment.data() + countAt);
    QByteArray out = pages[0].raw;
    out += makePage(0, 0, pages[0].serial, 1, lacing(comment.size()) + lacing(setup.size()), comment + setup);
    for (int i = headers; i < pages.size(); ++i)
        out += restamped(pages[i], pages[i].serial, quint32(i - headers + 2), pages[i].flags);
    return out;
}

// A Skeleton stream of the given major version with the file's stream: its head page
// in front, a bone page for the Vorbis stream behind the identification page, and its
// end page behind the Vorbis headers, as muxers lay them out.
inline QByteArray withSkeleton(const QByteArray &file, quint16 version, quint32 serial = 0x5E1E7011)
{
    const QList<Page> pages = walkPages(file);
    const int headers = headerPageCount(pages);
    QByteArray head("fishead\0", 8);
    char v[2];
    qToLittleEndian<quint16>(version, v);
    head.append(v, 2);
    head.append(QByteArray(2, '\0')); // minor version
    head.append(QByteArray(8, '\0')); // presentation time numerator
    QByteArray one(8, '\0');
    one[0] = 1;
    head += one;                       // ... and denominator
    head += QByteArray(8, '\0') + one; // base time
    head += QByteArray(20, '\0');      // UTC
    if (version >= 4)
        head += QByteArray(16, '\0'); // segment length and content offset
    QByteArray bone("fisbone\0", 8);
    putLE32(bone, 44);              // offset of the message headers
    putLE32(bone, pages[0].serial); // the stream described
    putLE32(bone, 3);               // its header packets
    char rate[8];
    qToLittleEndian<quint64>(44100, rate);
    bone.append(rate, 8);        // granule rate numerator ...
    bone += one;                 // ... and denominator
    bone += QByteArray(8, '\0'); // base granule
    putLE32(bone, 2);            // preroll
    bone += QByteArray(4, '\0'); // granule shift and padding
    bone += "Content-Type: audio/vorbis\r\n";
    QByteArray out = makePage(0x02, 0, serial, 0, lacing(head.size()), head);
    out += pages[0].raw;
    out += makePage(0, 0, serial, 1, lacing(bone.size()), bone);
    for (int i = 1; i < headers; ++i)
        out += pages[i].raw;
    out += makePage(0x04, 0, serial, 2, QByteArray(1, '\0'), QByteArray());
    for (int i = headers; i < pages.size(); ++i)
        out += pages[i].raw;
    return out;
}

// Two Vorbis streams multiplexed: the file's and a copy of it under otherSerial,
// their identification pages first, then their other headers, then their audio
// pages alternating.
inline QByteArray multiplexed(const QByteArray &file, quint32 otherSerial)
{
    const QList<Page> pages = walkPages(file);
    const int headers = headerPageCount(pages);
    const auto other = [&](int i) {
        return restamped(pages[i], otherSerial, pages[i].sequence, pages[i].flags);
    };
    QByteArray out = pages[0].raw + other(0);
    for (int i = 1; i < headers; ++i)
        out += pages[i].raw;
    for (int i = 1; i < headers; ++i)
        out += other(i);
    for (int i = headers; i < pages.size(); ++i)
        out += pages[i].raw + other(i);
    return out;
}

} // namespace oggtest
