#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

class QIODevice;

// Reader of the header object of an ASF file (the container of WMA audio): the
// objects that carry stream properties and the attributes, including the metadata
// objects inside the header extension. Writing: AsfHeaderWriter.h.
namespace Asf {

struct Guid {
    std::array<quint8, 16> Bytes{};

    // "75B22630-668E-11CF-A6D9-00AA0062CE6C": the first three groups are stored
    // little-endian in the file, the last two as written.
    static Guid FromString(const char *text);
    static Guid FromBytes(const char *sixteen);
    QByteArray ToBytes() const;
    QString ToString() const;
    bool operator==(const Guid &) const = default;
};

extern const Guid HeaderObject;
extern const Guid FilePropertiesObject;
extern const Guid StreamPropertiesObject;
extern const Guid ContentDescriptionObject;
extern const Guid ExtendedContentDescriptionObject;
extern const Guid HeaderExtensionObject;
extern const Guid HeaderExtensionReserved; // the reserved field of the header extension
extern const Guid MetadataObject;
extern const Guid MetadataLibraryObject;
extern const Guid PaddingObject;
extern const Guid DataObject;
extern const Guid AudioMedia;
extern const Guid VideoMedia;

// Size of an object's GUID and 64-bit size.
constexpr qint64 ObjectHeaderSize = 24;
// The header object's own fields: GUID, size, object count, two reserved bytes.
constexpr qint64 HeaderObjectFixedSize = 30;

struct FileProperties {
    quint64 FileSize = 0;
    quint64 DataPacketsCount = 0;
    quint64 PlayDuration = 0; // 100-ns units
    quint64 SendDuration = 0;
    quint64 Preroll = 0; // milliseconds
    quint32 Flags = 0;
    quint32 MaxBitrate = 0;
};

struct StreamProperties {
    Guid StreamType;
    quint16 StreamNumber = 0;
    bool IsAudio() const { return StreamType == AudioMedia; }
    // The audio format (WAVEFORMATEX) of an audio stream.
    quint16 FormatTag = 0;
    quint16 Channels = 0;
    quint32 SamplesPerSecond = 0;
    quint32 AverageBytesPerSecond = 0;
    quint16 BlockAlign = 0;
    quint16 BitsPerSample = 0;
};

struct ContentDescription {
    QString Title, Author, Copyright, Description, Rating;
    // The five fields as stored (UTF-16LE, normally with a terminating zero); an empty
    // array is a field of length 0.
    std::array<QByteArray, 5> Raw;
};

// Guid occurs only in the metadata library.
enum class DataType : quint16 {
    UnicodeString = 0,
    ByteArray = 1,
    Bool = 2,
    DWord = 3,
    QWord = 4,
    Word = 5,
    Guid = 6
};

struct Descriptor {
    QString Name;
    quint16 Type = 0;
    QByteArray Value; // as stored
    // The value as text (UTF-16LE, a terminating zero removed); empty for other types.
    QString Text() const;
    // The value of the number types (Bool, DWord, QWord, Word); 0 for other types.
    quint64 Number() const;
};

// A record of the metadata or metadata library object. Bool values take 2 bytes
// here (4 in the extended content description).
struct MetadataRecord {
    quint16 LanguageIndex = 0;
    quint16 StreamNumber = 0;
    QString Name;
    quint16 Type = 0;
    QByteArray Value; // as stored
};

// One object of the header, in file order. Index points into the list of its
// kind (FileProps, Streams, Contents, ExtendedContents, Metadata, MetadataLibrary)
// or is -1.
struct HeaderObjectEntry {
    Guid Id;
    qint64 Offset = 0;
    qint64 Size = 0;
    int Index = -1;
};

struct Header {
    bool IsAsf = false;          // the file starts with the header object
    qint64 FileSize = 0;         // size of the device
    qint64 HeaderSize = 0;       // as stored
    quint32 DeclaredObjects = 0; // as stored
    bool Truncated = false;      // an object was cut short or malformed; reading stopped there
    QList<HeaderObjectEntry> Objects;
    QList<FileProperties> FileProps;
    QList<StreamProperties> Streams;
    QList<ContentDescription> Contents;
    QList<QList<Descriptor>> ExtendedContents;
    // The header extension's objects (offsets in the file), in their order.
    QList<HeaderObjectEntry> ExtensionObjects;
    QList<QList<MetadataRecord>> Metadata;
    QList<QList<MetadataRecord>> MetadataLibrary;
};

// Reads the header object at the start of the device. Every object's size is
// checked against the bytes that remain: an object smaller than its own header or
// reaching past the header ends the read (Truncated), and so does a count or length
// inside an object that runs past the object's end. False when the device does
// not start with an ASF header object or cannot be read.
bool ReadHeader(QIODevice *device, Header &header);

// UTF-16LE bytes to text; an odd last byte is dropped.
QString DecodeUtf16(const QByteArray &bytes);

} // namespace Asf
