#include "MusepackAudioType.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kSV7Magic = 0x072B504D; // "MP+" and 7

const char *const kChannelModeNames[] = {"Unknown", "Stereo", "Joint Stereo"};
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
}

qint64 TMPCAudioType::ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                     const QString &fileName)
{
    Q_UNUSED(fileName);
    HasID31 = hasID31;
    ID3v2Size = id3v2Size;
    Reset();
    if (!stream)
        return -1;

    TMPCHeader header;
    try {
        const QByteArray data = ReadAudioStreamAt(stream, qMax<qint64>(0, id3v2Size), 28);
        header.FileSize = stream->size();
        if (data.size() < 12)
            return -1;
        const auto *b = reinterpret_cast<const quint8 *>(data.constData());
        std::copy(b, b + 12, header.Bytes.begin());
        header.W1 = littleEndian32(b);
        header.W2 = littleEndian32(b + 4);
        header.W3 = littleEndian32(b + 8);
    } catch (const std::exception &) {
        return -1;
    }

    const quint8 version = streamVersionOf(header);
    if (header.FileSize <= 0 || version == 0)
        return -1;

    Header = header;
    Valid = true;
    StreamVersion = version;
    FileSize = header.FileSize;
    if (version == 7)
        ChannelMode = (header.Bytes[11] & 0x40) ? ChannelJointStereo : ChannelStereo;
    else
        ChannelMode = (header.Bytes[2] & 0x7F) ? ChannelJointStereo : ChannelStereo;
    FrameCount = version == 4 ? (header.W2 >> 16) : header.W2;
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
    return 44100;
}

QString TMPCAudioType::GetChannelModeText() const
{
    return QLatin1String(kChannelModeNames[ChannelMode <= 2 ? ChannelMode : 0]);
}

quint8 TMPCAudioType::GetChannelMode() const
{
    return ChannelMode;
}

double TMPCAudioType::GetDuration() const
{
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
}
