#include "tagmodel/MusepackAudioType.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

void putLittleEndian32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// A stream-version-7 header: "MP+" 7, frame count, profile byte B10, flags byte B11.
QByteArray sv7Header(quint32 frameCount, quint8 b10, quint8 b11)
{
    QByteArray h(28, '\0');
    h.replace(0, 4, QByteArray("MP+\x07", 4));
    putLittleEndian32(h, 4, frameCount);
    h[10] = char(b10);
    h[11] = char(b11);
    return h;
}

// Stream versions 4 to 6: the version sits in bits of B1, the bit rate in the top nine bits of W1.
QByteArray oldHeader(quint8 b1, quint8 b2, quint16 bitRate, quint32 w2)
{
    QByteArray h(28, '\0');
    const quint32 w1 = (quint32(bitRate) << 23) | (quint32(b2) << 16) | (quint32(b1) << 8);
    putLittleEndian32(h, 0, w1);
    putLittleEndian32(h, 4, w2);
    return h;
}

qint64 readInto(TMPCAudioType &audio, const QByteArray &bytes, qint64 id3v2Size = 0, bool hasID31 = false)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return audio.ReadFromStream(&buffer, id3v2Size, hasID31, QStringLiteral("test.mpc"));
}

} // namespace

TEST(MusepackStream, Version7)
{
    const QByteArray file = sv7Header(10000, 0xA0, 0x00) + QByteArray(5000000 - 28, 'a');
    TMPCAudioType audio;
    EXPECT_EQ(readInto(audio, file), -1);
    EXPECT_TRUE(audio.Valid);
    EXPECT_EQ(audio.StreamVersion, 7);
    EXPECT_EQ(audio.FrameCount, 10000);
    EXPECT_NEAR(audio.GetDuration(), 261.2, 0.05);
    EXPECT_DOUBLE_EQ(audio.GetDuration(), 10000.0 * 1152 / 44100);
    EXPECT_EQ(audio.GetFormatText(), QStringLiteral("SV7 Standard"));
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("MPC/MusePack SV7"));
    EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Stereo"));
    EXPECT_EQ(audio.GetSampleRate(), 44100);
    EXPECT_TRUE(audio.IsVBR());
    EXPECT_EQ(audio.GetFirstFramePosition(), -1);
    EXPECT_EQ(audio.GetFileSize(), 5000000);
    // Round(352.8 / 10000 / 1152 × 5,000,000) = 153
    EXPECT_EQ(audio.GetBitRate(), 153);
}

TEST(MusepackStream, BitRateCountsOnlyAudioBytes)
{
    const qint64 tagSize = 2000;
    const QByteArray file = QByteArray(tagSize, 't') + sv7Header(10000, 0xA0, 0x40)
                            + QByteArray(5000000 - 28, 'a') + QByteArray(128, 'i');
    TMPCAudioType audio;
    readInto(audio, file, tagSize, true);
    EXPECT_TRUE(audio.Valid);
    EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Joint Stereo"));
    EXPECT_EQ(audio.GetBitRate(), 153);
}

TEST(MusepackStream, ProfilesByHeaderByte)
{
    const struct
    {
        quint8 b10;
        const char *format;
    } cases[] = {
        {0x80, "SV7 Thumb"},  {0x90, "SV7 Radio"},   {0xA0, "SV7 Standard"}, {0xB0, "SV7 Xtreme"},
        {0xC0, "SV7 Insane"}, {0xD0, "SV7 Braindead"}, {0xA1, "SV7 Unknown"}, {0x00, "SV7 Unknown"},
    };
    for (const auto &c : cases) {
        TMPCAudioType audio;
        readInto(audio, sv7Header(100, c.b10, 0));
        EXPECT_EQ(audio.GetFormatText(), QLatin1String(c.format));
    }
}

TEST(MusepackStream, OlderStreamVersions)
{
    struct Case
    {
        quint8 b1, b2;
        quint16 bitRate;
        quint32 w2;
        int version;
        qint64 frames;
        int channelMode;
        quint16 shownBitRate;
    };
    const Case cases[] = {
        {0x06, 0x00, 128, 5000u << 16, 4, 5000, 1, 128},
        {0x07, 0x05, 192, 5000u << 16, 4, 5000, 2, 192},
        {0x0E, 0x00, 160, 7000, 5, 7000, 1, 160},
        {0x16, 0x01, 0, 7000, 6, 7000, 2, 0},
    };
    for (const Case &c : cases) {
        TMPCAudioType audio;
        readInto(audio, oldHeader(c.b1, c.b2, c.bitRate, c.w2));
        SCOPED_TRACE(c.version);
        EXPECT_TRUE(audio.Valid);
        EXPECT_EQ(audio.StreamVersion, c.version);
        EXPECT_EQ(audio.FrameCount, c.frames);
        EXPECT_EQ(audio.GetChannelMode(), c.channelMode);
        EXPECT_EQ(audio.Profile, 0);
        if (c.shownBitRate)
            EXPECT_EQ(audio.GetBitRate(), c.shownBitRate);
        EXPECT_EQ(audio.GetEncoder(), QStringLiteral("MPC/MusePack SV%1").arg(c.version));
    }
    // Version 6 keeps no bit rate; it is worked out from the file size.
    TMPCAudioType sv6;
    readInto(sv6, oldHeader(0x16, 0, 0, 1000) + QByteArray(100000, 'a'));
    EXPECT_EQ(sv6.BitRate, 0);
    EXPECT_EQ(sv6.GetBitRate(), qRound(352.8 / 1000 / 1152 * (100000 + 28)));
}

TEST(MusepackStream, NotMusepack)
{
    const QByteArray lookalike = QByteArray("MP+\x17", 4) + QByteArray(24, '\0');
    const QByteArray cases[] = {lookalike, QByteArray(11, '\x07'), QByteArray(), QByteArray(40, 'x')};
    for (const QByteArray &bytes : cases) {
        TMPCAudioType audio;
        EXPECT_EQ(readInto(audio, bytes), -1);
        EXPECT_FALSE(audio.Valid);
        EXPECT_EQ(audio.StreamVersion, 0);
        EXPECT_EQ(audio.GetDuration(), 0.0);
        EXPECT_EQ(audio.GetBitRate(), 0);
        EXPECT_EQ(audio.GetEncoder(), QStringLiteral("MPC/MusePack SV0"));
        EXPECT_EQ(audio.GetFormatText(), QStringLiteral("SV0 Unknown"));
        EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Unknown"));
    }
    // Fewer than 12 bytes behind the position given.
    TMPCAudioType shortTail;
    readInto(shortTail, sv7Header(100, 0xA0, 0).left(30) + QByteArray(100, 'x'), 120);
    EXPECT_FALSE(shortTail.Valid);
}
