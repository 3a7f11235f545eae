/*
 * Turns device bytes into Ogg pages and packets, and packets back into pages. ParseOggPageHeader
 * is the decoder that both page readers and the walk share; its lacing values give the body size,
 * and each caller then makes sure that the body is there. The walk also checks checksums and
 * numbering, moving a window forward over the file and keeping one record per serial. In the other
 * direction PaginateOggPackets cuts packets into lacing values and computes the CRCs last, once
 * the other header fields are final. TOggPacketAssembler undoes the cutting and carries an
 * unfinished packet from one call to the next.
 */
#include "OggVorbisPages.h"

#include "AbstractAudioType.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// Each entry is the remainder of one byte after eight shifts. For i = 1, r starts as 0x01000000,
// seven shifts bring it to 0x80000000, and the eighth drops the top bit and leaves 0x04C11DB7.
constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
        table[i] = r;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

} // namespace

// With no final xor, the result for one range can be passed as crc for the next and gives the same
// value as one call over both. OggPageChecksumHolds relies on this.
quint32 OggPageCRC(QByteArrayView data, quint32 crc)
{
    for (const char c : data)
        crc = kCrcTable[((crc >> 24) ^ quint8(c)) & 0xFF] ^ (crc << 8);
    return crc;
}

qint64 TOggPageHeader::BodySize() const
{
    qint64 total = 0;
    // The cast matters where char is signed: a lacing value of 255 would count as -1. With 255
    // segments the largest body is 255 * 255 = 65025 bytes.
    for (const char v : Segments)
        total += quint8(v);
    return total;
}

// Segments must hold at most 255 values, since their count goes into the single byte 26. p must
// not be used after the append, which may move the buffer.
QByteArray TOggPageHeader::Serialize() const
{
    QByteArray out(FixedSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    p[0] = 'O';
    p[1] = 'g';
    p[2] = 'g';
    p[3] = 'S';
    p[4] = Version;
    p[5] = Flags;
    qToLittleEndian<quint64>(GranulePosition, p + 6);
    qToLittleEndian<quint32>(Serial, p + 14);
    qToLittleEndian<quint32>(Sequence, p + 18);
    qToLittleEndian<quint32>(CRC, p + 22);
    p[26] = uchar(Segments.size());
    out += Segments;
    return out;
}

QByteArray TOggPage::Render() const
{
    // The CRC is taken with its field at zero and then patched in at offset 22. Only the copy is
    // changed, so Header.CRC keeps its old value and PaginateOggPackets has to read the new one
    // from the returned bytes.
    TOggPageHeader h = Header;
    h.CRC = 0;
    QByteArray bytes = h.Serialize() + Body;
    const quint32 crc = OggPageCRC(bytes);
    qToLittleEndian<quint32>(crc, bytes.data() + 22);
    return bytes;
}

// The header is written only after the checks have passed, so it keeps its old content on false.
// Bytes behind the lacing values are ignored.
bool ParseOggPageHeader(QByteArrayView bytes, TOggPageHeader &header)
{
    if (bytes.size() < TOggPageHeader::FixedSize || !bytes.startsWith("OggS"))
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    if (p[4] != 0)
        return false;
    const int segs = p[26];
    if (bytes.size() < TOggPageHeader::FixedSize + segs)
        return false;
    header.Version = p[4];
    header.Flags = p[5];
    header.GranulePosition = qFromLittleEndian<quint64>(p + 6);
    header.Serial = qFromLittleEndian<quint32>(p + 14);
    header.Sequence = qFromLittleEndian<quint32>(p + 18);
    header.CRC = qFromLittleEndian<quint32>(p + 22);
    // Copies the lacing values, so the header stays valid when the buffer it was parsed from
    // moves.
    header.Segments = QByteArray(bytes.data() + TOggPageHeader::FixedSize, segs);
    return true;
}

bool ReadOggPage(QIODevice *stream, qint64 pos, TOggPage &page, bool withBody)
{
    const QByteArray fixed = ReadAudioStreamAt(stream, pos, TOggPageHeader::FixedSize);
    if (fixed.size() < TOggPageHeader::FixedSize || !fixed.startsWith("OggS"))
        return false;
    const int segs = quint8(fixed[26]);
    // A short read needs no test of its own here: ParseOggPageHeader fails when fewer than 27 +
    // segs bytes arrive.
    const QByteArray head = fixed + ReadAudioStreamAt(stream, pos + TOggPageHeader::FixedSize, segs);
    TOggPageHeader header;
    if (!ParseOggPageHeader(head, header))
        return false;
    const qint64 bodySize = header.BodySize();
    // Tested even when no body is wanted, so true means that the page lies wholly inside the
    // device. The checksum is not looked at.
    if (pos + header.HeaderSize() + bodySize > stream->size())
        return false;
    page.Position = pos;
    page.Header = header;
    page.Body.clear();
    if (withBody) {
        page.Body = ReadAudioStreamAt(stream, pos + header.HeaderSize(), bodySize);
        if (page.Body.size() != bodySize)
            return false;
    }
    return true;
}

// The device size is taken once, so a device that grows later is still read only up to this size.
TOggPageReader::TOggPageReader(QIODevice *stream, qint64 start)
    : m_stream(stream), m_start(start), m_size(stream->size())
{
}

bool TOggPageReader::fill(qint64 end)
{
    // Enough for the headers of most files at once; later reads as large as what is
    // held, up to a bound, so large comment packets take few reads and little more.
    constexpr qint64 kFirstRead = 16 * 1024;
    constexpr qint64 kMostReadAhead = 1024 * 1024;
    const qint64 held = m_start + m_bytes.size();
    if (end <= held)
        return true;
    if (end > m_size)
        return false;
    // While small pieces are asked for, the bytes held go from 16 KiB to 32, 64 and so on, until
    // each read is 1 MiB. A missing part larger than that is read whole.
    const qint64 ahead = qBound<qint64>(kFirstRead, m_bytes.size(), kMostReadAhead);
    m_bytes += ReadAudioStreamAt(m_stream, held, qMax(end - held, ahead));
    return end <= m_start + m_bytes.size();
}

bool TOggPageReader::ReadPage(qint64 pos, TOggPage &page, bool withBody)
{
    if (pos < m_start || !fill(pos + TOggPageHeader::FixedSize))
        return false;
    const QByteArrayView fixed = QByteArrayView(m_bytes).sliced(pos - m_start);
    if (!fixed.startsWith("OggS"))
        return false;
    const qint64 headerSize = TOggPageHeader::FixedSize + quint8(fixed[26]);
    TOggPageHeader header;
    // This fill may append to m_bytes and move it, so the view called fixed is no longer valid and
    // a new one is taken.
    if (!fill(pos + headerSize) ||
        !ParseOggPageHeader(QByteArrayView(m_bytes).sliced(pos - m_start, headerSize), header))
        return false;
    const qint64 bodySize = header.BodySize();
    if (!fill(pos + headerSize + bodySize))
        return false;
    page.Position = pos;
    page.Header = header;
    page.Body.clear();
    if (withBody)
        page.Body = m_bytes.mid(pos - m_start + headerSize, bodySize);
    return true;
}

QList<TOggPage> ReadOggBeginningPages(TOggPageReader &reader, qint64 pos, int limit)
{
    QList<TOggPage> pages;
    TOggPage page;
    while (pages.size() < limit && reader.ReadPage(pos, page)) {
        // The page at pos is accepted whatever its flags; from the second on, a page without
        // FlagFirst ends the list.
        if (!pages.isEmpty() && !(page.Header.Flags & TOggPageHeader::FlagFirst))
            break;
        pos += page.Header.PageSize();
        pages.append(page);
    }
    return pages;
}

QList<TOggPage> ReadOggBeginningPages(QIODevice *stream, qint64 pos, int limit)
{
    TOggPageReader reader(stream, pos);
    return ReadOggBeginningPages(reader, pos, limit);
}

bool OggPageChecksumHolds(QByteArrayView page)
{
    if (page.size() < TOggPageHeader::FixedSize)
        return false;
    // The checksum is taken with its own field as zeros.
    static constexpr char kZeros[4] = {};
    // Bytes 0 to 21, four zeros in place of 22 to 25, then 26 to the end, chained through crc. The
    // view must end where the page ends, since further bytes would change the result.
    quint32 crc = OggPageCRC(page.first(22));
    crc = OggPageCRC(QByteArrayView(kZeros, 4), crc);
    crc = OggPageCRC(page.sliced(26), crc);
    return crc == qFromLittleEndian<quint32>(page.data() + 22);
}

bool TOggPageWindow::Fill(qint64 pos, qint64 need)
{
    // Pages are small and many.
    constexpr qint64 kReadAhead = 1 << 20;
    if (pos + need <= m_start + m_bytes.size())
        return true;
    // Drops the bytes in front of pos, so the window does not grow with the file. Views taken from
    // From() before this point are no longer valid.
    m_bytes.remove(0, pos - m_start);
    m_start = pos;
    m_bytes += ReadAudioStreamAt(m_stream, m_start + m_bytes.size(), qMax(need - m_bytes.size(), kReadAhead));
    return pos + need <= m_start + m_bytes.size();
}

namespace {

QString atOffset(qint64 offset)
{
    return QStringLiteral("offset %1").arg(offset);
}

// Whether a whole page that holds its checksum starts anywhere in the bytes from pos
// to the end of the device.
bool holdsOggPage(QIODevice *stream, qint64 pos)
{
    constexpr qint64 kBlock = 1 << 20;
    constexpr qint64 kOverlap = 3; // "OggS" may straddle two blocks
    const qint64 size = stream->size();
    for (qint64 start = pos; start < size; start += kBlock) {
        // An "OggS" that starts on the last byte of a block, index 1048575, ends at index 1048578,
        // which is the last byte of the longer read.
        const QByteArray block = ReadAudioStreamAt(stream, start, qMin(kBlock + kOverlap, size - start));
        for (qsizetype i = block.indexOf("OggS"); i >= 0 && i < kBlock; i = block.indexOf("OggS", i + 1)) {
            TOggPage page;
            if (!ReadOggPage(stream, start + i, page))
                continue;
            // The four letters can turn up by chance in other data, so the checksum decides.
            // Header and body are joined again because it is computed over one run of bytes.
            const QByteArray bytes = page.Header.Serialize() + page.Body;
            if (OggPageChecksumHolds(bytes))
                return true;
        }
    }
    return false;
}

// Whether the bytes from pos to the end are zero bytes, then at most an APE tag and
// an ID3v1 block: what tools leave behind a stream, also one whose last page does
// not say that it ends.
bool holdsOnlyZerosAndTags(QIODevice *stream, qint64 pos)
{
    qint64 end = stream->size();
    // Tags are taken off from the back, the ID3v1 block first because it comes last. The length
    // test keeps the block from reaching in front of pos.
    if (end - pos >= 128 && ReadAudioStreamAt(stream, end - 128, 3) == "TAG")
        end -= 128;
    end -= APETagSizeBefore(stream, pos, end);
    constexpr qint64 kBlock = 1 << 20;
    for (qint64 start = pos; start < end; start += kBlock) {
        const QByteArray block = ReadAudioStreamAt(stream, start, qMin(kBlock, end - start));
        if (block.size() != qMin(kBlock, end - start) ||
            std::any_of(block.cbegin(), block.cend(), [](char c) { return c != 0; }))
            return false;
    }
    return true;
}

} // namespace

// Returns false so that callers can end the walk in one statement. An empty fault is a regular
// end, for which m_trailing must be set first, as Next uses it to stay ended. Bytes() must not be
// called afterwards, because the position is -1.
bool TOggPageWalk::stop(const QString &fault)
{
    m_fault = fault;
    m_pagePos = -1;
    return false;
}

// Bytes that are no page may only end the file. Once every stream has ended they may
// be anything but a page; while a stream still lacks its end they must be zeros or
// tags (many writers never flag the last page), anything else is taken for a page
// damaged or missing there.
bool TOggPageWalk::endsWithTrailingBytes()
{
    const qint64 size = m_stream->size();
    const qint64 rest = size - m_pos;
    if (m_index == 0)
        return stop(QStringLiteral("there is no Ogg page at %1").arg(atOffset(m_pos)));
    // A lone ID3v1 block right behind the pages is accepted whether or not the streams have ended,
    // without a search through it.
    const bool id31 = rest == 128 && m_window.From(m_pos).startsWith("TAG");
    const bool allEnded =
        std::all_of(m_streams.cbegin(), m_streams.cend(), [](const TStream &s) { return s.Ended; });
    if (id31 || (allEnded ? !holdsOggPage(m_stream, m_pos) : holdsOnlyZerosAndTags(m_stream, m_pos))) {
        m_trailing = m_pos;
        return stop(QString());
    }
    return stop(QStringLiteral("page %1 does not lead to the next page: the %2 bytes at %3 are no Ogg page")
                    .arg(m_index)
                    .arg(rest)
                    .arg(atOffset(m_pos)));
}

bool TOggPageWalk::Next()
{
    if (m_trailing >= 0 || !m_fault.isEmpty())
        return false;
    const qint64 size = m_stream->size();
    // The step over a page is made by the following call, so the accessors describe the current
    // page in between.
    if (m_pagePos >= 0)
        m_pos = m_pagePos + m_header.PageSize();
    if (m_pos >= size) {
        m_trailing = size;
        return stop(QString());
    }
    // These 286 bytes cover the largest header, 27 + 255 = 282. The result is not needed, as the
    // tests below measure what has arrived.
    m_window.Fill(m_pos,
                  qMin<qint64>(size - m_pos, 4 + TOggPageHeader::FixedSize + TOggPageHeader::MaxSegments));
    const QByteArrayView here = m_window.From(m_pos);
    if (!here.startsWith("OggS"))
        return endsWithTrailingBytes();
    // Counted before the tests, so a fault names the page it concerns, from 1 on.
    ++m_index;
    TOggPageHeader header;
    if (size - m_pos < TOggPageHeader::FixedSize || !ParseOggPageHeader(here, header)) {
        if (size - m_pos >= TOggPageHeader::FixedSize && here.at(4) != 0)
            return stop(QStringLiteral("page %1, at %2, has a version no Ogg page has")
                            .arg(m_index)
                            .arg(atOffset(m_pos)));
        return stop(QStringLiteral("page %1, at %2, is cut short at the end of the file")
                        .arg(m_index)
                        .arg(atOffset(m_pos)));
    }
    const qint64 pageSize = header.PageSize();
    // Filling for a large page can move the window's bytes, so the view called here must not be
    // used any more; header has its own copy.
    if (!m_window.Fill(m_pos, pageSize))
        return stop(QStringLiteral("page %1, at %2, is cut short at the end of the file")
                        .arg(m_index)
                        .arg(atOffset(m_pos)));
    if (!OggPageChecksumHolds(m_window.From(m_pos).first(pageSize)))
        return stop(QStringLiteral("page %1, at %2, does not hold the checksum of its bytes")
                        .arg(m_index)
                        .arg(atOffset(m_pos)));

    const auto found = m_streams.find(header.Serial);
    if (found == m_streams.end()) {
        // A stream's first page starts its count, flagged as a beginning or not.
        m_streams.insert(header.Serial, TStream{header.Sequence + 1, 0, false});
    } else if ((header.Flags & TOggPageHeader::FlagFirst) && found->Ended) {
        // A new chain link of the same serial, numbered on its own.
        *found = TStream{header.Sequence + 1, found->Link + 1, false};
    } else {
        // After page 5 the next number is 6, so a page numbered 7 stops the walk as "numbered 7
        // where 6 was due". The count wraps from the largest quint32 to 0.
        if (header.Sequence != found->NextSequence)
            return stop(
                QStringLiteral("page %1, at %2, is numbered %3 where %4 was due (a page is missing or out "
                               "of place)")
                    .arg(m_index)
                    .arg(atOffset(m_pos))
                    .arg(header.Sequence)
                    .arg(found->NextSequence));
        found->NextSequence = header.Sequence + 1;
    }
    // Looked up anew, since found does not point to an entry that was only just inserted.
    TStream &stream = m_streams[header.Serial];
    // A page behind one flagged as the end carries the stream on.
    stream.Ended = header.Flags & TOggPageHeader::FlagLast;
    m_link = stream.Link;
    m_header = header;
    m_pagePos = m_pos;
    return true;
}

QString FindOggPageFault(QIODevice *stream, qint64 pos)
{
    TOggPageWalk walk(stream, pos);
    while (walk.Next()) {
    }
    return walk.Fault();
}

// 600 bytes give 255, 255, 90; 510 bytes give 255, 255, 0; an empty packet gives a single 0. A
// value below 255 ends a packet, hence the 0 behind exact multiples.
QByteArray OggLacingValues(qint64 packetLength)
{
    QByteArray values(packetLength / 255, char(255));
    values.append(char(packetLength % 255));
    return values;
}

QList<TOggPage> PaginateOggPackets(const QList<QByteArray> &packets, quint32 serial, quint32 firstSequence,
                                   quint8 lastFlags)
{
    QList<TOggPage> pages;
    TOggPage current;
    bool packetEnded = false;

    // Flags of the page being filled are set when it is started.
    auto flush = [&](bool nextContinued) {
        current.Header.Serial = serial;
        current.Header.Sequence = firstSequence + quint32(pages.size());
        current.Header.GranulePosition = packetEnded ? 0 : TOggPageHeader::NoGranule;
        pages.append(current);
        current = TOggPage();
        current.Header.Flags = nextContinued ? TOggPageHeader::FlagContinued : 0;
        packetEnded = false;
    };

    for (const QByteArray &packet : packets) {
        const QByteArray lacing = OggLacingValues(packet.size());
        qint64 offset = 0;
        for (qsizetype i = 0; i < lacing.size(); ++i) {
            // A full page is flushed only when another value needs room, so no empty page follows
            // one that was filled exactly. A packet of 65025 bytes starting on an empty page has
            // 256 values: 255 fill that page, which gets NoGranule, and the final 0 goes on a
            // continued page with no body and granule 0.
            if (current.Header.Segments.size() == TOggPageHeader::MaxSegments)
                flush(i > 0);
            const int len = quint8(lacing[i]);
            current.Header.Segments.append(lacing[i]);
            current.Body.append(packet.constData() + offset, len);
            offset += len;
        }
        packetEnded = true;
    }
    // An empty packet list still gives one empty page, which pages.last() needs.
    if (!current.Header.Segments.isEmpty() || pages.isEmpty())
        flush(false);
    // Must come before the CRCs are computed, because the checksum covers the flags.
    pages.last().Header.Flags |= lastFlags;
    for (TOggPage &page : pages)
        page.Header.CRC = qFromLittleEndian<quint32>(page.Render().constData() + 22);
    return pages;
}

void TOggPacketAssembler::AddPage(const TOggPageHeader &header, QByteArrayView body)
{
    ++m_pages;
    // A page that does not continue a packet drops any unfinished one (lost page).
    if (!(header.Flags & TOggPageHeader::FlagContinued)) {
        m_partial.clear();
        m_inPacket = false;
    }
    qint64 offset = 0;
    const qsizetype count = header.Segments.size();
    // Shared by both loops, so reading goes on right behind a skipped tail. With values 255, 40,
    // 30 the first 295 bytes are skipped and the 30-byte packet is kept.
    qsizetype i = 0;
    // The tail of a packet whose start was never seen is no packet of ours.
    if ((header.Flags & TOggPageHeader::FlagContinued) && !m_inPacket) {
        while (i < count) {
            const int len = quint8(header.Segments[i++]);
            offset += len;
            if (len < 255)
                break;
        }
    }
    for (; i < count; ++i) {
        const int len = quint8(header.Segments[i]);
        // A body shorter than its lacing values ends the page here; packets completed before this
        // point stay in Packets.
        if (offset + len > body.size())
            return;
        m_partial.append(body.data() + offset, len);
        offset += len;
        m_inPacket = true;
        if (len < 255) {
            TPacket packet;
            packet.Data = m_partial;
            packet.EndPage = m_pages;
            packet.EndsPage = (i == count - 1);
            Packets.append(packet);
            m_partial.clear();
            m_inPacket = false;
        }
    }
}
