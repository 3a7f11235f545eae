/*
 * Checks how the library reports failure. A table of broken, unsupported and missing files is run
 * through DoAnalyses, which must return 0, leave a BPM of 0 and add one record naming the failed
 * check and its text. Records form a linked list that outlives the pass, newest first, until
 * ClearError or FreeMuvolta empties it, so tests that count records depend on starting with an
 * empty list. The last test covers the build time and license texts and how they are cut to the
 * caller's buffer.
 */
#include "MuvoltaAnalysisTest.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace mvtest;

namespace {

// One input and the record it must produce; expression is the failed check exactly as the record
// quotes it. With create false no file is written, which separates a missing file from an empty
// one: both have no bytes, but they fail at different checks.
struct FailureCase {
    const char *name;
    const char *fileName;
    std::vector<uint8_t> bytes;
    const char *expression;
    std::string text; // "%s" stands for the path
    bool create = true;
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Replaces the first placeholder alone and returns a text without one unchanged, so fixed messages
// can go through the same path.
std::string withPath(const std::string &text, const std::string &path)
{
    const auto at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + path + text.substr(at + 2);
}

// The extension matters: missing.wav and missing.ogg fail at different checks, and song.wma holds
// a valid WAV, so its name alone gets it refused. Among the header cases, the newline in one chunk
// id is 10, below 32, and the brace in another is 123, just above 122. The LIST chunk announces
// 65536 bytes in little-endian order but has two. The 32-bit float case is reported for its format
// and not its width, so the format check comes before the one for 16 bits.
std::vector<FailureCase> failureCases()
{
    // Real sample data goes into the hand-built files, so that the header is what they fail on.
    const Pcm click = clickTrack(120.0, 1.0);
    const std::vector<uint8_t> data = pcmBytes(click);
    const std::string corrupt = "Error : File \"%s\" is corrupt or not a WAV file.";
    const std::string unsupported = "Error : File \"%s\" uses unsupported encoding.";
    return {
        {"garbage after RIFF",
         "corrupt.wav",
         {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'j', 'u', 'n', 'k', 9, 9},
         "hdrsOk == 0",
         corrupt},
        {"not RIFF", "text.wav", std::vector<uint8_t>(64, 'a'), "hdrsOk == 0", corrupt},
        {"chunk id below 32", "lowid.wav",
         RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 16)).chunk("da\nt", data).build(), "hdrsOk == 0",
         corrupt},
        {"chunk id above 122", "highid.wav",
         RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 16)).chunk("{ata", data).build(), "hdrsOk == 0",
         corrupt},
        {"data before fmt", "order.wav",
         RiffBuilder().chunk("data", data).chunk("fmt ", fmtBody(2, 44100, 16)).build(), "hdrsOk == 0",
         corrupt},
        {"chunk runs past the end", "short.wav",
         RiffBuilder()
             .chunk("fmt ", fmtBody(2, 44100, 16))
             .raw({'L', 'I', 'S', 'T', 0, 0, 1, 0, 1, 2})
             .build(),
         "hdrsOk == 0", corrupt},
        {"float samples", "float.wav",
         RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 32, 3)).chunk("data", data).build(),
         "m_header.m_format.m_fixed && false", unsupported},
        {"8-bit PCM", "eight.wav",
         RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 8)).chunk("data", data).build(),
         "m_header.m_format.m_bitsPerSample == 16", unsupported},
        {"24-bit PCM", "deep.wav",
         RiffBuilder().chunk("fmt ", fmtBody(2, 44100, 24)).chunk("data", data).build(),
         "m_header.m_format.m_bitsPerSample == 16", unsupported},
        {"no channels", "nochannels.wav",
         RiffBuilder().chunk("fmt ", fmtBody(0, 44100, 16)).chunk("data", data).build(),
         "m_header.m_format.m_channels == 1 || m_header.m_format.m_channels == 2", unsupported},
        {"500 Hz", "slow.wav", wavBytes(constantSignal(100, 100, 2.0, 500)), "c_decimateBy",
         "Incorrect sample rate detected by Muvolta."},
        {"missing WAV",
         "missing.wav",
         {},
         "m_fptr",
         "Error : Unable to open file \"%s\" for reading.",
         false},
        {"wma by name", "song.wma", wavBytes(click), "false",
         "Muvolta can't read wma files, due to limitation in the fmod sound processing utility"},
        {"missing other", "missing.ogg", {}, "fp2", "Failed to open file '%s'", false},
        {"undecodable", "notes.txt", std::vector<uint8_t>(4096, 0x11), "m_sample",
         "Failed to load the music file. Probably incorrect file format."},
        {"empty",
         "empty.mp3",
         {},
         "m_sample",
         "Failed to load the music file. Probably incorrect file format."},
    };
}

class MuvoltaFailureRecordsTest : public MuvoltaFileTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MuvoltaFailureRecordsTest, PassFailsWithExactlyOneCheckRecord)
{
    const FailureCase &c = GetParam();
    const std::string file = c.create ? writeFile(c.fileName, c.bytes) : path(c.fileName);
    EXPECT_EQ(DoAnalyses(file.c_str()), 0);

    const auto records = errorRecords();
    // This has to be an ASSERT: front() on an empty vector is undefined, so the test must stop
    // here if no record was added.
    ASSERT_EQ(records.size(), 1u);
    const ErrorRecord *r = records.front();
    const std::string text = withPath(c.text, file);
    EXPECT_STREQ(r->text, text.c_str());
    EXPECT_STREQ(r->expression, c.expression);
    // The message repeats the expression and the text in a fixed layout, so a change to either one
    // must show up in both places.
    EXPECT_EQ(std::string(r->message),
              std::string("Error: Expression: ") + c.expression + ", ErrorText: " + text);
    EXPECT_EQ(r->code, 0);
    EXPECT_GT(r->line, 0);
    EXPECT_NE(std::strstr(r->file, ".cpp"), nullptr);
    EXPECT_EQ(std::strlen(r->date), 11u); // "Oct 10 2003"
    EXPECT_EQ(std::strlen(r->time), 8u);  // "08:06:21"
    EXPECT_EQ(r->next, nullptr);

    EXPECT_EQ(bpmOf(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Files, MuvoltaFailureRecordsTest, ::testing::ValuesIn(failureCases()),
                         [](const auto &info) {
                             // Turns a readable case name into a valid test name: "8-bit PCM"
                             // becomes 8_bit_PCM. Case names must still differ after this
                             // replacement. The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

class MuvoltaErrorListTest : public MuvoltaFileTest {};

TEST_F(MuvoltaErrorListTest, RecordsStackNewestFirstUntilCleared)
{
    const std::string missing = path("missing.wav");
    const std::string slow = writeWav("slow.wav", constantSignal(1, 1, 1.0, 400));
    // The missing file fails first and the slow one second, so the slow one is expected at index
    // 0.
    EXPECT_EQ(DoAnalyses(missing.c_str()), 0);
    EXPECT_EQ(DoAnalyses(slow.c_str()), 0);

    auto records = errorRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0]->expression, "c_decimateBy");
    EXPECT_STREQ(records[1]->expression, "m_fptr");
    EXPECT_EQ(GetError(), records[0]); // reading does not remove

    EXPECT_EQ(ClearError(), 1);
    EXPECT_EQ(GetError(), nullptr);
    // Clearing an empty list also counts as success.
    EXPECT_EQ(ClearError(), 1);

    EXPECT_EQ(DoAnalyses(missing.c_str()), 0);
    EXPECT_NE(GetError(), nullptr);
    EXPECT_EQ(FreeMuvolta(), 1);
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(MuvoltaErrorListTest, NullFileNameIsAnOpenFailure)
{
    // A null name takes the route of a missing file that is not a WAV, and fails at the same check
    // as missing.ogg.
    EXPECT_EQ(DoAnalyses(nullptr), 0);
    const auto records = errorRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0]->expression, "fp2");
}

TEST_F(MuvoltaErrorListTest, NegativeSubtrackStartIsRefused)
{
    const std::string file = writeWav("click.wav", clickTrack(120.0, 5.0));
    // The end of 4 lies beyond the start, so the negative start is what gets the range refused;
    // the pass does not fall back to the whole file.
    EXPECT_EQ(DoSubtrackAnalyses(file.c_str(), -3, 4), 0);
    const auto records = errorRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0]->text, "Attempted to read negative number of samples");
}

TEST(MuvoltaBuildStampTest, BuildTimeAndLicenseStayInTheBuffer)
{
    char buffer[128];
    EXPECT_EQ(GetBuildTime(buffer, sizeof buffer), buffer);
    const std::string text = buffer;
    EXPECT_EQ(text.rfind("Build of Muvolta.dll occured at ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    // The sample date stands in for the real one because the compiler's date and time have fixed
    // widths, 11 and 8 characters, whatever the day of the build.
    EXPECT_EQ(text.size(), std::strlen("Build of Muvolta.dll occured at Oct 10 2003 08:06:21\n"));

    char tiny[6];
    std::memset(tiny, 'x', sizeof tiny);
    // Told 5 of the 6 bytes, the call may write four characters and the terminator; the last byte
    // must keep its x.
    EXPECT_EQ(GetBuildTime(tiny, 5), tiny);
    EXPECT_STREQ(tiny, "Buil");
    EXPECT_EQ(tiny[5], 'x');

    char license[512];
    EXPECT_EQ(GetLicense(license, sizeof license), license);
    EXPECT_NE(std::strstr(license, "Muvolta"), nullptr);
    // The terms are those the linked FFmpeg states; nothing else is linked to license.
    EXPECT_NE(std::strstr(license, avcodec_license()), nullptr) << license;
    EXPECT_EQ(std::strstr(license, "SoundTouch"), nullptr) << license;
    // A null buffer comes back as null even though the length claims ten bytes.
    EXPECT_EQ(GetLicense(nullptr, 10), nullptr);
}

} // namespace
