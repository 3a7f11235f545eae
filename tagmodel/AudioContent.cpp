#include "AudioContent.h"

#include "ID31Object.h"
#include "ID32FrameHeader.h"
#include "Lyrics3Object.h"
#include "MPEGAudioType.h"
#include "MusepackAudioType.h"
#include "OggVorbisPages.h"
#include "RegularFile.h"

#include "platform/AsfHeader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <functional>

namespace {

// Further ID3v2 tags may follow the first; decoders skip them all.
constexpr int kMaxLeadingTags = 16;
constexpr qint64 kHeadSize = 64;

QString kindText(TAudioContentKind kind)
{
    switch (kind) {
    case TAudioContentKind::NoAudio:
        return QStringLiteral("no audio");
    case TAudioContentKind::MPEG:
        return QStringLiteral("MPEG audio");
    case TAudioContentKind::Musepack:
        return QStringLiteral("Musepack audio");
    case TAudioContentKind::OggVorbis:
        return QStringLiteral("Ogg Vorbis audio");
    case TAudioContentKind::WMA:
        return QStringLiteral("WMA audio");
    case TAudioContentKind::Other:
        break;
    }
    return QStringLiteral("data of a kind this program does not know");
}

void setKind(TAudioContent &content, TAudioContentKind kind, const QString &name = QString())
{
    content.Kind = kind;
    content.Name = name.isEmpty() ? kindText(kind) : name;
}

// Kinds this program does not read, by their first bytes.
QString otherKindByHead(const QByteArray &head)
{
    static const struct {
        int Offset;
        const char *Magic;
        const char *Name;
    } kinds[] = {
        {0, "fLaC", "FLAC audio"},      {0, "MAC ", "Monkey's Audio"}, {0, "wvpk", "WavPack audio"},
        {0, "TTA1", "True Audio"},      {4, "ftyp", "MP4 audio"},      {0, ".snd", "Sun audio"},
        {0, "#!AMR", "AMR audio"},      {0, "caff", "Core Audio"},     {0, "DSD ", "DSD audio"},
        {0, "FRM8", "DSD audio"},       {0, "MThd", "MIDI data"},      {0, "ADIF", "AAC audio"},
        {0, "OFR ", "OptimFROG audio"}, {0, "ajkg", "Shorten audio"},  {0, "APETAGEX", "an APE tag"},
    };
    for (const auto &k : kinds) {
        if (QByteArrayView(head).sliced(qMin<qsizetype>(k.Offset, head.size())).startsWith(k.Magic))
            return QLatin1String(k.Name);
    }
    if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return QStringLiteral("AIFF audio");
    return QString();
}

// Frames chained one behind the other from pos: each header must pass accept and
// give the length of its frame (0 for none). Whether minFrames of them follow one
// another, or fewer fill the bytes up to end exactly.
bool framesChain(QFile &file, qint64 pos, qint64 end, int minFrames,
                 const std::function<qint64(const QByteArray &header)> &lengthOf)
{
    for (int frames = 0; frames < minFrames; ++frames) {
        if (pos == end && frames >= 2)
            return true;
        if (!file.seek(pos))
            return false;
        const qint64 length = lengthOf(file.read(16));
        if (length <= 0 || pos + length > end)
            return false;
        pos += length;
    }
    return true;
}

// AAC in ADTS frames: the sync word with the layer bits 00 (which MPEG audio leaves
// unused), and several frames of the same stream, each where the one before says it
// ends. One damaged MPEG frame header reads like the first of them; the second tells.
bool holdsADTSFrames(QFile &file, qint64 pos, qint64 end)
{
    QByteArray first;
    return framesChain(file, pos, end, 3, [&](const QByteArray &h) -> qint64 {
        const auto *b = reinterpret_cast<const uchar *>(h.constData());
        if (h.size() < 7 || b[0] != 0xFF || (b[1] & 0xF6) != 0xF0 || ((b[2] >> 2) & 0x0F) >= 13)
            return 0;
        // The fields every frame of one stream repeats: version, profile, rate, channels.
        const QByteArray fixed =
            QByteArray(1, char(b[1])).append(char(b[2] & 0xFD)).append(char(b[3] & 0xC0));
        if (first.isEmpty())
            first = fixed;
        else if (fixed != first)
            return 0;
        const qint64 length = (qint64(b[3] & 0x03) << 11) | (qint64(b[4]) << 3) | (b[5] >> 5);
        const qint64 headerSize = (b[1] & 0x01) ? 7 : 9;
        return length > headerSize ? length : 0;
    });
}

// MPEG audio in free format: the bit-rate field 0, so the frame length is not in the
// header and the reader of stream properties finds no frame. The same header repeats
// at the encoder's fixed frame length (one padding slot more or less).
bool holdsFreeFormatMPEG(QFile &file, qint64 pos, qint64 end)
{
    constexpr qint64 kSearch = 64 * 1024;
    constexpr qint64 kMaxFrame = 8 * 1024;
    if (!file.seek(pos))
        return false;
    const QByteArray bytes = file.read(qMin(end - pos, kSearch + 3 * kMaxFrame));
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const auto freeHeader = [&](qint64 at) {
        return at + 4 <= bytes.size() && b[at] == 0xFF && (b[at + 1] & 0xE0) == 0xE0 &&
               ((b[at + 1] >> 3) & 3) != 1 && ((b[at + 1] >> 1) & 3) != 0 && (b[at + 2] >> 4) == 0 &&
               ((b[at + 2] >> 2) & 3) != 3;
    };
    // The same stream: all but the padding and private bits and the mode extension.
    const auto sameStream = [&](qint64 a, qint64 c) {
        return freeHeader(c) && b[a + 1] == b[c + 1] && (b[a + 2] & 0xFC) == (b[c + 2] & 0xFC) &&
               (b[a + 3] & 0xCF) == (b[c + 3] & 0xCF);
    };
    for (qint64 at = 0; at < qMin<qint64>(bytes.size(), kSearch); ++at) {
        if (!freeHeader(at))
            continue;
        const qint64 slot = ((b[at + 1] >> 1) & 3) == 3 ? 4 : 1; // layer I pads in four-byte slots
        for (qint64 length = 24; length <= kMaxFrame && at + length + 4 <= bytes.size(); ++length) {
            if (!sameStream(at, at + length))
                continue;
            // Two more frames, each of that length or one slot more or less.
            qint64 next = at + length;
            int found = 1;
            for (; found < 3; ++found) {
                qint64 step = -1;
                for (const qint64 candidate : {length, length + slot, length - slot})
                    if (sameStream(at, next + candidate)) {
                        step = candidate;
                        break;
                    }
                if (step < 0)
                    break;
                next += step;
            }
            if (found == 3)
                return true;
        }
    }
    return false;
}

// The first packets of the streams the file begins with tell their codecs: the
// file holds Ogg Vorbis when any of them is Vorbis (a Skeleton stream or another
// stream may stand in front of it).
void classifyOgg(QFile &file, qint64 pos, const QByteArray &head, TAudioContent &content)
{
    QList<QByteArray> packets;
    for (const TOggPage &page : ReadOggBeginningPages(&file, pos))
        packets << page.Body;
    if (packets.isEmpty()) {
        // Not even the first page is whole: its first bytes must do.
        const int segments = head.size() > 26 ? quint8(head[26]) : 0;
        if (head.size() > 27 + segments)
            packets << head.mid(27 + segments);
    }
    QString other;
    for (const QByteArray &packet : std::as_const(packets)) {
        if (packet.startsWith(QByteArrayView("\x01vorbis", 7))) {
            setKind(content, TAudioContentKind::OggVorbis);
            return;
        }
        QString name;
        if (packet.startsWith("OpusHead"))
            name = QStringLiteral("Ogg Opus audio");
        else if (packet.startsWith("\177FLAC"))
            name = QStringLiteral("Ogg FLAC audio");
        else if (packet.startsWith("Speex"))
            name = QStringLiteral("Ogg Speex audio");
        else if (packet.startsWith("\x80theora"))
            name = QStringLiteral("Ogg Theora video");
        if (other.isEmpty())
            other = name;
    }
    setKind(content, TAudioContentKind::Other,
            other.isEmpty() ? QStringLiteral("an Ogg stream that is no Vorbis audio") : other);
}

// A RIFF file holds MPEG audio when its WAVE format says so (or it is RIFF MP3).
void classifyRiff(QFile &file, qint64 start, TAudioContent &content)
{
    file.seek(start);
    const QByteArray riff = file.read(4096);
    setKind(content, TAudioContentKind::Other, QStringLiteral("RIFF data"));
    if (riff.mid(8, 4) == "RMP3") {
        setKind(content, TAudioContentKind::MPEG);
        return;
    }
    if (riff.mid(8, 4) != "WAVE")
        return;
    content.Name = QStringLiteral("WAV audio");
    qint64 pos = 12;
    while (pos + 10 <= riff.size()) {
        const quint32 size = qFromLittleEndian<quint32>(riff.constData() + pos + 4);
        if (riff.mid(pos, 4) == "fmt ") {
            const quint16 format = qFromLittleEndian<quint16>(riff.constData() + pos + 8);
            // 0x50 MPEG audio, 0x55 MPEG layer III.
            if (format == 0x50 || format == 0x55)
                setKind(content, TAudioContentKind::MPEG);
            return;
        }
        pos += 8 + qint64(size) + (size & 1);
    }
}

// A 2.4 tag that announces a footer ends ten bytes later than its size says; but
// decoders skip those ten bytes only when the rest of the header reads as it should
// (an announced extended header must be there). What would make them disagree.
QString footerDamage(QFile &file, qint64 tagStart, qint64 tagSize, quint8 flags)
{
    if (!file.seek(tagStart + 10 + tagSize) || file.read(3) != "3DI")
        return QStringLiteral("the header of its ID3v2 tag announces a footer that is not there");
    if (flags & 0x40) {
        if (!file.seek(tagStart + 10))
            return QStringLiteral("the file ends inside its ID3v2 tag");
        const QByteArray field = file.read(4);
        const qint64 extended =
            field.size() < 4
                ? -1
                : ID32Bytes::DecodeSyncSafe32(reinterpret_cast<const uint8_t *>(field.constData()));
        if (extended < 4 || extended > tagSize)
            return QStringLiteral(
                "the header of its ID3v2 tag announces an extended header that is not there");
    }
    return QString();
}

} // namespace

TAudioContent ProbeAudioContent(const QString &fileName)
{
    TAudioContent content;
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly)) {
        content.Unreadable = true;
        return content;
    }
    const qint64 size = file.size();

    // The ID3v2 tags in front. The first one's size is where every writer takes
    // the audio to start, so that size must be one a decoder reads the same way.
    qint64 pos = 0;
    for (int i = 0; i < kMaxLeadingTags; ++i) {
        if (!file.seek(pos))
            break;
        const QByteArray header = file.read(10);
        if (!header.startsWith("ID3"))
            break;
        TID32Header tag;
        QString damage;
        if (!tag.ReadFromBytes(QByteArrayView(header).sliced(3)))
            damage = QStringLiteral("the file ends inside the header of its ID3v2 tag");
        else if (tag.Version == 0xFF || tag.Revision == 0xFF || !tag.SizeLegal)
            damage = QStringLiteral("the header of its ID3v2 tag is damaged (a version or size byte no "
                                    "ID3v2 header holds)");
        qint64 total = 0;
        if (damage.isEmpty()) {
            total = tag.GetTotalSize();
            if (pos + total > size)
                damage = QStringLiteral("its ID3v2 tag claims %1 bytes, but only %2 follow where it starts")
                             .arg(total)
                             .arg(size - pos);
            else if (tag.HasFooter())
                damage = footerDamage(file, pos, tag.TagSize, tag.Flags);
        }
        if (!damage.isEmpty()) {
            if (i == 0)
                content.TagDamage = damage;
            break;
        }
        pos += total;
    }
    content.AudioStart = pos;

    // Where the audio ends: in front of the ID3v1 block and the Lyrics3 tag.
    qint64 audioEnd = size;
    const bool hasID31 = size - pos >= TID31Object::BlockSize && TID31Object::HasTag(&file);
    if (hasID31)
        audioEnd -= TID31Object::BlockSize;
    TLyrics3Object lyrics3;
    if (lyrics3.FindTag(&file, hasID31 ? TID31Object::BlockSize : 0, pos))
        audioEnd -= lyrics3.TagSize;
    if (audioEnd <= pos || !file.seek(pos)) {
        setKind(content, TAudioContentKind::NoAudio);
        return content;
    }
    const QByteArray head = file.read(kHeadSize);

    try {
        if (head.startsWith("OggS")) {
            classifyOgg(file, pos, head, content);
            return content;
        }
        if (head.startsWith(Asf::HeaderObject.ToBytes())) {
            setKind(content, TAudioContentKind::WMA);
            return content;
        }
        if (head.startsWith("MPCK") || head.startsWith("MP+")) {
            setKind(content, TAudioContentKind::Musepack);
            return content;
        }
        if (head.startsWith("RIFF")) {
            classifyRiff(file, pos, content);
            return content;
        }
        if (const QString other = otherKindByHead(head); !other.isEmpty()) {
            setKind(content, TAudioContentKind::Other, other);
            return content;
        }
        if (holdsADTSFrames(file, pos, audioEnd)) {
            setKind(content, TAudioContentKind::Other, QStringLiteral("AAC audio"));
            return content;
        }
        // Musepack before version 7 has no signature: its reader's test decides,
        // as it does when the file is read.
        const QString ext = QFileInfo(fileName).suffix().toUpper();
        if (ext == QLatin1String("MPC") || ext == QLatin1String("MP+")) {
            TMPCAudioType musepack;
            musepack.ReadFromStream(&file, pos, hasID31, fileName);
            if (musepack.StreamVersion >= 4 && musepack.StreamVersion <= 6) {
                setKind(content, TAudioContentKind::Musepack);
                return content;
            }
        }
        // MPEG audio as its reader finds it: past zero bytes and junk, or in the middle.
        TMPEGAudioType mpeg;
        if (mpeg.ReadFromStream(&file, pos, hasID31, fileName) == -1) {
            const qint64 looked = qint64(TMPEGAudioType::MaxZeroBlocks) * TMPEGAudioType::ZeroBlockSize;
            setKind(content, TAudioContentKind::NoAudio,
                    audioEnd - pos <= looked
                        ? QStringLiteral("nothing but zero bytes where its audio should be")
                        : QStringLiteral("zero bytes over the first %1 KiB where its audio should be")
                              .arg(looked / 1024));
            content.ZeroFilled = true;
            return content;
        }
        if (mpeg.Frame.Found || holdsFreeFormatMPEG(file, pos, audioEnd)) {
            setKind(content, TAudioContentKind::MPEG);
            return content;
        }
    } catch (const EAudioStreamError &) {
        content.Unreadable = true;
        return content;
    }
    setKind(content, TAudioContentKind::Other);
    return content;
}

namespace {

QString notWrittenText(const QString &fileName, const TAudioContent &content)
{
    return QStringLiteral("%1 was not changed: it holds %2, and tags are written only into MPEG audio, "
                          "Musepack and Ogg Vorbis files.")
        .arg(fileName, content.Name);
}

} // namespace

QString WhyNoID3TagsMayBeWritten(const QString &fileName)
{
    const TAudioContent content = ProbeAudioContent(fileName);
    if (content.Unreadable)
        return QString();
    if (!content.TagDamage.isEmpty())
        return QStringLiteral("%1 was not changed: %2, so where its audio starts is not known.")
            .arg(fileName, content.TagDamage);
    switch (content.Kind) {
    case TAudioContentKind::NoAudio:
    case TAudioContentKind::MPEG:
    case TAudioContentKind::Musepack:
        return QString();
    case TAudioContentKind::OggVorbis:
    case TAudioContentKind::WMA:
        return QStringLiteral("%1 holds %2, which takes no ID3 tags; the file was not changed.")
            .arg(fileName, content.Name);
    case TAudioContentKind::Other:
        break;
    }
    return notWrittenText(fileName, content);
}

QString WhyNoVorbisCommentsMayBeWritten(const QString &fileName)
{
    const TAudioContent content = ProbeAudioContent(fileName);
    if (content.Unreadable || content.Kind == TAudioContentKind::OggVorbis)
        return QString();
    if (content.Kind == TAudioContentKind::Other || content.Kind == TAudioContentKind::NoAudio)
        return notWrittenText(fileName, content);
    return QStringLiteral(
               "%1 was not changed: it holds %2, not the Ogg Vorbis audio its name says; Vorbis comments "
               "are written only into Ogg Vorbis files.")
        .arg(fileName, content.Name);
}
