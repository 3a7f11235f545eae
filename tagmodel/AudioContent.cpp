#include "AudioContent.h"

#include "ID31Object.h"
#include "ID32FrameHeader.h"
#include "Lyrics3Object.h"
#include "MPEGAudioType.h"
#include "MusepackAudioType.h"
#include "RegularFile.h"

#include "platform/AsfHeader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Further ID3v2 tags may follow the first; decoders skip them all.
constexpr int kMaxLeadingTags = 16;
constexpr qint64 kHeadSize = 64;

QString kindText(TAudioContentKind kind)
{
    switch (kind) {
    case TAudioContentKind::OggVorbis:
        return QStringLiteral("Ogg Vorbis audio");
    case TAudioContentKind::WMA:
        return QStringLiteral("WMA audio");
    default:
        return QString();
    }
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
    // ADTS: the sync word with the layer bits 00, which MPEG audio leaves unused.
    if (head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xF6) == 0xF0)
        return QStringLiteral("AAC audio");
    return QString();
}

// The first bytes of the first page's packet tell the codec of an Ogg stream.
void classifyOgg(const QByteArray &head, TAudioContent &content)
{
    const int segments = head.size() > 26 ? quint8(head[26]) : 0;
    const QByteArray packet = head.size() > 27 + segments ? head.mid(27 + segments) : QByteArray();
    if (packet.startsWith(QByteArrayView("\x01vorbis", 7))) {
        content.Kind = TAudioContentKind::OggVorbis;
        content.Name = kindText(content.Kind);
        return;
    }
    content.Kind = TAudioContentKind::Other;
    if (packet.startsWith("OpusHead"))
        content.Name = QStringLiteral("Ogg Opus audio");
    else if (packet.startsWith("\177FLAC"))
        content.Name = QStringLiteral("Ogg FLAC audio");
    else if (packet.startsWith("Speex"))
        content.Name = QStringLiteral("Ogg Speex audio");
    else
        content.Name = QStringLiteral("an Ogg stream that is no Vorbis audio");
}

// A RIFF file holds MPEG audio when its WAVE format says so (or it is RIFF MP3).
void classifyRiff(QFile &file, qint64 start, TAudioContent &content)
{
    file.seek(start);
    const QByteArray riff = file.read(4096);
    content.Kind = TAudioContentKind::Other;
    content.Name = QStringLiteral("RIFF data");
    if (riff.mid(8, 4) == "RMP3") {
        content.Kind = TAudioContentKind::MPEG;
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
                content.Kind = TAudioContentKind::MPEG;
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
        content.Kind = TAudioContentKind::NoAudio;
        return content;
    }
    const QByteArray head = file.read(kHeadSize);

    if (head.startsWith("OggS")) {
        classifyOgg(head, content);
        return content;
    }
    if (head.startsWith(Asf::HeaderObject.ToBytes())) {
        content.Kind = TAudioContentKind::WMA;
        content.Name = kindText(content.Kind);
        return content;
    }
    if (head.startsWith("MPCK") || head.startsWith("MP+")) {
        content.Kind = TAudioContentKind::Musepack;
        return content;
    }
    if (head.startsWith("RIFF")) {
        classifyRiff(file, pos, content);
        return content;
    }
    if (const QString other = otherKindByHead(head); !other.isEmpty()) {
        content.Kind = TAudioContentKind::Other;
        content.Name = other;
        return content;
    }
    try {
        // Musepack before version 7 has no signature: its reader's test decides,
        // as it does when the file is read.
        const QString ext = QFileInfo(fileName).suffix().toUpper();
        if (ext == QLatin1String("MPC") || ext == QLatin1String("MP+")) {
            TMPCAudioType musepack;
            musepack.ReadFromStream(&file, pos, hasID31, fileName);
            if (musepack.StreamVersion >= 4 && musepack.StreamVersion <= 6) {
                content.Kind = TAudioContentKind::Musepack;
                return content;
            }
        }
        // MPEG audio as its reader finds it: past zero bytes and junk, or in the middle.
        TMPEGAudioType mpeg;
        if (mpeg.ReadFromStream(&file, pos, hasID31, fileName) == -1) {
            content.Kind = TAudioContentKind::NoAudio;
            return content;
        }
        if (mpeg.Frame.Found) {
            content.Kind = TAudioContentKind::MPEG;
            return content;
        }
    } catch (const EAudioStreamError &) {
        content.Unreadable = true;
        return content;
    }
    content.Kind = TAudioContentKind::Other;
    content.Name = QStringLiteral("data of a kind it does not know");
    return content;
}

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
    return QStringLiteral("%1 was not changed: it holds %2, and tags are written only into MPEG audio, "
                          "Musepack and Ogg Vorbis files.")
        .arg(fileName, content.Name);
}
