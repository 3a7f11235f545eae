#include "MusepackAudioType.h"

#include <QByteArrayView>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr quint32 kSV7Magic = 0x072B504D; // "MP+" and 7

const char *const kChannelModeNames[] = {"Unknown", "Stereo", "Joint Stereo", "Mono"};
const char *const kProfileNames[] = {"Unknown", "Thumb", "Radio", "Standard", "Xtreme", "Insane", "Braindead"};

quint32 littleEndian32(const quint8 *b)
{
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

quint8 streamVersionOf(const TMPCHeader &h)
{
    if (h.W1 == kSV7Magic)
        return 7;
    switch ((h.Bytes[1] & 0x1F) >> 1) {
    case 3: return 4;
    case 7: return 5;
    case 11: return 6;
    default: return 0;
    }
}

quint8 profileOf(quint8 b10)
{
    switch (b10) {
    case 0x80: return 1;
    case 0x90: return 2;
    case 0xA0: return 3;
    case 0xB0: return 4;
    case 0xC0: return 5;
    case 0xD0: return 6;
    default: return 0;
    }
}

// Version 8 is a row of packets behind "MPCK": a two-letter key, the packet's
// size (key and size field included) and its payload.
constexpr int kSV8MaxNumberBytes = 9;
constexpr qint64 kSV8PacketHead = 2 + kSV8MaxNumberBytes;
// CRC, version, sample count, beginning silence and two bytes of fields.
constexpr qint64 kSV8StreamHeaderPayload = 4 + 1 + 2 * kSV8MaxNumberBytes + 2;
// The stream header comes first; a few other packets in front of it are passed over.
constexpr int kSV8PacketsBeforeHeader = 16;
constexpr quint32 kSV8SampleRates[] = {44100, 48000, 37800, 32000};
// A decoder spends at least one bit on every frame of this many samples.
constexpr quint64 kSV8FrameSamples = 1152;

// A version-8 number: seven bits a byte, most significant first, the top bit set
// on every byte but the last.
bool readSV8Number(QByteArrayView bytes, qsizetype &pos, quint64 &value)
{
    value = 0;
    for (int n = 0; n < kSV8MaxNumberBytes && pos < bytes.size(); ++n) {
        const quint8 b = quint8(bytes[pos++]);
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// A sample count as a damaged header may write it: longer than a number may be, or past 64
// bits (then *over is set and value holds its low bits); false when it does not end within
// the bytes.
bool readSV8Count(QByteArrayView bytes, qsizetype &pos, quint64 &value, bool *over)
{
    value = 0;
    *over = false;
    while (pos < bytes.size()) {
        const quint8 b = quint8(bytes[pos++]);
        *over = *over || (value >> 57) != 0;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

bool isSV8KeyLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

QString TMPCAudioType::ProfileName(int profile)
{
    if (profile < 0 || profile > 6)
        profile = 0;
    return QLatin1String(kProfileNames[profile]);
}

void TMPCAudioType::Reset()
{
    Valid = false;
    ChannelMode = ChannelUnknown;
    FileSize = 0;
    FrameCount = 0;
    BitRate = 0;
    StreamVersion = 0;
    Profile = 0;
    Header = TMPCHeader();
    SampleCount = 0;
    BeginningSilence = 0;
    SampleRate = 0;
    Channels = 0;
    APETagSize = 0;
}

// Finds the stream header packet behind the magic at start and takes its fields.
bool TMPCAudioType::readVersion8(QIODevice *stream, qint64 start)
{
    const qint64 size = stream->size();
    qint64 pos = start + 4;
    for (int packet = 0; packet < kSV8PacketsBeforeHeader && pos < size; ++packet) {
        const QByteArray bytes = ReadAudioStreamAt(stream, pos, kSV8PacketHead + kSV8StreamHeaderPayload);
        if (bytes.size() < 3 || !isSV8KeyLetter(bytes[0]) || !isSV8KeyLetter(bytes[1]))
            return false;
        qsizetype at = 2;
        quint64 packetSize = 0;
        if (!readSV8Number(bytes, at, packetSize) || packetSize < quint64(at) ||
            packetSize > quint64(size - pos))
            return false;
        const QByteArrayView key = QByteArrayView(bytes).first(2);
        if (key == "AP" || key == "SE")
            return false; // audio, or its end, before any stream header
        if (key != "SH") {
            pos += qint64(packetSize);
            continue;
        }
        const QByteArrayView payload =
            QByteArrayView(bytes).sliced(at, qMin<qint64>(qint64(packetSize), bytes.size()) - at);
        qsizetype p = 4; // behind the CRC
        quint64 samples = 0;
        quint64 silence = 0;
        bool countOver = false;
        if (payload.size() <= p || quint8(payload[p++]) != 8 ||
            !readSV8Count(payload, p, samples, &countOver) || !readSV8Number(payload, p, silence) ||
            payload.size() < p + 2)
            return false;
        const quint8 rateAndBands = quint8(payload[p]);
        const quint8 channelsAndFlags = quint8(payload[p + 1]);
        const int rateIndex = rateAndBands >> 5;
        // A count the stream's bytes cannot hold is damage: the length is not known, what
        // else the header tells stands.
        const quint64 frames = samples / kSV8FrameSamples + (samples % kSV8FrameSamples != 0);
        if (countOver || frames > quint64(size - start) * 8) {
            Damage = QStringLiteral(
                         "its Musepack stream header counts %1 samples, more than its %2 bytes can hold")
                         .arg(countOver ? QStringLiteral("over %1").arg(std::numeric_limits<quint64>::max())
                                        : QString::number(samples))
                         .arg(size - start);
            samples = 0;
            silence = 0;
        }
        // Indexes 4 to 7 name no rate; the format reserves them.
        if (Damage.isEmpty() && rateIndex >= int(std::size(kSV8SampleRates)))
            Damage =
                QStringLiteral("its Musepack stream header gives a sample rate index the format reserves "
                               "(%1)")
                    .arg(rateIndex);
        else if (Damage.isEmpty() && silence > samples)
            Damage = QStringLiteral("its Musepack stream header counts %1 samples of beginning silence, more "
                                    "than its %2 samples")
                         .arg(silence)
                         .arg(samples);
        if (!Damage.isEmpty()) {
            samples = 0;
            silence = 0;
        }
        SampleCount = samples;
        BeginningSilence = silence;
        SampleRate = rateIndex < int(std::size(kSV8SampleRates)) ? kSV8SampleRates[rateIndex] : 0;
        Channels = quint8((channelsAndFlags >> 4) + 1);
        const bool midSide = channelsAndFlags & 0x08;
        ChannelMode = Channels == 1   ? ChannelMono
                      : Channels == 2 ? (midSide ? ChannelJointStereo : ChannelStereo)
                                      : ChannelUnknown;
        return true;
    }
    return false;
}

qint64 TMPCAudioType::ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                     const QString &fileName)
{
    Q_UNUSED(fileName);
    HasID31 = hasID31;
    ID3v2Size = id3v2Size;
    Reset();
    ClearFindings();
    if (!stream)
        return -1;

    TMPCHeader header;
    bool version8 = false;
    try {
        QByteArray data = ReadAudioStreamAt(stream, qMax<qint64>(0, id3v2Size), 28);
        header.FileSize = stream->size();
        // The magic of version 8 alone says what the file is, however little follows it.
        version8 = data.startsWith("MPCK");
        if (data.size() < 12 && !version8) {
            NoStream = true;
            return -1;
        }
        data.resize(qMax<qsizetype>(data.size(), 12), '\0');
        const auto *b = reinterpret_cast<const quint8 *>(data.constData());
        std::copy(b, b + 12, header.Bytes.begin());
        header.W1 = littleEndian32(b);
        header.W2 = littleEndian32(b + 4);
        header.W3 = littleEndian32(b + 8);
    } catch (const std::exception &) {
        return -1;
    }

    if (version8) {
        const qint64 start = qMax<qint64>(0, id3v2Size);
        try {
            if (!readVersion8(stream, start)) {
                // The magic says version 8; nothing of its header can be told but the file's size.
                Reset();
                StreamVersion = 8;
                FileSize = header.FileSize;
                Damage = QStringLiteral("its Musepack stream header is damaged or cut short");
                return -1;
            }
            APETagSize = APETagSizeBefore(stream, start, header.FileSize - (hasID31 ? 128 : 0));
        } catch (const std::exception &) {
            Reset();
            return -1;
        }
        Header = header;
        Valid = Damage.isEmpty();
        StreamVersion = 8;
        FileSize = header.FileSize;
        return -1;
    }

    const quint8 version = streamVersionOf(header);
    if (header.FileSize <= 0 || version == 0) {
        NoStream = true;
        return -1;
    }

    Header = header;
    Valid = true;
    StreamVersion = version;
    FileSize = header.FileSize;
    if (version == 7)
        ChannelMode = (header.Bytes[11] & 0x40) ? ChannelJointStereo : ChannelStereo;
    else
        ChannelMode = (header.Bytes[2] & 0x7F) ? ChannelJointStereo : ChannelStereo;
    FrameCount = version == 4 ? (header.W2 >> 16) : header.W2;
    // As for version 8: a decoder spends at least one bit on every frame.
    if (const qint64 bytes = qMax<qint64>(0, header.FileSize - qMax<qint64>(0, id3v2Size));
        FrameCount > bytes * 8) {
        Damage =
            QStringLiteral("its Musepack stream header counts %1 frames, more than its %2 bytes can hold")
                .arg(FrameCount)
                .arg(bytes);
        FrameCount = 0;
        Valid = false;
    }
    BitRate = (version == 4 || version == 5) ? quint16(header.W1 >> 23) : 0;
    Profile = version == 7 ? profileOf(header.Bytes[10]) : 0;
    return -1;
}

bool TMPCAudioType::IsVBR() const
{
    return true;
}

QString TMPCAudioType::GetEncoder() const
{
    return QStringLiteral("MPC/MusePack SV%1").arg(StreamVersion);
}

QString TMPCAudioType::GetFormatText() const
{
    return QStringLiteral("SV%1 %2").arg(StreamVersion).arg(ProfileName(Profile));
}

quint16 TMPCAudioType::GetBitRate() const
{
    if (StreamVersion == 8) {
        const double seconds = GetDuration();
        if (seconds <= 0)
            return 0;
        const qint64 audioBytes = FileSize - ID3v2Size - (HasID31 ? 128 : 0) - APETagSize;
        const double rate = std::nearbyint(double(qMax<qint64>(0, audioBytes)) * 8.0 / seconds / 1000.0);
        return quint16(std::clamp(rate, 0.0, 65535.0));
    }
    if (FrameCount == 0)
        return 0;
    if (BitRate != 0)
        return BitRate;
    qint64 audioBytes = FileSize - ID3v2Size;
    if (HasID31)
        audioBytes -= 128;
    // 352.8 = 8 bits × 44100 Hz / 1000; nearbyint rounds a half to even.
    const double rate = std::nearbyint(352.8 / double(FrameCount) / 1152.0 * double(audioBytes));
    return quint16(std::clamp(rate, 0.0, 65535.0));
}

quint32 TMPCAudioType::GetSampleRate() const
{
    if (StreamVersion == 8)
        return SampleRate;
    return 44100;
}

QString TMPCAudioType::GetChannelModeText() const
{
    return QLatin1String(kChannelModeNames[ChannelMode <= ChannelMono ? ChannelMode : 0]);
}

quint8 TMPCAudioType::GetChannelMode() const
{
    return ChannelMode;
}

double TMPCAudioType::GetDuration() const
{
    if (StreamVersion == 8)
        return SampleRate == 0 || SampleCount <= BeginningSilence
                   ? 0.0
                   : double(SampleCount - BeginningSilence) / SampleRate;
    return double(FrameCount) * 1152 / 44100;
}

qint64 TMPCAudioType::GetFirstFramePosition() const
{
    return -1;
}

qint64 TMPCAudioType::GetFileSize() const
{
    return FileSize;
}

void TMPCAudioType::Assign(const TAbstractAudioType &source)
{
    const auto *other = dynamic_cast<const TMPCAudioType *>(&source);
    if (!other || other == this)
        return;
    AssignFindings(*other);
    ID3v2Size = other->ID3v2Size;
    HasID31 = other->HasID31;
    Valid = other->Valid;
    ChannelMode = other->ChannelMode;
    FileSize = other->FileSize;
    FrameCount = other->FrameCount;
    BitRate = other->BitRate;
    StreamVersion = other->StreamVersion;
    Profile = other->Profile;
    Header = other->Header;
    SampleCount = other->SampleCount;
    BeginningSilence = other->BeginningSilence;
    SampleRate = other->SampleRate;
    Channels = other->Channels;
    APETagSize = other->APETagSize;
}
