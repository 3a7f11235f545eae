// Each field kind written into a file another program tagged: the asked field,
// and only that one, changes as TagLib reads it back; the audio never moves.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/TagUpdateManager.h"

#include "foundation/core/RegZelvar.h"

#include <functional>

namespace {

using K = ITagUpdateManager::TFieldKind;
using taglibview::changedFrames;
using taglibview::readMpeg;
using taglibview::TMpegView;

// Runs the tag manager on files written by the fixture and compares each file before and after the
// call. MPEG and Ogg files are read back through TagLib views, and where nothing at all may change
// the raw bytes are compared. The table tests write a new copy to the same path for each row, so
// no row sees the edit of an earlier one. The fixture also gathers what the program reports on the
// way, such as messages, events, progress and refreshed paths, and the tests look at these lists
// after their calls.
class TagUpdateKinds : public tagtools::Fixture {
protected:
    TTagUpdateManager manager;
};

// One row of the table: kind, value and extra go to UpdateFiles as they are. The changed list must
// equal the result of changedFrames exactly, so an empty list means that no ID3v2 frame may
// differ. It names ID3v2 frames only, which is why check has to look at the ID3v1 fields itself.
struct KindCase {
    const char *name;
    int kind;
    QVariant value;
    QString extra;
    QStringList changed;
    std::function<void(const TMpegView &)> check;
};

TEST_F(TagUpdateKinds, EachKindChangesItsFieldsAndNothingElse)
{
    // The length is given by hand: four escaped bytes and the ten characters of "JFIF-bytes" make
    // 14. The last escape ends at the J because that is no hex digit; a letter from A to F there
    // would be taken into it.
    const QString picture = write(QStringLiteral("cover.jpg"), QByteArray("\xFF\xD8\xFF\xE0JFIF-bytes", 14));
    const KindCase cases[] = {
        {"genre", K::Genre, QStringLiteral("Jazz"), {}, {"TCON"},
         [](const TMpegView &v) {
             // A 2.3 tag refers to the genre table: "(8)", which TagLib shows as its number.
             EXPECT_EQ(v.Text("TCON"), QStringLiteral("8"));
             // An ID3v1 block stores the genre as a number too, and the view turns 8 back into its
             // name.
             EXPECT_EQ(v.V1Genre, QStringLiteral("Jazz"));
         }},
        // "Auto Set Sort Order" is on in a fresh installation.
        {"artist", K::Artist, QStringLiteral("Someone"), {}, {"TPE1", "TSOP"},
         [](const TMpegView &v) {
             EXPECT_EQ(v.Text("TPE1"), QStringLiteral("Someone"));
             // The sort frame gets the same text as the artist, so one call changes two frames.
             EXPECT_EQ(v.Text("TSOP"), QStringLiteral("Someone"));
             EXPECT_EQ(v.V1Artist, QStringLiteral("Someone"));
             // A neighbouring ID3v1 field is checked as well, because the frame list would not
             // show a block that lost its other fields.
             EXPECT_EQ(v.V1Title, QStringLiteral("Old title"));
         }},
        {"album with id", K::Album, QStringLiteral("New album"), QStringLiteral("{GUID-1}"),
         {"TALB", "TSOA", "TXXX:#Zelvar2 AlbumID"},
         [](const TMpegView &v) {
             EXPECT_EQ(v.Text("TALB"), QStringLiteral("New album"));
             // The extra argument lands here: a single Album call writes the value to TALB and the
             // id to this frame. The next row passes no extra, and its list shows that the id
             // frame then stays as it was.
             EXPECT_EQ(v.Text("TXXX:#Zelvar2 AlbumID"), QStringLiteral("{GUID-1}"));
             EXPECT_EQ(v.V1Album, QStringLiteral("New album"));
         }},
        {"untitled album", K::Album, QStringLiteral("[Untitled Album]"), {}, {"TALB"},
         [](const TMpegView &v) {
             // The placeholder text counts as no album. The frame goes away instead of holding
             // "[Untitled Album]", and the ID3v1 field becomes empty.
             EXPECT_FALSE(v.Has("TALB"));
             EXPECT_EQ(v.V1Album, QString());
         }},
        // TagLib reads the ID3v2.3 year frame as TDRC.
        {"year", K::Year, 1987, {}, {"TDRC"},
         [](const TMpegView &v) {
             EXPECT_EQ(v.Text("TDRC"), QStringLiteral("1987"));
             EXPECT_EQ(v.V1Year, 1987u);
         }},
        {"recording year cleared", K::RecordingYear, 0, {}, {"TDRC"},
         [](const TMpegView &v) { EXPECT_FALSE(v.Has("TDRC")); }},
        {"album id", K::AlbumId, QStringLiteral("{GUID-2}"), {}, {"TXXX:#Zelvar2 AlbumID"},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("TXXX:#Zelvar2 AlbumID"), QStringLiteral("{GUID-2}")); }},
        {"rating", K::Rating, 4, {}, {"TXXX:#Zelvar2 Rating"},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("TXXX:#Zelvar2 Rating"), QStringLiteral("4")); }},
        {"release type", K::ReleaseType, 2, {}, {"TXXX:#Zelvar2 ReleaseType"},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("TXXX:#Zelvar2 ReleaseType"), QStringLiteral("2")); }},
        {"front cover", K::PictureFile, picture, {}, {"APIC"},
         [](const TMpegView &v) { EXPECT_TRUE(v.Frames.value("APIC").Bytes.contains("Auto Tagged")); }},
        {"mood", K::Mood, QStringLiteral("Happy"), {}, {"TMOO"},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("TMOO"), QStringLiteral("Happy")); }},
        {"quality 3", K::Quality, 3, {}, {"COMM:Zazov-OD_Preference"},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(3)); }},
        {"quality 7 deletes it", K::Quality, 7, {}, {"COMM:Zazov-OD_Preference"},
         [](const TMpegView &v) { EXPECT_FALSE(v.Has("COMM:Zazov-OD_Preference")); }},
        {"title", K::Title, QStringLiteral("New title"), {}, {"TIT2"},
         [](const TMpegView &v) {
             // Unlike artist and album, a title brings no sort frame with it, so TIT2 stands alone
             // in the list.
             EXPECT_EQ(v.Text("TIT2"), QStringLiteral("New title"));
             EXPECT_EQ(v.V1Title, QStringLiteral("New title"));
         }},
        // Only the ordinary comment goes; the MusicMatch and quality comments stay.
        {"comment cleared", K::Comment, QString(), {}, {"COMM:"},
         [](const TMpegView &v) {
             // Comment frames are told apart by their description: "COMM:" is the one with an
             // empty description, and the named ones must survive the clearing.
             EXPECT_EQ(v.Text("COMM:MusicMatch_Mood"), QStringLiteral("Calm"));
             EXPECT_EQ(v.Text("COMM:MusicMatch_Bio"), QStringLiteral("A long biography"));
             EXPECT_TRUE(v.Has("COMM:Zazov-OD_Preference"));
             EXPECT_EQ(v.V1Comment, QString());
         }},
        {"comment with a value", K::Comment, QStringLiteral("ignored"), {}, {},
         [](const TMpegView &v) { EXPECT_EQ(v.Text("COMM:"), QStringLiteral("Old comment")); }},
        {"release year", K::ReleaseYear, 2004, {}, {"TDRL"},
         [](const TMpegView &v) { EXPECT_TRUE(v.Text("TDRL").startsWith(QStringLiteral("2004"))); }},
        {"track cleared", K::Track, QString(), {}, {"TRCK"},
         [](const TMpegView &v) {
             EXPECT_FALSE(v.Has("TRCK"));
             EXPECT_EQ(v.V1Track, 0u); // no track
             // ID3v1 keeps the track number in the last bytes of the comment field, so clearing
             // the track touches the same 30 bytes. The comment text must come through unharmed.
             EXPECT_EQ(v.V1Comment, QStringLiteral("Comment"));
         }},
        {"track with a value", K::Track, QStringLiteral("5"), {}, {},
         [](const TMpegView &v) { EXPECT_EQ(v.V1Track, 7u); }},
        {"part of set cleared", K::PartOfSet, QString(), {}, {}, [](const TMpegView &) {}},
    };
    // The rows are independent of each other, and the trace puts the row's name into each failure.
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
        // The view has to be taken before the update, since the manager changes the file in place
        // of the old one under the same path.
        const TMpegView before = readMpeg(path);
        // Rows that change nothing, such as a comment or track with a value, must still return
        // true: the manager passes over them and reports no failure. A false ends the whole test
        // here, while the checks below let the remaining rows run.
        ASSERT_TRUE(manager.UpdateFiles({path}, c.value, c.extra, c.kind, false));
        const TMpegView after = readMpeg(path);
        // Comparing the whole list catches both a frame that should have changed and did not, and
        // one that changed without being asked for.
        EXPECT_EQ(changedFrames(before, after), c.changed);
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        EXPECT_TRUE(after.HasID3v1);
        c.check(after);
        EXPECT_TRUE(leftoverSideFiles().isEmpty()) << leftoverSideFiles().join(' ').toStdString();
    }
    // One look after the loop covers the rows together, as none of them may produce a message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TagUpdateKinds, RatingIntoAFileWithoutID3v1AddsNoID3v1AndTellsTheViewsOnce)
{
    // The argument false leaves the ID3v1 block out of the fixture file.
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3(false));
    const TMpegView before = readMpeg(path);
    ASSERT_TRUE(manager.UpdateFiles({path}, 4, QString(), K::Rating, false));
    const TMpegView after = readMpeg(path);
    EXPECT_EQ(after.Text("TXXX:#Zelvar2 Rating"), QStringLiteral("4"));
    EXPECT_FALSE(after.HasID3v1);
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    // Comparing whole lists also checks the count: one updated file gives exactly one event, so a
    // second one would fail here.
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::FilesReread});
    EXPECT_EQ(events.SelectionKinds, QList<int>{1});
    // The progress display is opened once, with kind 15, and closed once. An open without its
    // close would show up in the next check.
    EXPECT_EQ(progress.Kinds, QList<int>{15});
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(tempListClears, 1);
}

// A file without an ID3v1 block gets one only when the "Save ID3v1" setting asks
// for it and the change puts a value into it; the new block then holds every
// field of the tag. A change without a value for ID3v1 (a cleared comment, the
// analyzer's quality) adds no block, and never an empty one.
TEST_F(TagUpdateKinds, AFileWithoutID3v1GetsABlockOnlyWithTheSettingAndAValueForIt)
{
    // One row: saveID31 is the setting in force during the update, and block tells whether the
    // file must have an ID3v1 block afterwards. The two title rows differ only in the setting, so
    // they show that the value alone is not enough.
    struct TCase {
        const char *name;
        int kind;
        QVariant value;
        bool saveID31;
        bool block;
    } cases[] = {
        {"title", K::Title, QStringLiteral("New title"), true, true},
        {"artist", K::Artist, QStringLiteral("Someone"), true, true},
        {"year", K::Year, 1987, true, true},
        {"title without the setting", K::Title, QStringLiteral("New title"), false, false},
        {"comment cleared", K::Comment, QString(), true, false},
        {"track cleared", K::Track, QString(), true, false},
        {"quality", K::Quality, 4, true, false},
        {"year cleared", K::RecordingYear, 0, true, false},
        {"untitled album", K::Album, QStringLiteral("[Untitled Album]"), true, false},
    };
    tagtools::SettingsAccount account;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, because the stored value outlasts the row. Otherwise the row that
        // turns it off would also decide the rows after it.
        TRegZelvar().SetDynamicSaveID31(c.saveID31);
        const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3(false));
        const TMpegView before = readMpeg(path);
        ASSERT_TRUE(manager.UpdateFiles({path}, c.value, QString(), c.kind, false));
        const TMpegView after = readMpeg(path);
        EXPECT_EQ(after.HasID3v1, c.block);
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        // The new block is compared with the ID3v2 frames of the same file. ID3v1 has room for 30
        // bytes in each of title, artist and album, so the fixture's texts must not be longer for
        // this to hold.
        if (c.block) {
            // Every field of the tag, the changed one as changed.
            EXPECT_EQ(after.V1Title, c.kind == K::Title ? c.value.toString() : after.Text("TIT2"));
            EXPECT_EQ(after.V1Artist, after.Text("TPE1"));
            EXPECT_EQ(after.V1Album, after.Text("TALB"));
            // Two missing titles would compare as equal above, so the title must also hold some
            // text.
            EXPECT_FALSE(after.V1Title.isEmpty());
        }
    }
    // The analyzer's "Apply Quality Result To Tags" adds no block either.
    TRegZelvar().SetDynamicSaveID31(true);
    // The setting is on at this point, so a missing block afterwards comes from the kind of change
    // and not from the setting.
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3(false));
    // The two lists run in parallel: the first path gets the first quality, here 5.
    ASSERT_TRUE(manager.UpdateQualityPreferences({path}, {5}));
    EXPECT_FALSE(readMpeg(path).HasID3v1);
    EXPECT_EQ(readMpeg(path).Text("COMM:Zazov-OD_Preference"), SongsDBPreferenceText(5));
}

TEST_F(TagUpdateKinds, OggFilesTakeTheTextKindsButNeitherPictureNorAlbumId)
{
    const QString picture = write(QStringLiteral("cover.jpg"), QByteArray("\xFF\xD8\xFF\xE0JFIF-bytes", 14));
    const QString path = write(QStringLiteral("song.ogg"), editfixtures::oggFile());
    const QByteArray original = bytes(path);
    // A kind that the manager does not write to Ogg files is no error. This call and the next
    // return true, and the byte comparison after them covers both.
    ASSERT_TRUE(manager.UpdateFiles({path}, picture, QString(), K::PictureFile, false));
    ASSERT_TRUE(manager.UpdateFiles({path}, QStringLiteral("{GUID}"), QString(), K::AlbumId, false));
    EXPECT_EQ(bytes(path), original);

    const taglibview::TOggView before = taglibview::readOgg(path);
    ASSERT_TRUE(manager.UpdateFiles({path}, QStringLiteral("New title"), QString(), K::Title, false));
    const taglibview::TOggView after = taglibview::readOgg(path);
    // A Vorbis comment may hold the same field several times. The list with one entry shows that
    // the old title was replaced and not joined by a second one.
    EXPECT_EQ(after.Comments.value("TITLE"), QStringList{"New title"});
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    // The title is taken out of copies of both maps, so that what is left must be equal: a lost,
    // added or altered field fails.
    QMap<QString, QStringList> others = after.Comments;
    others.remove("TITLE");
    QMap<QString, QStringList> was = before.Comments;
    was.remove("TITLE");
    EXPECT_EQ(others, was);
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagUpdateKinds, Mp2FilesAreWrittenAndOtherTypesPassedOver)
{
    // MPEG data under an upper-case extension: the file must be recognised whatever the letter
    // case of its name.
    const QString mp2 = write(QStringLiteral("song.MP2"), editfixtures::richMp3());
    const QString wma = write(QStringLiteral("song.wma"), editfixtures::wmaFile());
    const QByteArray wmaBytes = bytes(wma);
    // Both files go into one call. The second is skipped without a message and without making the
    // result false, and the first is still written.
    ASSERT_TRUE(manager.UpdateFiles({mp2, wma}, QStringLiteral("Other"), QString(), K::Album, false));
    EXPECT_EQ(readMpeg(mp2).Text("TALB"), QStringLiteral("Other"));
    EXPECT_EQ(bytes(wma), wmaBytes);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TagUpdateKinds, AKindBeyondTheTableWritesNothing)
{
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    const QByteArray original = bytes(path);
    // The kind 16 has no entry, yet the call returns true. The unchanged bytes and the empty
    // refresh list are what show that it did nothing.
    EXPECT_TRUE(manager.UpdateFiles({path}, QStringLiteral("x"), QString(), 16, true));
    EXPECT_EQ(bytes(path), original);
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(TagUpdateKinds, ClearFieldPassesZeroForTheYearsAndRefreshesTheRecords)
{
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    // ClearField takes no value, so it has to choose the one that means empty for the kind: a zero
    // for a year, as in the "recording year cleared" row.
    ASSERT_TRUE(manager.ClearField({path}, K::RecordingYear));
    EXPECT_FALSE(readMpeg(path).Has("TDRC"));
    // This works on the file as the first call left it, so the second clearing must cope with a
    // tag that has already lost a frame.
    ASSERT_TRUE(manager.ClearField({path}, K::Artist));
    EXPECT_FALSE(readMpeg(path).Has("TPE1"));
    // Each call refreshes its path once, so two calls on the same file list it twice.
    EXPECT_EQ(refreshed, (QStringList{path, path}));
}

} // namespace

namespace {

TEST_F(TagUpdateKinds, APictureThatDoesNotLoadLeavesTheFileAloneAndIsNamed)
{
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    const QByteArray original = bytes(path);
    // Only the name is built here; no file is written under it, so loading the picture must fail.
    const QString missing = home.file(QStringLiteral("no-such-cover.jpg"));
    EXPECT_FALSE(manager.UpdateFiles({path}, missing, QString(), K::PictureFile, false));
    EXPECT_EQ(bytes(path), original);
    // An assert, because the next line reads the first message and needs it to exist.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path));
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

} // namespace
