// The batch around the writes: empty lists, missing files, files of one name
// in two folders, the player, Abort in the free-space box, failures named to
// the user, the quality list, and the library record read again.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/TagUpdateManager.h"

#include "database/addfiles/AddFilesSupport.h"

#include <sys/stat.h>

namespace {

using K = ITagUpdateManager::TFieldKind;
using taglibview::readMpeg;

// GoogleTest builds a new fixture object for each test, so each one starts with its own manager.
class TagUpdateBatch : public tagtools::Fixture {
protected:
    TTagUpdateManager manager;
};

TEST_F(TagUpdateBatch, AnEmptyListDoesNothingAtAll)
{
    // An empty list counts as success. Even with the refresh asked for in the last argument there
    // is no progress window, no busy state, no event and no clearing of the temporary list.
    EXPECT_TRUE(manager.UpdateFiles({}, 3, QString(), K::Rating, true));
    EXPECT_TRUE(progress.Kinds.isEmpty());
    EXPECT_EQ(ui.Busy, 0);
    EXPECT_TRUE(events.Events.isEmpty());
    EXPECT_EQ(tempListClears, 0);
}

TEST_F(TagUpdateBatch, MissingFilesAreSkippedButCounted)
{
    const QString missing = home.file(QStringLiteral("music/gone.mp3"));
    const QString present = write(QStringLiteral("here.mp3"), editfixtures::richMp3());
    // A missing file doesn't make the batch fail: the result is true and no message appears,
    // unlike a file that exists but can't be written.
    EXPECT_TRUE(manager.UpdateFiles({missing, present}, 5, QString(), K::Rating, true));
    EXPECT_EQ(readMpeg(present).Text("TXXX:#Zelvar2 Rating"), QStringLiteral("5"));
    // The progress names both files, while the refresh below gets only the one that was written.
    EXPECT_EQ(progress.Texts, (QStringList{missing, present}));
    EXPECT_EQ(refreshed, QStringList{present});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TagUpdateBatch, FilesOfOneNameInTwoFoldersKeepTheirOwnValues)
{
    // Both files are called x.mp3. Working files named after the bare file name would collide, and
    // one song could end up with the other's value.
    const QString a = write(QStringLiteral("a/x.mp3"), editfixtures::richMp3());
    const QString b = write(QStringLiteral("b/x.mp3"), editfixtures::richMp3(false, 0));
    // The two lists are matched by position: a gets 2 and b gets 5.
    ASSERT_TRUE(manager.UpdateQualityPreferences({a, b}, {2, 5}));
    EXPECT_EQ(readMpeg(a).Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(2));
    EXPECT_EQ(readMpeg(b).Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(5));
    // Nothing is left beside the audio files or in the cache folder.
    EXPECT_EQ(mp3fixture::folderEntries(QFileInfo(a).absolutePath()), QStringList{"x.mp3"});
    EXPECT_EQ(mp3fixture::folderEntries(QFileInfo(b).absolutePath()), QStringList{"x.mp3"});
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagUpdateBatch, QualityPreferencesMapOneValuePerFileWithoutEvent)
{
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << write(QStringLiteral("q%1.mp3").arg(i), editfixtures::richMp3());
    ASSERT_TRUE(manager.UpdateQualityPreferences(files, {5, 3, 2, 1}));
    const int expected[] = {5, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readMpeg(files[i]).Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(expected[i])) << i;
    // The quality list sends no event although four files changed, but each file is still
    // refreshed, in the order of the list.
    EXPECT_TRUE(events.Events.isEmpty());
    EXPECT_EQ(refreshed, files);
    EXPECT_EQ(progress.Kinds, QList<int>{2});
}

TEST_F(TagUpdateBatch, AFileWithoutAQualityValueIsLeftAloneAndNamed)
{
    const QString a = write(QStringLiteral("a.mp3"), editfixtures::richMp3());
    const QString b = write(QStringLiteral("b.mp3"), editfixtures::richMp3());
    const QByteArray original = bytes(b);
    // One value for two files: position 0 has the value 1, position 1 has none. The call returns
    // false, yet a is written all the same.
    EXPECT_FALSE(manager.UpdateQualityPreferences({a, b}, {1}));
    EXPECT_EQ(readMpeg(a).Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(1));
    EXPECT_EQ(bytes(b), original);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(b));
}

TEST_F(TagUpdateBatch, ThePlayerIsPausedAroundTheCommitOfItsFileOnly)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << write(QStringLiteral("p%1.mp3").arg(i), editfixtures::richMp3());
    QStringList log;
    // Reads the files from disk on each call, so it tells what has been committed at that very
    // moment and not what the manager is about to write.
    const auto rated = [&files](int i) { return readMpeg(files[i]).Has("TXXX:#Zelvar2 Rating") &&
                                                readMpeg(files[i]).Text("TXXX:#Zelvar2 Rating") == "1"; };
    TTagToolsHost &host = TagToolsHost();
    host.PlayerFileName = [&files] { return files[1]; };
    host.PausePlayerIfPlaying = [&] { log << QStringLiteral("pause %1%2%3").arg(rated(0)).arg(rated(1)).arg(rated(2)); };
    host.ResumePausedPlayer = [&] { log << QStringLiteral("resume %1%2%3").arg(rated(0)).arg(rated(1)).arg(rated(2)); };
    ASSERT_TRUE(manager.UpdateFiles(files, 1, QString(), K::Rating, false));
    // The player holds the second file. At the pause only the first is rated, giving 100; at the
    // resume the second is too, giving 110. The third is still unwritten both times, so the player
    // isn't held for the rest of the batch.
    EXPECT_EQ(log, (QStringList{"pause 100", "resume 110"}));
}

TEST_F(TagUpdateBatch, AnotherFileOfTheSameNameDoesNotPauseThePlayer)
{
    const QString a = write(QStringLiteral("a/x.mp3"), editfixtures::richMp3());
    int pauses = 0;
    // Same file name in another folder: the comparison has to use the whole path, or the player
    // would stop for a file it doesn't hold.
    TagToolsHost().PlayerFileName = [this] { return home.file(QStringLiteral("music/b/x.mp3")); };
    TagToolsHost().PausePlayerIfPlaying = [&pauses] { ++pauses; };
    ASSERT_TRUE(manager.UpdateFiles({a}, 1, QString(), K::Rating, false));
    EXPECT_EQ(pauses, 0);
}

TEST_F(TagUpdateBatch, AbortInTheFreeSpaceBoxEndsTheBatchAndNamesWhatWasNotWritten)
{
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << write(QStringLiteral("%1/song.mp3").arg(i), editfixtures::richMp3());
    QList<QByteArray> originals;
    for (const QString &f : files)
        originals << bytes(f);
    const QString full = QFileInfo(files[1]).absolutePath();
    // Reports no free space for the second file's folder and 2^40 bytes for any other, so the
    // prompt comes up at the second of five files.
    SetFreeDiskSpaceProbeForTests([full](const QString &folder) { return folder == full ? 0 : qint64(1) << 40; });
    ui.answers = {TagModelServices::TPromptResult::Abort};

    EXPECT_FALSE(manager.UpdateFiles(files, 3, QString(), K::Rating, true));
    EXPECT_EQ(readMpeg(files[0]).Text("TXXX:#Zelvar2 Rating"), QStringLiteral("3"));
    // Files 2 to 4 have enough space but stay unwritten as well: Abort ends the batch, not just
    // the file it was asked for.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(bytes(files[i]), originals[i]) << i;
    ASSERT_EQ(messages.size(), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(messages[0].contains(files[i])) << i;
    EXPECT_FALSE(messages[0].contains(files[0] + '\n'));
    // All five names still pass through the progress, including those after the abort, and the
    // window is closed once.
    EXPECT_EQ(progress.Texts.size(), 5);
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagUpdateBatch, AWriteProtectedFileIsNamedAndTheOthersAreWritten)
{
    const QString locked = write(QStringLiteral("locked.mp3"), editfixtures::richMp3());
    const QString open = write(QStringLiteral("open.mp3"), editfixtures::richMp3());
    // Mode 0444 takes the write permission from the owner too.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    const QByteArray original = bytes(locked);
    settings.overrideReadOnly = false;

    // The protected file comes first, so the genre found in the other one shows that the batch
    // carries on after a failure.
    EXPECT_FALSE(manager.UpdateFiles({locked, open}, QStringLiteral("Rock"), QString(), K::Genre, false));
    EXPECT_EQ(bytes(locked), original);
    EXPECT_EQ(readMpeg(open).Text("TCON"), QStringLiteral("Rock"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(locked));
    EXPECT_FALSE(messages[0].contains(open));
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagUpdateBatch, TheListingCallHandsTheFailuresToTheCallerWithoutAMessage)
{
    const QString locked = write(QStringLiteral("locked.mp3"), editfixtures::richMp3());
    const QString open = write(QStringLiteral("open.mp3"), editfixtures::richMp3());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    settings.overrideReadOnly = false;
    // Filled beforehand to show that the call replaces the caller's list; had it appended, "stale"
    // would still be in it.
    QStringList notWritten{QStringLiteral("stale")};
    ITagUpdateManager &writer = manager;
    EXPECT_FALSE(writer.UpdateFilesListingFailures({locked, open}, QStringLiteral("A"), QString(), K::Album, false,
                                                   notWritten));
    EXPECT_EQ(notWritten, QStringList{locked});
    EXPECT_EQ(readMpeg(open).Text("TALB"), QStringLiteral("A"));
    EXPECT_TRUE(messages.isEmpty());
    // The event is sent even though one file failed, because the other was changed.
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::FilesReread});
}

TEST_F(TagUpdateBatch, AnOggFileThatCannotBeRewrittenIsReported)
{
    // A file named Ogg that holds no Ogg stream: its commit fails inside the
    // Vorbis writer, which must not pass for written.
    const QString fake = write(QStringLiteral("broken.ogg"), QByteArray("OggS") + QByteArray(200, 'x'));
    const QByteArray original = bytes(fake);
    EXPECT_FALSE(manager.UpdateFiles({fake}, QStringLiteral("T"), QString(), K::Title, false));
    // The failed commit must leave the file's content as it was.
    EXPECT_EQ(bytes(fake), original);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(fake));
}

TEST_F(TagUpdateBatch, FileNamesAsTextOneALine)
{
    const QString a = write(QStringLiteral("a.mp3"), editfixtures::richMp3());
    const QString b = write(QStringLiteral("b.mp3"), editfixtures::richMp3());
    // The text ends with a line break. The empty piece after it must not count as a third file,
    // which the two progress texts below confirm.
    ASSERT_TRUE(manager.UpdateFilesFromText(a + "\r\n" + b + "\r\n", 2, QString(), K::Rating, false));
    EXPECT_EQ(readMpeg(a).Text("TXXX:#Zelvar2 Rating"), QStringLiteral("2"));
    EXPECT_EQ(readMpeg(b).Text("TXXX:#Zelvar2 Rating"), QStringLiteral("2"));
    EXPECT_EQ(progress.Texts.size(), 2);
}

TEST_F(TagUpdateBatch, WithRefreshTheLibraryRowShowsTheNewValue)
{
    addfiles::Library lib;
    const QString file = lib.write(QStringLiteral("row.mp3"), {"Artist", "Title", "Album", "2001", "3"});
    // The row is created with the old title first, so that the refresh has a record to update.
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    // Connects the host's refresh to this test's library. The outcome is checked inside the
    // callback because the manager doesn't pass it on.
    TagToolsHost().RefreshFileRecord = [&lib](const QString &f) {
        EXPECT_EQ(lib.module->RefreshFileRecord(f, true).Outcome, TRowRefresh::Updated);
    };
    // The last argument asks for the refresh; the new title gets into the table by the file being
    // read again after the write.
    ASSERT_TRUE(manager.UpdateFiles({file}, QStringLiteral("Renamed"), QString(), K::Title, true));
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT title FROM tblDetail")).toString(), QStringLiteral("Renamed"));
    // The rest of the row must survive the second reading.
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT artist FROM tblDetail")).toString(), QStringLiteral("Artist"));
}

} // namespace
