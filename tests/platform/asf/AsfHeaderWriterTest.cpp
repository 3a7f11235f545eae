/*
 * Checks the nested objects of the ASF header extension on the reading side, and the writer
 * functions that build header objects. Reading tests build bytes with asftest and pass them to
 * Asf::ReadHeader, intact or with one count or length overwritten. Writer tests give the same
 * values to an Asf::Write function and to its asftest counterpart and compare the bytes, so both
 * must agree on field order and widths. Values the writer can't store must give an empty optional
 * instead of a cut-off object.
 */
#include "AsfTestFiles.h"

#include "platform/AsfHeader.h"
#include "platform/AsfHeaderWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace asftest;

namespace {

bool readHeaderBytes(QByteArray bytes, Asf::Header &header)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Asf::ReadHeader(&buffer, header);
}

// The GUID record (type 6) has to stay first: the builder test drops the first record to get a
// list that the plain metadata object accepts.
const QList<Record> &libraryRecords()
{
    static const QList<Record> records = {
        {0, 0, QStringLiteral("WM/MediaClassPrimaryID"), 6, hex("BC7D60D1236395469B7B1B9A2A8E9D90")},
        {2, 0, QStringLiteral("WM/Lyrics"), 0, utf16(QStringLiteral("la la"))},
        {0, 1, QStringLiteral("Flag"), 2, le<quint16>(1)}};
    return records;
}

} // namespace

TEST(AsfHeaderExtension, MetadataObjectsAndPaddingAreRead)
{
    const QByteArray hdr = header(
        {fileProperties(1000, 0, 0),
         headerExtension(
             {metadataObject({{0, 3, QStringLiteral("WM/Composer"), 0, utf16(QStringLiteral("C"))}}, false),
              metadataObject(libraryRecords(), true), padding(64)})});
    Asf::Header h;
    ASSERT_TRUE(readHeaderBytes(file(hdr, 1000), h));
    EXPECT_FALSE(h.Truncated);
    // Only file properties and the extension itself count as top-level objects; the three nested
    // ones are listed in ExtensionObjects.
    ASSERT_EQ(h.Objects.size(), 2);
    ASSERT_EQ(h.ExtensionObjects.size(), 3);
    EXPECT_EQ(h.ExtensionObjects[0].Id, Asf::MetadataObject);
    EXPECT_EQ(h.ExtensionObjects[1].Id, Asf::MetadataLibraryObject);
    EXPECT_EQ(h.ExtensionObjects[2].Id, Asf::PaddingObject);
    // The size includes the object's 24-byte header, while padding() is given the body alone.
    EXPECT_EQ(h.ExtensionObjects[2].Size, 24 + 64);
    // Offsets are the file's: the bytes there are the object's GUID.
    EXPECT_EQ(hdr.mid(h.ExtensionObjects[2].Offset, 16), paddingGuid());
    ASSERT_EQ(h.Metadata.size(), 1);
    EXPECT_EQ(h.Metadata[0][0].Name, QStringLiteral("WM/Composer"));
    EXPECT_EQ(h.Metadata[0][0].StreamNumber, 3);
    ASSERT_EQ(h.MetadataLibrary.size(), 1);
    ASSERT_EQ(h.MetadataLibrary[0].size(), 3);
    EXPECT_EQ(h.MetadataLibrary[0][0].Type, 6);
    EXPECT_EQ(h.MetadataLibrary[0][0].Value.size(), 16);
    EXPECT_EQ(h.MetadataLibrary[0][1].LanguageIndex, 2);
    EXPECT_EQ(h.MetadataLibrary[0][2].Value, le<quint16>(1));
}

TEST(AsfHeaderExtension, CountsAndSizesPastTheirObjectStopTheRead)
{
    QByteArray badCount = metadataObject({{0, 0, QStringLiteral("A"), 0, utf16(QStringLiteral("x"))}}, false);
    // The record count is the first field after the 24-byte object header. It now claims 40
    // records where one follows.
    qToLittleEndian<quint16>(40, badCount.data() + 24);
    QByteArray badLength = metadataObject({{0, 0, QStringLiteral("A"), 0, utf16(QStringLiteral("x"))}}, true);
    // Skips the object header (24), the record count (2) and the record's language, stream, name
    // length and type (2 each), which leads to the 32-bit value length.
    qToLittleEndian<quint32>(100000, badLength.data() + 24 + 2 + 8);
    QByteArray badData = headerExtension({padding(8)});
    // The extension's data size comes after a 16-byte GUID and a 2-byte field. It really is 32,
    // the size of padding(8) with its header.
    qToLittleEndian<quint32>(5000, badData.data() + 24 + 18);
    // The outer sizes stay correct in all three cases, so only the check inside the extension can
    // notice the damage.
    for (const QByteArray &inner : {headerExtension({badCount}), headerExtension({badLength}), badData}) {
        Asf::Header h;
        ASSERT_TRUE(readHeaderBytes(file(header({fileProperties(900, 0, 0), inner}), 900), h));
        EXPECT_TRUE(h.Truncated);
    }
}

// Each builder gives exactly the bytes the format lays down (built independently above).
TEST(AsfHeaderWriter, BuildersMatchTheFormat)
{
    // One descriptor for each of four value types. The qword is above 32 bits, so writing it in a
    // narrower field would show.
    const QList<Descriptor> descriptors = {text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                                           dword(QStringLiteral("WM/TrackNumber"), 7),
                                           qword(QStringLiteral("WM/EncodingTime"), (quint64(1) << 40) + 5),
                                           flag(QStringLiteral("IsVBR"), true)};
    QList<Asf::Descriptor> asDescriptors;
    for (const Descriptor &d : descriptors)
        asDescriptors.append(Asf::Descriptor{d.name, d.type, d.value});
    // An empty optional never equals a byte array, so a refusal by the writer fails here as well.
    EXPECT_EQ(Asf::WriteExtendedContent(asDescriptors), extendedContent(descriptors));

    QList<Asf::MetadataRecord> records;
    for (const Record &r : libraryRecords())
        records.append(Asf::MetadataRecord{r.language, r.stream, r.name, r.type, r.value});
    EXPECT_EQ(Asf::WriteMetadata(Asf::MetadataLibraryObject, records),
              metadataObject(libraryRecords(), true));
    // A GUID has no place in the plain metadata object.
    EXPECT_FALSE(Asf::WriteMetadata(Asf::MetadataObject, records).has_value());
    // Without the GUID record the same list is accepted, which shows that this record alone caused
    // the refusal.
    records.removeFirst();
    EXPECT_EQ(Asf::WriteMetadata(Asf::MetadataObject, records),
              metadataObject(libraryRecords().mid(1), false));

    // WritePadding takes the size of the whole object, padding() only that of the body: both give
    // 34 bytes here.
    EXPECT_EQ(Asf::WritePadding(24 + 10), padding(10));
    EXPECT_EQ(Asf::WriteHeaderExtension(padding(10)), headerExtension({padding(10)}));
    const std::array<QByteArray, 5> fields = {utf16(QStringLiteral("T")), utf16(QStringLiteral("A")),
                                              utf16(QString()), utf16(QStringLiteral("D")),
                                              utf16(QStringLiteral("R"))};
    EXPECT_EQ(Asf::WriteContentDescription(fields),
              contentDescription(QStringLiteral("T"), QStringLiteral("A"), QString(), QStringLiteral("D"),
                                 QStringLiteral("R")));
    const QByteArray objects[2] = {fileProperties(5, 0, 0), padding(3)};
    EXPECT_EQ(Asf::WriteHeader({objects[0], objects[1]}), header({objects[0], objects[1]}));
}

TEST(AsfHeaderWriter, LengthsBeyondTheirFieldsGiveNothing)
{
    const QString longText(40000, QLatin1Char('x')); // 80002 bytes as UTF-16
    // Name and value lengths in this object are 16-bit fields, so 65535 bytes is the limit; 80002
    // and 70000 are both above it.
    EXPECT_FALSE(Asf::WriteExtendedContent({Asf::Descriptor{longText, 0, QByteArray()}}).has_value());
    EXPECT_FALSE(Asf::WriteExtendedContent({Asf::Descriptor{QStringLiteral("A"), 1, QByteArray(70000, 'v')}})
                     .has_value());
    EXPECT_FALSE(Asf::WriteContentDescription({Asf::EncodeUtf16(longText), {}, {}, {}, {}}).has_value());
    // metadataObject() writes a 32-bit value length for both kinds of object, so this refusal is a
    // limit the writer sets for the plain object and not one of field width.
    EXPECT_FALSE(Asf::WriteMetadata(Asf::MetadataObject, {Asf::MetadataRecord{0, 0, QStringLiteral("A"), 1,
                                                                              QByteArray(70000, 'v')}})
                     .has_value());
    // The library takes large values.
    EXPECT_TRUE(
        Asf::WriteMetadata(Asf::MetadataLibraryObject,
                           {Asf::MetadataRecord{0, 0, QStringLiteral("A"), 1, QByteArray(70000, 'v')}})
            .has_value());
}
