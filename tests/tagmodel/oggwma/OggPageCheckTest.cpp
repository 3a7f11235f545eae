// The walk over every page of an Ogg file that comes before any rewrite: sound
// files of every layout pass, and each kind of damage is found and named with its
// page and offset.

#include "OggPageCheck.h"
#include "OggTestFiles.h"
#include "tagmodel/ApeTagFixture.h"

#include <gtest/gtest.h>

using namespace oggtest;

// Each case is a whole file in memory, and it passes when the check returns an empty fault. The
// file built by default has six pages: identification, comment and setup together, then four of
// audio.
TEST(OggPageCheck, SoundFilesOfEveryLayoutPass)
{
    FileSpec spec;
    spec.entries = {"TITLE=t"};
    FileSpec other = spec;
    other.serial = 0x5555;
    const QByteArray one = buildFile(spec);
    const QList<Page> a = walkPages(one);
    // The two specs differ in nothing but the serial, so both files have the same number of pages
    // and one index serves both lists below.
    const QList<Page> b = walkPages(buildFile(other));
    // Two logical streams whose pages alternate, each numbered on its own.
    QByteArray interleaved;
    for (int i = 0; i < a.size(); ++i)
        interleaved += a[i].raw + b[i].raw;

    FileSpec tagged = spec;
    // The check starts at the first "OggS", so these 310 bytes are stepped over; the tag's zero
    // padding cannot be taken for a page. The suffix adds up to the 128 bytes of an ID3v1 block.
    tagged.prefix = id3v2Tag(300, false);
    tagged.suffix = QByteArray("TAG") + QByteArray(125, ' ');
    // This has the outline of a tag, but its number fields are mere filler. It is used behind a
    // stream that has ended; the cases without an end flag take a properly built tag from the
    // fixture.
    const QByteArray ape = QByteArray("APETAGEX") + QByteArray(24, '\x01') + "item" + QByteArray("APETAGEX") +
                           QByteArray(24, '\x01');
    // A stream's end flagged on a middle page, and a beginning flagged on another:
    // the stream runs on, its pages numbered on.
    const qsizetype middle = a.size() - 3;
    // With six pages, middle is index 3, the second audio page, and last is index 5.
    const qsizetype last = a.size() - 1;
    // The page's checksum is set anew with the flag cleared, so the missing end flag is all that
    // sets this file apart from a sound one.
    const QByteArray unended = withPageFlags(one, int(last), 0);
    const QByteArray realApe = apefixture::apeTag({{"Title", "t"}, {"Artist", "a"}});
    // In the chained case of one serial the numbers start again at 0 under the same serial, which
    // is sound because the first stream has ended. The other test has the same restart inside a
    // running stream, where it is a fault.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"one stream", one},
        {"an ID3v2 tag in front, an ID3v1 block behind", buildFile(tagged)},
        {"two chained streams", one + buildFile(other)},
        {"two chained streams of one serial", one + one},
        {"two streams interleaved", interleaved},
        {"zero bytes behind the ended stream", one + QByteArray(4096, '\0')},
        {"an APE tag behind the ended stream", one + ape},
        {"an end flag on a middle page", withPageFlags(one, int(middle), 0x04)},
        {"a beginning flag on a middle page", withPageFlags(one, int(middle), 0x02)},
        {"end and beginning flags on a middle page", withPageFlags(one, int(middle), 0x06)},
        {"the end flag on a middle page, none on the last",
         withPageFlags(withPageFlags(one, int(middle), 0x04), int(last), 0)},
        {"a Skeleton stream in front", withSkeleton(one, 3)},
        // Many writers never flag a stream's last page: what tools put behind it stays
        // no part of the stream.
        {"zero bytes behind a last page without the end flag", unended + QByteArray(4096, '\0')},
        {"an APE tag behind a last page without the end flag", unended + realApe},
        {"an APE tag and an ID3v1 block behind a last page without the end flag",
         unended + realApe + QByteArray("TAG") + QByteArray(125, ' ')},
        {"zero bytes and an APE tag behind a last page without the end flag",
         unended + QByteArray(100, '\0') + realApe},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageFault(c.bytes), QString()) << c.name;
}

// Each case damages its own copy of one good file, and the fault must contain the expected words
// and, where one is given, the offset. Where a checksum is set anew, that keeps a checksum fault
// from hiding the damage meant.
TEST(OggPageCheck, EachDamageIsFoundAndNamed)
{
    FileSpec spec;
    spec.entries = {"TITLE=t"};
    spec.audioPages = 6;
    const QByteArray good = buildFile(spec);
    const QList<Page> pages = walkPages(good);
    // Two header pages and six of audio. This guards the index below and makes page 4 an audio
    // page numbered 4, which the expected "4 was due" relies on.
    ASSERT_GE(pages.size(), 8);
    const Page &audio = pages[4]; // the fifth page of the file, an audio page

    QByteArray crcZeroed = good;
    // The checksum lies at byte 22 of the page header.
    qToLittleEndian<quint32>(0, crcZeroed.data() + audio.offset + 22);
    QByteArray packetByte = good;
    // The page's body starts behind the 27 header bytes and the segment table, here three entries,
    // so this flips one bit in the sixth byte of the first packet.
    packetByte[audio.offset + 27 + audio.segments.size() + 5] ^= 0x20;
    QByteArray segmentEntry = good;
    // The first entry goes from 102 to 103, so the page now claims one byte of the page behind it,
    // and the stored checksum no longer fits.
    segmentEntry[audio.offset + 27] = char(quint8(segmentEntry[audio.offset + 27]) + 1);
    // The same, its checksum set anew: the page is whole but no longer ends where the next begins.
    QByteArray segmentRestamped = segmentEntry;
    // The checksum now covers 448 bytes instead of 447. The page verifies, but the next one is
    // looked for one byte past its real start.
    restampPage(segmentRestamped, audio.offset);
    QByteArray missingPage = good;
    // Page 5 moves up to the offset of the page taken out, so the fault carries that offset and
    // reads the same as for a wrongly numbered page.
    missingPage.remove(audio.offset, audio.raw.size());
    QByteArray renumbered = good;
    qToLittleEndian<quint32>(audio.sequence + 1, renumbered.data() + audio.offset + 18);
    restampPage(renumbered, audio.offset);
    QByteArray junkBetween = good;
    junkBetween.insert(audio.offset, "junk");
    QByteArray renumberedBeginning = good;
    // The new page is as long as the old one, so the pages behind it keep their places and the
    // restart at 0 is the first thing wrong.
    renumberedBeginning.replace(audio.offset, audio.raw.size(), restamped(audio, audio.serial, 0, 0x02));
    const QByteArray unended = withPageFlags(good, int(pages.size() - 1), 0);
    QByteArray damagedLast = unended;
    // The page now begins with "OggX". The tag put behind it in the table must not make this page
    // pass as bytes that follow the stream.
    damagedLast[pages.last().offset + 3] = 'X';
    const QByteArray ape = apefixture::apeTag({{"Title", "t"}});
    QByteArray version = good;
    version[audio.offset + 4] = 1;
    restampPage(version, audio.offset);

    // An offset of -1 leaves the place unchecked. Changing flags keeps a file's length, so
    // good.size() is also where the added bytes begin in the cases built on a last page without
    // the end flag.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *words;
        qint64 offset;
    } cases[] = {
        {"checksum zeroed", crcZeroed, "checksum", audio.offset},
        {"a packet byte changed", packetByte, "checksum", audio.offset},
        {"a segment-table entry changed", segmentEntry, "checksum", audio.offset},
        {"a segment-table entry changed, checksum set anew", segmentRestamped, "does not lead", -1},
        {"a page missing", missingPage, "numbered 5 where 4 was due", audio.offset},
        {"a page numbered wrongly", renumbered, "numbered 5 where 4 was due", audio.offset},
        {"bytes between two pages", junkBetween, "no Ogg page", audio.offset},
        {"a page of another version", version, "version", audio.offset},
        {"the last page cut short", good.left(good.size() - 10), "cut short", pages.last().offset},
        {"the file cut inside a page header", good.left(pages.last().offset + 20), "cut short",
         pages.last().offset},
        {"other bytes behind the last page of a stream that has not ended",
         withPageFlags(good, int(pages.size() - 1), 0) + "trailing", "no Ogg page", good.size()},
        {"a page behind other bytes behind the last page", good + "trailing" + pages.last().raw,
         "no Ogg page", good.size()},
        {"a page behind zero bytes behind a last page without the end flag",
         unended + QByteArray(64, '\0') + pages.last().raw, "no Ogg page", good.size()},
        {"an APE tag behind other bytes behind a last page without the end flag", unended + "trailing" + ape,
         "no Ogg page", good.size()},
        {"a last page without the end flag whose start is damaged, an APE tag behind", damagedLast + ape,
         "no Ogg page", pages.last().offset},
        {"a page flagged as a beginning but numbered anew in a stream that has not ended",
         renumberedBeginning, "numbered 0 where 4 was due", audio.offset},
    };
    for (const auto &c : cases) {
        // Names the case in the output of both checks below, which print the fault but not the
        // file it came from.
        SCOPED_TRACE(c.name);
        const QString fault = pageFault(c.bytes);
        EXPECT_TRUE(fault.contains(QLatin1String(c.words))) << fault.toStdString();
        if (c.offset >= 0)
            EXPECT_TRUE(fault.contains(QStringLiteral("offset %1").arg(c.offset))) << fault.toStdString();
    }
}
