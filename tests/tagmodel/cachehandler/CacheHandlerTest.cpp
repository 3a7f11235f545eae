/*
 * Checks how side files, each holding a finished tag, get into a song: over the old tag when the
 * sizes allow it, by a rewritten file with padding otherwise. The fixture supplies a temporary
 * folder, a side file of 3000 bytes and scripted services; a test builds the song from known
 * bytes, commits, and compares what is then on disk. Free space, locks, prompts and write errors
 * come from hooks and fakes. The rule behind the failure tests is that a song keeps every byte
 * when its commit does not succeed. The Ogg and Lyrics3 tests commit through TMP3Object instead of
 * TCacheHandler.
 */
#include "../mp3object/Mp3ObjectFixtures.h"
#include "../oggwma/OggTestFiles.h"
#include "CacheFakes.h"
#include "support/TestEnv.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mp3fixture;
using TagModelServices::TPromptResult;
using namespace cachefakes;

namespace {

// A tag of exactly total bytes holding a title (and, when asked, own user texts).
QByteArray sizedTag(const QByteArray &title, int total, const QByteArray &more = QByteArray())
{
    // The tag header takes 10 bytes and the frames their own size; what is left of total becomes
    // padding. total must be at least that sum, or the padding would be negative.
    const QByteArray frames = textFrame23("TIT2", title) + more;
    return id3v23(frames, total - 10 - int(frames.size()));
}

mode_t modeOf(const QString &path)
{
    // The mask drops the file type bits, so the result compares directly with a plain mode such as
    // 0444.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// SetUp writes the ID3v2 side file but neither the song nor the ID3v1 side file: a test that needs
// those creates them itself.
class CacheHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("song.mp3"));
        side = dir.filePath(QStringLiteral("{00000000-1111-2222-3333-444444444444}.ID32"));
        side31 = dir.filePath(QStringLiteral("{00000000-1111-2222-3333-444444444444}.ID31"));
        ASSERT_TRUE(zvtest::writeAll(side, sizedTag("New", 3000)));
        // The lambda reads freeBytes at each call, so a test can make room or take it away between
        // two commits.
        SetFreeDiskSpaceProbeForTests([this](const QString &) { return freeBytes; });
    }
    void TearDown() override
    {
        // The hooks and the probe are global. Left set, a planned failure would reach the next
        // test, and the probe would point into a fixture that is gone.
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        SetFreeDiskSpaceProbeForTests(nullptr);
    }

    TCacheHandler handler()
    {
        TCacheHandler h;
        // Counts the pause in place of waiting, so retry tests take no real time.
        h.RetryPause = [this] { ++pauses; };
        return h;
    }

    QString titleOf(const QString &file)
    {
        // A fresh object reads the title from the disk, so nothing an editor still holds in memory
        // can pass for a written tag.
        TMP3Object object;
        EXPECT_TRUE(object.LoadTags(file, true, true, true, true));
        return object.GetID32Title();
    }

    QTemporaryDir dir;
    QString path, side, side31;
    // Everything behind the ID3v2 tag, the closing ID3v1 block included, so a comparison with it
    // also shows that the block was kept.
    QByteArray audio = mpegFrames(40) + id3v1("V1", "A");
    // One TiB: space is no concern unless a test lowers it.
    qint64 freeBytes = qint64(1) << 40;
    int pauses = 0;
    ScriptedUi ui;
    CacheSettings settings;
    FakePlayer player;
    FakeTexts texts;
    // Declared last and so destroyed first: it holds pointers to the four fakes above and must not
    // outlive them.
    TagModelServices::ScopedServices services{&settings, &ui, &player, &texts};
};

} // namespace

TEST_F(CacheHandlerTest, TagGoesInPlaceOrTheFileIsRewrittenWithPadding)
{
    // The new tag has 3000 bytes and the pad is 2048. An old tag of 4000 leaves 1000 over, which
    // is within the pad, so the tag area stays 4000 long. One of 6000 would leave 3000 over, so
    // the file is rewritten with an area of 3000 + 2048 = 5048 and ends up 952 bytes shorter.
    const struct {
        int oldTag;     // 0: no tag
        qint64 tagSize; // of the committed file
        bool sameLength;
    } cases[] = {
        {4000, 4000, true},        // shrinks within the pad: in place
        {3000, 3000, true},        // same size
        {6000, 3000 + 2048, false}, // shrinks beyond the pad: rewritten
        {2000, 3000 + 2048, false}, // grows
        {0, 3000 + 2048, false},    // no tag: put in front of the whole file
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oldTag);
        const QByteArray old = c.oldTag ? sizedTag("Old", c.oldTag) : QByteArray();
        ASSERT_TRUE(zvtest::writeAll(path, old + audio));
        // Written again each round, because a commit that succeeds deletes the side file.
        ASSERT_TRUE(zvtest::writeAll(side, sizedTag("New", 3000)));
        TCacheHandler h = handler();
        EXPECT_EQ(h.CommitTagFiles(path, side, QString()), kCommitDone) << h.LastError.toStdString();
        const QByteArray bytes = zvtest::readAll(path);
        TMP3Object probe;
        EXPECT_EQ(probe.GetID32TagSizeOfFile(path), c.tagSize);
        // All that follows the tag area must be the old audio, wherever the new area ends.
        EXPECT_EQ(sha1(bytes.mid(c.tagSize)), sha1(audio));
        EXPECT_EQ(bytes.size() == old.size() + audio.size(), c.sameLength);
        // From the end of the new tag to the end of its area there must be zero bytes, so nothing
        // of a longer old tag shows through. For the area of exactly 3000 both sides are empty.
        EXPECT_EQ(bytes.mid(3000 - 0, c.tagSize - 3000), QByteArray(c.tagSize - 3000, '\0'));
        EXPECT_EQ(titleOf(path), QStringLiteral("New"));
        EXPECT_FALSE(QFileInfo::exists(side));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("song.mp3")});
    }
}

TEST_F(CacheHandlerTest, SideFileVersionByteIsKept)
{
    // A 2.4 side file committed by a handler whose setting says 2.3: the frames
    // are 2.4 frames, so the header must say 2.4 on every path.
    TMP3Object editor;
    editor.WriteV24 = true;
    editor.SetID32Title(QStringLiteral("Vier"));
    ASSERT_TRUE(editor.SaveID32ToFile(side));
    const qint64 size = QFileInfo(side).size();
    // The four sizes take the different ways: an exact fit, 100 bytes over and so in place, 5000
    // over and so a rewrite, and no old tag at all.
    for (int oldTag : {int(size), int(size) + 100, int(size) + 5000, 0}) {
        SCOPED_TRACE(oldTag);
        ASSERT_TRUE(zvtest::writeAll(path, (oldTag ? sizedTag("Old", oldTag) : QByteArray()) + audio));
        TCacheHandler h = handler();
        // One side file serves all four rounds, so the commit must not delete it.
        h.DeleteSideFiles = false;
        ASSERT_EQ(h.CommitTagFiles(path, side, QString()), kCommitDone);
        // Byte 3, right behind the letters ID3, is the major version. The old tags are 2.3, so a
        // header left over from them would show 3 here.
        EXPECT_EQ(zvtest::readAll(path).at(3), 4);
        EXPECT_EQ(titleOf(path), QStringLiteral("Vier"));
    }
}

TEST_F(CacheHandlerTest, PadSizeBelowTheMinimumPadsWith2048)
{
    settings.padSize = 100;
    // The pad size is taken from the settings when a handler is constructed, so each value needs a
    // new handler; one that already exists keeps its own.
    EXPECT_EQ(TCacheHandler().PadSize, 2048);
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    ASSERT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitDone);
    TMP3Object probe;
    // Without an old tag the file is rewritten, so the pad shows in full: 3000 + 2048 = 5048, not
    // 3100.
    EXPECT_EQ(probe.GetID32TagSizeOfFile(path), 3000 + 2048);
    settings.padSize = 4096;
    EXPECT_EQ(TCacheHandler().PadSize, 4096);
}

TEST_F(CacheHandlerTest, FreeSpaceAnswersGiveTheResultCodesAndChangeNothing)
{
    // With the override on, the write protection is no reason to refuse, so the lack of space
    // alone decides the result.
    settings.overrideReadOnly = true;
    const QByteArray before = sizedTag("Old", 1000) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_TRUE(zvtest::writeAll(side31, id3v1("New V1", "B")));
    // More than the new file but not the margin as well.
    freeBytes = before.size() + 3000 + 2048 + 100;
    const struct {
        TPromptResult answer;
        int expected;
    } cases[] = {{TPromptResult::Abort, kCommitAbort}, {TPromptResult::Cancel, kCommitSkipped}};
    for (const auto &c : cases) {
        // Retry makes the handler ask for the free space again. It is still too little, so a
        // second prompt comes and takes the final answer: two prompts in each round.
        ui.answers = {TPromptResult::Retry, c.answer};
        ui.prompts.clear();
        TCacheHandler h = handler();
        EXPECT_EQ(h.CommitTagFiles(path, side, side31), c.expected);
        // The reason stays for callers without boxes (zvtagdump says it).
        EXPECT_TRUE(h.LastError.contains(path) && h.LastError.contains(QStringLiteral("free disk space")))
            << h.LastError.toStdString();
        EXPECT_EQ(ui.prompts.size(), 2);
        EXPECT_EQ(zvtest::readAll(path), before);
        // A commit given up must leave the song protected as it was, even though the override
        // would let it write.
        EXPECT_EQ(modeOf(path), mode_t(0444));
        EXPECT_TRUE(QFileInfo::exists(side));
        EXPECT_TRUE(QFileInfo::exists(side31));
    }
    // Enough room: written, and the read-only attribute is back.
    freeBytes = qint64(1) << 40;
    EXPECT_EQ(handler().CommitTagFiles(path, side, side31), kCommitDone);
    EXPECT_EQ(titleOf(path), QStringLiteral("New"));
    // The override lets this one write go through and no more: the song has to be read-only again
    // afterwards.
    EXPECT_EQ(modeOf(path), mode_t(0444));
}

TEST_F(CacheHandlerTest, InPlaceCommitNeedsOnlyTheMargin)
{
    ASSERT_TRUE(zvtest::writeAll(path, sizedTag("Old", 4000) + audio));
    // The 3000-byte tag fits into the old 4000, so no second copy of the song is needed. One byte
    // above the margin is enough, and a demand for the whole file's size would bring up a prompt.
    freeBytes = MP3ObjectConst::kSaveMargin + 1;
    EXPECT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitDone);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST_F(CacheHandlerTest, PlayerPlayingTheFileIsStoppedOnce)
{
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    player.playing = path;
    TCacheHandler h = handler();
    int probes = 0;
    // This probe would report the file as busy for ever. The wait succeeds all the same with no
    // probe made, since stopping the player that holds this very file is enough.
    h.FileOpenProbe = [&](const QString &) { return ++probes, false; };
    EXPECT_TRUE(h.WaitUntilFileFree(path));
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST_F(CacheHandlerTest, FileInUseIsRetriedWhileTheUserSaysRetry)
{
    ASSERT_TRUE(zvtest::writeAll(path, audio));
    player.playing = QStringLiteral("/somewhere/else.mp3");
    TCacheHandler h = handler();
    int probes = 0;
    // Probes one and two fail and each leads to a prompt answered with Retry; the third finds the
    // file free. That makes three probes, two prompts and two pauses.
    h.FileOpenProbe = [&](const QString &) { return ++probes == 3; };
    ui.answers = {TPromptResult::Retry, TPromptResult::Retry};
    EXPECT_TRUE(h.WaitUntilFileFree(path));
    EXPECT_EQ(probes, 3);
    EXPECT_EQ(pauses, 2);
    // The player is stopped for each retry, although it played another file and the fake names
    // none after the first stop.
    EXPECT_EQ(player.stops, 2);
    ASSERT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(ui.prompts.first(), QStringLiteral("Misc 68: ") + path);

    probes = 0;
    h.FileOpenProbe = [&](const QString &) { return ++probes, false; };
    ui.answers = {TPromptResult::Cancel};
    EXPECT_FALSE(h.WaitUntilFileFree(path));
    // Cancel ends the wait at once: no further probe follows the prompt.
    EXPECT_EQ(probes, 1);
}

TEST_F(CacheHandlerTest, GivingUpWaitingKeepsTheSideFilesAndTheFile)
{
    const QByteArray before = sizedTag("Old", 1000) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    ASSERT_TRUE(zvtest::writeAll(side31, id3v1("New V1", "B")));
    TCacheHandler h = handler();
    h.FileOpenProbe = [](const QString &) { return false; };
    ui.answers = {TPromptResult::Cancel};
    EXPECT_EQ(h.CommitTagFiles(path, side, side31), kCommitSkipped);
    EXPECT_EQ(zvtest::readAll(path), before);
    EXPECT_TRUE(QFileInfo::exists(side));
    EXPECT_TRUE(QFileInfo::exists(side31));
    // Besides the prompt that was cancelled, the user is told once that the song was left alone;
    // LastError keeps the reason for callers that show no boxes.
    EXPECT_EQ(ui.infos, QStringList{QStringLiteral("Misc 73: ") + path});
    EXPECT_FALSE(h.LastError.isEmpty());
}

TEST_F(CacheHandlerTest, VanishedFileIsReported)
{
    ASSERT_TRUE(zvtest::writeAll(side31, id3v1("New V1", "B")));
    TCacheHandler h = handler();
    EXPECT_EQ(h.CommitTagFiles(dir.filePath(QStringLiteral("gone.mp3")), side, side31), kCommitFailed);
    EXPECT_EQ(ui.infos.size(), 1);
    EXPECT_TRUE(ui.infos.first().contains(QStringLiteral("gone.mp3")));
    // Here the side files go, unlike after a cancelled wait: the song they were meant for no
    // longer exists.
    EXPECT_FALSE(QFileInfo::exists(side));
    EXPECT_FALSE(QFileInfo::exists(side31));
}

TEST_F(CacheHandlerTest, FailedWritesAreReportedAndKeepTheSideFile)
{
    // Without the override a read-only file refuses every path, the in-place one included.
    for (int oldTag : {4000, 3000, 6000, 1000}) {
        SCOPED_TRACE(oldTag);
        const QByteArray before = sizedTag("Old", oldTag) + audio;
        ASSERT_TRUE(zvtest::writeAll(path, before));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        ui.errors.clear();
        ui.infos.clear();
        TCacheHandler h = handler();
        EXPECT_EQ(h.CommitTagFiles(path, side, QString()), kCommitReadOnly);
        // The sum counts both kinds of box: the refusal must be told exactly once, whichever kind
        // is used.
        EXPECT_EQ(ui.errors.size() + ui.infos.size(), 1);
        EXPECT_FALSE(h.LastError.isEmpty());
        EXPECT_EQ(zvtest::readAll(path), before);
        EXPECT_TRUE(QFileInfo::exists(side));
        // Writable again, or the next round could not write its own song to the same path.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
    // A write that fails half-way through a shrinking rewrite.
    const QByteArray before = sizedTag("Old", 8000) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    // The new tag area takes the first 5048 bytes of the new file, so the error comes while the
    // audio behind it is being copied. The half-written copy must not take the song's place.
    SafeFileRewrite::testHooks().FailWriteAfter = 6000;
    EXPECT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitFailed);
    EXPECT_EQ(zvtest::readAll(path), before);
    EXPECT_TRUE(QFileInfo::exists(side));
}

TEST_F(CacheHandlerTest, WriteProtectedFileWithoutOverrideGetsNeitherTag)
{
    // Either side file alone or both; with and without an ID3v1 block to replace.
    const QByteArray withV1 = sizedTag("Old", 1000) + audio;
    const QByteArray withoutV1 = sizedTag("Old", 1000) + mpegFrames(40);
    // before refers to the two arrays above without copying them, so they have to stay alive as
    // long as the table.
    const struct {
        bool id32, id31;
        const QByteArray &before;
    } cases[] = {{true, true, withV1}, {true, true, withoutV1}, {false, true, withoutV1}, {true, false, withV1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id32 << c.id31 << c.before.size());
        ASSERT_TRUE(zvtest::writeAll(path, c.before));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        ASSERT_TRUE(zvtest::writeAll(side31, id3v1("New V1", "B")));
        ui.errors.clear();
        ui.infos.clear();
        TCacheHandler h = handler();
        // An empty name means that there is no side file for that tag. With the ID3v1 file alone
        // the commit has to refuse just as it does with both.
        EXPECT_EQ(h.CommitTagFiles(path, c.id32 ? side : QString(), c.id31 ? side31 : QString()), kCommitReadOnly);
        EXPECT_EQ(zvtest::readAll(path), c.before);
        EXPECT_EQ(modeOf(path), mode_t(0444));
        EXPECT_EQ(ui.errors.size() + ui.infos.size(), 1);
        EXPECT_TRUE(h.LastError.contains(path));
        EXPECT_TRUE(QFileInfo::exists(side));
        EXPECT_TRUE(QFileInfo::exists(side31));
        // Lets the next round write its song; the protection is put on again there.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
}

TEST_F(CacheHandlerTest, DamagedAudioInTheNewFileNeverReplacesTheOriginal)
{
    const QByteArray before = sizedTag("Old", 1000) + audio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    SafeFileRewrite::testHooks().CorruptByteAt = 3000 + 2048 + 500; // inside the copied audio
    EXPECT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitFailed);
    EXPECT_EQ(zvtest::readAll(path), before);
    // A new file that fails the comparison of its audio has to be removed as well.
    EXPECT_EQ(folderEntries(dir.path()).size(), 2); // the file and the side file, no temporary
    SafeFileRewrite::testHooks().CorruptByteAt = 20; // in the tag: not audio, goes through
    // The failed commit kept its side file, so this one can use it without writing it again.
    EXPECT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitDone);
}

TEST_F(CacheHandlerTest, ID31BlockIsAppendedOrReplaced)
{
    // Ends with the audio, so the place of the ID3v1 block is known: right behind these bytes.
    const QByteArray bare = sizedTag("Old", 1000) + mpegFrames(10);
    for (bool hasBlock : {false, true}) {
        SCOPED_TRACE(hasBlock);
        ASSERT_TRUE(zvtest::writeAll(path, bare + (hasBlock ? id3v1("Old V1", "A") : QByteArray())));
        const QByteArray block = id3v1("New V1", "B");
        ASSERT_TRUE(zvtest::writeAll(side31, block));
        // With no ID3v2 side file the old tag at the front stays as it is. The result is the same
        // in both rounds: an old block is overwritten, not followed by a second one.
        EXPECT_EQ(handler().CommitTagFiles(path, QString(), side31), kCommitDone);
        EXPECT_EQ(zvtest::readAll(path), bare + block);
        EXPECT_FALSE(QFileInfo::exists(side31));
    }
}

TEST_F(CacheHandlerTest, Lyrics3CommitKeepsTheID31Block)
{
    const QByteArray trailer = id3v1("V1", "A");
    const QByteArray head = sizedTag("Old", 1000) + mpegFrames(10);
    ASSERT_TRUE(zvtest::writeAll(path, head + lyrics3("old words, rather long ones") + trailer));
    TMP3Object editor;
    editor.SetLyrics3Title(QStringLiteral("L3"));
    editor.AddLyrics3LyricsLine(QStringLiteral("new"));
    const QString l3 = dir.filePath(QStringLiteral("x.L3"));
    ASSERT_TRUE(editor.SaveLyrics3ToFile(l3));
    TMP3Object object(true, false, true);
    ASSERT_TRUE(object.CommitLyrics3File(path, l3));
    // The lyrics stand between the audio and the ID3v1 block. Whatever length the new ones have,
    // the block must follow them directly, with no rest of the old words in between.
    EXPECT_EQ(zvtest::readAll(path), head + zvtest::readAll(l3) + trailer);
}

TEST_F(CacheHandlerTest, OwnUserTextsSurviveTheRoundTrip)
{
    ASSERT_TRUE(zvtest::writeAll(path, sizedTag("Old", 500) + audio));
    TMP3Object editor;
    // The side file replaces the whole tag, so the editor loads the old one first; otherwise the
    // title checked at the end would be lost.
    ASSERT_TRUE(editor.LoadTags(path, true, true, true, true));
    editor.SetRating(4);
    editor.SetReleaseType(2);
    editor.SetPartOfSeries(QStringLiteral("Series"));
    editor.SetAlbumID(QStringLiteral("{ABC}"));
    editor.SetUserText(QStringLiteral("#Zelvar2 MixTag"), QStringLiteral("<mix/>"));
    ASSERT_TRUE(editor.SaveID32ToFile(side));
    ASSERT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitDone);

    TMP3Object back;
    ASSERT_TRUE(back.LoadTags(path, true, true, true, true));
    EXPECT_EQ(back.GetRating(), 4);
    EXPECT_EQ(back.GetReleaseType(), 2);
    EXPECT_EQ(back.GetPartOfSeries(), QStringLiteral("Series"));
    EXPECT_EQ(back.GetAlbumID(), QStringLiteral("{ABC}"));
    // Written above as a plain user text and read back through its own getter, so both have to use
    // the same key.
    EXPECT_EQ(back.GetMixTag(), QStringLiteral("<mix/>"));
    EXPECT_EQ(back.GetID32Title(), QStringLiteral("Old"));
}

TEST_F(CacheHandlerTest, OggCommitWritesTheFieldsAndKeepsTheRest)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old", "DATE=1999", "ARTIST=Band", "CUSTOM=kept"};
    const QString ogg = dir.filePath(QStringLiteral("c.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));

    // What an editor does: the file's comments into ID3v2 frames, the edit, the side file.
    TMP3Object editor;
    // The comments have to be loaded before they can be converted, and the title set after the
    // conversion, which would otherwise bring back the old one.
    ASSERT_TRUE(editor.LoadAudioInfo(ogg));
    editor.ConvertVorbisToID32();
    editor.SetID32Title(QStringLiteral("New"));
    editor.SetID32TrackNumber(5);
    ASSERT_TRUE(editor.SaveID32ToFile(side));

    TMP3Object object;
    ASSERT_TRUE(object.LoadAudioInfo(ogg));
    ASSERT_TRUE(object.CommitID32FileToOgg(ogg, side, QString())) << object.LastError.toStdString();
    const QByteArray bytes = zvtest::readAll(ogg);
    EXPECT_TRUE(bytes.contains("TITLE=New"));
    EXPECT_TRUE(bytes.contains("TRACKNUMBER=05"));
    // No total was given, so the number must stand alone, without a slash and an empty total
    // behind it.
    EXPECT_FALSE(bytes.contains("TRACKNUMBER=05/"));
    EXPECT_TRUE(bytes.contains("DATE=1999"));
    EXPECT_TRUE(bytes.contains("ARTIST=Band"));
    // The editor sets nothing for this field; it has to come through from the file's own comments.
    EXPECT_TRUE(bytes.contains("CUSTOM=kept"));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(CacheHandlerTest, OggYearSurvivesAnEditWhateverTheDateForm)
{
    const struct {
        const char *date;
        const char *after;
    } cases[] = {{"DATE=2004", "DATE=2004"}, {"DATE=2001-05-03", "DATE=2001"}};
    // Both forms go the whole way through ID3v2 frames and back. The search text for the second
    // holds the year alone, so it matches with or without a month and day behind it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        oggtest::FileSpec spec;
        spec.entries = {"TITLE=Old", c.date};
        const QString ogg = dir.filePath(QStringLiteral("d.ogg"));
        ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
        TMP3Object editor;
        ASSERT_TRUE(editor.LoadAudioInfo(ogg));
        editor.ConvertVorbisToID32();
        editor.SetID32Title(QStringLiteral("New"));
        ASSERT_TRUE(editor.SaveID32ToFile(side));
        TMP3Object object;
        ASSERT_TRUE(object.LoadAudioInfo(ogg));
        ASSERT_TRUE(object.CommitID32FileToOgg(ogg, side, QString()));
        EXPECT_TRUE(zvtest::readAll(ogg).contains(c.after));
    }
}

TEST_F(CacheHandlerTest, OggCommitFailuresAreReported)
{
    TMP3Object editor;
    editor.SetID32Title(QStringLiteral("New"));
    ASSERT_TRUE(editor.SaveID32ToFile(side));
    // Not an Ogg file at all, and a damaged one.
    const QString notOgg = dir.filePath(QStringLiteral("a.ogg"));
    ASSERT_TRUE(zvtest::writeAll(notOgg, QByteArray(5000, 'x')));
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old"};
    const QString damaged = dir.filePath(QStringLiteral("b.ogg"));
    // Starts like a true Ogg file but breaks off after 120 bytes, so looking at the first bytes
    // alone would not be enough to refuse it.
    ASSERT_TRUE(zvtest::writeAll(damaged, oggtest::buildFile(spec).left(120)));
    for (const QString &file : {notOgg, damaged}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = zvtest::readAll(file);
        ui.errors.clear();
        TMP3Object object;
        // The result is not checked on purpose: however the loading ends, the commit itself has to
        // refuse.
        object.LoadAudioInfo(file);
        EXPECT_FALSE(object.CommitID32FileToOgg(file, side, QString()));
        EXPECT_EQ(ui.errors.size(), 1);
        EXPECT_FALSE(object.LastError.isEmpty());
        EXPECT_EQ(zvtest::readAll(file), before);
    }
}

TEST_F(CacheHandlerTest, AnOggTagNotMadeFromTheFilesCommentsIsRefused)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Title", "ARTIST=Artist", "ALBUM=Album", "TRACKNUMBER=7"};
    const QString ogg = dir.filePath(QStringLiteral("rated.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    const QByteArray before = zvtest::readAll(ogg);

    // Rated the way the file manager's command used to: the tags read without the
    // stream, so the comments never were, with and without their conversion.
    for (const bool convert : {false, true}) {
        SCOPED_TRACE(convert);
        TMP3Object editor;
        ASSERT_TRUE(editor.LoadTags(ogg, true, true, true, false));
        if (convert)
            editor.ConvertVorbisToID32();
        editor.SetRating(4);
        ASSERT_TRUE(editor.SaveID32ToFile(side));
        ui.errors.clear();
        TMP3Object object;
        EXPECT_FALSE(object.CommitID32FileToOgg(ogg, side, QString()));
        EXPECT_TRUE(object.LastError.contains(QStringLiteral("Vorbis comments")))
            << object.LastError.toStdString();
        EXPECT_EQ(ui.errors.size(), 1);
        EXPECT_EQ(zvtest::readAll(ogg), before);
    }

    // Loaded to be written, the rating is all that changes.
    TMP3Object editor;
    // Unlike the load above, this one brings in the comments, and the side file saved from it is
    // accepted.
    ASSERT_TRUE(editor.LoadTagsToWrite(ogg, true, true));
    editor.SetRating(4);
    ASSERT_TRUE(editor.SaveID32ToFile(side));
    // The mark survives a side file read back and saved again, as the tag editor does.
    TMP3Object again;
    ASSERT_TRUE(again.LoadTags(side, false, true, false, true));
    // The mark must not turn up among the tag's private frames, yet the next save has to write it
    // again, or the commit below would be refused.
    EXPECT_TRUE(again.ID32->PrivateFrames.empty());
    ASSERT_TRUE(again.SaveID32ToFile(side));
    TMP3Object object;
    ASSERT_TRUE(object.CommitID32FileToOgg(ogg, side, QString())) << object.LastError.toStdString();
    const QByteArray bytes = zvtest::readAll(ogg);
    for (const char *kept : {"TITLE=Title", "ARTIST=Artist", "ALBUM=Album", "TRACKNUMBER=7", "ZV_RATING=4"})
        EXPECT_TRUE(bytes.contains(kept)) << kept;
}

TEST_F(CacheHandlerTest, SideFileNamesAreGuidsInTheCacheFolder)
{
    // Puts the home folder into a temporary place, so the default cache folder is created there
    // and not in the user's own.
    zvtest::ScopedHome home;
    const QString name = NewTagSideFileName(QStringLiteral("ID32"));
    EXPECT_TRUE(name.startsWith(home.path()));
    // A GUID in braces with upper-case hex digits, then the kind passed in as the extension.
    EXPECT_TRUE(QFileInfo(name).fileName().contains(QRegularExpression(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.ID32$"))));
    EXPECT_NE(name, NewTagSideFileName(QStringLiteral("ID32")));
    // The folder exists by the time the name is returned, so a caller can write to it directly.
    EXPECT_TRUE(QFileInfo(QFileInfo(name).path()).isDir());
    // A folder of this system in the setting wins; a Windows path does not.
    settings.cachePath = dir.filePath(QStringLiteral("tags"));
    EXPECT_EQ(QFileInfo(NewTagSideFileName(QStringLiteral("L3"))).path(), settings.cachePath);
    settings.cachePath = QStringLiteral("c:\\tagcache\\");
    EXPECT_TRUE(NewTagSideFileName(QStringLiteral("L3")).startsWith(home.path()));
}

TEST_F(CacheHandlerTest, TwoHundredCommitsKeepEveryAudioByte)
{
    // A fixed seed gives the same sizes on every run, so a failure can be repeated.
    std::mt19937 random(20261214);
    struct Entry {
        QString file, side;
        QByteArray audioHash;
        int tagSize;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 200; ++i) {
        // Two songs in three end with an ID3v1 block; the hash covers it along with the audio.
        const QByteArray fileAudio = mpegFrames(3 + int(random() % 8)) + (i % 3 ? id3v1("V1", "A") : QByteArray());
        // About one song in four has no old tag. The others have 200 to 6199 bytes and the new
        // tags 100 to 6099, so fits, shrinking and growing rewrites all get their turn.
        const int oldTag = int(random() % 4) == 0 ? 0 : 200 + int(random() % 6000);
        const int newTag = 100 + int(random() % 6000);
        Entry e{dir.filePath(QStringLiteral("f%1.mp3").arg(i)), dir.filePath(QStringLiteral("f%1.ID32").arg(i)),
                sha1(fileAudio), newTag};
        ASSERT_TRUE(zvtest::writeAll(e.file, (oldTag ? sizedTag("Old", oldTag) : QByteArray()) + fileAudio));
        ASSERT_TRUE(zvtest::writeAll(e.side, sizedTag("T" + QByteArray::number(i), newTag)));
        entries.push_back(e);
    }
    // One handler does all the commits, so anything it carried over from one song to the next
    // would show.
    TCacheHandler h = handler();
    for (const Entry &e : entries)
        ASSERT_EQ(h.CommitTagFiles(e.file, e.side, QString()), kCommitDone) << h.LastError.toStdString();
    // Checked only after the last commit, so damage done to an earlier song by a later commit is
    // found too.
    for (size_t i = 0; i < entries.size(); ++i) {
        TMP3Object probe;
        const qint64 tag = probe.GetID32TagSizeOfFile(entries[i].file);
        // At least, not exactly: a rewrite adds padding, and an in-place write keeps the larger
        // old area.
        EXPECT_GE(tag, entries[i].tagSize);
        EXPECT_EQ(sha1(zvtest::readAll(entries[i].file).mid(tag)), entries[i].audioHash) << i;
        EXPECT_EQ(titleOf(entries[i].file), QStringLiteral("T%1").arg(i));
    }
    EXPECT_EQ(folderEntries(dir.path()).size(), entries.size() + 1); // and the fixture's side file
}

TEST_F(CacheHandlerTest, WriteErrorAnywhereInAGrowRewriteKeepsTheOriginal)
{
    const QByteArray bigAudio = mpegFrames(400);
    const QByteArray before = sizedTag("Old", 1000) + bigAudio;
    ASSERT_TRUE(zvtest::writeAll(path, before));
    const qint64 newFile = 3000 + 2048 + bigAudio.size();
    std::mt19937_64 random(7);
    for (int round = 0; round < 25; ++round) {
        // From 0 to one less than the new file's size, so the error always strikes before the last
        // byte: in the tag, in the padding or in the audio.
        const qint64 failAt = qint64(random() % quint64(newFile));
        SCOPED_TRACE(failAt);
        SafeFileRewrite::testHooks().FailWriteAfter = failAt;
        TCacheHandler h = handler();
        h.DeleteSideFiles = false;
        EXPECT_EQ(h.CommitTagFiles(path, side, QString()), kCommitFailed);
        EXPECT_EQ(zvtest::readAll(path), before);
        EXPECT_EQ(folderEntries(dir.path()).size(), 2);
    }
    // With the error gone the same song and side file must go through, which shows that the 25
    // failures harmed neither.
    SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
    EXPECT_EQ(handler().CommitTagFiles(path, side, QString()), kCommitDone);
    EXPECT_EQ(sha1(zvtest::readAll(path).mid(3000 + 2048)), sha1(bigAudio));
}

// A file's two tags go in together or not at all: when one of them cannot be written the file
// keeps every byte, the ID3v2 tag written before a failed ID3v1 block included, and the
// result and the message say that nothing was written.
TEST_F(CacheHandlerTest, AFilesTagsAreWrittenAllOrNone)
{
    const QByteArray bare = mpegFrames(40); // no ID3v1 block: the new one is appended
    // The growth limits are cut to fit. In the second case the tag grows from 1000 to 5048 bytes,
    // exactly the 4048 allowed, and leaves nothing for the 128 bytes of the ID3v1 block. In the
    // third the tag goes into its old 4000 bytes and the block again exceeds the 50 allowed.
    const struct {
        const char *name;
        QByteArray before;
        bool failRewrite; // the folder takes no new file, as one the user may not write
        qint64 growLimit; // the file may grow by this much at most (-1: as it likes)
        QByteArray id31Side;
    } cases[] = {
        {"no ID3v2 tag, the rewrite refused", bare, true, -1, id3v1("New V1", "B")},
        {"a tag rewritten, its ID3v1 block refused", sizedTag("Old", 1000) + bare, false, 2048 + 2000,
         id3v1("New V1", "B")},
        {"a tag written in place, its ID3v1 block refused", sizedTag("Old", 4000) + bare, false, 50,
         id3v1("New V1", "B")},
        {"an ID3v1 side file that holds no block", sizedTag("Old", 4000) + bare, false, -1,
         QByteArray("no block")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zvtest::writeAll(path, c.before));
        ASSERT_TRUE(zvtest::writeAll(side31, c.id31Side));
        SafeFileRewrite::testHooks().FailCreateTemp = c.failRewrite;
        ui.errors.clear();
        ui.infos.clear();
        // Writing past the file size limit raises this signal, which by default ends the process.
        // Ignored, it lets the write fail with an error the handler can deal with.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        if (c.growLimit >= 0) {
            struct rlimit tight = old;
            // The limit is an absolute file size, so the allowed growth is added to the song's
            // present length. Only the soft limit is lowered, which can be raised again
            // afterwards.
            tight.rlim_cur = rlim_t(c.before.size() + c.growLimit);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        }
        TCacheHandler h = handler();
        // The result is stored and checked later, so that the limit, signal and hooks are put back
        // before any check runs.
        const int result = h.CommitTagFiles(path, side, side31);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();

        EXPECT_EQ(result, kCommitFailed);
        EXPECT_EQ(zvtest::readAll(path), c.before);
        // Leaves out the first letter, so it matches whether the sentence begins with a capital or
        // not.
        EXPECT_TRUE(h.LastError.contains(QStringLiteral("o tag of %1 was written").arg(path)))
            << h.LastError.toStdString();
        EXPECT_GE(ui.errors.size() + ui.infos.size(), 1);
        // Kept for another try.
        EXPECT_TRUE(QFileInfo::exists(side));
        EXPECT_TRUE(QFileInfo::exists(side31));
        // The song and its two side files: no temporary copy may be left behind.
        EXPECT_EQ(folderEntries(dir.path()).size(), 3);
    }
}
