/*
 * Builds Musepack files byte by byte in memory, has TMPCAudioType read them and checks the figures
 * it then reports. The headers of versions 4 to 7 come from the helpers below, those of version 8
 * from the shared fixtures, and both reach the reader through readInto, which wraps the bytes in a
 * QBuffer. A fresh reader takes each input, so no figure carries over from one case to the next.
 * Where the return value is checked it is -1 for good and damaged input alike, so Valid, Damage
 * and the getters tell the outcome. Expected bit rates and lengths are mostly worked out in the
 * test from the built sizes and sample counts.
 */
#include "MusepackFixtures.h"
#include "tagmodel/ApeTagFixture.h"
#include "tagmodel/MusepackAudioType.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace mpcfixture;

namespace {

// Writes the lowest byte first: 10000 (0x2710) at offset 4 gives 0x10, 0x27, 0, 0 in bytes 4 to 7.
// The array must already reach at + 3.
void putLittleEndian32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// A stream-version-7 header: "MP+" 7, frame count, profile byte B10, flags byte B11.
QByteArray sv7Header(quint32 frameCount, quint8 b10, quint8 b11)
{
    QByteArray h(28, '\0');
    // The explicit length makes the replacement exactly four bytes for four, so the header stays
    // 28 bytes long and the offsets below hold.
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
    // Written lowest byte first, W1 puts b1 at offset 1 and b2 at offset 2. The lowest bit of the
    // bit rate shares offset 2 with b2, so b2 must stay below 0x80 and the bit rate below 512. For
    // example 192, 0x05 and 0x07 give 0x60050700, stored as 00 07 05 60.
    const quint32 w1 = (quint32(bitRate) << 23) | (quint32(b2) << 16) | (quint32(b1) << 8);
    putLittleEndian32(h, 0, w1);
    putLittleEndian32(h, 4, w2);
    return h;
}

// The buffer and its bytes are gone once this returns, so the getters called afterwards can rest
// only on what the reader kept. id3v2Size is the offset at which the stream starts, and hasID31
// announces a 128-byte block at the end.
qint64 readInto(TMPCAudioType &audio, const QByteArray &bytes, qint64 id3v2Size = 0, bool hasID31 = false)
{
    // QBuffer wants a pointer to an array it may change, hence the copy; it is declared before the
    // buffer so that it outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return audio.ReadFromStream(&buffer, id3v2Size, hasID31, QStringLiteral("test.mpc"));
}

} // namespace

TEST(MusepackStream, Version7)
{
    // The header's 28 bytes are taken off the filler to make the file exactly 5,000,000 bytes, the
    // size the bit rate below is worked from.
    const QByteArray file = sv7Header(10000, 0xA0, 0x00) + QByteArray(5000000 - 28, 'a');
    TMPCAudioType audio;
    EXPECT_EQ(readInto(audio, file), -1);
    EXPECT_TRUE(audio.Valid);
    EXPECT_EQ(audio.StreamVersion, 7);
    EXPECT_EQ(audio.FrameCount, 10000);
    EXPECT_NEAR(audio.GetDuration(), 261.2, 0.05);
    // Each frame holds 1,152 samples, so 10,000 frames at 44,100 Hz last about 261.22 seconds.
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
    // Header and filler again make 5,000,000 bytes, so the rate expected is that of the test above
    // (153.125, rounded to 153), although the file is 2,128 bytes longer. The flags byte 0x40 is
    // what turns Stereo into Joint Stereo.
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
    // The whole byte must match: 0xA0 is Standard, but 0xA1, with the same upper half, is Unknown.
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
        // Zero here skips the check of the bit rate in the loop, for the version that stores none.
        quint16 shownBitRate;
    };
    // Version 4 keeps its frame count in the upper half of W2, hence the shift by 16, while
    // versions 5 and 6 use the whole word. A nonzero B2 gives channel mode 2 in these rows, a zero
    // one gives 1. The largest count, 7000 frames, fits the 1,028 bytes built for each row, which
    // have 8,224 bits.
    const Case cases[] = {
        {0x06, 0x00, 128, 5000u << 16, 4, 5000, 1, 128},
        {0x07, 0x05, 192, 5000u << 16, 4, 5000, 2, 192},
        {0x0E, 0x00, 160, 7000, 5, 7000, 1, 160},
        {0x16, 0x01, 0, 7000, 6, 7000, 2, 0},
    };
    for (const Case &c : cases) {
        TMPCAudioType audio;
        // Bytes enough for the frames counted, a bit each at least.
        readInto(audio, oldHeader(c.b1, c.b2, c.bitRate, c.w2) + QByteArray(1000, 'a'));
        SCOPED_TRACE(c.version);
        EXPECT_TRUE(audio.Valid);
        EXPECT_EQ(audio.StreamVersion, c.version);
        EXPECT_EQ(audio.FrameCount, c.frames);
        EXPECT_EQ(audio.Profile, 0);
        if (c.shownBitRate)
            EXPECT_EQ(audio.GetBitRate(), c.shownBitRate);
        EXPECT_EQ(audio.GetEncoder(), QStringLiteral("MPC/MusePack SV%1").arg(c.version));
    }
    // Version 6 keeps no bit rate; it is worked out from the file size.
    TMPCAudioType sv6;
    readInto(sv6, oldHeader(0x16, 0, 0, 1000) + QByteArray(100000, 'a'));
    // The field keeps the header's zero; only the getter works a rate out, here 30.63 rounded to
    // 31.
    EXPECT_EQ(sv6.BitRate, 0);
    EXPECT_EQ(sv6.GetBitRate(), qRound(352.8 / 1000 / 1152 * (100000 + 28)));
}

TEST(MusepackStream, NotMusepack)
{
    // The lookalike's last byte has 7 in its lower half only, which is not enough for version 7.
    // The second input repeats 0x07, which as B1 would pass for version 4, but at 11 bytes it is
    // one short of the least the reader needs.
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
    // The header has only 28 bytes, so left(30) keeps it whole and the file comes to 128 bytes.
    // Starting at 120 leaves eight.
    readInto(shortTail, sv7Header(100, 0xA0, 0).left(30) + QByteArray(100, 'x'), 120);
    EXPECT_FALSE(shortTail.Valid);
}

// Version 8 ("MPCK"): the stream header packet gives the samples, the rate and the
// channels; the bit rate counts the bytes of the stream alone.
TEST(MusepackStream, Version8FromItsStreamHeader)
{
    struct Case {
        const char *name;
        TStreamHeader header;
        qint64 audioBytes;
        QByteArray beforeHeader; // packets between "MPCK" and the stream header
        double seconds;
        quint32 rate;
        const char *channelText;
    };
    // The header values are, in order, the sample count, the beginning silence in samples, the
    // rate index, the channels and the mid/side flag. Indexes 0 to 3 stand for 44,100, 48,000,
    // 37,800 and 32,000 Hz. Silence is taken off before the length is worked out: (161,000 -
    // 1,000) / 32,000 is 5 seconds. A count of zero is no damage; the file stays valid with no
    // length.
    const Case cases[] = {
        {"44.1 kHz, mid/side stereo", {441000, 0, 0, 2, true}, 200000, {}, 10.0, 44100, "Joint Stereo"},
        {"48 kHz, left/right stereo", {48000 * 3, 0, 1, 2, false}, 90000, {}, 3.0, 48000, "Stereo"},
        {"37.8 kHz, mono", {37800 * 7, 0, 2, 1, false}, 30000, {}, 7.0, 37800, "Mono"},
        {"32 kHz, beginning silence left out",
         {32000 * 5 + 1000, 1000, 3, 2, true},
         50000,
         {},
         5.0,
         32000,
         "Joint Stereo"},
        // Three hours: a sample count of five bytes.
        {"48 kHz, three hours",
         {48000ull * 10800, 0, 1, 2, true},
         400000,
         {},
         10800.0,
         48000,
         "Joint Stereo"},
        {"six channels", {44100 * 2, 0, 0, 6, false}, 20000, {}, 2.0, 44100, "Unknown"},
        {"a packet of another kind in front of the header",
         {44100 * 4, 0, 0, 2, true},
         40000,
         sv8Packet("XY", QByteArray(300, 'x')),
         4.0,
         44100,
         "Joint Stereo"},
        {"a size field longer than it needs",
         {44100, 0, 0, 2, true},
         10000,
         sv8Packet("XY", "abc", 3),
         1.0,
         44100,
         "Joint Stereo"},
        {"no sample count", {0, 0, 0, 2, true}, 10000, {}, 0.0, 44100, "Joint Stereo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = sv8Stream(c.header, c.audioBytes, c.beforeHeader);
        TMPCAudioType audio;
        EXPECT_EQ(readInto(audio, file), -1);
        EXPECT_TRUE(audio.Valid);
        EXPECT_EQ(audio.StreamVersion, 8);
        EXPECT_EQ(audio.GetEncoder(), QStringLiteral("MPC/MusePack SV8"));
        EXPECT_DOUBLE_EQ(audio.GetDuration(), c.seconds);
        EXPECT_EQ(audio.GetSampleRate(), c.rate);
        EXPECT_EQ(audio.GetChannelModeText(), QLatin1String(c.channelText));
        EXPECT_EQ(audio.GetFileSize(), file.size());
        EXPECT_TRUE(audio.IsVBR());
        // The whole file counts here because nothing but the stream is in it. With no length there
        // is nothing to divide by, and the reader is expected to give zero.
        const int kbps = c.seconds > 0 ? qRound(file.size() * 8 / c.seconds / 1000) : 0;
        EXPECT_EQ(audio.GetBitRate(), kbps);
    }
    // A rate index the format reserves is damage: no rate, no length, what else it tells stands.
    const QByteArray reserved = sv8Stream({44100, 0, 5, 2, true}, 10000);
    TMPCAudioType audio;
    EXPECT_EQ(readInto(audio, reserved), -1);
    EXPECT_FALSE(audio.Valid);
    EXPECT_EQ(audio.Damage,
              QStringLiteral("its Musepack stream header gives a sample rate index the format reserves (5)"));
    EXPECT_EQ(audio.GetDuration(), 0.0);
    EXPECT_EQ(audio.GetSampleRate(), 0u);
    EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Joint Stereo"));
    EXPECT_EQ(audio.GetFileSize(), reserved.size());
}

// The bytes in front of the stream (an ID3v2 tag) and behind it (an APE tag, an
// ID3v1 block) are no part of its bit rate.
TEST(MusepackStream, Version8BitRateCountsOnlyTheStream)
{
    const QByteArray stream = sv8Stream({44100 * 8, 0, 0, 2, true}, 160000);
    const QByteArray id3v2(3000, 't');
    const QByteArray ape = apefixture::apeTag({{"Title", QByteArray(500, 'a')}});
    const QByteArray id3v1 = QByteArray("TAG") + QByteArray(125, ' ');
    // The first 8 turns bytes into bits, the 8.0 is the length in seconds. At that length every
    // 1,000 bytes weigh 1 kbit/s, so counting the ID3v2 bytes by mistake would add 3.
    const int kbps = qRound(stream.size() * 8 / 8.0 / 1000);
    const struct {
        const char *name;
        QByteArray file;
        qint64 start;
        bool hasID31;
    } cases[] = {
        {"the stream alone", stream, 0, false},
        {"an ID3v2 tag in front", id3v2 + stream, id3v2.size(), false},
        {"an APE tag behind", stream + ape, 0, false},
        {"an APE tag and an ID3v1 block behind", stream + ape + id3v1, 0, true},
        {"all three", id3v2 + stream + ape + id3v1, id3v2.size(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMPCAudioType audio;
        // The arguments tell the reader of the ID3v2 tag and the ID3v1 block only; the APE tag it
        // has to find by itself.
        readInto(audio, c.file, c.start, c.hasID31);
        EXPECT_EQ(audio.StreamVersion, 8);
        EXPECT_DOUBLE_EQ(audio.GetDuration(), 8.0);
        EXPECT_EQ(audio.GetFileSize(), c.file.size());
        EXPECT_EQ(audio.GetBitRate(), kbps);
    }
}

// A damaged or cut version-8 header is said as damage; nothing of it is taken but what it
// tells truly (a sample count no file holds leaves the rate and channels it gives) and the
// file's size, and nothing runs past the bytes there are.
TEST(MusepackStream, Version8DamagedHeaders)
{
    const QByteArray good = sv8Stream({441000, 0, 0, 2, true}, 20000);
    // Where the stream header packet ends: the four bytes of "MPCK" plus the packet. The values
    // must stay the same as those in good, or the cuts below fall elsewhere.
    const qsizetype headerEnd = 4 + sv8Packet("SH", streamHeaderPayload({441000, 0, 0, 2, true})).size();
    TStreamHeader version7;
    version7.Samples = 441000;
    version7.Version = 7;
    QByteArray lowerCaseKey = good;
    // Offset 4 is the first byte behind "MPCK", so the packet key becomes "sH".
    lowerCaseKey[4] = 's';
    // A packet is a two-letter key, a size that counts key and size field too, and the payload.
    // Sizes and counts are stored seven bits to a byte, with the top bit set while more follow, so
    // runs of 0xFF or 0x81 never end. Offset 6 is the header's size field, where 5000 takes two
    // bytes instead of one. In the rows with "AP" or "SE" in front, a whole good header follows,
    // yet it must not be used.
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"the magic alone", QByteArray("MPCK")},
        {"the magic and a few bytes", QByteArray("MPCKSH\x0e\x00", 8)},
        {"audio before any stream header",
         QByteArray("MPCK") + sv8Packet("AP", QByteArray(100, 'a')) + good.mid(4)},
        {"the stream's end before any stream header", QByteArray("MPCK") + sv8Packet("SE", {}) + good.mid(4)},
        {"the header cut short", good.left(headerEnd - 3)},
        {"a header packet larger than the file", good.left(headerEnd).replace(6, 1, sv8Number(5000))},
        {"a header of another version",
         QByteArray("MPCK") + sv8Packet("SH", streamHeaderPayload(version7)) + QByteArray(100, 'a')},
        {"a size field that never ends", QByteArray("MPCKSH") + QByteArray(20, char(0xFF))},
        {"a header packet smaller than its key and size", QByteArray("MPCKSH\x02") + QByteArray(40, 'a')},
        {"a header whose sample count runs to its end",
         QByteArray("MPCK") + sv8Packet("SH", QByteArray(4, 'c') + "\x08" + QByteArray(12, char(0x81))) +
             QByteArray(40, 'a')},
        {"a key of no letters", lowerCaseKey},
        {"a packet size past the file in front of the header",
         QByteArray("MPCKXY") + sv8Number(1u << 20) + good.mid(4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMPCAudioType audio;
        EXPECT_EQ(readInto(audio, c.file), -1);
        EXPECT_FALSE(audio.Valid);
        EXPECT_EQ(audio.Damage, QStringLiteral("its Musepack stream header is damaged or cut short"));
        EXPECT_FALSE(audio.NoStream);
        // The four magic bytes alone settle the version, as the first row shows.
        EXPECT_EQ(audio.StreamVersion, 8);
        EXPECT_EQ(audio.GetDuration(), 0.0);
        EXPECT_EQ(audio.GetBitRate(), 0);
        EXPECT_EQ(audio.GetSampleRate(), 0u);
        EXPECT_EQ(audio.GetFileSize(), c.file.size());
    }
    // The count alone is damaged, however many bytes it takes: the rest of the header stands.
    const TStreamHeader mono32k{1, 0, 3, 1, false};
    const QByteArray sane = sv8Stream(mono32k, 20000);
    const qsizetype saneHeaderEnd = 4 + sv8Packet("SH", streamHeaderPayload(mono32k)).size();
    // Swaps the count in an otherwise good header. The payload opens with a four-byte checksum, so
    // mid(4) leaves the version at offset 0 and the count at offset 1. The checksum is then made
    // anew over the changed fields, which leaves the count as the only thing wrong.
    const auto counting = [&](const QByteArray &count) {
        QByteArray fields = streamHeaderPayload(mono32k).mid(4);
        fields.replace(1, 1, count); // behind the version; the sane count is one byte
        const quint32 crc = crc32(fields);
        QByteArray header;
        // The checksum is stored highest byte first, unlike the words of the older headers.
        for (int i = 3; i >= 0; --i)
            header.append(char(crc >> (8 * i)));
        return QByteArray("MPCK") + sv8Packet("SH", header + fields) + sane.mid(saneHeaderEnd);
    };
    // In the second row 0x81 gives 1 bit, the eight 0xFF bytes 56 and 0x7F the last 7, which makes
    // 64 ones. In the third, ten groups of seven zero bits follow a single one, which is 2^70;
    // such a count cannot be named exactly, so the message says "over" the largest 64-bit number.
    const struct {
        const char *name;
        QByteArray count;
        const char *said;
    } counts[] = {
        {"2^63 - 1", sv8Number((1ull << 63) - 1), "9223372036854775807"},
        {"2^64 - 1, in ten bytes", QByteArray("\x81") + QByteArray(8, char(0xFF)) + "\x7F",
         "18446744073709551615"},
        {"2^70, past 64 bits", QByteArray("\x81") + QByteArray(9, char(0x80)) + QByteArray(1, '\0'),
         "over 18446744073709551615"},
    };
    for (const auto &c : counts) {
        SCOPED_TRACE(c.name);
        const QByteArray absurd = counting(c.count);
        TMPCAudioType audio;
        EXPECT_EQ(readInto(audio, absurd), -1);
        EXPECT_FALSE(audio.Valid);
        EXPECT_EQ(
            audio.Damage,
            QStringLiteral("its Musepack stream header counts %1 samples, more than its %2 bytes can hold")
                .arg(QLatin1String(c.said))
                .arg(absurd.size()));
        EXPECT_EQ(audio.GetDuration(), 0.0);
        EXPECT_EQ(audio.GetBitRate(), 0);
        EXPECT_EQ(audio.GetSampleRate(), 32000u);
        EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Mono"));
        EXPECT_EQ(audio.GetFileSize(), absurd.size());
    }
}

// A sample count the stream's bytes cannot hold is damage, as every other damaged header:
// a decoder needs at least one bit for each frame of 1,152 samples. At that bound the
// header still reads; one sample more, and the count tells of damage.
TEST(MusepackStream, Version8SampleCountBoundByTheStreamsBytes)
{
    const auto stream = [](quint64 samples) { return sv8Stream({samples, 0, 0, 2, true}, 2000); };
    // The bound depends on the file's size, which in turn depends on how many bytes the count
    // takes. Some 2,000 bytes times 9,216 samples is over 18 million, and like 2^27 that lies
    // between 2^21 and 2^28, so both counts take four bytes. The assertion below guards this when
    // the stream's size is changed.
    const quint64 bound = quint64(stream(1ull << 27).size()) * 8 * 1152;
    ASSERT_EQ(stream(bound).size(), stream(1ull << 27).size());
    // At the bound every bit stands for one full frame; one more sample begins a frame for which
    // no bit is left.
    for (const quint64 samples : {bound, bound + 1}) {
        SCOPED_TRACE(samples);
        TMPCAudioType audio;
        readInto(audio, stream(samples));
        const bool held = samples == bound;
        EXPECT_EQ(audio.Valid, held);
        EXPECT_EQ(audio.Damage.isEmpty(), held);
        EXPECT_EQ(audio.StreamVersion, 8);
        EXPECT_EQ(audio.GetSampleRate(), 44100u);
        EXPECT_DOUBLE_EQ(audio.GetDuration(), held ? double(bound) / 44100 : 0.0);
    }
}
