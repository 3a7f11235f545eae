#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

class QIODevice;

// The Ogg page layer (RFC 3533): page headers, lacing, CRC and pagination of packets.

// Ogg's CRC-32: polynomial 0x04C11DB7, initial value 0, not reflected, no final xor.
quint32 OggPageCRC(QByteArrayView data, quint32 crc = 0);

struct TOggPageHeader {
    static constexpr int FixedSize = 27;
    static constexpr int MaxSegments = 255;
    static constexpr quint8 FlagContinued = 0x01;
    static constexpr quint8 FlagFirst = 0x02; // beginning of stream
    static constexpr quint8 FlagLast = 0x04;  // end of stream
    static constexpr quint64 NoGranule = ~quint64(0);

    quint8 Version = 0;
    quint8 Flags = 0;
    quint64 GranulePosition = 0;
    quint32 Serial = 0;
    quint32 Sequence = 0;
    quint32 CRC = 0;
    QByteArray Segments; // the lacing values

    qint64 HeaderSize() const { return FixedSize + Segments.size(); }
    qint64 BodySize() const;
    qint64 PageSize() const { return HeaderSize() + BodySize(); }

    // The header bytes, CRC field as stored in CRC.
    QByteArray Serialize() const;
};

// A whole page: header and body.
struct TOggPage {
    qint64 Position = -1; // file position of "OggS"
    TOggPageHeader Header;
    QByteArray Body;

    // Header and body with a freshly computed CRC.
    QByteArray Render() const;
};

// Parses a page header from bytes that start with "OggS". False when the bytes
// are too short, do not start with the capture pattern or name another version.
bool ParseOggPageHeader(QByteArrayView bytes, TOggPageHeader &header);

// Reads the page at pos; false when there is no complete page there (the body
// must lie inside the device). Throws EAudioStreamError on a device read error.
bool ReadOggPage(QIODevice *stream, qint64 pos, TOggPage &page, bool withBody = true);

// Whether a page (header, lacing values and body) holds the checksum of its bytes.
bool OggPageChecksumHolds(QByteArrayView page);

// A device read forward in large pieces, for walking its many small pages.
class TOggPageWindow {
public:
    TOggPageWindow(QIODevice *stream, qint64 pos) : m_stream(stream), m_start(pos) {}
    // Whether the need bytes from pos on are read (fewer only at the end of the
    // device). pos never goes back behind an earlier call's. Throws
    // EAudioStreamError on a device read error.
    bool Fill(qint64 pos, qint64 need);
    // The bytes read from pos on.
    QByteArrayView From(qint64 pos) const { return QByteArrayView(m_bytes).sliced(pos - m_start); }

private:
    QIODevice *m_stream;
    qint64 m_start; // file position of m_bytes
    QByteArray m_bytes;
};

// Walks every page from pos to the end of the device: each page must be whole,
// start where the one before ended, hold the checksum of its bytes and, within its
// logical stream, the sequence number after the one before (a page that begins a
// stream starts its own count). Behind the last page only an ID3v1 block may
// follow. The first fault in words, naming the page and its offset; empty when
// there is none. Throws EAudioStreamError on a device read error.
QString FindOggPageFault(QIODevice *stream, qint64 pos);

// Lacing values of one packet: length div 255 values of 255, then length mod 255.
QByteArray OggLacingValues(qint64 packetLength);

// Lays packets out on pages of at most 255 lacing values. Every page gets serial,
// consecutive sequence numbers from firstSequence, the continued flag where a packet
// runs on from the page before, granule 0 where a packet ends on the page and the
// "no packet ends here" value elsewhere (the rule for Vorbis header pages), and a
// freshly computed CRC. lastFlags are added to the last page's flags.
QList<TOggPage> PaginateOggPackets(const QList<QByteArray> &packets, quint32 serial, quint32 firstSequence,
                                   quint8 lastFlags = 0);

// Assembles packets from consecutive pages of one logical stream.
class TOggPacketAssembler {
public:
    // Feeds one page's lacing values and body; completed packets are appended to
    // Packets, with EndPage the number of pages fed when each completed.
    void AddPage(const TOggPageHeader &header, QByteArrayView body);

    struct TPacket {
        QByteArray Data;
        int EndPage = 0;       // 1-based count of pages fed when the packet completed
        bool EndsPage = false; // the packet's last lacing value is the page's last
    };
    QList<TPacket> Packets;
    bool HasPartial() const { return !m_partial.isEmpty() || m_inPacket; }
    int PagesFed() const { return m_pages; }

private:
    QByteArray m_partial;
    bool m_inPacket = false;
    int m_pages = 0;
};
