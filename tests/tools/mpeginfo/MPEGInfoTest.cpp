/*
 * Feeds byte streams built in memory to TMPEGInfoClass and checks what it reads from the first
 * frame and from a VBR header. Each case makes a ReadResult, whose constructor does the reading;
 * the tests then query its info member. The cases cover header arithmetic, the search for the
 * first frame behind junk, Xing and VBRI headers, and the guess at the encoder. Expected numbers
 * are mostly worked out from the Layer III frame formula, with fractions of a byte cut off.
 */
#include "tools/core/MPEGInfoClass.h"
#include "tests/tools/MPEGStreamBuilder.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace MPEGStreamBuilder;

namespace {

// The buffer lives only as long as the constructor, so the values queried later must have been
// taken over during the read. The bytes are copied because QBuffer wants an array it may change.
struct ReadResult {
    ReadResult(const QByteArray &bytes, qint64 startOffset)
    {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        start = info.ReadFromStream(&buffer, startOffset, false);
    }
    // A value the read does not return in these tests, so a result of 0 can be told from no
    // result.
    qint64 start = -1;
    TMPEGInfoClass info;
};

} // namespace

TEST(MPEGInfo, FrameLengthBitRateAndSampleRateFollowTheHeader)
{
    struct Case {
        const char *label;
        Header header;
        int size;
        int sampleRateIndex;
        int kbps;
        const char *version;
    };
    Header mpeg1;
    Header padded = mpeg1;
    padded.Padding = true;
    Header mpeg2;
    mpeg2.Version = 2;
    mpeg2.BitRateIndex = 8; // 64 kbit/s
    Header mpeg25 = mpeg2;
    mpeg25.Version = 0;
    mpeg25.BitRateIndex = 4; // 32 kbit/s
    // MPEG 1 uses the factor 144: 144 * 128000 / 44100 gives 417, and padding adds one byte. The
    // lower versions use 72: 72 * 64000 / 22050 gives 208, and so does half of both rates in the
    // last case.
    const Case cases[] = {
        {"MPEG 1 L3 128 44.1", mpeg1, 417, 0, 128, "MPEG 1"},
        {"padded", padded, 418, 0, 128, "MPEG 1"},
        {"MPEG 2 L3 64 22.05", mpeg2, 208, 0, 64, "MPEG 2"},
        {"MPEG 2.5 11025", mpeg25, 72 * 32000 / 11025, 0, 32, "MPEG 2.5"},
    };
    for (const Case &c : cases) {
        const ReadResult r(Frames(c.header, 20), 0);
        ASSERT_TRUE(r.info.IsFound()) << c.label;
        EXPECT_EQ(r.start, 0) << c.label;
        EXPECT_EQ(r.info.GetFrameSize(), c.size) << c.label;
        EXPECT_EQ(r.info.GetBitRate(), c.kbps) << c.label;
        EXPECT_EQ(r.info.GetVersionName(), QLatin1String(c.version)) << c.label;
        EXPECT_EQ(r.info.GetLayerName(), QLatin1String("Layer III")) << c.label;
        EXPECT_EQ(r.info.GetChannelModeName(), QLatin1String("Joint Stereo")) << c.label;
    }
}

TEST(MPEGInfo, MPEG25SampleRatesAreHalfOfMPEG2)
{
    // MPEG 2 has 22050, 24000 and 16000 Hz for these indexes. With 32 kbit/s the halved rates lead
    // to frames of 208, 192 and 288 bytes.
    const int expected[] = {11025, 12000, 8000};
    for (int index = 0; index < 3; ++index) {
        Header h;
        h.Version = 0;
        h.BitRateIndex = 4;
        h.SampleRateIndex = index;
        const ReadResult r(Frames(h, 20), 0);
        ASSERT_TRUE(r.info.IsFound()) << index;
        EXPECT_EQ(r.info.GetFrameSize(), 72 * 32000 / expected[index]) << index;
        // 20 frames of 72 × 8 bits per sample → duration from the table bit rate.
        EXPECT_NEAR(r.info.GetDuration(), 20.0 * r.info.GetFrameSize() * 8 / 32000, 1e-9) << index;
    }
}

TEST(MPEGInfo, FirstFrameBehindLongZeroRunsAndJunkIsFound)
{
    const QByteArray audio = Frames(Header(), 30);
    for (int zeros : {100 * 1024, 1024 * 1024, 1024 * 1024 + 77}) {
        const QByteArray id3 = ID3v2Tag(1034);
        // The search begins behind the tag, but the position returned counts from the start of the
        // stream, so the tag's length is part of the expected value.
        const ReadResult r(id3 + QByteArray(zeros, '\0') + audio, id3.size());
        ASSERT_TRUE(r.info.IsFound()) << zeros;
        EXPECT_EQ(r.start, id3.size() + zeros) << zeros;
        EXPECT_EQ(r.info.GetAudioStart(), id3.size() + zeros) << zeros;
        // The zeros must not enter the count: taken as audio, 1 MiB of them would add about 2500
        // frames.
        EXPECT_EQ(r.info.GetFrameCount(), 30) << zeros;
    }
    // Junk longer than the searched half of a block: the frame right behind it is
    // the first one, not one of the frames after it.
    for (int junk : {10, 1729, 1730, 1731, 5000}) {
        const ReadResult r(QByteArray(junk, 0x22) + audio, 0);
        ASSERT_TRUE(r.info.IsFound()) << junk;
        // The exact position matters, since a search that missed the first frame would still
        // succeed at junk + 417.
        EXPECT_EQ(r.start, junk) << junk;
    }
}

TEST(MPEGInfo, NothingFoundLeavesEverythingReset)
{
    // Zeros, bytes that form no sync and an empty stream have to end alike, with the values of an
    // object that has read nothing.
    for (const QByteArray &bytes : {QByteArray(200000, '\0'), QByteArray(9000, 0x33), QByteArray()}) {
        const ReadResult r(bytes, 0);
        EXPECT_FALSE(r.info.IsFound());
        EXPECT_EQ(r.start, 0);
        EXPECT_EQ(r.info.GetBitRate(), 0);
        EXPECT_EQ(r.info.GetDuration(), 0.0);
        EXPECT_EQ(r.info.GetFrameCount(), 0);
        EXPECT_EQ(r.info.GetEncoder(), QLatin1String("Unknown"));
    }
}

TEST(MPEGInfo, XingAndVBRIHeadersGiveFramesBitRateAndDuration)
{
    const Header h;
    // As many bytes as the headers count: a count the file cannot hold is a damaged header.
    const QByteArray rest = Frames(h, 1000);
    {
        // The rate follows from the header's two counts: 417 * 8 * 44100 / 1152 is 127.7 kbit/s,
        // which is rounded to 128. The duration uses the frames alone, 1152 samples each, about
        // 26.1 s.
        const ReadResult r(XingFrame(h, 1000, 1000 * 417) + rest, 0);
        ASSERT_TRUE(r.info.IsVBR());
        EXPECT_EQ(r.info.VBR().ID, QLatin1String("Xing"));
        EXPECT_EQ(r.info.GetFrameCount(), 1000);
        EXPECT_EQ(r.info.GetBitRate(), 128);
        EXPECT_NEAR(r.info.GetDuration(), 144.0 * 1000 * 8 / 44100, 1e-9);
        EXPECT_EQ(r.info.GetEncoder(), QLatin1String("LAME 3.90"));
    }
    {
        // The claim of 500 * 627 = 313500 bytes fits into the 417000 that follow, although the
        // frames there are smaller than the header says.
        const ReadResult r(VBRIFrame(h, 500, 500 * 627) + rest, 0);
        ASSERT_TRUE(r.info.IsVBR());
        EXPECT_EQ(r.info.VBR().ID, QLatin1String("VBRI"));
        EXPECT_EQ(r.info.VBR().Scale, 75);
        EXPECT_EQ(r.info.GetFrameCount(), 500);
        EXPECT_EQ(r.info.GetBitRate(), 192); // 627 bytes a frame at 44.1 kHz
        EXPECT_EQ(r.info.GetEncoderID(), TMPEGAudioType::EncoderFhG);
    }
    {
        // A header that counts no frames: the table's values.
        const QByteArray bytes = XingFrame(h, 0, 0) + rest;
        const ReadResult r(bytes, 0);
        ASSERT_TRUE(r.info.IsVBR());
        EXPECT_EQ(r.info.GetBitRate(), 128);
        // Without a frame count the length is estimated from all bytes of the stream, header frame
        // included, at the rate of the first frame.
        EXPECT_NEAR(r.info.GetDuration(), bytes.size() * 8.0 / 128 / 1000, 1e-9);
    }
}

TEST(MPEGInfo, EncoderGuesses)
{
    const Header h;
    struct Case {
        const char *label;
        QByteArray bytes;
        const char *encoder;
    };
    // Blade is guessed from header bits alone: constant 128 kbit/s, plain stereo, the original
    // flag and a CRC together. The audio used in the other cases is joint stereo.
    Header blade;
    blade.Mode = 0;
    blade.Original = true;
    blade.Crc = true;
    Header plain;
    const QByteArray audio = Frames(plain, 20);
    // "LAME3x90" lacks the dot where a version is expected, so the name is kept and the version
    // dropped. Unknown letters in a Xing header leave "Xing" itself. In constant-rate streams the
    // name is looked for near the end, where 20 more bytes may follow it.
    const Case cases[] = {
        {"Xing LAME3.90", XingFrame(h, 10, 4170, "LAME3.90") + audio, "LAME 3.90"},
        {"Xing LAME3x90", XingFrame(h, 10, 4170, "LAME3x90") + audio, "LAME"},
        {"Xing GOGO", XingFrame(h, 10, 4170, "GOGO0000") + audio, "GoGo"},
        {"Xing other", XingFrame(h, 10, 4170, "ABCDEFGH") + audio, "Xing"},
        {"CBR 128 stereo original CRC", Frames(blade, 20), "Blade"},
        {"CBR LAME at the end", audio + QByteArray("LAME3.97") + QByteArray(20, 0x11), "LAME 3.97"},
        {"CBR GOGO at the end", audio + QByteArray("GOGO") + QByteArray(20, 0x11), "GoGo"},
    };
    for (const Case &c : cases) {
        const ReadResult r(c.bytes, 0);
        ASSERT_TRUE(r.info.IsFound()) << c.label;
        EXPECT_EQ(r.info.GetEncoder(), QLatin1String(c.encoder)) << c.label;
    }
}
