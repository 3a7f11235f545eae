// Commits that used to lose audio or an edit while reporting success.

#include "../mp3object/Mp3ObjectFixtures.h"
#include "../oggwma/OggTestFiles.h"
#include "CacheFakes.h"
#include "EditFlow.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace mp3fixture;
using namespace cachefakes;
using TagModelServices::TPromptResult;

namespace {

// Googletest builds a new fixture object for every test, so directory, settings, scripted answers
// and the query counter start fresh each time. The tests mostly write a song to `path` and a tag
// to `side`, commit the one into the other, and compare the whole song byte for byte, because a
// reported result alone would not show lost audio.
class CommitFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("song.mp3"));
        side = dir.filePath(QStringLiteral("{00000000-1111-2222-3333-444444444444}.ID32"));
        // The pre-increment numbers the queries from 1, so `freeBytes` can answer the first one
        // differently from later ones. It is looked up at call time, which lets a test replace it
        // after SetUp.
        SetFreeDiskSpaceProbeForTests([this](const QString &) { return freeBytes(++freeSpaceQueries); });
    }
    // The probe captured `this`; left installed, it would point into a destroyed fixture.
    void TearDown() override { SetFreeDiskSpaceProbeForTests(nullptr); }

    QTemporaryDir dir;
    zvtest::ScopedHome home; // side files of the edit flow land in its cache folder
    QString path, side;
    int freeSpaceQueries = 0;
    // One TiB, so space is no issue unless a test says otherwise. The cast comes before the shift
    // because a 32-bit int cannot be shifted by 40.
    std::function<qint64(int)> freeBytes = [](int) { return qint64(1) << 40; };
    QByteArray audio = mpegFrames(40);
    ScriptedUi ui;
    CacheSettings settings;
    FakePlayer player;
    FakeTexts texts;
    // Declared last, so it is built after the four objects it points to and destroyed before them.
    TagModelServices::ScopedServices services{&settings, &ui, &player, &texts};
};

// A 2.4 tag of the given frames that ends with its footer.
QByteArray tagWithFooter(const QByteArray &frames, int padding = 0)
{
    // The explicit length keeps the zero byte inside the literal, which would otherwise end the
    // string. Flag 0x10 announces the footer.
    QByteArray tag("ID3\x04\x00\x10", 6);
    // The size field counts frames and padding but neither the 10-byte header nor the 10-byte
    // footer, so the tag takes 20 bytes more than it states.
    tag += syncSafe(quint32(frames.size() + padding));
    tag += frames + QByteArray(padding, '\0');
    QByteArray footer = tag.left(10);
    footer.replace(0, 3, "3DI");
    return tag + footer;
}

// `id` must have four characters, and `body` must already begin with the text encoding byte. The
// size is syncsafe as 2.4 requires, followed by two zero flag bytes.
QByteArray frame24(const char *id, const QByteArray &body)
{
    return QByteArray(id, 4) + syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

} // namespace

TEST_F(CommitFaultTest, AnUntaggedFileGainsNoGenre)
{
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    // As the editors save it with "Save ID3v1": the new block holds the title.
    const auto result = editflow::changeTitle(path, QStringLiteral("New"), true);
    ASSERT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
    const QByteArray bytes = zvtest::readAll(path);
    // ID3v1 is a fixed block of 128 bytes at the end of the file, with the genre number in its
    // last byte. Genre 0 means "Blues", so a block that is merely zero-filled would claim a genre.
    ASSERT_TRUE(bytes.right(128).startsWith("TAG"));
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 1)), 255); // no genre, not "Blues"
    TMP3Object object;
    ASSERT_TRUE(object.LoadTags(path, true, true, true, true));
    EXPECT_EQ(object.GetTitle(), QStringLiteral("New"));
    EXPECT_TRUE(object.GetGenre().isEmpty());
}

TEST_F(CommitFaultTest, ClearingEveryID3v2FieldRemovesTheTag)
{
    const QByteArray v1 = id3v1("V1", "A");
    ASSERT_TRUE(zvtest::writeAll(path, id3v23(textFrame23("TIT2", "Old") + textFrame23("TPE1", "Who"), 500) + audio + v1));
    const auto result = editflow::editAndCommit(path, [](TMP3Object &object) {
        object.ClearID32Title();
        object.ClearID32Artist();
    });
    EXPECT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
    // The 500 bytes of padding have to go along with the frames. The ID3v1 block must survive
    // unchanged.
    EXPECT_EQ(zvtest::readAll(path), audio + v1);
}

TEST_F(CommitFaultTest, AnEmptySideFileForAnUntaggedFileChangesNothing)
{
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    ASSERT_TRUE(zvtest::writeAll(side, QByteArray()));
    // An empty side file counts as "no tag wanted", which an untagged song already satisfies; a
    // side file with content but no tag is a failure, as the next test shows.
    EXPECT_EQ(TCacheHandler().CommitTagFiles(path, side, QString()), kCommitDone);
    EXPECT_EQ(zvtest::readAll(path), audio);
}

TEST_F(CommitFaultTest, ASideFileWithoutTagIsAFailure)
{
    const QByteArray original = id3v23(textFrame23("TIT2", "Old")) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, original));
    ASSERT_TRUE(zvtest::writeAll(side, "not a tag at all"));
    EXPECT_EQ(TCacheHandler().CommitTagFiles(path, side, QString()), kCommitFailed);
    EXPECT_EQ(zvtest::readAll(path), original);
    EXPECT_TRUE(QFileInfo::exists(side)); // kept: nothing was written
}

TEST_F(CommitFaultTest, AnID3v1AppendOnAFullDiskLeavesNoPartialBlock)
{
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    const QString side31 = dir.filePath(QStringLiteral("side.ID31"));
    ASSERT_TRUE(zvtest::writeAll(side31, id3v1("New", "A")));

    // The file may grow by 50 bytes only, as on a disk that fills up.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit tight = old;
    // Only the soft limit is lowered, so the old value can be restored without privileges. Of the
    // 128-byte block, 50 bytes fit and the rest is refused. With SIGXFSZ ignored, the write
    // returns an error instead of the signal ending the process.
    tight.rlim_cur = rlim_t(audio.size() + 50);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    TMP3Object object;
    // The result is kept for later so that limit and signal handler are restored before the checks
    // run.
    const bool ok = object.CommitID31File(path, side31);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // The 50 bytes that did reach the file must have been cut off again.
    EXPECT_EQ(zvtest::readAll(path), audio);
    // The message says how much the system took, and of which file.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("Error writing cached ID3v1 tag. 50 of 128 bytes written.\r")))
        << ui.errors.first().toStdString();
    EXPECT_TRUE(ui.errors.first().endsWith(QStringLiteral(" File:") + path)) << ui.errors.first().toStdString();
}

TEST_F(CommitFaultTest, WmaAndOggFilesTakeNoID3Tags)
{
    ASSERT_TRUE(zvtest::writeAll(side, id3v23(textFrame23("TIT2", "New"))));
    using namespace asftest;
    const QByteArray wma = asftest::file(
        asftest::header({fileProperties(100000, 10000000, 128000), streamProperties(2, 44100, 16000)}), 100000);
    const QByteArray ogg = oggtest::buildFile(oggtest::FileSpec());
    const struct {
        const char *name;
        // The last two cases carry an .mp3 name over WMA and Ogg content, so a check of the
        // extension alone would not pass.
        QByteArray bytes;
    } cases[] = {{"song.wma", wma}, {"song.ogg", ogg}, {"asf-named.mp3", wma}, {"ogg-named.mp3", ogg}};
    for (const auto &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(zvtest::writeAll(file, c.bytes));
        EXPECT_EQ(TCacheHandler().CommitTagFiles(file, side, QString()), kCommitFailed) << c.name;
        EXPECT_EQ(zvtest::readAll(file), c.bytes) << c.name;
    }
}

TEST_F(CommitFaultTest, TheAnswerInTheGrowCommitsOwnFreeSpaceBoxCounts)
{
    // The handler's own check finds room; the one inside the grow commit does not.
    freeBytes = [](int query) { return query == 1 ? qint64(1) << 40 : qint64(1000); };
    const QByteArray original = id3v23(textFrame23("TIT2", "Old")) + audio;
    ASSERT_TRUE(zvtest::writeAll(side, id3v23(textFrame23("TIT2", QByteArray(400, 'n')))));
    for (const auto &[answer, expected] : {std::pair{TPromptResult::Abort, kCommitAbort},
                                           std::pair{TPromptResult::Cancel, kCommitSkipped}}) {
        ASSERT_TRUE(zvtest::writeAll(path, original));
        // Each round needs its own query 1 to pass the handler's check; without the reset the
        // second round would already be refused there.
        freeSpaceQueries = 0;
        ui.answers = {answer};
        TCacheHandler handler;
        EXPECT_EQ(handler.CommitTagFiles(path, side, QString()), expected);
        EXPECT_TRUE(handler.LastError.contains(QStringLiteral("free disk space"))) << handler.LastError.toStdString();
        EXPECT_EQ(zvtest::readAll(path), original);
        // The next round also depends on this, since the side file is written only once, before
        // the loop.
        EXPECT_TRUE(QFileInfo::exists(side));
    }
}

TEST_F(CommitFaultTest, AFooterStaysOutOfTheAudio)
{
    const QByteArray v1 = id3v1("V1", "A");
    // The old tag holds a 14-byte frame and 400 bytes of padding, 414 in all: a title of 20 fits
    // there, one of 3000 does not.
    for (const int newTitle : {20, 3000}) { // in place, and the rewrite of a grown tag
        ASSERT_TRUE(zvtest::writeAll(path, tagWithFooter(frame24("TIT2", QByteArray(1, '\0') + "Old"), 400) + audio + v1));
        ASSERT_TRUE(zvtest::writeAll(side, id3v23(textFrame23("TIT2", QByteArray(newTitle, 'n')))));
        ASSERT_EQ(TCacheHandler().CommitTagFiles(path, side, QString()), kCommitDone);
        TMP3Object object;
        const qint64 tagSize = object.GetID32TagSizeOfFile(path);
        const QByteArray bytes = zvtest::readAll(path);
        // Everything after the new tag must be exactly the audio and the ID3v1 block; a footer
        // left behind would show up as ten extra bytes in front.
        EXPECT_EQ(bytes.mid(tagSize), audio + v1) << newTitle;
        EXPECT_FALSE(bytes.contains("3DI")) << newTitle;
        ASSERT_TRUE(object.LoadTags(path, true, true, true, true));
        EXPECT_EQ(object.GetID32Title(), QString(newTitle, QLatin1Char('n')));
    }
}

TEST_F(CommitFaultTest, SaveFileAfterAnotherCommitGrewTheTag)
{
    const QByteArray v1 = id3v1("V1", "A");
    ASSERT_TRUE(zvtest::writeAll(path, id3v23(textFrame23("TIT2", "Old")) + audio + v1));
    TMP3Object object;
    ASSERT_TRUE(object.LoadFile(path));
    object.SetID32Title(QStringLiteral("Mine"));

    // Meanwhile a commit puts a larger tag in front of the audio.
    ASSERT_TRUE(zvtest::writeAll(side, id3v23(textFrame23("TIT2", QByteArray(3000, 'o')))));
    ASSERT_EQ(TCacheHandler().CommitTagFiles(path, side, QString()), kCommitDone);

    // `object` was loaded while the tag was small. If it still relied on the audio position from
    // then, part of the 3000-character tag would be kept as audio.
    ASSERT_TRUE(object.SaveFile(path, true, true, false)) << object.LastError.toStdString();
    const QByteArray tag = object.ID32->ToBytes(object.WriteV24);
    EXPECT_EQ(zvtest::readAll(path), tag + audio + v1);

    // Audio of another length is another file: nothing is written.
    const QByteArray longer = id3v23(textFrame23("TIT2", "Old")) + audio + mpegFrames(1) + v1;
    ASSERT_TRUE(zvtest::writeAll(path, longer));
    EXPECT_FALSE(object.SaveFile(path, true, true, false));
    EXPECT_EQ(zvtest::readAll(path), longer);
}
