/*
 * Runs TMPEGCheckerObject over MPEG files put together in memory and compares its verdict with
 * what the bytes were built to contain. Usually the bytes go through the fixture's Analyze, which
 * writes them to a temporary file, runs the checker and hands back bit rate items, quality text
 * and XML. The expectations then look at one run from three sides: the checker's own fields, the
 * returned items and the XML elements. The checker holds the state of its latest run, so its
 * fields have to be read before the next Analyze. Two tests also need data files from the folder
 * named by ZV_TEST_DATA.
 */
#include "tests/tools/MPEGCheckerTestSupport.h"

#include <QRegularExpression>

using namespace MPEGStreamBuilder;

namespace {

class MPEGChecker : public ::testing::Test {
protected:
    // Repeated calls within a test overwrite the same file and reuse the same checker, so the
    // loops below also prove that one run leaves nothing behind for the next. The XML is fetched
    // after the run because the checker builds it from that run's state.
    TAnalysed Analyze(const QByteArray &bytes, const QString &name = QStringLiteral("song.mp3"))
    {
        path = WriteFixture(dir, name, bytes);
        TAnalysed result;
        checker.Analyze(path, &result.items, false, result.quality);
        result.xml = checker.GetAnalysisXML();
        return result;
    }

    // Counts literal text, so a search for an element has to include enough of the tag to tell it
    // from longer names.
    static int Count(const QString &xml, const QString &what) { return int(xml.count(what)); }

    QTemporaryDir dir;
    QString path;
    TMPEGCheckerObject checker{KeyTexts()};
};

// Index 9 stands for 128 kbit/s in MPEG 1 Layer III, 5 for 64 and 13 for 256; the other header
// fields keep their defaults.
Header at(int bitRateIndex)
{
    Header h;
    h.BitRateIndex = bitRateIndex;
    return h;
}

} // namespace

TEST_F(MPEGChecker, CleanFileHasNoErrorsAndMatchesTheGoldenAnalysis)
{
    // The tags at both ends must stay out of the audio: the size expected below is 200 * 417 =
    // 83400 bytes, without the 1034 bytes in front or the ID3v1 tag behind.
    const TAnalysed r = Analyze(ID3v2Tag(1034) + Frames(Header(), 200) + ID3v1Tag());
    EXPECT_EQ(checker.ErrorCount, 0);
    EXPECT_EQ(checker.Score, 0);
    EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:4"));
    EXPECT_TRUE(checker.IsComplete());
    EXPECT_TRUE(checker.IsMPEG1());
    EXPECT_EQ(checker.GetSyncCount(), 200);
    EXPECT_EQ(checker.GetAudioSize(), 200 * 417);
    // Stops the test here if the count is wrong, since Items[0] would otherwise be read from an
    // empty list.
    ASSERT_EQ(r.items.Items.size(), 1);
    EXPECT_EQ(r.items.Items[0].Number, 128);
    EXPECT_EQ(r.items.Items[0].Count, 200);

    QFile golden(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/mpegchecker/clean-analysis.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QString expected = QString::fromLatin1(golden.readAll());
    // The analysis contains the path of the file, and the temporary folder differs from run to
    // run, so the golden file holds a placeholder for it.
    expected.replace(QLatin1String("@DIR@"), dir.path());
    EXPECT_EQ(r.xml.toStdString(), expected.toStdString());
}

TEST_F(MPEGChecker, JunkBehindTheID3v2TagIsBadLeadingData)
{
    // AudioStart is the end of the tag, 1034, while FirstFrame is where the first sync lies, 1034
    // + 10 = 1044. The gap between them is the bad leading data, which raises the score but is not
    // counted as a sync error.
    const TAnalysed r = Analyze(ID3v2Tag(1034) + QByteArray(10, 0x5A) + Frames(Header(), 100));
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadLeadingData")), QLatin1String("10"));
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("LeadingBytes")), QLatin1String("10"));
    EXPECT_TRUE(checker.LeadingBytes);
    EXPECT_EQ(checker.AudioStart, 1034);
    EXPECT_EQ(checker.FirstFrame, 1044);
    EXPECT_GE(checker.Score, 100);
    EXPECT_EQ(checker.ErrorCount, 0);
}

TEST_F(MPEGChecker, CorruptRunGivesOneLowErrorThenResyncs)
{
    const QByteArray first = Frames(Header(), 50);
    const TAnalysed r = Analyze(first + QByteArray(100, 0x33) + Frames(Header(), 50));
    EXPECT_EQ(checker.ErrorCount, 1);
    EXPECT_EQ(Count(r.xml, QStringLiteral("<MPEGSyncError score=\"low\">")), 1);
    // The error is reported 3 bytes into the corrupt run, not at its first byte: 50 * 417 + 3 =
    // 20853.
    EXPECT_TRUE(r.xml.contains(QStringLiteral("    <Position>%1</Position>").arg(first.size() + 3)));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("    <SyncNo>50</SyncNo>")));
    // 50 frames of 417 bytes at 128 kbit/s: the error lies about 1.3 s in.
    EXPECT_TRUE(r.xml.contains(QStringLiteral("    <Time>00:01</Time>")));
    // This is the play position, which starts 2 s before the error. At 1.3 s that would be
    // negative, so it is held at 0.
    EXPECT_TRUE(r.xml.contains(QStringLiteral("    <TimeInSeconds>0</TimeInSeconds>")));
    EXPECT_TRUE(checker.IsComplete());
    ASSERT_EQ(r.items.Items.size(), 1);
    // Both halves are counted, 50 + 50, which shows that the scan picked up the stream again
    // behind the run.
    EXPECT_EQ(r.items.Items[0].Count, 100);
    EXPECT_EQ(checker.Score, 1);
    EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:5"));
}

TEST_F(MPEGChecker, ErrorsAreScoredByTheirNumber)
{
    QByteArray bytes;
    // Each corrupt run needs frames behind it to become an error of its own; the five frames added
    // after the loop do that for the ninth.
    for (int i = 0; i < 9; ++i)
        bytes += Frames(Header(), 5) + QByteArray(30, 0x33);
    const TAnalysed r = Analyze(bytes + Frames(Header(), 5));
    EXPECT_EQ(checker.ErrorCount, 9);
    // The three counts add up to the nine errors, 1 + 6 + 2, so no error is left without a score
    // or has two.
    EXPECT_EQ(Count(r.xml, QStringLiteral("score=\"low\"")), 1);
    EXPECT_EQ(Count(r.xml, QStringLiteral("score=\"medium\"")), 6);
    EXPECT_EQ(Count(r.xml, QStringLiteral("score=\"high\"")), 2);
    EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:7"));
}

TEST_F(MPEGChecker, VBRWithoutHeaderIsBadVBR)
{
    // 60 % of the frames at one rate, five more rates for the rest.
    QByteArray bytes = Frames(at(9), 60);
    // 5 * 8 = 40 frames join the 60 at 128 kbit/s, which makes 100 in all and the share of 60.00
    // percent expected below.
    for (int index : {5, 7, 10, 11, 13})
        bytes += Frames(at(index), 8);
    const TAnalysed r = Analyze(bytes);
    EXPECT_TRUE(checker.BadVBR);
    // The space belongs to the name looked up: BadVBRHeader begins with the same letters and is a
    // different element.
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadVBR ")), QLatin1String("1"));
    EXPECT_EQ(checker.ErrorCount, 0);
    EXPECT_EQ(checker.Score, 100);
    ASSERT_EQ(r.items.Items.size(), 6);
    // The items run from the lowest to the highest rate, not in stream order: the file begins with
    // 128 kbit/s, yet 64 comes first.
    EXPECT_EQ(r.items.Items[0].Number, 64);
    EXPECT_EQ(r.items.Items[5].Number, 256);
    EXPECT_TRUE(r.xml.contains(QStringLiteral("      <Percent value=\"60.00\"/>")));
}

TEST_F(MPEGChecker, TrailingTagOrBlanksAreNoError)
{
    const QByteArray audio = Frames(Header(), 40);
    // A whole tag, four blanks and a tag cut off after five bytes: the bytes behind the last frame
    // are no broken sync in these cases.
    for (const QByteArray &tail : {ID3v1Tag(), QByteArray("    "), QByteArray("TAGxx")}) {
        Analyze(audio + tail);
        EXPECT_EQ(checker.ErrorCount, 0) << tail.left(4).constData();
    }
}

TEST_F(MPEGChecker, RiffWrapperMovesTheStart)
{
    // The length is given because the text contains zero bytes; without it the array would end
    // after "RIFF". Filler then brings the wrapper to 72 bytes, where the first frame follows.
    QByteArray riff("RIFF\0\0\0\0WAVEfmt ", 16);
    riff.append(QByteArray(72 - 16, 0x01));
    const TAnalysed r = Analyze(riff + Frames(Header(), 30));
    EXPECT_TRUE(checker.Riff);
    EXPECT_EQ(checker.AudioStart, 72);
    EXPECT_FALSE(checker.LeadingBytes);
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("Start")), QLatin1String("72"));
    EXPECT_EQ(checker.ErrorCount, 0);
}

TEST_F(MPEGChecker, MPEG25FileHasNoErrors)
{
    // Version 0 is the header code of MPEG 2.5. Bit rate index 4 means 32 kbit/s there and sample
    // rate index 2 means 8000 Hz, so a frame has 72 * 32000 / 8000 = 288 bytes.
    Header h;
    h.Version = 0;
    h.BitRateIndex = 4;
    h.SampleRateIndex = 2;
    const TAnalysed r = Analyze(Frames(h, 100));
    EXPECT_EQ(checker.ErrorCount, 0);
    EXPECT_TRUE(checker.IsComplete());
    EXPECT_FALSE(checker.IsMPEG1());
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("Version")), QLatin1String("MPEG 2.5"));
}

TEST_F(MPEGChecker, LongFileIsScannedToItsEnd)
{
    // A frame holds 1152 samples, so this gives 91875 frames. At 417 bytes each they make 38311875
    // bytes, or 2394 s at 128 kbit/s, which is the 39:54 expected below.
    const int frames = 40 * 60 * 44100 / 1152; // 40 minutes
    const TAnalysed r = Analyze(Frames(Header(), frames));
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("CompleteFile")), QLatin1String("1"));
    EXPECT_EQ(checker.GetSyncCount(), frames);
    ASSERT_EQ(r.items.Items.size(), 1);
    EXPECT_EQ(r.items.Items[0].Count, frames);
    // The length counts 417 bytes a frame where the stream holds 417.96 on average.
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("Length")), QLatin1String("39:54"));
}

TEST_F(MPEGChecker, BadVBRHeaderWhenItsLengthIsFarOff)
{
    const Header h;
    // The header claims 100 frames (2.6 s) for a file of 2000 (52 s).
    const TAnalysed r = Analyze(XingFrame(h, 100, 100 * 417) + Frames(h, 2000));
    EXPECT_TRUE(checker.BadVBRHeader);
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadVBRHeader")), QLatin1String("1"));
    EXPECT_EQ(checker.Score, 100);
}

// A header's frame count and the bit rate taken from it agree with each other, so
// a wrong count passes the length estimate: the frames the scan counts tell.
TEST_F(MPEGChecker, AVBRHeaderWhoseFrameCountDisagreesWithTheStreamIsBad)
{
    const Header h;
    // Against 300 frames in the stream, a claim that is one too high or two too low still passes,
    // while a third or double of the real number does not.
    const struct {
        quint32 Claimed;
        bool Bad;
    } cases[] = {{300, false}, {301, false}, {298, false}, {100, true}, {600, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Claimed);
        // The claimed bytes follow the claimed frames, 600 * 417 = 250200 for instance, so the
        // header stays consistent in itself and only the scan can contradict it.
        const TAnalysed r = Analyze(XingFrame(h, c.Claimed, c.Claimed * 417) + Frames(h, 300));
        EXPECT_EQ(checker.BadVBRHeader, c.Bad);
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadVBRHeader")),
                  c.Bad ? QLatin1String("1") : QLatin1String("0"));
        // The second bad case scores 100 again and not 200: the score starts afresh with each run.
        EXPECT_EQ(checker.Score, c.Bad ? 100 : 0);
    }
}

// A constant-rate file as one encoder writes it counts its frames in an "Info"
// header: cut short (767 frames counted, 359 there), the count tells.
TEST_F(MPEGChecker, AConstantRateFileCutShortOfItsInfoHeaderIsBad)
{
    const Header h;
    const struct {
        int Present;
        bool Bad;
    } cases[] = {{767, false}, {359, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Present);
        // The byte count covers 768 frames because the frame that carries the header is counted
        // with the 767 of audio.
        const TAnalysed r = Analyze(ID3v2Tag(1034) + InfoFrame(h, 767, 768 * 417) + Frames(h, c.Present));
        // An "Info" header marks a constant rate, so its presence must not turn the file into VBR,
        // yet its frame count is still checked.
        EXPECT_FALSE(checker.Info().IsVBR());
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("VBR")), QLatin1String("0"));
        EXPECT_EQ(checker.ErrorCount, 0);
        EXPECT_EQ(checker.BadVBRHeader, c.Bad);
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadVBRHeader")),
                  c.Bad ? QLatin1String("1") : QLatin1String("0"));
        EXPECT_EQ(checker.Score, c.Bad ? 100 : 0);
        if (c.Bad)
            EXPECT_NE(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:4"));
        else
            EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:4"));
    }
}

// A real VBR file made by an encoder (6 s, 8 kHz mono, 86 audio frames), and the
// same file with its header's count patched as a damaged file carries it.
TEST_F(MPEGChecker, AnEncodersVBRHeaderWithAPatchedCountIsBad)
{
    QFile fixture(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/mpegchecker/lame-vbr-6s.mp3"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    const qsizetype xing = original.indexOf("Xing");
    // indexOf gives -1 if the text is missing, and 0 is impossible in a valid file because the
    // frame header comes first.
    ASSERT_GT(xing, 0);

    TAnalysed r = Analyze(original);
    EXPECT_TRUE(checker.Info().IsVBR());
    EXPECT_EQ(checker.Info().GetFrameCount(), 86);
    EXPECT_FALSE(checker.BadVBRHeader);
    EXPECT_EQ(checker.ErrorCount, 0);
    EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:4"));

    QByteArray patched = original;
    // The frame count of a Xing header stands 8 bytes in, behind the four letters and four bytes
    // of flags. 28 replaces the 86 of the encoder.
    PutBigEndian(patched, int(xing) + 8, 28);
    r = Analyze(patched);
    EXPECT_TRUE(checker.BadVBRHeader);
    EXPECT_EQ(XmlValue(r.xml, QStringLiteral("BadVBRHeader")), QLatin1String("1"));
    EXPECT_NE(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:4"));
}

// Without a single MPEG frame there is no audio to rate: no sync errors, no leading
// bytes, no size below zero, and the quality says so.
TEST_F(MPEGChecker, AFileWithoutAFrameHasNoAudio)
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "These are the liner notes, not audio.\r\n";
    // The size bytes of an ID3v2 tag carry 7 bits each: 6 * 16384 + 13 * 128 + 32 = 100000. That
    // points past the end of the 9374 bytes, so the start is held at the file's end and the size
    // is 0, although real frames follow the tag.
    const struct {
        const char *Name;
        QByteArray Bytes;
        qint64 Start;
        qint64 Size;
    } cases[] = {
        {"empty", QByteArray(), 0, 0},
        {"text", text, 0, text.size()},
        // The tag's header claims 100 000 bytes of a file of 9 KiB.
        {"tag longer than the file",
         ID3v2Tag(1034).left(6) + QByteArray("\x00\x06\x0D\x20", 4) + ID3v2Tag(1034).mid(10) +
             Frames(Header(), 20),
         1034 + 20 * 417, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TAnalysed r = Analyze(c.Bytes);
        EXPECT_TRUE(checker.NoAudio);
        EXPECT_EQ(r.quality, QLatin1String("MPEGAnalyzerToolBaseForm:8"));
        EXPECT_EQ(checker.ErrorCount, 0);
        EXPECT_EQ(checker.Score, 0);
        EXPECT_FALSE(checker.LeadingBytes);
        EXPECT_EQ(checker.AudioStart, c.Start);
        EXPECT_EQ(checker.GetAudioSize(), c.Size);
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("Start")), QString::number(c.Start));
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("Size")), QString::number(c.Size));
        EXPECT_EQ(XmlValue(r.xml, QStringLiteral("NoAudio")), QLatin1String("1"));
        // The space after the name keeps the enclosing MPEGSyncErrors element, which is written
        // even when it is empty, out of the count.
        EXPECT_EQ(Count(r.xml, QStringLiteral("<MPEGSyncError ")), 0);
        // The page says what was found.
        EXPECT_TRUE(QString::fromLatin1(TMPEGReportProducer::TransformReport(r.xml, QStringLiteral("mpega")))
                        .contains(QLatin1String("No MPEG audio was found in this file")));
    }
}

TEST_F(MPEGChecker, WithoutBitrateItemOnlySyncErrorsAndHeaderAreWritten)
{
    path = WriteFixture(dir, QStringLiteral("a.mp3"), Frames(Header(), 20));
    // A text the checker would not produce, to show that without an item the quality argument is
    // left as it was.
    QString quality = QStringLiteral("unchanged");
    checker.Analyze(path, nullptr, false, quality);
    const QString xml = checker.GetAnalysisXML();
    EXPECT_EQ(quality, QLatin1String("unchanged"));
    EXPECT_FALSE(xml.contains(QLatin1String("<Overview>")));
    EXPECT_FALSE(xml.contains(QLatin1String("<Summary>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<MPEGSyncErrors>\r\n</MPEGSyncErrors>\r\n<MPEGHeader>")));
    EXPECT_TRUE(xml.endsWith(QLatin1String("</MPEGHeader></Analysis>")));
}

TEST_F(MPEGChecker, UnreadableFileThrows)
{
    QString quality;
    TBitrateItem item;
    // The folder exists but the file was never written, so it is the opening that fails. The type
    // of the exception is left open.
    EXPECT_ANY_THROW(checker.Analyze(dir.filePath(QStringLiteral("missing.mp3")), &item, false, quality));
}
