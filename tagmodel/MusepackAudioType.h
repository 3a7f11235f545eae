#pragma once

#include "AbstractAudioType.h"

#include <array>

// The first twelve bytes of a Musepack stream header, also seen as three
// little-endian 32-bit words.
struct TMPCHeader
{
    std::array<quint8, 12> Bytes{};
    quint32 W1 = 0;
    quint32 W2 = 0;
    quint32 W3 = 0;
    qint64 FileSize = 0;
};

// Stream properties of Musepack files, stream versions 4 to 8. Versions 4 to 7
// keep their properties in the first twelve bytes; version 8 ("MPCK") in its
// stream header packet.
class TMPCAudioType : public TAbstractAudioType
{
public:
    // Mono only for version 8, the first to record a channel count.
    enum { ChannelUnknown, ChannelStereo, ChannelJointStereo, ChannelMono };

    TMPCAudioType() = default;

    bool IsVBR() const override;
    QString GetEncoder() const override;
    QString GetFormatText() const override;
    quint16 GetBitRate() const override;
    quint32 GetSampleRate() const override;
    QString GetChannelModeText() const override;
    quint8 GetChannelMode() const override;
    double GetDuration() const override;
    qint64 GetFirstFramePosition() const override;
    qint64 GetFileSize() const override;
    // Always -1: the caller learns nothing from the result.
    qint64 ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                          const QString &fileName) override;
    void Assign(const TAbstractAudioType &source) override;

    static QString ProfileName(int profile);

    // File position of the stream header.
    qint64 ID3v2Size = 0;
    bool HasID31 = false;
    bool Valid = false;
    quint8 ChannelMode = ChannelUnknown;
    qint64 FileSize = 0;
    // Read from an unsigned 32-bit field, so never negative.
    qint64 FrameCount = 0;
    // kbit/s as stored by stream versions 4 and 5; 0 otherwise.
    quint16 BitRate = 0;
    quint8 StreamVersion = 0;
    quint8 Profile = 0;
    TMPCHeader Header;

    // Version 8 only: the stream header's sample count (per channel), the samples
    // a decoder drops at the start, the rate (0 for a rate the format does not
    // name) and the channel count; and the bytes of an APE tag behind the stream.
    quint64 SampleCount = 0;
    quint64 BeginningSilence = 0;
    quint32 SampleRate = 0;
    quint8 Channels = 0;
    qint64 APETagSize = 0;

private:
    void Reset();
    bool readVersion8(QIODevice *stream, qint64 start);
};
