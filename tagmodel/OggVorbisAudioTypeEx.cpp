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
bool countsSamples(const TOggPageHeader &header, quint32 serial)
{
    return header.Serial == serial && header.GranulePosition != TOggPageHeader::NoGranule &&
           header.GranulePosition <= quint64(std::numeric_limits<qint64>::max());
}

// The granule position of the stream's last page. A page may be up to 64 KiB
// long (encoders that flush once a second make such pages), and a tag may follow
// it, so the end of the file is searched backwards block by block, up to a bound.
// Where more follows the stream than that (a long tag, padding), the pages are
// walked from the front, each checked as it comes.
void findLastGranule(QIODevice *stream, TOggVorbisFileInfo &info)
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
            if (!ParseOggPageHeader(QByteArrayView(block).sliced(i), header) || !countsSamples(header, info.Serial))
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
            info.Samples = qint64(header.GranulePosition);
            return;
        }
        searched += end - start;
        end = start;
    }
    if (end <= floor)
        return;
    TOggPageWalk walk(stream, info.HeadersComplete ? info.HeaderEnd : floor);
    while (walk.Next())
        if (countsSamples(walk.Header(), info.Serial))
            info.Samples = qint64(walk.Header().GranulePosition);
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

    findLastGranule(stream, info);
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

    if (Samples > 0) {
        Duration = SampleRate ? double(Samples) / SampleRate : 0.0;
    } else if (BitRateNominal != 0 && ChannelMode != 0) {
        // Bytes of audio at the nominal rate; the channel count does not enter.
        Duration = double(FileSize - ID3v2Size) * 8.0 / (double(BitRateNominal) * 1000.0);
    }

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
