/*
 * Feeds ASF headers built in memory to TWMAAudioType and checks the fields it fills. Most tests go
 * through readWmaBytes, which wraps the bytes in a QBuffer and expects ReadFromStream to return 0,
 * also for input the reader rejects. Acceptance is therefore read from Valid, and expectReset
 * lists the values that go with a rejected header. The last test passes a null stream and a file
 * name instead. Each test builds its own input and reader, so no state passes between them.
 */
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"

#include "tagmodel/WMAAudioType.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace asftest;

namespace {

// The buffer points at the by-value parameter and both are gone on return, so the getters the
// tests call later must work from what the reader stored.
std::unique_ptr<TWMAAudioType> readWmaBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto wma = std::make_unique<TWMAAudioType>();
    // An EXPECT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(wma->ReadFromStream(&buffer, 0, false, QStringLiteral("memory.wma")), 0);
    return wma;
}

// The smallest header content these tests count as valid. The play time is in units of 100 ns:
// 2500000000 of them are 250 s, and 16000 bytes a second are 128 kbit/s.
QByteArray basics(quint16 channels = 2, quint32 rate = 44100, quint32 avgBytes = 16000)
{
    return fileProperties(4000000, 2500000000ull, 128000) + streamProperties(channels, rate, avgBytes);
}

// Uses EXPECT throughout, so one rejected header reports all its leftover values at once; the
// caller's SCOPED_TRACE names the case.
void expectReset(const TWMAAudioType &wma)
{
    EXPECT_FALSE(wma.Valid);
    EXPECT_EQ(wma.FileSize, 0);
    EXPECT_EQ(wma.GetChannelMode(), 0);
    EXPECT_EQ(wma.GetSampleRate(), 0);
    EXPECT_EQ(wma.GetBitRate(), 0);
    EXPECT_EQ(wma.GetDuration(), 0.0);
    EXPECT_TRUE(wma.Title.isEmpty());
    EXPECT_TRUE(wma.Artist.isEmpty());
}

} // namespace

TEST(WMAAudioType, DurationAndBitRateFromTheHeader)
{
    // 1234567890 units of 100 ns give the 123.456789 s expected below, before the preroll is taken
    // off.
    const QByteArray hdr =
        header({fileProperties(4000000, 1234567890ull, 128000), streamProperties(2, 44100, 16000),
                contentDescription(QStringLiteral("Song"), QStringLiteral("Singer"), QStringLiteral("(c)"),
                                   QStringLiteral("Nice"), QString())});
    const auto wma = readWmaBytes(file(hdr, 4000000));
    EXPECT_TRUE(wma->Valid);
    EXPECT_EQ(wma->GetFileSize(), 4000000);
    // The play duration less the preroll (3 s).
    EXPECT_DOUBLE_EQ(wma->GetDuration(), 123.456789 - 3.0);
    // Both 16000 bytes/s × 8 and the maximum of 128000 bit/s come to 128 kbit/s.
    EXPECT_EQ(wma->GetBitRate(), 128);
    EXPECT_EQ(wma->GetSampleRate(), 44100);
    EXPECT_EQ(wma->GetChannelModeText(), QStringLiteral("Stereo"));
    EXPECT_EQ(wma->GetEncoder(), QStringLiteral("N/A"));
    EXPECT_EQ(wma->GetFormatText(), QStringLiteral("N/A"));
    EXPECT_FALSE(wma->IsVBR());
    EXPECT_EQ(wma->GetFirstFramePosition(), 0);
    EXPECT_EQ(wma->Title, QStringLiteral("Song"));
    EXPECT_EQ(wma->Artist, QStringLiteral("Singer"));
    EXPECT_EQ(wma->Comment, QStringLiteral("Nice"));
}

TEST(WMAAudioType, LaterObjectsOverwriteEarlierOnes)
{
    const QByteArray cd = contentDescription(QStringLiteral("Old title"), QStringLiteral("Old author"),
                                             QString(), QString(), QString());
    // The second name differs from the usual one in case and has blanks around it, and its value
    // has blanks too: the name must still match and the value come back trimmed.
    const QByteArray ext =
        extendedContent({text(QStringLiteral("WM/Title"), QStringLiteral("New title")),
                         text(QStringLiteral(" wm/albumtitle "), QStringLiteral(" Album "))});
    {
        // Overwriting goes field by field: the extended content has no author, so the one from the
        // content description survives.
        const auto wma = readWmaBytes(header({basics(), cd, ext}));
        EXPECT_EQ(wma->Title, QStringLiteral("New title"));
        EXPECT_EQ(wma->Artist, QStringLiteral("Old author"));
        EXPECT_EQ(wma->Album, QStringLiteral("Album"));
    }
    {
        // The same objects in the other order: position in the header decides, not the kind of
        // object.
        const auto wma = readWmaBytes(header({basics(), ext, cd}));
        EXPECT_EQ(wma->Title, QStringLiteral("Old title"));
    }
}

TEST(WMAAudioType, TrackAttribute)
{
    // Named variables rather than literals in the table, because the table's last member is a
    // reference and needs a string that outlives it.
    const QString track = QStringLiteral("WM/Track"), trackNumber = QStringLiteral("WM/TrackNumber");
    // The last column is the attribute name the reader remembers as the track's source. It is
    // WM/Track when neither attribute is present, and WM/TrackNumber only when that one stands
    // alone.
    const struct {
        const char *name;
        QList<Descriptor> descriptors;
        int track, total;
        const char *year;
        const QString &from;
    } cases[] = {
        {"bare track", {text(track, QStringLiteral("3"))}, 3, 0, "", track},
        {"track with total", {text(track, QStringLiteral("3/12"))}, 3, 12, "", track},
        {"not a number", {text(track, QStringLiteral("three"))}, 0, 0, "", track},
        // Most encoders write only the track number, as a number or as text.
        {"dword track number", {dword(trackNumber, 7), text(QStringLiteral("WM/Year"), QStringLiteral("2001"))}, 7, 0,
         "2001", trackNumber},
        {"text track number", {text(trackNumber, QStringLiteral("7/9"))}, 7, 9, "", trackNumber},
        // WM/Track wins wherever it stands, also when it holds no number.
        {"both, track number first", {dword(trackNumber, 7), text(track, QStringLiteral("6"))}, 6, 0, "", track},
        {"both, track first", {text(track, QStringLiteral("6")), dword(trackNumber, 7)}, 6, 0, "", track},
        {"empty track beside a number", {text(track, QString()), dword(trackNumber, 7)}, 0, 0, "", track},
        {"neither", {text(QStringLiteral("WM/Year"), QStringLiteral("2001"))}, 0, 0, "2001", track},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto wma = readWmaBytes(header({basics(), extendedContent(c.descriptors)}));
        ASSERT_TRUE(wma->Valid);
        EXPECT_EQ(wma->Track, c.track);
        EXPECT_EQ(wma->TrackTotal, c.total);
        // QString compares null and empty as equal, so "" matches a year that was never set.
        EXPECT_EQ(wma->Year, QString::fromLatin1(c.year));
        EXPECT_EQ(wma->TrackAttribute, c.from);
    }
}

TEST(WMAAudioType, LongTitleKeeps250CharactersAndLaterObjectsStillRead)
{
    const QString title(300, QLatin1Char('x')); // 600 bytes
    // Stream properties and genre stand behind the long title on purpose: they are read correctly
    // only if the reader goes on from the end of the title's object, not from where it stopped
    // copying characters.
    const QByteArray hdr =
        header({fileProperties(4000000, 1, 128000),
                contentDescription(title, QStringLiteral("A"), QString(), QString(), QString()),
                streamProperties(1, 22050, 8000),
                extendedContent({text(QStringLiteral("WM/Genre"), QStringLiteral("Jazz"))})});
    const auto wma = readWmaBytes(hdr);
    ASSERT_TRUE(wma->Valid);
    EXPECT_EQ(wma->Title, QString(250, QLatin1Char('x')));
    EXPECT_EQ(wma->GetChannelModeText(), QStringLiteral("Mono"));
    EXPECT_EQ(wma->Genre, QStringLiteral("Jazz"));
}

TEST(WMAAudioType, HighSampleRatesAreReportedWhole)
{
    // 96 kHz lies inside the valid range and above what 16 bits can hold.
    const auto wma = readWmaBytes(header({fileProperties(4000000, 1, 128000), streamProperties(2, 96000, 16000)}));
    ASSERT_TRUE(wma->Valid);
    // Cut to 16 bits, 96000 would come out as 96000 − 65536 = 30464.
    EXPECT_EQ(wma->GetSampleRate(), 96000u);
}

TEST(WMAAudioType, OutOfRangeHeadersAreNotValid)
{
    // The first five cases change one argument of the valid basics. 7999 and 96001 lie just
    // outside the accepted rates, and 40000 bytes/s would be 320 kbit/s. The video case has good
    // audio figures under a video media type, so the type alone must rule it out.
    const struct {
        const char *name;
        QByteArray hdr;
    } cases[] = {
        {"six channels", header({basics(6)})},
        {"zero channels", header({basics(0)})},
        {"rate too low", header({basics(2, 7999)})},
        {"rate too high", header({basics(2, 96001)})},
        {"average bytes too high", header({basics(2, 44100, 40000)})},
        {"max bit rate 0", header({fileProperties(1000, 1, 0), streamProperties(2, 44100, 16000)})},
        {"no stream properties", header({fileProperties(1000, 1, 128000)})},
        {"only a video stream",
         header({fileProperties(1000, 1, 128000), streamProperties(2, 44100, 16000, videoMediaGuid())})},
        {"not asf", QByteArray(5000, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary pointer lives until the end of the full expression, so the reference stays
        // valid during the call.
        expectReset(*readWmaBytes(c.hdr));
    }
}

TEST(WMAAudioType, HeaderObjectOfSizeZeroEndsTheRead)
{
    QByteArray zero = contentDescription(QStringLiteral("T"), QString(), QString(), QString(), QString());
    // An ASF object starts with a 16-byte GUID followed by its 64-bit little-endian size, hence
    // offset 16. A reader that advanced by this size would stay on the same object.
    qToLittleEndian<quint64>(0, zero.data() + 16);
    // Four billion objects announced: the read must stop at the bad one, not loop.
    const auto wma = readWmaBytes(header({basics(), zero, basics()}, 0xFFFFFFFF));
    // The basics before the bad object are enough for a valid result; the title inside the bad
    // object is not taken.
    EXPECT_TRUE(wma->Valid);
    EXPECT_TRUE(wma->Title.isEmpty());
}

TEST(WMAAudioType, ReadsByFileNameWithoutAStream)
{
    // Removes itself and the file in it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wma"));
    // As many bytes as 250 s at 128 kbit/s take: fewer could not hold the play time.
    ASSERT_TRUE(zvtest::writeAll(path, file(header({basics()}), 4000000)));
    TWMAAudioType wma;
    // With no stream given, the reader has to open the file by its name.
    EXPECT_EQ(wma.ReadFromStream(nullptr, 0, false, path), 0);
    EXPECT_TRUE(wma.Valid);
    EXPECT_EQ(wma.GetFileSize(), 4000000);
    EXPECT_DOUBLE_EQ(wma.GetDuration(), 250.0 - 3.0);
}
