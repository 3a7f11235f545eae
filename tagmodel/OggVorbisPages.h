#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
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

// The pages of a device from a position on, as ReadOggPage reads them, but from
// bytes read once in growing pieces and kept: the few pages in front of the audio
// cost one or two reads, and a page looked at again costs none. Positions may go
// back, though not in front of the first.
class TOggPageReader {
public:
    TOggPageReader(QIODevice *stream, qint64 start);
    // As ReadOggPage. Throws EAudioStreamError on a device read error.
    bool ReadPage(qint64 pos, TOggPage &page, bool withBody = true);

private:
    bool fill(qint64 end);

    QIODevice *m_stream;
    qint64 m_start; // file position of m_bytes
    qint64 m_size;  // of the device
    QByteArray m_bytes;
};

// The page at pos and the pages behind it that begin a logical stream, at most
// limit: the first page of every stream of a file's first chain link (Ogg puts
// them all in front). Stops at the first page that is not whole. Throws
// EAudioStreamError on a device read error.
QList<TOggPage> ReadOggBeginningPages(TOggPageReader &reader, qint64 pos, int limit = 64);
QList<TOggPage> ReadOggBeginningPages(QIODevice *stream, qint64 pos, int limit = 64);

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

// Walks the pages from pos in file order, each checked as it comes: it must be
// whole, start where the one before ended, hold the checksum of its bytes and,
// within its logical stream, carry the sequence number after the one before. A
// stream begins with its first page; a page flagged as beginning a stream that has
// not ended continues it, while one that follows its stream's end begins a new
// chain link of that serial with a count of its own. A page of a stream behind its
// end-of-stream page (and not flagged as a beginning) carries the stream on and its
// count. Behind the last page the walk ends at bytes that are no page: zero bytes
// followed by at most an APE tag and an ID3v1 block, or, where the last page of
// every stream is flagged as its end, any bytes that hold no page. The check
// before a rewrite and the copy that renumbers the pages behind new headers both
// walk with this one class, so a file the copy writes passes the check.
class TOggPageWalk {
public:
    TOggPageWalk(QIODevice *stream, qint64 pos) : m_stream(stream), m_window(stream, pos), m_pos(pos) {}

    // Steps to the next page; false at the end of the pages, where Fault() says what
    // is wrong (empty when nothing is). Throws EAudioStreamError on a device read error.
    bool Next();

    qint64 Position() const { return m_pagePos; }
    const TOggPageHeader &Header() const { return m_header; }
    // The whole page as stored.
    QByteArrayView Bytes() const { return m_window.From(m_pagePos).first(m_header.PageSize()); }
    // Which chain link of its serial the page belongs to: 0 for the first stream of that serial.
    int Link() const { return m_link; }

    QString Fault() const { return m_fault; }
    // Where the bytes behind the last page begin (the device's size when there are none).
    qint64 TrailingStart() const { return m_trailing; }

private:
    struct TStream {
        quint32 NextSequence = 0;
        int Link = 0;
        bool Ended = false;
    };
    bool stop(const QString &fault);
    bool endsWithTrailingBytes();

    QIODevice *m_stream;
    TOggPageWindow m_window;
    qint64 m_pos;
    qint64 m_pagePos = -1;
    TOggPageHeader m_header;
    int m_index = 0;
    int m_link = 0;
    QHash<quint32, TStream> m_streams;
    QString m_fault;
    qint64 m_trailing = -1;
};

// The first fault of the walk above from pos to the end of the device, in words
// naming the page and its offset; empty when there is none. Throws
// EAudioStreamError on a device read error.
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
