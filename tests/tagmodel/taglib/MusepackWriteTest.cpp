// A Musepack SV8 file as today's encoder writes it: the stream, then its APE
// tag. Every writer that can save an ID3v1 block saves into it; decoders take
// whatever follows the APE tag for sound, so the decoded audio must be the same
// before and after, and the bytes behind the new ID3v2 tag the file's own.

#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "DecodedAudio.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <apetag.h>
#include <mpcfile.h>
#include <mpegfile.h>

#include <functional>

namespace {

// Interleaved PCM as the player's decoder gives it.
QByteArray decodedAudio(const QString &path)
{
    const decodedaudio::TDecoded decoded = decodedaudio::decode(path);
    EXPECT_EQ(decoded.Error, "") << path.toStdString();
    return decoded.Pcm;
}

// The file without the APE tag the encoder put behind its stream.
QByteArray withoutApeTag(const QByteArray &file)
{
    const QByteArray footer = file.right(32);
    if (!footer.startsWith("APETAGEX"))
        return file;
    const auto le32 = [&footer](int at) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | quint8(footer[at + i]);
        return v;
    };
    const bool hasHeader = le32(20) & 0x80000000u;
    return file.left(file.size() - le32(12) - (hasHeader ? 32 : 0));
}

qint64 id3v2TotalSize(const QByteArray &file)
{
    if (!file.startsWith("ID3"))
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(file.constData() + 6);
    return (qint64(b[0]) << 21 | qint64(b[1]) << 14 | qint64(b[2]) << 7 | b[3]) + 10;
}

QString zvtagdumpPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
}

class MusepackWrite : public ::testing::Test {
protected:
    zvtest::ScopedHome home; // settings and side files
    mp3fixture::ScriptedUi ui;
    mp3fixture::DefaultSettings settings;
    TagModelServices::ScopedServices services{&settings, &ui};
    QTemporaryDir dir;
};

struct Writer {
    const char *name;
    std::function<bool(const QString &path)> write;
};

QList<Writer> writers()
{
    return {
        {"zvtagdump",
         [](const QString &path) {
             QProcess tool;
             tool.start(zvtagdumpPath(), {QStringLiteral("--set"), QStringLiteral("title=X"), path});
             return tool.waitForFinished(60000) && tool.exitCode() == 0;
         }},
        // The editors with "Save ID3v1": both side files, committed by the cache handler.
        {"side files with an ID3v1 block",
         [](const QString &path) {
             TMP3Object tag;
             if (!tag.LoadTagsToWrite(path, true, true))
                 return false;
             tag.SetID32Title(QStringLiteral("X"));
             tag.SetID31Title(QStringLiteral("X"));
             const QString side32 = NewTagSideFileName(QStringLiteral("ID32"));
             const QString side31 = NewTagSideFileName(QStringLiteral("ID31"));
             return tag.SaveID32ToFile(side32) && tag.SaveID31ToFile(side31) &&
                    TCacheHandler().CommitTagFiles(path, side32, side31) == kCommitDone;
         }},
        {"whole file with an ID3v1 block",
         [](const QString &path) {
             TMP3Object tag;
             if (!tag.LoadFile(path))
                 return false;
             tag.SetID32Title(QStringLiteral("X"));
             tag.SetID31Title(QStringLiteral("X"));
             return tag.SaveFile(path, true, true, false);
         }},
    };
}

} // namespace

TEST_F(MusepackWrite, NoWriterAppendsAnID3v1BlockThatWouldBePlayed)
{
    ASSERT_TRUE(QFileInfo::exists(zvtagdumpPath()));
    const QByteArray sv8 = zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-ape.mpc")));
    ASSERT_TRUE(sv8.startsWith("MPCK"));
    ASSERT_TRUE(sv8.right(32).startsWith("APETAGEX"));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"SV8 with its APE tag", sv8},
        // A stream the readers do not know, even without a tag behind it.
        {"SV8 alone", withoutApeTag(sv8)},
    };
    int index = 0;
    for (const auto &f : files) {
        for (const Writer &writer : writers()) {
            SCOPED_TRACE(std::string(f.name) + ", " + writer.name);
            const QString path = dir.filePath(QStringLiteral("song%1.mpc").arg(++index));
            ASSERT_TRUE(zvtest::writeAll(path, f.bytes));
            const QByteArray pcm = decodedAudio(path);
            ASSERT_GT(pcm.size(), 44100); // a quarter of a second and more

            ASSERT_TRUE(writer.write(path));

            const QByteArray now = zvtest::readAll(path);
            EXPECT_EQ(now.mid(id3v2TotalSize(now)), f.bytes) << "the file's bytes behind the new tag changed";
            EXPECT_EQ(decodedAudio(path), pcm);
            TMP3Object object;
            ASSERT_TRUE(object.LoadTags(path, true, true, true, false));
            EXPECT_EQ(object.GetTitle(), QStringLiteral("X"));
            EXPECT_FALSE(object.HasID31Tag());
            TagLib::MPC::File taglib(QFile::encodeName(path).constData(), false);
            EXPECT_FALSE(taglib.hasID3v1Tag());
            EXPECT_EQ(taglib.hasAPETag(), f.bytes == sv8);
            if (taglib.hasAPETag())
                EXPECT_EQ(taglib.APETag()->title(), TagLib::String("Ape title"));
        }
    }
}

// Behind an APE tag at the end of an MP3 file an ID3v1 block would hide the APE
// tag from the readers that look for it at the very end: none is appended.
TEST_F(MusepackWrite, NoID3v1BlockGoesBehindTheAPETagOfAnMp3File)
{
    const QByteArray sv8 = zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-ape.mpc")));
    const QByteArray apeTag = sv8.mid(withoutApeTag(sv8).size());
    ASSERT_TRUE(apeTag.startsWith("APETAGEX"));
    const QByteArray original = mp3fixture::mpegFrames(40) + apeTag;
    for (const Writer &writer : writers()) {
        SCOPED_TRACE(writer.name);
        const QString path = dir.filePath(QStringLiteral("%1.mp3").arg(QLatin1String(writer.name).left(4)));
        ASSERT_TRUE(zvtest::writeAll(path, original));
        ASSERT_TRUE(writer.write(path));
        const QByteArray now = zvtest::readAll(path);
        EXPECT_EQ(now.mid(id3v2TotalSize(now)), original);
        TagLib::MPEG::File taglib(QFile::encodeName(path).constData(), false);
        EXPECT_FALSE(taglib.hasID3v1Tag());
        ASSERT_TRUE(taglib.hasAPETag());
        EXPECT_EQ(taglib.APETag()->title(), TagLib::String("Ape title"));
    }
}
