// Tag switching and ID3 merging on disk: only the switched or merged fields
// change, the audio never, and no side file stays behind.
#include "tools/TagToolsTestSupport.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/core/ID3Merge.h"
#include "tools/core/TagSwitchManager.h"

#include "foundation/core/RegZelvar.h"

namespace {

using namespace mp3fixture;
using taglibview::readMpeg;
using Field = TID3MergeOptions::TField;
using Direction = TID3MergeOptions::TDirection;

// The parts follow their order on disk: the ID3v2.3 tag, twelve MPEG frames, then the ID3v1 block
// at the very end. Empty frames leave the ID3v2 tag out altogether instead of producing an empty
// one, and the default for v1 leaves the block out, so a test can build a file that lacks either
// tag.
QByteArray song(const QByteArray &frames, const QByteArray &v1 = QByteArray(), int padding = 256)
{
    return (frames.isEmpty() ? QByteArray() : id3v23(frames, padding)) + mpegFrames(12) + v1;
}

// The pieces must add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1. The comment takes 28
// bytes and not 30 because the zero byte after it marks the next byte as a track number. Artist,
// album and year are fixed to values the ID3v2 frames of these tests don't use, so a result shows
// which tag it came from.
QByteArray id3v1Block(const QByteArray &title, const QByteArray &comment, quint8 track = 7, quint8 genre = 17)
{
    return QByteArray("TAG") + field(title, 30) + field("V1 Artist", 30) + field("V1 Album", 30) + "1987" +
           field(comment, 28) + QByteArray(1, '\0') + char(track) + char(genre);
}

// AllFields has to be turned off for the list to count. Fields that aren't listed keep the
// struct's default, and without the last argument values already present in the target are to
// stay.
TID3MergeOptions specified(Direction direction, std::initializer_list<Field> fields, bool overwrite = false)
{
    TID3MergeOptions options;
    options.Direction = direction;
    options.Overwrite = overwrite;
    options.AllFields = false;
    for (Field f : fields)
        options.Fields[f] = true;
    return options;
}

// AllFields isn't set here, so the tests that use this helper depend on its default in
// TID3MergeOptions being the "merge all" scope.
TID3MergeOptions allFields(Direction direction, bool overwrite)
{
    TID3MergeOptions options;
    options.Direction = direction;
    options.Overwrite = overwrite;
    return options;
}

class TagSwitchMergeTest : public tagtools::Fixture {};

// ---------------------------------------------------------------- switching

TEST_F(TagSwitchMergeTest, SwitchingCommentWithTitleChangesBothTagsAndNothingElse)
{
    // Title and comment are the same in both tags, so one switch has one expected outcome for
    // both. The artists differ on purpose: copying the ID3v2 artist over the ID3v1 one would show
    // up below.
    const QString file = write(
        "a.mp3", song(textFrame23("TIT2", "Song") + textFrame23("TPE1", "Band") + commFrame23("", "Note"),
                      id3v1Block("Song", "Note")));
    // Must be read before the switch, since the file is rewritten in place and the audio digest is
    // compared against this copy.
    const taglibview::TMpegView before = readMpeg(file);

    EXPECT_EQ(TTagSwitchManager::SwitchFields(file, QStringLiteral("Comment"), QStringLiteral("Title")),
              TTagSwitchManager::TResult::Switched);

    const taglibview::TMpegView after = readMpeg(file);
    EXPECT_EQ(after.Text("TIT2"), QStringLiteral("Note"));
    // The key is the frame id followed by the comment's description, which is empty here, as in
    // commFrame23("", ...).
    EXPECT_EQ(after.Text("COMM:"), QStringLiteral("Song"));
    EXPECT_EQ(after.V1Title, QStringLiteral("Note"));
    EXPECT_EQ(after.V1Comment, QStringLiteral("Song"));
    EXPECT_EQ(after.Text("TPE1"), QStringLiteral("Band"));
    // Still differs from TPE1: the switch edits two fields of the existing block and doesn't
    // refill the block from the ID3v2 tag.
    EXPECT_EQ(after.V1Artist, QStringLiteral("V1 Artist"));
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    EXPECT_TRUE(leftoverSideFiles().isEmpty()) << leftoverSideFiles().join(' ').toStdString();
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
}

TEST_F(TagSwitchMergeTest, SwitchingInAnOggFileChangesTheTwoCommentsOnly)
{
    oggtest::FileSpec spec;
    // The entries besides TITLE and COMMENT are there to be preserved; the gain entry stands for
    // one that isn't an ordinary text field of a song.
    spec.entries = {"TITLE=Song",    "ARTIST=Band",  "ALBUM=Album",
                    "TRACKNUMBER=7", "COMMENT=Note", "REPLAYGAIN_TRACK_GAIN=-6.20 dB"};
    const QString file = write("a.ogg", oggtest::buildFile(spec));
    const taglibview::TOggView before = taglibview::readOgg(file);

    EXPECT_EQ(TTagSwitchManager::SwitchFields(file, QStringLiteral("Comment"), QStringLiteral("Title")),
              TTagSwitchManager::TResult::Switched);

    const taglibview::TOggView after = taglibview::readOgg(file);
    // Starting from the comments as read before and replacing just two keys makes the comparison
    // cover the whole map, so an entry that is lost, added or altered fails the test too.
    QMap<QString, QStringList> expected = before.Comments;
    expected.insert(QStringLiteral("TITLE"), {QStringLiteral("Note")});
    expected.insert(QStringLiteral("COMMENT"), {QStringLiteral("Song")});
    EXPECT_EQ(after.Comments, expected);
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    EXPECT_TRUE(leftoverSideFiles().isEmpty()) << leftoverSideFiles().join(' ').toStdString();
}

// A file without an ID3v1 block gets one only as the batch tools give one: with
// the "Save ID3v1" setting, when a switched field has an ID3v1 home, and then
// holding every field of the tag.
TEST_F(TagSwitchMergeTest, SwitchingAddsAnID3v1BlockOnlyWithTheSettingAndAValueForIt)
{
    // Block is the expected outcome. The first two rows differ only in the setting. The third has
    // the setting on, but neither Subtitle nor Remix has a place in ID3v1, so no block may appear.
    const struct {
        const char *A;
        const char *B;
        bool SaveID31;
        bool Block;
    } cases[] = {
        {"Artist", "Title", true, true},
        {"Artist", "Title", false, false},
        {"Subtitle", "Remix", true, false},
    };
    tagtools::SettingsAccount account;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.A) + (c.SaveID31 ? " with" : " without") + " the setting");
        // Set anew in each round and before the switch, so the value from the previous case can't
        // decide this one.
        TRegZelvar().SetDynamicSaveID31(c.SaveID31);
        // Written again under the same name in each round, without an ID3v1 block. Otherwise the
        // block gained in the first case would still be there when the later cases expect none.
        const QString file = write("plain.mp3", song(textFrame23("TIT2", "T") + textFrame23("TPE1", "P") +
                                                     textFrame23("TALB", "L") + textFrame23("TIT3", "S") +
                                                     textFrame23("TPE4", "R")));
        const taglibview::TMpegView before = readMpeg(file);
        EXPECT_EQ(TTagSwitchManager::SwitchFields(file, QLatin1String(c.A), QLatin1String(c.B)),
                  TTagSwitchManager::TResult::Switched);
        const taglibview::TMpegView after = readMpeg(file);
        EXPECT_EQ(after.HasID3v1, c.Block);
        if (c.Block) {
            // The new block holds the values after the switch: the title is the former artist "P"
            // and the artist the former title "T". The album "L" took no part in the switch and is
            // there because the block is filled from the whole tag.
            EXPECT_EQ(after.V1Title, QStringLiteral("P"));
            EXPECT_EQ(after.V1Artist, QStringLiteral("T"));
            EXPECT_EQ(after.V1Album, QStringLiteral("L"));
        }
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    }
}

TEST_F(TagSwitchMergeTest, SwitchingPairsExchangesTheirValues)
{
    // Each field name goes with the ID3v2 frame that holds it, so the names given to SwitchFields
    // can be checked against the frames on disk.
    struct Case {
        const char *A;
        const char *B;
        const char *FrameA;
        const char *FrameB;
    };
    const Case cases[] = {
        {"Artist", "Album", "TPE1", "TALB"},
        {"Subtitle", "Remix", "TIT3", "TPE4"},
        {"Album Subtitle", "Title", "TSST", "TIT2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.A);
        // All six frames carry different one-letter values, so a value landing in the wrong frame
        // can't pass unnoticed. The file is named after the first frame, which gives each case a
        // file of its own.
        const QString file =
            write(QStringLiteral("%1.mp3").arg(QLatin1String(c.FrameA)),
                  song(textFrame23("TIT2", "T") + textFrame23("TPE1", "P") + textFrame23("TALB", "L") +
                       textFrame23("TIT3", "S") + textFrame23("TPE4", "R") + textFrame23("TSST", "U")));
        const taglibview::TMpegView before = readMpeg(file);
        TTagSwitchManager::SwitchFields(file, QLatin1String(c.A), QLatin1String(c.B));
        const taglibview::TMpegView after = readMpeg(file);
        // Compared crosswise with the state before. For Artist and Album, TPE1 goes from "P" to
        // "L" and TALB from "L" to "P"; a plain copy in one direction would fail one of the two
        // checks.
        EXPECT_EQ(after.Text(QLatin1String(c.FrameA)), before.Text(QLatin1String(c.FrameB)));
        EXPECT_EQ(after.Text(QLatin1String(c.FrameB)), before.Text(QLatin1String(c.FrameA)));
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    }
}

TEST_F(TagSwitchMergeTest, AFileThatCannotBeOpenedIsPassedOverSilently)
{
    // Nothing was written at this path. The result value is the only sign of the failure, so a
    // caller that wants to tell the user has to look at it.
    EXPECT_EQ(TTagSwitchManager::SwitchFields(home.file(QStringLiteral("music/gone.mp3")),
                                              QStringLiteral("Artist"), QStringLiteral("Title")),
              TTagSwitchManager::TResult::Unreadable);
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(ui.infos.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TagSwitchMergeTest, SideFilesNamedAfterTheFileAreNeverTouched)
{
    // What a cache named after the bare file name would have used: another
    // file's side file of that name stays as it is.
    const QString stranger = settings.cachePath + QStringLiteral("/~a.mp300000.ID32");
    // Planted before the switch, so that it is in the cache folder while the switch does its work.
    // Without it the later checks would prove nothing, hence the ASSERT.
    ASSERT_TRUE(zvtest::writeAll(stranger, "someone else's"));
    const QString file = write("a.mp3", song(textFrame23("TIT2", "Song") + textFrame23("TPE1", "Band")));
    ASSERT_EQ(TTagSwitchManager::SwitchFields(file, QStringLiteral("Artist"), QStringLiteral("Title")),
              TTagSwitchManager::TResult::Switched);
    // Shows that the switch did its work, so the untouched side file isn't just the result of
    // nothing having happened.
    EXPECT_EQ(readMpeg(file).Text("TPE1"), QStringLiteral("Song"));
    EXPECT_EQ(zvtest::readAll(stranger), QByteArray("someone else's"));
    // The planted file counts as a leftover itself. Exactly one entry is therefore expected here,
    // where other tests expect an empty list; a second entry would be the switch's own.
    EXPECT_EQ(leftoverSideFiles(), QStringList{QStringLiteral("~a.mp300000.ID32")});
}

// ---------------------------------------------------------------- merging

TEST_F(TagSwitchMergeTest, BlankID3v1TitleCountsAsEmptyOnlyWhenAllFieldsAreMerged)
{
    const QByteArray frames = textFrame23("TIT2", "V2 Title") + textFrame23("TPE1", "V2 Artist");
    struct Case {
        const char *Name;
        TID3MergeOptions Options;
        QString Title;
    };
    // Both cases run without overwriting on a title of three blanks. With all fields the blanks
    // count as no value and "V2 Title" goes in; with Title specified they count as a value and
    // stay.
    const Case cases[] = {
        {"all", allFields(Direction::V2IntoV1, false), QStringLiteral("V2 Title")},
        {"specified", specified(Direction::V2IntoV1, {Field::Title}), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file =
            write(QLatin1String(c.Name) + QStringLiteral(".mp3"), song(frames, id3v1Block("   ", "")));
        const QByteArray before = bytes(file);
        ASSERT_EQ(TID3Merge::MergeFile(file, c.Options), TID3Merge::TResult::Merged);
        const taglibview::TMpegView after = readMpeg(file);
        // Trimmed because the blanks that stay in the second case, however many are read back,
        // should compare equal to the empty QString.
        EXPECT_EQ(after.V1Title.trimmed(), c.Title);
        // Filled fields stay when existing ones are left.
        EXPECT_EQ(after.V1Artist, QStringLiteral("V1 Artist"));
        // Only the ID3v1 block was written.
        EXPECT_EQ(bytes(file).left(before.size() - 128), before.left(before.size() - 128));
    }
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagSwitchMergeTest, MergingV2IntoV1OverwritingAllFields)
{
    const QString file =
        write("a.mp3", song(textFrame23("TIT2", "V2 Title") + textFrame23("TPE1", "V2 Artist") +
                                textFrame23("TALB", "V2 Album") + textFrame23("TYER", "2004") +
                                textFrame23("TCON", "Jazz") + textFrame23("TRCK", "5/9") +
                                commFrame23("", "V2 comment"),
                            id3v1Block("V1 Title", "V1 comment")));
    // Overwriting is on and every ID3v2 value differs from the one in the block, so a field that
    // was passed over keeps its old value and fails its check.
    ASSERT_EQ(TID3Merge::MergeFile(file, allFields(Direction::V2IntoV1, true)), TID3Merge::TResult::Merged);
    const taglibview::TMpegView after = readMpeg(file);
    EXPECT_EQ(after.V1Title, QStringLiteral("V2 Title"));
    EXPECT_EQ(after.V1Artist, QStringLiteral("V2 Artist"));
    EXPECT_EQ(after.V1Album, QStringLiteral("V2 Album"));
    EXPECT_EQ(after.V1Year, 2004u);
    EXPECT_EQ(after.V1Genre, QStringLiteral("Jazz"));
    // "5/9" becomes 5: ID3v1 has one byte for the track and no place for the total. The block held
    // 7 before.
    EXPECT_EQ(after.V1Track, 5u);
    // "Merge all fields" leaves the comment.
    EXPECT_EQ(after.V1Comment, QStringLiteral("V1 comment"));
}

TEST_F(TagSwitchMergeTest, TheID3v2GenreGoesIntoID3v1ByItsWholeName)
{
    // The second value is the expected genre byte, with 255 for no genre. A text that isn't a
    // known name gives 255, and so does an empty one, while "jazz" and "Jazz" both give 8 because
    // case doesn't matter.
    const QPair<QByteArray, int> cases[] = {{"Not A Genre", 255}, {"", 255}, {"jazz", 8}, {"Jazz", 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first.constData());
        const QString file =
            write(QStringLiteral("g%1.mp3").arg(QString::fromLatin1(c.first)),
                  song(textFrame23("TIT2", "T") + textFrame23("TCON", c.first), id3v1Block("T", "C")));
        // Overwriting is needed because the block already has genre 17. It also makes the 255
        // cases meaningful: an unknown genre replaces the old number instead of leaving it.
        ASSERT_EQ(TID3Merge::MergeFile(file, specified(Direction::V2IntoV1, {Field::Genre}, true)),
                  TID3Merge::TResult::Merged);
        // The genre is the last byte of the ID3v1 block and so of the file. The cast matters where
        // char is signed, as 255 would otherwise compare as -1.
        EXPECT_EQ(quint8(bytes(file).back()), c.second);
    }
}

TEST_F(TagSwitchMergeTest, MergingOnlyTheGenreIntoV2SetsItAndLeavesTheTrack)
{
    // The block offers a track and a genre, and the ID3v2 tag has neither frame. Both could be
    // filled, so a TRCK frame afterwards would mean that the field selection was ignored.
    const QString file =
        write("a.mp3", song(textFrame23("TIT2", "V2 Title"), id3v1Block("V1 Title", "", 7, 17)));
    const taglibview::TMpegView before = readMpeg(file);
    ASSERT_EQ(TID3Merge::MergeFile(file, specified(Direction::V1IntoV2, {Field::Genre})),
              TID3Merge::TResult::Merged);
    const taglibview::TMpegView after = readMpeg(file);
    // Written as the genre's number in ID3v2.3's compatible form.
    EXPECT_TRUE((QStringList{QStringLiteral("Rock"), QStringLiteral("17"), QStringLiteral("(17)")}.contains(
        after.Text("TCON"))))
        << after.Text("TCON").toStdString();
    EXPECT_FALSE(after.Has("TRCK"));
    EXPECT_EQ(after.Text("TIT2"), QStringLiteral("V2 Title"));
    // Covers the frames not checked by name: TCON is the only one that may differ between the two
    // readings.
    EXPECT_EQ(taglibview::changedFrames(before, after), QStringList{QStringLiteral("TCON")});
    EXPECT_EQ(after.V1Title, before.V1Title);
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
}

TEST_F(TagSwitchMergeTest, MergingV1IntoV2LeavesPresentFramesAndFillsAbsentOnes)
{
    // Track 0 and genre 255 are the ID3v1 values for "none" and must not be copied as if they were
    // real ones.
    const QString file =
        write("a.mp3", song(textFrame23("TIT2", "V2 Title"), id3v1Block("V1 Title", "", 0, 255)));
    ASSERT_EQ(TID3Merge::MergeFile(file, allFields(Direction::V1IntoV2, false)), TID3Merge::TResult::Merged);
    const taglibview::TMpegView after = readMpeg(file);
    EXPECT_EQ(after.Text("TIT2"), QStringLiteral("V2 Title"));
    EXPECT_EQ(after.Text("TPE1"), QStringLiteral("V1 Artist"));
    EXPECT_EQ(after.Text("TALB"), QStringLiteral("V1 Album"));
    // TagLib reads an ID3v2.3 year as TDRC.
    EXPECT_EQ(after.Text("TDRC"), QStringLiteral("1987"));
    // No ID3v1 track or genre: no frame claims one.
    EXPECT_FALSE(after.Has("TRCK"));
    EXPECT_TRUE(after.Text("TCON").isEmpty());
}

TEST_F(TagSwitchMergeTest, TheCommentItemCopiesBothWays)
{
    const QString toV1 =
        write("v1.mp3",
              song(commFrame23("", "A comment longer than twenty-eight characters"), id3v1Block("T", "old")));
    ASSERT_EQ(TID3Merge::MergeFile(toV1, specified(Direction::V2IntoV1, {Field::Comment}, true)),
              TID3Merge::TResult::Merged);
    // These are the first 28 characters of the comment; "-eight characters" is cut off.
    EXPECT_EQ(readMpeg(toV1).V1Comment, QStringLiteral("A comment longer than twenty"));
    // The track byte comes right after the comment and its zero byte. A comment written 30
    // characters long would have run over both.
    EXPECT_EQ(readMpeg(toV1).V1Track, 7u);

    const QString toV2 = write("v2.mp3", song(textFrame23("TIT2", "T"), id3v1Block("T", "From v1")));
    ASSERT_EQ(TID3Merge::MergeFile(toV2, specified(Direction::V1IntoV2, {Field::Comment})),
              TID3Merge::TResult::Merged);
    EXPECT_EQ(readMpeg(toV2).Text("COMM:"), QStringLiteral("From v1"));

    // Left existing: a present comment stays.
    const QString kept = write("kept.mp3", song(commFrame23("", "Mine"), id3v1Block("T", "From v1")));
    // The result is Merged although the only field asked for keeps its value: it tells that the
    // merge ran, not that something changed.
    ASSERT_EQ(TID3Merge::MergeFile(kept, specified(Direction::V1IntoV2, {Field::Comment})),
              TID3Merge::TResult::Merged);
    EXPECT_EQ(readMpeg(kept).Text("COMM:"), QStringLiteral("Mine"));
}

TEST_F(TagSwitchMergeTest, AFileWithoutTheSourceTagIsLeftUntouched)
{
    const QString noV2 = write("nov2.mp3", song(QByteArray(), id3v1Block("T", "C")));
    const QString noV1 = write("nov1.mp3", song(textFrame23("TIT2", "T")));
    const QByteArray noV2Bytes = bytes(noV2);
    const QByteArray noV1Bytes = bytes(noV1);
    // Run with overwriting on, the setting under which a missing source could do the most harm by
    // blanking the target's fields. NoSource has to be decided before anything is written.
    EXPECT_EQ(TID3Merge::MergeFile(noV2, allFields(Direction::V2IntoV1, true)), TID3Merge::TResult::NoSource);
    EXPECT_EQ(TID3Merge::MergeFile(noV1, allFields(Direction::V1IntoV2, true)), TID3Merge::TResult::NoSource);
    EXPECT_EQ(bytes(noV2), noV2Bytes);
    EXPECT_EQ(bytes(noV1), noV1Bytes);
}

TEST_F(TagSwitchMergeTest, TheBatchShowsEachFileUnderItsProgressWindow)
{
    // This block exists but has no title, while b has no block at all, so the batch covers both
    // filling a block and adding one.
    const QString a = write("a.mp3", song(textFrame23("TIT2", "A"), id3v1Block("", "")));
    const QString b = write("b.mp3", song(textFrame23("TIT2", "B")));
    EXPECT_TRUE(TID3Merge::MergeFiles({a, b}, allFields(Direction::V2IntoV1, false)));
    // One entry for two files: the window is opened once for the whole batch, and only its text
    // changes from file to file.
    EXPECT_EQ(progress.Kinds, QList<int>{17});
    EXPECT_EQ(progress.Total, 2);
    EXPECT_EQ(progress.Texts, (QStringList{a, b}));
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(readMpeg(a).V1Title, QStringLiteral("A"));
    // b had no ID3v1 block and gets one.
    EXPECT_EQ(readMpeg(b).V1Title, QStringLiteral("B"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TagSwitchMergeTest, AMissingFileIsNamedAfterTheBatch)
{
    const QString a = write("a.mp3", song(textFrame23("TIT2", "A")));
    // The missing file comes first on purpose. The title found in a at the end then proves that
    // the batch went on after the failure, even though the call as a whole returns false.
    EXPECT_FALSE(TID3Merge::MergeFiles({home.file(QStringLiteral("music/gone.mp3")), a},
                                       allFields(Direction::V2IntoV1, false)));
    // An ASSERT because the next line reads the first message, which must exist.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("gone.mp3")));
    EXPECT_EQ(readMpeg(a).V1Title, QStringLiteral("A"));
}

} // namespace
