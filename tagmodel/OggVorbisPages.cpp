#include "OggVorbisPages.h"

#include "AbstractAudioType.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <array>

namespace {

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

quint32 OggPageCRC(QByteArrayView data, quint32 crc)
{
    for (const char c : data)
        crc = kCrcTable[((crc >> 24) ^ quint8(c)) & 0xFF] ^ (crc << 8);
    return crc;
}

qint64 TOggPageHeader::BodySize() const
{
    qint64 total = 0;
    for (const char v : Segments)
        total += quint8(v);
    return total;
}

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
    TOggPageHeader h = Header;
    h.CRC = 0;
    QByteArray bytes = h.Serialize() + Body;
    const quint32 crc = OggPageCRC(bytes);
    qToLittleEndian<quint32>(crc, bytes.data() + 22);
    return bytes;
}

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
    header.Segments = QByteArray(bytes.data() + TOggPageHeader::FixedSize, segs);
    return true;
}

bool ReadOggPage(QIODevice *stream, qint64 pos, TOggPage &page, bool withBody)
{
    const QByteArray fixed = ReadAudioStreamAt(stream, pos, TOggPageHeader::FixedSize);
    if (fixed.size() < TOggPageHeader::FixedSize || !fixed.startsWith("OggS"))
        return false;
    const int segs = quint8(fixed[26]);
    const QByteArray head = fixed + ReadAudioStreamAt(stream, pos + TOggPageHeader::FixedSize, segs);
    TOggPageHeader header;
    if (!ParseOggPageHeader(head, header))
        return false;
    const qint64 bodySize = header.BodySize();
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

bool OggPageChecksumHolds(QByteArrayView page)
{
    if (page.size() < TOggPageHeader::FixedSize)
        return false;
    // The checksum is taken with its own field as zeros.
    static constexpr char kZeros[4] = {};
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
    m_bytes.remove(0, pos - m_start);
    m_start = pos;
    m_bytes += ReadAudioStreamAt(m_stream, m_start + m_bytes.size(), qMax(need - m_bytes.size(), kReadAhead));
    return pos + need <= m_start + m_bytes.size();
}

QString FindOggPageFault(QIODevice *stream, qint64 pos)
{
    const qint64 size = stream->size();
    TOggPageWindow window(stream, pos);
    const auto at = [](qint64 offset) { return QStringLiteral("offset %1").arg(offset); };

    QHash<quint32, quint32> nextSequence; // by serial
    int index = 0;                        // pages walked
    while (pos < size) {
        window.Fill(pos,
                    qMin<qint64>(size - pos, 4 + TOggPageHeader::FixedSize + TOggPageHeader::MaxSegments));
        const QByteArrayView here = window.From(pos);
        if (!here.startsWith("OggS")) {
            const qint64 rest = size - pos;
            if (index > 0 && rest == 128 && here.startsWith("TAG"))
                return QString(); // an ID3v1 block behind the stream
            return index == 0
                       ? QStringLiteral("there is no Ogg page at %1").arg(at(pos))
                       : QStringLiteral("page %1 does not lead to the next page: the %2 bytes at %3 are no "
                                        "Ogg page")
                             .arg(index)
                             .arg(rest)
                             .arg(at(pos));
        }
        ++index;
        TOggPageHeader header;
        if (size - pos < TOggPageHeader::FixedSize || !ParseOggPageHeader(here, header)) {
            if (size - pos >= TOggPageHeader::FixedSize && here.at(4) != 0)
                return QStringLiteral("page %1, at %2, has a version no Ogg page has")
                    .arg(index)
                    .arg(at(pos));
            return QStringLiteral("page %1, at %2, is cut short at the end of the file")
                .arg(index)
                .arg(at(pos));
        }
        const qint64 pageSize = header.PageSize();
        if (!window.Fill(pos, pageSize))
            return QStringLiteral("page %1, at %2, is cut short at the end of the file")
                .arg(index)
                .arg(at(pos));
        if (!OggPageChecksumHolds(window.From(pos).first(pageSize)))
            return QStringLiteral("page %1, at %2, does not hold the checksum of its bytes")
                .arg(index)
                .arg(at(pos));
        const auto expected = nextSequence.constFind(header.Serial);
        if (!(header.Flags & TOggPageHeader::FlagFirst) && expected != nextSequence.cend() &&
            header.Sequence != expected.value())
            return QStringLiteral(
                       "page %1, at %2, is numbered %3 where %4 was due (a page is missing or out of "
                       "place)")
                .arg(index)
                .arg(at(pos))
                .arg(header.Sequence)
                .arg(expected.value());
        nextSequence.insert(header.Serial, header.Sequence + 1);
        pos += pageSize;
    }
    return QString();
}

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
            if (current.Header.Segments.size() == TOggPageHeader::MaxSegments)
                flush(i > 0);
            const int len = quint8(lacing[i]);
            current.Header.Segments.append(lacing[i]);
            current.Body.append(packet.constData() + offset, len);
            offset += len;
        }
        packetEnded = true;
    }
    if (!current.Header.Segments.isEmpty() || pages.isEmpty())
        flush(false);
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
