/*
 * Runs the commit methods of TMP3Object, which bring a tag from a side file into a song, and
 * compares the resulting bytes with songs put together in memory. The fixture supplies a side file
 * with an ID3v2 tag of 3000 bytes, and each test writes the song it needs around that size. The
 * sizes passed to a commit decide whether the tag goes into the old tag's space or the song is
 * rewritten with fresh padding. In both cases the audio has to come out byte for byte.
 */
#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

// A tag of exactly total bytes holding a title.
QByteArray sizedTag(const QByteArray &title, int total)
{
    const QByteArray frames = textFrame23("TIT2", title);
    // The ID3v2 header takes 10 bytes, so the padding is what is left of total after header and
    // frames; total must not be smaller than those two together.
    return id3v23(frames, total - 10 - int(frames.size()));
}

class MP3ObjectCommit : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("song.mp3"));
        side = dir.filePath(QStringLiteral("song.ID32"));
        ASSERT_TRUE(zvtest::writeAll(side, sizedTag("New", 3000)));
    }
    // The hooks are static and shared by the whole process, so a write failure set by one test
    // would otherwise hit the rewrites of the next.
    void TearDown() override { SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks(); }

    QString titleOf(const QString &file)
    {
        TMP3Object object;
        EXPECT_TRUE(object.LoadTags(file, true, true, true, true));
        return object.GetID32Title();
    }

    QTemporaryDir dir;
    QString path, side;
    QByteArray audio = mpegFrames(40);
    ScriptedUi ui;
    DefaultSettings settings;
    // Holds pointers to settings and ui, so it is declared after them: members are built in this
    // order and destroyed in reverse.
    TagModelServices::ScopedServices services{&settings, &ui};
};

} // namespace

TEST_F(MP3ObjectCommit, SmallerTagWithinThePadIsWrittenInPlace)
{
    ASSERT_TRUE(zvtest::writeAll(path, sizedTag("Old", 4000) + audio));
    TMP3Object object;
    EXPECT_EQ(object.GetID32TagSizeOfFile(path), 4000);
    // The numbers are pad size, new tag size and old tag size. 4000 - 3000 leaves 1000 bytes over,
    // which is within the pad of 2048, so the song keeps its length and the rest of the old tag
    // becomes zeros.
    ASSERT_TRUE(object.CommitID32File(path, side, 2048, 3000, 4000));
    const QByteArray bytes = zvtest::readAll(path);
    ASSERT_EQ(bytes.size(), 4000 + audio.size());
    EXPECT_EQ(bytes.mid(3000, 1000), QByteArray(1000, '\0'));
    EXPECT_EQ(bytes.mid(4000), audio);
    EXPECT_EQ(titleOf(path), QStringLiteral("New"));
}

TEST_F(MP3ObjectCommit, RewritesCarryExactlyThePadSize)
{
    // 6000 - 3000 leaves 3000 bytes, more than the pad of 2048, and an old tag of 1000 bytes or
    // none at all has no room for 3000. Each case therefore ends with a tag of 3000 + 2048 = 5048
    // bytes. An old size of -1 means that the song has no tag.
    const struct {
        const char *name;
        QByteArray before;
        qint64 oldSize;
        bool grow;
    } cases[] = {
        {"much smaller", sizedTag("Old", 6000) + audio, 6000, false},
        {"larger", sizedTag("Old", 1000) + audio, 1000, true},
        {"no tag before", audio, -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zvtest::writeAll(path, c.before));
        TMP3Object object;
        // The side file written in SetUp serves all three cases, so a commit has to leave it in
        // place.
        const bool ok = c.grow ? object.CommitID32FileGrow(path, side, 2048, 3000, c.oldSize)
                               : object.CommitID32File(path, side, 2048, 3000, c.oldSize);
        ASSERT_TRUE(ok);
        EXPECT_EQ(object.GetID32TagSizeOfFile(path), 3000 + 2048);
        const QByteArray bytes = zvtest::readAll(path);
        EXPECT_EQ(bytes.mid(3000 + 2048), audio);
        EXPECT_EQ(titleOf(path), QStringLiteral("New"));
        EXPECT_EQ(bytes.at(3), 3); // the side file's version, which its frames are encoded for
    }
}

TEST_F(MP3ObjectCommit, FailedRewriteLeavesTheFile)
{
    const QByteArray before = sizedTag("Old", 1000) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    // The finished song would be a tag of 5048 bytes plus the audio, so a limit of 4000 stops the
    // rewrite before it is complete.
    SafeFileRewrite::testHooks().FailWriteAfter = 4000;
    TMP3Object object;
    EXPECT_FALSE(object.CommitID32FileGrow(path, side, 2048, 3000, 1000));
    EXPECT_EQ(zvtest::readAll(path), before);
    ASSERT_EQ(ui.infos.size(), 1);
    EXPECT_TRUE(ui.infos.first().startsWith(QStringLiteral("Error saving tag for file...")));
}

TEST_F(MP3ObjectCommit, SameSizeTagReplacesTheOldOne)
{
    ASSERT_TRUE(zvtest::writeAll(path, sizedTag("Old", 3000) + audio));
    TMP3Object object;
    ASSERT_TRUE(object.CommitID32FileSameSize(path, side, 3000));
    EXPECT_EQ(zvtest::readAll(path).mid(3000), audio);
    EXPECT_EQ(titleOf(path), QStringLiteral("New"));
}

TEST_F(MP3ObjectCommit, ID31BlockIsAppendedOrReplaced)
{
    const QString id31 = dir.filePath(QStringLiteral("song.ID31"));
    ASSERT_TRUE(zvtest::writeAll(id31, id3v1("Committed", "Artist")));
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    TMP3Object object;
    ASSERT_TRUE(object.CommitID31File(path, id31));
    EXPECT_EQ(zvtest::readAll(path), audio + id3v1("Committed", "Artist"));
    ASSERT_TRUE(zvtest::writeAll(path, audio + id3v1("Old", "Old")));
    ASSERT_TRUE(object.CommitID31File(path, id31));
    EXPECT_EQ(zvtest::readAll(path), audio + id3v1("Committed", "Artist"));
}

TEST_F(MP3ObjectCommit, Lyrics3GoesBetweenAudioAndID31)
{
    const QString l3 = dir.filePath(QStringLiteral("song.L3"));
    const QByteArray newLyrics = lyrics3("Brand new words");
    ASSERT_TRUE(zvtest::writeAll(l3, newLyrics));
    const QByteArray block = id3v1("T", "A");
    const QByteArray tag = sizedTag("Old", 500);
    // Old lyrics that are shorter than the new ones, longer, or absent: the ID3v1 block has to
    // move towards the end or the start, and the file must shrink in the second case.
    for (const QByteArray &oldLyrics : {lyrics3("Old"), lyrics3(QByteArray(3000, 'x')), QByteArray()}) {
        ASSERT_TRUE(zvtest::writeAll(path, tag + audio + oldLyrics + block));
        TMP3Object object;
        ASSERT_TRUE(object.CommitLyrics3File(path, l3));
        EXPECT_EQ(zvtest::readAll(path), tag + audio + newLyrics + block);
        EXPECT_EQ(object.Lyrics3SideFileSize, newLyrics.size());
    }
    // Without an ID3v1 block the tag ends the file.
    ASSERT_TRUE(zvtest::writeAll(path, audio + lyrics3("Old")));
    TMP3Object object;
    ASSERT_TRUE(object.CommitLyrics3File(path, l3));
    EXPECT_EQ(zvtest::readAll(path), audio + newLyrics);
}
