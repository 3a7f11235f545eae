// Library rows read by position into list rows.
#include "DBETestSupport.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEListRow.h"
#include "dbexplorer/core/DBEStatements.h"
#include "tagmodel/MP3Object.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr qint64 k3GiB = qint64(3) << 30;

TEST(DBEListRow, TrackTexts)
{
    struct Case {
        const char *text;
        int number;
        int total;
    };
    const Case cases[] = {{"3/12", 3, 12}, {"3", 3, 0},  {"/5", 0, 5},    {"", 0, 0},
                          {"x/7", 0, 7},   {"4/", 4, 0}, {"07/09", 7, 9}, {"1/2/3", 1, 0}};
    for (const Case &c : cases) {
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
    for (const int type : {0, 3, 5, 6, 7}) {
        EXPECT_TRUE(RecordFileExists(type, folder, QStringLiteral("here.mp3"))) << type;
        EXPECT_FALSE(RecordFileExists(type, folder, QStringLiteral("gone.mp3"))) << type;
        EXPECT_FALSE(RecordFileExists(type, QString(), QStringLiteral("here.mp3"))) << type;
    }
    EXPECT_TRUE(RecordFileExists(0, folder + QLatin1Char('/'), QStringLiteral("here.mp3")));
    for (const int type : {1, 2, 4, 8, 9})
        EXPECT_TRUE(RecordFileExists(type, QString(), QString())) << type;
}

class DBEListRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_volume = m_lib.volume(m_lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
    }

    // The file's record of the standard record query.
    TListItemData record(qint64 id)
    {
        TListItemData row;
        TDBEDataset(m_lib.db(), DBEStatements::StandardRecords())
            .ForEachRecordOf({id}, [&](const QSqlQuery &q) { m_reader.ReadRecord(q, row); });
        return row;
    }

    dbetest::Library m_lib;
    int m_volume = 0;
    TDBERowReader m_reader{QStringLiteral("D.M.Y")};
};

TEST_F(DBEListRowTest, EveryColumnLandsInItsField)
{
    const QDateTime stamp(QDate(2021, 6, 30), QTime(23, 59, 58));
    const qint64 id = m_lib.file(m_volume, m_lib.home.path(), QStringLiteral("song.mp3"),
                                 {{QStringLiteral("artist"), QStringLiteral("Artist")},
                                  {QStringLiteral("title"), QStringLiteral("Title")},
                                  {QStringLiteral("subtitle"), QStringLiteral("Sub")},
                                  {QStringLiteral("album"), QStringLiteral("Album")},
                                  {QStringLiteral("remix"), QStringLiteral("Remix")},
                                  {QStringLiteral("recyear"), 1999},
                                  {QStringLiteral("songlength"), 3725},
                                  {QStringLiteral("filesize"), k3GiB},
                                  {QStringLiteral("bpm"), QStringLiteral("120.50")},
                                  {QStringLiteral("genre"), QStringLiteral("Jazz")},
                                  {QStringLiteral("tags"), 3},
                                  {QStringLiteral("track"), QStringLiteral("3/12")},
                                  {QStringLiteral("cd"), QStringLiteral("2")},
                                  {QStringLiteral("vbr_cbr"), 1},
                                  {QStringLiteral("bitrate"), 192},
                                  {QStringLiteral("frequency"), 44100},
                                  {QStringLiteral("tempo"), QStringLiteral("Fast")},
                                  {QStringLiteral("mood"), QStringLiteral("Calm")},
                                  {QStringLiteral("preference"), QStringLiteral("Good")},
                                  {QStringLiteral("situation"), QStringLiteral("Night")},
                                  {QStringLiteral("featured_artist"), QStringLiteral("Feat")},
                                  {QStringLiteral("artistsortorder"), QStringLiteral("ASort")},
                                  {QStringLiteral("titlesortorder"), QStringLiteral("TSort")},
                                  {QStringLiteral("albumsortorder"), QStringLiteral("BSort")},
                                  {QStringLiteral("itemtype"), 0},
                                  {QStringLiteral("comment"), QStringLiteral("Comment")},
                                  {QStringLiteral("composer"), QStringLiteral("Composer")},
                                  {QStringLiteral("copyright"), QStringLiteral("(c)")},
                                  {QStringLiteral("encoded_by"), QStringLiteral("Enc")},
                                  {QStringLiteral("media"), QStringLiteral("TT/45")},
                                  {QStringLiteral("produced"), QStringLiteral("Prod")},
                                  {QStringLiteral("publisher"), QStringLiteral("Pub")},
                                  {QStringLiteral("relyear"), 2001},
                                  {QStringLiteral("software_settings"), QStringLiteral("Soft")},
                                  {QStringLiteral("lyricist"), QStringLiteral("Lyr")},
                                  {QStringLiteral("set_subtitle"), QStringLiteral("Set")},
                                  {QStringLiteral("lang"), QStringLiteral("eng")},
                                  {QStringLiteral("org_artist"), QStringLiteral("OA")},
                                  {QStringLiteral("org_title"), QStringLiteral("OT")},
                                  {QStringLiteral("org_lyricist"), QStringLiteral("OL")},
                                  {QStringLiteral("orgyear"), 1970},
                                  {QStringLiteral("pics"), 2},
                                  {QStringLiteral("rating"), 4},
                                  {QStringLiteral("band_orch"), QStringLiteral("Band")},
                                  {QStringLiteral("conductor"), QStringLiteral("Cond")},
                                  {QStringLiteral("file_timestamp"), PackedFileDateTime(stamp)},
                                  {QStringLiteral("releasetype"), 5},
                                  {QStringLiteral("Quality"), 3},
                                  {QStringLiteral("PartOfSeries"), QStringLiteral("Series")}});
    ASSERT_TRUE(zvtest::writeAll(m_lib.home.file(QStringLiteral("song.mp3")), "x"));

    TListItemData row;
    row.Studio = QStringLiteral("kept");
    row.IsSubtrack = true;
    TDBEDataset(m_lib.db(), DBEStatements::StandardRecords()).ForEachRecordOf({id}, [&](const QSqlQuery &q) {
        m_reader.ReadRecord(q, row);
    });
    EXPECT_EQ(row.Library, QStringLiteral("Lib"));
    EXPECT_EQ(row.Volume, QStringLiteral("Vol"));
    EXPECT_EQ(row.Path, m_lib.home.path());
    EXPECT_EQ(row.FileName, QStringLiteral("song.mp3"));
    EXPECT_TRUE(row.FileExists);
    EXPECT_EQ(row.Artist, QStringLiteral("Artist"));
    EXPECT_EQ(row.Title, QStringLiteral("Title"));
    EXPECT_EQ(row.Subtitle, QStringLiteral("Sub"));
    EXPECT_EQ(row.Album, QStringLiteral("Album"));
    EXPECT_EQ(row.Remix, QStringLiteral("Remix"));
    EXPECT_EQ(row.RecordingYear, 1999);
    EXPECT_EQ(row.LengthSeconds, 3725);
    EXPECT_EQ(row.LengthText, QStringLiteral("62:05")); // minutes and seconds, no hours
    EXPECT_EQ(row.FileSize, k3GiB);
    EXPECT_EQ(row.BPM, QStringLiteral("120.50"));
    EXPECT_EQ(row.Genre, QStringLiteral("Jazz"));
    EXPECT_EQ(row.TagKind, 3);
    EXPECT_EQ(row.TrackNumber, 3);
    EXPECT_EQ(row.TrackTotal, 12);
    EXPECT_EQ(row.CD, QStringLiteral("2"));
    EXPECT_EQ(row.IsVBR, 1);
    EXPECT_EQ(row.Bitrate, 192);
    EXPECT_EQ(row.Frequency, 44100);
    EXPECT_EQ(row.Tempo, QStringLiteral("Fast"));
    EXPECT_EQ(row.Mood, QStringLiteral("Calm"));
    EXPECT_EQ(row.Preference, QStringLiteral("Good"));
    EXPECT_EQ(row.Situation, QStringLiteral("Night"));
    EXPECT_EQ(row.FeaturedArtist, QStringLiteral("Feat"));
    EXPECT_EQ(row.ArtistSortOrder, QStringLiteral("ASort"));
    EXPECT_EQ(row.TitleSortOrder, QStringLiteral("TSort"));
    EXPECT_EQ(row.AlbumSortOrder, QStringLiteral("BSort"));
    EXPECT_EQ(row.ItemType, 0);
    EXPECT_EQ(row.Comment, QStringLiteral("Comment"));
    EXPECT_EQ(row.Composer, QStringLiteral("Composer"));
    EXPECT_EQ(row.Copyright, QStringLiteral("(c)"));
    EXPECT_EQ(row.EncodedBy, QStringLiteral("Enc"));
    EXPECT_EQ(row.Media, QStringLiteral("Turntable records (45 rpm)"));
    EXPECT_EQ(row.Produced, QStringLiteral("Prod"));
    EXPECT_EQ(row.Publisher, QStringLiteral("Pub"));
    EXPECT_EQ(row.ReleaseYear, 2001);
    EXPECT_EQ(row.SoftwareSettings, QStringLiteral("Soft"));
    EXPECT_EQ(row.Lyricist, QStringLiteral("Lyr"));
    EXPECT_EQ(row.AlbumSubtitle, QStringLiteral("Set"));
    EXPECT_EQ(row.Language, QStringLiteral("eng"));
    EXPECT_EQ(row.OriginalArtist, QStringLiteral("OA"));
    EXPECT_EQ(row.OriginalTitle, QStringLiteral("OT"));
    EXPECT_EQ(row.OriginalLyricist, QStringLiteral("OL"));
    EXPECT_EQ(row.OriginalYear, 1970);
    EXPECT_EQ(row.PictureCount, 2);
    EXPECT_EQ(row.Id, id);
    EXPECT_EQ(row.Rating, 4);
    EXPECT_EQ(row.BandOrchestra, QStringLiteral("Band"));
    EXPECT_EQ(row.Conductor, QStringLiteral("Cond"));
    EXPECT_EQ(row.FileTimestamp, PackedFileDateTime(stamp));
    EXPECT_EQ(row.FileDateText, QStringLiteral("30.06.2021 23:59:58"));
    EXPECT_EQ(row.AliasId, m_volume);
    EXPECT_EQ(row.MixMaster, 0);
    EXPECT_EQ(row.ReleaseType, 5);
    EXPECT_EQ(row.Quality, 3);
    EXPECT_EQ(row.PartOfSeries, QStringLiteral("Series"));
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
    ASSERT_TRUE(m_lib.db().Exec(QStringLiteral("UPDATE tblDetail SET releasetype = 200, songlength = NULL, "
                                               "file_timestamp = NULL WHERE id = ?"),
                                {id}));
    const TListItemData row = record(id);
    EXPECT_EQ(row.Media, QString());
    EXPECT_EQ(row.ReleaseType, 0);
    EXPECT_EQ(row.LengthSeconds, 0);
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
    m_lib.subtrack(file, QStringLiteral("Part Two"), QStringLiteral("x"), QStringLiteral("not a number"));

    TListItemData parent = record(file);
    parent.Studio = QStringLiteral("Studio");
    parent.Encoder = QStringLiteral("Lame");
    EXPECT_EQ(parent.MixMaster, 1);
    QSqlQuery q = TDBEDataset::Run(m_lib.db(), DBEStatements::SubtrackRows(file).OrderBy("tblMix.mix_id"));
    std::vector<TListItemData> rows;
    while (q.next())
        rows.push_back(m_reader.ReadSubtrack(q, parent));
    ASSERT_EQ(rows.size(), 2u);
    const TListItemData &one = rows[0];
    EXPECT_EQ(one.Title, QStringLiteral("Part One"));
    EXPECT_EQ(one.TitleSortOrder, QStringLiteral("Part One"));
    EXPECT_EQ(one.ArtistSortOrder, QStringLiteral("Mix Artist"));
    EXPECT_EQ(one.TrackNumber, 2);
    EXPECT_EQ(one.TrackTotal, 9);
    EXPECT_EQ(one.Rating, 4);
    EXPECT_EQ(one.LengthText, QStringLiteral("02:05"));
    EXPECT_TRUE(one.IsSubtrack);
    EXPECT_EQ(one.MixMaster, 1);
    EXPECT_TRUE(one.Path.isEmpty() && one.FileName.isEmpty());
    EXPECT_EQ(one.Album, QStringLiteral("Mix Album"));
    EXPECT_EQ(one.Frequency, 48000);
    EXPECT_EQ(one.EncodedBy, QStringLiteral("Enc"));
    EXPECT_EQ(one.Studio, QStringLiteral("Studio"));
    EXPECT_EQ(one.Encoder, QStringLiteral("Lame"));
    EXPECT_EQ(one.Library, QStringLiteral("Lib"));
    EXPECT_EQ(one.AliasId, m_volume);
    EXPECT_EQ(rows[1].Rating, 0);
    EXPECT_EQ(rows[1].TrackNumber, 0);

    // Search results carry their file's place.
    QSqlQuery found = TDBEDataset::Run(m_lib.db(), DBEStatements::SubtrackSearch().And(TSqlCondition(
                                                       "tblMix.title = ?", {QStringLiteral("part two")})));
    ASSERT_TRUE(found.next());
    const TListItemData result = m_reader.ReadSubtrackResult(found);
    EXPECT_EQ(result.Title, QStringLiteral("Part Two"));
    EXPECT_EQ(result.Rating, 0);
    EXPECT_EQ(result.Library, QStringLiteral("Lib"));
    EXPECT_EQ(result.Volume, QStringLiteral("Vol"));
    EXPECT_EQ(result.Path, QStringLiteral("/m"));
    EXPECT_EQ(result.FileName, QStringLiteral("mix.mp3"));
    EXPECT_FALSE(result.FileExists);
    EXPECT_TRUE(result.IsSubtrack);
    EXPECT_FALSE(found.next());
}

TEST(PackedFileDateTime, UnpacksToTheSameEvenSecond)
{
    for (const QDateTime &time :
         {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(13, 7, 9)),
          QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))}) {
        const QDateTime back = UnpackFileDateTime(PackedFileDateTime(time));
        EXPECT_EQ(back, time.addSecs(-(time.time().second() % 2))) << time.toString().toStdString();
    }
    EXPECT_FALSE(UnpackFileDateTime(0).isValid());
    EXPECT_FALSE(UnpackFileDateTime(-1).isValid());
}

} // namespace
