/*
 * Checks the rules that turn a list row into cell texts and sort keys, one rule for each column
 * id. The tests build a TListItemData, look up the rule with FindListColumnRule() and ask it for
 * the text or for a comparison. The text also depends on a context that tells the database list
 * from the explorer and brings the names of the qualities. The helpers for durations, file dates
 * and tempos are tested directly as well.
 */
#include "mainwindow/core/ListColumns.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/NaturalSort.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ListColumnsTest : public ::testing::Test {
protected:
    // The C locale fixes the decimal point and the date names, so "1.50 Mb" does not turn into
    // "1,50 Mb" on another machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Gives the text a column shows for the row. The EXPECT_NE does not end the test, so a missing
    // rule yields "<no rule>" instead of a call through a null pointer.
    QString cell(const char *id, const TListItemData &item, bool databaseList = false) const
    {
        const TListColumnRule *rule = FindListColumnRule(QString::fromLatin1(id));
        EXPECT_NE(rule, nullptr) << id;
        TCellTextContext context;
        context.DatabaseList = databaseList;
        context.QualityNames = &m_qualities;
        return rule ? rule->CellText(item, context) : QStringLiteral("<no rule>");
    }

    // Gives the sign of the column's comparison: below 0 when a sorts first, 0 when the column
    // sees no difference. Text keys go through NaturalCompare(). A missing rule has already failed
    // the test, and -99 only lets it run on.
    static int compare(const char *id, const TListItemData &a, const TListItemData &b)
    {
        const TListColumnRule *rule = FindListColumnRule(QString::fromLatin1(id));
        EXPECT_NE(rule, nullptr) << id;
        return rule ? rule->Compare(a, b,
                                    [](const QString &x, const QString &y) { return NaturalCompare(x, y); })
                    : -99;
    }

    // The row's Quality is the index into this list: 3 shows "Good", and 6 is the first value past
    // the end.
    QStringList m_qualities = {"none", "Poor", "Fair", "Good", "Very Good", "Excellent"};
};

// A complete row for an ordinary file, which the tests change in one or two fields. The size is
// 1.5 times 1048576 bytes and so shows as "1.50 Mb".
TListItemData fileRow()
{
    TListItemData r;
    r.Path = QStringLiteral("/music/");
    r.FileName = QStringLiteral("a.mp3");
    r.FileSize = 1572864;
    r.LengthSeconds = 180;
    r.LengthText = QStringLiteral("03:00");
    r.Bitrate = 192;
    r.Frequency = 44100;
    r.TagKind = 3;
    r.PictureCount = 2;
    r.FileExists = true;
    return r;
}

} // namespace

TEST_F(ListColumnsTest, TrackNumbersAndDurations)
{
    struct Case {
        qint32 number, total;
        const char *text;
    };
    // With a total both numbers are padded to two digits, so 7 of 12 gives "07/12" and a missing
    // number "00/12". Without a total the number stands alone and unpadded, and two zeros give an
    // empty cell.
    for (const Case &c : {Case{7, 12, "07/12"}, Case{12, 15, "12/15"}, Case{7, 0, "7"}, Case{0, 0, ""},
                          Case{0, 12, "00/12"}}) {
        TListItemData r;
        r.TrackNumber = c.number;
        r.TrackTotal = c.total;
        EXPECT_EQ(FormatTrack(r), QString::fromLatin1(c.text)) << c.number << "/" << c.total;
        EXPECT_EQ(cell("cn_track", r), QString::fromLatin1(c.text));
    }
    // 4500 seconds are 75 minutes. With hours turned on, 3600 of them become one hour and the
    // other 900 become 15 minutes.
    EXPECT_EQ(FormatDuration(4500, false), QStringLiteral("75:00"));
    EXPECT_EQ(FormatDuration(4500, true), QStringLiteral("01:15:00"));
}

TEST_F(ListColumnsTest, StreamEntriesShowTheirAddressAsPath)
{
    TListItemData stream;
    // The item type alone does not make a row a stream. The copy below keeps the 8 and changes
    // just the path, and then shows its file name, size and length like a local file.
    stream.ItemType = 8;
    stream.Path = QStringLiteral("http://radio.example/");
    stream.FileName = QStringLiteral("live.mp3");
    stream.FileSize = 1572864;
    stream.LengthText = QStringLiteral("03:00");
    EXPECT_EQ(cell("cn_filename", stream), QString());
    // Path and file name are joined into the full address here, which is why the file name column
    // stays empty.
    EXPECT_EQ(cell("cn_path", stream), QStringLiteral("http://radio.example/live.mp3"));
    EXPECT_EQ(cell("cn_size", stream), QStringLiteral("N/A"));
    EXPECT_EQ(cell("cn_length", stream), QStringLiteral("N/A"));

    TListItemData local = stream;
    local.Path = QStringLiteral("/music/");
    EXPECT_EQ(cell("cn_filename", local), QStringLiteral("live.mp3"));
    EXPECT_EQ(cell("cn_path", local), QStringLiteral("/music/"));
    EXPECT_EQ(cell("cn_size", local), QStringLiteral("1.50 Mb"));
    EXPECT_EQ(cell("cn_length", local), QStringLiteral("03:00"));

    TListItemData noFile;
    noFile.ItemType = 2;
    for (const char *id : {"cn_filename", "cn_path", "cn_filedate", "cn_size", "cn_tags", "cn_bitrate"})
        EXPECT_EQ(cell(id, noFile), QStringLiteral("N/A")) << id;
}

TEST_F(ListColumnsTest, MixRowsOfTheDatabaseList)
{
    TListItemData mix = fileRow();
    // A row counts as a mix row when it is a subtrack, has the mix mark and is shown in the
    // database list. The checks below take away the mark or the database list in turn.
    mix.IsSubtrack = true;
    mix.MixMaster = 1;
    // These values are set in fileRow(), so "N/A" shows that the rule hides them for a mix row and
    // not that they are missing.
    for (const char *id : {"cn_size", "cn_bitrate", "cn_frequency", "cn_enctype", "cn_numpics"})
        EXPECT_EQ(cell(id, mix, true), QStringLiteral("N/A")) << id;
    EXPECT_EQ(cell("cn_tags", mix, true), QStringLiteral("Mix"));
    EXPECT_EQ(cell("cn_mixedcd", mix, true), QStringLiteral("Yes"));

    // In the database list every other row is "No", a subtrack without the mix mark too.
    TListItemData plain = fileRow();
    EXPECT_EQ(cell("cn_mixedcd", plain, true), QStringLiteral("No"));
    TListItemData unmarked = mix;
    unmarked.MixMaster = 0;
    EXPECT_EQ(cell("cn_mixedcd", unmarked, true), QStringLiteral("No"));

    // The explorer's subtracks are no mix rows: their own values, "Yes" as subtracks.
    EXPECT_EQ(cell("cn_tags", mix), QStringLiteral("21"));
    // The same row without the database flag shows the size and bitrate that were "N/A" above.
    EXPECT_EQ(cell("cn_size", mix), QStringLiteral("1.50 Mb"));
    EXPECT_EQ(cell("cn_bitrate", mix), QStringLiteral("192"));
    EXPECT_EQ(cell("cn_mixedcd", mix), QStringLiteral("Yes"));
    EXPECT_EQ(cell("cn_mixedcd", plain), QStringLiteral("No"));
}

TEST_F(ListColumnsTest, FieldsAndNumbers)
{
    TListItemData r = fileRow();
    r.Artist = QStringLiteral("Artist");
    r.ArtistSortOrder = QStringLiteral("Sort key");
    r.IsVBR = 1;
    r.RecordingYear = 1999;
    r.HasAlbumId = true;
    r.TagBroken = false;
    r.Quality = 3;
    r.OrderId = 12;
    struct Case {
        const char *id;
        const char *text;
    };
    // Covers plain texts, numbers and looked-up names: Quality 3 gives "Good" and TagKind 3 gives
    // "21". A year, rating or release type that was not set shows an empty cell, a song never
    // played "N/A". The picture column stays empty here although fileRow() sets a count of 2.
    for (const Case &c :
         {Case{"cn_artist", "Artist"}, Case{"Artist Sort Order", "Sort key"}, Case{"cn_enctype", "VBR"},
          Case{"cn_recyear", "1999"}, Case{"cn_orgyear", ""}, Case{"cn_albumid", "Yes"},
          Case{"cn_quality", "Good"}, Case{"cn_order_id", "12"}, Case{"cn_bitrate", "192"},
          Case{"cn_frequency", "44100"}, Case{"cn_tags", "21"}, Case{"cn_numpics", ""}, Case{"cn_rating", ""},
          Case{"cn_releasetype", ""}, Case{"cn_lastplayed", "N/A"}}) {
        EXPECT_EQ(cell(c.id, r), QString::fromLatin1(c.text)) << c.id;
    }
    // The broken mark wins over the tag kind, which is still 3 and showed "21" before.
    r.TagBroken = true;
    EXPECT_EQ(cell("cn_tags", r), QStringLiteral("Broken"));
    // The whole part counts days and the fraction is the time of day, so .5 is noon. Only the year
    // is checked, as the rest depends on the date format.
    r.LastPlayed = 45000.5; // 2023-03-15 noon
    EXPECT_TRUE(cell("cn_lastplayed", r).contains(QStringLiteral("2023")))
        << cell("cn_lastplayed", r).toStdString();
}

TEST_F(ListColumnsTest, ValuesOutsideTheTablesShowEmptyCells)
{
    struct Case {
        const char *label;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*set)(TListItemData &);
        const char *id;
    };
    const Case cases[] = {
        {"quality 6", [](TListItemData &r) { r.Quality = 6; }, "cn_quality"},
        {"quality 255", [](TListItemData &r) { r.Quality = 255; }, "cn_quality"},
        {"tag kind 11", [](TListItemData &r) { r.TagKind = 11; }, "cn_tags"},
        {"MPEG channel mode 5", [](TListItemData &r) { r.ChannelMode = 5; }, "cn_channels"},
        {"Musepack channel mode 3",
         [](TListItemData &r) {
             r.AudioType = ZvAudioType::Musepack;
             r.ChannelMode = 3;
         },
         "cn_channels"},
        {"unknown audio type", [](TListItemData &r) { r.AudioType = 2; }, "cn_channels"},
        {"encoding type 2", [](TListItemData &r) { r.IsVBR = 2; }, "cn_enctype"},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh row, so exactly the value named in its label is out of
        // range. The rule must test the range before it looks up a name and answer with an empty
        // text.
        TListItemData r = fileRow();
        c.set(r);
        EXPECT_EQ(cell(c.id, r), QString()) << c.label;
    }
    // The counterpart with a valid value: channel mode 2 has a name for Ogg Vorbis, so the empty
    // cells above come from the range check and not from the column.
    TListItemData ogg = fileRow();
    ogg.AudioType = ZvAudioType::OggVorbis;
    ogg.ChannelMode = 2;
    EXPECT_EQ(cell("cn_channels", ogg), QStringLiteral("Stereo"));
}

TEST_F(ListColumnsTest, SizesBeyondFourGigabytesShowAndSortAsTheyAre)
{
    TListItemData big = fileRow();
    // The cast comes before the shift, since 3 << 30 does not fit an int. 3 GB are 3 times 1024
    // Mb, hence "3072.00 Mb". Held in a signed 32-bit number the size would turn negative and sort
    // below the small file.
    big.FileSize = qint64(3) << 30;
    TListItemData small = fileRow();
    small.FileSize = qint64(1) << 30;
    EXPECT_EQ(cell("cn_size", big), QStringLiteral("3072.00 Mb"));
    EXPECT_EQ(cell("cn_size", small), QStringLiteral("1024.00 Mb"));
    EXPECT_GT(compare("cn_size", big, small), 0);
    // 5 GB do not fit 32 bits at all. Cut down to them, 1 GB would remain, exactly the size of the
    // small file, and the comparison would give 0.
    big.FileSize = qint64(5) << 30;
    EXPECT_EQ(cell("cn_size", big), QStringLiteral("5120.00 Mb"));
    EXPECT_GT(compare("cn_size", big, small), 0);
}

TEST_F(ListColumnsTest, SortKeys)
{
    TListItemData a, b;
    a.Artist = QStringLiteral("Zappa");
    b.Artist = QStringLiteral("Abba");
    a.ArtistSortOrder = b.ArtistSortOrder = QStringLiteral("Same");
    // The sort key decides, not the visible name: "Zappa" and "Abba" compare equal while both
    // carry the key "Same".
    EXPECT_EQ(compare("cn_artist", a, b), 0);
    b.ArtistSortOrder = QStringLiteral("Zzz");
    EXPECT_LT(compare("cn_artist", a, b), 0);

    // Natural order puts 2 before 10. Letter by letter "Track 10" would come first.
    a.TitleSortOrder = QStringLiteral("Track 2");
    b.TitleSortOrder = QStringLiteral("Track 10");
    EXPECT_LT(compare("cn_title", a, b), 0);

    // Compared as numbers. As texts "600" would sort before "61".
    a.LengthSeconds = 600;
    b.LengthSeconds = 61;
    EXPECT_GT(compare("cn_length", a, b), 0);
    a.TrackNumber = 2;
    b.TrackNumber = 10;
    EXPECT_LT(compare("cn_track", a, b), 0);
    // A file without a date has -1 and sorts before real stamps, so the comparison must keep the
    // sign.
    a.FileTimestamp = -1;
    b.FileTimestamp = 5;
    EXPECT_LT(compare("cn_filedate", a, b), 0);
    a.Rating = 5;
    EXPECT_GT(compare("cn_rating", a, b), 0);

    // Columns the lists do not sort by compare equal.
    a.PartOfSeries = QStringLiteral("a");
    b.PartOfSeries = QStringLiteral("b");
    // The rows now differ in all three columns, so the zeros below mean that these columns do not
    // sort and not that the values are equal.
    a.HasAlbumId = true;
    for (const char *id : {"cn_partofseries", "cn_albumid", "Artist Sort Order"})
        EXPECT_EQ(compare(id, a, b), 0) << id;
}

TEST_F(ListColumnsTest, EveryTemplateColumnHasARule)
{
    for (const QString &id : TColumnTranslator::ColumnIds())
        EXPECT_NE(FindListColumnRule(id), nullptr) << id.toStdString();
    // The fixed mix column gets no rule, so a caller has to expect null for its id.
    EXPECT_EQ(FindListColumnRule(QString::fromLatin1(FixedMixColumnId)), nullptr);
    // Ids compare with case.
    EXPECT_EQ(FindListColumnRule(QStringLiteral("CN_ARTIST")), nullptr);
    const QStringList ids = ListColumnIds();
    // The set drops duplicates, so equal sizes prove that no id occurs twice.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
}

TEST_F(ListColumnsTest, FileDatesThroughTheDateMask)
{
    // The mask orders the date alone, and the time follows as hours, minutes and seconds in each
    // case. The odd second is deliberate: a packed DOS stamp stores 9 / 2 = 4 and gives back 8.
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatListDateTime(time, QStringLiteral("D.M.Y")), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(FormatListDateTime(time, QStringLiteral("M/D/Y")), QStringLiteral("03/05/2024 14:07:09"));
    EXPECT_EQ(FormatListDateTime(time, QStringLiteral("Y-M-D")), QStringLiteral("2024-03-05 14:07:09"));

    // DOS stamps keep even seconds.
    EXPECT_EQ(FormatFileStamp(PackedFileDateTime(time), QStringLiteral("D.M.Y"), QString()),
              QStringLiteral("05.03.2024 14:07:08"));
    // Both -1 and 0 mean that there is no stamp, and the text passed as the last argument is
    // returned unchanged.
    EXPECT_EQ(FormatFileStamp(-1, QStringLiteral("D.M.Y"), QStringLiteral("kept")), QStringLiteral("kept"));
    EXPECT_EQ(FormatFileStamp(0, QStringLiteral("D.M.Y"), QStringLiteral("kept")), QStringLiteral("kept"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Qt sets the time through the open file, so this comes before close().
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    // Read from the file itself and not through a packed stamp, so the second 9 survives here.
    EXPECT_EQ(FormatFileDate(path, QStringLiteral("D.M.Y"), QString()),
              QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(FormatFileDate(dir.filePath(QStringLiteral("gone.mp3")), QStringLiteral("D.M.Y"),
                             QStringLiteral("kept")),
              QStringLiteral("kept"));
    // Just asks for some mask, as the tests above pass their own and do not rely on this one.
    EXPECT_FALSE(ListDateMask().isEmpty());
}

// The tags' and the library's five digits, a subtrack's "ddd.dd" and texts of
// other programs all read as a tempo; what is no tempo stays as it is.
TEST_F(ListColumnsTest, TempoTextsShowAsBeatsPerMinute)
{
    // Five digits are hundredths, so 12850 gives 128.5, and four digits are tenths, so 1205 gives
    // 120.5. Up to three digits stand as they are. A comma works as the decimal point, spaces
    // around the text are dropped, and a tempo of zero shows an empty cell.
    const std::pair<const char *, const char *> cases[] = {
        {"14200", "142"},  {"12850", "128.5"},  {"09800", "98"}, {"1205", "120.5"},
        {"142.00", "142"}, {"142,50", "142.5"}, {"142", "142"},  {"98", "98"},
        {"00000", ""},     {"000.00", ""},      {"", ""},        {" 14200 ", "142"},
        {"fast", "fast"},  {"12a50", "12a50"}};
    for (const auto &[stored, shown] : cases) {
        EXPECT_EQ(FormatBPMText(QString::fromLatin1(stored)), QString::fromLatin1(shown)) << stored;
        TListItemData r = fileRow();
        r.BPM = QString::fromLatin1(stored);
        // The column must show the same text as the function, so both are checked with each stored
        // form.
        EXPECT_EQ(cell("cn_bpm", r), QString::fromLatin1(shown)) << stored;
    }
    TListItemData slow = fileRow();
    TListItemData quick = fileRow();
    slow.BPM = QStringLiteral("09800");
    quick.BPM = QStringLiteral("14200");
    // The stored forms read as 98 and 142, so the slower title sorts first.
    EXPECT_LT(compare("cn_bpm", slow, quick), 0);
}
