/*
 * Checks that saving an MP3 file replaces its tags, keeps its audio and leaves the old file intact
 * when anything goes wrong. SetUp builds song.mp3 from known pieces, a test loads it with
 * LoadFile, edits and saves it, and a fresh object or a plain read of the bytes shows the outcome.
 * LoadFile has to come before SaveFile, since tags alone are not enough for a save, while
 * RewriteKeepingTags works on a path directly. Failures come from SafeFileRewrite::testHooks() and
 * from a replaceable free-space probe, both shared by the whole process. The tests at the end
 * drive SafeFileRewrite without a TMP3Object.
 */
#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mp3fixture;
using TagModelServices::TPromptResult;

namespace {

// Resets the injected failures and the free-space probe after each test.
class MP3ObjectWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // half-built file.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("song.mp3"));
        tag = id3v23(textFrame23("TIT2", "Old") + textFrame23("TPE1", "Artist") + commFrame23("", "Note"), 32);
        audio = mpegFrames(30);
        lyrics = lyrics3("La la");
        trailer = id3v1("V1 title", "V1 artist");
        // Lyrics3 belongs between the audio and the ID3v1 block, which is always the last 128
        // bytes. The pieces are also kept separately, so that tests can work out offsets such as
        // tag.size() + 100.
        original = tag + audio + lyrics + trailer;
        ASSERT_TRUE(zvtest::writeAll(path, original));
    }
    void TearDown() override
    {
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        SetFreeDiskSpaceProbeForTests(nullptr);
    }

    // The audio bytes of a file as a fresh full load finds them.
    QByteArray audioOf(const QString &file)
    {
        TMP3Object object;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(object.LoadAudioInfo(file));
        return zvtest::readAll(file).mid(object.AudioStart, object.AudioSize);
    }

    QTemporaryDir dir;
    QString path;
    QByteArray tag, audio, lyrics, trailer, original;
    ScriptedUi ui;
    DefaultSettings settings;
    // Comes after ui and settings so that it is destroyed before the objects it points to.
    TagModelServices::ScopedServices services{&settings, &ui};
};

} // namespace

// LoadTags reads the tags but no audio. A save from that state would lose the music, so it is
// refused with an information box and the file stays as it was.
TEST_F(MP3ObjectWrite, SaveWithoutAudioDataChangesNothing)
{
    TMP3Object object;
    ASSERT_TRUE(object.LoadTags(path, true, true, true, true));
    object.SetID32Title(QStringLiteral("New"));
    EXPECT_FALSE(object.SaveFile(path, true, true, true));
    EXPECT_EQ(ui.infos, QStringList{QStringLiteral("Hey.. No MPEG data!")});
    EXPECT_EQ(zvtest::readAll(path), original);
}

TEST_F(MP3ObjectWrite, SaveKeepsTheAudioAndWritesTheNewTags)
{
    TMP3Object object;
    ASSERT_TRUE(object.LoadFile(path));
    ASSERT_TRUE(object.HasAudioBuffer);
    EXPECT_EQ(object.AudioBufferSize, audio.size());
    object.SetID32Title(QStringLiteral("New title"));
    object.SetID31Title(QStringLiteral("New v1"));
    ASSERT_TRUE(object.SaveFile(path, true, true, true)) << ui.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.errors.isEmpty());

    TMP3Object again;
    ASSERT_TRUE(again.LoadTags(path, true, true, true, true));
    EXPECT_EQ(again.GetID32Title(), QStringLiteral("New title"));
    // The artist was not edited, so it has to come through the save from the old tag.
    EXPECT_EQ(again.GetID32Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(again.GetID31Title(), QStringLiteral("New v1"));
    EXPECT_EQ(again.GetLyrics3Lyrics(), QStringLiteral("La la"));
    // The sum of 1 for ID3v1, 2 for ID3v2 and 4 for Lyrics3.
    EXPECT_EQ(again.TagPresence, 7);
    EXPECT_EQ(sha1(audioOf(path)), sha1(audio));
    // Written as ID3v2.3 by a fresh installation, without padding.
    const QByteArray bytes = zvtest::readAll(path);
    EXPECT_EQ(bytes.at(3), 3);
    // The parts add up to the whole file: everything before the audio, the audio, the Lyrics3 tag
    // and the 128 bytes of ID3v1. A gap or leftover bytes would break the sum.
    EXPECT_EQ(again.AudioStart + audio.size() + again.Lyrics3->TagSize + 128, bytes.size());
}

// The flags after the path choose the tags to write. With only the middle one set, ID3v2 remains
// (presence 2) and the audio runs to the end of the file.
TEST_F(MP3ObjectWrite, SaveWithoutTrailingTagsDropsThem)
{
    TMP3Object object;
    ASSERT_TRUE(object.LoadFile(path));
    ASSERT_TRUE(object.SaveFile(path, false, true, false));
    TMP3Object again;
    ASSERT_TRUE(again.LoadTags(path, true, true, true, true));
    EXPECT_EQ(again.TagPresence, 2);
    EXPECT_EQ(zvtest::readAll(path).mid(again.AudioStart), audio);
}

TEST_F(MP3ObjectWrite, FailuresLeaveTheOriginalByteForByte)
{
    // The folder listing is compared after each failure, so a temporary file left behind shows up
    // as an extra entry.
    const QStringList before = folderEntries(dir.path());
    // The cases stop the save at different stages: creating the temporary file, writing at three
    // depths, and the final rename.
    const struct {
        const char *name;
        std::function<void(SafeFileRewrite::TTestHooks &)> inject;
    } cases[] = {
        {"folder cannot be written", [](SafeFileRewrite::TTestHooks &h) { h.FailCreateTemp = true; }},
        {"write fails inside the tag", [](SafeFileRewrite::TTestHooks &h) { h.FailWriteAfter = 5; }},
        {"write fails inside the audio", [&](SafeFileRewrite::TTestHooks &h) { h.FailWriteAfter = tag.size() + 3000; }},
        {"write fails at the ID3v1 block", [&](SafeFileRewrite::TTestHooks &h) { h.FailWriteAfter = original.size() - 100; }},
        {"rename fails", [](SafeFileRewrite::TTestHooks &h) { h.FailRename = true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so that the count of one below belongs to this case alone.
        ui.errors.clear();
        TMP3Object object;
        ASSERT_TRUE(object.LoadFile(path));
        object.SetID32Title(QStringLiteral("Changed"));
        // Hooks are set only after the load, so the failure hits the save and nothing before it.
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        c.inject(SafeFileRewrite::testHooks());
        EXPECT_FALSE(object.SaveFile(path, true, true, true));
        // Back to normal before the checks and before the next round, even though TearDown resets
        // the hooks too.
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("MP3Object: SaveFile Error: \r")));
        // The file is named once, by the reason or behind it.
        EXPECT_EQ(ui.errors.first().count(path), 1) << ui.errors.first().toStdString();
        EXPECT_EQ(zvtest::readAll(path), original);
        EXPECT_EQ(folderEntries(dir.path()), before);
    }
}

// After the load the file is cut to its tag and 100 bytes of audio, so the audio range found by
// the load reaches past the end. The save must fail and leave the shortened file alone.
TEST_F(MP3ObjectWrite, AudioThatChangedSinceTheLoadIsNotCopied)
{
    TMP3Object object;
    ASSERT_TRUE(object.LoadFile(path));
    const QByteArray shorter = original.left(tag.size() + 100);
    ASSERT_TRUE(zvtest::writeAll(path, shorter));
    EXPECT_FALSE(object.SaveFile(path, true, true, true));
    EXPECT_EQ(zvtest::readAll(path), shorter);
}

TEST_F(MP3ObjectWrite, ReadOnlyAttributeIsRestoredOnEveryPath)
{
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Asks the file system each time, so no cached attributes are compared. The mask 07777 removes
    // the file type and leaves the permission bits.
    auto mode = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    // 0444 means readable by owner, group and others and writable by none, the same bits as
    // readOnly above.
    auto isReadOnly = [&] { return mode() == 0444; };

    // Saved: the new file carries the read-only mode again.
    {
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        // The third argument is the override that lets a read-only file be saved. The last block
        // passes false and is refused.
        TMP3Object object(false, false, true);
        ASSERT_TRUE(object.LoadFile(path));
        object.SetID32Title(QStringLiteral("Saved"));
        EXPECT_TRUE(object.SaveFile(path, true, true, true));
        EXPECT_TRUE(isReadOnly());
        EXPECT_EQ(GetFileAttributeLetters(path), QStringLiteral("R"));
    }
    // Cancel and Abort in the free-space box: nothing written, attribute back.
    SetFreeDiskSpaceProbeForTests([](const QString &) { return qint64(1000); });
    // The file is still read-only and carries the title from the block above, so the bytes to
    // compare with are read anew in each round. The probe reports 1000 bytes free, which is too
    // little and brings up the box.
    for (TPromptResult answer : {TPromptResult::Cancel, TPromptResult::Abort}) {
        const QByteArray before = zvtest::readAll(path);
        ui.answers = {answer};
        TMP3Object object(false, false, true);
        ASSERT_TRUE(object.LoadFile(path));
        object.SetID32Title(QStringLiteral("Not saved"));
        EXPECT_FALSE(object.SaveFile(path, true, true, true));
        EXPECT_TRUE(isReadOnly());
        EXPECT_EQ(zvtest::readAll(path), before);
    }
    // Without this the free-space box would end the next save before its write could fail.
    SetFreeDiskSpaceProbeForTests(nullptr);
    // A failed write.
    {
        const QByteArray before = zvtest::readAll(path);
        TMP3Object object(false, false, true);
        ASSERT_TRUE(object.LoadFile(path));
        // The first 10 bytes are accepted and the write then fails, so this path has to restore
        // the attribute after work has begun.
        SafeFileRewrite::testHooks().FailWriteAfter = 10;
        EXPECT_FALSE(object.SaveFile(path, true, true, true));
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        EXPECT_TRUE(isReadOnly());
        EXPECT_EQ(zvtest::readAll(path), before);
    }
    // Without the override a read-only file is refused.
    {
        const QByteArray before = zvtest::readAll(path);
        ui.infos.clear();
        TMP3Object object(false, false, false);
        ASSERT_TRUE(object.LoadFile(path));
        EXPECT_FALSE(object.SaveFile(path, true, true, true));
        EXPECT_FALSE(object.RewriteKeepingTags(path, false, false, false));
        // SaveFile and RewriteKeepingTags refuse separately, with one box each.
        EXPECT_EQ(ui.infos.size(), 2);
        // value(0) gives an empty string for an empty list, so a missing message fails the check
        // instead of stopping the program.
        EXPECT_TRUE(ui.infos.value(0).startsWith(QStringLiteral("Couldn't save file:\r\r") + path));
        EXPECT_EQ(zvtest::readAll(path), before);
        EXPECT_TRUE(isReadOnly());
    }
}

TEST_F(MP3ObjectWrite, FreeSpaceIsAskedAgainOnRetry)
{
    int calls = 0;
    // The first call reports 10 bytes free, later ones 1 TiB. Retry therefore has to ask again
    // instead of reusing the first figure.
    SetFreeDiskSpaceProbeForTests([&](const QString &) { return ++calls == 1 ? qint64(10) : qint64(1) << 40; });
    ui.answers = {TPromptResult::Retry};
    TMP3Object object;
    ASSERT_TRUE(object.LoadFile(path));
    EXPECT_TRUE(object.SaveFile(path, true, true, true));
    // One call before the box and one after Retry. The single prompt below shows that the second
    // answer was enough.
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.prompts.first().contains(QStringLiteral("The drive has 10 bytes free")));
}

TEST(CheckFreeDiskSpace, AnswersByTheUsersChoice)
{
    ScriptedUi ui;
    // No settings are supplied; the check gets by with the user interface alone.
    TagModelServices::ScopedServices services(nullptr, &ui);
    // The result is 0 to go ahead, 1 for Cancel, 2 for Retry and 4 for Abort. Ok gives 0 although
    // space is short, so the user can overrule the check. Space must exceed the requirement: 200
    // free for 200 required still asks.
    const struct {
        qint64 free;
        qint64 required;
        QList<TPromptResult> answers;
        int expected;
    } cases[] = {
        {100, 50, {}, 0},                       // more than required
        {6 << 20, 100 << 20, {TPromptResult::Cancel}, 1}, // 6 MiB free is not enough for 100 MB
        {200, 200, {TPromptResult::Cancel}, 1}, // exactly the requirement is not more
        {100, 200, {TPromptResult::Cancel}, 1},
        {100, 200, {TPromptResult::Abort}, 4},
        {100, 200, {TPromptResult::Retry}, 2},
        {100, 200, {TPromptResult::Ok}, 0},
    };
    for (const auto &c : cases) {
        SetFreeDiskSpaceProbeForTests([&](const QString &) { return c.free; });
        ui.answers = c.answers;
        // The path plays no part in the figure here, as the probe above ignores it.
        EXPECT_EQ(CheckFreeDiskSpace(QStringLiteral("/tmp/x.mp3"), c.required), c.expected) << c.free << " " << c.required;
    }
    // This test has no fixture to put the probe back. The loop uses only EXPECT, so a failed case
    // does not skip this line.
    SetFreeDiskSpaceProbeForTests(nullptr);
}

TEST_F(MP3ObjectWrite, RewriteKeepsOnlyTheChosenTags)
{
    // Each row's presence is the sum of its kept tags, for example 1 + 2 + 4 = 7 when all three
    // stay.
    const struct {
        bool id31, id32, lyrics;
        quint8 presence;
    } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                 {false, false, true, 4},  {true, true, true, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.presence));
        // The previous round removed tags from the file, so each one starts again from the full
        // original.
        ASSERT_TRUE(zvtest::writeAll(path, original));
        TMP3Object object;
        ASSERT_TRUE(object.RewriteKeepingTags(path, c.id31, c.id32, c.lyrics));
        TMP3Object again;
        ASSERT_TRUE(again.LoadTags(path, true, true, true, true));
        EXPECT_EQ(again.TagPresence, c.presence);
        EXPECT_EQ(sha1(audioOf(path)), sha1(audio));
        // With no tag kept, the file must be the bare audio, byte for byte.
        if (c.presence == 0) {
            EXPECT_EQ(zvtest::readAll(path), audio);
        }
        if (c.id32) {
            EXPECT_EQ(again.GetID32Title(), QStringLiteral("Old"));
        }
    }
    // A tag the file does not have is not invented.
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    TMP3Object object;
    ASSERT_TRUE(object.RewriteKeepingTags(path, true, true, true));
    EXPECT_EQ(zvtest::readAll(path), audio);
}

TEST_F(MP3ObjectWrite, RewriteFailureLeavesTheOriginal)
{
    // More bytes than the old tag holds are accepted before the failure, so part of the new file
    // is already written. TearDown clears the hook.
    SafeFileRewrite::testHooks().FailWriteAfter = tag.size() + 10;
    TMP3Object object;
    EXPECT_FALSE(object.RewriteKeepingTags(path, false, true, false));
    ASSERT_EQ(ui.errors.size(), 1);
    // The rewrite has a message head of its own, different from that of SaveFile.
    EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("MP3Object: SaveFile Error (Wipe): \r")));
    EXPECT_EQ(zvtest::readAll(path), original);
}

TEST_F(MP3ObjectWrite, FileOfTagsOnlyHasNoAudioToSave)
{
    ASSERT_TRUE(zvtest::writeAll(path, tag + trailer));
    TMP3Object object;
    // The load succeeds, since the tags are readable, but it reports the missing audio and leaves
    // no buffer. The save below is refused for that reason.
    ASSERT_TRUE(object.LoadFile(path));
    EXPECT_FALSE(object.HasAudioBuffer);
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Couldnt read the file. 0 bytes read.")});
    EXPECT_FALSE(object.SaveFile(path, true, true, true));
    EXPECT_EQ(zvtest::readAll(path), tag + trailer);
}

TEST(SafeFileRewrite, StreamsRangesAndKeepsTheMode)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    // Two full chunks and a remainder of 12345 bytes, so the copy has to cross chunk borders and
    // finish with a partial chunk.
    QByteArray big(int(SafeFileRewrite::kChunkSize * 2 + 12345), '\0');
    // Neighbouring bytes differ (7, 38, 69, 100 and so on), so a copy that is off by one byte is
    // noticed. The range below starts at offset 3, with the byte 100.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    ASSERT_TRUE(zvtest::writeAll(source, big));
    ASSERT_TRUE(zvtest::writeAll(target, "old"));
    // 0640 is unlike the 0600 a QTemporaryFile starts with, so finding it afterwards shows that
    // the mode was carried over from the old target.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    QString error;
    // The range starts at 3 and is big.size() - 3 long, so it ends exactly at the end of the
    // source, the furthest it may reach.
    ASSERT_TRUE(SafeFileRewrite::RewriteFile(
        target,
        {SafeFileRewrite::TPiece::literal("head"), SafeFileRewrite::TPiece::range(source, 3, big.size() - 3),
         SafeFileRewrite::TPiece::literal("tail")},
        &error))
        << error.toStdString();
    EXPECT_EQ(zvtest::readAll(target), "head" + big.mid(3) + "tail");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the two known files remain; the temporary one became the target.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));

    // A range past the source's end is refused before anything is written.
    EXPECT_FALSE(SafeFileRewrite::RewriteFile(target, {SafeFileRewrite::TPiece::range(source, 10, big.size())}, &error));
    // Offset 10 plus the full length ends ten bytes beyond the source. The target still has the
    // content of the first rewrite.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(zvtest::readAll(target), "head" + big.mid(3) + "tail");
}

// A rename onto the link's own path would put a plain file in its place and leave real.bin old.
// The rewrite has to work on the file that the link points to.
TEST(SafeFileRewrite, LinkIsFollowedNotReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.bin"));
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(zvtest::writeAll(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(SafeFileRewrite::RewriteFile(link, {SafeFileRewrite::TPiece::literal("new")}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(zvtest::readAll(real), "new");
}

TEST(SafeFileRewrite, LongFileNamesStillGetATemporaryFile)
{
    QTemporaryDir dir;
    // The name has 246 + 4 = 250 characters, within the usual limit of 255 bytes. A temporary name
    // made of a dot, the full name, a dot, six random characters and .zvtmp would need 264, so the
    // name has to be shortened for it.
    const QString target = dir.filePath(QString(246, QLatin1Char('n')) + QStringLiteral(".mp3"));
    ASSERT_TRUE(zvtest::writeAll(target, "old"));
    QString error;
    EXPECT_TRUE(SafeFileRewrite::RewriteFile(target, {SafeFileRewrite::TPiece::literal("new")}, &error))
        << error.toStdString();
    EXPECT_EQ(zvtest::readAll(target), "new");
}
