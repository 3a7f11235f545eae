// A CDDB look-up result written into tags: only the editable fields, texts
// through the capitaliser, empty comment and BPM keeping the tag's.
#include "tageditor/core/CDDBResultWriter.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "support/TestEnv.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

TCDDBTrackItem fullResult()
{
    TCDDBTrackItem r;
    r.Track = QStringLiteral("3/12");
    r.CD = QStringLiteral("1/2");
    r.Album = QStringLiteral("new album");
    r.AlbumSortOrder = QStringLiteral("album, new");
    r.Artist = QStringLiteral("new artist");
    r.ArtistSortOrder = QStringLiteral("artist, new");
    r.Title = QStringLiteral("new title");
    r.TitleSortOrder = QStringLiteral("title, new");
    r.Subtitle = QStringLiteral("sub");
    r.Remix = QStringLiteral("mix");
    r.Year = QStringLiteral("1987");
    r.Genre = QStringLiteral("Rock");
    r.Language = QStringLiteral("eng");
    r.Comment = QStringLiteral("from cddb");
    r.Copyright = QStringLiteral("(c) label");
    r.Lyricist = QStringLiteral("poet");
    r.BPM = QStringLiteral("120");
    return r;
}

// The text of the comment with that description; "<none>" without one.
QString commentText(const TMP3Object &tag, const QString &description)
{
    for (int i = 0; i < tag.GetCommentCount(); ++i)
        if (tag.GetCommentDescription(i) == description)
            return tag.GetCommentText(i);
    // A marker instead of an empty string, so that a missing comment is not mistaken for one
    // without text.
    return QStringLiteral("<none>");
}

// Tests write a look-up result into a freshly loaded tag whose old values all differ from the new
// ones. What a field holds afterwards therefore tells whether it was written.
class CDDBResultWriterTest : public ::testing::Test {
protected:
    // A tag with every field filled, read from a file.
    std::unique_ptr<TMP3Object> storedTag()
    {
        const QString path = m_dir.filePath(QStringLiteral("stored.mp3"));
        const QByteArray frames = textFrame23("TPE1", "Old Artist") + textFrame23("TIT2", "Old Title") +
                                  textFrame23("TALB", "Old Album") + textFrame23("TBPM", "99") +
                                  commFrame23("", "old comment") + textFrame23("TYER", "1970") +
                                  textFrame23("TRCK", "9/9");
        // The file carries both an ID3v2.3 and an ID3v1 tag, so the two Apply methods each find
        // old values to replace or keep. The checks are EXPECT because ASSERT returns without a
        // value and cannot be used in a function that returns one.
        EXPECT_TRUE(zvtest::writeAll(path, id3v23(frames) + mpegFrames(4) + id3v1("V1 Title", "V1 Artist")));
        auto tag = std::make_unique<TMP3Object>();
        EXPECT_TRUE(tag->LoadTags(path, true, true, false, false));
        return tag;
    }

    // A writer that may touch only the given field codes.
    static TCDDBResultWriter writer(const QSet<QString> &editable)
    {
        TCDDBResultWriter w;
        // The set is captured by copy: callers pass a temporary, which is gone by the time the
        // writer asks.
        w.IsFieldEditable = [editable](const QString &code) { return editable.contains(code); };
        // Upper case stands for the capitaliser, so a test sees which texts went through it.
        w.Capitalize = [](const QString &text) { return text.toUpper(); };
        return w;
    }

    QTemporaryDir m_dir;
};

// Only the artist is editable here. The other fields must keep the stored values although the
// result has a new one for each.
TEST_F(CDDBResultWriterTest, LockedOrAbsentFieldsAreNeverWritten)
{
    auto tag = storedTag();
    writer({QStringLiteral("TART")}).ApplyToID32(fullResult(), *tag);
    EXPECT_EQ(tag->GetID32Artist(), QStringLiteral("NEW ARTIST"));
    EXPECT_EQ(tag->GetID32Title(), QStringLiteral("Old Title"));
    EXPECT_EQ(tag->GetID32Album(), QStringLiteral("Old Album"));
    // The 9 of the stored "9/9", not the 3 of the result.
    EXPECT_EQ(tag->GetID32TrackNumber(), 9);
    EXPECT_EQ(tag->GetComment(), QStringLiteral("old comment"));
}

TEST_F(CDDBResultWriterTest, EveryEditableFieldTakesItsValue)
{
    auto tag = storedTag();
    const QSet<QString> all = {"TART", "TARSO", "TALB", "TASO", "TITL", "TTSO", "TSUB", "TREM", "TGEN",
                               "TLAN", "TCOMM", "TCOP", "TBPM", "TLYR", "TRELY", "TRECY", "TRCK", "TCD"};
    writer(all).ApplyToID32(fullResult(), *tag);
    EXPECT_EQ(tag->GetID32Album(), QStringLiteral("NEW ALBUM"));
    EXPECT_EQ(tag->GetID32AlbumSortOrder(), QStringLiteral("ALBUM, NEW"));
    EXPECT_EQ(tag->GetID32ArtistSortOrder(), QStringLiteral("ARTIST, NEW"));
    EXPECT_EQ(tag->GetID32Title(), QStringLiteral("NEW TITLE"));
    EXPECT_EQ(tag->GetID32TitleSortOrder(), QStringLiteral("TITLE, NEW"));
    EXPECT_EQ(tag->GetID32Subtitle(), QStringLiteral("SUB"));
    EXPECT_EQ(tag->GetID32Remix(), QStringLiteral("MIX"));
    EXPECT_EQ(tag->GetID32Copyright(), QStringLiteral("(C) LABEL"));
    EXPECT_EQ(tag->GetID32Lyricist(), QStringLiteral("POET"));
    // Looked up by its description, because the stored tag already has a comment with an empty
    // one.
    EXPECT_EQ(commentText(*tag, QStringLiteral("CDDB Comment")), QStringLiteral("FROM CDDB"));
    // The BPM goes in as it came.
    EXPECT_EQ(tag->GetBPM(), QStringLiteral("120"));
    // The one year of the result goes to both year fields, since both codes are in the set.
    EXPECT_EQ(tag->GetID32Year(), 1987);
    EXPECT_EQ(tag->GetID32ReleaseYear(), 1987);
    // "3/12" is split into track 3 of 12, and "1/2" below into disc 1 of 2.
    EXPECT_EQ(tag->GetID32TrackNumber(), 3);
    EXPECT_EQ(tag->GetID32TrackTotal(), 12);
    EXPECT_EQ(tag->GetCDNumber(), 1);
    EXPECT_EQ(tag->GetCDTotal(), 2);
}

// An empty text in the result means that nothing was found, so it must not erase what the tag has,
// even in an editable field.
TEST_F(CDDBResultWriterTest, AnEmptyCommentOrBPMKeepsTheTags)
{
    auto tag = storedTag();
    const QString bpm = tag->GetBPM();
    ASSERT_FALSE(bpm.isEmpty());
    TCDDBTrackItem result = fullResult();
    result.Comment.clear();
    result.BPM.clear();
    writer({QStringLiteral("TCOMM"), QStringLiteral("TBPM")}).ApplyToID32(result, *tag);
    // Still one: no empty "CDDB Comment" was added beside the old comment.
    EXPECT_EQ(tag->GetCommentCount(), 1);
    EXPECT_EQ(tag->GetComment(), QStringLiteral("old comment"));
    EXPECT_EQ(tag->GetBPM(), bpm);
    writer({QStringLiteral("TCOMM")}).ApplyToID31(result, *tag);
    // The text that the ID3v1 tag of the stored file came with.
    EXPECT_EQ(tag->GetID31Comment(), QStringLiteral("Comment"));
}

TEST_F(CDDBResultWriterTest, TheYearGoesToID3v1OnlyWithTheReleaseYearEditable)
{
    auto tag = storedTag();
    writer({QStringLiteral("TRECY")}).ApplyToID31(fullResult(), *tag);
    // The recording year alone does not open the ID3v1 year, so the stored 1999 stays. This has to
    // be checked first, as the next call overwrites the year in the same tag.
    EXPECT_EQ(tag->GetID31Year(), 1999);
    writer({QStringLiteral("TRELY")}).ApplyToID31(fullResult(), *tag);
    EXPECT_EQ(tag->GetID31Year(), 1987);
}

TEST_F(CDDBResultWriterTest, ID3v1TakesTextsGenreAndTrack)
{
    auto tag = storedTag();
    writer({"TITL", "TART", "TALB", "TCOMM", "TGEN", "TRCK"}).ApplyToID31(fullResult(), *tag);
    EXPECT_EQ(tag->GetID31Title(), QStringLiteral("NEW TITLE"));
    EXPECT_EQ(tag->GetID31Artist(), QStringLiteral("NEW ARTIST"));
    EXPECT_EQ(tag->GetID31Album(), QStringLiteral("NEW ALBUM"));
    EXPECT_EQ(tag->GetID31Comment(), QStringLiteral("FROM CDDB"));
    // ID3v1 holds a genre as a one-byte number, so the name read back is in its usual spelling and
    // not in upper case.
    EXPECT_EQ(tag->GetID31GenreName(), QStringLiteral("Rock"));
    // ID3v1 has no place for a total: of "3/12" only the 3 is kept.
    EXPECT_EQ(tag->GetID31TrackNumber(), 3);
}

// The flag picks the part: false reads what stands before the slash, true what follows it. A part
// that is missing or not a number counts as 0, so "7" gives 7 and 0, and "/4" gives 0 and 4.
// Blanks around a part do not matter.
TEST(CDDBResultWriter, NumberPairsAreReadPartByPart)
{
    const struct {
        const char *text;
        int number;
        int total;
    } cases[] = {{"3/12", 3, 12}, {"7", 7, 0}, {"/4", 0, 4}, {"x/y", 0, 0}, {"", 0, 0}, {" 2 / 9 ", 2, 9}};
    for (const auto &c : cases) {
        EXPECT_EQ(TCDDBResultWriter::NumberPart(QLatin1String(c.text), false), c.number) << c.text;
        EXPECT_EQ(TCDDBResultWriter::NumberPart(QLatin1String(c.text), true), c.total) << c.text;
    }
}

} // namespace
