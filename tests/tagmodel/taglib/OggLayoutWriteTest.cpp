// A real Ogg Vorbis file laid out as other programs leave it: bytes behind its last
// page, a stream flag on a middle page with headers that fill their page, a Skeleton
// stream in front, a second stream multiplexed. A title goes in through the editors'
// way and through zvtagdump; the audio the player's decoder gets stays the same, the
// written file passes the suite's own page check, and a second write goes in too.

#include "support/TestEnv.h"
#include "tagmodel/ApeTagFixture.h"
#include "tagmodel/cachehandler/EditFlow.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggPageCheck.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "DecodedAudio.h"
#include "WriteTestFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vorbisfile.h>
#include <xiphcomment.h>

#include <functional>

namespace ogglayout {

QByteArray fixture()
{
    return zvtest::readAll(zvtest::dataPath(QStringLiteral("tagwrite/vorbis-two-header-pages.ogg")));
}

// The title as the tag model reads it back.
QString titleOf(const QString &path)
{
    TMP3Object object;
    object.LoadTags(path, false, true, false, true);
    return object.GetTitle();
}

// A title of 90 characters, which makes headers that fill their page take one more.
const QString kLongTitle =
    QStringLiteral("A title of ninety characters, long enough that the comment header no "
                   "longer fits its page");

// Writes title the editors' way (through side files) or through zvtagdump; the
// reason, empty when written.
QString writeTitle(const QString &path, const QString &title, bool viaTool)
{
    if (!viaTool) {
        const editflow::TEditResult result = editflow::changeTitle(path, title);
        return result.Commit == kCommitDone ? QString() : result.Error + QStringLiteral(" (refused)");
    }
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump"),
               {QStringLiteral("--set"), QStringLiteral("title=") + title, path});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("zvtagdump did not finish");
    return tool.exitCode() == 0 ? QString() : QString::fromUtf8(tool.readAllStandardError());
}

} // namespace ogglayout

class OggLayoutWrite : public TagWriteTest {
protected:
    // Writes a title into each layout: the editors' way twice (the second write
    // reads what the first wrote), then zvtagdump's way into a fresh copy; and
    // checks what went in.
    void
    writeEach(const QList<QPair<QString, QByteArray>> &layouts,
              const std::function<void(const QByteArray &before, const QByteArray &after)> &alsoCheck = {})
    {
        using namespace ogglayout;
        for (const auto &[name, bytes] : layouts) {
            for (const bool viaTool : {false, true}) {
                SCOPED_TRACE((name + (viaTool ? QStringLiteral(", zvtagdump") : QStringLiteral(", editors")))
                                 .toStdString());
                ASSERT_EQ(oggtest::pageFault(bytes), QString());
                const QString original = put(bytes, QStringLiteral("original.ogg"));
                const QString path = put(bytes, QStringLiteral("song.ogg"));
                const decodedaudio::TDecoded audio = decodedaudio::decode(original);
                ASSERT_EQ(audio.Error, "");
                ASSERT_GT(audio.Pcm.size(), 40000);
                const QStringList titles =
                    viaTool ? QStringList{kLongTitle} : QStringList{kLongTitle, QStringLiteral("Short")};
                for (const QString &title : titles) {
                    ASSERT_EQ(writeTitle(path, title, viaTool), QString());
                    const QByteArray after = zvtest::readAll(path);
                    EXPECT_EQ(oggtest::pageFault(after), QString());
                    EXPECT_EQ(titleOf(path), title);
                    EXPECT_EQ(decodedaudio::decode(path), audio) << "the decoded audio changed";
                    if (alsoCheck)
                        alsoCheck(bytes, after);
                }
            }
        }
    }
};

TEST_F(OggLayoutWrite, BytesBehindTheLastPageStayAndTheAudioIsKept)
{
    using namespace ogglayout;
    const QByteArray ogg = fixture();
    QByteArray ape = QByteArray("APETAGEX") + QByteArray(24, '\x02');
    ape += QByteArray("\x05\0\0\0\0\0\0\0Title\0Value", 19) + ape;
    const QByteArray full = oggtest::withFullHeaderPage(ogg);
    const QList<QPair<QString, QByteArray>> suffixes = {
        {QStringLiteral("300 zero bytes"), QByteArray(300, '\0')},
        {QStringLiteral("4096 zero bytes, headers filling their page"), QByteArray(4096, '\0')},
        {QStringLiteral("an APE tag, headers filling their page"), ape},
    };
    for (const auto &[name, suffix] : suffixes) {
        writeEach({{name, (name.contains(QLatin1String("filling")) ? full : ogg) + suffix}},
                  [suffix = suffix](const QByteArray &, const QByteArray &after) {
                      EXPECT_TRUE(after.endsWith(suffix)) << "the bytes behind the last page changed";
                  });
        // TagLib reads the file as written.
        const QString path = dir.filePath(QStringLiteral("song.ogg"));
        TagLib::Ogg::Vorbis::File taglib(QFile::encodeName(path).constData(), false);
        ASSERT_TRUE(taglib.isValid());
        EXPECT_EQ(taglib.tag()->title(), TagLib::String(kLongTitle.toStdString()));
        EXPECT_EQ(taglib.tag()->artist(), TagLib::String("Fixture artist"));
    }
}

// A stream whose last page is not flagged as its end, as many writers leave it, with
// zeros or tags behind: written, and only the comments change. The first page, the
// audio pages (their packets, flags and granules; their bytes as well where the
// headers keep their number of pages) and every byte behind the last page stay.
TEST_F(OggLayoutWrite, ALastPageWithoutItsEndFlagIsWrittenKeepingTheBytesBehindIt)
{
    using namespace ogglayout;
    const QByteArray ogg = fixture();
    const QByteArray full = oggtest::withFullHeaderPage(ogg);
    const auto unended = [](const QByteArray &file) {
        return oggtest::withPageFlags(file, int(oggtest::walkPages(file).size()) - 1, 0);
    };
    ASSERT_TRUE(oggtest::walkPages(ogg).last().flags & 0x04);
    const QByteArray ape = apefixture::apeTag({{"Title", "Ape title"}, {"Artist", "Ape artist"}});
    const QByteArray id3v1 = mp3fixture::id3v1("Id3v1 title", "Id3v1 artist");
    const struct {
        QString name;
        QByteArray stream;
        QByteArray behind;
    } cases[] = {
        {QStringLiteral("300 zero bytes"), unended(ogg), QByteArray(300, '\0')},
        {QStringLiteral("an APE tag"), unended(ogg), ape},
        {QStringLiteral("an APE tag and an ID3v1 block"), unended(ogg), ape + id3v1},
        {QStringLiteral("zero bytes and an APE tag"), unended(ogg), QByteArray(1000, '\0') + ape},
        {QStringLiteral("an APE tag, headers filling their page"), unended(full), ape},
    };
    for (const auto &c : cases) {
        const QList<oggtest::Page> old = oggtest::walkPages(c.stream);
        const int oldHeaders = oggtest::headerPageCount(old);
        writeEach({{c.name, c.stream + c.behind}}, [&](const QByteArray &, const QByteArray &after) {
            EXPECT_TRUE(after.endsWith(c.behind)) << "the bytes behind the last page changed";
            qint64 pagesEnd = 0;
            const QList<oggtest::Page> now = oggtest::walkPages(after, 0, &pagesEnd);
            EXPECT_EQ(pagesEnd, after.size() - c.behind.size());
            ASSERT_FALSE(now.isEmpty());
            EXPECT_EQ(now.first().raw, old.first().raw);
            const int newHeaders = oggtest::headerPageCount(now);
            ASSERT_EQ(now.size() - newHeaders, old.size() - oldHeaders);
            for (int k = 0; k < old.size() - oldHeaders; ++k) {
                const oggtest::Page &was = old[oldHeaders + k];
                const oggtest::Page &is = now[newHeaders + k];
                EXPECT_EQ(is.body, was.body);
                EXPECT_EQ(is.flags, was.flags);
                EXPECT_EQ(is.granule, was.granule);
                if (newHeaders == oldHeaders)
                    EXPECT_EQ(is.raw, was.raw);
            }
        });
        // TagLib reads the comments as written and the ones not edited as they were.
        const QString path = dir.filePath(QStringLiteral("song.ogg"));
        TagLib::Ogg::Vorbis::File taglib(QFile::encodeName(path).constData(), true);
        ASSERT_TRUE(taglib.isValid()) << c.name.toStdString();
        EXPECT_EQ(taglib.tag()->title(), TagLib::String(kLongTitle.toStdString()));
        EXPECT_EQ(taglib.tag()->artist(), TagLib::String("Fixture artist"));
        EXPECT_GT(taglib.audioProperties()->lengthInMilliseconds(), 0);
    }
}

// The end or the beginning of the stream flagged on a middle audio page, its checksum
// set anew: decoders play on. The header grows by a page, so the pages behind it are
// renumbered: all of them, flags or not, as the page check counts them.
TEST_F(OggLayoutWrite, AStreamFlagOnAMiddlePageIsRenumberedWithTheRest)
{
    const QByteArray full = oggtest::withFullHeaderPage(ogglayout::fixture());
    const int pages = int(oggtest::walkPages(full).size());
    ASSERT_EQ(oggtest::headerPageCount(oggtest::walkPages(full)), 2);
    writeEach({{QStringLiteral("an end flag"), oggtest::withPageFlags(full, pages - 4, 0x04)},
               {QStringLiteral("a beginning flag"), oggtest::withPageFlags(full, pages - 4, 0x02)},
               {QStringLiteral("no end flag on the last page"), oggtest::withPageFlags(full, pages - 1, 0)}},
              [](const QByteArray &before, const QByteArray &after) {
                  // Every page keeps its flags, in the same order from the end.
                  const QList<oggtest::Page> old = oggtest::walkPages(before);
                  const QList<oggtest::Page> now = oggtest::walkPages(after);
                  for (int k = 1; k <= 6; ++k)
                      EXPECT_EQ(now[now.size() - k].flags, old[old.size() - k].flags);
                  for (int i = 0; i < now.size(); ++i)
                      EXPECT_EQ(now[i].sequence, quint32(i));
              });
}

TEST_F(OggLayoutWrite, SkeletonAndMultiplexedStreamsAreWrittenWithTheirOtherPagesKept)
{
    const QByteArray ogg = ogglayout::fixture();
    const quint32 other = 0x0BADCAFE;
    writeEach({{QStringLiteral("a Skeleton stream in front"), oggtest::withSkeleton(ogg, 3)},
               {QStringLiteral("a Skeleton stream, headers filling their page"),
                oggtest::withSkeleton(oggtest::withFullHeaderPage(ogg), 3)},
               {QStringLiteral("two Vorbis streams multiplexed"), oggtest::multiplexed(ogg, other)}},
              [&](const QByteArray &before, const QByteArray &after) {
                  const quint32 vorbis = oggtest::walkPages(ogg).first().serial;
                  QList<QByteArray> was;
                  QList<QByteArray> now;
                  for (const oggtest::Page &page : oggtest::walkPages(before))
                      if (page.serial != vorbis)
                          was << page.raw;
                  for (const oggtest::Page &page : oggtest::walkPages(after))
                      if (page.serial != vorbis)
                          now << page.raw;
                  EXPECT_EQ(now, was) << "a page of the other stream changed";
              });
}
