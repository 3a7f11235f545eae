/*
 * Builds MPEG audio streams in memory and checks what TMPEGAudioType makes of them, from single
 * header bytes up to whole files. The header and table tests call the decoding functions and
 * static lookups directly; the stream tests go through readInto, which passes a QBuffer to
 * ReadFromStream and leaves the results in the caller's object. The payload steers the outcome:
 * with zeros a first frame can pass as an information frame, while other bytes make the search
 * confirm it by the header that follows. Each read uses a fresh reader, so nothing carries over
 * from an earlier one.
 */
#include "MpegFixtures.h"
#include "tagmodel/MPEGAudioType.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace mpegfixture;

namespace {

struct ReadResult
{
    qint64 result = 0;
    TMPEGAudioType audio;
};

// Reads the stream properties of bytes held in memory.
qint64 readInto(TMPEGAudioType &audio, const QByteArray &bytes, qint64 id3v2Size = 0,
                bool hasID31 = false)
{
    // QBuffer wants a pointer to a non-const array, hence the copy. Copy and buffer end with this
    // call, so getters used afterwards must rely on what the reader stored.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return audio.ReadFromStream(&buffer, id3v2Size, hasID31, QStringLiteral("test.mp3"));
}

// The pointer leads into the array's own data and holds only while that array lives unchanged, so
// callers keep the header in a named variable.
const quint8 *u8(const QByteArray &bytes)
{
    return reinterpret_cast<const quint8 *>(bytes.constData());
}

} // namespace

TEST(MpegFrameHeader, RecognisesOnlyValidHeaders)
{
    struct Case
    {
        quint8 b1, b2, b3;
        bool valid;
        const char *why;
    };
    // Each rejected case spoils one bit field. 0xDB starts with 110 where the sync needs 111, 0xEB
    // has version bits 01, 0xF9 has layer bits 00, and 0x9C has sample rate bits 11.
    const Case cases[] = {
        {0xFB, 0x90, 0x00, true, "MPEG-1 Layer III"},
        {0xF5, 0x80, 0x00, true, "MPEG-2 Layer II"},
        {0xE3, 0x10, 0x00, true, "MPEG-2.5 Layer III"},
        {0xDB, 0x90, 0x00, false, "sync bits incomplete"},
        {0xEB, 0x90, 0x00, false, "reserved version"},
        {0xF9, 0x90, 0x00, false, "reserved layer"},
        {0xFB, 0x00, 0x00, false, "free bit rate"},
        {0xFB, 0xF0, 0x00, false, "bad bit rate"},
        {0xFB, 0x9C, 0x00, false, "reserved sample rate"},
        {0xFB, 0x90, 0x02, false, "reserved emphasis"},
    };
    for (const Case &c : cases) {
        const QByteArray h = header(c.b1, c.b2, c.b3);
        EXPECT_EQ(IsMPEGFrameHeader(u8(h)), c.valid) << c.why;
    }
    // Written out as hex because header() puts 0xFF in front; here the first byte is 0xFE.
    const QByteArray notSynced = QByteArray::fromHex("FEFB9000");
    EXPECT_FALSE(IsMPEGFrameHeader(u8(notSynced)));
}

TEST(MpegFrameHeader, DecodesEveryField)
{
    // MPEG-1 Layer I with CRC, 448 kbit/s, 32 kHz, padding, private; dual channel,
    // mode extension 3, copyright, original, emphasis 3.
    const QByteArray h = header(0xFE, 0xEB, 0xBF);
    const TMPEGFrame f = DecodeMPEGFrameHeader(u8(h));
    // The IDs are the raw bit values of the header, not the usual numbers: version 3 is MPEG-1 and
    // layer 3 is Layer I.
    EXPECT_EQ(f.VersionID, 3);
    EXPECT_EQ(f.LayerID, 3);
    // The lowest bit of 0xFE is 0, which in MPEG means a CRC follows. The field is thus true when
    // the header's bit is clear.
    EXPECT_TRUE(f.ProtectionBit);
    EXPECT_EQ(f.BitRateID, 14);
    EXPECT_EQ(f.SampleRateID, 2);
    EXPECT_TRUE(f.PaddingBit);
    EXPECT_TRUE(f.PrivateBit);
    EXPECT_EQ(f.ModeID, 2);
    EXPECT_EQ(f.ModeExtensionID, 3);
    EXPECT_TRUE(f.CopyrightBit);
    EXPECT_TRUE(f.OriginalBit);
    EXPECT_EQ(f.EmphasisID, 3);
    // Decoding alone does not set Found, even for a valid header.
    EXPECT_FALSE(f.Found);
    // 48 × 448000 / 32000 + 4 bytes of Layer I padding.
    EXPECT_EQ(TMPEGAudioType::FrameLengthOf(f), 672 + 4);
}

TEST(MpegTables, BitRatesSampleRatesAndCoefficients)
{
    struct Case
    {
        int version, layer, bitRateID, kbps;
    };
    // Version and layer are raw header values: 3, 2 and 0 stand for MPEG-1, 2 and 2.5, and layers
    // 3, 2 and 1 for I, II and III. The reserved version 1, the reserved layer 0 and the indexes 0
    // and 15 have no rate and must give 0.
    const Case rates[] = {
        {3, 3, 14, 448}, {3, 2, 14, 384}, {3, 1, 14, 320}, {3, 1, 1, 32},
        {2, 3, 14, 256}, {2, 2, 14, 160}, {2, 1, 1, 8},    {0, 1, 8, 64},
        {0, 3, 9, 144},  {1, 1, 9, 0},    {3, 0, 9, 0},    {3, 1, 0, 0},
        {3, 1, 15, 0},
    };
    for (const Case &c : rates)
        EXPECT_EQ(TMPEGAudioType::BitRateOf(c.version, c.layer, c.bitRateID), c.kbps)
            << c.version << "/" << c.layer << "/" << c.bitRateID;

    EXPECT_EQ(TMPEGAudioType::SampleRateOf(3, 0), 44100);
    EXPECT_EQ(TMPEGAudioType::SampleRateOf(3, 2), 32000);
    EXPECT_EQ(TMPEGAudioType::SampleRateOf(2, 1), 24000);
    EXPECT_EQ(TMPEGAudioType::SampleRateOf(0, 2), 8000);
    EXPECT_EQ(TMPEGAudioType::SampleRateOf(3, 3), 0);
    EXPECT_EQ(TMPEGAudioType::SampleRateOf(1, 0), 0);

    // Rows are versions, columns are layers. The coefficient times bit rate over sample rate is
    // the frame length: for MPEG-1 Layer III, 144 × 128000 / 44100 = 417.9, cut to 417. MPEG-2
    // Layer III has half the samples in a frame, hence 72.
    const int coefficients[4][4] = {{0, 72, 72, 24}, {0, 0, 0, 0}, {0, 72, 144, 24}, {0, 144, 144, 48}};
    for (int v = 0; v < 4; ++v)
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(TMPEGAudioType::CoefficientOf(v, l), coefficients[v][l]) << v << "/" << l;
}

TEST(MpegStream, ConstantBitRateMpeg1Layer3)
{
    const qint64 tagSize = 1000;
    const QByteArray file = QByteArray(tagSize, 'x')
                            + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 40);
    TMPEGAudioType audio;
    // Success is judged as anything but -1.
    EXPECT_NE(readInto(audio, file, tagSize), -1);
    ASSERT_TRUE(audio.Frame.Found);
    EXPECT_EQ(audio.Frame.Size, 417);
    // Frame.Position counts from the end of the ID3v2 tag, while GetFirstFramePosition counts from
    // the start of the file: 0 + 1000.
    EXPECT_EQ(audio.Frame.Position, 0);
    EXPECT_EQ(audio.GetFirstFramePosition(), tagSize);
    EXPECT_EQ(audio.GetFileSize(), file.size());
    EXPECT_FALSE(audio.IsVBR());
    EXPECT_EQ(audio.GetBitRate(), 128);
    EXPECT_EQ(audio.GetSampleRate(), 44100);
    EXPECT_EQ(audio.GetFormatText(), QStringLiteral("MPEG 1 (Layer III)"));
    EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Stereo"));
    EXPECT_EQ(audio.GetChannelMode(), 0);
    // The tag is no audio: 40 frames of 417 bytes are 16680 bytes, or 1.0425 s at 128 kbit/s.
    EXPECT_DOUBLE_EQ(audio.GetDuration(), double(file.size() - tagSize) * 8 / 128 / 1000);
    // Stereo at 128 kbit/s without original or copyright bits and no signature.
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("Blade"));
}

TEST(MpegStream, FrameWithPayloadNeedsASecondHeader)
{
    const QByteArray h = header(kMpeg1L3NoCrc, k128k441, 0x40);
    // Non-zero payload: the first frame is no information frame, so the frame
    // following it must be a header too.
    TMPEGAudioType twoFrames;
    // The second header stands at byte 417, just where the first frame's length says it must.
    readInto(twoFrames, frames(h, kFrame128, 2, 0x55));
    EXPECT_TRUE(twoFrames.Frame.Found);
    EXPECT_FALSE(twoFrames.Frame.Xing);
    EXPECT_EQ(twoFrames.GetChannelModeText(), QStringLiteral("Joint Stereo"));

    TMPEGAudioType single;
    // At byte 417 there is only filler, so the lone header is not believed. The read still does
    // not return -1, so callers have to look at Frame.Found.
    EXPECT_NE(readInto(single, frames(h, kFrame128, 1, 0x55) + QByteArray(4000, 0x55)), -1);
    EXPECT_FALSE(single.Frame.Found);
    // Reset state when nothing was found.
    EXPECT_EQ(single.GetFormatText(), QStringLiteral("MPEG ? (Layer ?)"));
    EXPECT_EQ(single.GetBitRate(), 0);
    EXPECT_EQ(single.GetSampleRate(), 0);
    EXPECT_EQ(single.GetDuration(), 0.0);
    EXPECT_EQ(single.GetEncoder(), QStringLiteral("Unknown"));
    EXPECT_EQ(single.GetChannelModeText(), QStringLiteral("Unknown"));
}

TEST(MpegStream, Mpeg2Layer2At22kHz)
{
    // Index 8 is 64 kbit/s in MPEG-2 Layer II, and 144 × 64000 / 22050 = 417.96 gives frames of
    // 417 bytes. The length passed here must agree, or the next header is not where the reader
    // looks.
    const QByteArray file = frames(header(0xF5, 0x80, 0x00), 417, 10, 0x33);
    TMPEGAudioType audio;
    readInto(audio, file);
    ASSERT_TRUE(audio.Frame.Found);
    EXPECT_EQ(audio.Frame.Size, 417);
    EXPECT_EQ(audio.GetSampleRate(), 22050);
    EXPECT_EQ(audio.GetBitRate(), 64);
    EXPECT_EQ(audio.GetFormatText(), QStringLiteral("MPEG 2 (Layer II)"));
}

TEST(MpegStream, LeadingZerosAreSkipped)
{
    const QByteArray audioFrames = frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 8);
    const qint64 tagSize = 300;
    const QByteArray file = QByteArray(tagSize, 'x') + QByteArray(200 * 1024, '\0') + audioFrames;
    TMPEGAudioType audio;
    EXPECT_NE(readInto(audio, file, tagSize), -1);
    ASSERT_TRUE(audio.Frame.Found);
    // The skipped zeros are not added to the tag size; only the first frame's position moves.
    EXPECT_EQ(audio.ID3v2Size, tagSize);
    EXPECT_EQ(audio.GetFirstFramePosition(), tagSize + 200 * 1024);
    // Counted from the first frame on: 8 × 417 = 3336 bytes are 0.2085 s, and the 200 KiB of zeros
    // add nothing.
    EXPECT_DOUBLE_EQ(audio.GetDuration(), double(audioFrames.size()) * 8 / 128 / 1000);

    TMPEGAudioType zeros;
    // Nothing but zeros returns -1, unlike the stream above with data but no confirmed frame,
    // which returns something else and leaves Found false.
    EXPECT_EQ(readInto(zeros, QByteArray(700 * 1024, '\0')), -1);
    TMPEGAudioType empty;
    EXPECT_EQ(readInto(empty, QByteArray()), -1);
    // A tag size past the end leaves nothing to read.
    TMPEGAudioType pastEnd;
    EXPECT_EQ(readInto(pastEnd, audioFrames, audioFrames.size() + 10), -1);
}

TEST(MpegStream, SecondSearchInTheMiddle)
{
    // The beginning is damaged; the reader looks once more half-way through.
    QByteArray file(20000, char(0x11));
    // The second search starts one frame buffer past the half-way point, so the frames are laid 10
    // bytes behind that.
    const qint64 middle = TMPEGAudioType::FrameBufferSize + file.size() / 2;
    // The payload is not zero, so the first of these frames needs the next one to confirm it.
    const QByteArray audioFrames = frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 3, 0x22);
    file.replace(middle + 10, audioFrames.size(), audioFrames);
    TMPEGAudioType audio;
    readInto(audio, file);
    ASSERT_TRUE(audio.Frame.Found);
    // The position is relative to where the second search began; GetFirstFramePosition must add
    // that start.
    EXPECT_EQ(audio.Frame.Position, 10);
    EXPECT_EQ(audio.GetFirstFramePosition(), middle + 10);
}

// The headers below count 4,100,000 bytes of audio, which the file must hold: a header
// counting more than its file is damaged (the reader's tests of that are with the
// audio-file object's).
constexpr int kFramesOf4100000Bytes = 4100000 / kFrame128 + 1;

TEST(MpegStream, XingHeaderGivesAverageBitRateAndDuration)
{
    // With all four flags set the vendor stands at 36 + 8 + 4 + 4 + 100 + 4 = 156. The frames
    // behind the header frame bring the file above the byte count it states.
    const QByteArray file = xingFrame(0x0F, 10000, 4100000, 57, "LAME3.92")
                            + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, kFramesOf4100000Bytes, 0x44);
    TMPEGAudioType audio;
    readInto(audio, file);
    ASSERT_TRUE(audio.Frame.Found);
    ASSERT_TRUE(audio.VBR.Found);
    EXPECT_TRUE(audio.IsVBR());
    EXPECT_EQ(audio.VBR.ID, QStringLiteral("Xing"));
    EXPECT_EQ(audio.VBR.Frames, 10000);
    EXPECT_EQ(audio.VBR.Bytes, 4100000);
    EXPECT_EQ(audio.VBR.Scale, 57);
    EXPECT_EQ(audio.VBR.VendorID, QStringLiteral("LAME3.92"));
    // 4100000 bytes in 10000 frames are 410 bytes a frame, and 410 × 44100 / 144 / 1000 = 125.6,
    // rounded to 126.
    EXPECT_EQ(audio.GetBitRate(), 126);
    EXPECT_NEAR(audio.GetDuration(), 261.2, 0.05);
    // 144 × 8 = 1152 samples a frame, so the length follows from the frame count alone and not
    // from the rounded bit rate.
    EXPECT_DOUBLE_EQ(audio.GetDuration(), 10000.0 * 144 * 8 / 44100);
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("LAME 3.92"));
}

// The "Info" header of a constant-rate file has Xing's layout: it counts the
// frames (the stream checker compares them with the file's), but the file is
// no variable-bit-rate one and its bit rate and length come from its frames.
TEST(MpegStream, InfoHeaderCountsTheFramesOfAConstantRateFile)
{
    QByteArray info = xingFrame(0x0F, 767, 767 * kFrame128, 57, "LAME3.99");
    // The replacement is as long as the old name, so the fields behind it stay in place.
    info.replace(36, 4, "Info");
    // The file holds 360 frames while its header counts 767. That tells the sources apart: 360 ×
    // 417 = 150120 bytes last about 9.38 s, whereas 767 frames would last about 20 s.
    const QByteArray file = info + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 359, 0x44);
    TMPEGAudioType audio;
    readInto(audio, file);
    ASSERT_TRUE(audio.Frame.Found);
    ASSERT_TRUE(audio.VBR.Found);
    EXPECT_EQ(audio.VBR.ID, QStringLiteral("Info"));
    EXPECT_EQ(audio.VBR.Frames, 767);
    EXPECT_EQ(audio.VBR.Bytes, 767 * kFrame128);
    // VBR.Found only says that a header was read; IsVBR must also tell Info from Xing.
    EXPECT_FALSE(audio.IsVBR());
    EXPECT_EQ(audio.GetBitRate(), 128);
    EXPECT_DOUBLE_EQ(audio.GetDuration(), double(file.size()) * 8 / 128 / 1000);
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("LAME 3.99"));
}

// The 128 bytes of an ID3v1 block are no audio: a constant-rate file lasts as
// long with one as without.
TEST(MpegStream, TheID3v1BlockIsNoPartOfTheDuration)
{
    const QByteArray audioFrames = frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 40);
    const QByteArray block = QByteArray("TAG") + QByteArray(125, ' ');
    TMPEGAudioType plain;
    readInto(plain, audioFrames);
    TMPEGAudioType tagged;
    // The last argument tells the reader that the file ends in an ID3v1 block. Counted as audio,
    // its 128 bytes would add 8 ms.
    readInto(tagged, audioFrames + block, 0, true);
    EXPECT_DOUBLE_EQ(plain.GetDuration(), 40.0 * kFrame128 * 8 / 128 / 1000);
    EXPECT_DOUBLE_EQ(tagged.GetDuration(), plain.GetDuration());
    TMPEGAudioType copy;
    // The copy must leave the block out as well, so whatever the duration rests on has to pass
    // through Assign.
    copy.Assign(tagged);
    EXPECT_DOUBLE_EQ(copy.GetDuration(), plain.GetDuration());
}

TEST(MpegStream, XingFlagWordDecidesWhichFieldsArePresent)
{
    struct Case
    {
        quint32 flags;
        qint32 frames, bytes;
        quint8 scale;
        const char *encoder;
    };
    // Each header is built with only its flagged fields, the vendor right behind them.
    const Case cases[] = {
        {0x0F, 10000, 4100000, 90, "LAME 3.97"},
        {0x03, 10000, 4100000, 0, "LAME 3.97"},
        {0x01, 10000, 0, 0, "LAME 3.97"},
        {0x02, 0, 4100000, 0, "LAME 3.97"},
        {0x0C, 0, 0, 90, "LAME 3.97"},
        {0x00, 0, 0, 0, "LAME 3.97"},
    };
    for (const Case &c : cases) {
        // The same figures go in for each case, but xingFrame writes only the flagged ones: 1 is
        // the frame count, 2 the byte count, 4 a table of 100 bytes, 8 the quality. The vendor
        // therefore moves, from byte 44 with no flags to 52 with 0x03 and 156 with 0x0F, and a
        // reader with fixed offsets would miss it.
        const QByteArray file = xingFrame(c.flags, 10000, 4100000, 90, "LAME3.97")
                                + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, kFramesOf4100000Bytes, 0x44);
        TMPEGAudioType audio;
        readInto(audio, file);
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(audio.VBR.Found);
        EXPECT_EQ(audio.VBR.Frames, c.frames);
        EXPECT_EQ(audio.VBR.Bytes, c.bytes);
        EXPECT_EQ(audio.VBR.Scale, c.scale);
        EXPECT_EQ(audio.VBR.VendorID, QStringLiteral("LAME3.97"));
        EXPECT_EQ(audio.GetEncoder(), QLatin1String(c.encoder));
        // Without a frame count there is nothing to divide the byte count by, even where one is
        // given, as with 0x02.
        if (c.frames == 0)
            EXPECT_EQ(audio.GetBitRate(), 128) << "no frame count: the frame's own bit rate";
    }
}

TEST(MpegStream, XingWithoutKnownVendorIsXingEncoder)
{
    // Eight blanks take the place of a vendor, so only the Xing header itself can name the
    // encoder.
    const QByteArray file = xingFrame(0x0F, 5000, 2000000, 0, "        ")
                            + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 3, 0x44);
    TMPEGAudioType audio;
    readInto(audio, file);
    EXPECT_EQ(audio.GetEncoderFromTag(), TMPEGAudioType::EncoderXing);
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("Xing"));

    TMPEGAudioType gogo;
    // No frame follows: the header frame alone is enough for the vendor to be read, and MPGE
    // stands for GoGo.
    readInto(gogo, xingFrame(0x0F, 5000, 2000000, 0, "MPGE1.00"));
    EXPECT_EQ(gogo.GetEncoder(), QStringLiteral("GoGo"));
}

TEST(MpegStream, VbriHeaderIsRead)
{
    QByteArray first = header(kMpeg1L3NoCrc, k128k441, 0x00) + QByteArray(kFrame128 - 4, '\0');
    // 4 header bytes and 32 more, the same place as Xing's header in MPEG-1 stereo, so only the
    // four letters tell the two apart.
    const qsizetype q = 36;
    first.replace(q, 4, "VBRI");
    first[q + 4] = 0;
    first[q + 5] = 1;      // version
    first[q + 8] = 0;
    first[q + 9] = 75;     // quality
    // The byte count comes before the frame count here, the reverse of the Xing layout. Swapped,
    // they would give a senseless average.
    putBigEndian32(first, q + 10, 4100000);
    putBigEndian32(first, q + 14, 10000);
    const QByteArray file = first + frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, kFramesOf4100000Bytes, 0x44);
    TMPEGAudioType audio;
    readInto(audio, file);
    ASSERT_TRUE(audio.VBR.Found);
    EXPECT_EQ(audio.VBR.ID, QStringLiteral("VBRI"));
    EXPECT_EQ(audio.VBR.Scale, 75);
    EXPECT_EQ(audio.VBR.Bytes, 4100000);
    EXPECT_EQ(audio.VBR.Frames, 10000);
    EXPECT_EQ(audio.GetBitRate(), 126);
    EXPECT_EQ(audio.GetEncoder(), QStringLiteral("FhG"));
}

TEST(MpegStream, SignatureNearTheEnd)
{
    // Original and protection bits set: a LAME-like header; the signature gives the version.
    const QByteArray body = frames(header(kMpeg1L3Crc, k128k441, 0x44), kFrame128, 6);
    struct Case
    {
        QByteArray tail;
        bool hasID31;
        const char *vendor;
        const char *encoder;
    };
    const QByteArray id31 = QByteArray("TAG") + QByteArray(125, 'i');
    // A signature is found with 300 bytes behind it but not with 2000. From LAME eight characters
    // are kept, from GOGO four; LAMEbeta holds no version number, so the encoder is plain LAME.
    const Case cases[] = {
        {"LAME3.92", false, "LAME3.92", "LAME 3.92"},
        {QByteArray("LAME3.92") + id31, true, "LAME3.92", "LAME 3.92"},
        {QByteArray("LAME3.92") + QByteArray(300, 'z'), false, "LAME3.92", "LAME 3.92"},
        {"LAMEbeta", false, "LAMEbeta", "LAME"},
        {"GOGO-123", false, "GOGO", "GoGo"},
        // Beyond the scan window: the header rules decide (an information frame
        // with the original bit reads as Xing).
        {QByteArray("LAME3.92") + QByteArray(2000, 'z'), false, "", "Xing"},
    };
    for (const Case &c : cases) {
        TMPEGAudioType audio;
        readInto(audio, body + c.tail, 0, c.hasID31);
        SCOPED_TRACE(c.tail.left(20).constData());
        ASSERT_TRUE(audio.Frame.Found);
        EXPECT_EQ(audio.VendorID, QLatin1String(c.vendor));
        EXPECT_EQ(audio.GetEncoder(), QLatin1String(c.encoder));
    }
}

TEST(MpegStream, EncoderGuessedFromTheHeader)
{
    struct Case
    {
        quint8 b1, b2, b3;
        const char *encoder;
    };
    // Payload is non-zero so no frame counts as an information frame.
    const Case cases[] = {
        {0xFB, 0x90, 0x00, "Blade"},  // stereo 128, no CRC
        {0xFB, 0xB0, 0x40, "FhG"},    // joint stereo 192
        {0xFA, 0xB0, 0x44, "LAME"},   // original + CRC
        {0xFB, 0xB0, 0x4C, "Xing"},   // copyright + original, no CRC
        {0xFA, 0xB0, 0x80, "Shine"},  // dual channel + CRC
        {0xFA, 0x90, 0x04, "Blade"},  // LAME-like bits but stereo 128: Blade wins
    };
    for (const Case &c : cases) {
        const QByteArray h = header(c.b1, c.b2, c.b3);
        TMPEGAudioType audio;
        // The frame length has to follow from each header, since the bit rates differ: 417 bytes
        // at 128 kbit/s, 144 × 192000 / 44100 = 626 at 192. A wrong length would put the second
        // header out of place and no frame would be found.
        readInto(audio, frames(h, TMPEGAudioType::FrameLengthOf(DecodeMPEGFrameHeader(u8(h))), 4, 0x5A));
        ASSERT_TRUE(audio.Frame.Found) << c.encoder;
        // Streamed as int, because a quint8 would print as a character.
        EXPECT_EQ(audio.GetEncoder(), QLatin1String(c.encoder)) << int(c.b3);
    }

    // An information frame (six zero bytes) with the original bit: Xing.
    TMPEGAudioType info;
    readInto(info, frames(header(0xFB, 0xB0, 0x44), 626, 3));
    // Set by the zero bytes alone; the frame holds no Xing text.
    EXPECT_TRUE(info.Frame.Xing);
    EXPECT_EQ(info.GetEncoder(), QStringLiteral("Xing"));
}

TEST(MpegStream, PaddedVbrFrameAndMonoOffset)
{
    // MPEG-1 mono: the Xing header sits 21 bytes into the frame; padding counts
    // against the average frame size.
    QByteArray first = header(kMpeg1L3NoCrc, 0x92, 0xC0) + QByteArray(kFrame128 + 1 - 4, '\0');
    // In MPEG-1 Layer III the side information takes 17 bytes for mono and 32 for stereo, so
    // behind the 4 header bytes the offset is 21 here instead of 36.
    first.replace(21, 4, "Xing");
    // Flags 0x03 announce a frame count and a byte count, which follow at 29 and 33.
    putBigEndian32(first, 25, 0x03);
    putBigEndian32(first, 29, 1000);
    putBigEndian32(first, 33, 418000);
    TMPEGAudioType audio;
    readInto(audio, first + frames(header(kMpeg1L3NoCrc, 0x90, 0xC0), kFrame128, 3, 0x21));
    ASSERT_TRUE(audio.VBR.Found);
    // The padding bit in 0x92 adds one byte to the usual 417.
    EXPECT_EQ(audio.Frame.Size, 418);
    EXPECT_EQ(audio.GetChannelModeText(), QStringLiteral("Mono"));
    // (418 − 1) × 44100 / 144 / 1000 = 127.7
    EXPECT_EQ(audio.GetBitRate(), 128);
}

TEST(MpegStream, AssignCopiesTheReadState)
{
    TMPEGAudioType source;
    // The later checks compare the copy with the source and not with fixed figures, so they test
    // the copying and not how the source came by its values.
    readInto(source, xingFrame(0x0F, 10000, 4100000, 1, "LAME3.92"));
    TMPEGAudioType copy;
    copy.Assign(source);
    EXPECT_EQ(copy.GetBitRate(), source.GetBitRate());
    EXPECT_EQ(copy.GetEncoder(), source.GetEncoder());
    EXPECT_EQ(copy.GetDuration(), source.GetDuration());
}
