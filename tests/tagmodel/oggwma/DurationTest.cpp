// Durations of files made by common encoders: Ogg pages of a second's audio,
// WMA headers whose play time the maximum bit rate does not give.

#include "OggTestFiles.h"
#include "platform/asf/AsfTestFiles.h"

#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/WMAAudioType.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace oggtest;

namespace {

template <class T>
double durationOf(QByteArray bytes, const char *name)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    T reader;
    reader.ReadFromStream(&buffer, 0, false, QString::fromLatin1(name));
    return reader.GetDuration();
}

// Four seconds at 44.1 kHz in pages of one second each, 15,000 bytes a page:
// well under the nominal 192 kbit/s, as a variable-rate encoder makes them.
QByteArray fourSecondsOfOgg(const QByteArray &suffix, bool fakePageInTheLastBody = false,
                            bool damagedSecondPage = false)
{
    FileSpec spec;
    spec.nominal = 192000;
    spec.audioPages = 0;
    QByteArray file = buildFile(spec);
    for (quint32 p = 0; p < 4; ++p) {
        QByteArray body(15000, char('a' + p));
        if (fakePageInTheLastBody && p == 3) {
            // Audio that happens to spell a page header with a far larger granule.
            const QByteArray fake = makePage(0, 44100ull * 3600, spec.serial, 99, lacing(10), QByteArray(10, 'x'));
            body.replace(body.size() - 200, fake.size(), fake);
            body[body.size() - 200 + 22] = char(body[body.size() - 200 + 22] ^ 0x55); // its checksum is wrong
        }
        QByteArray page =
            makePage(p == 3 ? 0x04 : 0, 44100ull * (p + 1), spec.serial, 3 + p, lacing(body.size()), body);
        if (damagedSecondPage && p == 1)
            page[page.size() / 2] = char(page[page.size() / 2] ^ 0x20); // its checksum no longer fits
        file += page;
    }
    return file + suffix;
}

} // namespace

TEST(Durations, OggLengthComesFromTheLastPageEvenWhenItIsLong)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"pages of a second", fourSecondsOfOgg(QByteArray())},
        {"a tag behind the pages", fourSecondsOfOgg(QByteArray(30000, 'T'))},
        {"a page header spelled by audio", fourSecondsOfOgg(QByteArray(), true)},
        // Further back than the search from the end goes.
        {"more than 4 MiB of zero bytes and an ID3v1 block behind the pages",
         fourSecondsOfOgg(QByteArray(5 * 1024 * 1024, '\0') + "TAG" + QByteArray(125, ' '))},
        {"more than 4 MiB of other bytes behind the last page",
         fourSecondsOfOgg(QByteArray(5 * 1024 * 1024, 'T'))},
        // The walk from the front passes over a page that is not whole.
        {"a damaged page in the middle and more than 4 MiB of zero bytes behind the pages",
         fourSecondsOfOgg(QByteArray(5 * 1024 * 1024, '\0'), false, true)},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(durationOf<TOggVorbisAudioTypeEx>(c.bytes, "a.ogg"), 4.0) << c.name;
}

TEST(Durations, WmaLengthIsThePlayTimeLessThePreroll)
{
    using namespace asftest;
    const QByteArray stream = streamProperties(2, 44100, 16000);
    // 12.5 s of play time with 3 s of preroll; the size over the maximum rate would say 50 s.
    const QByteArray withPlayTime = header({fileProperties(800000, 125000000ull, 128000), stream});
    EXPECT_DOUBLE_EQ(durationOf<TWMAAudioType>(file(withPlayTime, 800000), "a.wma"), 9.5);

    // Without a play time (or for a broadcast, flag bit 0) the rate gives the length.
    EXPECT_DOUBLE_EQ(durationOf<TWMAAudioType>(file(header({fileProperties(800000, 0, 128000), stream}), 800000), "b.wma"),
                     50.0);
    QByteArray broadcast = fileProperties(800000, 125000000ull, 128000);
    broadcast[24 + 64] = char(broadcast[24 + 64] | 1);
    EXPECT_DOUBLE_EQ(durationOf<TWMAAudioType>(file(header({broadcast, stream}), 800000), "c.wma"), 50.0);
}

// Links chained one behind the other (each a stream of its own, at its own rate) play one
// after the other: the length is their sum.
TEST(Durations, AChainedOggIsAsLongAsItsLinks)
{
    FileSpec first;
    first.audioPages = 5;
    first.samplesPerPage = 44100;
    FileSpec second;
    second.serial = 0x0BADCAFE;
    second.rate = 48000;
    second.audioPages = 30;
    second.samplesPerPage = 48000;
    const QByteArray chained = buildFile(first) + buildFile(second);
    EXPECT_DOUBLE_EQ(durationOf<TOggVorbisAudioTypeEx>(chained, "chained.ogg"), 35.0);
    // Behind more zero bytes than the search from the end goes.
    EXPECT_DOUBLE_EQ(
        durationOf<TOggVorbisAudioTypeEx>(chained + QByteArray(5 * 1024 * 1024, '\0'), "chained.ogg"), 35.0);
    // A stream that shares its file with another one (not chained) keeps its own length.
    EXPECT_DOUBLE_EQ(
        durationOf<TOggVorbisAudioTypeEx>(multiplexed(buildFile(first), 0x0BADCAFE), "grouped.ogg"), 5.0);
}

// A stream recorded from a broadcast counts on from the broadcast's start: its length is what
// it adds to the count its first audio page stands at, not damage.
TEST(Durations, ARecordedBroadcastCountsFromItsFirstPage)
{
    const struct {
        const char *name;
        quint64 onTheAir; // samples
        QByteArray behind;
    } cases[] = {
        {"on the air for 400 days", 44100ull * 3600 * 24 * 400, {}},
        // The file could hold that hour, but its first page could not.
        {"on the air for an hour, a long tag behind", 44100ull * 3600, QByteArray(5 * 1024 * 1024, 'T')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileSpec spec;
        spec.audioPages = 0;
        QByteArray file = buildFile(spec);
        for (quint32 p = 0; p < 5; ++p)
            file += makePage(p == 4 ? 0x04 : 0, c.onTheAir + 44100ull * (p + 1), spec.serial, 3 + p,
                             lacing(200), QByteArray(200, char('a' + p)));
        file += c.behind;
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        TOggVorbisAudioTypeEx reader;
        reader.ReadFromStream(&buffer, 0, false, QStringLiteral("recorded.ogg"));
        EXPECT_TRUE(reader.Damage.isEmpty()) << reader.Damage.toStdString();
        // The first page's own second is not known without decoding it.
        EXPECT_DOUBLE_EQ(reader.GetDuration(), 4.0);
    }
}
