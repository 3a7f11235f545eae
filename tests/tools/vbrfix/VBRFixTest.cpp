/*
 * Tests two repairs of MPEG audio files: TVBRFix puts one new Xing frame in front of the audio,
 * and RemoveLeadingBytes cuts the junk between the tag and the first frame. The fixtures are built
 * byte by byte from known headers and written to a temporary folder, so the expected file can be
 * put together in the test and compared as a whole. Results are read back with TagLib and with the
 * program's own checker. Failures are forced through the hooks of SafeFileRewrite, which are
 * shared state and are put back after each test.
 */
#include "tools/core/VBRFix.h"
#include "tests/tools/MPEGCheckerTestSupport.h"

#include "support/TestEnv.h"
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/SafeFileRewrite.h"

#include <taglib/mpegfile.h>

#include <QFileInfo>

#include <cmath>

using namespace MPEGStreamBuilder;

namespace {

// Frames whose bit rate changes every frame through the given table indices, so a
// reader that guesses the length from the first frame gets it badly wrong.
QByteArray vbrFrames(Header h, const QList<int> &rateIndices, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // The table is walked round and round: {1, 14, 9} gives the frames 1, 14, 9, 1 and so on.
        // The header is a copy, so the caller's stays unchanged.
        h.BitRateIndex = rateIndices.at(i % rateIndices.size());
        out += Frame(h);
    }
    return out;
}

// Reads the length the way another program would. Without audio properties it returns -1, which is
// no possible length.
double taglibSeconds(const QString &path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Accurate);
    return file.audioProperties() ? file.audioProperties()->lengthInMilliseconds() / 1000.0 : -1;
}

quint32 bigEndian(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    // The bytes 00 00 07 D0 give 2000. The cast to quint8 keeps a byte of 0x80 or more from being
    // sign-extended into the higher bits.
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// samplesPerFrame has to fit the header: 1152 for MPEG-1 Layer III and 576 for MPEG-2. An empty
// tag also means that no ID3v1 tag is put at the end.
struct Stream {
    const char *name;
    Header header;
    QList<int> rates;
    int samplesPerFrame;
    QByteArray tag;
};

class VBRFixTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a forced failure cannot leak into the next test.
    void TearDown() override { SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks(); }
    QTemporaryDir dir;
};

// A lower version and a single channel make the side information shorter: 9 bytes against 32 for
// MPEG-1 stereo. The Xing mark therefore sits at byte 13 of the frame and not at 36.
Header mpeg2Mono()
{
    Header h;
    h.Version = 2;
    h.SampleRateIndex = 0; // 22050 Hz
    h.Mode = 3;
    return h;
}

TEST_F(VBRFixTest, NewFrameFollowsTheStreamAndGivesItsTrueLength)
{
    Header mpeg1;
    mpeg1.Copyright = true;
    const Stream cases[] = {
        {"MPEG-1 44.1 kHz stereo with tags", mpeg1, {1, 14, 9, 3, 11}, 1152, ID3v2Tag(300)},
        {"MPEG-2 22.05 kHz mono, no tag", mpeg2Mono(), {1, 12, 8, 2}, 576, QByteArray()},
    };
    for (const Stream &c : cases) {
        SCOPED_TRACE(c.name);
        const int count = 2000;
        const QByteArray audio = vbrFrames(c.header, c.rates, count);
        const QByteArray tail = c.tag.isEmpty() ? QByteArray() : ID3v1Tag();
        const QByteArray original = c.tag + audio + tail;
        const QString path =
            WriteFixture(dir, QString::fromLatin1(c.name) + QStringLiteral(".mp3"), original);
        // Both cases last about 52.24 seconds: 2000 * 1152 / 44100 and 2000 * 576 / 22050. The
        // double keeps the division from being cut to whole seconds.
        const double trueSeconds = double(count) * c.samplesPerFrame / SampleRate(c.header);
        // The first frame has the lowest rate in the table, so a length estimated from it is far
        // off. If TagLib were already right, the later check of the length would prove nothing.
        ASSERT_GT(std::abs(taglibSeconds(path) - trueSeconds), trueSeconds * 0.05)
            << "the fixture must need the fix";

        TVBRFix fix;
        QString error;
        ASSERT_TRUE(fix.FixFile(path, false, &error)) << error.toStdString();
        // Counts the audio frames; the new information frame is not among them.
        EXPECT_EQ(fix.Frames, count);
        const QByteArray fixed = zvtest::readAll(path);
        // A copy, because the same fix object runs again further down.
        const QByteArray frame = fix.NewFrame;
        ASSERT_EQ(fixed, c.tag + frame + audio + tail) << "bytes around the new frame unchanged";

        const auto *b = reinterpret_cast<const quint8 *>(frame.constData());
        ASSERT_TRUE(IsMPEGFrameHeader(b));
        const TMPEGFrame decoded = DecodeMPEGFrameHeader(b);
        EXPECT_EQ(decoded.VersionID, c.header.Version);
        // 1 is the code that the MPEG header uses for Layer III.
        EXPECT_EQ(decoded.LayerID, 1);
        EXPECT_EQ(decoded.SampleRateID, c.header.SampleRateIndex);
        EXPECT_EQ(decoded.ModeID, c.header.Mode);
        EXPECT_FALSE(decoded.ProtectionBit);
        EXPECT_EQ(decoded.CopyrightBit, c.header.Copyright);
        // A reader finds the next frame by this length, so a frame of another size would make it
        // miss the start of the audio.
        EXPECT_EQ(TMPEGAudioType::FrameLengthOf(decoded), frame.size());
        // From q on come the mark, the flags, the frame count at q + 8, the byte count at q + 12,
        // the table of 100 bytes at q + 16 and the scale at q + 116, so the header ends at q +
        // 120. The byte count includes the new frame but not the tags.
        const int q = VBRHeaderOffset(c.header);
        EXPECT_EQ(frame.mid(q, 4), QByteArray("Xing"));
        EXPECT_EQ(bigEndian(frame, q + 8), quint32(count));
        EXPECT_EQ(bigEndian(frame, q + 12), quint32(frame.size() + audio.size()));
        // The lowest bit rate that holds the header: the next lower one would not.
        Header lower = c.header;
        lower.BitRateIndex = decoded.BitRateID - 1;
        // Index 1 is the lowest real bit rate, so below it there is nothing to compare with.
        if (lower.BitRateIndex > 0)
            EXPECT_LT(FrameLength(lower), q + 120);

        EXPECT_NEAR(taglibSeconds(path), trueSeconds, trueSeconds * 0.01);

        // Our own reader and checker see one header with the true frame count.
        TMPEGCheckerObject checker{KeyTexts()};
        TBitrateItem item;
        QString quality;
        checker.Analyze(path, &item, false, quality);
        EXPECT_TRUE(checker.Info().IsVBR());
        EXPECT_EQ(checker.Info().GetFrameCount(), count);
        EXPECT_FALSE(checker.BadVBRHeader);
        EXPECT_EQ(checker.ErrorCount, 0);

        // Fixing again replaces that frame: one header, same bytes around it.
        ASSERT_TRUE(fix.FixFile(path, false, &error)) << error.toStdString();
        // The frame written by the first run is recognised as the old header and taken out whole.
        EXPECT_EQ(fix.OldHeaderLength, frame.size());
        EXPECT_EQ(zvtest::readAll(path), c.tag + frame + audio + tail);
    }
}

TEST_F(VBRFixTest, ExistingInformationFramesAreReplacedWhole)
{
    const Header h;
    const QByteArray audio = vbrFrames(h, {1, 14, 9}, 300);
    // The counts 10 and 20 are wrong on purpose: had the fix taken them over, Frames would not
    // come out as 300.
    QByteArray info = XingFrame(h, 10, 20);
    info.replace(VBRHeaderOffset(h), 4, "Info");
    QByteArray noScale = XingFrame(h, 10, 20);
    // Flag 1 stands for the frame count and 2 for the byte count. Leaving out 8 means that the old
    // frame declares no scale.
    PutBigEndian(noScale, VBRHeaderOffset(h) + 4, 3); // frames and bytes only
    // An old Xing or Info frame with a scale hands it on as 57; without one, and for VBRI, the new
    // frame gets 48. For the two stacked frames the scale comes from the Xing frame, and the
    // length covers both.
    const struct {
        const char *name;
        QByteArray old;
        quint32 scale;
    } cases[] = {
        {"Xing with scale", XingFrame(h, 10, 20), 57},
        {"Info", info, 57},
        {"VBRI", VBRIFrame(h, 10, 20), 48},
        {"Xing without scale", noScale, 48},
        {"two stacked frames", XingFrame(h, 10, 20) + VBRIFrame(h, 1, 2), 57},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray tag = ID3v2Tag(100);
        const QString path = WriteFixture(dir, QStringLiteral("old.mp3"), tag + c.old + audio);
        TVBRFix fix;
        QString error;
        ASSERT_TRUE(fix.FixFile(path, false, &error)) << error.toStdString();
        EXPECT_EQ(fix.OldHeaderLength, c.old.size());
        EXPECT_EQ(fix.Frames, 300);
        EXPECT_EQ(zvtest::readAll(path), tag + fix.NewFrame + audio);
        EXPECT_EQ(bigEndian(fix.NewFrame, VBRHeaderOffset(h) + 116), c.scale);
    }
}

TEST_F(VBRFixTest, TableOfContentsFollowsTheRealFrameOffsets)
{
    // First half small frames, second half large: half the playing time lies in
    // far less than half of the bytes.
    Header small;
    small.BitRateIndex = 1;
    Header large;
    large.BitRateIndex = 14;
    const QByteArray audio = Frames(small, 500) + Frames(large, 500);
    const QString path = WriteFixture(dir, QStringLiteral("toc.mp3"), audio);
    TVBRFix fix;
    ASSERT_TRUE(fix.FixFile(path, false));
    const QByteArray toc = fix.NewFrame.mid(VBRHeaderOffset(small) + 16, 100);
    const qint64 total = fix.NewFrame.size() + audio.size();
    // The middle of the playing time is the end of the 500 small frames. They take 52,000 of about
    // 574,000 bytes, so entry 50 comes out near 23, where evenly spread bytes would give 128.
    // Multiplying by 256 before dividing keeps the integer division from giving 0.
    const qint64 half = fix.NewFrame.size() + 500LL * FrameLength(small);
    EXPECT_EQ(quint8(toc.at(0)), 0);
    EXPECT_EQ(quint8(toc.at(50)), half * 256 / total);
    // Later times cannot lie earlier in the file, so the table must never step back.
    for (int i = 1; i < 100; ++i)
        EXPECT_LE(quint8(toc.at(i - 1)), quint8(toc.at(i)));
}

TEST_F(VBRFixTest, FortyMinutesGetTheirRealFrameCount)
{
    Header h;
    h.BitRateIndex = 1; // 104-byte frames keep the fixture small
    // This comes to exactly 91875 frames, more than 16 bits can count.
    const int frames = 40 * 60 * 44100 / 1152;
    const QString path = WriteFixture(dir, QStringLiteral("long.mp3"), Frames(h, frames));
    TVBRFix fix;
    QString error;
    ASSERT_TRUE(fix.FixFile(path, false, &error)) << error.toStdString();
    EXPECT_EQ(fix.Frames, frames);
    EXPECT_EQ(bigEndian(fix.NewFrame, VBRHeaderOffset(h) + 8), quint32(frames));
}

TEST_F(VBRFixTest, AFailedRewriteLeavesTheFileAsItWasAndSaysSo)
{
    const QByteArray original = ID3v2Tag(200) + vbrFrames(Header(), {1, 9, 14}, 400);
    // The three steps fail at different points of the rewrite: the write stops after 500 bytes, a
    // byte at 5000 comes out wrong, or the final rename fails. The second can be noticed only if
    // the written bytes are checked.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const QString path = WriteFixture(dir, QStringLiteral("fail.mp3"), original);
        SafeFileRewrite::TTestHooks &hooks = SafeFileRewrite::testHooks();
        // Clears the hook of the previous pass, so each pass has a single cause of failure.
        hooks = SafeFileRewrite::TTestHooks();
        if (step == 0)
            hooks.FailWriteAfter = 500;
        else if (step == 1)
            hooks.CorruptByteAt = 5000;
        else
            hooks.FailRename = true;
        TVBRFix fix;
        QString error;
        EXPECT_FALSE(fix.FixFile(path, false, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(zvtest::readAll(path), original);
        // The unfinished copy has to be gone as well, not just the original kept.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("fail.mp3")}));
    }
}

TEST_F(VBRFixTest, BackupIsMadeOnceAndAnExistingOneIsKept)
{
    const QByteArray original = vbrFrames(Header(), {1, 9, 14}, 200);
    const QString path = WriteFixture(dir, QStringLiteral("song.mp3"), original);
    const QString backup = dir.filePath(QStringLiteral("(backup)song.mp3"));
    EXPECT_EQ(TVBRFix::BackupFileName(path), backup);

    TVBRFix fix;
    ASSERT_TRUE(fix.FixFile(path, true));
    EXPECT_EQ(zvtest::readAll(backup), original);
    const QByteArray once = zvtest::readAll(path);
    EXPECT_NE(once, original);

    ASSERT_TRUE(zvtest::writeAll(backup, "an older copy"));
    // The song is already fixed by now. A new backup would replace the user's first copy with the
    // changed file.
    ASSERT_TRUE(fix.FixFile(path, true));
    EXPECT_EQ(zvtest::readAll(backup), QByteArray("an older copy"));
    // The second run swaps the information frame for an equal one, so the file does not grow.
    EXPECT_EQ(zvtest::readAll(path), once);
}

TEST_F(VBRFixTest, FilesWithoutLayerThreeFramesAreRefused)
{
    Header layer2;
    layer2.Layer = 2;
    QByteArray frames;
    for (int i = 0; i < 50; ++i) {
        QByteArray f = layer2.Bytes();
        // The four header bytes are already in f, so the filling makes up the rest of the frame.
        // 0x11 can never look like the 0xFF that starts a header.
        f.append(QByteArray(FrameLength(layer2) - 4, 0x11)); // Layer II frames are as long at these rates
        frames += f;
    }
    const QString noFrames = WriteFixture(dir, QStringLiteral("none.mp3"), QByteArray(5000, 0x11));
    const QString layerTwo = WriteFixture(dir, QStringLiteral("l2.mp3"), frames);
    for (const QString &path : {noFrames, layerTwo}) {
        const QByteArray before = zvtest::readAll(path);
        TVBRFix fix;
        QString error;
        EXPECT_FALSE(fix.FixFile(path, false, &error));
        // The message has to name the file, so that the user can tell which one was refused.
        EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
        EXPECT_EQ(zvtest::readAll(path), before);
    }
}

// Takes over the temporary folder and the reset of the hooks, and gives the tests for leading
// bytes a name of their own.
class LeadingBytesTest : public VBRFixTest {};

TEST_F(LeadingBytesTest, JunkAfterTheTagGoesAndTheOriginalStaysAsTilde)
{
    const QByteArray tag = ID3v2Tag(256);
    const QByteArray audio = Frames(Header(), 100) + ID3v1Tag();
    const struct {
        const char *name;
        QByteArray head;
    } cases[] = {{"after ID3v2", tag}, {"no tag", QByteArray()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFixture(dir, QString::fromLatin1(c.name) + QStringLiteral(".mp3"),
                                          c.head + QByteArray(10, 0x42) + audio);
        // Read before the repair, since the tilde file must match the file with its junk still in
        // it.
        const QByteArray original = zvtest::readAll(path);
        TMPEGCheckerObject checker{KeyTexts()};
        QString error;
        ASSERT_TRUE(checker.RemoveLeadingBytes(path, &error)) << error.toStdString();
        EXPECT_EQ(zvtest::readAll(path), c.head + audio);
        EXPECT_EQ(zvtest::readAll(path + QLatin1Char('~')), original);

        TBitrateItem item;
        QString quality;
        checker.Analyze(path, &item, false, quality);
        // A new analysis of the repaired file must not report the same junk again.
        EXPECT_FALSE(checker.LeadingBytes);
        EXPECT_EQ(checker.Score, 0);
    }
}

TEST_F(LeadingBytesTest, AnExistingTildeFileStopsWithAMessage)
{
    const QByteArray original = ID3v2Tag(128) + QByteArray(10, 0x42) + Frames(Header(), 50);
    const QString path = WriteFixture(dir, QStringLiteral("x.mp3"), original);
    // Holds other content than the song, so an overwritten tilde file would show.
    ASSERT_TRUE(zvtest::writeAll(path + QLatin1Char('~'), "keep me"));
    TMPEGCheckerObject checker{KeyTexts()};
    QString error;
    EXPECT_FALSE(checker.RemoveLeadingBytes(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.mp3~"))) << error.toStdString();
    EXPECT_EQ(zvtest::readAll(path), original);
    EXPECT_EQ(zvtest::readAll(path + QLatin1Char('~')), QByteArray("keep me"));
}

TEST_F(LeadingBytesTest, AFailedRewriteChangesNothingAndLeavesNoTildeFile)
{
    const QByteArray original = ID3v2Tag(128) + QByteArray(10, 0x42) + Frames(Header(), 50);
    const QString path = WriteFixture(dir, QStringLiteral("y.mp3"), original);
    // The limit lies well inside the 50 frames, so the write breaks off midway. TearDown takes the
    // hook away again.
    SafeFileRewrite::testHooks().FailWriteAfter = 300;
    TMPEGCheckerObject checker{KeyTexts()};
    QString error;
    EXPECT_FALSE(checker.RemoveLeadingBytes(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(zvtest::readAll(path), original);
    EXPECT_FALSE(QFileInfo::exists(path + QLatin1Char('~')));
}

TEST_F(LeadingBytesTest, AFileWithoutJunkIsLeftAlone)
{
    const QByteArray original = ID3v2Tag(128) + Frames(Header(), 50);
    const QString path = WriteFixture(dir, QStringLiteral("z.mp3"), original);
    TMPEGCheckerObject checker{KeyTexts()};
    // Nothing to remove counts as success, and no tilde file is made for it. The error pointer may
    // be left out.
    EXPECT_TRUE(checker.RemoveLeadingBytes(path));
    EXPECT_EQ(zvtest::readAll(path), original);
    EXPECT_FALSE(QFileInfo::exists(path + QLatin1Char('~')));
}

} // namespace
