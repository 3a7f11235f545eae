// The CDDB wizard's rows as they land in the files: each cell's frame, the
// numbers and years, the comments in their order, the private frame and the
// ID3v1 block, read back by TagLib; and the Finish run over a list of files.
#include "tools/TagToolsTestSupport.h"

#include "discs/core/CDDBWizardRows.h"
#include "foundation/core/TagSideFileCommit.h"

using namespace CDDBWizardColumns;

namespace {

// Builds a full row of Count cells from a few column and text pairs, so a test names just the
// cells it cares about. The cells left out stay empty, and an empty cell still has an effect:
// ApplyRow takes its frame out of the tag. With a column given twice, the later text wins.
QStringList row(std::initializer_list<std::pair<int, const char *>> cells)
{
    QStringList out;
    for (int i = 0; i < Count; ++i)
        out << QString();
    for (const auto &cell : cells)
        out[cell.first] = QString::fromUtf8(cell.second);
    return out;
}

// "3/12" as (3, 12), "7" as (7, 0).
std::pair<int, int> numbers(const QString &text)
{
    // A missing part of the text is an empty string, and toInt() gives 0 for that. So "03/12" and
    // "3/12" both become (3, 12), and the comparison ignores leading zeros.
    return {text.section(QLatin1Char('/'), 0, 0).toInt(), text.section(QLatin1Char('/'), 1, 1).toInt()};
}

// Each test applies rows to real files and reads the result back with TagLib, not with the tag
// model that wrote it, so both sides cannot share the same mistake.
class CDDBWizardRowsTest : public tagtools::Fixture {
protected:
    // A tagged MP3 with an ID3v1 block, the row applied and committed.
    taglibview::TMpegView writeRow(const QStringList &cells, const QString &name = QStringLiteral("a.mp3"))
    {
        // The file is written afresh on each call, even under the same name. A loop over several
        // rows therefore starts from the rich tag every time, and no frame of an earlier case can
        // linger.
        const QString file = write(name, editfixtures::richMp3());
        TMP3Object tag;
        // EXPECT is used because this method returns a value; GoogleTest's ASSERT macros leave
        // with a plain return and compile in void functions only.
        EXPECT_TRUE(tag.LoadTags(file, true, true, false, false));
        TCDDBWizardWriter::ApplyRow(cells, false, tag);
        EXPECT_TRUE(CommitTagSideFiles(tag, file, true).Ok());
        lastFile = file;
        return taglibview::readMpeg(file);
    }
    // Path of the file written last, for tests that also look at its raw bytes.
    QString lastFile;
};

// The same text goes into the track and the disc cell, so TRCK and TPOS must follow one rule: the
// part before the slash decides. "0/12" has a total but the number 0, and "x/4" does not parse, so
// neither leaves a frame, although the file brought its own tag.
TEST_F(CDDBWizardRowsTest, TrackAndDiscCellsGiveNumberAndTotalOnlyForANumberOtherThan0)
{
    const struct {
        const char *cell;
        const char *stored; // nullptr: no frame
    } cases[] = {{"3/12", "3/12"}, {"0/12", nullptr}, {"7", "7"}, {"", nullptr}, {"x/4", nullptr}};
    for (const auto &c : cases) {
        const auto view = writeRow(row({{Title, "T"}, {Track, c.cell}, {CD, c.cell}}));
        for (const char *id : {"TRCK", "TPOS"}) {
            if (c.stored) {
                // The tag model keeps the file's two-digit form ("03/12").
                EXPECT_EQ(numbers(view.Text(QLatin1String(id))), numbers(QLatin1String(c.stored)))
                    << id << " " << c.cell;
            } else {
                EXPECT_FALSE(view.Has(QLatin1String(id))) << id << " " << c.cell;
            }
        }
        // ID3v1 has room for the number alone: "3/12" is expected as 3, and a cell that leaves no
        // frame as 0, which ID3v1 reads as no track.
        EXPECT_EQ(view.V1Track, c.stored ? QString::fromLatin1(c.stored).section('/', 0, 0).toUInt() : 0u)
            << c.cell;
    }
}

TEST_F(CDDBWizardRowsTest, MoodAndSituationBecomeTwoCommentsInOrderAndEveryOtherCommentGoes)
{
    const auto view = writeRow(row({{Title, "T"}, {Mood, "Calm"}, {Situation, "Night"}}));
    QStringList comments;
    // This list proves that exactly these two comments are left. The order in which they lie in
    // the tag is checked on the raw bytes further down.
    for (const QString &key : view.Frames.keys())
        if (key.startsWith(QLatin1String("COMM")))
            comments << key;
    EXPECT_EQ(comments, QStringList({QStringLiteral("COMM:MusicMatch_Mood"),
                                     QStringLiteral("COMM:MusicMatch_Situation")}));
    // Order in the tag: mood first.
    const QByteArray bytes = zvtest::readAll(lastFile);
    // indexOf() returns -1 for a text that is not there, so a missing mood would pass this line.
    // The check of the keys above is what rules that out.
    EXPECT_LT(bytes.indexOf("MusicMatch_Mood"), bytes.indexOf("MusicMatch_Situation"));
    EXPECT_EQ(view.Text(QStringLiteral("COMM:MusicMatch_Mood")), QStringLiteral("Calm"));
    // The mood is stored twice, as the MusicMatch comment and in its own TMOO frame; the situation
    // is looked for as a comment only.
    EXPECT_EQ(view.Text(QStringLiteral("TMOO")), QStringLiteral("Calm"));
    // The file's own comment, the biography and the rating-like comments are gone.
    EXPECT_FALSE(view.Has(QStringLiteral("COMM:MusicMatch_Bio")));
    // The row's Comment cell is empty, so the ID3v1 comment is cleared too, and neither mood nor
    // situation may slip into it.
    EXPECT_TRUE(view.V1Comment.isEmpty());
}

TEST_F(CDDBWizardRowsTest, AReleaseYearOf0OrNoneRemovesBothYearFrames)
{
    // "0" and an empty cell mean the same, no year. The ID3v1 year has to go along with the
    // frames, or players that read just the old block would still show one.
    for (const char *year : {"0", ""}) {
        const auto view = writeRow(row({{Title, "T"}, {RelYear, year}}));
        for (const char *id : {"TYER", "TDRC", "TDRL"})
            EXPECT_FALSE(view.Has(QLatin1String(id))) << id << " '" << year << "'";
        EXPECT_EQ(view.V1Year, 0u);
    }
    // The counter-check: a real year does arrive, so the missing frames above come from the cell's
    // value and not from years being dropped altogether.
    const auto view = writeRow(row({{Title, "T"}, {RelYear, "2003"}}));
    // TagLib shows the ID3v2.3 year as TDRC.
    EXPECT_EQ(view.Text(QStringLiteral("TDRC")), QStringLiteral("2003"));
    EXPECT_TRUE(view.Text(QStringLiteral("TDRL")).startsWith(QLatin1String("2003")));
    EXPECT_EQ(view.V1Year, 2003u);
}

TEST_F(CDDBWizardRowsTest, TextsGoToTheirFramesAndEmptyCellsRemoveThem)
{
    // Artist is given as an empty text on purpose. The fixture's own artist must not survive it,
    // which the check for TPE1 below confirms.
    const auto view = writeRow(row({{Album, "Record"},
                                    {AlbumSubtitle, "Part One"},
                                    {Artist, ""},
                                    {FeatArtist, "Guest"},
                                    {Title, "Song"},
                                    {Remix, "Live"},
                                    {Publisher, "Label"},
                                    {ProducedNote, "P 2001"},
                                    {Composer, "Writer"},
                                    {Lyrics, "Poet"},
                                    {Genre, "Zelvarcore"},
                                    {Comment, "Liner"}}));
    // Where each cell lands. "COMM:" is the comment with an empty description, and TMED has no
    // cell behind it in this row: the writer adds "CD" by itself.
    const struct {
        const char *id;
        const char *text;
    } expected[] = {{"TALB", "Record"}, {"TSST", "Part One"}, {"TIT2", "Song"},
                    {"TPE4", "Live"},   {"TPUB", "Label"},    {"TCOM", "Writer"},
                    {"TEXT", "Poet"},   {"COMM:", "Liner"},   {"TMED", "CD"}};
    for (const auto &e : expected)
        EXPECT_EQ(view.Text(QLatin1String(e.id)), QLatin1String(e.text)) << e.id;
    EXPECT_FALSE(view.Has(QStringLiteral("TPE1")));
    // The genre the ID3v1 table lacks is stored as 255.
    EXPECT_EQ(quint8(zvtest::readAll(lastFile).back()), 255);
    EXPECT_EQ(view.V1Title, QStringLiteral("Song"));
    EXPECT_EQ(view.V1Album, QStringLiteral("Record"));
    EXPECT_EQ(view.V1Comment, QStringLiteral("Liner"));
}

TEST_F(CDDBWizardRowsTest, EveryFileCarriesOnePrivateFrameOfTheProgram)
{
    // The file starts with two private frames, one of another owner and an old one of the program.
    // The lengths 10 and 14 are spelled out because the data holds a zero byte, at which
    // QByteArray would otherwise stop: "Other" is 5, the zero 1 and "data" 4.
    const QString file =
        write(QStringLiteral("p.mp3"),
              mp3fixture::id3v23(mp3fixture::frame23("PRIV", QByteArray("Other\0data", 10)) +
                                     mp3fixture::frame23("PRIV", QByteArray("Zelvar12ID\0old", 14)),
                                 256) +
                  mp3fixture::mpegFrames(20));
    TMP3Object tag;
    ASSERT_TRUE(tag.LoadTags(file, true, true, false, false));
    TCDDBWizardWriter::ApplyRow(row({{Title, "T"}}), true, tag);
    ASSERT_TRUE(CommitTagSideFiles(tag, file, true).Ok());
    const auto view = taglibview::readMpeg(file);
    EXPECT_TRUE(view.Has(QStringLiteral("PRIV")));
    // The view numbers repeated frames, so "PRIV#2" would be a second one. Together with the bytes
    // checked next this shows that the old frame was replaced, not added to, and that the other
    // owner's frame is gone as well.
    EXPECT_FALSE(view.Has(QStringLiteral("PRIV#2")));
    EXPECT_TRUE(zvtest::readAll(file).contains(QByteArray("Zelvar12ID\0Tagged With Zelvar2", 30)));
    EXPECT_TRUE(view.Has(QStringLiteral("TDTG")));
}

// ---- the Finish run

class CDDBWizardFinishTest : public tagtools::Fixture {};

// Four files meet three rows. The second row is an empty list and the fourth file has no row at
// all; both must be passed over with their bytes unchanged, while files 1 and 3 are written.
TEST_F(CDDBWizardFinishTest, OnlyFilesWithARowAreWrittenAndRefreshed)
{
    QStringList files;
    for (int i = 1; i <= 4; ++i)
        files << write(QStringLiteral("%1.mp3").arg(i), editfixtures::richMp3());
    const QByteArray untouched = bytes(files[3]);
    const QByteArray placeholder = bytes(files[1]);
    TCDDBWizardWriter writer;
    const auto result = writer.Finish(files, {row({{Title, "One"}}), QStringList(), row({{Title, "Three"}})});

    EXPECT_EQ(result.Written, QStringList({files[0], files[2]}));
    EXPECT_TRUE(result.Failures.isEmpty());
    EXPECT_EQ(bytes(files[1]), placeholder);
    EXPECT_EQ(bytes(files[3]), untouched);
    EXPECT_EQ(refreshed, result.Written);
    // The album details are asked for once and with the whole list, unlike the refresh, which gets
    // the written files alone.
    EXPECT_EQ(albumDetails, QList<QStringList>({files}));
    EXPECT_EQ(tempListClears, 2);
    EXPECT_EQ(progress.Kinds, QList<int>({2}));
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(taglibview::readMpeg(files[2]).Text(QStringLiteral("TIT2")), QStringLiteral("Three"));
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(CDDBWizardFinishTest, AnOggFileGetsItsCommentsAndAFailedOneIsNamedNotRefreshed)
{
    const QString mp3 = write(QStringLiteral("1.mp3"), editfixtures::richMp3());
    const QString ogg = write(QStringLiteral("2.ogg"), editfixtures::oggFile());
    const QString broken = write(QStringLiteral("3.ogg"), editfixtures::oggFile());
    const QByteArray brokenBefore = bytes(broken);
    TCDDBWizardWriter writer;
    // Replaces the commit step: the broken file fails before anything touches it, and the others
    // take the real path. That separates the handling of a failure from what might cause one.
    writer.Commit = [&broken](TMP3Object &tag, const QString &fileName) {
        if (fileName == broken)
            return TTagSideFileOutcome::Failed(TTagSideFileOutcome::CommitFailed,
                                               QStringLiteral("the comment packet could not be rewritten"),
                                               6);
        return CommitTagSideFiles(tag, fileName, true);
    };
    const auto result = writer.Finish(
        {mp3, ogg, broken},
        {row({{Title, "A"}}), row({{Title, "Ogg title"}, {Album, "Ogg album"}}), row({{Title, "C"}})});
    EXPECT_EQ(result.Written, QStringList({mp3, ogg}));
    ASSERT_EQ(result.Failures.size(), 1);
    EXPECT_EQ(result.Failures[0].FileName, broken);
    EXPECT_EQ(result.Failures[0].Reason, QStringLiteral("the comment packet could not be rewritten"));
    EXPECT_EQ(refreshed, QStringList({mp3, ogg}));
    EXPECT_EQ(bytes(broken), brokenBefore);
    const auto view = taglibview::readOgg(ogg);
    EXPECT_EQ(view.Comments.value(QStringLiteral("TITLE")), QStringList{QStringLiteral("Ogg title")});
    EXPECT_EQ(view.Comments.value(QStringLiteral("ALBUM")), QStringList{QStringLiteral("Ogg album")});
    // The broken file still holds the fixture's original bytes, so it serves as the reference:
    // rewriting the comments of the other Ogg file must leave its audio pages as they were.
    EXPECT_EQ(view.AudioPages, taglibview::readOgg(broken).AudioPages);
}

TEST_F(CDDBWizardFinishTest, AnOggFileKeepsTheCommentsTheRowDoesNotSpeakFor)
{
    oggtest::FileSpec spec;
    // Only the title differs between file and row. The track is the same on both sides, and the
    // rating, the location and the band have no value in this row, so all four must come out as
    // they went in.
    spec.entries = {"TITLE=Old", "ZV_RATING=4", "LOCATION=Studio", "ZV_BAND_ORCH=Band", "TRACKNUMBER=7"};
    const QString ogg = write(QStringLiteral("kept.ogg"), oggtest::buildFile(spec));
    TCDDBWizardWriter writer;
    const auto result = writer.Finish({ogg}, {row({{Title, "New"}, {Track, "7"}})});
    EXPECT_EQ(result.Written, QStringList{ogg});
    const auto view = taglibview::readOgg(ogg);
    EXPECT_EQ(view.Comments.value(QStringLiteral("TITLE")), QStringList{QStringLiteral("New")});
    for (const auto &[name, value] : {std::pair{"ZV_RATING", "4"}, std::pair{"LOCATION", "Studio"},
                                      std::pair{"ZV_BAND_ORCH", "Band"}, std::pair{"TRACKNUMBER", "7"}})
        EXPECT_EQ(view.Comments.value(QLatin1String(name)), QStringList{QLatin1String(value)}) << name;
}

TEST_F(CDDBWizardFinishTest, AbortInTheFreeSpaceBoxEndsTheBatch)
{
    const QStringList files{write(QStringLiteral("1.mp3"), editfixtures::richMp3()),
                            write(QStringLiteral("2.mp3"), editfixtures::richMp3())};
    const QByteArray second = bytes(files[1]);
    TCDDBWizardWriter writer;
    int commits = 0;
    writer.Commit = [&commits](TMP3Object &, const QString &) {
        ++commits;
        // The code kCommitAbort sets this failure apart from an ordinary one: the run stops after
        // one commit, reports Aborted and lists no failure, since the user chose to stop. The
        // progress display must still be closed.
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::CommitFailed, QString(), kCommitAbort);
    };
    const auto result = writer.Finish(files, {row({{Title, "A"}}), row({{Title, "B"}})});
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(result.Failures.isEmpty());
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(bytes(files[1]), second);
    EXPECT_EQ(progress.Closes, 1);
}

} // namespace
