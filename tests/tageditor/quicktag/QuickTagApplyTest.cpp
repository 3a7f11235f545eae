// The quick tag editor's write on its own: what each changed field does to the
// file as TagLib reads it back, and that every other frame, the ID3v1 block where
// untouched and the audio stay as they were.
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"

#include "tageditor/core/QuickTagApply.h"

#include "foundation/helpers/QtPrinters.h"
#include "support/TestEnv.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"
#include "tagmodel/cachehandler/CacheFakes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using F = TQuickTagField;
using taglibview::changedFrames;
using taglibview::readMpeg;

// Each test writes a file into a temporary home, applies an edit to it and reads the file back
// with TagLib instead of the program's own reader, so a mistake made alike in writing and reading
// would still show.
class QuickTagApplyTest : public ::testing::Test {
protected:
    // Writing the same name again replaces the file, which the table test uses to start each case
    // from fresh bytes. The check is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    // The mark is set after the value is copied in, as the copy replaces the whole entry, mark
    // included. Fields not listed keep their defaults and count as unchanged.
    static TQuickTagEdit edit(std::initializer_list<std::pair<F, TQuickTagValue>> changes)
    {
        TQuickTagEdit e;
        for (const auto &[field, value] : changes) {
            e[field] = value;
            e[field].Modified = true;
        }
        return e;
    }
    static TQuickTagValue text(const char *t) { return {QString::fromUtf8(t), 0, 0, true}; }
    static TQuickTagValue number(int n, int total = 0) { return {QString(), n, total, true}; }

    zvtest::ScopedHome home;
    mp3fixture::ScriptedUi ui;
    // Holds a pointer to ui, so it must stay declared after it: members are destroyed in reverse
    // order, and the services have to go first.
    TagModelServices::ScopedServices services{nullptr, &ui};
};

// The names in changed must match changedFrames in order too. The table lists them alphabetically,
// not in the order of the edit: Track and CD are edited in that order but expected as TPOS, TRCK.
struct ApplyCase {
    const char *name;
    TQuickTagEdit edit;
    QStringList changed;
    std::function<void(const taglibview::TMpegView &)> check;
};

TEST_F(QuickTagApplyTest, EachChangedFieldReachesItsFramesAndNothingElseMoves)
{
    const ApplyCase cases[] = {
        {"title",
         edit({{F::Title, text("New title")}}),
         {"TIT2"},
         [](const taglibview::TMpegView &v) {
             EXPECT_EQ(v.Text("TIT2"), QStringLiteral("New title"));
             // The list of changed frames names only TIT2 although the ID3v1 title changes as
             // well, so the ID3v1 block has to be checked here by hand. The artist and track show
             // that only the edited field of the block was replaced.
             EXPECT_EQ(v.V1Title, QStringLiteral("New title"));
             EXPECT_EQ(v.V1Artist, QStringLiteral("Artist"));
             EXPECT_EQ(v.V1Track, 7u);
         }},
        {"rating 3",
         edit({{F::Rating, number(3)}}),
         {"TXXX:#Zelvar2 Rating"},
         [](const taglibview::TMpegView &v) {
             EXPECT_EQ(v.Text("TXXX:#Zelvar2 Rating"), QStringLiteral("3"));
         }},
        {"recording year 0",
         edit({{F::RecordingYear, number(0)}}),
         {"TDRC"},
         [](const taglibview::TMpegView &v) {
             // A year of 0 means no year, so the frame goes away. ID3v2.3 keeps the year in TYER
             // and ID3v2.4 in TDRC, and neither may be left.
             EXPECT_FALSE(v.Has("TYER"));
             EXPECT_FALSE(v.Has("TDRC"));
         }},
        {"release year",
         edit({{F::ReleaseYear, number(2004)}}),
         {"TDRL"},
         [](const taglibview::TMpegView &v) {
             // Only the start is compared, because TDRL holds a time stamp that may go on after
             // the year.
             EXPECT_TRUE(v.Text("TDRL").startsWith(QStringLiteral("2004")));
         }},
        {"track 0 of 0",
         edit({{F::Track, number(0, 0)}}),
         {"TRCK"},
         [](const taglibview::TMpegView &v) {
             EXPECT_FALSE(v.Has("TRCK"));
             // ID3v1.1 has no separate mark for a missing track; 0 stands for none.
             EXPECT_EQ(v.V1Track, 0u);
         }},
        {"track and CD",
         edit({{F::Track, number(4, 10)}, {F::CD, number(1, 2)}}),
         {"TPOS", "TRCK"},
         [](const taglibview::TMpegView &v) {
             // Number and total share one frame, joined by a slash: number(4, 10) becomes "4/10".
             EXPECT_EQ(v.Text("TRCK"), QStringLiteral("4/10"));
             EXPECT_EQ(v.Text("TPOS"), QStringLiteral("1/2"));
         }},
        // Only the ordinary comment and the MusicMatch comments of the editor give
        // way: the biography and the quality comment stay.
        {"comment and mood",
         edit({{F::Comment, text("New comment")}, {F::Mood, text("Happy")}}),
         {"COMM:", "COMM:MusicMatch_Mood", "TMOO"},
         [](const taglibview::TMpegView &v) {
             EXPECT_EQ(v.Text("COMM:"), QStringLiteral("New comment"));
             EXPECT_EQ(v.Text("COMM:MusicMatch_Mood"), QStringLiteral("Happy"));
             EXPECT_EQ(v.Text("TMOO"), QStringLiteral("Happy"));
             EXPECT_EQ(v.Text("COMM:MusicMatch_Bio"), QStringLiteral("A long biography"));
             EXPECT_EQ(v.Text("COMM:Zazov-OD_Preference"), QStringLiteral("4"));
             EXPECT_EQ(v.V1Comment, QStringLiteral("New comment"));
         }},
        {"empty artist removes the frame",
         edit({{F::Artist, text("")}}),
         {"TPE1"},
         [](const taglibview::TMpegView &v) { EXPECT_FALSE(v.Has("TPE1")); }},
        {"situation and tempo",
         edit({{F::Situation, text("Party")}, {F::Tempo, text("Fast")}}),
         {"COMM:MusicMatch_Situation", "COMM:MusicMatch_Tempo"},
         [](const taglibview::TMpegView &v) {
             // Unlike the mood, which also goes into TMOO, situation and tempo live only in their
             // MusicMatch comments.
             EXPECT_EQ(v.Text("COMM:MusicMatch_Situation"), QStringLiteral("Party"));
             EXPECT_EQ(v.Text("COMM:MusicMatch_Tempo"), QStringLiteral("Fast"));
         }},
    };
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew for each case, so an edit cannot leak into the next one and the
        // expected list covers a single edit.
        const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
        const taglibview::TMpegView before = readMpeg(path);
        const TTagSideFileOutcome outcome = QuickTagApply(path, c.edit);
        ASSERT_TRUE(outcome.Ok()) << outcome.Error.toStdString();
        const taglibview::TMpegView after = readMpeg(path);
        EXPECT_EQ(changedFrames(before, after), c.changed);
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        c.check(after);
    }
    // Looked at once after the loop, so an error box raised by any of the cases fails the test.
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
}

TEST_F(QuickTagApplyTest, AnUntouchedID3v1BlockIsNotWrittenAndANewOneTakesEveryField)
{
    // Mood has no ID3v1 field: the block keeps its bytes.
    const QString tagged = write(QStringLiteral("tagged.mp3"), editfixtures::richMp3());
    // An ID3v1 tag is always the last 128 bytes of the file, so comparing this tail covers the
    // whole block.
    const QByteArray block = zvtest::readAll(tagged).right(128);
    ASSERT_TRUE(QuickTagApply(tagged, edit({{F::Mood, text("Happy")}})).Ok());
    EXPECT_EQ(zvtest::readAll(tagged).right(128), block);

    // A file without one gets the fields as shown; a track of 0 writes none.
    const QString bare = write(QStringLiteral("bare.mp3"), editfixtures::richMp3(false));
    // Only the title is marked as modified. The other four get plain values without the mark, the
    // way an editor shows untouched fields, and a newly made block must take them all the same.
    TQuickTagEdit shown = edit({{F::Title, text("New title")}});
    shown[F::Artist].Text = QStringLiteral("Artist");
    shown[F::Album].Text = QStringLiteral("Album");
    shown[F::RecordingYear].Number = 1999;
    shown[F::Genre].Text = QStringLiteral("Rock");
    ASSERT_TRUE(QuickTagApply(bare, shown).Ok());
    const taglibview::TMpegView v = readMpeg(bare);
    ASSERT_TRUE(v.HasID3v1);
    EXPECT_EQ(v.V1Title, QStringLiteral("New title"));
    EXPECT_EQ(v.V1Artist, QStringLiteral("Artist"));
    EXPECT_EQ(v.V1Album, QStringLiteral("Album"));
    EXPECT_EQ(v.V1Year, 1999u);
    EXPECT_EQ(v.V1Genre, QStringLiteral("Rock"));
    EXPECT_EQ(v.V1Track, 0u);

    // Without "Save ID3 v1.1 tag" no block is added.
    const QString plain = write(QStringLiteral("plain.mp3"), editfixtures::richMp3(false));
    // The rest of the edit is reused as it is, so this switch alone decides. It is on by default,
    // as the bare file above got its block without setting it.
    shown.SaveID31 = false;
    ASSERT_TRUE(QuickTagApply(plain, shown).Ok());
    EXPECT_FALSE(readMpeg(plain).HasID3v1);
}

TEST_F(QuickTagApplyTest, ATagThatOutgrowsItsPaddingIsRewrittenAroundTheSameAudio)
{
    const QString path = write(QStringLiteral("tight.mp3"), editfixtures::richMp3(true, 0));
    const taglibview::TMpegView before = readMpeg(path);
    // With no padding, 600 more characters cannot fit into the old tag, so the audio has to move.
    // The digest below shows that it arrived unchanged.
    ASSERT_TRUE(QuickTagApply(path, edit({{F::Lyricist, text(QByteArray(600, 'x').constData())}})).Ok());
    const taglibview::TMpegView after = readMpeg(path);
    EXPECT_EQ(changedFrames(before, after), QStringList{"TEXT"});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
}

TEST_F(QuickTagApplyTest, WMAFilesAreNotWritten)
{
    const QString path = write(QStringLiteral("song.wma"), editfixtures::wmaFile());
    const QByteArray bytes = zvtest::readAll(path);
    const TTagSideFileOutcome outcome = QuickTagApply(path, edit({{F::Title, text("New title")}}));
    // Ok() says only that nothing failed, not that something was written. A caller that needs to
    // know whether the file changed cannot tell from this alone.
    EXPECT_TRUE(outcome.Ok());
    EXPECT_EQ(zvtest::readAll(path), bytes);
}

TEST_F(QuickTagApplyTest, AnEditedCommentChangesTheCommentShownAlone)
{
    // A MusicMatch comment comes first, and a second empty-description comment in
    // another language follows the one shown.
    using namespace mp3fixture;
    // The third frame is put together by hand as ID3 lays out a comment: one byte for the text
    // encoding, three letters of language, an empty description closed by a zero byte, then the
    // text. Code that takes the first COMM frame would hit the mood, and code that goes by the
    // description alone would also lose the German text.
    const QByteArray frames =
        commFrame23("MusicMatch_Mood", "Calm") + commFrame23("", "Shown") +
        frame23("COMM", QByteArray(1, '\0') + "deu" + QByteArray(1, '\0') + "Deutsch") +
        textFrame23("TIT2", "Title");
    const QString path = write(QStringLiteral("song.mp3"), id3v23(frames, 256) + mpegFrames(20));
    const taglibview::TMpegView before = readMpeg(path);
    ASSERT_TRUE(QuickTagApply(path, edit({{F::Comment, text("Edited")}})).Ok());
    const taglibview::TMpegView after = readMpeg(path);
    EXPECT_EQ(changedFrames(before, after), QStringList{"COMM:"});
    EXPECT_EQ(after.Text("COMM:"), QStringLiteral("Edited"));
    // The view numbers comments with the same description, so the second one without a description
    // appears as "#2".
    EXPECT_EQ(after.Text("COMM:#2"), QStringLiteral("Deutsch"));
    EXPECT_EQ(after.Text("COMM:MusicMatch_Mood"), QStringLiteral("Calm"));
}

TEST_F(QuickTagApplyTest, OggFilesGetTheirCommentsRewritten)
{
    const QString path = write(QStringLiteral("song.ogg"), editfixtures::oggFile());
    const taglibview::TOggView before = taglibview::readOgg(path);
    ASSERT_TRUE(QuickTagApply(path, edit({{F::Title, text("New title")}, {F::Rating, number(4)}})).Ok());
    const taglibview::TOggView after = taglibview::readOgg(path);
    EXPECT_EQ(after.Comments.value(QStringLiteral("TITLE")), QStringList{"New title"});
    EXPECT_EQ(after.Comments.value(QStringLiteral("ZV_RATING")), QStringList{"4"});
    for (const char *kept : {"ARTIST", "ALBUM", "REPLAYGAIN_TRACK_GAIN", "DESCRIPTION"})
        EXPECT_EQ(after.Comments.value(QLatin1String(kept)), before.Comments.value(QLatin1String(kept)))
            << kept;
    // The comments sit in the header pages at the front of the stream, so the pages that carry
    // audio must come out the same.
    EXPECT_EQ(after.AudioPages, before.AudioPages);
}

TEST_F(QuickTagApplyTest, AnOggFileThatCannotBeRewrittenSaysSo)
{
    // Named Ogg, but its pages end after the first one.
    const QString path = write(QStringLiteral("broken.ogg"), editfixtures::oggFile().left(60));
    const QByteArray bytes = zvtest::readAll(path);
    const TTagSideFileOutcome outcome = QuickTagApply(path, edit({{F::Title, text("New title")}}));
    // Three things belong together here: the outcome reports the failure, the file keeps its bytes
    // and the user gets an error.
    EXPECT_FALSE(outcome.Ok());
    EXPECT_EQ(zvtest::readAll(path), bytes);
    EXPECT_FALSE(ui.errors.isEmpty());
}

TEST_F(QuickTagApplyTest, ASideFileThatCannotBeWrittenLeavesTheFileAlone)
{
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    const QByteArray bytes = zvtest::readAll(path);
    // The tag cache is a file, so no side file can be made in it.
    cachefakes::CacheSettings cache;
    cache.cachePath = write(QStringLiteral("not-a-folder"), "x");
    // Takes over from the fixture's services until the test ends. It is given only the cache, yet
    // the error is still expected in the fixture's ui. Declared after cache, it is gone before the
    // settings it points to.
    const TagModelServices::ScopedServices blocked(&cache);
    const TTagSideFileOutcome outcome = QuickTagApply(path, edit({{F::Title, text("New title")}}));
    // The exact kind is compared, because a failure at a later step would also make Ok() false but
    // could already have touched the song.
    EXPECT_EQ(outcome.Kind, TTagSideFileOutcome::SideFileFailed);
    EXPECT_EQ(zvtest::readAll(path), bytes);
    EXPECT_FALSE(ui.errors.isEmpty());
}

TEST_F(QuickTagApplyTest, AStaleSideFileOfTheOldFixedNameIsNeverCommitted)
{
    // Left behind by an earlier run in the folder of the side files.
    TMP3Object stale;
    stale.SetID32Title(QStringLiteral("Stale title"));
    const QString cacheFolder = TagSideFileFolder();
    ASSERT_TRUE(stale.SaveID32ToFile(cacheFolder + QStringLiteral("/~qtetmp.ID32.ID32")));
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    ASSERT_TRUE(QuickTagApply(path, edit({{F::Artist, text("New artist")}})).Ok());
    const taglibview::TMpegView v = readMpeg(path);
    // Had the leftover been picked up, the title would read "Stale title". The file's own title
    // together with the new artist proves that the edit was built from the song.
    EXPECT_EQ(v.Text("TIT2"), QStringLiteral("Old title"));
    EXPECT_EQ(v.Text("TPE1"), QStringLiteral("New artist"));
    // The run's own side files are gone; the stale one is not ours to remove.
    EXPECT_EQ(QDir(cacheFolder).entryList(QDir::Files), QStringList{"~qtetmp.ID32.ID32"});
}

} // namespace
