// Library rows read by position into list rows.
#include "DBETestSupport.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEListRow.h"
#include "dbexplorer/core/DBEStatements.h"
#include "tagmodel/MP3Object.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// 3 * 2^30 = 3221225472, more than a signed 32-bit number holds (2147483647), so a file size cut
// to 32 bits on its way would show. The cast comes before the shift to keep the shift itself from
// overflowing.
constexpr qint64 k3GiB = qint64(3) << 30;

TEST(DBEListRow, TrackTexts)
{
    struct Case {
        const char *text;
        int number;
        int total;
    };
    // Each side of the slash is read by itself: "x/7" loses the number but keeps the total 7. In
    // "1/2/3" what follows the first slash is "2/3", which is no number, so the total is 0.
    // Leading zeros are dropped, not read as octal.
    const Case cases[] = {{"3/12", 3, 12}, {"3", 3, 0},  {"/5", 0, 5},    {"", 0, 0},
                          {"x/7", 0, 7},   {"4/", 4, 0}, {"07/09", 7, 9}, {"1/2/3", 1, 0}};
    for (const Case &c : cases) {
        // Starting from -1 shows that both outputs are written even when there is nothing to
        // parse; values left alone would not equal the expected 0.
        qint32 number = -1;
        qint32 total = -1;
        ParseTrackText(QString::fromLatin1(c.text), number, total);
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(total, c.total) << c.text;
    }
}

TEST(DBEListRow, ItemTypesOfFilesOnDiskLookForTheirFile)
{
    zvtest::ScopedHome home;
    const QString folder = home.path();
    ASSERT_TRUE(zvtest::writeAll(home.file(QStringLiteral("here.mp3")), "x"));
    // These item types exist only if the file is on disk. Without a folder the answer is false,
    // even for a name that exists in the home folder.
    for (const int type : {0, 3, 5, 6, 7}) {
        EXPECT_TRUE(RecordFileExists(type, folder, QStringLiteral("here.mp3"))) << type;
        EXPECT_FALSE(RecordFileExists(type, folder, QStringLiteral("gone.mp3"))) << type;
        EXPECT_FALSE(RecordFileExists(type, QString(), QStringLiteral("here.mp3"))) << type;
    }
    // A folder that already ends in a slash has to find the same file.
    EXPECT_TRUE(RecordFileExists(0, folder + QLatin1Char('/'), QStringLiteral("here.mp3")));
    // The other item types have no file to look for, so they count as existing even with an empty
    // folder and name.
    for (const int type : {1, 2, 4, 8, 9})
        EXPECT_TRUE(RecordFileExists(type, QString(), QString())) << type;
}

// Gives each test its own library database with one library "Lib" and one volume "Vol", and a
// reader to turn query rows into list items.
class DBEListRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file row needs a volume id and a volume needs a library id, so the library is inserted
        // first.
        m_volume = m_lib.volume(m_lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
    }

    // The file's record of the standard record query.
    TListItemData record(qint64 id)
    {
        TListItemData row;
        // ReadRecord fills an item that already exists, so the row is made outside and handed in
        // through the callback.
        TDBEDataset(m_lib.db(), DBEStatements::StandardRecords())
            .ForEachRecordOf({id}, [&](const QSqlQuery &q) { m_reader.ReadRecord(q, row); });
        return row;
    }

    dbetest::Library m_lib;
    int m_volume = 0;
    // The pattern sets the order of the date parts in FileDateText: 30 June 2021 becomes
    // "30.06.2021".
    TDBERowReader m_reader{QStringLiteral("D.M.Y")};
};

// The reader goes by position, so a column added to or moved in the query could shift values into
// the wrong fields without an error. Filling the columns with known values and checking each field
// by name brings such a shift to light.
TEST_F(DBEListRowTest, EveryColumnLandsInItsField)
{
    using Row = TListItemData;
    // Text columns store "<column> text"; number columns their own values.
    const std::pair<const char *, QString Row::*> textColumns[] = {
        {"artist", &Row::Artist},
        {"title", &Row::Title},
        {"subtitle", &Row::Subtitle},
        {"album", &Row::Album},
        {"remix", &Row::Remix},
        {"bpm", &Row::BPM},
        {"genre", &Row::Genre},
        {"cd", &Row::CD},
        {"tempo", &Row::Tempo},
        {"mood", &Row::Mood},
        {"preference", &Row::Preference},
        {"situation", &Row::Situation},
        {"featured_artist", &Row::FeaturedArtist},
        {"artistsortorder", &Row::ArtistSortOrder},
        {"titlesortorder", &Row::TitleSortOrder},
        {"albumsortorder", &Row::AlbumSortOrder},
        {"comment", &Row::Comment},
        {"composer", &Row::Composer},
        {"copyright", &Row::Copyright},
        {"encoded_by", &Row::EncodedBy},
        {"produced", &Row::Produced},
        {"publisher", &Row::Publisher},
        {"software_settings", &Row::SoftwareSettings},
        {"lyricist", &Row::Lyricist},
        {"set_subtitle", &Row::AlbumSubtitle},
        {"lang", &Row::Language},
        {"org_artist", &Row::OriginalArtist},
        {"org_title", &Row::OriginalTitle},
        {"org_lyricist", &Row::OriginalLyricist},
        {"band_orch", &Row::BandOrchestra},
        {"conductor", &Row::Conductor},
        {"PartOfSeries", &Row::PartOfSeries},
    };
    // The number fields differ in type, so one member pointer type cannot cover them. A small
    // function per column widens the value to qint64 instead.
    struct NumberColumn {
        const char *column;
        qint64 stored;
        qint64 (*shown)(const Row &);
    };
    // Item type 7 is one of those looked up on disk, which is why song.mp3 has to be written below
    // before FileExists can be true.
    const NumberColumn numberColumns[] = {
        {"recyear", 1999, [](const Row &r) -> qint64 { return r.RecordingYear; }},
        {"songlength", 3725, [](const Row &r) -> qint64 { return r.LengthSeconds; }},
        {"filesize", k3GiB, [](const Row &r) -> qint64 { return r.FileSize; }},
        {"tags", 3, [](const Row &r) -> qint64 { return r.TagKind; }},
        {"vbr_cbr", 1, [](const Row &r) -> qint64 { return r.IsVBR; }},
        {"bitrate", 192, [](const Row &r) -> qint64 { return r.Bitrate; }},
        {"frequency", 44100, [](const Row &r) -> qint64 { return r.Frequency; }},
        {"itemtype", 7, [](const Row &r) -> qint64 { return r.ItemType; }},
        {"relyear", 2001, [](const Row &r) -> qint64 { return r.ReleaseYear; }},
        {"orgyear", 1970, [](const Row &r) -> qint64 { return r.OriginalYear; }},
        {"pics", 2, [](const Row &r) -> qint64 { return r.PictureCount; }},
        {"rating", 4, [](const Row &r) -> qint64 { return r.Rating; }},
        {"releasetype", 5, [](const Row &r) -> qint64 { return r.ReleaseType; }},
        {"Quality", 3, [](const Row &r) -> qint64 { return r.Quality; }},
    };
    // The packed form keeps seconds in steps of two, so an even second is needed for the time to
    // come back unchanged.
    const QDateTime stamp(QDate(2021, 6, 30), QTime(23, 59, 58));
    // These three are converted while reading, so they stand apart from the tables above and are
    // checked one by one below.
    QVariantMap columns{{QStringLiteral("track"), QStringLiteral("3/12")},
                        {QStringLiteral("media"), QStringLiteral("TT/45")},
                        {QStringLiteral("file_timestamp"), PackedFileDateTime(stamp)}};
    for (const auto &[column, field] : textColumns)
        columns.insert(QString::fromLatin1(column), QString::fromLatin1(column) + QStringLiteral(" text"));
    for (const NumberColumn &c : numberColumns)
        columns.insert(QString::fromLatin1(c.column), c.stored);
    const qint64 id = m_lib.file(m_volume, m_lib.home.path(), QStringLiteral("song.mp3"), columns);
    // Written before the record is read, because FileExists is worked out during the reading.
    ASSERT_TRUE(zvtest::writeAll(m_lib.home.file(QStringLiteral("song.mp3")), "x"));

    TListItemData row;
    // Both fields are set beforehand to tell "left alone" from "reset": Studio has no column and
    // must survive, while IsSubtrack must go back to false for a file's record.
    row.Studio = QStringLiteral("kept");
    row.IsSubtrack = true;
    TDBEDataset(m_lib.db(), DBEStatements::StandardRecords()).ForEachRecordOf({id}, [&](const QSqlQuery &q) {
        m_reader.ReadRecord(q, row);
    });
    for (const auto &[column, field] : textColumns)
        EXPECT_EQ(row.*field, QString::fromLatin1(column) + QStringLiteral(" text")) << column;
    for (const NumberColumn &c : numberColumns)
        EXPECT_EQ(c.shown(row), c.stored) << c.column;
    EXPECT_EQ(row.Library, QStringLiteral("Lib"));
    EXPECT_EQ(row.Volume, QStringLiteral("Vol"));
    EXPECT_EQ(row.Path, m_lib.home.path());
    EXPECT_EQ(row.FileName, QStringLiteral("song.mp3"));
    EXPECT_TRUE(row.FileExists);
    EXPECT_EQ(row.Id, id);
    EXPECT_EQ(row.AliasId, m_volume);
    EXPECT_EQ(row.MixMaster, 0);
    // 3725 seconds are 62 * 60 + 5.
    EXPECT_EQ(row.LengthText, QStringLiteral("62:05")); // minutes and seconds, no hours
    // The one text "3/12" is split into number and total.
    EXPECT_EQ(row.TrackNumber, 3);
    EXPECT_EQ(row.TrackTotal, 12);
    // The stored media code is shown as its readable name.
    EXPECT_EQ(row.Media, QStringLiteral("Turntable records (45 rpm)"));
    EXPECT_EQ(row.FileTimestamp, PackedFileDateTime(stamp));
    EXPECT_EQ(row.FileDateText, QStringLiteral("30.06.2021 23:59:58"));
    EXPECT_FALSE(row.IsSubtrack);
    // Fields without a column keep their values; the audio type stays MPEG.
    EXPECT_EQ(row.Studio, QStringLiteral("kept"));
    EXPECT_EQ(row.AudioType, ZvAudioType::MPEG);
}

TEST_F(DBEListRowTest, MissingValuesReadAsNothing)
{
    // A row of an old library: NULL numbers and a media code no one knows.
    const qint64 id =
        m_lib.file(m_volume, QStringLiteral("/nowhere"), QStringLiteral("gone.mp3"),
                   {{QStringLiteral("media"), QStringLiteral("???")}, {QStringLiteral("itemtype"), 8}});
    // Written straight into the table to get values a current library would hardly have: NULLs,
    // and a release type of 200, which the reader must turn into 0.
    ASSERT_TRUE(m_lib.db().Exec(QStringLiteral("UPDATE tblDetail SET releasetype = 200, songlength = NULL, "
                                               "file_timestamp = NULL WHERE id = ?"),
                                {id}));
    const TListItemData row = record(id);
    EXPECT_EQ(row.Media, QString());
    EXPECT_EQ(row.ReleaseType, 0);
    EXPECT_EQ(row.LengthSeconds, 0);
    // A missing timestamp shows as an empty text and not as some earliest date.
    EXPECT_EQ(row.FileDateText, QString());
    EXPECT_TRUE(row.FileExists); // a stream entry counts as existing
}

TEST_F(DBEListRowTest, SubtracksTakeTheirFilesPlace)
{
    const qint64 file = m_lib.file(m_volume, QStringLiteral("/m"), QStringLiteral("mix.mp3"),
                                   {{QStringLiteral("album"), QStringLiteral("Mix Album")},
                                    {QStringLiteral("frequency"), 48000},
                                    {QStringLiteral("encoded_by"), QStringLiteral("Enc")}});
    m_lib.subtrack(file, QStringLiteral("Part One"), QStringLiteral("2/9"), 4);
    // SQLite keeps a text that is no number even in an INTEGER column, so the rating really
    // arrives as text and has to be read as 0.
    m_lib.subtrack(file, QStringLiteral("Part Two"), QStringLiteral("x"), QStringLiteral("not a number"));

    // Read after the subtracks were added, because adding one sets mixmaster on the file's row,
    // and the check below expects 1.
    TListItemData parent = record(file);
    // Neither value is in the library row. Set by hand on the parent item, they show that a
    // subtrack copies them from the item passed in and not from the query.
    parent.Studio = QStringLiteral("Studio");
    parent.Encoder = QStringLiteral("Lame");
    EXPECT_EQ(parent.MixMaster, 1);
    // Sorted by id, the rows come in the order they were inserted, so rows[0] is "Part One".
    QSqlQuery q = TDBEDataset::Run(m_lib.db(), DBEStatements::SubtrackRows(file).OrderBy("tblMix.mix_id"));
    std::vector<TListItemData> rows;
    while (q.next())
        rows.push_back(m_reader.ReadSubtrack(q, parent));
    ASSERT_EQ(rows.size(), 2u);
    const TListItemData &one = rows[0];
    EXPECT_EQ(one.Title, QStringLiteral("Part One"));
    // The sort names come from the subtrack's own title and artist, not from those of the file.
    EXPECT_EQ(one.TitleSortOrder, QStringLiteral("Part One"));
    EXPECT_EQ(one.ArtistSortOrder, QStringLiteral("Mix Artist"));
    EXPECT_EQ(one.TrackNumber, 2);
    EXPECT_EQ(one.TrackTotal, 9);
    EXPECT_EQ(one.Rating, 4);
    // The helper stores 125 seconds for each subtrack, and minutes are padded to two digits.
    EXPECT_EQ(one.LengthText, QStringLiteral("02:05"));
    EXPECT_TRUE(one.IsSubtrack);
    EXPECT_EQ(one.MixMaster, 1);
    // Under its parent a subtrack shows no place of its own, although library and volume are still
    // filled in.
    EXPECT_TRUE(one.Path.isEmpty() && one.FileName.isEmpty());
    // From here on the values are the file's, taken over from the parent item.
    EXPECT_EQ(one.Album, QStringLiteral("Mix Album"));
    EXPECT_EQ(one.Frequency, 48000);
    EXPECT_EQ(one.EncodedBy, QStringLiteral("Enc"));
    EXPECT_EQ(one.Studio, QStringLiteral("Studio"));
    EXPECT_EQ(one.Encoder, QStringLiteral("Lame"));
    EXPECT_EQ(one.Library, QStringLiteral("Lib"));
    EXPECT_EQ(one.AliasId, m_volume);
    // The unreadable rating and the track text "x" both end up as 0.
    EXPECT_EQ(rows[1].Rating, 0);
    EXPECT_EQ(rows[1].TrackNumber, 0);

    // Search results carry their file's place.
    QSqlQuery found = TDBEDataset::Run(m_lib.db(), DBEStatements::SubtrackSearch().And(TSqlCondition(
                                                       "tblMix.title = ?", {QStringLiteral("part two")})));
    // The search text is in lower case and the title is not, so finding the row relies on a
    // comparison that ignores case.
    ASSERT_TRUE(found.next());
    // There is no parent item here, so library, volume, path and file name must come from the
    // query itself.
    const TListItemData result = m_reader.ReadSubtrackResult(found);
    EXPECT_EQ(result.Title, QStringLiteral("Part Two"));
    EXPECT_EQ(result.Rating, 0);
    EXPECT_EQ(result.Library, QStringLiteral("Lib"));
    EXPECT_EQ(result.Volume, QStringLiteral("Vol"));
    EXPECT_EQ(result.Path, QStringLiteral("/m"));
    EXPECT_EQ(result.FileName, QStringLiteral("mix.mp3"));
    // The row's folder "/m" was never created, so the file is looked for and not found.
    EXPECT_FALSE(result.FileExists);
    EXPECT_TRUE(result.IsSubtrack);
    EXPECT_FALSE(found.next());
}

TEST(PackedFileDateTime, UnpacksToTheSameEvenSecond)
{
    // The first and last dates are the ends of the range the packed form covers, 1980 to 2107. The
    // middle one is a leap day with an odd second.
    for (const QDateTime &time :
         {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(13, 7, 9)),
          QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))}) {
        const QDateTime back = UnpackFileDateTime(PackedFileDateTime(time));
        // An odd second is rounded down to the even one: 13:07:09 comes back as 13:07:08, since 9
        // % 2 = 1 is taken off. Even seconds come back unchanged.
        EXPECT_EQ(back, time.addSecs(-(time.time().second() % 2))) << time.toString().toStdString();
    }
    // Zero and -1 stand for no date and must give an invalid time, not one that looks real.
    EXPECT_FALSE(UnpackFileDateTime(0).isValid());
    EXPECT_FALSE(UnpackFileDateTime(-1).isValid());
}

} // namespace
