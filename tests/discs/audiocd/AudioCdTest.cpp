/*
 * Writes CUE/BIN images into a temporary folder, installs them as the CD devices and checks what
 * the device layer, the drive finder and the CDDB client read back. A sheet's path doubles as the
 * device name, so the same string goes to ScopedCueDevices and to the calls under test. The device
 * list is global and holds while a ScopedCueDevices object lives, so that object must stand before
 * the first read. The last test feeds TOC texts straight to DiscToc and needs no device.
 */
#include "discs/DiscTestSupport.h"

#include "discs/core/CddbControl.h"
#include "discs/core/DiscToc.h"
#include "discs/core/GetCDDriveLetter.h"
#include "foundation/core/MessageService.h"

#include <QTemporaryDir>

using namespace disctest;

namespace {

struct TImageCase {
    const char *Name;
    QList<TImageTrack> Tracks;
    int LengthFrames;
    // Start frames and the lead-out, each 150 frames (two seconds) above the position in the
    // image: track 2 of "three" starts at 20 * 75 = 1500 and reads 1650, the end at 94 * 75 = 7050
    // reads 7200.
    QString Toc;
    // Two hex digits of checksum, four of seconds, two of track count. For "three" the starts at
    // 2, 22 and 47 seconds have the digit sum 2 + 4 + 11 = 17 = 11 hex, the playing time is 94 =
    // 5e hex, and there are 3 tracks.
    QString DiscId; // computed once apart from this code
    // Data tracks are left out here but still count in the disc id: "datalast" has 2 audio tracks
    // and an id ending in 03.
    int AudioTracks;
};

QList<TImageCase> imageCases()
{
    QStringList evenToc;
    QList<TImageTrack> even;
    for (int i = 0; i < 99; ++i) {
        even.append(TImageTrack{i * 300});
        evenToc.append(QString::number(150 + i * 300));
    }
    evenToc.append(QString::number(150 + 99 * 300));
    return {
        {"three",
         {{0}, {20 * 75}, {45 * 75}},
         94 * 75,
         QStringLiteral("150 1650 3525 7200"),
         QStringLiteral("11005e03"),
         3},
        {"datalast",
         {{0}, {30 * 75}, {60 * 75, false}},
         100 * 75,
         QStringLiteral("150 2400 4650 7650"),
         QStringLiteral("0f006403"),
         2},
        {"ninetynine", even, 99 * 300, evenToc.join(QLatin1Char(' ')), QStringLiteral("e1018c63"), 99},
    };
}

class AudioCdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler holds this fixture's address, so TearDown has to remove it before m_messages
        // is gone.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { m_messages.append(text); });
    }
    void TearDown() override { MessageService::setHandler({}); }

    QTemporaryDir m_dir;
    QStringList m_messages;
};

} // namespace

TEST_F(AudioCdTest, ImagesGiveTheirTocTextDiscIdAndTrackNames)
{
    for (const TImageCase &image : imageCases()) {
        SCOPED_TRACE(image.Name);
        const QString sheet =
            writeCueImage(m_dir.path(), QLatin1String(image.Name), image.Tracks, image.LengthFrames);
        ASSERT_FALSE(sheet.isEmpty());
        ScopedCueDevices devices({sheet});
        QString error;
        const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(sheet, &error);
        ASSERT_TRUE(toc) << error.toStdString();
        EXPECT_EQ(DiscToc::TocText(*toc), image.Toc);
        EXPECT_EQ(DiscToc::DiscIdOfTocText(image.Toc), image.DiscId);
        EXPECT_EQ(toc->AudioTrackCount(), image.AudioTracks);
        EXPECT_EQ(toc->Tracks.last().Audio, image.Tracks.last().Audio);

        const QStringList names = TGetCDDriveLetter::GetCDAFiles(sheet);
        ASSERT_EQ(names.size(), image.AudioTracks);
        EXPECT_EQ(names.first(), QStringLiteral("Track01.cda"));
        EXPECT_EQ(names.last(),
                  QStringLiteral("Track%1.cda").arg(image.AudioTracks, 2, 10, QLatin1Char('0')));

        TCddbControl control;
        EXPECT_EQ(control.ReadDiscTOC(0), image.Toc);
    }
}

TEST_F(AudioCdTest, DriveFinderTakesTheDeviceWithTheTrackCount)
{
    // Both discs play 300 seconds (10 * 30 and 12 * 25), so the track count tells them apart, not
    // the length.
    const QString ten = writeEvenImage(m_dir.path(), QStringLiteral("ten"), 10, 30);
    const QString twelve = writeEvenImage(m_dir.path(), QStringLiteral("twelve"), 12, 25);
    {
        ScopedCueDevices devices({ten, twelve});
        EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(12), twelve);
        EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(10), ten);
        EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(11), QString());
        QStringList expected;
        for (int n = 1; n <= 12; ++n)
            expected.append(QStringLiteral("Track%1.cda").arg(n, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(TGetCDDriveLetter::GetCDAFiles(twelve), expected);
        // Each device answers with its own disc's lengths, not the first drive's.
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(twelve, n), 25) << n;
        EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(ten, 1), 30);
        EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(twelve, 13), -1);
    }
    {
        // With a single drive the count no longer decides: the ten-track disc is returned for 12,
        // where two drives without a match gave an empty string.
        ScopedCueDevices devices({ten});
        EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(12), ten);
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(AudioCdTest, UnevenTracksHaveTheirOwnLengths)
{
    const QString sheet =
        writeCueImage(m_dir.path(), QStringLiteral("uneven"), {{0}, {20 * 75 + 74}, {45 * 75}}, 94 * 75);
    ScopedCueDevices devices({sheet});
    // Frames beyond the whole second are dropped.
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(sheet, 1), 20);
    // Track 1 ends at frame 1574, 20 seconds and 74 frames. Track 2 runs from there to 3375: 1801
    // frames, 24 whole seconds and one frame over.
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(sheet, 2), 24);
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(sheet, 3), 49);
}

TEST_F(AudioCdTest, NoDeviceGivesNothing)
{
    ScopedCueDevices devices(QStringList{});
    EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(12), QString());
    EXPECT_TRUE(TGetCDDriveLetter::GetCDAFiles(QString()).isEmpty());
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(QString(), 1), -1);
    // The three calls above leave one message between them; a missing drive is not reported once
    // per call.
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Unable to open MCI")});
    // No drive at all is no "insert a disc": the client says so.
    TCddbControl control;
    try {
        control.ReadDiscTOC(0);
        ADD_FAILURE() << "a TOC without a drive";
    } catch (const ECddbError &e) {
        EXPECT_EQ(e.message(), TCddbControl::NoDriveText());
    }
}

TEST_F(AudioCdTest, MissingImageCannotBeOpened)
{
    const QString missing = m_dir.filePath(QStringLiteral("gone.cue"));
    ScopedCueDevices devices({missing});
    QString error;
    EXPECT_FALSE(AudioCdDevice::ReadToc(missing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TGetCDDriveLetter::GetAudioCDDrive(3), missing); // the only drive, whatever it holds
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(missing, 1), -1);
    EXPECT_EQ(m_messages.size(), 1);

    // libcdio's own handler would end the process on such an image.
    const QString broken = m_dir.filePath(QStringLiteral("broken.cue"));
    ASSERT_TRUE(zvtest::writeAll(broken, "FILE \"nowhere.bin\" BINARY\n  TRACK 01 NONSENSE\n"));
    // Replaces the installed list while the first object still lives. Neither destructor brings an
    // earlier list back, so no read of the first device may follow.
    ScopedCueDevices brokenDevices({broken});
    EXPECT_FALSE(AudioCdDevice::ReadToc(broken, &error));
    EXPECT_EQ(TGetCDDriveLetter::GetTrackLength(broken, 1), -1);
}

namespace {

// Numbers from 150 on, `count` of them, 75 frames apart.
QString ascending(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(150 + i * 75);
    return numbers.join(QLatin1Char(' '));
}

} // namespace

TEST(DiscTocText, RefusesWhatIsNoTableOfContents)
{
    // The last number is the lead-out, so a single number leaves no track, and equal or falling
    // numbers leave a track without length. The last entry makes 65536 seconds, one more than 16
    // bits hold.
    const QStringList bad{QString(), QStringLiteral("150"), QStringLiteral("150 x 300"),
                          QStringLiteral("150 100"), QStringLiteral("150 150"), QStringLiteral("-5 150"),
                          // 100 tracks: more than a disc id counts
                          ascending(101),
                          // longer than the id's 16 bits of seconds
                          QStringLiteral("150 %1").arg(150 + 65536 * 75)};
    for (const QString &text : bad) {
        QList<int> starts;
        int leadOut = 0;
        EXPECT_FALSE(DiscToc::ParseTocText(text, starts, leadOut)) << text.toStdString();
        EXPECT_EQ(DiscToc::DiscIdOfTocText(text), QString());
    }
    QList<int> starts;
    int leadOut = 0;
    ASSERT_TRUE(DiscToc::ParseTocText(QStringLiteral(" 150 15075 33000 "), starts, leadOut));
    EXPECT_EQ(starts, (QList<int>{150, 15075}));
    EXPECT_EQ(leadOut, 33000);
    // 100 numbers are 99 tracks and a lead-out, the largest count accepted; 99 is 63 hex, the id's
    // last byte.
    ASSERT_TRUE(DiscToc::ParseTocText(ascending(100), starts, leadOut));
    EXPECT_EQ(starts.size(), 99);
    EXPECT_TRUE(DiscToc::DiscIdOfTocText(ascending(100)).endsWith(QLatin1String("63")));
}
