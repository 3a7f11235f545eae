#include "Mp3ObjectFixtures.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

QString toolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
}

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(toolPath(), arguments);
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
    QByteArray header(28, '\0');
    header.replace(0, 4, QByteArray("MP+\x07", 4));
    header[4] = char(0x10);
    header[5] = char(0x27); // 10000 frames
    header[10] = char(0xA0);
    const QByteArray mpcTag = id3v23(textFrame23("TIT2", "Musepack"));
    ASSERT_TRUE(zvtest::writeAll(mpc, mpcTag + header + QByteArray(100000, 'm')));

    const QString wma = dir.filePath(QStringLiteral("d.wma"));
    using namespace asftest;
    const QByteArray hdr = asftest::header(
        {fileProperties(4000000, 1234567890ull, 128000), streamProperties(2, 44100, 16000),
         contentDescription(QStringLiteral("Wma title"), QStringLiteral("Wma artist"), QString(), QStringLiteral("Wma comment"),
                            QString())});
    ASSERT_TRUE(zvtest::writeAll(wma, asftest::file(hdr, 4000000)));

    const ToolRun run = runTool({mp3, ogg, mpc, wma});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 4);
    const QStringList expected = {
        QStringLiteral("{\"path\":\"%1\",\"type\":0,\"duration_ms\":2614,\"bitrate\":128,\"samplerate\":44100,"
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
        QStringLiteral("{\"path\":\"%1\",\"type\":1,\"duration_ms\":261224,\"bitrate\":3,\"samplerate\":44100,"
                       "\"channels\":2,\"channel_mode\":0,\"title\":\"Musepack\",\"artist\":\"\",\"album\":\"\","
                       "\"year\":\"\",\"track\":\"\",\"genre\":\"\",\"comment\":\"\",\"rating\":0,"
                       "\"id3v2_frames\":[\"TIT2\"]}")
            .arg(mpc),
        QStringLiteral("{\"path\":\"%1\",\"type\":3,\"duration_ms\":250000,\"bitrate\":128,\"samplerate\":44100,"
                       "\"channels\":2,\"channel_mode\":0,\"title\":\"Wma title\",\"artist\":\"Wma artist\","
                       "\"album\":\"\",\"year\":\"\",\"track\":\"\",\"genre\":\"\",\"comment\":\"Wma comment\","
                       "\"rating\":0,\"id3v2_frames\":[]}")
            .arg(wma),
    };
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
    const ToolRun run = runTool({dir.filePath(QStringLiteral("missing.mp3")), good});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2);
    EXPECT_TRUE(run.lines[0].contains(QStringLiteral("\"error\":")));
    EXPECT_TRUE(run.lines[1].contains(QStringLiteral("\"id3v2_frames\":[]")));
}
