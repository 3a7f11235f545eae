/*
 * Feeds ASF headers built in memory to Asf::ReadHeader and checks what it stores in Asf::Header.
 * The builders from AsfTestFiles.h make well-formed objects; the damage tests then overwrite size
 * fields at fixed offsets or pass a false count or size to header(). A damaged header still has to
 * return true, with Truncated set and the objects before the damage kept, while bytes that are no
 * ASF at all return false. The last test applies random edits and checks only that listed objects
 * stay within the file.
 */
#include "AsfTestFiles.h"

#include "platform/AsfHeader.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

using namespace asftest;

namespace {

// Takes the bytes by value because QBuffer needs a non-const array that outlives it; the caller's
// array stays untouched.
bool readBytes(QByteArray bytes, Asf::Header &header)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Asf::ReadHeader(&buffer, header);
}

} // namespace

TEST(AsfGuid, TextAndFileByteOrder)
{
    // The left side goes through the reader's own GUID conversion, the right side is literal file
    // bytes, so an error in swapping the fields can't cancel itself out.
    EXPECT_EQ(Asf::HeaderObject.ToBytes(), headerGuid());
    EXPECT_EQ(Asf::FilePropertiesObject.ToBytes(), filePropertiesGuid());
    EXPECT_EQ(Asf::StreamPropertiesObject.ToBytes(), streamPropertiesGuid());
    EXPECT_EQ(Asf::ContentDescriptionObject.ToBytes(), contentDescriptionGuid());
    EXPECT_EQ(Asf::ExtendedContentDescriptionObject.ToBytes(), extendedContentGuid());
    EXPECT_EQ(Asf::AudioMedia.ToBytes(), audioMediaGuid());
    EXPECT_EQ(Asf::HeaderObject.ToString(), QStringLiteral("75B22630-668E-11CF-A6D9-00AA0062CE6C"));
}

TEST(AsfHeader, ReadsObjectsInFileOrder)
{
    const QByteArray hdr = header({
        fileProperties(4000000, 2500000000ull, 128000),
        streamProperties(2, 44100, 16000),
        contentDescription(QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("(c)"),
                           QStringLiteral("Desc"), QString()),
        extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                         dword(QStringLiteral("WM/TrackNumber"), 5)}),
    });
    Asf::Header h;
    ASSERT_TRUE(readBytes(file(hdr, 5000), h));
    EXPECT_TRUE(h.IsAsf);
    EXPECT_FALSE(h.Truncated);
    EXPECT_EQ(h.FileSize, 5000);
    // The filler that file() adds up to 5000 bytes must not count towards the header size.
    EXPECT_EQ(h.HeaderSize, hdr.size());
    // ASSERT rather than EXPECT, since the indexing below would run past a shorter list.
    ASSERT_EQ(h.Objects.size(), 4);
    EXPECT_EQ(h.Objects[0].Id, Asf::FilePropertiesObject);
    // The first object follows the header object's 30 fixed bytes: 16 GUID, 8 size, 4 object count
    // and 2 more.
    EXPECT_EQ(h.Objects[0].Offset, 30);
    EXPECT_EQ(h.Objects[3].Id, Asf::ExtendedContentDescriptionObject);

    ASSERT_EQ(h.FileProps.size(), 1);
    // This is the size stored in the object. It differs from the real 5000 bytes above, and both
    // must be reported as they are.
    EXPECT_EQ(h.FileProps[0].FileSize, 4000000u);
    EXPECT_EQ(h.FileProps[0].PlayDuration, 2500000000ull);
    EXPECT_EQ(h.FileProps[0].MaxBitrate, 128000u);
    ASSERT_EQ(h.Streams.size(), 1);
    EXPECT_TRUE(h.Streams[0].IsAudio());
    EXPECT_EQ(h.Streams[0].Channels, 2);
    EXPECT_EQ(h.Streams[0].SamplesPerSecond, 44100u);
    EXPECT_EQ(h.Streams[0].AverageBytesPerSecond, 16000u);
    ASSERT_EQ(h.Contents.size(), 1);
    EXPECT_EQ(h.Contents[0].Title, QStringLiteral("Title"));
    EXPECT_EQ(h.Contents[0].Description, QStringLiteral("Desc"));
    ASSERT_EQ(h.ExtendedContents.size(), 1);
    ASSERT_EQ(h.ExtendedContents[0].size(), 2);
    EXPECT_EQ(h.ExtendedContents[0][0].Text(), QStringLiteral("Album"));
    EXPECT_EQ(h.ExtendedContents[0][1].Number(), 5u);
    // Text() on a numeric descriptor gives an empty string, not the digits "5".
    EXPECT_EQ(h.ExtendedContents[0][1].Text(), QString());
}

TEST(AsfHeader, BadSizesEndTheReadAtOnce)
{
    const QByteArray fp = fileProperties(1000, 1, 128000);
    QByteArray zeroSize = fp;
    // Offset 16 is the object's size field, right after its GUID. The size counts the 24-byte
    // object header too, so 0 and 23 are both impossible, and 1 << 20 reaches far beyond this
    // small header.
    qToLittleEndian<quint64>(0, zeroSize.data() + 16);
    QByteArray small = fp;
    qToLittleEndian<quint64>(23, small.data() + 16);
    QByteArray pastHeader = fp;
    qToLittleEndian<quint64>(1u << 20, pastHeader.data() + 16);

    // objectsRead is the number of objects before the damage. Where the first object is too small
    // the count is passed explicitly, as header() stops counting at a size below 24 and would
    // declare 0 objects. The header size of 0 in the last case leaves no room for objects, so none
    // is read although one is there.
    const struct {
        const char *name;
        QByteArray bytes;
        int objectsRead;
    } cases[] = {
        // Four billion objects declared, the first one of size 0: one look, then stop.
        {"object of size 0", header({fp, zeroSize, fp}, 0xFFFFFFFF), 1},
        {"object below 24 bytes", header({small, fp}, 2), 0},
        {"object past the header", header({fp, pastHeader}), 1},
        {"more objects declared than present", header({fp}, 1000), 1},
        {"header object of size 0", header({fp}, -1, 0), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Asf::Header h;
        ASSERT_TRUE(readBytes(c.bytes, h));
        EXPECT_TRUE(h.Truncated);
        EXPECT_EQ(h.Objects.size(), c.objectsRead);
    }
}

TEST(AsfHeader, HeaderLongerThanTheFileIsReadAsFarAsItGoes)
{
    // The header claims 2^40 bytes but the file ends after 240: 30 fixed, 104 of file properties
    // and 106 of stream properties. Both objects must still be found.
    const QByteArray hdr =
        header({fileProperties(1000, 1, 64000), streamProperties(1, 22050, 8000)}, -1, 1ll << 40);
    Asf::Header h;
    ASSERT_TRUE(readBytes(hdr, h));
    EXPECT_EQ(h.FileProps.size(), 1);
    EXPECT_EQ(h.Streams.size(), 1);
}

TEST(AsfHeader, DamagedDescriptorKeepsTheOnesBeforeIt)
{
    QByteArray ext = extendedContent({text(QStringLiteral("WM/Year"), QStringLiteral("2001")),
                                      text(QStringLiteral("WM/Genre"), QStringLiteral("Jazz"))});
    // The second descriptor's value length runs past the object.
    const qsizetype at = ext.lastIndexOf(utf16(QStringLiteral("Jazz"))) - 2;
    // The value length sits in the two bytes before the value. It was 10, four characters and a
    // terminator at two bytes each; the declared descriptor count stays 2.
    qToLittleEndian<quint16>(60000, ext.data() + at);
    Asf::Header h;
    ASSERT_TRUE(readBytes(header({ext}), h));
    EXPECT_TRUE(h.Truncated);
    ASSERT_EQ(h.ExtendedContents.size(), 1);
    ASSERT_EQ(h.ExtendedContents[0].size(), 1);
    EXPECT_EQ(h.ExtendedContents[0][0].Name, QStringLiteral("WM/Year"));
}

TEST(AsfHeader, NotAsf)
{
    Asf::Header h;
    EXPECT_FALSE(readBytes(QByteArray(), h));
    EXPECT_FALSE(readBytes(QByteArray(100, 'x'), h));
    EXPECT_FALSE(h.IsAsf);
}

TEST(AsfHeader, MutatedHeadersNeverCrashOrHang)
{
    const QByteArray base = header({
        fileProperties(4000000, 2500000000ull, 128000),
        streamProperties(2, 44100, 16000),
        contentDescription(QStringLiteral("T"), QStringLiteral("A"), QString(), QStringLiteral("D"),
                           QString()),
        extendedContent({text(QStringLiteral("WM/Title"), QStringLiteral("X")),
                         dword(QStringLiteral("WM/TrackNumber"), 3),
                         text(QStringLiteral("WM/Year"), QStringLiteral("2001"))}),
    });
    // The fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = base;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
            switch (rng() % 4) {
            case 0:
                bytes[at] = char(rng());
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << (rng() % 8)));
                break;
            case 2:
                // Position 0 is possible here and leaves no bytes at all.
                bytes.truncate(at);
                break;
            default:
                bytes[at] = char(0xFF);
                break;
            }
            // The next edit takes a remainder by bytes.size(), which would divide by zero on an
            // empty array.
            if (bytes.isEmpty())
                break;
        }
        Asf::Header h;
        // The result is ignored on purpose: an edit may hit the header GUID, and then false is
        // correct.
        readBytes(bytes, h);
        for (const Asf::HeaderObjectEntry &o : h.Objects) {
            // Whatever the edits did, a listed object must have room for its own header and end
            // within the file, so that code using Offset and Size can rely on them.
            EXPECT_GE(o.Size, Asf::ObjectHeaderSize);
            EXPECT_LE(o.Offset + o.Size, qMax<qint64>(h.FileSize, 0));
        }
    }
}
