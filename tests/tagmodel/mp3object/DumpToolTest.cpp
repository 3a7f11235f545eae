/*
 * Runs the zvtagdump program as a child process on audio files built in a temporary folder and
 * checks its exit code, its output and the files it leaves behind. Plain runs have to print one
 * JSON line per file in argument order, and runs with --set have to change the tags first and then
 * print what the file holds. Exit code 0 stands for success, 1 for a file that could not be read
 * and 2 for an unusable command line. Tests that edit files set up a home folder of their own
 * before they start the tool, so that the side files can be looked for afterwards. If the program
 * is not there, the tests are skipped.
 */
#include "Mp3ObjectFixtures.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/VorbisComments.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

QString toolPath()
{
    // The tool is looked for beside the test program, so the result does not depend on the working
    // directory.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
}

// Result of one run. Only standard output is kept, and empty lines are dropped, so the size of
// lines is the number of records printed.
struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(toolPath(), arguments);
    // Allows 60 seconds. This is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; the test fails but goes on with whatever was read.
    EXPECT_TRUE(process.waitForFinished(60000));
    ToolRun run;
    run.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    run.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

TEST(ZvTagDump, PrintsOneJsonLinePerFile)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    QTemporaryDir dir;

    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    // The values are chosen to need work: quotes that JSON must escape, a track that is printed
    // with two digits as 05/12, and the genre reference (17), which stands for Rock in the ID3v1
    // genre list. The ID3v1 block added below has other texts, which must not win over these.
    const QByteArray tag = id3v23(textFrame23("TIT2", "Title \"quoted\"") + textFrame23("TPE1", "Artist")
                                  + textFrame23("TALB", "Album") + textFrame23("TYER", "2004")
                                  + textFrame23("TRCK", "5/12") + textFrame23("TCON", "(17)")
                                  + commFrame23("", "Nice") + txxxFrame23("#Zelvar2 Rating", "4"),
                                  20);
    ASSERT_TRUE(zvtest::writeAll(mp3, tag + mpegFrames(100) + id3v1("V1", "V1")));

    const QString ogg = dir.filePath(QStringLiteral("b.ogg"));
    oggtest::FileSpec spec;
    spec.channels = 1;
    spec.rate = 48000;
    spec.nominal = 96000;
    spec.entries = {"TITLE=Ogg title", "ARTIST=Ogg artist", "ALBUM=Ogg album", "DATE=1999", "TRACKNUMBER=3",
                    "GENRE=Jazz", "COMMENT=Hi", "ZV_RATING=2"};
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));

    const QString mpc = dir.filePath(QStringLiteral("c.mpc"));
    // The frame count is stored low byte first, so 0x10 and 0x27 give 0x2710 = 10000. At 1152
    // samples a frame and 44100 Hz that is 261224 ms. About 100000 bytes over that time are only 3
    // kbit/s, which is the bitrate expected below.
    QByteArray header(28, '\0');
    header.replace(0, 4, QByteArray("MP+\x07", 4));
    header[4] = char(0x10);
    header[5] = char(0x27); // 10000 frames
    header[10] = char(0xA0);
    const QByteArray mpcTag = id3v23(textFrame23("TIT2", "Musepack"));
    ASSERT_TRUE(zvtest::writeAll(mpc, mpcTag + header + QByteArray(100000, 'm')));

    const QString wma = dir.filePath(QStringLiteral("d.wma"));
    using namespace asftest;
    // The namespace has to be written out here, because the local variable header hides the
    // function of that name. ASF counts play time in units of 100 ns and includes the preroll:
    // 1234567890 units are 123456.789 ms, and the 120457 ms expected below are 3000 ms less,
    // rounded.
    const QByteArray hdr = asftest::header(
        {fileProperties(4000000, 1234567890ull, 128000), streamProperties(2, 44100, 16000),
         contentDescription(QStringLiteral("Wma title"), QStringLiteral("Wma artist"), QString(), QStringLiteral("Wma comment"),
                            QString())});
    ASSERT_TRUE(zvtest::writeAll(wma, asftest::file(hdr, 4000000)));

    const ToolRun run = runTool({mp3, ogg, mpc, wma});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 4);
    // Whole lines are compared, so the order of the keys and the form of empty values are part of
    // the contract. The channel mode uses the MPEG codes, which is why the Ogg file with one
    // channel shows 3. The first duration is 41700 bytes * 8 / 128 = 2606 ms.
    const QStringList expected = {
        // 100 frames of 417 bytes at 128 kbit/s: the ID3v1 block behind them is no audio.
        QStringLiteral(
            "{\"path\":\"%1\",\"type\":0,\"duration_ms\":2606,\"bitrate\":128,\"samplerate\":44100,"
            "\"channels\":2,\"channel_mode\":0,\"title\":\"Title \\\"quoted\\\"\",\"artist\":\"Artist\","
            "\"album\":\"Album\",\"year\":\"2004\",\"track\":\"05/12\",\"genre\":\"Rock\","
            "\"comment\":\"Nice\",\"rating\":4,\"id3v2_frames\":[\"TIT2\",\"TPE1\",\"TALB\",\"TYER\","
            "\"TRCK\",\"TCON\",\"COMM\",\"TXXX\"]}")
            .arg(mp3),
        QStringLiteral("{\"path\":\"%1\",\"type\":2,\"duration_ms\":9188,\"bitrate\":96,\"samplerate\":48000,"
                       "\"channels\":1,\"channel_mode\":3,\"title\":\"Ogg title\",\"artist\":\"Ogg artist\","
                       "\"album\":\"Ogg album\",\"year\":\"1999\",\"track\":\"3\",\"genre\":\"Jazz\","
                       "\"comment\":\"Hi\",\"rating\":2,\"id3v2_frames\":[]}")
            .arg(ogg),
        QStringLiteral(
            "{\"path\":\"%1\",\"type\":1,\"duration_ms\":261224,\"bitrate\":3,\"samplerate\":44100,"
            "\"channels\":2,\"channel_mode\":0,\"title\":\"Musepack\",\"artist\":\"\",\"album\":\"\","
            "\"year\":\"\",\"track\":\"\",\"genre\":\"\",\"comment\":\"\",\"rating\":0,"
            "\"id3v2_frames\":[\"TIT2\"]}")
            .arg(mpc),
        QStringLiteral(
            "{\"path\":\"%1\",\"type\":3,\"duration_ms\":120457,\"bitrate\":128,\"samplerate\":44100,"
            "\"channels\":2,\"channel_mode\":0,\"title\":\"Wma title\",\"artist\":\"Wma artist\","
            "\"album\":\"\",\"year\":\"\",\"track\":\"\",\"genre\":\"\",\"comment\":\"Wma comment\","
            "\"rating\":0,\"id3v2_frames\":[]}")
            .arg(wma),
    };
    // Plain strings make a mismatch readable in the test log.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(run.lines.value(i).toStdString(), expected.at(i).toStdString());
}

TEST(ZvTagDump, MissingFileIsReportedAndTheOthersStillPrinted)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mp3"));
    ASSERT_TRUE(zvtest::writeAll(good, mpegFrames(10)));
    // The missing file comes first on purpose: the tool has to go on after the error, and the
    // error takes the place of that file's line on standard output.
    const ToolRun run = runTool({dir.filePath(QStringLiteral("missing.mp3")), good});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2);
    EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"error\":")));
    EXPECT_TRUE(run.lines[1].contains(QStringLiteral("\"id3v2_frames\":[]")));
}

TEST(ZvTagDump, SetCommitsThroughSideFilesAndPrintsWhatWasReadBack)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    // Has to exist before the tool is started and stay until its cache folder has been checked at
    // the end.
    zvtest::ScopedHome home; // the side files go to this cache folder
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    const QByteArray audio = mpegFrames(50);
    ASSERT_TRUE(zvtest::writeAll(mp3, id3v23(textFrame23("TIT2", "Old") + textFrame23("TPE1", "Keep"), 40) + audio
                                          + id3v1("Old", "Keep")));
    const QString ogg = dir.filePath(QStringLiteral("b.ogg"));
    oggtest::FileSpec spec;
    // DATE and CUSTOM are not named in the command, so they have to survive the edit.
    spec.entries = {"TITLE=Old", "DATE=1999", "CUSTOM=kept"};
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));

    // The title contains a second equals sign, so a role ends at the first one and the rest
    // belongs to the value. All four settings apply to both files.
    const ToolRun run = runTool({QStringLiteral("--set"), QStringLiteral("title=New = title"), QStringLiteral("--set"),
                                 QStringLiteral("track=5"), QStringLiteral("--set"), QStringLiteral("genre=Rock"),
                                 QStringLiteral("--set"), QStringLiteral("rating=3"), mp3, ogg});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 2);
    for (const QString &line : run.lines) {
        EXPECT_TRUE(line.contains(QStringLiteral("\"title\":\"New = title\""))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("\"genre\":\"Rock\""))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("\"rating\":3"))) << line.toStdString();
    }
    EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"artist\":\"Keep\"")));
    // The track was given as 5 but comes back as 05 in both formats, so the two digits are written
    // to the file by the edit.
    EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"track\":\"05\""))) << run.lines[0].toStdString();
    EXPECT_TRUE(run.lines[1].contains(QStringLiteral("\"track\":\"05\""))) << run.lines[1].toStdString();
    EXPECT_TRUE(run.lines[1].contains(QStringLiteral("\"year\":\"1999\"")));
    EXPECT_TRUE(zvtest::readAll(ogg).contains("CUSTOM=kept"));
    // The audio is where the new tag ends, byte for byte.
    TMP3Object probe;
    // The edit may change the size of the tag, so the start of the audio is measured again instead
    // of being taken from the file built above.
    const qint64 tag = probe.GetID32TagSizeOfFile(mp3);
    EXPECT_EQ(sha1(zvtest::readAll(mp3).mid(tag, audio.size())), sha1(audio));
    // Every side file was committed and removed.
    const QString cache = home.file(QStringLiteral("cache/Calverin Design/Zelvar2"));
    EXPECT_TRUE(folderEntries(cache).isEmpty()) << folderEntries(cache).join(QLatin1Char(' ')).toStdString();
}

TEST(ZvTagDump, FailedCommitGivesANonZeroExit)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    zvtest::ScopedHome home;
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    const QByteArray before = id3v23(textFrame23("TIT2", "Old"), 10) + mpegFrames(20);
    ASSERT_TRUE(zvtest::writeAll(mp3, before));
    // Read-only, and the headless settings do not override that (the rating
    // lives in ID3v2 only, so no ID3v1 block is committed beside it).
    ASSERT_TRUE(QFile::setPermissions(mp3, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const ToolRun run = runTool({QStringLiteral("--set"), QStringLiteral("rating=5"), mp3});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(zvtest::readAll(mp3), before);
    ASSERT_EQ(run.lines.size(), 1);
    // The line is still printed after the failed commit and shows the rating of the unchanged
    // file, not the requested 5.
    EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"rating\":0")));

    const QString cache = home.file(QStringLiteral("cache/Calverin Design/Zelvar2"));
    // The side file has to be removed after a failed commit too.
    EXPECT_TRUE(folderEntries(cache).isEmpty());
    // An unknown role is an error of the command line, so it gives 2 and not the code of a failed
    // file.
    EXPECT_EQ(runTool({QStringLiteral("--set"), QStringLiteral("mood=x"), mp3}).exitCode, 2);
}

TEST(ZvTagDump, HelpPrintsTheUsage)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    for (const char *option : {"--help", "-h"}) {
        QProcess process;
        // The process is run directly here because runTool splits the output into lines and does
        // not return standard error, which is needed further down.
        process.start(toolPath(), {QString::fromLatin1(option)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << option;
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: zvtagdump"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("--set ROLE=VALUE")));
        EXPECT_FALSE(out.contains(QStringLiteral("\"error\""))) << out.toStdString();
    }
    // Another option is no file name either.
    QProcess process;
    process.start(toolPath(), {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    // The message goes to standard error, so a program that reads the JSON lines does not meet
    // text of another kind.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains("unknown option --frobnicate"));
}

// An edit keeps the file's own choice of tags: an ID3v1 block is kept up to
// date where there is one and never added where there is none; an empty track
// removes the track frame.
TEST(ZvTagDump, SetKeepsTheFilesChoiceOfID3v1AndAnEmptyTrackRemovesTheTrack)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    zvtest::ScopedHome home;
    QTemporaryDir dir;
    const QByteArray audio = mpegFrames(30);
    const QByteArray tag =
        id3v23(textFrame23("TIT2", "Old") + textFrame23("TPE1", "Keep") + textFrame23("TRCK", "5/12"), 40);
    const QString withoutV1 = dir.filePath(QStringLiteral("plain.mp3"));
    const QString withV1 = dir.filePath(QStringLiteral("both.mp3"));
    ASSERT_TRUE(zvtest::writeAll(withoutV1, tag + audio));
    ASSERT_TRUE(zvtest::writeAll(withV1, tag + audio + id3v1("Old", "Keep")));

    // The files are not rebuilt between the rounds, so the edits add up: after the fourth run they
    // carry the new title, artist and comment and no track.
    for (const char *role : {"title=New", "artist=Someone", "comment=Hi", "track="}) {
        SCOPED_TRACE(role);
        const ToolRun run = runTool({QStringLiteral("--set"), QString::fromLatin1(role), withoutV1, withV1});
        EXPECT_EQ(run.exitCode, 0);
        const QByteArray plain = zvtest::readAll(withoutV1);
        // An ID3v1 block is the last 128 bytes of a file and starts with TAG, so these three bytes
        // show whether one was added.
        EXPECT_NE(plain.right(128).left(3), QByteArray("TAG"));
        EXPECT_TRUE(plain.endsWith(audio));
        const QByteArray both = zvtest::readAll(withV1);
        EXPECT_EQ(both.right(128).left(3), QByteArray("TAG"));
        // The audio has to end right before the block, so a second block or left-over bytes
        // between the two would show up here.
        EXPECT_EQ(both.mid(both.size() - 128 - audio.size(), audio.size()), audio);
    }
    TMP3Object object;
    ASSERT_TRUE(object.LoadTags(withV1, true, true, true, true));
    EXPECT_EQ(object.GetID31Title(), QStringLiteral("New"));
    EXPECT_EQ(object.GetID31Artist(), QStringLiteral("Someone"));
    EXPECT_EQ(object.GetID31Comment(), QStringLiteral("Hi"));
    // Zero means that the ID3v1 block holds no track number.
    EXPECT_EQ(object.GetID31TrackNumber(), 0);
    for (const QString &path : {withoutV1, withV1}) {
        const ToolRun run = runTool({path});
        ASSERT_EQ(run.lines.size(), 1);
        EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"track\":\"\""))) << run.lines[0].toStdString();
        // The quotes limit the search to the list of frame names: the frame itself has to be gone,
        // not just emptied.
        EXPECT_FALSE(run.lines[0].contains(QStringLiteral("\"TRCK\""))) << run.lines[0].toStdString();
    }
}

// Another writer's Ogg file may keep the total apart from the track number.
TEST(ZvTagDump, AnOggTrackTotalOfItsOwnIsReadAndKeptAsItWas)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "zvtagdump is not built";
    zvtest::ScopedHome home;
    QTemporaryDir dir;
    const QString ogg = dir.filePath(QStringLiteral("a.ogg"));
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old", "TRACKNUMBER=3", "TRACKTOTAL=12"};
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    TMP3Object object;
    ASSERT_TRUE(object.LoadTags(ogg, true, true, true, true));
    EXPECT_EQ(object.GetTrackNumber(), 3);
    EXPECT_EQ(object.GetTrackTotal(), 12);
    EXPECT_EQ(object.GetVorbisTrackTotal(), 12);

    const ToolRun run = runTool({QStringLiteral("--set"), QStringLiteral("title=New"), ogg});
    EXPECT_EQ(run.exitCode, 0);
    const QByteArray after = zvtest::readAll(ogg);
    // The search for OggS starts the walk at the first Ogg page, whatever may stand in front of
    // it.
    const QList<QByteArray> packets = oggtest::packetsOf(oggtest::walkPages(after, after.indexOf("OggS")));
    TVorbisCommentPacket comments;
    // The comments are the second packet of a Vorbis stream, after the identification header. The
    // size is tested first so that packets[1] exists when it is read.
    ASSERT_TRUE(packets.size() >= 2 && TVorbisCommentPacket::Parse(packets[1], comments));
    // Only the title may differ. The track stays 3, neither padded to 03 nor joined with the total
    // to 3/12, and the order of the entries is kept.
    EXPECT_EQ(comments.Entries, (QList<QByteArray>{"TITLE=New", "TRACKNUMBER=3", "TRACKTOTAL=12"}));
}
