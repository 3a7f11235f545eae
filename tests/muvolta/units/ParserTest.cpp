/*
 * Writes small audio files into a temporary folder, runs them through the WAV reader and the
 * FFmpeg decoder, and compares the PCM that comes out with the samples that went in. A parser is
 * opened first, then optionally given a start and an end in seconds, then read until it reports
 * that it is finished. Where the audio is resampled or lossy, byte counts are compared within a
 * tolerance instead of contents. Refusals are checked through the exception and the newest entry
 * of the shared error list, which is emptied before each test.
 */
#include "AudioFixtures.h"
#include "ErrorList.h"
#include "FfmpegFileParser.h"
#include "WavFileParser.h"
#include "WavParser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace muvolta;
using namespace mvtest;

namespace {

class MuvoltaParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        freeErrorList();
    }
    std::string path(const std::string &name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        const std::string p = path(name);
        EXPECT_TRUE(writeBytes(p, bytes));
        return p;
    }
    // Ends on finished() and not on an empty read, so a parser has to reach that state even when
    // its file is shorter than declared. The insert relies on read returning between 0 and the
    // block size.
    static std::vector<uint8_t> readAll(FileParser &parser)
    {
        std::vector<uint8_t> out;
        uint8_t block[4096];
        while (!parser.finished()) {
            const int n = parser.read(block, sizeof block);
            out.insert(out.end(), block, block + n);
        }
        return out;
    }
    // Removes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> zvReadAll(const std::string &file)
{
    std::vector<uint8_t> out;
    if (std::FILE *f = std::fopen(file.c_str(), "rb")) {
        uint8_t block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0)
            out.insert(out.end(), block, block + n);
        std::fclose(f);
    }
    return out;
}

// Samples climb by 7 and wrap at 16 bits: index 8966 gives 32762, the next wraps to -32767. As 7
// is odd, a value returns only after 65536 samples, so data shifted by a few samples cannot
// compare equal.
Pcm ramp(int frames, int channels, int rate = 8000)
{
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    for (int i = 0; i < frames * channels; ++i)
        pcm.samples.push_back(static_cast<int16_t>(i * 7 - 30000));
    return pcm;
}

TEST_F(MuvoltaParserTest, FactoryChoosesByCaseSensitiveName)
{
    EXPECT_NE(dynamic_cast<WavFileParser *>(CreateFileParser("/music/a.wav").get()), nullptr);
    // The ".wav" in the directory name is enough to choose the WAV reader, although the file
    // itself ends in ".ogg".
    EXPECT_NE(dynamic_cast<WavFileParser *>(CreateFileParser("/music.wav/a.ogg").get()), nullptr);
    EXPECT_NE(dynamic_cast<FfmpegFileParser *>(CreateFileParser("/music/a.WAV").get()), nullptr);
    EXPECT_NE(dynamic_cast<FfmpegFileParser *>(CreateFileParser("/music/a.mp3").get()), nullptr);
    EXPECT_NE(dynamic_cast<FfmpegFileParser *>(CreateFileParser("/music/a.WMA").get()), nullptr);
    EXPECT_NE(dynamic_cast<FfmpegFileParser *>(CreateFileParser("/music/a.mpc").get()), nullptr);
    // Lower-case ".wma" is refused, while ".WMA" above goes to the decoder.
    EXPECT_THROW(CreateFileParser("/music/song.wma"), CheckFailed);
    ASSERT_NE(newestError(), nullptr);
    EXPECT_STREQ(newestError()->expression, "false");
}

TEST_F(MuvoltaParserTest, WavHandsOutTheDataChunkExactly)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // 5001 frames give 10002 bytes in mono and 20004 in stereo. Neither is a multiple of the
        // 4096-byte block, so the last read is a short one.
        const Pcm pcm = ramp(5001, channels);
        const std::vector<uint8_t> data = pcmBytes(pcm);
        // An extended format chunk and an odd chunk with its pad byte in front of the data.
        const std::string file =
            write("ramp.wav", RiffBuilder()
                                  .chunk("fmt ", fmtBody(channels, 8000, 16, 1, {2, 0, 0xAA, 0xBB}))
                                  .chunk("LIST", {'a', 'b', 'c'})
                                  .chunk("data", data)
                                  .chunk("id3 ", {1, 2, 3, 4})
                                  .build());
        WavFileParser parser;
        parser.open(file);
        EXPECT_EQ(parser.channels(), channels);
        EXPECT_EQ(parser.sampleRate(), 8000);
        // Equality also shows that the "id3 " chunk after the data is not handed out as sound.
        EXPECT_EQ(readAll(parser), data);
    }
}

TEST_F(MuvoltaParserTest, WavRangeIsCutBySeconds)
{
    const Pcm pcm = ramp(8000 * 5, 2);
    const std::vector<uint8_t> data = pcmBytes(pcm);
    const std::string file = write("five.wav", wavBytes(pcm));
    WavFileParser parser;
    parser.open(file);
    parser.skipTo(1);
    parser.setEnd(3);
    const std::vector<uint8_t> got = readAll(parser);
    // 8000 frames of two 16-bit channels: 32000 bytes. The range from 1 to 3 is therefore bytes
    // 32000 to 96000, with the end counted from the start of the file and not from the skip.
    const size_t second = 8000 * 2 * 2;
    ASSERT_EQ(got.size(), 2 * second);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + static_cast<std::ptrdiff_t>(second)));
}

TEST_F(MuvoltaParserTest, WavDataSizeBeyondTheFileStopsAtItsEnd)
{
    const Pcm pcm = ramp(1000, 2);
    std::vector<uint8_t> bytes = wavBytes(pcm);
    // The header still promises 4000 data bytes while 2999 are left, an odd number.
    bytes.resize(bytes.size() - 1001); // cut mid-sample
    const std::string file = write("cut.wav", bytes);
    WavFileParser parser;
    parser.open(file);
    EXPECT_EQ(readAll(parser).size(), 4000u - 1001u);
    EXPECT_TRUE(parser.finished());
}

// The decoder path resamples to 44,100 Hz and says so; a mono source stays mono.
TEST_F(MuvoltaParserTest, DecodedAudioIsReportedAt44100)
{
    struct Case {
        int rate;
        int channels;
    };
    // One rate to convert up, one to convert down and one that already matches.
    for (const Case c : {Case{22050, 2}, Case{48000, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << "/" << c.channels);
        const Pcm pcm = clickTrack(120.0, 2.0, c.rate, c.channels);
        // Upper-case extension: not the WAV reader but the decoder.
        const std::string file = write("tone.WAV", wavBytes(pcm));
        auto parser = CreateFileParser(file);
        parser->open(file);
        EXPECT_EQ(parser->sampleRate(), 44100);
        EXPECT_EQ(parser->channels(), c.channels);
        const size_t bytes = readAll(*parser).size();
        // Allows 64 frames either way for the resampler's edges: two seconds of mono are 176400
        // bytes, give or take 128.
        EXPECT_NEAR(static_cast<double>(bytes), 2.0 * 44100 * c.channels * 2, 64.0 * c.channels * 2);
    }
}

TEST_F(MuvoltaParserTest, DecodedRangeSeeksByTime)
{
    const Pcm pcm = clickTrack(120.0, 6.0, 44100, 2);
    const std::string file = write("tone.WAV", wavBytes(pcm));
    FfmpegFileParser parser;
    parser.open(file);
    parser.skipTo(2);
    parser.setEnd(5);
    const std::vector<uint8_t> got = readAll(parser);
    // From 2 s to 5 s, at four bytes a stereo frame: 529200 bytes exactly.
    EXPECT_EQ(got.size(), 3u * 44100 * 4);
    // Same content as the source from 2 s on (a WAV decodes without loss).
    const std::vector<uint8_t> all = pcmBytes(pcm);
    const size_t offset = 2u * 44100 * 4;
    // Compares the first 4096 bytes, which is enough to show where the seek landed; the size check
    // above covers the length.
    EXPECT_TRUE(
        std::equal(got.begin(), got.begin() + 4096, all.begin() + static_cast<std::ptrdiff_t>(offset)));
}

// Channels as the source has them (mono stays mono); an ID3v2 tag in front is passed over.
TEST_F(MuvoltaParserTest, Mp3ChannelsAndLeadingTag)
{
    if (!encoderAvailable("libmp3lame"))
        GTEST_SKIP() << "no MP3 encoder in this libavcodec";
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string plain = path("plain.mp3");
        ASSERT_EQ(encodeFile(clickTrack(120.0, 3.0, 44100, channels), plain, "libmp3lame"), "");
        // "ID3", version 3.0, no flags, size 2000 as 7-bit groups, then padding.
        std::vector<uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 2000 >> 7, 2000 & 0x7F};
        // The size field leaves out the tag's own ten bytes. 2000 splits into 15 and 80, as 15 *
        // 128 + 80 = 2000.
        tagged.resize(10 + 2000, 0);
        const std::vector<uint8_t> body = zvReadAll(plain);
        tagged.insert(tagged.end(), body.begin(), body.end());
        const std::string file = write("tagged.mp3", tagged);

        size_t sizes[2];
        const std::string files[2] = {plain, file};
        for (int i = 0; i < 2; ++i) {
            FfmpegFileParser parser;
            parser.open(files[i]);
            EXPECT_EQ(parser.channels(), channels);
            sizes[i] = readAll(parser).size();
        }
        // Any tag byte decoded as sound, or any audio lost to the tag, would make the two sizes
        // differ.
        EXPECT_EQ(sizes[1], sizes[0]);
        // The encoder pads the sound, so two MP3 frames of 1152 samples are allowed: 4608 bytes in
        // mono.
        EXPECT_NEAR(static_cast<double>(sizes[0]), 3.0 * 44100 * 2 * channels, 2 * 1152 * 2 * channels);
    }
}

TEST_F(MuvoltaParserTest, DecoderRefusesWhatItCannotRead)
{
    // One repeated byte gives the decoder no container to recognise, whatever the file name says.
    const std::string file = write("noise.ogg", std::vector<uint8_t>(3000, 0x5A));
    FfmpegFileParser parser;
    EXPECT_THROW(parser.open(file), CheckFailed);
    ASSERT_NE(newestError(), nullptr);
    // The record holds the text of the condition that failed, which tells this refusal from
    // others.
    EXPECT_STREQ(newestError()->expression, "m_sample");
}

} // namespace
