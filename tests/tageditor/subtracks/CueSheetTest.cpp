// Cue sheets as the subtrack wizard reads them: each track's own performer, title
// and start, album lines passed over, times of long recordings, the text's encoding.
#include "tageditor/core/CueSheetImport.h"

#include "foundation/helpers/QtPrinters.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using namespace CueSheetImport;

QList<qint32> starts(const QList<TCueTrack> &tracks)
{
    QList<qint32> out;
    for (const TCueTrack &t : tracks)
        out << t.StartSeconds;
    return out;
}

QStringList performers(const QList<TCueTrack> &tracks)
{
    QStringList out;
    for (const TCueTrack &t : tracks)
        out << t.Performer;
    return out;
}

QStringList titles(const QList<TCueTrack> &tracks)
{
    QStringList out;
    for (const TCueTrack &t : tracks)
        out << t.Title;
    return out;
}

// Album lines stand before the first TRACK, where no track is open yet to take them. The tracks
// differ on purpose: the second has no performer and carries an INDEX 00 before its INDEX 01, the
// third has a title without quotes. The tests on starts and lengths count on these exact times.
const char *kSheet = "REM GENRE Electronic\r\n"
                     "PERFORMER \"Album Artist\"\r\n"
                     "TITLE \"The Album\"\r\n"
                     "FILE \"mix.mp3\" MP3\r\n"
                     "  TRACK 01 AUDIO\r\n"
                     "    TITLE \"First\"\r\n"
                     "    PERFORMER \"One\"\r\n"
                     "    INDEX 01 00:00:00\r\n"
                     "  TRACK 02 AUDIO\r\n"
                     "    TITLE \"Second\"\r\n"
                     "    INDEX 00 03:13:00\r\n"
                     "    INDEX 01 03:15:40\r\n"
                     "  TRACK 03 AUDIO\r\n"
                     "    TITLE Third without quotes\r\n"
                     "    PERFORMER \"Three\"\r\n"
                     "    INDEX 01 07:02:10\r\n";

TEST(CueSheet, EachTrackKeepsItsOwnLinesAndAlbumLinesArePassedOver)
{
    const QList<TCueTrack> tracks = Parse(QString::fromLatin1(kSheet));
    // The start is INDEX 01: 03:15:40 gives 3 * 60 + 15 = 195, and the 40 after the second colon
    // is dropped. INDEX 00 at 03:13:00 would have given 193.
    EXPECT_EQ(starts(tracks), QList<qint32>({0, 195, 422}));
    // The second track has no performer: the third's stays with the third.
    EXPECT_EQ(performers(tracks), QStringList({"One", "", "Three"}));
    EXPECT_EQ(titles(tracks), QStringList({"First", "Second", "Third without quotes"}));
}

TEST(CueSheet, LengthsRunToTheNextStartAndTheLastToTheEnd)
{
    const QList<TCueTrack> tracks = Parse(QString::fromLatin1(kSheet));
    // A length is the next start less the track's own: 195 - 0, then 422 - 195 = 227. The last one
    // takes the recording's length instead: 600 - 422 = 178.
    EXPECT_EQ(SongLengths(tracks, 600), QList<qint32>({195, 227, 178}));
    // A recording shorter than the last start gives that track no length.
    EXPECT_EQ(SongLengths(tracks, 400), QList<qint32>({195, 227, 0}));
    EXPECT_TRUE(SongLengths({}, 600).isEmpty());
}

TEST(CueSheet, TimesAreSplitAtTheirColons)
{
    // Minutes may pass 99 (105 * 60 + 10 = 6310) and need no leading zero. Text that is no number
    // counts as 0, and so does an empty time. The last case is the largest start a qint32 holds:
    // 35791394 * 60 + 7 = 2147483647.
    const std::pair<const char *, qint32> cases[] = {
        {"00:00:00", 0},  {"03:15:40", 195}, {"105:10:00", 6310},           {"7:02:10", 422},
        {"xx:10:00", 10}, {"", 0},           {"35791394:07:00", 2147483647}};
    for (const auto &[time, seconds] : cases) {
        // Starting from -1 shows that a result of 0 was really written by the call.
        qint32 read = -1;
        EXPECT_TRUE(TimeSeconds(QLatin1String(time), read)) << time;
        EXPECT_EQ(read, seconds) << time;
    }
}

// Minutes times 60 once overflowed an int; such times are refused, not wrapped.
TEST(CueSheet, TimesNoSubtrackCanStartAtAreRefused)
{
    // 35791394:08:00 is one second past the qint32 limit. The 153722867280912931 minutes fit 64
    // bits themselves, but times 60 they do not, and the twenty nines do not even fit as a number.
    // Signs are refused in both parts, and seconds end at 59.
    for (const char *time : {"99999999:00:00", "35791394:08:00", "99999999999999999999:00:00",
                             "153722867280912931:00:00", "-1:00:00", "03:-5:00", "03:60:00"}) {
        qint32 read = -1;
        EXPECT_FALSE(TimeSeconds(QLatin1String(time), read)) << time;
        // A refused time leaves the caller's variable as it was.
        EXPECT_EQ(read, -1) << time;
    }

    QString error;
    const QString sheet = QStringLiteral("FILE \"a.mp3\" MP3\n"
                                         "TRACK 01 AUDIO\n TITLE \"Fine\"\n INDEX 01 00:00:00\n"
                                         "TRACK 02 AUDIO\n TITLE \"Far\"\n INDEX 01 99999999:00:00\n");
    // One bad start refuses the whole sheet: track 01 is fine here and still is not returned.
    EXPECT_TRUE(Parse(sheet, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Track 02 starts at \"99999999:00:00\", which is no time a subtrack can "
                                    "start at. No subtrack was imported."));

    zvtest::ScopedHome home;
    ASSERT_TRUE(zvtest::writeAll(home.file(QStringLiteral("far.cue")), sheet.toUtf8()));
    QList<TCueTrack> tracks{TCueTrack()};
    // False covers more than a file that cannot be opened: this one reads well and is refused for
    // its content.
    EXPECT_FALSE(ReadFile(home.file(QStringLiteral("far.cue")), tracks, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Track 02 starts at"))) << error.toStdString();
}

TEST(CueSheet, TracksWithoutAStartGiveNoSubtrack)
{
    const QList<TCueTrack> tracks =
        Parse(QStringLiteral("FILE \"a.mp3\" MP3\n"
                             "TRACK 01 AUDIO\n TITLE \"No start\"\n"
                             "TRACK 02 AUDIO\n TITLE \"Started\"\n INDEX 01 01:00:00\n"));
    // Track 01 has no INDEX line, so it is left out rather than being given start 0.
    EXPECT_EQ(titles(tracks), QStringList{"Started"});
    EXPECT_TRUE(Parse(QStringLiteral("TITLE \"Only the album\"\nPERFORMER \"Someone\"\n")).isEmpty());
}

TEST(CueSheet, TheTextIsUtf8WhenValidElseWindows1252)
{
    const QByteArray body =
        "FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nPERFORMER \"Bj\xC3\xB6rk\"\nINDEX 01 00:00:00\n";
    // The name must come out the same with and without a byte order mark in front.
    EXPECT_EQ(performers(Parse(DecodeText(QByteArray("\xEF\xBB\xBF") + body))), QStringList{"Bj\u00f6rk"});
    EXPECT_EQ(performers(Parse(DecodeText(body))), QStringList{"Bj\u00f6rk"});
    const QByteArray ansi =
        "FILE \"a.mp3\" MP3\nTRACK 01 AUDIO\nPERFORMER \"Caf\xE9 \x93Quoted\x94\"\nINDEX 01 00:00:00\n";
    // Byte E9 followed by a space is no valid UTF-8, so the text falls back to Windows-1252. There
    // 93 and 94 are curly quotes, where Latin-1 has control characters. They belong to the name
    // and stay, while the plain quotes around it go.
    EXPECT_EQ(performers(Parse(DecodeText(ansi))), QStringList{"Caf\u00e9 \u201cQuoted\u201d"});
}

TEST(CueSheet, AFileThatCannotBeReadSaysWhy)
{
    zvtest::ScopedHome home;
    QList<TCueTrack> tracks;
    QString error;
    EXPECT_FALSE(ReadFile(home.file(QStringLiteral("missing.cue")), tracks, error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(zvtest::writeAll(home.file(QStringLiteral("mix.cue")), kSheet));
    // The error text of the failed read is still in the variable, so success is judged by the
    // return value and the track count.
    EXPECT_TRUE(ReadFile(home.file(QStringLiteral("mix.cue")), tracks, error));
    EXPECT_EQ(tracks.size(), 3);
}

} // namespace
