// Tag kinds deleted from generated files: what is kept stays byte for byte, the
// audio never moves; Ogg mode leaves MPEG files alone; the batch's events and
// failures; pictures removed without a side file beside the audio.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/TagDeleteManager.h"

#include <QDateTime>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using namespace mp3fixture;

// The pieces of a file with every MPEG tag kind.
struct TParts {
    // Built anew with equal bytes in each instance, so a test may compare a file written from one
    // TParts with the pieces of another.
    QByteArray ID32 = id3v23(textFrame23("TIT2", "Title") + textFrame23("TPE1", "Artist") +
                                 apicFrame23("image/jpeg", 3, "Front", QByteArray(600, 'p')),
                             256);
    QByteArray Audio = mpegFrames(40);
    // Another program's Lyrics3 tag, in a form the tag model would not write.
    QByteArray Lyrics3 = lyrics3("Some lyrics");
    QByteArray ID31 = id3v1("Title", "Artist");
    // The order in which the formats lie in a file: ID3v2 in front, Lyrics3 behind the audio, and
    // ID3v1 as the last block.
    QByteArray whole() const { return ID32 + Audio + Lyrics3 + ID31; }
};

// Messages, refreshed rows, progress and events are recorded in the shared fixture; this class
// only gives the tests their own suite name.
class TagDelete : public tagtools::Fixture {};

TEST_F(TagDelete, EachKindGoesAndTheOthersStayByteForByte)
{
    const TParts p;
    // The four flags stand for ID3v2, ID3v1, Lyrics3 and Ogg comments, in that order.
    const struct {
        const char *name;
        TTagDeleteKinds kinds;
        QByteArray expected;
    } cases[] = {
        {"ID3v2", {true, false, false, false}, p.Audio + p.Lyrics3 + p.ID31},
        {"ID3v1", {false, true, false, false}, p.ID32 + p.Audio + p.Lyrics3},
        {"Lyrics3", {false, false, true, false}, p.ID32 + p.Audio + p.ID31},
        {"all", {true, true, true, false}, p.Audio},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so each deletion starts from a file with all three kinds.
        const QString path = write(QStringLiteral("song.mp3"), p.whole());
        ASSERT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({path}, false, c.kinds));
        // Compared as a whole file. With Lyrics3 gone, the ID3v1 block has to follow the audio
        // directly, with no gap left where the tag was.
        EXPECT_EQ(bytes(path), c.expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A file that holds none of the kinds asked for is not rewritten: its bytes and its
// time stay, and one message names it with the kinds it lacks.
TEST_F(TagDelete, AFileWithoutTheKindsAskedForIsLeftAsItIsAndNamed)
{
    const TParts p;
    const QDateTime written = QDateTime::fromSecsSinceEpoch(1000000000);
    // The files are what the test above expects after a deletion, so each case asks for kinds that
    // are already gone.
    const struct {
        const char *name;
        TTagDeleteKinds kinds;
        QByteArray bytes;
        const char *said;
    } cases[] = {
        {"ID3v2", {true, false, false, false}, p.Audio + p.Lyrics3 + p.ID31, "no ID3 v2.x tag"},
        {"ID3v1", {false, true, false, false}, p.ID32 + p.Audio + p.Lyrics3, "no ID3 v1.x tag"},
        {"Lyrics3", {false, false, true, false}, p.ID32 + p.Audio + p.ID31, "no Lyrics3 v2.0 tag"},
        {"all", {true, true, true, false}, p.Audio, "no ID3 v2.x, ID3 v1.x or Lyrics3 v2.0 tag"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the records are emptied before each or the counts would
        // add up.
        messages.clear();
        refreshed.clear();
        const QString path = write(QStringLiteral("bare.mp3"), c.bytes);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        // Having nothing to delete counts as success, although a message is shown.
        EXPECT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({path}, false, c.kinds));
        EXPECT_EQ(bytes(path), c.bytes);
        EXPECT_EQ(QFileInfo(path).lastModified(), written)
            << QFileInfo(path).lastModified().toString(Qt::ISODate).toStdString();
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.said))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        // Nothing changed, so its row is not read again.
        EXPECT_EQ(refreshed, QStringList());
    }
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
}

TEST_F(TagDelete, OggModeLeavesMpegFilesAloneButCountsThem)
{
    const QString mp3 = write(QStringLiteral("a.mp3"), TParts().whole());
    // The upper-case extension checks that Ogg files are recognised whatever the case of their
    // name.
    const QString ogg = write(QStringLiteral("b.OGG"), editfixtures::oggFile());
    const QByteArray mp3Bytes = bytes(mp3);
    const taglibview::TOggView before = taglibview::readOgg(ogg);
    TTagDeleteKinds kinds;
    kinds.Ogg = true;
    ASSERT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({mp3, ogg}, false, kinds));
    EXPECT_EQ(bytes(mp3), mp3Bytes);
    const taglibview::TOggView after = taglibview::readOgg(ogg);
    EXPECT_FALSE(after.Comments.contains("TITLE"));
    EXPECT_FALSE(after.Comments.contains("ARTIST"));
    // The comments sit in the header pages, so deleting them must leave the audio pages equal.
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    // The MPEG file is skipped, yet it still takes its step in the progress and its row is still
    // read again.
    EXPECT_EQ(progress.Texts, (QStringList{mp3, ogg}));
    EXPECT_EQ(refreshed, (QStringList{mp3, ogg}));
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagDelete, TheBatchRecomputesAlbumsAndTellsTheViews)
{
    const QString a = write(QStringLiteral("a.mp3"), TParts().whole());
    const QString b = write(QStringLiteral("b.mp3"), TParts().whole());
    TTagDeleteKinds kinds;
    kinds.ID31 = true;
    // The second argument asks for the albums to be recomputed. Both paths then arrive in one
    // call, and TagsSynchronised comes before TagUpdateFinished.
    ASSERT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({a, b}, true, kinds));
    EXPECT_EQ(events.Events, (QList<int>{ZvEvent::TagsSynchronised, ZvEvent::TagUpdateFinished}));
    EXPECT_EQ(albumDetails, QList<QStringList>{(QStringList{a, b})});
    // One progress display for the batch, opened once and closed once, whatever the number of
    // files.
    EXPECT_EQ(progress.Kinds, QList<int>{3});
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(tempListClears, 2);
    EXPECT_EQ(eventPumps, 2);

    // Without the recomputing the batch sends TagUpdateFinished alone.
    events.Events.clear();
    ASSERT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({a}, false, kinds));
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::TagUpdateFinished});
}

TEST_F(TagDelete, NoFilesEndsAfterClearingTheBatchLists)
{
    TTagDeleteKinds kinds;
    kinds.ID32 = true;
    // An empty batch succeeds even with recomputing asked for. The lists are cleared once, against
    // twice in a full batch, and neither progress nor events follow.
    EXPECT_TRUE(TTagDeleteManager::DeleteTagsOfFiles({}, true, kinds));
    EXPECT_EQ(tempListClears, 1);
    EXPECT_TRUE(progress.Kinds.isEmpty());
    EXPECT_TRUE(events.Events.isEmpty());
}

TEST_F(TagDelete, AFailedRewriteIsReportedNotTakenForDone)
{
    const QString locked = write(QStringLiteral("locked.mp3"), TParts().whole());
    const QString open = write(QStringLiteral("open.mp3"), TParts().whole());
    // Mode 0444 takes away the write permission, and the setting below says that read-only files
    // are not to be overridden.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    const QByteArray original = bytes(locked);
    settings.overrideReadOnly = false;
    // The call for a single file reports the failure by its return value; the batch below must
    // report it as well.
    EXPECT_FALSE(TTagDeleteManager::DeleteTags(locked, true, false, true));
    EXPECT_EQ(bytes(locked), original);

    // Drops what the single call may have said, so the size check counts the batch alone.
    messages.clear();
    TTagDeleteKinds kinds;
    kinds.ID31 = true;
    // One failure makes the whole result false but does not stop the batch: the file after the
    // locked one still loses its tag.
    EXPECT_FALSE(TTagDeleteManager::DeleteTagsOfFiles({locked, open}, false, kinds));
    EXPECT_EQ(bytes(locked), original);
    EXPECT_FALSE(bytes(open).endsWith(TParts().ID31));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(locked));
    EXPECT_FALSE(messages[0].contains(open));
}

// Delete All Tags over MPEG, Ogg and damaged files: the MPEG file loses its tags,
// the others stay as they are, and one box names each of them with its reason;
// the tag model shows none of its own.
TEST_F(TagDelete, FilesLeftAsTheyWereAreNamedWithTheirReasonsInOneBox)
{
    const QString mp3 = write(QStringLiteral("a.mp3"), TParts().whole());
    const QString ogg = write(QStringLiteral("b.ogg"), editfixtures::oggFile());
    const QString other = write(QStringLiteral("c.OGG"), editfixtures::oggFile());
    // Its ID3v2 tag claims a megabyte: where the audio starts is not known.
    const QString damaged =
        write(QStringLiteral("d.mp3"), QByteArray("ID3\x03\x00\x00\x00\x40\x00\x00", 10) +
                                           textFrame23("TIT2", "Damaged") + mpegFrames(10));
    const QByteArray oggBytes = bytes(ogg);
    const QByteArray damagedBytes = bytes(damaged);
    // False because three of the four files could not be done; the MPEG file is stripped all the
    // same.
    ASSERT_FALSE(
        TTagDeleteManager::DeleteTagsOfFiles({mp3, ogg, other, damaged}, false, {true, true, true, false}));
    EXPECT_EQ(bytes(mp3), TParts().Audio);
    EXPECT_EQ(bytes(ogg), oggBytes);
    EXPECT_EQ(bytes(damaged), damagedBytes);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
    EXPECT_TRUE(ui.infos.isEmpty()) << ui.infos.join('\n').toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join("\n---\n").toStdString();
    const QStringList lines = messages[0].split(QLatin1Char('\n'));
    // Each file named once, with its reason on its line or the line under it.
    const auto reasonOf = [&](const QString &file) {
        // The count covers the whole message, so a path repeated in another line would fail here.
        EXPECT_EQ(messages[0].count(file), 1) << messages[0].toStdString();
        // Finds the line that starts with the path. If the path stands alone there, the reason is
        // the line below; otherwise the reason follows on the same line.
        for (qsizetype at = 0; at < lines.size(); ++at)
            if (lines.at(at).startsWith(file))
                return lines.at(at) == file && at + 1 < lines.size() ? lines.at(at + 1) : lines.at(at);
        // Not named at all: the empty string makes the caller's contains() check fail.
        return QString();
    };
    EXPECT_FALSE(lines.contains(mp3));
    for (const QString &file : {ogg, other})
        EXPECT_TRUE(reasonOf(file).contains(QLatin1String("Ogg Vorbis audio, which takes no ID3 tags")))
            << file.toStdString();
    EXPECT_TRUE(reasonOf(damaged).contains(QLatin1String("ID3v2 tag claims"))) << messages[0].toStdString();
    // Rows are read again for all four files, also for those left unchanged, in the order given.
    EXPECT_EQ(refreshed, (QStringList{mp3, ogg, other, damaged}));
}

// A tag kind none of the files can hold is said once; no file is touched or read.
TEST_F(TagDelete, AKindNoFileCanHoldIsSaidOnceAndTouchesNothing)
{
    const QString mp3 = write(QStringLiteral("a.mp3"), TParts().whole());
    const QString ogg = write(QStringLiteral("b.ogg"), editfixtures::oggFile());
    const QByteArray mp3Bytes = bytes(mp3);
    const QByteArray oggBytes = bytes(ogg);
    // Each case pairs kinds with files of the other format, so the batch can be turned down before
    // any file is opened.
    const struct {
        const char *name;
        TTagDeleteKinds kinds;
        QStringList files;
        const char *said;
    } cases[] = {
        {"Ogg comments of an MPEG file", {false, false, false, true}, {mp3}, "is an Ogg Vorbis file"},
        {"ID3v2 of an Ogg file", {true, false, false, false}, {ogg}, "can hold ID3 or Lyrics3 tags"},
        {"all tags of an Ogg file", {true, true, true, false}, {ogg}, "can hold ID3 or Lyrics3 tags"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        refreshed.clear();
        progress.Kinds.clear();
        // Returns true: a request that fits none of the files is answered with a message, not
        // counted as a failure.
        EXPECT_TRUE(TTagDeleteManager::DeleteTagsOfFiles(c.files, false, c.kinds));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.said))) << messages[0].toStdString();
        EXPECT_TRUE(refreshed.isEmpty());
        // No progress display was opened, so the batch ended before its loop over the files.
        EXPECT_TRUE(progress.Kinds.isEmpty());
    }
    // Checked once after the loop, since none of the three cases may have changed either file.
    EXPECT_EQ(bytes(mp3), mp3Bytes);
    EXPECT_EQ(bytes(ogg), oggBytes);
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(TagDelete, PicturesGoWithoutSideFilesBesideTheAudio)
{
    const TParts p;
    const QString path = write(QStringLiteral("song.mp3"), p.whole());
    // A file of the user's that happens to carry the old side-file name.
    const QString users = write(QStringLiteral("song.ID32"), "the user's own file");
    const taglibview::TMpegView before = taglibview::readMpeg(path);
    ASSERT_TRUE(TTagDeleteManager::RemovePictures(path));
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    // Frames are compared by name between the two readings: APIC is the one that differs, so title
    // and artist are as before.
    EXPECT_EQ(taglibview::changedFrames(before, after), QStringList{"APIC"});
    const QByteArray written = bytes(path);
    // The ID3v2 tag may change its length, so only the tail is compared: audio, Lyrics3 and ID3v1
    // must follow it unchanged.
    EXPECT_TRUE(written.endsWith(p.Audio + p.Lyrics3 + p.ID31));
    EXPECT_EQ(bytes(users), QByteArray("the user's own file"));
    // The folder holds the same two files as before, so nothing was left beside the audio under
    // another name.
    EXPECT_EQ(folderEntries(home.file(QStringLiteral("music"))), (QStringList{"song.ID32", "song.mp3"}));
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

} // namespace
