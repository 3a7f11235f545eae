// The mix tag going into a file and out of it, read back with TagLib: the user
// text alone changes (and the tagging time when asked), the audio never; a side
// file that cannot be written stops the write before the file is touched.
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"

#include "tageditor/core/MixTagFile.h"

#include "tagmodel/MP3Object.h"

#include "foundation/helpers/QtPrinters.h"
#include "support/TestEnv.h"
#include "tagmodel/cachehandler/CacheFakes.h"

#include <gtest/gtest.h>

namespace {

using taglibview::changedFrames;
using taglibview::readMpeg;

// The key under which the TagLib view lists the frame: the frame ID, a colon and the description
// of the user text.
const QString kKey = QStringLiteral("TXXX:#Zelvar2 MixTag");

class MixTagFileTest : public ::testing::Test {
protected:
    // The name is fixed, so a second call in one test would overwrite the first file. The check is
    // an EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    QString write(const QByteArray &bytes)
    {
        const QString path = home.file(QStringLiteral("mix.mp3"));
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    static MixTagFile::TOptions options(bool taggingTime)
    {
        MixTagFile::TOptions o;
        o.SaveTaggingTime = taggingTime;
        return o;
    }

    zvtest::ScopedHome home;
    mp3fixture::ScriptedUi ui;
    // Declared after the scripted UI it points to: members are destroyed in reverse order, so the
    // services are released while the UI still exists.
    TagModelServices::ScopedServices services{nullptr, &ui};
};

TEST_F(MixTagFileTest, TheMixTagIsAddedReplacedAndRemovedAloneFromTheOtherFrames)
{
    const QString path = write(editfixtures::richMp3());
    const taglibview::TMpegView original = readMpeg(path);

    // The spaces in front and the line break behind are there to be trimmed: the text read back
    // below has neither.
    ASSERT_TRUE(MixTagFile::Write(path, QStringLiteral("  <Tracks>one</Tracks>\r\n"), options(false)).Ok());
    taglibview::TMpegView added = readMpeg(path);
    EXPECT_EQ(changedFrames(original, added), QStringList{kKey});
    EXPECT_EQ(added.Text(kKey), QStringLiteral("<Tracks>one</Tracks>"));
    EXPECT_EQ(added.AudioDigest, original.AudioDigest);

    ASSERT_TRUE(MixTagFile::Write(path, QStringLiteral("<Tracks>two</Tracks>"), options(false)).Ok());
    const taglibview::TMpegView replaced = readMpeg(path);
    // Compared with the file after the first write, not with the original, so the difference is
    // the replacement alone.
    EXPECT_EQ(changedFrames(added, replaced), QStringList{kKey});
    EXPECT_EQ(replaced.Text(kKey), QStringLiteral("<Tracks>two</Tracks>"));
    // A write that appended instead of replacing would leave a second frame of the same
    // description, listed with this suffix.
    EXPECT_FALSE(replaced.Has(kKey + QStringLiteral("#2")));

    ASSERT_TRUE(MixTagFile::Remove(path, options(false)).Ok());
    const taglibview::TMpegView removed = readMpeg(path);
    // Against the original no frame may differ, so removing takes the whole frame away and leaves
    // no empty one behind.
    EXPECT_TRUE(changedFrames(original, removed).isEmpty())
        << changedFrames(original, removed).join(',').toStdString();
    EXPECT_EQ(removed.AudioDigest, original.AudioDigest);
    EXPECT_EQ(removed.V1Title, original.V1Title);
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(MixTagFileTest, TheTaggingTimeIsSetWhenAsked)
{
    const QString path = write(editfixtures::richMp3());
    const taglibview::TMpegView before = readMpeg(path);
    ASSERT_TRUE(MixTagFile::Write(path, QStringLiteral("<Tracks/>"), options(true)).Ok());
    // The same write with the option off, as in the test above, changes the mix tag alone. TDTG is
    // the ID3v2 frame for the tagging time.
    EXPECT_EQ(changedFrames(before, readMpeg(path)), QStringList({"TDTG", kKey}));
}

TEST_F(MixTagFileTest, RemovingFromAFileWithoutOneLeavesItAlone)
{
    const QString path = write(editfixtures::richMp3());
    const QByteArray bytes = zvtest::readAll(path);
    // The tagging time is asked for, yet the bytes stay the same: with no mix tag to remove,
    // nothing is written and no time is set. That still counts as success.
    EXPECT_TRUE(MixTagFile::Remove(path, options(true)).Ok());
    EXPECT_EQ(zvtest::readAll(path), bytes);
}

TEST_F(MixTagFileTest, ASideFileThatCannotBeWrittenStopsTheWrite)
{
    const QString path = write(editfixtures::richMp3());
    const QByteArray bytes = zvtest::readAll(path);
    cachefakes::CacheSettings cache;
    // A plain file lies where the cache folder should be, so no side file can be created below it.
    cache.cachePath = home.file(QStringLiteral("not-a-folder"));
    ASSERT_TRUE(zvtest::writeAll(cache.cachePath, "x"));
    // Only the cache settings are replaced here. The error is still counted in the fixture's
    // scripted UI, as the last check shows.
    const TagModelServices::ScopedServices blocked(&cache);
    const TTagSideFileOutcome outcome = MixTagFile::Write(path, QStringLiteral("<Tracks/>"), options(false));
    EXPECT_EQ(outcome.Kind, TTagSideFileOutcome::SideFileFailed);
    EXPECT_EQ(zvtest::readAll(path), bytes);
    EXPECT_EQ(ui.errors.size(), 1);
}

TEST_F(MixTagFileTest, AFileThatIsNoMPEGAudioIsRefusedUntouched)
{
    // The writer would rebuild an Ogg file's comments from its (empty) ID3v2 tag.
    const struct {
        // The FLAC case holds the bytes of a good MP3, so it is the file name that gets it
        // refused, not the content.
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"song.ogg", editfixtures::oggFile()},
        {"song.wma", editfixtures::wmaFile()},
        {"song.flac", editfixtures::richMp3()},
    };
    for (const auto &c : cases) {
        const QString path = home.file(QLatin1String(c.name));
        ASSERT_TRUE(zvtest::writeAll(path, c.bytes));
        // Both ways of changing a file must refuse. The tagging time is on, so a stray write would
        // show in the bytes even where there is no mix tag to remove.
        for (const bool remove : {false, true}) {
            const TTagSideFileOutcome outcome = remove ? MixTagFile::Remove(path, options(true))
                                                       : MixTagFile::Write(path, QStringLiteral("<Tracks/>"),
                                                                           options(true));
            EXPECT_EQ(outcome.Kind, TTagSideFileOutcome::NotMPEG) << c.name;
            EXPECT_FALSE(outcome.Ok());
            EXPECT_EQ(zvtest::readAll(path), c.bytes) << c.name;
        }
    }
    EXPECT_TRUE(MixTagFile::IsMPEGFileName(QStringLiteral("/a/B.MP3")));
    EXPECT_TRUE(MixTagFile::IsMPEGFileName(QStringLiteral("b.mp2")));
    // A name that is just "mp3" has no extension and does not count.
    EXPECT_FALSE(MixTagFile::IsMPEGFileName(QStringLiteral("mp3")));
}

TEST_F(MixTagFileTest, CopyingTheMixTagAddsReplacesOrRemovesItAlone)
{
    const QString with = write(editfixtures::richMp3());
    ASSERT_TRUE(MixTagFile::Write(with, QStringLiteral("<Tracks>new</Tracks>"), options(false)).Ok());
    TMP3Object source;
    ASSERT_TRUE(source.LoadTags(with, false, true, false, false));
    // Never loaded from a file, it serves as a source without a mix tag.
    TMP3Object empty;

    TMP3Object tag;
    ASSERT_TRUE(tag.LoadTags(with, false, true, false, false));
    // This tag came from the same file as the source and so holds the same text. It is changed in
    // memory, in place at its index, to give the first copy something to replace.
    tag.SetUserTextAt(tag.IndexOfUserText(QStringLiteral("#Zelvar2 MixTag")), QStringLiteral("#Zelvar2 MixTag"),
                      QStringLiteral("<Tracks>old</Tracks>"));
    // The return value tells whether the target changed. In order: "old" becomes "new" (true), the
    // same text again (false), an empty source removes it (true), nothing left to remove (false),
    // added where there was none (true).
    EXPECT_TRUE(MixTagFile::CopyMixTag(source, tag));
    EXPECT_EQ(tag.GetMixTag(), QStringLiteral("<Tracks>new</Tracks>"));
    EXPECT_FALSE(MixTagFile::CopyMixTag(source, tag));
    EXPECT_TRUE(MixTagFile::CopyMixTag(empty, tag));
    EXPECT_FALSE(tag.HasMixTag());
    // Read after the removal: the title loaded from the file must have survived it.
    EXPECT_EQ(tag.GetID32Title(), QStringLiteral("Old title"));
    EXPECT_FALSE(MixTagFile::CopyMixTag(empty, tag));
    EXPECT_TRUE(MixTagFile::CopyMixTag(source, tag));
    EXPECT_EQ(tag.GetMixTag(), QStringLiteral("<Tracks>new</Tracks>"));
}

} // namespace
