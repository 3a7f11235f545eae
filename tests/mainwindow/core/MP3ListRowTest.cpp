/*
 * Turns tag data into list rows and compares them field by field. The fixture writes bytes to a
 * temporary folder, loads them through TMP3Object and hands the reader, the load result and the
 * path to ReadMP3ObjectIntoRow, so the file tests cover parsing and row filling together. The
 * MP3ListRowValues tests call the conversions directly, without a file. The broken mark is tested
 * from several sides because a failed load alone does not decide it.
 */
#include "mainwindow/core/MP3ListRow.h"

#include "mainwindow/ExplorerTestFiles.h"
#include "tagmodel/MP3Object.h"

#include "support/TestEnv.h"
#include "tagmodel/AbsurdCountFiles.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using namespace explorertest;
using namespace mp3fixture;

namespace {

// The temporary folder is removed with the fixture, so the path in a returned row is good only
// while its test runs.
class MP3ListRowTest : public ::testing::Test {
protected:
    // The row of the file as the explorer reads it, with id 7.
    TListItemData read(const QString &name, const QByteArray &bytes, bool *loaded = nullptr)
    {
        const QString path = put(m_dir.path(), name, bytes);
        TMP3Object reader;
        const bool ok = reader.LoadTagsChecked(path, true, true, true, true);
        if (loaded)
            *loaded = ok;
        TListItemData row;
        // Filled before the call to show that reading a file into a row leaves the playlist id
        // alone.
        row.PlaylistId = QStringLiteral("kept");
        ReadMP3ObjectIntoRow(reader, ok, path, 7, QStringLiteral("date text"), row);
        return row;
    }

    QTemporaryDir m_dir;
};

TEST_F(MP3ListRowTest, ATaggedMpegFileFillsItsRow)
{
    Mp3Tags tags;
    tags.Title = "Song";
    tags.Artist = "Singer";
    tags.ReleaseType = "3";
    // Track and disc both arrive as number/total, but the row stores the track as two integers, 3
    // and 12, and the disc as the padded text 01/02.
    tags.ExtraFrames =
        textFrame23("TPE2", "Band") + textFrame23("TPE3", "Conductor") + textFrame23("TCOM", "Composer") +
        textFrame23("TSOT", "Song, The") + textFrame23("TRCK", "3/12") + textFrame23("TPOS", "1/2") +
        textFrame23("TCON", "Rock") + textFrame23("TYER", "2001") + txxxFrame23("#Zelvar2 Rating", "4") +
        txxxFrame23("#Zelvar2 AlbumID", "42") + commFrame23("", "Nice") +
        apicFrame23("image/png", 3, "Front", QByteArray("\x89PNG\r\n\x1a\n1234", 12));
    // Twenty MPEG-1 frames of 1152 samples at 44100 Hz last about 0.52 seconds, so the length text
    // below stays at 00:00.
    tags.Frames = 20;
    bool loaded = false;
    const TListItemData row = read(QStringLiteral("folder/song.mp3"), mp3File(tags), &loaded);
    ASSERT_TRUE(loaded);

    EXPECT_EQ(row.Path, m_dir.path() + QStringLiteral("/folder/"));
    EXPECT_EQ(row.FileName, QStringLiteral("song.mp3"));
    EXPECT_EQ(row.Id, 7);
    EXPECT_EQ(row.FileDateText, QStringLiteral("date text"));
    EXPECT_TRUE(row.FileExists);
    EXPECT_NE(row.FileTimestamp, 0);
    EXPECT_EQ(row.AudioType, ZvAudioType::MPEG);
    EXPECT_FALSE(row.TagBroken);
    EXPECT_EQ(row.TagKind, 3); // ID3v1 and ID3v2
    EXPECT_EQ(row.Bitrate, 128);
    EXPECT_EQ(row.Frequency, 44100);
    EXPECT_EQ(row.FileSize, QFileInfo(row.FullName()).size());
    EXPECT_EQ(row.LengthText, QStringLiteral("00:00"));

    EXPECT_EQ(row.Title, QStringLiteral("Song"));
    EXPECT_EQ(row.TitleSortOrder, QStringLiteral("Song, The"));
    EXPECT_EQ(row.Artist, QStringLiteral("Singer"));
    EXPECT_EQ(row.ArtistSortOrder, QStringLiteral("Singer")); // empty sort order takes the field
    // This test sets no album: the name comes with the default tags, and the sort order falls back
    // to it.
    EXPECT_EQ(row.AlbumSortOrder, QStringLiteral("Album"));
    EXPECT_EQ(row.BandOrchestra, QStringLiteral("Band"));
    EXPECT_EQ(row.Conductor, QStringLiteral("Conductor"));
    EXPECT_EQ(row.Composer, QStringLiteral("Composer"));
    EXPECT_EQ(row.Genre, QStringLiteral("Rock"));
    EXPECT_EQ(row.Comment, QStringLiteral("Nice"));
    EXPECT_EQ(row.RecordingYear, 2001);
    EXPECT_EQ(row.TrackNumber, 3);
    EXPECT_EQ(row.TrackTotal, 12);
    EXPECT_EQ(row.CD, QStringLiteral("01/02"));
    EXPECT_EQ(row.Rating, 4);
    EXPECT_EQ(row.ReleaseType, 3);
    EXPECT_TRUE(row.HasAlbumId);
    EXPECT_EQ(row.PictureCount, 1);
    // Both tags are present, yet no field may count as taken from ID3v1 while the ID3v2 tag
    // supplies a value.
    for (int field = 0; field < int(TFromID3v1::Count); ++field)
        EXPECT_FALSE(row.fromID3v1(TFromID3v1(field))) << field;
    EXPECT_EQ(row.PlaylistId, QStringLiteral("kept"));
}

TEST_F(MP3ListRowTest, FieldsOnlyInTheID3v1TagAreMarkedSo)
{
    // An ID3v1 tag is a block at the very end of a file, so it follows the audio frames. With no
    // ID3v2 tag in front, the tag kind is 1 and the seven fields below must carry the mark.
    const QByteArray bytes = mpegFrames(4) + id3v1("Old Title", "Old Artist", 9, 17, "1987");
    const TListItemData row = read(QStringLiteral("old.mp3"), bytes);

    EXPECT_EQ(row.Title, QStringLiteral("Old Title"));
    EXPECT_EQ(row.TitleSortOrder, QStringLiteral("Old Title"));
    EXPECT_EQ(row.RecordingYear, 1987);
    EXPECT_EQ(row.TagKind, 1);
    for (TFromID3v1 field : {TFromID3v1::Artist, TFromID3v1::Album, TFromID3v1::Title, TFromID3v1::Comment,
                             TFromID3v1::Genre, TFromID3v1::Year, TFromID3v1::Track})
        EXPECT_TRUE(row.fromID3v1(field)) << int(field);
}

// ID3v2 stores the tag size with seven bits per byte, so 100000 is written as 0, 6, 13, 32: 6 *
// 16384 + 13 * 128 + 32.
TEST_F(MP3ListRowTest, OnlyAnMpegFileThatFailedToLoadIsBroken)
{
    // An ID3v2 tag claiming more bytes than the file holds leaves no audio.
    const QByteArray damaged = QByteArray("ID3\x03\x00\x00", 6) + syncSafe(100000) + mpegFrames(3);
    // Starts as true so that the false below must come from the read.
    bool loaded = true;
    const TListItemData broken = read(QStringLiteral("damaged.mp3"), damaged, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(broken.TagBroken);

    // The Ogg reader always answers -1: that is no damage.
    const TListItemData ogg = read(QStringLiteral("fine.ogg"), oggFile("Ogg Title"), &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(ogg.TagBroken);
    EXPECT_EQ(ogg.AudioType, ZvAudioType::OggVorbis);
    EXPECT_EQ(ogg.Title, QStringLiteral("Ogg Title"));
    EXPECT_EQ(ogg.TagKind, 9);
}

// A damaged audio header, or a file of no audio the program reads, shows "Broken" as a tag
// that failed to load does; a sound file of the same kind does not.
TEST_F(MP3ListRowTest, ADamagedAudioHeaderOrNoReadableAudioIsBroken)
{
    // The bytes are the same on each run and stay within 0 to 250, so 0xFF, with which an MPEG
    // frame header starts, never occurs and no frame can be found.
    QByteArray random(5000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        QByteArray bytes;
        bool broken;
    } cases[] = {
        {"sane.mpc", zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-mono-32k.mpc"))), false},
        {"absurd.mpc", zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-absurd-count.mpc"))),
         true},
        {"garbage.mp3", random, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the test itself: a data file that could not be read would give too few bytes and
        // might pass as broken for the wrong reason.
        ASSERT_GT(c.bytes.size(), 1000);
        EXPECT_EQ(read(QLatin1String(c.name), c.bytes).TagBroken, c.broken);
    }
}

// The limit lies between 7, which is kept, and 8, which becomes 0 just as 42 and 255 do, so a
// number past the known types does not reach the list.
TEST(MP3ListRowValues, ReleaseTypesUpToLivePerformanceAreKept)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {6, 6}, {7, 7}, {8, 0}, {42, 0}, {255, 0}};
    for (const auto &[stored, shown] : cases)
        EXPECT_EQ(ListReleaseType(quint8(stored)), shown) << stored;
}

// The reader's codes are plain integers, so renumbering on either side has to be matched in
// ListAudioType.
TEST(MP3ListRowValues, ReaderTypeCodesMapToListAudioTypes)
{
    EXPECT_EQ(ListAudioType(0), ZvAudioType::MPEG);
    EXPECT_EQ(ListAudioType(1), ZvAudioType::Musepack);
    EXPECT_EQ(ListAudioType(2), ZvAudioType::OggVorbis);
    EXPECT_EQ(ListAudioType(3), ZvAudioType::WMA);
}

// Stream values, file date and album come from the file row, song fields from the subtrack. Path,
// file name and id are left empty or 0, and the broken mark is not inherited even though the file
// row has it set.
TEST(MP3ListRowValues, ASubtrackRowTakesTheFilesStreamAndItsOwnFields)
{
    TListItemData file;
    file.Path = QStringLiteral("/music/");
    file.FileName = QStringLiteral("mix.mp3");
    file.FileTimestamp = 1234;
    file.FileDateText = QStringLiteral("date");
    file.Album = QStringLiteral("Mix Album");
    file.AudioType = ZvAudioType::MPEG;
    file.Bitrate = 192;
    file.Frequency = 48000;
    file.FileSize = 999999;
    file.IsVBR = 1;
    file.Encoder = QStringLiteral("LAME");
    file.TagBroken = true;
    file.Id = 5;

    TSubtrack subtrack;
    subtrack.Title = QStringLiteral("Part 2");
    subtrack.Artist = QStringLiteral("DJ");
    subtrack.Band = QStringLiteral("Band");
    subtrack.CurrentCD = 2;
    subtrack.TotalCD = 3;
    // 125 is 2 * 60 + 5, which the row shows as 02:05, without an hours field.
    subtrack.SongLength = 125;
    subtrack.Rating = 5;
    subtrack.BPM = QStringLiteral("128");

    const TListItemData row = MakeSubtrackRow(file, subtrack);
    EXPECT_TRUE(row.IsSubtrack);
    EXPECT_EQ(row.MixMaster, 1);
    EXPECT_TRUE(row.FileExists);
    EXPECT_FALSE(row.TagBroken);
    EXPECT_TRUE(row.Path.isEmpty());
    EXPECT_TRUE(row.FileName.isEmpty());
    EXPECT_EQ(row.Id, 0);
    EXPECT_EQ(row.FileTimestamp, 1234);
    EXPECT_EQ(row.FileDateText, QStringLiteral("date"));
    EXPECT_EQ(row.Album, QStringLiteral("Mix Album"));
    EXPECT_EQ(row.Bitrate, 192);
    EXPECT_EQ(row.Frequency, 48000);
    EXPECT_EQ(row.FileSize, 999999);
    EXPECT_EQ(row.IsVBR, 1);
    EXPECT_EQ(row.Encoder, QStringLiteral("LAME"));
    EXPECT_EQ(row.Title, QStringLiteral("Part 2"));
    EXPECT_EQ(row.Artist, QStringLiteral("DJ"));
    EXPECT_EQ(row.BandOrchestra, QStringLiteral("Band"));
    EXPECT_EQ(row.CD, QStringLiteral("02/03"));
    EXPECT_EQ(row.LengthSeconds, 125);
    EXPECT_EQ(row.LengthText, QStringLiteral("02:05"));
    EXPECT_EQ(row.Rating, 5);
    EXPECT_EQ(row.BPM, QStringLiteral("128"));
    EXPECT_EQ(row.ReleaseYear, 0); // the mix tag's -1 for none shows nothing
}

} // namespace

// Counts no file can hold are no length: the row shows none, and Broken; a length the bytes
// do hold but 32 bits do not stays at the largest the list keeps, never negative.
TEST_F(MP3ListRowTest, AbsurdCountsGiveNoLengthAndNoneIsNegative)
{
    // The size must still be the true byte count: only the length is given up for these files.
    for (const absurdfiles::TCase &c : absurdfiles::damaged()) {
        SCOPED_TRACE(c.Name.toStdString());
        const TListItemData row = read(c.Name, c.Bytes);
        EXPECT_EQ(row.LengthSeconds, 0);
        EXPECT_TRUE(row.TagBroken);
        EXPECT_EQ(row.FileSize, c.Bytes.size());
    }
    // A rate of one sample a second: 3 * 2^30 seconds.
    const TListItemData slow =
        read(QStringLiteral("slow.ogg"),
             absurdfiles::vorbisWithLastGranule(quint64(3) << 30, 1) + QByteArray(1024 * 1024, 'v'));
    // The last granule divided by the rate gives 3221225472 seconds, above the signed 32-bit limit
    // of 2147483647. Plain narrowing would wrap to -1073741824, hence the expected maximum and the
    // check that the text has no minus sign.
    EXPECT_FALSE(slow.TagBroken);
    EXPECT_EQ(slow.LengthSeconds, std::numeric_limits<qint32>::max());
    EXPECT_FALSE(slow.LengthText.startsWith(QLatin1Char('-'))) << slow.LengthText.toStdString();
}
