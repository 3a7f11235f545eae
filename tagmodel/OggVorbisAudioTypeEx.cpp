#include "OggVorbisAudioTypeEx.h"

#include "ID32FrameHeader.h"
#include "RegularFile.h"
#include "TagText.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

// Headers with more comment data than this are not taken apart.
constexpr qint64 kMaxHeaderBytes = 64 * 1024 * 1024;

const char kIdentHeader[] = "\x01vorbis";

// Whether the page carries a granule position a length can be taken from.
bool holdsGranule(const TOggPageHeader &header)
{
    return header.GranulePosition != TOggPageHeader::NoGranule &&
           header.GranulePosition <= quint64(std::numeric_limits<qint64>::max());
}

bool isIdentificationPage(const TOggPageHeader &header, QByteArrayView body)
{
    return (header.Flags & TOggPageHeader::FlagFirst) && body.size() >= 30 &&
           body.startsWith(QByteArrayView(kIdentHeader, 7));
}

// The pages from a position on, in file order. Unlike the strict walk of the
// rewrite, bytes that are no whole page with its checksum (a damaged page, a gap)
// are passed over up to the next page that is one.
class TOggLooseScan {
public:
    TOggLooseScan(QIODevice *stream, qint64 pos) : m_stream(stream), m_pos(pos), m_size(stream->size()) {}

    bool Next(TOggPageHeader &header, QByteArrayView &body)
    {
        while (m_pos < m_size) {
            if (!fill(m_pos, TOggPageHeader::FixedSize + TOggPageHeader::MaxSegments))
                return false;
            const QByteArrayView here = at(m_pos);
            if (here.startsWith("OggS") && ParseOggPageHeader(here, header) &&
                fill(m_pos, header.PageSize()) && at(m_pos).size() >= header.PageSize() &&
                OggPageChecksumHolds(at(m_pos).first(header.PageSize()))) {
                body = at(m_pos).sliced(header.HeaderSize(), header.BodySize());
                m_pos += header.PageSize();
                return true;
            }
            // On to the next "OggS", a block at a time (each block overlapping the one
            // before by the pattern's length less one).
            for (qint64 from = m_pos + 1;;) {
                if (!fill(from, kBlock))
                    return false;
                const qsizetype hit = at(from).indexOf("OggS");
                if (hit >= 0) {
                    m_pos = from + hit;
                    break;
                }
                const qint64 blockEnd = m_blockStart + m_block.size();
                if (blockEnd >= m_size) {
                    m_pos = m_size;
                    break;
                }
                from = qMax(from + 1, blockEnd - 3);
            }
        }
        return false;
    }

private:
    static constexpr qint64 kBlock = 256 * 1024;

    QByteArrayView at(qint64 pos) const { return QByteArrayView(m_block).sliced(pos - m_blockStart); }
    // Whether the bytes from pos on are in the block, need of them unless the file ends first.
    bool fill(qint64 pos, qint64 need)
    {
        const qint64 want = qMin(need, m_size - pos);
        if (pos >= m_blockStart && pos + want <= m_blockStart + m_block.size())
            return true;
        m_block = ReadAudioStreamAt(m_stream, pos, qMax(want, kBlock));
        m_blockStart = pos;
        return m_block.size() >= want && want > 0;
    }

    QIODevice *m_stream;
    qint64 m_pos;
    qint64 m_size;
    QByteArray m_block;
    qint64 m_blockStart = 0;
};

// Every page from the headers on: the last granule position of the Vorbis stream
// and, where other Vorbis streams begin behind it (chained links), of each of those.
void walkLinks(QIODevice *stream, TOggVorbisFileInfo &info)
{
    TOggLooseScan scan(stream, info.HeadersComplete ? info.HeaderEnd : qMax<qint64>(0, info.SecondPagePos));
    quint32 serial = info.Serial;
    TOggPageHeader header;
    QByteArrayView body;
    while (scan.Next(header, body)) {
        // The stream's own identification page lies in front of where the walk starts.
        if (isIdentificationPage(header, body)) {
            info.LaterLinks.append({qFromLittleEndian<quint32>(body.data() + 12), 0});
            serial = header.Serial;
        } else if (header.Serial == serial && holdsGranule(header)) {
            (info.LaterLinks.isEmpty() ? info.Samples : info.LaterLinks.last().Samples) =
                qint64(header.GranulePosition);
        }
    }
}

// The granule position of the stream's last page. A page may be up to 64 KiB
// long (encoders that flush once a second make such pages), and a tag may follow
// it, so the end of the file is searched backwards block by block, up to a bound.
// Where more follows the stream than that (a long tag, padding), or the last page
// is another stream's (a chained link), the pages are walked from the front.
void findLength(QIODevice *stream, TOggVorbisFileInfo &info)
{
    const qint64 floor = qMax<qint64>(0, info.SecondPagePos);
    // A header found in one block may run into the next: keep a page's worth.
    constexpr qint64 kOverlap = TOggPageHeader::FixedSize + TOggPageHeader::MaxSegments;
    qint64 end = info.FileSize;
    // Most last pages are a few KiB: the first block is small, later ones larger.
    qint64 block = 8 * 1024;
    for (qint64 searched = 0; end > floor && searched < TOggVorbisAudioTypeEx::GranuleScanLimit;
         block = qMin(block * 4, TOggVorbisAudioTypeEx::GranuleScanBlock)) {
        const qint64 start = qMax(floor, end - block);
        const QByteArray block =
            ReadAudioStreamAt(stream, start, qMin(info.FileSize, end + kOverlap) - start);
        for (qsizetype i = qMin<qsizetype>(end - start, block.size()) - 1; i >= 0; --i) {
            if (block.at(i) != 'O' || !QByteArrayView(block).sliced(i).startsWith("OggS"))
                continue;
            TOggPageHeader header;
            if (!ParseOggPageHeader(QByteArrayView(block).sliced(i), header) || !holdsGranule(header))
                continue;
            // Audio bytes may spell "OggS" by chance: only a whole page with its
            // checksum counts.
            const qint64 at = start + i;
            if (at + header.PageSize() > info.FileSize)
                continue;
            const QByteArray page = i + header.PageSize() <= block.size()
                                        ? block.mid(i, header.PageSize())
                                        : ReadAudioStreamAt(stream, at, header.PageSize());
            if (page.size() != header.PageSize())
                continue;
            if (!OggPageChecksumHolds(page))
                continue;
            if (header.Serial != info.Serial)
                return walkLinks(stream, info);
            info.Samples = qint64(header.GranulePosition);
            return;
        }
        searched += end - start;
        end = start;
    }
    if (end > floor)
        walkLinks(stream, info);
}

} // namespace

qint64 GetID32SizeForOgg(QIODevice *stream)
{
    const QByteArray head = ReadAudioStreamAt(stream, 0, 10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    TID32Header header;
    header.Version = quint8(head[3]);
    header.Flags = quint8(head[5]);
    header.TagSize = ID32Bytes::DecodeSyncSafe32(reinterpret_cast<const uint8_t *>(head.constData() + 6));
    const qint64 size = header.GetTotalSize();
    return size > stream->size() ? 0 : size;
}

bool ReadOggFileInfo(QIODevice *stream, TOggVorbisFileInfo &info)
{
    info = TOggVorbisFileInfo();
    info.FileSize = stream->size();
    info.ID3v2Size = GetID32SizeForOgg(stream);

    // The Vorbis stream among the streams the file begins with. The pages in front of
    // the audio are read once, the page behind the beginnings looked at twice.
    TOggPageReader reader(stream, info.ID3v2Size);
    const QList<TOggPage> beginnings = ReadOggBeginningPages(reader, info.ID3v2Size);
    const TOggPage *identPage = nullptr;
    TOggPacketAssembler assembler;
    for (const TOggPage &page : beginnings) {
        const QByteArrayView first = QByteArrayView(page.Body).first(qMin<qint64>(page.Body.size(), 8));
        if (first.startsWith("fishead"))
            info.SkeletonVersion =
                page.Body.size() >= 10 ? qFromLittleEndian<quint16>(page.Body.constData() + 8) : 1;
        if (identPage || !first.startsWith(QByteArrayView(kIdentHeader, 7)))
            continue;
        assembler.AddPage(page.Header, page.Body);
        if (!assembler.Packets.isEmpty() && assembler.Packets.first().Data.size() >= 30)
            identPage = &page;
        else
            assembler = TOggPacketAssembler();
    }
    info.StreamCount = int(beginnings.size());
    if (!identPage)
        return false;
    info.FirstPage = identPage->Header;
    info.Serial = identPage->Header.Serial;
    const TOggPacketAssembler::TPacket &ident = assembler.Packets.first();
    info.Identification = ident.Data;
    const auto *id = reinterpret_cast<const uchar *>(ident.Data.constData());
    info.Channels = id[11];
    info.SampleRate = qFromLittleEndian<quint32>(id + 12);
    info.NominalBitRate = qFromLittleEndian<qint32>(id + 20);
    info.IdentAloneOnFirstPage = assembler.Packets.size() == 1 && ident.EndsPage;
    info.Valid = true;

    // The comment and setup packets, from the pages of this stream that follow;
    // the pages of other streams among them are noted where they stand.
    info.SecondPagePos = identPage->Position + identPage->Header.PageSize();
    qint64 pos = info.SecondPagePos;
    qint64 assembled = 0;
    bool firstOfRest = true;
    QList<TOggVorbisFileInfo::THeaderPage> region;
    while (assembler.Packets.size() < 3 && pos < info.FileSize && assembled <= kMaxHeaderBytes) {
        TOggPage next;
        if (!reader.ReadPage(pos, next))
            break;
        const bool vorbis = next.Header.Serial == info.Serial;
        region.append({pos, next.Header.PageSize(), vorbis});
        pos += next.Header.PageSize();
        assembled += next.Body.size();
        if (!vorbis) {
            if (next.Header.Flags & TOggPageHeader::FlagFirst)
                ++info.StreamCount;
            continue;
        }
        if (firstOfRest) {
            info.SecondPageSequence = next.Header.Sequence;
            info.SecondPageContinues = next.Header.Flags & TOggPageHeader::FlagContinued;
            firstOfRest = false;
        }
        ++info.HeaderPageCount;
        info.LastHeaderPageFlags = next.Header.Flags;
        assembler.AddPage(next.Header, next.Body);
    }

    if (assembler.Packets.size() >= 2) {
        info.HasComments = TVorbisCommentPacket::Parse(assembler.Packets.at(1).Data, info.Comment);
    }
    if (assembler.Packets.size() >= 3) {
        const TOggPacketAssembler::TPacket &setup = assembler.Packets.at(2);
        info.HeadersComplete = true;
        info.SetupPacket = setup.Data;
        // The page that completed the setup packet must hold nothing more.
        info.SetupEndsPage = setup.EndsPage && assembler.Packets.size() == 3;
        info.HeaderEnd = pos;
        info.HeaderRegion = region;
    }

    if (info.HeadersComplete) {
        TOggPageHeader first;
        const QByteArray head = ReadAudioStreamAt(stream, info.HeaderEnd,
                                                  TOggPageHeader::FixedSize + TOggPageHeader::MaxSegments);
        if (ParseOggPageHeader(head, first) && first.Serial == info.Serial && holdsGranule(first)) {
            info.FirstAudioGranule = qint64(first.GranulePosition);
            info.FirstAudioPageEnd = info.HeaderEnd + first.PageSize();
        }
    }
    findLength(stream, info);
    return true;
}

QString TOggVorbisAudioTypeEx::GetFormatText() const
{
    return QStringLiteral("Ogg Vorbis");
}

QString TOggVorbisAudioTypeEx::GetChannelModeText() const
{
    return ChannelCountText(ChannelMode);
}

void TOggVorbisAudioTypeEx::Reset()
{
    Comments.clear();
    FileSize = 0;
    ChannelMode = 0;
    SampleRate = 0;
    BitRateNominal = 0;
    Samples = 0;
    ID3v2Size = 0;
    LaterLinksSeconds = 0;
    Duration = 0;
    Vendor.clear();
    TrackNumber = 0;
    TrackTotal = 0;
    SeparateTrackTotal = 0;
    CommentsRead = false;
}

void TOggVorbisAudioTypeEx::TakeFileInfo(const TOggVorbisFileInfo &info)
{
    FileSize = info.FileSize;
    ChannelMode = info.Channels;
    SampleRate = info.SampleRate;
    BitRateNominal = info.NominalBitRate > 0
                         ? quint16(qMin<qint64>((qint64(info.NominalBitRate) + 500) / 1000, 0xFFFF))
                         : 0;
    Samples = info.Samples;
    ID3v2Size = info.ID3v2Size;
}

// A Vorbis packet takes at least the one byte of its lacing value and gives at most
// half of the longest block the format has: the bytes bound the samples.
void TOggVorbisAudioTypeEx::TakeLength(const TOggVorbisFileInfo &info)
{
    constexpr qint64 kMostSamplesPerByte = 8192 / 2;
    const qint64 bytes = qMax<qint64>(0, FileSize - ID3v2Size);
    const auto mayHold = [&](qint64 samples, qint64 inBytes) {
        return samples / kMostSamplesPerByte <= inBytes;
    };
    // A stream recorded from a broadcast carries on the broadcast's count, which its first
    // audio page shows beyond what the bytes up to it hold: its length is what it adds to
    // that count.
    if (info.FirstAudioGranule > 0 && info.FirstAudioGranule <= Samples &&
        !mayHold(info.FirstAudioGranule, info.FirstAudioPageEnd - ID3v2Size))
        Samples -= info.FirstAudioGranule;
    const auto countDamage = [&](qint64 samples) {
        return QStringLiteral("the last page of its Ogg Vorbis stream counts %1 samples, more than its %2 "
                              "bytes can hold")
            .arg(samples)
            .arg(bytes);
    };
    if (Damage.isEmpty() && !mayHold(Samples, bytes))
        Damage = countDamage(Samples);
    for (qsizetype i = 0; Damage.isEmpty() && i < info.LaterLinks.size(); ++i) {
        const TOggVorbisFileInfo::TLink &link = info.LaterLinks.at(i);
        if (!mayHold(link.Samples, bytes))
            Damage = countDamage(link.Samples);
        else if (link.SampleRate == 0 || link.SampleRate > kMaxSampleRate)
            Damage = QStringLiteral("the Vorbis identification header of its link %1 gives an impossible "
                                    "sample rate (%2 Hz)")
                         .arg(i + 2)
                         .arg(link.SampleRate);
        else
            LaterLinksSeconds += double(link.Samples) / link.SampleRate;
    }
    // What is damaged tells no length.
    if (!Damage.isEmpty()) {
        Samples = 0;
        LaterLinksSeconds = 0;
        return;
    }
    if (Samples > 0) {
        Duration = (SampleRate ? double(Samples) / SampleRate : 0.0) + LaterLinksSeconds;
    } else if (BitRateNominal != 0 && ChannelMode != 0) {
        // Bytes of audio at the nominal rate; the channel count does not enter.
        Duration = double(bytes) * 8.0 / (double(BitRateNominal) * 1000.0);
    }
}

qint64 TOggVorbisAudioTypeEx::ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                             const QString &fileName)
{
    FileName = fileName;
    HasID31 = hasID31;
    ID3v2SizeGiven = id3v2Size != 0 ? id3v2Size + 10 : 0;
    Reset();
    ClearFindings();

    TOggVorbisFileInfo info;
    bool ok = false;
    try {
        if (stream && stream->isReadable()) {
            ok = ReadOggFileInfo(stream, info);
        } else {
            QFile file;
            if (RegularFile::Open(file, fileName, QIODevice::ReadOnly))
                ok = ReadOggFileInfo(&file, info);
        }
    } catch (const EAudioStreamError &) {
        ok = false;
    }

    QList<QString> values(VorbisKnownCommentNames().size());
    QList<bool> taken(values.size(), false);
    NoStream = !ok;
    if (ok) {
        TakeFileInfo(info);
        // No audio has a rate of none or one no sound card plays: the header is damaged, and
        // neither the rate nor a length from it is known.
        if (SampleRate == 0 || SampleRate > kMaxSampleRate) {
            Damage =
                QStringLiteral("its Vorbis identification header gives an impossible sample rate (%1 Hz)")
                    .arg(SampleRate);
            SampleRate = 0;
        }
        if (info.HasComments) {
            CommentsRead = true;
            Vendor = TrimTagText(UTF8ToWide(info.Comment.Vendor));
            for (const QByteArray &entry : info.Comment.Entries) {
                const QString name = TVorbisCommentPacket::EntryName(entry);
                if (name.isEmpty() && !entry.contains('=')) {
                    if (Vendor.isEmpty())
                        Vendor = TrimTagText(UTF8ToWide(entry));
                    continue;
                }
                const QString upper = name.toUpper();
                if (SeparateTrackTotal == 0 &&
                    (upper == QLatin1String("TRACKTOTAL") || upper == QLatin1String("TOTALTRACKS")))
                    SeparateTrackTotal =
                        qMax(0, TagNumber(UTF8ToWide(TVorbisCommentPacket::EntryValue(entry))));
                const int k = VorbisKnownCommentIndex(name);
                if (k < 0 || taken[k])
                    continue; // the first of a repeated name is shown, as other readers do
                values[k] = TrimTagText(UTF8ToWide(TVorbisCommentPacket::EntryValue(entry)));
                taken[k] = true;
            }
        }
    }

    if (ok)
        TakeLength(info);

    const QStringList &names = VorbisKnownCommentNames();
    for (int k = 0; k < names.size(); ++k)
        Comments.append(TTagItem{names.at(k), values.at(k)});

    // A bare track number says nothing about the total.
    const TTagNumberPair track = TagNumberPair(GetVorbisComment(*this, QStringLiteral("TRACKNUMBER")));
    TrackNumber = track.Number;
    TrackTotal = track.Total != 0 ? track.Total : SeparateTrackTotal;
    return -1;
}

void TOggVorbisAudioTypeEx::Assign(const TAbstractAudioType &source)
{
    const auto *other = dynamic_cast<const TOggVorbisAudioTypeEx *>(&source);
    if (!other || other == this)
        return;
    AssignFindings(*other);
    Comments = other->Comments;
    HasID31 = other->HasID31;
    ID3v2SizeGiven = other->ID3v2SizeGiven;
    FileName = other->FileName;
    FileSize = other->FileSize;
    ChannelMode = other->ChannelMode;
    SampleRate = other->SampleRate;
    BitRateNominal = other->BitRateNominal;
    Samples = other->Samples;
    ID3v2Size = other->ID3v2Size;
    LaterLinksSeconds = other->LaterLinksSeconds;
    Duration = other->Duration;
    Vendor = other->Vendor;
    TrackNumber = other->TrackNumber;
    TrackTotal = other->TrackTotal;
    SeparateTrackTotal = other->SeparateTrackTotal;
    CommentsRead = other->CommentsRead;
}

void TOggVorbisAudioTypeEx::AddComment(const QString &name, const QString &value)
{
    Comments.append(TTagItem{name.toUpper(), value});
}

bool TOggVorbisAudioTypeEx::ClearAllCommentsInFile(const QString &fileName, const QString &extra,
                                                   QString *errorText)
{
    for (TTagItem &item : Comments)
        item.Value.clear();
    return WriteVorbisCommentsToFile(*this, fileName, extra, errorText);
}

QString GetVorbisComment(const TOggVorbisAudioTypeEx &object, const QString &name)
{
    for (const TTagItem &item : object.Comments) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return item.Value;
    }
    return QString();
}

void SetVorbisComment(TOggVorbisAudioTypeEx &object, const QString &name, const QString &value)
{
    for (TTagItem &item : object.Comments) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) {
            item.Value = value;
            return;
        }
    }
}

bool HasAnyVorbisComment(const TOggVorbisAudioTypeEx &object)
{
    for (const TTagItem &item : object.Comments) {
        if (!item.Value.isEmpty())
            return true;
    }
    return false;
}
